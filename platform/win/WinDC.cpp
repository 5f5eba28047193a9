/*
 * Keeps the table of device contexts by handle and the calls that create, save, restore and change
 * them. A handle is resolved through FindDC at each call, and an unknown one gives the call's
 * failure value. State changes only store values; CanvasOf later combines the mapping, origin and
 * clip into what a drawing call uses. Bitmaps go through SelectBitmap, which keeps the DC's
 * surface and the bitmap's selectedInto mark in step.
 */
#include "WinDC.h"

#include <map>

#include "WinGdiObjects.h"

namespace {
// A map keeps its elements in place, so a TDC pointer stays good while other DCs come and go,
// until its own entry is erased.
std::map<HDC, TDC>& DCs() {
  static std::map<HDC, TDC> dcs;
  return dcs;
}

void DefaultObjects(TDCState& s) {
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
}

// Selecting a bitmap moves the DC onto its pixels; one DC holds a bitmap at a time.
bool SelectBitmap(TDC& dc, HDC handle, HBITMAP bitmap) {
  TGdiObject* next = FindGdiObject(bitmap, OBJ_BITMAP);
  if (!next || dc.window) return false;
  // The default bitmap is exempt, since several memory DCs may sit on it at the same time.
  if (next->bitmap.selectedInto && next->bitmap.selectedInto != handle && bitmap != DefaultDCBitmap()) return false;
  // The old bitmap is released before the new one is marked. In the other order, selecting the
  // bitmap already in the DC would end with its mark cleared.
  if (TGdiObject* prev = FindGdiObject(dc.state.bitmap, OBJ_BITMAP)) prev->bitmap.selectedInto = 0;
  next->bitmap.selectedInto = handle;
  dc.state.bitmap = bitmap;
  dc.surface = next->bitmap.surface;
  return true;
}
}  // namespace

TDC* FindDC(HDC dc) {
  auto it = DCs().find(dc);
  return it == DCs().end() ? nullptr : &it->second;
}

HDC AddDC(TDC dc) {
  // Overwrites the pen, brush and font the caller may have set in the TDC; its other state is
  // kept.
  DefaultObjects(dc.state);
  const HDC h = NextGdiHandle();
  DCs()[h] = std::move(dc);
  return h;
}

void RemoveDC(HDC dc) {
  TDC* d = FindDC(dc);
  if (!d) return;
  // Without this the bitmap would still count as selected into a DC that is gone, and no other DC
  // could take it.
  if (TGdiObject* b = FindGdiObject(d->state.bitmap, OBJ_BITMAP)) b->bitmap.selectedInto = 0;
  DCs().erase(dc);
}

void ForEachDC(const std::function<void(const TDC&)>& visit) {
  for (const auto& [h, dc] : DCs()) visit(dc);
}

TRegion DeviceBounds(const TDC& dc) {
  if (!dc.surface) return {};
  TRegion bounds(RECT{0, 0, dc.surface->Width(), dc.surface->Height()});
  // The visible part is in surface pixels, so it is cut before the shift to device units. With an
  // origin of (4, 23), a 200 by 100 surface gives device bounds from (-4, -23) to (196, 77).
  if (dc.visible) bounds = TRegion::Combine(bounds, *dc.visible, RGN_AND);
  bounds.Offset(-dc.origin.x, -dc.origin.y);
  return bounds;
}

TRegion TCanvas::MapRegion(const TRegion& region) const {
  // Without scaling the mapping is a plain shift, which X(0) and Y(0) give. Otherwise each
  // rectangle is mapped by itself and the region rebuilt from them.
  if (!Scaled()) {
    TRegion r = region;
    r.Offset(X(0), Y(0));
    return r;
  }
  std::vector<RECT> rects;
  for (const RECT& r : region.Rects()) rects.push_back(ToCanvas(r));
  return TRegion::FromRects(rects);
}

