/*
 * Keeps image lists as plain pixel and mask arrays behind handles, and adds, replaces, draws and
 * streams their images. Pictures are copied in cell by cell, so a list does not depend on its
 * source bitmaps or icons afterwards. Calls on a list look its store up by handle and answer their
 * failure value when there is none. Adding first enlarges both arrays and then fills the new
 * cells; drawing picks pixels from them straight into the DC's canvas. Writing and reading share
 * one layout, a header and then BMP blocks four images wide, so both sides have to change
 * together.
 */
#include "WinImageList.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "WinDC.h"
#include "WinGdiObjects.h"
#include "WinIcons.h"

namespace {
// Both arrays hold count * cx * cy entries, also in a list without ILC_MASK, whose mask entries
// are zero. Size changes go through Resize or, in ImageList_Remove, cut both arrays alike.
struct TImageStore {
  int cx = 0, cy = 0, grow = 0, count = 0;
  UINT flags = 0;
  COLORREF background = CLR_NONE;
  std::vector<uint32_t> pixels;  // image after image, row by row
  std::vector<uint8_t> mask;     // 1: transparent

  size_t Size() const { return size_t(cx) * size_t(cy); }
  // The pointer is good until the next Resize, which may move the array.
  uint32_t* Image(int i) { return pixels.data() + size_t(i) * Size(); }
  uint8_t* Mask(int i) { return mask.data() + size_t(i) * Size(); }
  // Cuts or extends at the end, so the images before that keep their index. New ones are zero
  // pixels with a zero mask: black and opaque.
  void Resize(int n) {
    count = n;
    pixels.resize(size_t(n) * Size(), 0);
    mask.resize(size_t(n) * Size(), 0);
  }
};

std::map<HIMAGELIST, std::unique_ptr<TImageStore>>& Lists() {
  static std::map<HIMAGELIST, std::unique_ptr<TImageStore>> lists;
  return lists;
}
// The store belongs to the table; the pointer holds until the list is destroyed.
TImageStore* Find(HIMAGELIST h) {
  auto it = Lists().find(h);
  return it == Lists().end() ? nullptr : it->second.get();
}
HIMAGELIST Add(std::unique_ptr<TImageStore> list) {
  // Taken from the counter the GDI objects use, so a list's handle does not match one of theirs.
  const HIMAGELIST h = NextGdiHandle();
  Lists()[h] = std::move(list);
  return h;
}
// Null for a handle that is no bitmap and for a bitmap without a surface. The surface is borrowed,
// not kept.
const TSurface* SurfaceOf(HBITMAP bitmap) {
  TGdiObject* o = FindGdiObject(bitmap, OBJ_BITMAP);
  return o && o->bitmap.surface ? o->bitmap.surface.get() : nullptr;
}

// Copies image `first + i` from column i * cx of the bitmaps; which pixels
// are transparent says `clear` (source x, y).
template <typename Clear>
void Store(TImageStore& l, int index, const TSurface& image, int column, Clear clear) {
  uint32_t* out = l.Image(index);
  uint8_t* mask = l.Mask(index);
  // 0xFE drops the ILC_MASK bit and leaves the colour depth. Only a 32-bit list keeps the top byte
  // of its pixels; the others store the colour alone.
  const bool alpha = (l.flags & 0xFE) == ILC_COLOR32;
  for (int y = 0; y < l.cy; ++y)
    for (int x = 0; x < l.cx; ++x) {
      const int sx = column * l.cx + x;
      const uint32_t p = image.Get(sx, y);
      // Without ILC_MASK the test is not even made and the entry is 0, so drawing can rely on the
      // mask array either way.
      const bool transparent = (l.flags & ILC_MASK) && clear(sx, y);
      out[size_t(y) * size_t(l.cx) + size_t(x)] = alpha ? p : p & kWhitePixel;
      mask[size_t(y) * size_t(l.cx) + size_t(x)] = transparent;
    }
}

// Without a mask bitmap no pixel counts as white, so the whole image is opaque.
bool WhiteIn(const TSurface* mask, int x, int y) { return mask && (mask->Get(x, y) & kWhitePixel) == kWhitePixel; }

uint32_t Mix(uint32_t a, uint32_t b, int percentOfB) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
    // Moves each channel by a percentage of the difference: from 100 toward 200 at 25 gives 125.
    // The top byte stays that of `a`.
    out |= uint32_t(ca + (cb - ca) * percentOfB / 100) << shift;
  }
  return out | (a & 0xFF000000);
}

