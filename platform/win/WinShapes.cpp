// Pixels, lines, shapes and region fills.
#include <algorithm>
#include <cstdlib>

#include "WinGdiObjects.h"
#include "WinRaster.h"

namespace {
// The ROP3 that applies a ROP2 mode with the brush as the pen.
BYTE Rop3OfRop2(int mode) {
  // The mode less one is a four-bit truth table indexed by pen * 2 + destination. Spreading it
  // over the eight pattern, source and destination combinations gives the ROP3, with the source
  // bit ignored. R2_COPYPEN is 13, so the table is 12 (bits 2 and 3), which sets bits 4 to 7:
  // 0xF0, the index of PATCOPY.
  const int table = (mode - 1) & 0xF;
  BYTE code = 0;
  for (int i = 0; i < 8; ++i) {
    const int p = (i >> 2) & 1, d = i & 1;
    if ((table >> (p * 2 + d)) & 1) code |= BYTE(1 << i);
  }
  return code;
}

// Brushes given as COLOR_x + 1 name the system colour brush.
HBRUSH ResolveBrush(HBRUSH brush) {
  // A live object wins over the colour reading, so a real brush with a small handle still works.
  // Handle 16, when no object has it, gives the brush of index 15, COLOR_BTNFACE.
  return brush > 0 && brush <= 64 && !FindGdiObject(brush) ? GetSysColorBrush(int(brush) - 1) : brush;
}

// Callers may give the corners in either order; the shape code below counts on left <= right and
// top <= bottom.
RECT Normalized(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

// A box narrower than twice the inset comes out inverted: 3 wide, deflated by 2, has its left at 2
// and its right at 1.
RECT Deflated(RECT r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// A pen's width is in logical units, scaled as the mapping scales; width 0
// and 1 stay one pixel unless the mapping enlarges them.
TPenInfo CanvasPen(const TCanvas& c) {
  TPenInfo pen = PenOf(*c.dc);
  // The horizontal scale alone sets the width, also where the vertical one differs.
  if (c.Scaled() && pen.width > 0) pen.width = c.ax.scale.Length(pen.width);
  return pen;
}

// Goes pixel by pixel because a ROP2 mode may need what is already there; clipping first keeps the
// reads and writes to visible pixels.
void PaintPen(const TCanvas& c, const TRegion& region, uint32_t color) {
  const TRegion area = TRegion::Combine(region, c.clip, RGN_AND);
  const int rop2 = c.dc->state.rop2;
  for (const RECT& r : area.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) c.Set(x, y, Rop2(rop2, color, c.Get(x, y)));
}

// A closed shape: the brush inside, the pen's width around it. makeShape
// builds the shape's region for a box and its corner sizes shrunk by an inset.
// makeShape also gets the canvas, to scale corner sizes given in logical units.
template <typename MakeShape>
BOOL DrawClosedShape(HDC dc, RECT box, MakeShape makeShape) {
  TCanvas c = CanvasOf(dc);
  // A live DC with nothing to draw on counts as success; an unknown handle is the failure.
  if (!c) return FindDC(dc) != nullptr;
  box = c.ToCanvas(box);
  const TPenInfo pen = CanvasPen(c);
  const TBrushSource brush(*c.dc, c.dc->state.brush);
  const BYTE rop = Rop3OfRop2(c.dc->state.rop2);
  if (pen.null) {
    // Without a pen the shape is one pixel smaller at the right and bottom.
    FillSurfaceRegion(c, makeShape(RECT{box.left, box.top, box.right - 1, box.bottom - 1}, 0, c), brush, rop);
    return 1;
  }
  // The pen is centred on the box's edge pixels unless it is an inside-frame pen, which keeps to
  // the box. With a box from 10 to 20 and width 3, half is 1 and the outer box runs from 9 to 21,
  // so the bands cover 9 to 11 and 18 to 20. An even width puts its extra pixel to the right and
  // below.
  const int w = pen.width, half = pen.insideFrame ? 0 : (w - 1) / 2;
  const RECT outerBox{box.left - half, box.top - half, box.right - half + (pen.insideFrame ? 0 : w - 1),
                      box.bottom - half + (pen.insideFrame ? 0 : w - 1)};
  const TRegion outer = makeShape(outerBox, 0, c);
  // Corner sizes are full widths, so a pen of width w on both sides takes 2 * w off them.
  const TRegion inner = makeShape(Deflated(outerBox, w), 2 * w, c);
  FillSurfaceRegion(c, inner, brush, rop);
  // Brush and pen areas don't overlap, so a mode such as XOR isn't applied twice to a pixel under
  // the outline.
  PaintPen(c, TRegion::Combine(outer, inner, RGN_DIFF), pen.color);
  return 1;
}

}  // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  TCanvas c = CanvasOf(dc);
  if (!c) return CLR_INVALID;
  const int sx = c.X(x), sy = c.Y(y);
  if (!c.Visible(sx, sy)) return CLR_INVALID;
  c.Set(sx, sy, PixelOfColor(color));
  // Read back rather than echoed, as the pixel kept may differ from the colour asked for. The mask
  // keeps a real colour from equalling CLR_INVALID.
  return ColorOfPixel(c.Get(sx, sy)) & 0xFFFFFF;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y) {
  TCanvas c = CanvasOf(dc);
  if (!c) return CLR_INVALID;
  const int sx = c.X(x), sy = c.Y(y);
  if (!c.Visible(sx, sy)) return CLR_INVALID;
  return ColorOfPixel(c.Get(sx, sy)) & 0xFFFFFF;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  if (old) *old = d->state.position;
  // The position is kept in logical units and mapped when a line is drawn, so a mapping changed in
  // between applies to it.
  d->state.position = {x, y};
  return 1;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
  TDC* d = FindDC(dc);
  if (!d || !position) return 0;
  *position = d->state.position;
  return 1;
}

BOOL LineTo(HDC dc, int x, int y) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  TCanvas c = CanvasOf(dc);
  const POINT from = d->state.position;
  // Moves even when there is no canvas to draw on, so later calls start from the right point.
  d->state.position = {x, y};
  if (c) DrawSurfaceLine(c, c.Map(from), c.Map({x, y}), CanvasPen(c));
  return 1;
}

