#include "TextEditors.h"
#include <cstdlib>
#include "Graphics.h"

TTextEditor::TTextEditor(TComponent* owner) : TMemo(owner) {
  WordWrap = false;
  SetScrollBars(ssVertical);
}

void TTextEditor::ClearRangeColors() {
  ranges_.clear();
  Invalidate();
}

void TTextEditor::SetRangeColor(int start, int length, TColor color) {
  if (length <= 0) return;
  ranges_.push_back({start, length, color});
  Invalidate();
}

TColor TTextEditor::ColorAt(int position) {
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
    if (position >= it->start && position < it->start + it->length) return it->color;
  return Font()->Color();
}

void TTextEditor::SetCaretPosition(int position) {
  SetSelStart(position);
  SetSelLength(0);
}

int TTextEditor::LineHeight() {
  Canvas()->Font()->Assign(Font());
  int height = std::abs(Font()->Height());
  return (height ? height : Canvas()->TextHeight("Wg")) + 2;
}

int TTextEditor::VisibleLines() { return VisibleLineCount(); }

void TTextEditor::PaintLines() {
  TCanvas* c = Canvas();
  const TRect box = TextArea();
  const int lineHeight = LineHeight(), inset = BorderStyle == bsSingle ? 3 : 1;
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  int position = 0;
  for (int i = 0; i < Lines()->Count(); ++i) {
    const std::string& line = Lines()->Strings(i);
    const int y = inset + (i - TopLine()) * lineHeight;
    if (y + lineHeight > box.top && y < box.bottom) {
      // Runs of one colour each, drawn one after the other.
      int x = inset;
      for (size_t k = 0; k < line.size();) {
        TColor color = Enabled() ? ColorAt(position + int(k)) : clGrayText;
        size_t end = k + 1;
        while (end < line.size() && (Enabled() ? ColorAt(position + int(end)) : clGrayText) == color) ++end;
        std::string run = line.substr(k, end - k);
        c->Font()->SetColor(color);
        c->TextRect(box, x, y, run);
        x += c->TextWidth(run);
        k = end;
      }
    }
    position += int(line.size()) + 2;
  }
}
