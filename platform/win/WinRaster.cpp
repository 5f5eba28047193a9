/*
 * Computes the pixels of fills and lines by combining a brush or pen with what the canvas already
 * holds. Handles are first resolved against the DC into plain pixel values, by TBrushSource for
 * fills and PenOf for lines; FillSurfaceRegion then samples the brush for Rop3, and
 * DrawSurfaceLine applies the DC's mode through Rop2. A pattern brush source holds a bare pointer
 * to the brush's bitmap, so it must not outlive the brush.
 */
#include "WinRaster.h"

#include <algorithm>

#include "WinGdiObjects.h"

uint32_t Rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {  // the common ones directly
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0xAA: return d;
  }
  uint32_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    // Each set bit adds the positions where pattern, source and destination match its index. Code
    // 0xB8 has bits 3, 4, 5 and 7, which together give the destination where the source is 1 and
    // the pattern where it is 0.
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out;
}

uint32_t Rop2(int mode, uint32_t pen, uint32_t dest) {
  // R2 codes are 1 + a truth table over (pen, dest): bit (P<<1 | D).
  const int table = (mode - 1) & 0xF;
  // Mode 7 gives table 6, bits 1 and 2: the positions where pen and destination differ, an
  // exclusive or. Mode 13 gives table 12, bits 2 and 3, which is the pen itself.
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((table >> i) & 1)) continue;
    out |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dest : ~dest);
  }
  return out;
}

TBrushSource::TBrushSource(COLORREF color) : color_(PixelOfColor(color)) {}

TBrushSource::TBrushSource(const TDC& dc, HBRUSH brush) {
  TGdiObject* o = FindGdiObject(brush, OBJ_BRUSH);
  // An unknown handle acts as a null brush.
  if (!o) {
    null_ = true;
    return;
  }
  const TBrushObject& b = o->brush;
  brushOrg_ = dc.state.brushOrg;
  // The stock DC brush takes its colour from the DC, not from the shared object.
  color_ = PixelOfColor(brush == GetStockObject(DC_BRUSH) ? dc.state.dcBrushColor : b.color);
  back_ = PixelOfColor(dc.state.bkColor);
  switch (b.style) {
    case BS_NULL: null_ = true; break;
    case BS_HATCHED:
      hatch_ = b.hatch;
      transparentBack_ = dc.state.bkMode == TRANSPARENT;
      break;
    case BS_PATTERN:
      pattern_ = b.pattern.get();
      monoFore_ = PixelOfColor(dc.state.textColor);
      monoBack_ = back_;
      break;
  }
}

// A false answer means the brush has no pixel here, and pixel must not be used.
bool TBrushSource::Sample(int devX, int devY, uint32_t& pixel) const {
  if (null_) return false;
  if (pattern_) {
    const int w = pattern_->Width(), h = pattern_->Height();
    if (w == 0 || h == 0) return false;
    // The second remainder keeps the index in range left of or above the origin: at -3 with width
    // 8, -3 + 8 gives 5.
    const int x = ((devX - brushOrg_.x) % w + w) % w, y = ((devY - brushOrg_.y) % h + h) % h;
    pixel = pattern_->Get(x, y);
    // A monochrome pattern has no colours of its own: white takes the background colour, the rest
    // the text colour.
    if (pattern_->Monochrome()) pixel = (pixel & kWhitePixel) ? monoBack_ : monoFore_;
    return true;
  }
  if (hatch_ < 0) {
    pixel = color_;
    return true;
  }
  const int x = ((devX - brushOrg_.x) % 8 + 8) % 8, y = ((devY - brushOrg_.y) % 8 + 8) % 8;
  bool on = false;
  switch (hatch_) {
    case HS_HORIZONTAL: on = y == 4; break;
    case HS_VERTICAL: on = x == 4; break;
    // Rows count downwards, so equal coordinates run from top left to bottom right.
    case HS_FDIAGONAL: on = x == y; break;
    case HS_BDIAGONAL: on = x == 7 - y; break;
    case HS_CROSS: on = x == 4 || y == 4; break;
    case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
  }
  if (!on && transparentBack_) return false;
  pixel = on ? color_ : back_;
  return true;
}

