#pragma once
// Device contexts: memory DCs over a selected bitmap and window DCs over a
// top-level window's surface, with the state SaveDC keeps.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "WinGdi.h"
#include "WinMapping.h"
#include "WinRegion.h"
#include "WinSurface.h"
#include "WinWorldTransform.h"

struct TDCState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  COLORREF textColor = 0, bkColor = RGB(255, 255, 255);
  COLORREF dcBrushColor = RGB(255, 255, 255), dcPenColor = 0;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, polyFillMode = ALTERNATE, stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT position{0, 0}, viewportOrg{0, 0}, windowOrg{0, 0}, brushOrg{0, 0};
  std::optional<TRegion> clip;  // device units
  int graphicsMode = GM_COMPATIBLE;
  TQuarterTurn world;
  int mapMode = MM_TEXT;
  SIZE windowExt{1, 1}, viewportExt{1, 1};
};
// Logical to device units: the world transform, then the window and viewport
// origins and extents.
TMapping LogicalToDevice(const TDCState& state);

struct TDC {
  HWND window = 0;
  std::shared_ptr<TSurface> surface;
  POINT origin{0, 0};              // device (0, 0) in surface pixels
  std::optional<TRegion> visible;  // window DCs: where they may draw, in surface pixels
  TDCState state;
  std::vector<TDCState> saved;
};

TDC* FindDC(HDC dc);
HDC AddDC(TDC dc);
void RemoveDC(HDC dc);
void ForEachDC(const std::function<void(const TDC&)>& visit);
// The region the DC's clip is computed against (device units): its bitmap or
// surface; a window DC's visible part.
TRegion DeviceBounds(const TDC& dc);

// What a drawing call needs of a DC: the pixels, where it may draw and the
// map from logical to canvas coordinates. Canvas pixels are the surface's
// unless a world transform turns the DC: then they are logical units scaled
// by the mapping, and Get, Set and the clip carry the turn.
struct TCanvas {
  TDC* dc = nullptr;
  TSurface* surface = nullptr;
  TRegion clip;       // canvas pixels
  TAxisMap ax, ay;    // logical to canvas pixels
  TQuarterTurn turn;  // canvas to surface pixels
  explicit operator bool() const { return surface != nullptr; }
  bool Scaled() const { return !ax.scale.Unit() || !ay.scale.Unit(); }
  int X(int x) const { return ax.Map(x); }
  int Y(int y) const { return ay.Map(y); }
  POINT Map(POINT p) const { return {X(p.x), Y(p.y)}; }
  // Both corners mapped; an axis the mapping flips is put back in order.
  RECT ToCanvas(const RECT& r) const {
    RECT c{X(r.left), Y(r.top), X(r.right), Y(r.bottom)};
    if (ax.scale.Flips()) std::swap(c.left, c.right);
    if (ay.scale.Flips()) std::swap(c.top, c.bottom);
    return c;
  }
  // A logical region in canvas pixels.
  TRegion MapRegion(const TRegion& region) const;
  bool Visible(int cx, int cy) const { return clip.Contains(cx, cy); }
  POINT SurfacePixel(int cx, int cy) const { return turn.Turned() ? turn.Pixel(cx, cy) : POINT{cx, cy}; }
  // Device pixels, where brush patterns and dither line up.
  POINT DevicePixel(int cx, int cy) const {
    const POINT p = SurfacePixel(cx, cy);
    return {p.x - dc->origin.x, p.y - dc->origin.y};
  }
  uint32_t Get(int cx, int cy) const {
    const POINT p = SurfacePixel(cx, cy);
    return surface->Get(p.x, p.y);
  }
  void Set(int cx, int cy, uint32_t pixel) const {
    const POINT p = SurfacePixel(cx, cy);
    surface->Set(p.x, p.y, pixel);
  }
};
TCanvas CanvasOf(HDC dc);
