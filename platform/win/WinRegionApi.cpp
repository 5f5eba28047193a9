// Region handles and the DC's clip region.
#include <algorithm>

#include "WinDC.h"
#include "WinGdiObjects.h"

namespace {
HRGN AddRegion(TRegion region) {
  TGdiObject o;
  o.type = OBJ_REGION;
  o.region = std::move(region);
  return AddGdiObject(std::move(o));
}
// Points at the region inside the GDI object itself, so writing through it changes what the handle
// stands for. Null when no region object is found for the handle.
TRegion* RegionOf(HRGN h) {
  TGdiObject* o = FindGdiObject(h, OBJ_REGION);
  return o ? &o->region : nullptr;
}
// Lets callers give the corners in either order; TRegion would take a swapped rectangle for an
// empty one.
RECT Ordered(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

// The clip a DC draws through, in device units: its own or the whole device.
TRegion ClipOrBounds(const TDC& dc) { return dc.state.clip ? *dc.state.clip : DeviceBounds(dc); }
// A DC's own clip may reach past the device, so the kind reported is that of the part inside the
// device bounds.
int ClipKind(const TDC& dc) { return TRegion::Combine(ClipOrBounds(dc), DeviceBounds(dc), RGN_AND).Kind(); }
// Logical rectangles become device rectangles for the clip calls.
RECT ToDevice(const TDC& dc, RECT r) { return LogicalToDevice(dc.state).Rect(r); }
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return AddRegion(TRegion(Ordered(left, top, right, bottom)));
}
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0; }
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return AddRegion(EllipseRegion(Ordered(left, top, right, bottom)));
}
HRGN CreateEllipticRgnIndirect(const RECT* r) {
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : 0;
}
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return AddRegion(RoundRectRegion(Ordered(left, top, right, bottom), width, height));
}
// Fewer than three points still give a valid handle, to an empty region; only a null array or a
// negative count is refused.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 0) return 0;
  return AddRegion(PolygonRegion(std::vector<POINT>(points, points + count), fillMode));
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  TRegion* r = RegionOf(region);
  if (!r) return 0;
  *r = TRegion(Ordered(left, top, right, bottom));
  return 1;
}

// The result is complete before it is assigned, so target may also be one of the sources. RGN_COPY
// ignores b, which may then be 0.
int CombineRgn(HRGN target, HRGN a, HRGN b, int mode) {
  TRegion* t = RegionOf(target);
  TRegion* ra = RegionOf(a);
  TRegion* rb = mode == RGN_COPY ? ra : RegionOf(b);
  if (!t || !ra || !rb || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  *t = TRegion::Combine(*ra, *rb, mode);
  return t->Kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  TRegion* r = RegionOf(region);
  if (!r) return ERROR;
  r->Offset(dx, dy);
  return r->Kind();
}

int GetRgnBox(HRGN region, RECT* box) {
  TRegion* r = RegionOf(region);
  if (!r || !box) return ERROR;
  *box = r->Box();
  return r->Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  TRegion* r = RegionOf(region);
  return r && r->Contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  TRegion* r = RegionOf(region);
  return r && rect && r->Intersects(*rect);
}

// Compares rectangle lists, which works because Combine and FromRows bring equal areas to the same
// list.
BOOL EqualRgn(HRGN a, HRGN b) {
  TRegion *ra = RegionOf(a), *rb = RegionOf(b);
  return ra && rb && *ra == *rb;
}

// The region is taken in device units, without conversion, and the DC keeps a copy: later changes
// to the handle's region leave the clip alone. Modes other than RGN_COPY combine with the current
// clip, or with the device bounds if none is set.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  TDC* d = FindDC(dc);
  if (!d) return ERROR;
  if (!region) {
    // A null region means removing the clip, which makes sense only for RGN_COPY; the other modes
    // need an operand.
    if (mode != RGN_COPY) return ERROR;
    d->state.clip.reset();
    return ClipKind(*d);
  }
  TRegion* r = RegionOf(region);
  if (!r) return ERROR;
  d->state.clip = mode == RGN_COPY ? *r : TRegion::Combine(ClipOrBounds(*d), *r, mode);
  return ClipKind(*d);
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

// The rectangle is in logical units and is converted with the mapping in force now. Even a DC
// without a clip has its own afterwards, as the device bounds serve as the start.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  TDC* d = FindDC(dc);
  if (!d) return ERROR;
  d->state.clip = TRegion::Combine(ClipOrBounds(*d), TRegion(ToDevice(*d, Ordered(left, top, right, bottom))), RGN_AND);
  return ClipKind(*d);
}

// Starting from the device bounds gives the subtraction something to cut from when no clip is set.
// On a 100 by 100 device with its origin at 0, excluding device rows 0 to 20 leaves the single
// rectangle {0, 20, 100, 100}.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  TDC* d = FindDC(dc);
  if (!d) return ERROR;
  d->state.clip =
      TRegion::Combine(ClipOrBounds(*d), TRegion(ToDevice(*d, Ordered(left, top, right, bottom))), RGN_DIFF);
  return ClipKind(*d);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  TDC* d = FindDC(dc);
  if (!d) return ERROR;
  // Without a clip of its own the DC is limited by the device, which does not move.
  if (d->state.clip) d->state.clip->Offset(dx, dy);
  return ClipKind(*d);
}

// Answers -1 for a bad handle, 0 when the DC has no clip of its own (region is then left
// unchanged) and 1 after copying the clip.
int GetClipRgn(HDC dc, HRGN region) {
  TDC* d = FindDC(dc);
  TRegion* r = RegionOf(region);
  if (!d || !r) return -1;
  if (!d->state.clip) return 0;
  *r = *d->state.clip;
  return 1;
}

int GetClipBox(HDC dc, RECT* box) {
  TDC* d = FindDC(dc);
  if (!d || !box) return ERROR;
  TRegion visible = TRegion::Combine(ClipOrBounds(*d), DeviceBounds(*d), RGN_AND);
  // Answered in logical units.
  *box = LogicalToDevice(d->state).InverseRect(visible.Box());
  return visible.Kind();
}

BOOL PtVisible(HDC dc, int x, int y) {
  TCanvas c = CanvasOf(dc);
  return c && c.Visible(c.X(x), c.Y(y));
}

BOOL RectVisible(HDC dc, const RECT* rect) {
  TCanvas c = CanvasOf(dc);
  return c && rect && c.clip.Intersects(c.ToCanvas(*rect));
}

std::vector<RECT> WinGdi_RegionRects(HRGN region) {
  const TRegion* r = RegionOf(region);
  return r ? r->Rects() : std::vector<RECT>{};
}

// The rectangles may overlap or be unordered, since FromRects unites them into bands.
bool WinGdi_SetRegionRects(HRGN region, const std::vector<RECT>& rects) {
  TRegion* r = RegionOf(region);
  if (!r) return false;
  *r = TRegion::FromRects(rects);
  return true;
}
