#pragma once
// Device contexts: memory DCs over a selected bitmap and window DCs over a
// top-level window's surface, with the state SaveDC keeps.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "WinGdi.h"
#include "WinRegion.h"
#include "WinSurface.h"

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
};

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

// What a drawing call needs of a DC: the pixels, where it may draw (surface
// pixels) and the shift from logical to surface coordinates.
struct TCanvas {
  TDC* dc = nullptr;
  TSurface* surface = nullptr;
  TRegion clip;
  int dx = 0, dy = 0;
  explicit operator bool() const { return surface != nullptr; }
  RECT ToSurface(const RECT& r) const { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
  bool Visible(int sx, int sy) const { return clip.Contains(sx, sy); }
};
TCanvas CanvasOf(HDC dc);
