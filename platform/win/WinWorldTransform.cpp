/*
 * Keeps a device context's world transform as an integer matrix and shift, limited to the identity
 * and the two quarter turns, so rectangles and regions stay made of whole-pixel rectangles. An
 * XFORM from the caller must pass QuarterTurnOf before it reaches the DC state, and XformOf turns
 * it back into floats. Setting or modifying the transform needs GM_ADVANCED first, and refused
 * calls answer 0 and leave the state as it was.
 */
#include "WinWorldTransform.h"

#include <algorithm>
#include <cmath>

#include "WinDC.h"

// A turn can swap which corner is top left, so min and max put the edges back in order.
RECT TQuarterTurn::Rect(const RECT& r) const {
  const POINT a = Point(r.left, r.top), b = Point(r.right, r.bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

TQuarterTurn TQuarterTurn::Inverse() const {
  // The matrix is a signed permutation: its inverse is its transpose.
  TQuarterTurn t{m11, m21, m12, m22, 0, 0};
  // The inverse shift is the old one taken through the transposed matrix and negated: {0, 1, -1,
  // 0} with shift (5, 0) gives (0, 5).
  t.dx = -(m11 * dx + m12 * dy);
  t.dy = -(m21 * dx + m22 * dy);
  return t;
}

TQuarterTurn TQuarterTurn::Then(const TQuarterTurn& n) const {
  TQuarterTurn t;
  t.m11 = n.m11 * m11 + n.m21 * m12;
  t.m21 = n.m11 * m21 + n.m21 * m22;
  t.m12 = n.m12 * m11 + n.m22 * m12;
  t.m22 = n.m12 * m21 + n.m22 * m22;
  const POINT shift = n.Point(dx, dy);
  t.dx = shift.x, t.dy = shift.y;
  return t;
}

// Matrix entries must match exactly, so a cosine that is only nearly 0 is refused. turn is written
// only on success.
bool QuarterTurnOf(const XFORM& x, TQuarterTurn& turn) {
  static constexpr int kMatrices[][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {0, -1, 1, 0}};
  const float shifts[2] = {x.eDx, x.eDy};
  // The bound keeps the int casts, and the sum of two accepted shifts, within 32 bits.
  for (float s : shifts)
    if (!std::isfinite(s) || s != std::nearbyint(s) || std::fabs(s) > 1e8f) return false;
  for (const auto& m : kMatrices)
    if (x.eM11 == float(m[0]) && x.eM12 == float(m[1]) && x.eM21 == float(m[2]) && x.eM22 == float(m[3])) {
      turn = {m[0], m[1], m[2], m[3], int(x.eDx), int(x.eDy)};
      return true;
    }
  return false;
}

XFORM XformOf(const TQuarterTurn& t) {
  return {FLOAT(t.m11), FLOAT(t.m12), FLOAT(t.m21), FLOAT(t.m22), FLOAT(t.dx), FLOAT(t.dy)};
}

TRegion TurnRegion(const TQuarterTurn& turn, const TRegion& region) {
  std::vector<RECT> rects;
  for (const RECT& r : region.Rects()) rects.push_back(turn.Rect(r));
  return TRegion::FromRects(rects);
}

namespace {
bool IsIdentity(const TQuarterTurn& t) { return !t.Turned() && t.dx == 0 && t.dy == 0; }
}  // namespace

int SetGraphicsMode(HDC dc, int mode) {
  TDC* d = FindDC(dc);
  if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  // Back to the compatible mode only once the transform is the identity again.
  if (mode == GM_COMPATIBLE && !IsIdentity(d->state.world)) return 0;
  const int old = d->state.graphicsMode;
  d->state.graphicsMode = mode;
  return old;
}

int GetGraphicsMode(HDC dc) {
  TDC* d = FindDC(dc);
  return d ? d->state.graphicsMode : 0;
}

BOOL SetWorldTransform(HDC dc, const XFORM* xform) {
  TDC* d = FindDC(dc);
  TQuarterTurn turn;
  if (!d || !xform || d->state.graphicsMode != GM_ADVANCED || !QuarterTurnOf(*xform, turn)) return 0;
  d->state.world = turn;
  return 1;
}

BOOL GetWorldTransform(HDC dc, XFORM* xform) {
  TDC* d = FindDC(dc);
  if (!d || !xform) return 0;
  *xform = XformOf(d->state.world);
  return 1;
}

BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode) {
  TDC* d = FindDC(dc);
  if (!d || d->state.graphicsMode != GM_ADVANCED) return 0;
  // The identity needs no xform, so null is accepted here.
  if (mode == MWT_IDENTITY) {
    d->state.world = {};
    return 1;
  }
  TQuarterTurn given;
  if (!xform || !QuarterTurnOf(*xform, given)) return 0;
  // Left multiplying applies the given transform first.
  TQuarterTurn result;
  if (mode == MWT_LEFTMULTIPLY) result = given.Then(d->state.world);
  else if (mode == MWT_RIGHTMULTIPLY) result = d->state.world.Then(given);
  else return 0;
  // Two accepted turns can combine into a refused one: {0, 1, -1, 0} twice gives {-1, 0, 0, -1},
  // which is not in kMatrices.
  if (!QuarterTurnOf(XformOf(result), result)) return 0;
  d->state.world = result;
  return 1;
}
