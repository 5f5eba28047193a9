/*
 * Paints a memo's lines in coloured runs and scrolls them sideways. The colour ranges and scrollX_
 * are its own state, and a change to either asks for a repaint. LinesRight and ViewRight give the
 * text's and the box's right edges, and their difference is the furthest scroll. Bar clicks, caret
 * moves and size or text changes all go through SetScrollX, which keeps that limit.
 */
#include "TextEditors.h"
#include <algorithm>
#include <cstdlib>
#include "Graphics.h"
#include "WinMetrics.h"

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
  // Searches from the newest range back. PaintLines asks this for the characters it draws, so
  // painting time grows with the number of ranges.
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
    if (position >= it->start && position < it->start + it->length) return it->color;
  return Font()->Color();
}

void TTextEditor::SetCaretPosition(int position) {
  SetSelStart(position);
  SetSelLength(0);
}

int TTextEditor::LineHeight() {
  // Measuring and painting both go through the canvas, so it must carry the control's font first.
  // PaintLines relies on this call for that.
  Canvas()->Font()->Assign(Font());
  int height = std::abs(Font()->Height());
  return (height ? height : Canvas()->TextHeight("Wg")) + 2;
}

int TTextEditor::VisibleLines() { return VisibleLineCount(); }

void TTextEditor::PaintLines() {
  TCanvas* c = Canvas();
  const TRect box = TextArea();
  // LinesRight uses the same inset, and the two must agree or the scroll limit no longer fits the
  // drawn text.
  const int lineHeight = LineHeight(), inset = BorderStyle == bsSingle ? 3 : 1;
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  int position = 0;
  for (int i = 0; i < Lines()->Count(); ++i) {
    const std::string& line = Lines()->Strings(i);
    const int y = inset + (i - TopLine()) * lineHeight;
    if (y + lineHeight > box.top && y < box.bottom) {
      // Runs of one colour each, drawn one after the other.
      int x = inset - scrollX_;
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
      PaintSelection(line, position, y);
    }
    // Advances for lines outside the box too, or the colours of later lines would shift. With "ab"
    // and "cd" the second line starts at 4.
    position += int(line.size()) + 2;
  }
}

int TTextEditor::LinesRight() {
  // Without a window nothing is measured, and the zero leaves no room to scroll.
  if (!HandleAllocated()) return 0;
  Canvas()->Font()->Assign(Font());
  int widest = 0;
  for (int i = 0; i < Lines()->Count(); ++i) widest = std::max(widest, Canvas()->TextWidth(Lines()->Strings(i)));
  return (BorderStyle == bsSingle ? 3 : 1) + widest + 1;
}

int TTextEditor::ViewRight() { return ClientWidth() - 2 - (HasVertical() ? GetSystemMetrics(SM_CXVSCROLL) : 0); }

bool TTextEditor::HasHorizontal() { return TMemo::HasHorizontal() || LinesRight() > ViewRight(); }

void TTextEditor::HorizontalRange(int& first, int& shown, int& total) {
  const TRect box = TextArea();
  first = scrollX_;
  shown = std::max(1, int(box.right - box.left));
  // Never less than shown, so the thumb does not outgrow its track and the division in
  // HorizontalBarClick has a positive divisor.
  total = std::max(shown, LinesRight() - int(box.left));
}

void TTextEditor::SetScrollX(int v) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  v = std::clamp(v, 0, std::max(0, LinesRight() - ViewRight()));
  if (v == scrollX_) return;
  scrollX_ = v;
  PlaceCaret();
  Invalidate();
}

// The arrows step a character's width, the track a box's width.
void TTextEditor::HorizontalBarClick(int x) {
  const TRect box = TextArea();
  const int arrow = GetSystemMetrics(SM_CYHSCROLL), page = std::max(1, int(box.right - box.left));
  Canvas()->Font()->Assign(Font());
  const int step = std::max(1, Canvas()->TextWidth("x"));
  if (x < box.left + arrow) return SetScrollX(scrollX_ - step);
  if (x >= box.right - arrow) return SetScrollX(scrollX_ + step);
  int first = 0, shown = 1, total = 1;
  HorizontalRange(first, shown, total);
  const int length = page - 2 * arrow, size = std::max(8, length * shown / total);
  // With a box 200 wide, arrows of 16, a total of 400 and first at 100, the track is 168 and the
  // thumb 84, starting at 16 + 84 * 100 / 200 = 58 from the box's left. A click before that pages
  // back, any other pages on.
  const int thumbLeft = int(box.left) + arrow + (length - size) * first / std::max(1, total - shown);
  SetScrollX(scrollX_ + (x < thumbLeft ? -page : page));
}

// A quarter of the box's width beyond the caret comes into view with it.
void TTextEditor::ScrollToCaret() {
  if (!HandleAllocated()) return;
  const int caret = CaretIndex();
  const std::string text = GetText();
  // The caret's line is the number of line feeds before it. The min keeps the count inside the
  // text.
  const int line = int(std::count(text.begin(), text.begin() + std::min<size_t>(size_t(caret), text.size()), '\n'));
  if (line < TopLine()) SetTopLine(line);
  else if (line >= TopLine() + VisibleLineCount()) SetTopLine(line - VisibleLineCount() + 1);
  const TRect box = TextArea();
  const int x = CaretPoint(caret).x, margin = int(box.right - box.left) / 4;
  // In a box 200 wide the margin is 50, so a caret 10 pixels beyond the left edge scrolls back by
  // 60, as far as the limit allows.
  if (x < box.left) SetScrollX(scrollX_ - (int(box.left) - x) - margin);
  else if (x + 1 >= box.right) SetScrollX(scrollX_ + (x + 1 - int(box.right)) + margin);
}

void TTextEditor::Dispatch(TMessage& m) {
  // The base class goes first, so the limit is worked out from the new text or size. Passing the
  // present offset then only clamps it.
  TMemo::Dispatch(m);
  // Fewer or shorter lines, or a wider box, leave less to scroll.
  if (m.Msg == CM_TEXTCHANGED || m.Msg == WM_SIZE) SetScrollX(scrollX_);
}
