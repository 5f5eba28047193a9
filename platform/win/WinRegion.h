#pragma once
// A region: disjoint rectangles in bands (rows of equal top and bottom, left
// to right), the form every combination gives back.
#include <functional>
#include <utility>
#include <vector>

#include "WinTypes.h"

class TRegion {
public:
  TRegion() = default;
  explicit TRegion(const RECT& rect);
  static TRegion FromRects(const std::vector<RECT>& rects);
  // One row at a time: span(y) answers the covered [x0, x1) of row y.
  static TRegion FromRows(int top, int bottom, const std::function<std::vector<std::pair<int, int>>(int)>& spans);
  static TRegion Combine(const TRegion& a, const TRegion& b, int mode);

  const std::vector<RECT>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  RECT Box() const;
  int Kind() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& rect) const;
  TRegion Intersect(const RECT& rect) const;
  bool operator==(const TRegion& other) const;

private:
  std::vector<RECT> rects_;
};

// The pixel rows of shapes: ellipses and round corners sampled at pixel
// centres, polygons at pixel corners (the points their outline goes through).
TRegion EllipseRegion(const RECT& box);
TRegion RoundRectRegion(const RECT& box, int cornerWidth, int cornerHeight);
TRegion PolygonRegion(const std::vector<POINT>& points, int fillMode);
