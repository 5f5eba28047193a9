#pragma once
// Logical to device units as a DC maps them: the world transform, then the
// window origin, the ratio of viewport to window extent (MM_ANISOTROPIC only;
// 1 in MM_TEXT) and the viewport origin. Coordinates round half away from
// zero, as MulDiv does.
#include <cstdint>

#include "WinWorldTransform.h"

struct TAxisScale {
  int num = 1, den = 1;  // viewport extent over window extent
  bool Unit() const { return num == den; }
  bool Flips() const { return (num < 0) != (den < 0); }
  int Apply(int v) const { return Ratio(v, num, den); }
  int Invert(int v) const { return Ratio(v, den, num); }
  // |v| scaled, at least 1: pen widths and other lengths.
  int Length(int v) const;
  static int Ratio(int v, int num, int den);
};

struct TMapping {
  TQuarterTurn world;
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  TAxisScale sx, sy;
  bool Scaled() const { return !sx.Unit() || !sy.Unit(); }
  POINT Point(int x, int y) const;
  POINT Inverse(int x, int y) const;
  // Both corners mapped, reordered where an axis flips.
  RECT Rect(const RECT& r) const;
  RECT InverseRect(const RECT& r) const;
};

// One axis of logical to canvas pixels: post + scale(v + pre).
struct TAxisMap {
  int pre = 0, post = 0;
  TAxisScale scale;
  int Map(int v) const { return post + scale.Apply(v + pre); }
};