// ---- The stream's parts.
void PutWord(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  // Lowest byte first, as BMP fields are stored; bits of v beyond the given bytes are dropped.
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t GetWord(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  // Starts at the highest byte, the last one stored, and so undoes PutWord.
  for (int i = bytes; i-- > 0;) v = (v << 8) | p[i];
  return v;
}
constexpr int kPerRow = 4, kFileHeader = 14, kInfoHeader = 40;
// Rounds up: 5 images take 2 rows, none take 0.
int RowsOf(int count) { return (count + kPerRow - 1) / kPerRow; }
// BMP rows are padded to 4 bytes: 68 one-bit pixels need 3 words, so 12 bytes.
int StrideOf(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// A BMP block of the list's grid: 32-bit pixels or the 1-bit mask.
void PutBmp(std::vector<uint8_t>& out, TImageStore& l, bool maskBits) {
  const int width = kPerRow * l.cx, height = l.cy * RowsOf(l.count), bits = maskBits ? 1 : 32;
  const int stride = StrideOf(width, bits), palette = maskBits ? 8 : 0;
  const uint32_t data = uint32_t(stride) * uint32_t(height);
  out.push_back('B'), out.push_back('M');
  // The file header: the total size, a reserved field, and the offset at which the pixel rows
  // begin, after the palette if there is one.
  PutWord(out, kFileHeader + kInfoHeader + palette + data, 4);
  PutWord(out, 0, 4);
  PutWord(out, kFileHeader + kInfoHeader + palette, 4);
  // A positive height declares the rows bottom-up, which is why the loop below runs from the last
  // row to the first.
  PutWord(out, kInfoHeader, 4), PutWord(out, uint32_t(width), 4), PutWord(out, uint32_t(height), 4);
  PutWord(out, 1, 2), PutWord(out, uint32_t(bits), 2), PutWord(out, BI_RGB, 4), PutWord(out, data, 4);
  PutWord(out, 0, 4), PutWord(out, 0, 4), PutWord(out, 0, 4), PutWord(out, 0, 4);
  // The mask's palette is black, then white, so a set bit, a transparent pixel, shows as white.
  if (maskBits) PutWord(out, 0, 4), PutWord(out, kWhitePixel, 4);
  for (int row = height - 1; row >= 0; --row) {
    std::vector<uint8_t> line(size_t(stride), 0);
    for (int x = 0; x < width; ++x) {
      // Finds the cell and the place within it. With 16 x 16 images, x = 20 in row 18 is image 5,
      // and at = 2 * 16 + 4 = 36.
      const int index = (row / l.cy) * kPerRow + x / l.cx;
      const size_t at = size_t(row % l.cy) * size_t(l.cx) + size_t(x % l.cx);
      // The last grid row may have cells without an image; their bytes stay zero.
      if (index >= l.count) continue;
      if (maskBits) {
        if (l.Mask(index)[at]) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      } else {
        std::memcpy(&line[size_t(x) * 4], &l.Image(index)[at], 4);
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
}

// Reads from a stream with a failure that sticks: after one short read nothing more is taken from
// it. A caller can therefore read several fields and ask Ok() once at the end.
class TReaderOf {
public:
  explicit TReaderOf(IStream* s) : stream_(s) {}
  bool Bytes(void* buffer, ULONG size) {
    ULONG read = 0;
    return ok_ = ok_ && stream_->Read(buffer, size, &read) && read == size;
  }
  uint32_t Word(int bytes) {
    uint8_t b[4] = {};
    // A failed read gives 0, which looks like a real value, so Ok() has to be asked before the
    // result is trusted. The buffer holds at most 4 bytes.
    return Bytes(b, ULONG(bytes)) ? GetWord(b, bytes) : 0;
  }
  bool Ok() const { return ok_; }

private:
  IStream* stream_;
  bool ok_ = true;
};

// Reads a BMP block of the list's grid into its images or mask; false when
// the block is not exactly what the list's header says.
bool ReadBmp(TReaderOf& in, TImageStore& l, bool maskBits) {
  // The same sums as in PutBmp; the block is measured against the list's size and count, which
  // must be set before.
  const int width = kPerRow * l.cx, height = l.cy * RowsOf(l.count), bits = maskBits ? 1 : 32;
  const int stride = StrideOf(width, bits), palette = maskBits ? 8 : 0;
  uint8_t head[kFileHeader + kInfoHeader];
  if (!in.Bytes(head, sizeof head) || head[0] != 'B' || head[1] != 'M') return false;
  const uint8_t* info = head + kFileHeader;
  // Compares the data offset, header size, width, height, depth and compression. A top-down block,
  // with its negative height, does not pass.
  if (GetWord(head + 10, 4) != uint32_t(kFileHeader + kInfoHeader + palette) || GetWord(info, 4) != kInfoHeader ||
      GetWord(info + 4, 4) != uint32_t(width) || GetWord(info + 8, 4) != uint32_t(height) ||
      GetWord(info + 14, 2) != uint32_t(bits) || GetWord(info + 16, 4) != BI_RGB)
    return false;
  uint8_t colours[8];
  // The palette is read only to get past it; a set bit means transparent whatever its colours are.
  if (maskBits && !in.Bytes(colours, sizeof colours)) return false;
  std::vector<uint8_t> line(static_cast<size_t>(stride));
  for (int row = height - 1; row >= 0; --row) {
    if (!in.Bytes(line.data(), ULONG(stride))) return false;
    for (int x = 0; x < width; ++x) {
      const int index = (row / l.cy) * kPerRow + x / l.cx;
      const size_t at = size_t(row % l.cy) * size_t(l.cx) + size_t(x % l.cx);
      if (index >= l.count) continue;
      // The counterpart of 0x80 >> (x % 8) in PutBmp: x = 10 is bit 5 of the second byte.
      if (maskBits) l.Mask(index)[at] = (line[size_t(x / 8)] >> (7 - x % 8)) & 1;
      else std::memcpy(&l.Image(index)[at], &line[size_t(x) * 4], 4);
    }
  }
  return true;
}

// Written into each stream's header; ImageList_Read refuses a stream with another value.
constexpr uint32_t kVersion = 0x0101;
constexpr int kMaxSide = 4096;
// Limits what a stream can make ImageList_Read allocate. It equals 4096 * 4096, so one image of
// the largest size still fits.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;
}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int grow) {
  if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) return 0;
  auto l = std::make_unique<TImageStore>();
  // The list starts empty, and the initial size the caller passes is ignored. `grow` does not
  // affect the arrays; it is kept to be written to streams.
  l->cx = cx, l->cy = cy, l->flags = flags, l->grow = std::max(grow, 0);
  return Add(std::move(l));
}

BOOL ImageList_Destroy(HIMAGELIST list) { return Lists().erase(list) == 1; }

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  TImageStore* l = Find(list);
  const TSurface* s = SurfaceOf(image);
  // A mask handle that is given but is no bitmap fails the call before the list has changed.
  if (!l || !s || (mask && !SurfaceOf(mask))) return -1;
  const TSurface* m = mask ? SurfaceOf(mask) : nullptr;
  // A strip 100 wide with cx 16 gives 6 images and the last 4 columns are left out. A bitmap
  // narrower than cx still counts as one image.
  const int first = l->count, n = std::max(1, s->Width() / l->cx);
  l->Resize(first + n);
  for (int i = 0; i < n; ++i) Store(*l, first + i, *s, i, [m](int x, int y) { return WhiteIn(m, x, y); });
  return first;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF color) {
  TImageStore* l = Find(list);
  const TSurface* s = SurfaceOf(image);
  if (!l || !s) return -1;
  const uint32_t key = PixelOfColor(color);
  const int first = l->count, n = std::max(1, s->Width() / l->cx);
  l->Resize(first + n);
  for (int i = 0; i < n; ++i) {
    // The key is compared without the top byte, so a pixel's alpha does not keep it from matching.
    Store(*l, first + i, *s, i, [s, key](int x, int y) { return (s->Get(x, y) & kWhitePixel) == key; });
    // A list without ILC_MASK ignores the key colour and keeps those pixels as they are.
    if (!(l->flags & ILC_MASK)) continue;
    // Transparent pixels are blanked to 0, so the key colour does not show when the image is drawn
    // without its mask.
    for (size_t p = 0; p < l->Size(); ++p)
      if (l->Mask(first + i)[p]) l->Image(first + i)[p] = 0;
  }
  return first;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
  TImageStore* l = Find(list);
  const TSurface* s = SurfaceOf(image);
  if (!l || !s || index < 0 || index >= l->count || (mask && !SurfaceOf(mask))) return 0;
  const TSurface* m = mask ? SurfaceOf(mask) : nullptr;
  // Takes only column 0: a wider bitmap replaces one image, not several.
  Store(*l, index, *s, 0, [m](int x, int y) { return WhiteIn(m, x, y); });
  return 1;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  TImageStore* l = Find(list);
  ICONINFO info{};
  // GetIconInfo comes last because it creates two bitmaps; once it has succeeded, the code must
  // reach the DeleteObject calls below. Index -1 means append.
  if (!l || index < -1 || index >= l->count || !GetIconInfo(icon, &info)) return -1;
  const TSurface* colour = SurfaceOf(info.hbmColor);
  const TSurface* mask = SurfaceOf(info.hbmMask);
  if (colour && mask && colour->Width() > 0 && colour->Height() > 0) {
    if (index == -1) index = l->count, l->Resize(l->count + 1);
    // Stretched to the list's size, nearest pixel; a list without ILC_MASK draws every pixel.
    const int w = colour->Width(), h = colour->Height();
    const bool alpha = (l->flags & 0xFE) == ILC_COLOR32;
    for (int y = 0; y < l->cy; ++y)
      for (int x = 0; x < l->cx; ++x) {
        // A 32-pixel icon in a 16-pixel list takes source column 10 for x = 5.
        const int sx = x * w / l->cx, sy = y * h / l->cy;
        const size_t at = size_t(y) * size_t(l->cx) + size_t(x);
        const uint32_t p = colour->Get(sx, sy);
        l->Image(index)[at] = alpha ? p : p & kWhitePixel;
        l->Mask(index)[at] = (l->flags & ILC_MASK) && WhiteIn(mask, sx, sy);
      }
  } else index = -1;
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  TImageStore* l = Find(list);
  if (!l || index < -1 || index >= l->count) return 0;
  // Index -1 empties the list but keeps its size, flags and background.
  if (index == -1) {
    l->Resize(0);
    return 1;
  }
  const auto at = std::ptrdiff_t(size_t(index) * l->Size()), size = std::ptrdiff_t(l->Size());
  // The images behind the removed one move down, so their indexes drop by one.
  l->pixels.erase(l->pixels.begin() + at, l->pixels.begin() + at + size);
  l->mask.erase(l->mask.begin() + at, l->mask.begin() + at + size);
  --l->count;
  return 1;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  TImageStore* l = Find(list);
  return l ? l->count : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  TImageStore* l = Find(list);
  // The stream stores the count in 16 bits, so a larger one is refused here.
  if (!l || count > 0xFFFF) return 0;
  l->Resize(int(count));
  return 1;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  TImageStore* l = Find(list);
  if (!l || !cx || !cy) return 0;
  *cx = l->cx, *cy = l->cy;
  return 1;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
  TImageStore* l = Find(list);
  if (!l || cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) return 0;
  // The stored images are laid out for the old size and cannot be read by the new one, so all of
  // them are dropped.
  l->Resize(0);
  l->cx = cx, l->cy = cy;
  return 1;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  TImageStore* l = Find(list);
  if (!l) return CLR_NONE;
  const COLORREF old = l->background;
  l->background = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  TImageStore* l = Find(list);
  return l ? l->background : CLR_NONE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height, COLORREF background,
                      COLORREF foreground, UINT style) {
  TImageStore* l = Find(list);
  if (!l || index < 0 || index >= l->count || !FindDC(dc)) return 0;
  TCanvas c = CanvasOf(dc);
  // A known DC without a canvas counts as drawn, with nothing to do.
  if (!c) return 1;
  if (width <= 0) width = l->cx;
  if (height <= 0) height = l->cy;
  // The part drawn is at most one cell, so the source indexes below stay inside the image.
  width = std::min(width, l->cx), height = std::min(height, l->cy);
  // The order matters: the default is replaced by the list's colour first, then ILD_TRANSPARENT
  // overrides either.
  if (background == CLR_DEFAULT) background = l->background;
  if (style & ILD_TRANSPARENT) background = CLR_NONE;
  if (foreground == CLR_DEFAULT) foreground = GetSysColor(COLOR_HIGHLIGHT);
  // ILD_BLEND50 wins when both blend bits are set, and a foreground of CLR_NONE switches blending
  // off.
  const int blend = foreground == CLR_NONE ? 0 : (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
  const bool masked = (l->flags & ILC_MASK) && !(style & ILD_IMAGE);
  const uint32_t* image = l->Image(index);
  const uint8_t* mask = l->Mask(index);
  // Under a scaling mapping the image stretches over its mapped cell, nearest pixel.
  const RECT cell = c.ToCanvas(RECT{x, y, x + width, y + height});
  const int cw = cell.right - cell.left, chgt = cell.bottom - cell.top;
  for (int ry = 0; ry < chgt; ++ry)
    for (int rx = 0; rx < cw; ++rx) {
      const int px = cell.left + rx, py = cell.top + ry;
      if (!c.Visible(px, py)) continue;
      // Maps a canvas pixel back to the source: 16 columns over 32 pixels give column 5 for rx =
      // 10. The wider type keeps the product from overflowing, and an empty cell never gets here
      // to divide by zero.
      const int row = int(int64_t(ry) * height / chgt), col = int(int64_t(rx) * width / cw);
      const size_t at = size_t(row) * size_t(l->cx) + size_t(col);
      const bool transparent = masked && mask[at];
      uint32_t p;
      // ILD_MASK draws the mask itself, white where transparent and black elsewhere.
      if (style & ILD_MASK) p = transparent ? kWhitePixel : 0;
      else if (!transparent) p = blend ? Mix(image[at], PixelOfColor(foreground), blend) : image[at];
      else if (background != CLR_NONE) p = PixelOfColor(background);
      else continue;
      c.Set(px, py, p);
    }
  return 1;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST list) {
  TImageStore* l = Find(list);
  // Copies both arrays, so later changes to one list do not reach the other.
  return l ? Add(std::make_unique<TImageStore>(*l)) : 0;
}

BOOL ImageList_Write(HIMAGELIST list, IStream* stream) {
  TImageStore* l = Find(list);
  if (!l || !stream || l->count > 0xFFFF) return 0;
  std::vector<uint8_t> out = {'I', 'L'};
  // These fields must keep the order and widths in which ImageList_Read takes them. After the two
  // letters they come to 16 bytes.
  PutWord(out, kVersion, 2), PutWord(out, uint32_t(l->count), 2), PutWord(out, uint32_t(l->grow), 2);
  PutWord(out, uint32_t(l->cx), 2), PutWord(out, uint32_t(l->cy), 2);
  PutWord(out, l->background, 4), PutWord(out, l->flags, 2);
  PutBmp(out, *l, false);
  if (l->flags & ILC_MASK) PutBmp(out, *l, true);
  ULONG written = 0;
  // Everything is gathered first and sent in one call; a partial write counts as failure.
  return stream->Write(out.data(), ULONG(out.size()), &written) && written == out.size();
}

HIMAGELIST ImageList_Read(IStream* stream) {
  if (!stream) return 0;
  TReaderOf in(stream);
  uint8_t magic[2] = {};
  if (!in.Bytes(magic, 2) || magic[0] != 'I' || magic[1] != 'L' || in.Word(2) != kVersion) return 0;
  auto l = std::make_unique<TImageStore>();
  const int count = int(in.Word(2));
  l->grow = int(in.Word(2));
  l->cx = int(in.Word(2)), l->cy = int(in.Word(2));
  l->background = in.Word(4);
  l->flags = in.Word(2);
  // One check covers all the header reads above, since a failure sticks in the reader.
  if (!in.Ok() || l->cx <= 0 || l->cy <= 0 || l->cx > kMaxSide || l->cy > kMaxSide) return 0;
  // A count no real list reaches is damage, not a reason to allocate.
  if (uint64_t(count) * l->Size() > kMaxPixels) return 0;
  l->Resize(count);
  // The mask block is expected only when the flags announce it. On failure the half-filled store
  // is freed and no handle has been given out.
  if (!ReadBmp(in, *l, false) || ((l->flags & ILC_MASK) && !ReadBmp(in, *l, true))) return 0;
  return Add(std::move(l));
}

int32_t DllGetVersion(DLLVERSIONINFO* info) {
  constexpr int32_t kInvalidArgument = int32_t(0x80070057);
  // The caller sets cbSize beforehand; a smaller structure is refused before any field is written.
  if (!info || info->cbSize < sizeof(DLLVERSIONINFO)) return kInvalidArgument;
  info->dwMajorVersion = 5, info->dwMinorVersion = 81, info->dwBuildNumber = 0;
  info->dwPlatformID = DLLVER_PLATFORM_NT;
  return 0;
}