void FillSurfaceRegion(const TCanvas& canvas, const TRegion& region, const TBrushSource& brush, BYTE rop) {
  // A null brush still matters to codes that ignore the pattern, such as 0x55, which inverts the
  // destination.
  if (!canvas || (brush.Null() && RopUsesPattern(rop))) return;
  const TRegion area = TRegion::Combine(region, canvas.clip, RGN_AND);
  // A solid colour copied onto unturned 32-bit pixels: spans of one value,
  // where the pixel-by-pixel path costs most of a form's drawing.
  TSurface& surface = *canvas.surface;
  uint32_t solid = 0;
  if (rop == 0xF0 && !canvas.turn.Turned() && surface.BitsPerPixel() == 32 && brush.Solid(solid)) {
    for (const RECT& r : area.Rects()) {
      // Rows are written directly here, so the span is first cut to the surface.
      const int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, surface.Width());
      if (left >= right) continue;
      for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, surface.Height()); ++y)
        std::fill(surface.PixelRow(y) + left, surface.PixelRow(y) + right, solid);
    }
    return;
  }
  for (const RECT& r : area.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        uint32_t p = 0;
        const POINT device = canvas.DevicePixel(x, y);
        if (!brush.Sample(device.x, device.y, p) && RopUsesPattern(rop)) continue;
        // There is no source in a fill; a code that reads one sees zero bits.
        canvas.Set(x, y, Rop3(rop, p, 0, canvas.Get(x, y)));
      }
}

void FillSurfaceRect(const TCanvas& canvas, const RECT& rect, const TBrushSource& brush, BYTE rop) {
  FillSurfaceRegion(canvas, TRegion(rect), brush, rop);
}

TPenInfo PenOf(const TDC& dc) {
  TPenInfo info;
  TGdiObject* o = FindGdiObject(dc.state.pen, OBJ_PEN);
  if (!o) o = FindGdiObject(dc.state.pen, OBJ_EXTPEN);
  // An unknown pen draws as the default, a solid line of width 1 in pixel value 0.
  if (!o) return info;
  const TPenObject& p = o->pen;
  info.color = PixelOfColor(dc.state.pen == GetStockObject(DC_PEN) ? dc.state.dcPenColor : p.color);
  info.width = p.width;
  switch (p.style & PS_STYLE_MASK) {
    case PS_NULL: info.null = true; break;
    case PS_INSIDEFRAME: info.insideFrame = true; break;
    // The cosmetic dash patterns.
    case PS_DASH: info.dashes = {18, 6}; break;
    case PS_DOT: info.dashes = {3, 3}; break;
    case PS_DASHDOT: info.dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: info.dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: info.dashes = {1, 1}; break;
  }
  // A wide pen keeps its dashes only if it is geometric; otherwise it draws solid.
  if (info.width > 1 && (p.style & PS_GEOMETRIC) == 0) info.dashes.clear();
  return info;
}

void DrawSurfaceLine(const TCanvas& canvas, POINT from, POINT to, const TPenInfo& pen) {
  if (!canvas || pen.null) return;
  const TDCState& s = canvas.dc->state;
  const uint32_t gap = PixelOfColor(s.bkColor);
  const bool fillGaps = s.bkMode == OPAQUE;
  int x = from.x, y = from.y;
  const int dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
  const int sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
  // The error term decides which axis moves. From (0, 0) to (4, 2) it starts at 2, and the line
  // draws (0, 0), (1, 1), (2, 1) and (3, 2).
  int err = dx + dy, step = 0;
  size_t dashTotal = 0;
  for (int d : pen.dashes) dashTotal += size_t(d);
  // An even width puts its extra pixel to the right and below: width 2 covers offsets 0 to 1,
  // width 3 covers -1 to 1.
  const int half = (pen.width - 1) / 2;
  while (x != to.x || y != to.y) {
    bool on = true;
    if (dashTotal) {
      // Dashes count steps, so a diagonal step is as long as a straight one. With {9, 6, 3, 6},
      // step 40 is 16 within the total of 24; less 9 and 6 it falls in entry 2, which is on.
      size_t at = size_t(step) % dashTotal, i = 0;
      while (at >= size_t(pen.dashes[i])) at -= size_t(pen.dashes[i++]);
      on = i % 2 == 0;
    }
    // In OPAQUE mode gaps are drawn in the background colour, through the same ROP2 mode.
    if (on || fillGaps) {
      const uint32_t color = on ? pen.color : gap;
      for (int py = y - half; py < y - half + pen.width; ++py)
        for (int px = x - half; px < x - half + pen.width; ++px)
          if (canvas.Visible(px, py)) canvas.Set(px, py, Rop2(s.rop2, color, canvas.Get(px, py)));
    }
    ++step;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}
