#pragma once
// A grid's scroll bar as geometry: two square arrow buttons at the ends, the
// track between and the thumb on it, sized to the part shown of the whole
// and placed at the position; the part under a point and the position a
// dragged thumb stands for. The grid draws the parts and scrolls by them.
#include "Controls.h"

// The parts of a bar, first arrow to second.
enum TdxScrollBarPart { sbpNone, sbpFirstArrow, sbpTrackBefore, sbpThumb, sbpTrackAfter, sbpSecondArrow };

class TdxGridScrollBar {
public:
  TdxGridScrollBar() = default;
  // position runs from 0 to total - page.
  TdxGridScrollBar(const TRect& bounds, bool vertical, int position, int page, int total);
  bool Vertical() const { return vertical_; }
  const TRect& Bounds() const { return bounds_; }
  // Nothing to scroll: the arrows are inactive and there is no thumb.
  bool Inactive() const { return total_ <= page_; }
  TRect PartRect(TdxScrollBarPart part) const;
  TdxScrollBarPart PartAt(TPoint p) const;
  // The position when the thumb's leading edge is at that offset along the bar.
  int PositionForThumbAt(int along) const;
  // The point's offset along the bar.
  int Along(TPoint p) const { return vertical_ ? p.y : p.x; }

private:
  TRect Span(int from, int to) const;
  TRect bounds_{0, 0, 0, 0};
  bool vertical_ = true;
  int position_ = 0, page_ = 0, total_ = 0;
  int trackStart_ = 0, trackEnd_ = 0, thumbStart_ = 0, thumbSize_ = 0;
};
