#pragma once
// The text editor the model dialog shows its netlist template, preview and
// model file in: lines with a vertical scroll bar, no wrapping, parts of the
// text in colours of their own, the caret and the first line shown. Lines
// are the font's height + 2 pixels apart. A line wider than the box brings
// a horizontal bar; the keys and typing keep the caret in view. Character positions count every
// line's length plus 2 (its line end), as the text joins lines with CR LF.
#include <vector>
#include "StdCtrls.h"

class TTextEditor : public TMemo {
public:
  explicit TTextEditor(TComponent* owner);
  // Colours of character ranges; a later range wins where they overlap, and
  // the font's colour stands elsewhere.
  void ClearRangeColors();
  void SetRangeColor(int start, int length, TColor color);
  TColor ColorAt(int position);
  int CaretPosition() const { return SelStart(); }
  void SetCaretPosition(int position);
  int LineHeight() override;
  // The lines the box shows whole.
  int VisibleLines();
  // Pixels scrolled out at the left, kept between 0 and the widest line's overflow.
  int ScrollX() const override { return scrollX_; }
  void SetScrollX(int v);
  void Dispatch(TMessage& m) override;

protected:
  void PaintLines() override;
  void ScrollToCaret() override;
  bool HasHorizontal() override;
  void HorizontalRange(int& first, int& shown, int& total) override;
  void HorizontalBarClick(int x) override;

private:
  // The client x where the widest line ends, caret included.
  int LinesRight();
  // The right edge of the text area, which a horizontal bar does not change.
  int ViewRight();
  int scrollX_ = 0;
  struct TRange {
    int start, length;
    TColor color;
  };
  std::vector<TRange> ranges_;
};
