#pragma once
// World transforms as the layer draws them: the identity and the two quarter
// turns, shifted by whole pixels, so every pixel lands on exactly one pixel.
#include <algorithm>

#include "WinGdi.h"
#include "WinRegion.h"

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy (XFORM's order), in whole numbers.
struct TQuarterTurn {
  int m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  bool Turned() const { return m11 != 1 || m22 != 1; }
  POINT Point(int x, int y) const { return {m11 * x + m21 * y + dx, m12 * x + m22 * y + dy}; }
  // The pixel that pixel (x, y) covers: a negated axis moves the corner by one.
  POINT Pixel(int x, int y) const {
    const POINT p = Point(x, y);
    return {p.x + std::min(m11, 0) + std::min(m21, 0), p.y + std::min(m12, 0) + std::min(m22, 0)};
  }
  RECT Rect(const RECT& r) const;
  TQuarterTurn Inverse() const;
  // This transform, then next.
  TQuarterTurn Then(const TQuarterTurn& next) const;
  TQuarterTurn Shifted(int x, int y) const {
    TQuarterTurn t = *this;
    t.dx += x, t.dy += y;
    return t;
  }
};

// False for what the layer cannot draw: other matrices, fractional shifts.
bool QuarterTurnOf(const XFORM& xform, TQuarterTurn& turn);
XFORM XformOf(const TQuarterTurn& turn);
// Every rectangle of the region, carried through the transform.
TRegion TurnRegion(const TQuarterTurn& turn, const TRegion& region);
