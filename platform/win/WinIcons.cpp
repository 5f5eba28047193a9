// Icons as premultiplied 32-bit DIBs in a table by handle.
#include "WinIcons.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>
#include "WinResources.h"

namespace {
// The table owns the DIB until DestroyIcon deletes it. Its pixels are 32-bit, top row first and
// premultiplied, the form AlphaBlend expects as a source.
struct TIcon {
  HBITMAP dib = 0;
  int width = 0, height = 0;
  bool shared = false;  // a system icon: stays for the process
};
// Handles in `system` also have their entry in `icons`, so drawing and size queries treat both
// kinds alike.
struct TIconTable {
  std::map<HICON, TIcon> icons;
  std::map<uintptr_t, HICON> system;  // LoadIconA's, by id
  HICON next = 0x7A000001;
};
TIconTable& Icons() {
  static TIconTable table;
  return table;
}

// The bitmap's pixels, top row first, as 0xAARRGGBB; the alpha byte only
// from a 32-bit DIB section, 0 otherwise.
bool ReadPixels(HBITMAP bitmap, int width, int height, uint32_t* out) {
  DIBSECTION d{};
  // GetObjectA answers the full DIBSECTION size only for a DIB section, so the size tells whether
  // the bits can be read directly.
  const int got = GetObjectA(bitmap, sizeof d, &d);
  if (got == int(sizeof d) && d.dsBm.bmBits && d.dsBm.bmBitsPixel == 32) {
    const bool topDown = d.dsBmih.biHeight < 0;
    // A bottom-up DIB stores its last row first: with height 32, row 0 comes from stored row 31.
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(d.dsBm.bmBits) +
                                                          size_t(topDown ? y : height - 1 - y) * d.dsBm.bmWidthBytes);
      for (int x = 0; x < width; ++x) out[size_t(y) * width + x] = row[x];
    }
    return true;
  }
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      // A COLORREF has red in its low byte, so the channels are put in the other order here; the
      // alpha byte stays 0.
      out[size_t(y) * width + x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  // The old object goes back in first, so the caller's bitmap is no longer selected when the DC is
  // deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  return true;
}
}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !info->hbmColor) return 0;
  BITMAP colour{};
  if (!GetObjectA(info->hbmColor, sizeof colour, &colour)) return 0;
  const int w = colour.bmWidth, h = colour.bmHeight < 0 ? -colour.bmHeight : colour.bmHeight;
  if (w <= 0 || h <= 0) return 0;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h)), mask(size_t(w) * size_t(h), 0);
  if (!ReadPixels(info->hbmColor, w, h, pixels.data())) return 0;
  // One non-zero alpha byte is enough to make the alpha count for the whole picture. If all are
  // zero the mask decides, and without a mask every pixel is opaque.
  bool alpha = false;
  if (colour.bmBitsPixel == 32)
    for (uint32_t p : pixels) alpha = alpha || (p >> 24);
  if (!alpha && info->hbmMask) ReadPixels(info->hbmMask, w, h, mask.data());
  BITMAPINFO bi{};
  // The negative height makes the DIB top-down, so the index i below means the same pixel in
  // `pixels`, `mask` and `out`.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  if (!dib || !bits) return 0;
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    const uint32_t a = alpha ? p >> 24 : ((mask[i] & 0xFFFFFF) ? 0 : 255);
    // Premultiplies one channel with rounding and puts it back in its place: 200 at alpha 128
    // gives (25600 + 127) / 255 = 100.
    auto mul = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    out[i] = (a << 24) | mul(16) | mul(8) | mul(0);
  }
  TIconTable& t = Icons();
  const HICON handle = t.next++;
  t.icons[handle] = {dib, w, h};
  return handle;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto it = Icons().icons.find(icon);
  // DI_NORMAL contains the DI_IMAGE bit; a call for the mask alone draws nothing and answers 0.
  if (it == Icons().icons.end() || !(flags & DI_IMAGE)) return 0;
  const TIcon& i = it->second;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, i.dib);
  // The constant alpha of 255 leaves the transparency to the pixels' own alpha.
  const BOOL done = AlphaBlend(dc, x, y, cx ? cx : i.width, cy ? cy : i.height, mem, 0, 0, i.width, i.height,
                               BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  SelectObject(mem, old);
  DeleteDC(mem);
  return done;
}

