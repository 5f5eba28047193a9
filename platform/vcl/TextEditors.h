#pragma once
// The text editor the model dialog shows its netlist template, preview and
// model file in: lines with a vertical scroll bar, no wrapping, parts of the
// text in colours of their own, the caret and the first line shown. Lines
// are the font's height + 2 pixels apart. Character positions count every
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

protected:
  void PaintLines() override;

private:
  struct TRange {
    int start, length;
    TColor color;
  };
  std::vector<TRange> ranges_;
};