TCanvas CanvasOf(HDC handle) {
  TCanvas c;
  TDC* dc = FindDC(handle);
  // An unknown DC or one without a surface gives an empty canvas, which tests false. A filled one
  // holds plain pointers into the DC, so it must not outlive the DC or a change of its bitmap.
  if (!dc || !dc->surface) return c;
  c.dc = dc;
  c.surface = dc->surface.get();
  TRegion clip = DeviceBounds(*dc);
  if (dc->state.clip) clip = TRegion::Combine(clip, *dc->state.clip, RGN_AND);
  const TMapping m = LogicalToDevice(dc->state);
  const TQuarterTurn& w = m.world;
  if (w.Turned()) {
    // Canvas = the logical point scaled (axes swapped with the turn), then
    // the turn and the shifts the mapping gives the world's offset.
    const bool swaps = w.m11 == 0;
    // In a quarter turn that swaps the axes, canvas x ends up along device y, so it takes the
    // vertical scale.
    c.ax.scale = swaps ? m.sy : m.sx, c.ay.scale = swaps ? m.sx : m.sy;
    TQuarterTurn toDevice = w;
    // The world's offset passes through the window origin and scale like a point: offset 10,
    // window origin 2, scale 2 and viewport origin 5 give 5 + 2 * 8 = 21.
    toDevice.dx = m.viewportOrg.x + m.sx.Apply(w.dx - m.windowOrg.x);
    toDevice.dy = m.viewportOrg.y + m.sy.Apply(w.dy - m.windowOrg.y);
    c.turn = toDevice.Shifted(dc->origin.x, dc->origin.y);
    // The clip is still in device units here, so it is turned back by the map without the DC's
    // origin.
    c.clip = TurnRegion(toDevice.Inverse(), clip);
  } else {
    // At unit scale with window origin 10, viewport origin 5 and DC origin 4, logical 12 lands on
    // 12 - 10 + 9 = 11.
    c.ax = {w.dx - m.windowOrg.x, m.viewportOrg.x + dc->origin.x, m.sx};
    c.ay = {w.dy - m.windowOrg.y, m.viewportOrg.y + dc->origin.y, m.sy};
    clip.Offset(dc->origin.x, dc->origin.y);
    c.clip = std::move(clip);
  }
  return c;
}

HDC CreateCompatibleDC(HDC) {
  TDC dc;
  const HDC h = AddDC(std::move(dc));
  // Done after AddDC, because the bitmap's mark needs the handle.
  SelectBitmap(*FindDC(h), h, DefaultDCBitmap());
  return h;
}

BOOL DeleteDC(HDC dc) {
  TDC* d = FindDC(dc);
  if (!d || d->window) return 0;
  RemoveDC(dc);
  return 1;
}

int SaveDC(HDC dc) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  d->saved.push_back(d->state);
  // The depth after the push is the level RestoreDC takes, counted from 1.
  return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  const int count = int(d->saved.size());
  // Negative levels count back from the latest: with three saved, -1 is level 3 and -3 is level 1.
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return 0;
  // Copied out first, as the resize drops this level and those above it.
  TDCState state = d->saved[size_t(level - 1)];
  d->saved.resize(size_t(level - 1));
  const HBITMAP bitmap = state.bitmap;
  // The current bitmap stays in the state until SelectBitmap swaps it, so the right one is
  // released. If the saved bitmap now sits in another DC, the DC keeps the current one.
  state.bitmap = d->state.bitmap;
  d->state = std::move(state);
  if (bitmap != d->state.bitmap) SelectBitmap(*d, dc, bitmap);
  return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  TDC* d = FindDC(dc);
  TGdiObject* o = FindGdiObject(object);
  if (!d || !o) return 0;
  HGDIOBJ previous = 0;
  switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: previous = d->state.pen, d->state.pen = object; break;
    case OBJ_BRUSH: previous = d->state.brush, d->state.brush = object; break;
    case OBJ_FONT: previous = d->state.font, d->state.font = object; break;
    case OBJ_BITMAP:
      previous = d->state.bitmap;
      if (!SelectBitmap(*d, dc, object)) return 0;
      break;
    // A region becomes the clip, and the answer is SelectClipRgn's code, not a previous handle.
    case OBJ_REGION: return HGDIOBJ(SelectClipRgn(dc, object));
  }
  return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  switch (type) {
    case OBJ_PEN: return d->state.pen;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_FONT: return d->state.font;
    case OBJ_BITMAP: return d->state.bitmap;
    default: return 0;
  }
}

