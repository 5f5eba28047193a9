/*
 * Does set arithmetic on pixel rectangles whose right and bottom edges are exclusive. Adding first
 * cuts the new area out of the stored rectangles and then appends it whole, so no pixel is held
 * twice. Subtracting and intersecting build a fresh list and then move it in. Neighbours are not
 * merged, so two sets covering the same pixels can hold different rectangles.
 */
#include "WinRectSet.h"
#include <algorithm>

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that only touch have no common pixel: [0, 5) and [5, 10) give the all-zero rectangle,
// the one form used for every empty result.
RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return RectEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT RectOffset(const RECT& r, LONG dx, LONG dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

void TRectSet::Add(const RECT& r) {
  if (RectEmpty(r)) return;
  Subtract(r);  // keeps the pieces disjoint
  rects_.push_back(r);
}

void TRectSet::Add(const TRectSet& s) {
  for (const RECT& r : s.rects_) Add(r);
}

// Cutting {3, 3, 6, 6} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 3, 6} and
// {6, 3, 10, 6}: 91 pixels, 100 less the 9 cut.
void TRectSet::Subtract(const RECT& cut) {
  if (RectEmpty(cut)) return;
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = RectIntersect(r, cut);
    if (RectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces: the bands above and below, then left and right of the cut.
    if (r.top < i.top) out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back({r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
  }
  rects_ = std::move(out);
}

void TRectSet::Intersect(const RECT& clip) {
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = RectIntersect(r, clip);
    if (!RectEmpty(i)) out.push_back(i);
  }
  rects_ = std::move(out);
}

void TRectSet::Intersect(const TRectSet& s) {
  TRectSet out;
  for (const RECT& a : rects_)
    for (const RECT& b : s.rects_) {
      RECT i = RectIntersect(a, b);
      if (!RectEmpty(i)) out.rects_.push_back(i);  // pieces of disjoint sets stay disjoint
    }
  rects_ = std::move(out.rects_);
}

void TRectSet::Offset(LONG dx, LONG dy) {
  for (RECT& r : rects_) r = RectOffset(r, dx, dy);
}

RECT TRectSet::Bounds() const {
  if (rects_.empty()) return {0, 0, 0, 0};
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

long long TRectSet::Area() const {
  long long a = 0;
  // Widened before the multiplication, as the product can exceed 32 bits; a sum without double
  // counting needs the pieces disjoint.
  for (const RECT& r : rects_) a += (long long)(r.right - r.left) * (r.bottom - r.top);
  return a;
}

bool TRectSet::Contains(POINT p) const {
  for (const RECT& r : rects_)
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
  return false;
}