// Neither uses nor moves the current position, unlike PolylineTo.
BOOL Polyline(HDC dc, const POINT* points, int count) {
  TCanvas c = CanvasOf(dc);
  if (!FindDC(dc) || !points || count < 2) return 0;
  if (!c) return 1;
  const TPenInfo pen = CanvasPen(c);
  for (int i = 0; i + 1 < count; ++i) DrawSurfaceLine(c, c.Map(points[i]), c.Map(points[i + 1]), pen);
  return 1;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  // Going through LineTo starts the first segment at the current position and leaves it at the
  // last point reached.
  for (DWORD i = 0; points && i < count; ++i)
    if (!LineTo(dc, points[i].x, points[i].y)) return 0;
  return points != nullptr;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  TCanvas c = CanvasOf(dc);
  if (!FindDC(dc) || !points || count < 2) return 0;
  if (!c) return 1;
  std::vector<POINT> shifted;
  // Mapped once, so that the fill and the outline share the same canvas points.
  for (int i = 0; i < count; ++i) shifted.push_back(c.Map(points[i]));
  FillSurfaceRegion(c, PolygonRegion(shifted, c.dc->state.polyFillMode), TBrushSource(*c.dc, c.dc->state.brush),
                    Rop3OfRop2(c.dc->state.rop2));
  const TPenInfo pen = CanvasPen(c);
  // The modulo closes the figure: three points give the sides 0-1, 1-2 and 2-0. The outline is
  // drawn after the fill and so lies over it.
  for (int i = 0; i < count; ++i) DrawSurfaceLine(c, shifted[size_t(i)], shifted[size_t((i + 1) % count)], pen);
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return DrawClosedShape(dc, Normalized(left, top, right, bottom),
                         [](const RECT& r, int, const TCanvas&) { return TRegion(r); });
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  return DrawClosedShape(dc, Normalized(left, top, right, bottom), [=](const RECT& r, int inset, const TCanvas& c) {
    // A mapping may flip an axis, hence the absolute value. The inset is in canvas pixels and
    // comes off after scaling: a corner of 10 inside a pen of 3 becomes 4, and never less than 0.
    const int cw = c.Scaled() ? std::abs(c.ax.scale.Apply(width)) : width;
    const int ch = c.Scaled() ? std::abs(c.ay.scale.Apply(height)) : height;
    return RoundRectRegion(r, std::max(cw - inset, 0), std::max(ch - inset, 0));
  });
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return DrawClosedShape(dc, Normalized(left, top, right, bottom),
                         [](const RECT& r, int, const TCanvas&) { return EllipseRegion(r); });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  TCanvas c = CanvasOf(dc);
  if (!rect || !FindDC(dc)) return 0;
  if (!c) return 1;
  // PATCOPY is fixed here, so the DC's ROP2 mode has no effect, unlike in the shapes above.
  FillSurfaceRect(c, c.ToCanvas(*rect), TBrushSource(*c.dc, ResolveBrush(brush)), Rop3Index(PATCOPY));
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  TCanvas c = CanvasOf(dc);
  if (!rect || !FindDC(dc)) return 0;
  if (!c) return 1;
  const RECT outer = c.ToCanvas(*rect);
  const TRegion frame = TRegion::Combine(TRegion(outer), TRegion(Deflated(outer, 1)), RGN_DIFF);
  FillSurfaceRegion(c, frame, TBrushSource(*c.dc, ResolveBrush(brush)), Rop3Index(PATCOPY));
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  TCanvas c = CanvasOf(dc);
  if (!rect || !FindDC(dc)) return 0;
  // DSTINVERT uses no pattern, so an empty brush source will do.
  if (c) FillSurfaceRect(c, c.ToCanvas(*rect), TBrushSource(0), Rop3Index(DSTINVERT));
  return 1;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  TCanvas c = CanvasOf(dc);
  if (!rect || !FindDC(dc)) return 0;
  if (!c) return 1;
  // Every other pixel of the one-pixel frame, inverted: twice restores it.
  const RECT outer = c.ToCanvas(*rect);
  const TRegion frame = TRegion::Combine(TRegion(outer), TRegion(Deflated(outer, 1)), RGN_DIFF);
  const TRegion area = TRegion::Combine(frame, c.clip, RGN_AND);
  for (const RECT& r : area.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const POINT device = c.DevicePixel(x, y);
        // Parity is taken from device coordinates, so a second call meets the same pixels wherever
        // the canvas begins. The XOR flips the three colours and leaves the top byte alone.
        if (((device.x + device.y) & 1) == 0) c.Set(x, y, c.Get(x, y) ^ kWhitePixel);
      }
  return 1;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  TGdiObject* r = FindGdiObject(region, OBJ_REGION);
  TCanvas c = CanvasOf(dc);
  if (!r || !FindDC(dc)) return 0;
  // The region is in logical units, as the rectangles are, and is mapped just before filling.
  if (c) FillSurfaceRegion(c, c.MapRegion(r->region), TBrushSource(*c.dc, ResolveBrush(brush)), Rop3Index(PATCOPY));
  return 1;
}

