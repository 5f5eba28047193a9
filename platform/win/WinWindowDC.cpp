// Window DCs over the window manager's seam, and each top-level window's surface.
#include <algorithm>
#include <map>

#include "WinDC.h"
#include "WinFileWriter.h"
#include "WinGdiObjects.h"
#include "WinPng.h"
#include "WinWindowDC.h"

namespace {
// An entry appears with the first DC made for a top-level window or one of its children.
std::map<HWND, std::shared_ptr<TSurface>>& Surfaces() {
  static std::map<HWND, std::shared_ptr<TSurface>> surfaces;
  return surfaces;
}
}  // namespace

HDC WinGdi_CreateWindowDC(HWND window, const TWindowDCTarget& target) {
  // The lookup makes an empty entry on first use, filled just below; later DCs resize and share
  // that surface.
  auto& surface = Surfaces()[target.topLevel];
  if (!surface) surface = std::make_shared<TSurface>(target.surfaceWidth, target.surfaceHeight, 32, true, false);
  else surface->Resize(target.surfaceWidth, target.surfaceHeight);
  TDC dc;
  dc.window = window;
  dc.surface = surface;
  dc.origin = target.origin;
  dc.visible = TRegion::FromRects(target.visible);
  return AddDC(std::move(dc));
}

int WinGdi_DeleteWindowDC(HDC dc) {
  TDC* d = FindDC(dc);
  // Memory DCs carry window 0 and are refused here.
  if (!d || !d->window) return 0;
  RemoveDC(dc);
  return 1;
}

HWND WinGdi_WindowOfDC(HDC dc) {
  TDC* d = FindDC(dc);
  return d ? d->window : 0;
}

void WinGdi_DropWindowSurface(HWND topLevel) { Surfaces().erase(topLevel); }

namespace {
bool WindowDCWritePng(const TSurface& s, const RECT& part, const char* path) {
  // Clipped to the surface: on 100 by 80 pixels, {-10, 20, 50, 200} becomes {0, 20, 50, 80}.
  const RECT r{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, s.Width()),
               std::min(part.bottom, s.Height())};
  // A part wholly outside has its right edge left of its left one; it counts as empty and no file
  // is written.
  const int w = std::max(r.right - r.left, 0), h = std::max(r.bottom - r.top, 0);
  if (w == 0 || h == 0) return false;
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  uint8_t* out = rgb.data();
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, out += 3) {
      const uint32_t p = s.Get(x, y);
      // Red lies in bits 16 to 23, green and blue below it; the top byte is dropped.
      out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
    }
  return WriteReplacingFile(path, EncodePngRgb(w, h, rgb.data()));
}
}  // namespace

bool WinGdi_WriteSurfacePng(HWND topLevel, const RECT& part, const char* path) {
  auto it = Surfaces().find(topLevel);
  // Searched with find, because indexing the map would add an empty entry.
  if (it == Surfaces().end() || !path) return false;
  return WindowDCWritePng(*it->second, part, path);
}

bool WinGdi_WriteBitmapPng(HBITMAP bitmap, const char* path) {
  TGdiObject* o = FindGdiObject(bitmap, OBJ_BITMAP);
  if (!o || !path) return false;
  const TSurface& s = *o->bitmap.surface;
  return WindowDCWritePng(s, RECT{0, 0, s.Width(), s.Height()}, path);
}
