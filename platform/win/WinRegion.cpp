/*
 * Builds and combines pixel regions by sweeping horizontal bands. Shapes answer one row of spans
 * at a time through FromRows, while Combine cuts two regions at their shared edges and applies the
 * mode to each cell. Both feed a band builder from top to bottom, which joins a row to the one
 * above when their spans are equal. That merging gives the same pixels the same rectangle list,
 * which Kind and the equality test rely on.
 */
#include "WinRegion.h"

#include <algorithm>
#include <cmath>

#include "WinGdi.h"

namespace {
using TSpans = std::vector<std::pair<int, int>>;

bool Valid(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

// The spans of row band [y0, y1) of a banded rectangle list.
TSpans SpansAt(const std::vector<RECT>& rects, int y0, int y1) {
  TSpans spans;
  // The callers pass neighbouring edges from the sorted edge list, so a rectangle covers the band
  // completely or not at all. Sorting puts the spans in left-to-right order, which lets the
  // builder compare rows directly.
  for (const RECT& r : rects)
    if (r.top <= y0 && r.bottom >= y1) spans.push_back({r.left, r.right});
  std::sort(spans.begin(), spans.end());
  return spans;
}

bool Apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

bool InSpans(const TSpans& spans, int x) {
  for (const auto& s : spans)
    if (x >= s.first && x < s.second) return true;
  return false;
}

// Cuts the row at every span end of both inputs. Neither input changes between two neighbouring
// cuts, so testing the left one decides the whole piece. With a = [0, 10), b = [4, 6) and RGN_DIFF
// the cuts are 0, 4, 6, 10 and the result is [0, 4), [6, 10).
TSpans CombineSpans(const TSpans& a, const TSpans& b, int mode) {
  std::vector<int> xs;
  for (const auto& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (const auto& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  TSpans out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    if (!Apply(mode, InSpans(a, xs[i]), InSpans(b, xs[i]))) continue;
    // Joins touching pieces, so that equal coverage always gives equal spans; the builder would
    // otherwise fail to merge such rows.
    if (!out.empty() && out.back().second == xs[i]) out.back().second = xs[i + 1];
    else out.push_back({xs[i], xs[i + 1]});
  }
  return out;
}

// Builds bands from (y0, y1, spans) rows, merging equal neighbours.
class TBandBuilder {
public:
  void Add(int y0, int y1, const TSpans& spans) {
    if (spans.empty()) return;
    // A row directly below with the same spans stretches the previous band instead of adding a new
    // one. That band's rectangles are the last last_.size() entries of rects_, because rows are
    // only ever appended.
    if (!last_.empty() && lastBottom_ == y0 && last_ == spans) {
      for (size_t i = rects_.size() - last_.size(); i < rects_.size(); ++i) rects_[i].bottom = y1;
    } else {
      for (const auto& s : spans) rects_.push_back({s.first, y0, s.second, y1});
      last_ = spans;
    }
    lastBottom_ = y1;
  }
  void Gap() { last_.clear(); }
  std::vector<RECT> Take() { return std::move(rects_); }

private:
  std::vector<RECT> rects_;
  TSpans last_;
  int lastBottom_ = 0;
};
}  // namespace

TRegion::TRegion(const RECT& rect) {
  if (Valid(rect)) rects_.push_back(rect);
}

// Unites the rectangles one by one, so they may overlap and come in any order. An empty or
// inverted one becomes an empty region and adds nothing.
TRegion TRegion::FromRects(const std::vector<RECT>& rects) {
  TRegion out;
  for (const RECT& r : rects) out = Combine(out, TRegion(r), RGN_OR);
  return out;
}

// The callback may return spans unsorted, overlapping or empty: they are sorted, empty ones
// dropped, and overlapping or touching ones joined before the row reaches the builder.
TRegion TRegion::FromRows(int top, int bottom, const std::function<TSpans(int)>& spans) {
  TBandBuilder builder;
  for (int y = top; y < bottom; ++y) {
    TSpans row = spans(y);
    std::sort(row.begin(), row.end());
    TSpans merged;
    for (const auto& s : row) {
      if (s.first >= s.second) continue;
      if (!merged.empty() && s.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, s.second);
      else merged.push_back(s);
    }
    if (merged.empty()) builder.Gap();
    builder.Add(y, y + 1, merged);
  }
  TRegion out;
  out.rects_ = builder.Take();
  return out;
}

// Between two neighbouring edges in ys no rectangle starts or ends, so one set of spans holds for
// the whole band. Uniting {0, 0, 10, 10} with {5, 5, 15, 15} gives ys 0, 5, 10, 15 and three
// rectangles: [0, 10), [0, 15) and [5, 15).
TRegion TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
  if (mode == RGN_COPY) return a;
  std::vector<int> ys;
  for (const RECT& r : a.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  for (const RECT& r : b.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  TBandBuilder builder;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    TSpans spans = CombineSpans(SpansAt(a.rects_, ys[i], ys[i + 1]), SpansAt(b.rects_, ys[i], ys[i + 1]), mode);
    if (spans.empty()) builder.Gap();
    builder.Add(ys[i], ys[i + 1], spans);
  }
  TRegion out;
  out.rects_ = builder.Take();
  return out;
}

RECT TRegion::Box() const {
  if (rects_.empty()) return {0, 0, 0, 0};
  RECT box = rects_.front();
  for (const RECT& r : rects_) {
    box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

int TRegion::Kind() const { return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }

void TRegion::Offset(int dx, int dy) {
  for (RECT& r : rects_) r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

bool TRegion::Contains(int x, int y) const {
  for (const RECT& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// The strict comparisons mean that sharing only an edge does not count as intersecting.
bool TRegion::Intersects(const RECT& rect) const {
  for (const RECT& r : rects_)
    if (std::max(r.left, rect.left) < std::min(r.right, rect.right) &&
        std::max(r.top, rect.top) < std::min(r.bottom, rect.bottom))
      return true;
  return false;
}

TRegion TRegion::Intersect(const RECT& rect) const {
  TRegion out;
  for (const RECT& r : rects_) {
    RECT c{std::max(r.left, rect.left), std::max(r.top, rect.top), std::min(r.right, rect.right),
           std::min(r.bottom, rect.bottom)};
    if (Valid(c)) out.rects_.push_back(c);
  }
  return out;
}

bool TRegion::operator==(const TRegion& other) const {
  if (rects_.size() != other.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECT &p = rects_[i], &q = other.rects_[i];
    if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom) return false;
  }
  return true;
}

// A pixel belongs when its centre lies in the ellipse. For the box {0, 0, 4, 4}, row 0 has dy =
// -0.75 and half about 1.32, which covers [1, 3); row 1 has half about 1.94 and covers [0, 4).
TRegion EllipseRegion(const RECT& box) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
  if (rx <= 0 || ry <= 0) return {};
  return TRegion::FromRows(box.top, box.bottom, [&](int y) -> TSpans {
    const double dy = (y + 0.5 - cy) / ry;
    if (std::fabs(dy) > 1) return {};
    const double half = rx * std::sqrt(1 - dy * dy);
    return {{int(std::ceil(cx - half - 0.5)), int(std::floor(cx + half - 0.5)) + 1}};
  });
}

TRegion RoundRectRegion(const RECT& box, int cornerWidth, int cornerHeight) {
  // The corner sizes are full ellipse widths and heights, halved here to radii. Limiting them to
  // the box keeps opposite corners from overlapping.
  const double a = std::min(std::abs(cornerWidth), int(box.right - box.left)) / 2.0;
  const double b = std::min(std::abs(cornerHeight), int(box.bottom - box.top)) / 2.0;
  if (a <= 0 || b <= 0) return TRegion(box);
  return TRegion::FromRows(box.top, box.bottom, [&](int y) -> TSpans {
    const double py = y + 0.5;
    // Stays 0 for rows between the corners, which makes the inset 0 and the row full width.
    double dy = 0;
    if (py < box.top + b) dy = (box.top + b - py) / b;
    else if (py > box.bottom - b) dy = (py - (box.bottom - b)) / b;
    if (dy > 1) return {};
    const double inset = a - a * std::sqrt(1 - dy * dy);
    return {{int(std::ceil(box.left + inset - 0.5)), int(std::floor(box.right - inset - 0.5)) + 1}};
  });
}

TRegion PolygonRegion(const std::vector<POINT>& points, int fillMode) {
  if (points.size() < 3) return {};
  int top = points[0].y, bottom = points[0].y;
  for (const POINT& p : points) top = std::min(top, int(p.y)), bottom = std::max(bottom, int(p.y));
  // A pixel is in when its corner point (x, y) is: inside, or on a left or top
  // edge. Sampling pixel centres would lose the last pixel of every row that
  // ends on a slanted right edge, and leave a gap to the outline a pen draws
  // through those same corner points.
  return TRegion::FromRows(top, bottom, [&](int y) -> TSpans {
    const double py = y;
    std::vector<std::pair<double, int>> cross;  // x, winding direction
    for (size_t i = 0; i < points.size(); ++i) {
      const POINT& p = points[i];
      const POINT& q = points[(i + 1) % points.size()];
      if (p.y == q.y) continue;
      const bool down = q.y > p.y;
      const double y0 = down ? p.y : q.y, y1 = down ? q.y : p.y;
      // Half-open in y, so a vertex shared by two edges counts once: with edges from 0 to 4 and
      // from 4 to 8, row 4 crosses only the second.
      if (py < y0 || py >= y1) continue;
      cross.push_back({p.x + (py - p.y) * double(q.x - p.x) / double(q.y - p.y), down ? 1 : -1});
    }
    std::sort(cross.begin(), cross.end());
    TSpans spans;
    int winding = 0;
    for (size_t i = 0; i + 1 < cross.size(); ++i) {
      winding += cross[i].second;
      // WINDING fills wherever the summed directions are not zero; any other mode fills every
      // second gap between crossings.
      const bool inside = fillMode == WINDING ? winding != 0 : i % 2 == 0;
      // Rounding both ends up keeps the left edge and excludes the right one. The triangle (0, 0),
      // (4, 0), (0, 4) is crossed at 0 and 3 in row 1 and fills [0, 3).
      if (inside) spans.push_back({int(std::ceil(cross[i].first)), int(std::ceil(cross[i + 1].first))});
    }
    return spans;
  });
}
