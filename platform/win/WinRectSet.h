#pragma once
// A set of pixels kept as disjoint rectangles: the window side's update and
// visible regions (GDI's regions are the drawing layer's own).
#include <vector>
#include "WinTypes.h"

bool RectEmpty(const RECT& r);
RECT RectIntersect(const RECT& a, const RECT& b);
RECT RectOffset(const RECT& r, LONG dx, LONG dy);

class TRectSet {
public:
  TRectSet() = default;
  explicit TRectSet(const RECT& r) { Add(r); }
  void Add(const RECT& r);
  void Add(const TRectSet& s);
  void Subtract(const RECT& r);
  void Intersect(const RECT& r);
  void Intersect(const TRectSet& s);
  void Offset(LONG dx, LONG dy);
  void Clear() { rects_.clear(); }
  bool Empty() const { return rects_.empty(); }
  RECT Bounds() const;
  long long Area() const;
  bool Contains(POINT p) const;
  const std::vector<RECT>& Rects() const { return rects_; }

private:
  std::vector<RECT> rects_;
};
