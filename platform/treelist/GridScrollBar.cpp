/*
 * Works out a scroll bar's geometry once, in the constructor, and answers questions from it.
 * PartRect turns the stored edges into rectangles, PartAt searches those, and PositionForThumbAt
 * reverses the constructor's placing of the thumb.
 */
#include "GridScrollBar.h"
#include <algorithm>

namespace {
constexpr int kMinThumb = 8;
}

TdxGridScrollBar::TdxGridScrollBar(const TRect& bounds, bool vertical, int position, int page, int total)
    : bounds_(bounds), vertical_(vertical), position_(position), page_(page), total_(total) {
  const int start = vertical ? bounds.top : bounds.left, end = vertical ? bounds.bottom : bounds.right;
  const int breadth = vertical ? bounds.right - bounds.left : bounds.bottom - bounds.top;
  // On a bar shorter than two square arrows, each arrow gets half and the track shrinks to
  // nothing.
  const int arrow = std::min(breadth, (end - start) / 2);
  trackStart_ = start + arrow, trackEnd_ = end - arrow;
  // Past this point total is greater than page, so range below is at least 1 and can be divided
  // by.
  if (Inactive()) return;
  const int length = trackEnd_ - trackStart_;
  // A track of 80 with page 20 of 100 gives a thumb of 16. On a track shorter than kMinThumb the
  // track's length wins.
  thumbSize_ = std::min(length, std::max(kMinThumb, int(int64_t(length) * page / total)));
  const int range = total - page;
  thumbStart_ = trackStart_ + int(int64_t(length - thumbSize_) * std::clamp(position, 0, range) / range);
}

TRect TdxGridScrollBar::Span(int from, int to) const {
  return vertical_ ? TRect{bounds_.left, from, bounds_.right, to} : TRect{from, bounds_.top, to, bounds_.bottom};
}

TRect TdxGridScrollBar::PartRect(TdxScrollBarPart part) const {
  const int start = vertical_ ? bounds_.top : bounds_.left, end = vertical_ ? bounds_.bottom : bounds_.right;
  const int thumbEnd = thumbStart_ + thumbSize_;
  switch (part) {
    case sbpFirstArrow: return Span(start, trackStart_);
    case sbpSecondArrow: return Span(trackEnd_, end);
    case sbpTrackBefore: return Inactive() ? Span(trackStart_, trackEnd_) : Span(trackStart_, thumbStart_);
    case sbpThumb: return Inactive() ? TRect{0, 0, 0, 0} : Span(thumbStart_, thumbEnd);
    case sbpTrackAfter: return Inactive() ? TRect{0, 0, 0, 0} : Span(thumbEnd, trackEnd_);
    default: return TRect{0, 0, 0, 0};
  }
}

TdxScrollBarPart TdxGridScrollBar::PartAt(TPoint p) const {
  if (p.x < bounds_.left || p.x >= bounds_.right || p.y < bounds_.top || p.y >= bounds_.bottom) return sbpNone;
  for (TdxScrollBarPart part : {sbpFirstArrow, sbpSecondArrow, sbpThumb, sbpTrackBefore, sbpTrackAfter}) {
    const TRect r = PartRect(part);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return part;
  }
  return sbpNone;
}

int TdxGridScrollBar::PositionForThumbAt(int along) const {
  const int free = trackEnd_ - trackStart_ - thumbSize_;
  if (Inactive() || free <= 0) return position_;
  const int range = total_ - page_;
  const int at = std::clamp(along - trackStart_, 0, free);
  // Adding half of free rounds to the nearest position: with free 64 and range 80, an offset of 32
  // gives 40.
  return int((int64_t(at) * range + free / 2) / free);
}