BOOL PaintRgn(HDC dc, HRGN region) {
  TDC* d = FindDC(dc);
  return d ? FillRgn(dc, region, d->state.brush) : 0;
}

BOOL InvertRgn(HDC dc, HRGN region) {
  TGdiObject* r = FindGdiObject(region, OBJ_REGION);
  TCanvas c = CanvasOf(dc);
  if (!r || !FindDC(dc)) return 0;
  if (c) FillSurfaceRegion(c, c.MapRegion(r->region), TBrushSource(0), Rop3Index(DSTINVERT));
  return 1;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  TGdiObject* r = FindGdiObject(region, OBJ_REGION);
  TCanvas c = CanvasOf(dc);
  if (!r || !FindDC(dc)) return 0;
  if (!c) return 1;
  // The frame is what an erosion by (width, height) takes away.
  TRegion inner = r->region;
  // A pixel stays inside if the region also covers the points width to its left and right and
  // height above and below. For a span of 0 to 10 and width 2, the shifted copies leave 2 to 8, so
  // the frame is 2 wide at each end.
  for (const POINT shift : {POINT{width, 0}, POINT{-width, 0}, POINT{0, height}, POINT{0, -height}}) {
    TRegion moved = r->region;
    moved.Offset(shift.x, shift.y);
    inner = TRegion::Combine(inner, moved, RGN_AND);
  }
  const TRegion frame = TRegion::Combine(r->region, inner, RGN_DIFF);
  // The frame is worked out in logical units and then mapped, so its thickness scales with the
  // mapping.
  FillSurfaceRegion(c, c.MapRegion(frame), TBrushSource(*c.dc, ResolveBrush(brush)), Rop3Index(PATCOPY));
  return 1;
}