BOOL DestroyIcon(HICON icon) {
  auto it = Icons().icons.find(icon);
  if (it == Icons().icons.end()) return 0;
  // Success is reported but the icon stays, because LoadIconA hands the same handle to later
  // callers.
  if (it->second.shared) return 1;
  DeleteObject(it->second.dib);
  Icons().icons.erase(it);
  return 1;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  auto it = Icons().icons.find(icon);
  if (it == Icons().icons.end() || !info) return 0;
  const TIcon& i = it->second;
  std::vector<uint32_t> pixels(size_t(i.width) * size_t(i.height));
  ReadPixels(i.dib, i.width, i.height, pixels.data());
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), i.width, -i.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  if (!colour || !bits) return 0;
  // Monochrome rows are padded to 16 bits; a set bit is white.
  const size_t stride = size_t((i.width + 15) / 16) * 2;
  // All bits start clear, meaning opaque; the loop sets only those of fully transparent pixels.
  // For width 20 a row takes 4 bytes.
  std::vector<uint8_t> maskBits(stride * size_t(i.height), 0);
  auto* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < i.height; ++y)
    for (int x = 0; x < i.width; ++x) {
      const size_t at = size_t(y) * size_t(i.width) + size_t(x);
      const uint32_t p = pixels[at], a = p >> 24;
      // Undoes the premultiplying, with a guard against dividing by zero alpha. The way back can
      // lose a little: 200 at alpha 128 was stored as 100 and returns as 199.
      auto straight = [&](int shift) { return a ? ((((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift : 0u; };
      out[at] = (a << 24) | straight(16) | straight(8) | straight(0);
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
      if (!a) maskBits[size_t(y) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
  *info = {1, 0, 0, CreateBitmap(i.width, i.height, 1, 1, maskBits.data()), colour};
  return 1;
}

BOOL GetIconSize(HICON icon, SIZE* size) {
  auto it = Icons().icons.find(icon);
  if (it == Icons().icons.end() || !size) return 0;
  *size = {it->second.width, it->second.height};
  return 1;
}

namespace {
// The information icon, 32 x 32: a blue disc with a soft rim and a white
// "i" (a dot over a stem), as straight-alpha 0xAARRGGBB.
uint32_t WinIconsInformationPixel(int x, int y) {
  // Turns a signed distance from an edge, negative inside, into a share of the pixel covered. The
  // ramp is one pixel wide and smooths the rim: -0.25 gives 0.75.
  auto coverage = [](double distance) { return distance <= -0.5 ? 1.0 : distance >= 0.5 ? 0.0 : 0.5 - distance; };
  // Measured from the pixel's centre to the middle of a 32 x 32 picture, so the drawing does not
  // follow another size.
  const double cx = x + 0.5 - 16, cy = y + 0.5 - 16;
  const double disc = coverage(std::sqrt(cx * cx + cy * cy) - 15);
  if (disc <= 0) return 0;
  const double dot = coverage(std::sqrt(cx * cx + (cy + 7.5) * (cy + 7.5)) - 2.6);
  // The stem reaches 2.2 to each side of the middle and from 3 above it to 11 below; the smaller
  // coverage is the overlap of both limits.
  const double stem = std::min(coverage(std::fabs(cx) - 2.2), coverage(std::fabs(cy - 4) - 7));
  const double white = std::max(dot, stem);
  // Lighter toward the top left.
  const double light = std::clamp(0.5 - (cx + cy) / 64, 0.0, 1.0);
  // Picks a shade between dark and bright by the light, then moves it toward 255 by the white
  // coverage, so the edges of the "i" blend into the blue.
  auto channel = [&](double dark, double bright) {
    const double blue = dark + (bright - dark) * light;
    return uint32_t(std::lround(blue + (255 - blue) * white));
  };
  return (uint32_t(std::lround(255 * disc)) << 24) | (channel(10, 70) << 16) | (channel(70, 140) << 8) |
         channel(170, 235);
}

// Ties an id to the function that draws it; LoadIconA searches this table, so a further icon needs
// just an entry and its pixel function.
struct TSystemIcon {
  uintptr_t id;
  uint32_t (*pixel)(int x, int y);
};
constexpr TSystemIcon kSystemIcons[] = {{IDI_INFORMATION, WinIconsInformationPixel}};
constexpr int kSystemIconSize = 32;
}  // namespace

HICON CreateDrawnIcon(int size, uint32_t (*pixel)(int x, int y)) {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  if (!colour || !bits) return 0;
  auto* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out[y * size + x] = pixel(x, y);
  ICONINFO info{1, 0, 0, 0, colour};
  // CreateIconIndirect premultiplies the straight pixels into a DIB of its own, so the drawing is
  // deleted whether or not an icon came of it.
  const HICON handle = CreateIconIndirect(&info);
  DeleteObject(colour);
  return handle;
}

HICON LoadIconA(HINSTANCE instance, const char* name) {
  // The name may be a small number in place of a pointer: nothing above the low 16 bits means an
  // id.
  const uintptr_t id = uintptr_t(name);
  // A module's icon resource: a new icon, which the caller destroys.
  if (instance || id >> 16)
    return instance && name ? HICON(reinterpret_cast<uintptr_t>(LoadImageA(instance, name, IMAGE_ICON, 0, 0, 0))) : 0;
  TIconTable& t = Icons();
  if (auto it = t.system.find(id); it != t.system.end()) return it->second;
  for (const TSystemIcon& icon : kSystemIcons) {
    if (icon.id != id) continue;
    const HICON handle = CreateDrawnIcon(kSystemIconSize, icon.pixel);
    if (!handle) return 0;
    // Marked and cached only once the icon exists, so a failed attempt is tried again at the next
    // call.
    t.icons[handle].shared = true;
    t.system[id] = handle;
    return handle;
  }
  return 0;
}