int GetDeviceCaps(HDC dc, int index) {
  TDC* d = FindDC(dc);
  switch (index) {
    case HORZRES: return d && d->surface ? d->surface->Width() : 0;
    case VERTRES: return d && d->surface ? d->surface->Height() : 0;
    case BITSPIXEL: return d && d->surface && d->surface->Monochrome() ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

namespace {
// One accessor for every "set a DC value, answer the old one" call.
template <typename T>
T Exchange(HDC dc, T TDCState::*field, T value, T failure) {
  // The failure value comes from the caller, because 0 is a valid colour and a valid alignment.
  TDC* d = FindDC(dc);
  if (!d) return failure;
  T old = d->state.*field;
  d->state.*field = value;
  return old;
}
template <typename T>
T Read(HDC dc, T TDCState::*field, T failure) {
  TDC* d = FindDC(dc);
  return d ? d->state.*field : failure;
}
BOOL ExchangePoint(HDC dc, POINT TDCState::*field, POINT value, POINT* old, bool relative) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  // Read before the field is written, so an offset call also reports the origin it started from.
  // Offsetting (10, 20) by (5, 0) reports (10, 20) and stores (15, 20).
  if (old) *old = d->state.*field;
  if (relative) value.x += (d->state.*field).x, value.y += (d->state.*field).y;
  d->state.*field = value;
  return 1;
}
BOOL ReadPoint(HDC dc, POINT TDCState::*field, POINT* out) {
  TDC* d = FindDC(dc);
  if (!d || !out) return 0;
  *out = d->state.*field;
  return 1;
}
}  // namespace

// The mask drops the high byte, so a stored colour can never equal CLR_INVALID.
COLORREF SetTextColor(HDC dc, COLORREF c) { return Exchange(dc, &TDCState::textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &TDCState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return Exchange(dc, &TDCState::bkColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &TDCState::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  // An unknown mode is refused with 0 and the old one stays in force.
  return mode == TRANSPARENT || mode == OPAQUE ? Exchange(dc, &TDCState::bkMode, mode, 0) : 0;
}
int GetBkMode(HDC dc) { return Read(dc, &TDCState::bkMode, 0); }
int SetROP2(HDC dc, int mode) {
  return mode >= R2_BLACK && mode <= R2_WHITE ? Exchange(dc, &TDCState::rop2, mode, 0) : 0;
}
int GetROP2(HDC dc) { return Read(dc, &TDCState::rop2, 0); }
int SetPolyFillMode(HDC dc, int mode) {
  return mode == ALTERNATE || mode == WINDING ? Exchange(dc, &TDCState::polyFillMode, mode, 0) : 0;
}
int SetStretchBltMode(HDC dc, int mode) {
  return mode >= BLACKONWHITE && mode <= HALFTONE ? Exchange(dc, &TDCState::stretchMode, mode, 0) : 0;
}
int GetStretchBltMode(HDC dc) { return Read(dc, &TDCState::stretchMode, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return Exchange(dc, &TDCState::textAlign, align, UINT(GDI_ERROR)); }
UINT GetTextAlign(HDC dc) { return Read(dc, &TDCState::textAlign, UINT(GDI_ERROR)); }
COLORREF SetDCBrushColor(HDC dc, COLORREF c) {
  return Exchange(dc, &TDCState::dcBrushColor, c & 0xFFFFFF, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF c) { return Exchange(dc, &TDCState::dcPenColor, c & 0xFFFFFF, CLR_INVALID); }

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return ExchangePoint(dc, &TDCState::viewportOrg, {x, y}, old, false);
}
BOOL GetViewportOrgEx(HDC dc, POINT* p) { return ReadPoint(dc, &TDCState::viewportOrg, p); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return ExchangePoint(dc, &TDCState::viewportOrg, {dx, dy}, old, true);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  return ExchangePoint(dc, &TDCState::windowOrg, {x, y}, old, false);
}
BOOL GetWindowOrgEx(HDC dc, POINT* p) { return ReadPoint(dc, &TDCState::windowOrg, p); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return ExchangePoint(dc, &TDCState::windowOrg, {dx, dy}, old, true);
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  return ExchangePoint(dc, &TDCState::brushOrg, {x, y}, old, false);
}
BOOL GetBrushOrgEx(HDC dc, POINT* p) { return ReadPoint(dc, &TDCState::brushOrg, p); }
