/*
 * Converts points and rectangles between logical and device units, and keeps the mapping mode and
 * extents in a DC's state. LogicalToDevice copies that state into a TMapping, which does the
 * arithmetic; the inverse undoes the forward steps in reverse order. LPtoDP and DPtoLP build the
 * mapping anew on each call, so a changed extent takes effect at the next conversion.
 */
#include "WinMapping.h"

#include <algorithm>
#include <cstdlib>

#include "WinDC.h"

// Rounds by adding half the divisor to the magnitude, with the sign moved to the numerator first:
// -5 at 1/2 gives -((5 + 1) / 2) = -3. The 64-bit product keeps large coordinates from overflowing
// before the division. den may be 0 only when num equals it.
int TAxisScale::Ratio(int v, int num, int den) {
  if (num == den) return v;
  const int64_t p = int64_t(v) * num;
  const int64_t d = den < 0 ? -int64_t(den) : int64_t(den);
  const int64_t n = den < 0 ? -p : p;
  return int(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d));
}

// The floor matters when shrinking: a length of 1 at 1/4 rounds to 0 and comes back as 1.
int TAxisScale::Length(int v) const { return std::max(1, std::abs(Apply(v))); }

POINT TMapping::Point(int x, int y) const {
  const POINT page = world.Point(x, y);
  return {viewportOrg.x + sx.Apply(page.x - windowOrg.x), viewportOrg.y + sy.Apply(page.y - windowOrg.y)};
}

// Rounding makes this inexact after a shrink: at 1/2, logical 3 maps to 2, and 2 inverts to 4.
POINT TMapping::Inverse(int x, int y) const {
  const POINT page{windowOrg.x + sx.Invert(x - viewportOrg.x), windowOrg.y + sy.Invert(y - viewportOrg.y)};
  return world.Inverse().Point(page.x, page.y);
}

namespace {
RECT MappingOrdered(POINT a, POINT b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
}  // namespace

RECT TMapping::Rect(const RECT& r) const { return MappingOrdered(Point(r.left, r.top), Point(r.right, r.bottom)); }

RECT TMapping::InverseRect(const RECT& r) const {
  return MappingOrdered(Inverse(r.left, r.top), Inverse(r.right, r.bottom));
}

TMapping LogicalToDevice(const TDCState& s) {
  TMapping m;
  m.world = s.world;
  m.windowOrg = s.windowOrg, m.viewportOrg = s.viewportOrg;
  // In MM_TEXT both scales keep their 1/1 default, while the origins and world transform still
  // apply.
  if (s.mapMode == MM_ANISOTROPIC) {
    m.sx = {s.viewportExt.cx, s.windowExt.cx};
    m.sy = {s.viewportExt.cy, s.windowExt.cy};
  }
  return m;
}

namespace {
// The member pointer selects the window or viewport extent. The old value is written before the
// checks, so the caller gets it even when a zero extent is then refused.
BOOL MappingExtent(HDC dc, SIZE TDCState::*field, int x, int y, SIZE* old) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  if (old) *old = d->state.*field;
  // Fixed extents ignore the call, as Windows does; a zero extent is refused.
  if (d->state.mapMode != MM_ANISOTROPIC) return 1;
  if (x == 0 || y == 0) return 0;
  d->state.*field = {x, y};
  return 1;
}
BOOL MappingReadExtent(HDC dc, SIZE TDCState::*field, SIZE* out) {
  TDC* d = FindDC(dc);
  if (!d || !out) return 0;
  *out = d->state.*field;
  return 1;
}
}  // namespace

// Returns the previous mode, or 0 on failure. Going through MM_TEXT discards extents set earlier.
int SetMapMode(HDC dc, int mode) {
  TDC* d = FindDC(dc);
  if (!d || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
  const int old = d->state.mapMode;
  d->state.mapMode = mode;
  // MM_TEXT is one device pixel a unit; MM_ANISOTROPIC starts from the extents it finds.
  if (mode == MM_TEXT) d->state.windowExt = d->state.viewportExt = {1, 1};
  return old;
}

int GetMapMode(HDC dc) {
  TDC* d = FindDC(dc);
  return d ? d->state.mapMode : 0;
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) { return MappingExtent(dc, &TDCState::windowExt, x, y, old); }
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) { return MappingExtent(dc, &TDCState::viewportExt, x, y, old); }
BOOL GetWindowExtEx(HDC dc, SIZE* size) { return MappingReadExtent(dc, &TDCState::windowExt, size); }
BOOL GetViewportExtEx(HDC dc, SIZE* size) { return MappingReadExtent(dc, &TDCState::viewportExt, size); }

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  TDC* d = FindDC(dc);
  if (!d || !points) return 0;
  const TMapping m = LogicalToDevice(d->state);
  for (int i = 0; i < count; ++i) points[i] = m.Point(points[i].x, points[i].y);
  return 1;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  TDC* d = FindDC(dc);
  if (!d || !points) return 0;
  const TMapping m = LogicalToDevice(d->state);
  for (int i = 0; i < count; ++i) points[i] = m.Inverse(points[i].x, points[i].y);
  return 1;
}
