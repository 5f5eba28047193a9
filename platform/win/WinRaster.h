#pragma once
// Pixel rules shared by the drawing calls: raster operations, brush patterns
// and pen lines, all in canvas pixels and within the canvas's clip.
#include "WinDC.h"

// ROP3: bit (P<<2 | S<<1 | D) of the code's index byte gives each result bit.
uint32_t Rop3(BYTE code, uint32_t pattern, uint32_t source, uint32_t dest);
// ROP2 modes R2_BLACK..R2_WHITE over pen and destination.
uint32_t Rop2(int mode, uint32_t pen, uint32_t dest);
inline BYTE Rop3Index(DWORD rop) { return BYTE(rop >> 16); }
// Whether the code reads the pattern or the source.
inline bool RopUsesPattern(BYTE code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
inline bool RopUsesSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }

// A brush as a pixel source; transparent where a hatch's gaps meet TRANSPARENT mode.
class TBrushSource {
public:
  TBrushSource(const TDC& dc, HBRUSH brush);
  explicit TBrushSource(COLORREF color);
  bool Null() const { return null_; }
  // devX, devY: device pixels, so patterns line up with the brush origin.
  bool Sample(int devX, int devY, uint32_t& pixel) const;
  // One colour wherever it is sampled (no pattern, no hatch).
  bool Solid(uint32_t& pixel) const {
    pixel = color_;
    return !null_ && !pattern_ && hatch_ < 0;
  }

private:
  bool null_ = false;
  uint32_t color_ = 0, back_ = 0;
  bool transparentBack_ = false;
  int hatch_ = -1;
  const TSurface* pattern_ = nullptr;
  uint32_t monoFore_ = 0, monoBack_ = 0;
  POINT brushOrg_{0, 0};
};

// Fills the region (canvas pixels) from the brush through the ROP3.
void FillSurfaceRegion(const TCanvas& canvas, const TRegion& region, const TBrushSource& brush, BYTE rop);
void FillSurfaceRect(const TCanvas& canvas, const RECT& rect, const TBrushSource& brush, BYTE rop);

// The DC's pen, resolved: colour, width, dash pattern.
struct TPenInfo {
  bool null = false;
  uint32_t color = 0;
  int width = 1;
  bool insideFrame = false;
  std::vector<int> dashes;  // on, off, on ... in pixels; empty draws solid
};
TPenInfo PenOf(const TDC& dc);
// A line in canvas pixels; the end point itself is left out.
void DrawSurfaceLine(const TCanvas& canvas, POINT from, POINT to, const TPenInfo& pen);
