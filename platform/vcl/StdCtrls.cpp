/*
 * Implements the standard controls by drawing them and handling their input here: labels, edits,
 * memos, buttons, check boxes, list boxes, combo boxes and group boxes. Messages come in through
 * Dispatch, which changes a control's state and invalidates it; Paint later draws from that state.
 * An edit holds its selection as offsets into its text, and typing, pasting and deleting go
 * through Replace, which keeps the undo snapshot. Memo and combo box build on the edit: the memo
 * stores lines and adds scroll bars, the combo box adds a popup list that reports a click by a
 * posted message.
 */
#include "StdCtrls.h"
#include <algorithm>
#include <cctype>
#include "Clipbrd.h"
#include "Forms.h"
#include "Menus.h"
#include "WinCaret.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinWindows.h"

namespace {
constexpr UINT kCloseUp = CM_BASE + 0x100;  // wParam 1: take the list's item
TRect Inflated(TRect r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }
// The right and bottom edges are outside, so adjoining rectangles share no point.
bool Inside(const TRect& r, TPoint p) { return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom; }
// Text in the control's colour, grey and embossed when disabled.
void DrawCaption(TCanvas* c, TRect r, const std::string& text, UINT flags, bool enabled, TColor color) {
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  if (!enabled) {
    // The light copy goes first, one pixel down and to the right; the shadow-coloured text then
    // covers it except for an edge.
    TRect shifted{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    c->Font()->SetColor(clBtnHighlight);
    c->TextRect(shifted, text, flags);
    color = clBtnShadow;
  }
  c->Font()->SetColor(color);
  c->TextRect(r, text, flags);
}
}  // namespace

bool IsAccel(char key, const std::string& caption) {
  // Stopping one short of the end ignores a trailing "&", which has no letter after it.
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == '&') {
      // A doubled "&" is a literal one, so both are skipped: "R&&D &Save" answers to S. The first
      // single mark decides.
      if (caption[i + 1] == '&') {
        ++i;
        continue;
      }
      // The casts keep characters above 127 from reaching toupper as negative values, for which it
      // is undefined.
      return std::toupper(uint8_t(caption[i + 1])) == std::toupper(uint8_t(key));
    }
  return false;
}

// ---- Label.
TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csOpaque;
  ControlStyle &= ~csCaptureMouse;
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}
void TCustomLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout v) {
  layout_ = v;
  Invalidate();
}
void TCustomLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustBounds();
}
void TCustomLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  AdjustBounds();
}
void TCustomLabel::SetTransparent(bool v) {
  if (v) ControlStyle &= ~csOpaque;
  else ControlStyle |= csOpaque;
  Invalidate();
}
UINT TCustomLabel::DrawFlags() const {
  // Indexed by alignment_, so the order must match TAlignment.
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  return DT_EXPANDTABS | align[alignment_] | (wordWrap_ ? DT_WORDBREAK : 0) | (ShowAccelChar ? 0 : DT_NOPREFIX);
}
// Sets the present bounds again, because SetBounds is where the text gets measured.
void TCustomLabel::AdjustBounds() { SetBounds(Left(), Top(), Width(), Height()); }
void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // SetBounds leaves the size alone while loading; this call fits it to the final caption and
  // font.
  AdjustBounds();
}
// With autoSize_ on, the size asked for is replaced by the text's. The measuring uses a memory DC,
// so the label needs no window for it.
void TCustomLabel::SetBounds(int l, int t, int w, int h) {
  if (autoSize_ && !(ComponentState() & csLoading)) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    // With word wrap the width given is the limit at which lines break; without it the rectangle
    // starts at 0 and grows to the text.
    TRect r = Rect(0, 0, wordWrap_ ? w : 0, 0);
    // A space stands in for an empty caption, so the label keeps the height of one line.
    std::string text = Caption().empty() ? std::string(" ") : Caption();
    DrawTextA(dc, text.c_str(), int(text.size()), &r, DrawFlags() | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Keeps the aligned edge in place: at left 100 and width 60, a text 40 wide moves left to 120
    // when right-aligned and to 110 when centred.
    if (alignment_ == taRightJustify) l += w - r.right;
    else if (alignment_ == taCenter) l += (w - r.right) / 2;
    w = r.right, h = r.bottom;
  }
  TGraphicControl::SetBounds(l, t, w, h);
}
void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!Transparent()) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->FillRect(r);
  }
  UINT flags = DrawFlags();
  if (layout_ != tlTop) {
    // Measured on a copy, since DT_CALCRECT overwrites the rectangle it is given.
    TRect box = r;
    c->TextRect(box, Caption(), flags | DT_CALCRECT);
    // In a label 40 high, text 16 high leaves 24: centred it starts at 12, at the bottom at 24.
    int dy = r.bottom - box.bottom;
    r.top += layout_ == tlCenter ? dy / 2 : dy;
  }
  DrawCaption(c, r, Caption(), flags, Enabled(), Font()->Color());
}
void TCustomLabel::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustBounds();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      // The letter moves focus to the linked control, as a label cannot take it. Result 1 reports
      // the letter as used.
      if (FocusControl && ShowAccelChar && IsAccel(char(m.WParam), Caption()) && FocusControl->CanFocus()) {
        FocusControl->SetFocus();
        m.Result = 1;
      }
      return;
    default: TGraphicControl::Dispatch(m);
  }
}

// ---- Edit.
TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  Cursor = crIBeam;
  ControlStyle |= csOpaque;
  ControlStyle &= ~csSetCaption;
}
// Collapses the selection to a caret at v, limited to the text.
void TCustomEdit::SetSelStart(int v) {
  selStart_ = anchor_ = std::clamp(v, 0, int(GetText().size()));
  selLength_ = 0;
  PlaceCaret();
  Invalidate();
}
void TCustomEdit::SetSelLength(int v) {
  // Counted from selStart_, so set the start first; SetSelStart would also clear a length set
  // earlier.
  selLength_ = std::clamp(v, 0, int(GetText().size()) - selStart_);
  Invalidate();
}
std::string TCustomEdit::SelText() const { return GetText().substr(size_t(selStart_), size_t(selLength_)); }
void TCustomEdit::SetSelText(const std::string& v) {
  std::string t = GetText();
  std::string in = v;
  // The selected text makes room for the new: with MaxLength 10, 9 characters and 3 of them
  // selected, up to 4 go in.
  if (MaxLength > 0) in = in.substr(0, size_t(std::max(0, MaxLength - int(t.size()) + selLength_)));
  t.replace(size_t(selStart_), size_t(selLength_), in);
  // Worked out before SetText, because the CM_TEXTCHANGED handler can clamp selStart_ in the
  // meantime.
  int caret = selStart_ + int(in.size());
  SetText(t);
  selStart_ = anchor_ = caret;
  selLength_ = 0;
  Modified = true;
  PlaceCaret();
}
void TCustomEdit::SelectAll() {
  selStart_ = 0, anchor_ = 0;
  selLength_ = int(GetText().size());
  PlaceCaret();
  Invalidate();
}
// The path for the user's changes: takes the undo snapshot, then puts text in place of the
// selection. typed marks a character from the keyboard.
void TCustomEdit::Replace(const std::string& text, bool typed) {
  // Characters typed in a row share the snapshot taken before the first, so after typing "abc" one
  // Undo removes all three.
  if (!(typed && typing_)) {
    undoText_ = GetText();
    undoSelStart_ = selStart_, undoSelLength_ = selLength_;
  }
  // Tells the CM_TEXTCHANGED handler that this is not a change by the program, so it leaves the
  // undo state alone.
  replacing_ = true;
  SetSelText(text);
  replacing_ = false;
  canUndo_ = true;
  typing_ = typed;
  ScrollToCaret();
}
void TCustomEdit::CopyToClipboard() {
  if (PasswordChar || selLength_ == 0) return;
  Clipboard().SetAsText(SelText());
}
void TCustomEdit::CutToClipboard() {
  // PasswordChar is checked here too: CopyToClipboard would return without copying, and the text
  // would then be deleted with no copy kept.
  if (ReadOnly || PasswordChar || selLength_ == 0) return;
  CopyToClipboard();
  Replace("", false);
}
void TCustomEdit::PasteFromClipboard() {
  if (ReadOnly) return;
  std::string text = Clipboard().AsText(), lines;
  if (!MultiLine()) text = text.substr(0, text.find_first_of("\r\n"));  // one line takes the first
  else
    for (size_t i = 0; i < text.size(); ++i) {
      // Line ends become CR LF, as the text joins its lines.
      if (text[i] == '\r' || text[i] == '\n') {
        lines += "\r\n";
        // A CR LF pair counts as one break, so "a\r\nb\nc" gives three lines and no empty one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else lines += text[i];
    }
  Replace(MultiLine() ? lines : text, false);
}
void TCustomEdit::ClearSelection() {
  if (ReadOnly || selLength_ == 0) return;
  Replace("", false);
}
// Swaps the text and selection with the snapshot, so a second Undo brings back what the first one
// took away.
void TCustomEdit::Undo() {
  if (!CanUndo()) return;
  // Copied first, because the snapshot is overwritten with the present state before the old text
  // is set.
  const std::string text = undoText_;
  const int start = undoSelStart_, length = undoSelLength_;
  undoText_ = GetText();
  undoSelStart_ = selStart_, undoSelLength_ = selLength_;
  // Without the flag the CM_TEXTCHANGED handler would clear canUndo_ and the second Undo would do
  // nothing.
  replacing_ = true;
  SetText(text);
  replacing_ = false;
  selStart_ = anchor_ = std::min(start, int(text.size()));
  selLength_ = std::clamp(length, 0, int(text.size()) - selStart_);
  typing_ = false;
  Modified = true;
  PlaceCaret();
  Invalidate();
  ScrollToCaret();
}
// The run of the character's kind around position: a word, or blanks.
void TCustomEdit::SelectWordAt(int position) {
  const std::string t = GetText();
  // 2 is a line break, 0 a blank and 1 anything else, so punctuation belongs to the word it
  // touches.
  auto kind = [&](int i) {
    return t[size_t(i)] == '\r' || t[size_t(i)] == '\n' ? 2 : std::isspace(uint8_t(t[size_t(i)])) ? 0 : 1;
  };
  // At the end of the text the character before the position counts. In "one  two" position 4 is a
  // blank, and both blanks are selected: start 3, length 2.
  int at = position < int(t.size()) ? position : position - 1;
  // Empty text or a line break has no run to select, so this just places the caret.
  if (at < 0 || kind(at) == 2) return SetSelStart(position);
  int start = at, end = at + 1;
  while (start > 0 && kind(start - 1) == kind(at)) --start;
  while (end < int(t.size()) && kind(end) == kind(at)) ++end;
  selStart_ = anchor_ = start;
  selLength_ = end - start;
  typing_ = false;
  PlaceCaret();
  Invalidate();
}
// The system edit's own menu, for an edit that has none of its own.
void TCustomEdit::ShowStandardMenu(TPoint screen) {
  const bool selected = selLength_ > 0;
  TPopupMenu menu(nullptr);
  struct TCommand {
    const char* caption;
    bool enabled;
    void (TCustomEdit::*run)();
  } const commands[] = {
      {"&Undo", CanUndo(), &TCustomEdit::Undo},
      {"-", true, nullptr},
      {"Cu&t", selected && !ReadOnly && !PasswordChar, &TCustomEdit::CutToClipboard},
      {"&Copy", selected && !PasswordChar, &TCustomEdit::CopyToClipboard},
      {"&Paste", !ReadOnly && Clipboard().HasFormat(CF_TEXT), &TCustomEdit::PasteFromClipboard},
      {"&Delete", selected && !ReadOnly, &TCustomEdit::ClearSelection},
      {"-", true, nullptr},
      {"Select &All", selLength_ < int(GetText().size()), &TCustomEdit::SelectAll},
  };
  // Each item's handler holds its own copy of the method pointer; the separators carry null, which
  // the handler skips.
  for (const TCommand& c : commands)
    menu.Items()->Add(NewItem(
        &menu, c.caption,
        [this, run = c.run](TObject*) {
          if (run) (this->*run)();
        },
        c.enabled));
  menu.PopupComponent = this;
  menu.Popup(screen.x, screen.y);
}
void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}
// Turns a text offset into client pixels, scrolling included. It measures with the canvas's
// present font, which PlaceCaret and CharAt assign beforehand.
TPoint TCustomEdit::CaretPoint(int position) {
  std::string t = GetText();
  int line = 0, start = 0;
  if (MultiLine())
    for (int i = 0; i < position; ++i)
      if (t[size_t(i)] == '\n') ++line, start = i + 1;
  std::string run = t.substr(size_t(start), size_t(position - start));
  // Between CR and LF the run ends in CR, which must not add to the width.
  if (!run.empty() && run.back() == '\r') run.pop_back();
  // Measured as drawn, with the password character in place of the text.
  if (PasswordChar) run.assign(run.size(), PasswordChar);
  int inset = BorderStyle == bsSingle ? 3 : 1;
  return {inset + Canvas()->TextWidth(run) - ScrollX(), inset + (line - FirstLine()) * LineHeight()};
}
TRect TCustomEdit::TextArea() { return Inflated(ClientRect(), -2, -2); }
// Assigns the control's font to the canvas as a side effect, so painting code sets its text colour
// after calling this.
int TCustomEdit::LineHeight() {
  Canvas()->Font()->Assign(Font());
  return Canvas()->TextHeight("Wg");
}
void TCustomEdit::PlaceCaret() {
  if (!Focused()) return;
  Canvas()->Font()->Assign(Font());
  // The caret sits at the moving end of the selection. Extended left from anchor 5 to 2 it is at
  // 2; extended right from 2 to 5 it is at 5.
  TPoint p = CaretPoint(selStart_ + (selStart_ < anchor_ ? 0 : selLength_));
  SetCaretPos(p.x, p.y);
}
// Tries the caret positions in the text and returns the nearest, so a point outside the text still
// gives a valid offset.
int TCustomEdit::CharAt(int x, int y) {
  std::string t = GetText();
  Canvas()->Font()->Assign(Font());
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i <= int(t.size()); ++i) {
    // The offset between CR and LF is passed over, so a click cannot split a line break.
    if (i > 0 && t[size_t(i - 1)] == '\r') continue;
    TPoint p = CaretPoint(i);
    int lineHeight = LineHeight();
    // A point off the position's row costs 100000 per pixel, so the right row wins over a nearer
    // x. Above or below all rows, the nearest row is taken.
    int d = std::abs(p.x - x) + (y >= p.y && y < p.y + lineHeight ? 0 : 100000 * std::abs(p.y - y));
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}
void TCustomEdit::Type(char ch) {
  // The control characters of Ctrl+A, C, V, X and Z.
  switch (ch) {
    case 0x01: return SelectAll();
    case 0x03: return CopyToClipboard();
    case 0x16: return PasteFromClipboard();
    case 0x18: return CutToClipboard();
    case 0x1A: return Undo();
    default: break;
  }
  // Comes after the control characters, so selecting all and copying work in a read-only edit.
  if (ReadOnly) return;
  if (ch == '\b') {
    // With nothing selected, Backspace selects the character before the caret, or both halves of a
    // CR LF, and lets Replace delete it.
    if (!selLength_ && selStart_ > 0) {
      bool crlf = MultiLine() && selStart_ > 1 && GetText().compare(size_t(selStart_ - 2), 2, "\r\n") == 0;
      selStart_ -= crlf ? 2 : 1;
      selLength_ = crlf ? 2 : 1;
    }
    Replace("", false);
  } else if (ch == '\r' && MultiLine()) Replace("\r\n", true);
  else if (uint8_t(ch) >= 32 && ch != 127) Replace(std::string(1, ch), true);
}
// Movement keys work out a new caret offset and share the selection code at the end; the editing
// keys return before it.
void TCustomEdit::Key(WORD key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  int caret = CaretIndex();
  const std::string t = GetText();
  const int n = int(t.size());
  // Home and End of a multi-line edit keep to the caret's line; with Ctrl they go to the text's ends.
  const bool byLine = MultiLine() && !ctrl;
  switch (key) {
    case VK_LEFT:
      // Steps over a line break as a whole: in "a\r\nb" Left goes from 3 to 1, and Right from 1 to
      // 3.
      caret = std::max(0, caret - (MultiLine() && caret > 1 && t.compare(size_t(caret - 2), 2, "\r\n") == 0 ? 2 : 1));
      break;
    case VK_RIGHT:
      caret = std::min(n, caret + (MultiLine() && t.compare(size_t(caret), 2, "\r\n") == 0 ? 2 : 1));
      break;
    // Home looks back for the break before the caret; when there is none, npos plus 1 wraps to 0,
    // the start of the text.
    case VK_HOME: caret = byLine ? int(t.rfind('\n', size_t(std::max(0, caret - 1))) + 1) : 0; break;
    // End stops before the line's CR; on the last line the search gives npos and min picks the
    // text's size.
    case VK_END: caret = byLine ? int(std::min(t.find('\r', size_t(caret)), t.size())) : n; break;
    case VK_UP:
    case VK_DOWN:
      if (!MultiLine()) return;
      {
        const TPoint p = CaretPoint(caret);
        // Looks for the position one line up or down nearest to the same x. From the first line Up
        // finds the same row again, so the caret stays.
        caret = CharAt(p.x, p.y + (key == VK_UP ? -1 : 1) * LineHeight());
      }
      break;
    case VK_INSERT:
      if (shift) PasteFromClipboard();
      else if (ctrl) CopyToClipboard();
      return;
    case VK_DELETE:
      if (shift) return CutToClipboard();
      if (ReadOnly) return;
      // As with Backspace, an empty selection is widened over the next character or line break
      // before Replace removes it.
      if (!selLength_ && selStart_ < n)
        selLength_ = MultiLine() && t.compare(size_t(selStart_), 2, "\r\n") == 0 ? 2 : 1;
      Replace("", false);
      return;
    default: return;
  }
  // Moving the caret ends a run of typing, so the next character gets an undo snapshot of its own.
  typing_ = false;
  // Without Shift the anchor follows and the selection is empty. With Shift it stays: anchor 5 and
  // caret 3 select 2 characters from 3.
  if (!shift) anchor_ = caret;
  selStart_ = std::min(anchor_, caret);
  selLength_ = std::abs(caret - anchor_);
  PlaceCaret();
  Invalidate();
  ScrollToCaret();
}
void TCustomEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL; return;
    case WM_CHAR: Type(char(m.WParam)); return;
    case WM_KEYDOWN: Key(WORD(m.WParam)); return;
    case WM_SETFOCUS:
      // The form's exit and enter events ran before this (an exit check's
      // box, a SetFocus back): an edit the focus has left again takes no caret.
      if (!Focused()) return Invalidate();
      Canvas()->Font()->Assign(Font());
      // A new caret is hidden, so ShowCaret is needed once it has been placed.
      CreateCaret(Handle(), 0, 1, LineHeight());
      if (AutoSelect && !MultiLine()) SelectAll();
      PlaceCaret();
      ShowCaret(Handle());
      Invalidate();
      return;
    case WM_KILLFOCUS:
      DestroyCaret();
      Invalidate();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Focus comes first, because gaining it may select the whole text; the click's position then
      // replaces that selection.
      if (CanFocus() && !Focused()) SetFocus();
      typing_ = false;
      if (m.Msg == WM_LBUTTONDBLCLK) SelectWordAt(CharAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
      else SetSelStart(CharAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
      TCustomControl::Dispatch(m);
      return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_CUT: CutToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR: ClearSelection(); return;
    case WM_UNDO:
      // Read before Undo runs, so the result tells whether there was anything to undo.
      m.Result = CanUndo();
      Undo();
      return;
    case WM_CONTEXTMENU:
      // A popup menu or handler of the control's own goes before the standard menu, through the
      // base class.
      if (GetPopupMenu() || OnContextPopup) break;
      if (m.LParam == -1) {  // from the keyboard: at the caret
        const TPoint caret = ClientToScreen(CaretPoint(CaretIndex()));
        ShowStandardMenu(caret);
      } else ShowStandardMenu({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
      m.Result = 1;
      return;
    case CM_TEXTCHANGED:
      // A change by the program starts afresh: nothing to undo.
      if (!replacing_) canUndo_ = typing_ = false;
      // The start is clamped before the length, which depends on it: characters 6 to 9 selected in
      // a text cut to 7 leave start 6 and length 1.
      selStart_ = std::min(selStart_, int(GetText().size()));
      selLength_ = std::min(selLength_, int(GetText().size()) - selStart_);
      anchor_ = std::min(anchor_, int(GetText().size()));
      Invalidate();
      Change();
      return;
    case CM_ENTER: TCustomControl::Dispatch(m); return;
    default: break;
  }
  TCustomControl::Dispatch(m);
}
void TCustomEdit::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  c->FillRect(r);
  if (BorderStyle == bsSingle) DrawEdge(c->Handle(), &r, EDGE_SUNKEN, BF_RECT);
  Canvas()->Font()->Assign(Font());
  PaintLines();
}
void TCustomEdit::PaintLines() {
  TCanvas* c = Canvas();
  std::string t = GetText();
  if (PasswordChar) t.assign(t.size(), PasswordChar);
  const bool selected = Focused() && selLength_ > 0;
  const int lineHeight = LineHeight(), inset = BorderStyle == bsSingle ? 3 : 1;
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  // Set after LineHeight, which assigns the font again.
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  // Scrolled lines start above the control: with 3 lines of 13 pixels scrolled off and an inset of
  // 3, y begins at -36.
  int y = inset - FirstLine() * lineHeight, start = 0;
  const TRect box = TextArea();
  // Runs one step past the last character, so the final line, which no break ends, is drawn too.
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && !(MultiLine() && t[i] == '\n')) continue;
    std::string line = t.substr(size_t(start), i - size_t(start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines out of view are not drawn, but y and start must still move on for the lines after
    // them.
    if (y + lineHeight <= box.top || y >= box.bottom) {
      y += lineHeight;
      start = int(i) + 1;
      continue;  // outside the box
    }
    c->TextRect(box, inset - ScrollX(), y, line);
    if (selected) PaintSelection(line, start, y);
    y += lineHeight;
    start = int(i) + 1;
  }
}

void TCustomEdit::PaintSelection(const std::string& line, int lineStart, int y) {
  if (!Focused() || selLength_ == 0) return;
  TCanvas* c = Canvas();
  const TRect box = TextArea();
  const int inset = BorderStyle == bsSingle ? 3 : 1;
  std::string shown = line;
  if (PasswordChar) shown.assign(shown.size(), PasswordChar);
  // The part of the selection on this line: characters 3 to 8 against a line from 5 to 11 give a =
  // 5 and b = 8. The line break itself gets no highlight.
  const int a = std::max(selStart_, lineStart), b = std::min(selStart_ + selLength_, lineStart + int(line.size()));
  if (a >= b) return;
  // The start is found by measuring the text before it, password characters included, as the line
  // was drawn.
  const int x0 = inset - ScrollX() + c->TextWidth(shown.substr(0, size_t(a - lineStart)));
  const std::string part = shown.substr(size_t(a - lineStart), size_t(b - a));
  const TRect sel{std::max(x0, int(box.left)), std::max(y, int(box.top)),
                  std::min(x0 + c->TextWidth(part), int(box.right)), std::min(y + LineHeight(), int(box.bottom))};
  if (sel.left >= sel.right || sel.top >= sel.bottom) return;
  c->Brush()->SetColor(clHighlight);
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->FillRect(sel);
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Font()->SetColor(clHighlightText);
  // Drawn from x0 and clipped to sel, not from sel.left, so the letters stay in place when the
  // selection begins left of the box.
  c->TextRect(sel, x0, y, part);
  // Back to the normal colour for the lines drawn after this one.
  c->Font()->SetColor(Font()->Color());
}

// ---- Memo.
TMemo::TMemo(TComponent* owner) : TCustomEdit(owner) {
  SetBounds(0, 0, 185, 89);
  lines_.Sorted = false;
}
// The lines joined by CR LF, with none after the last. Selection offsets count both characters of
// each break.
std::string TMemo::GetText() const {
  std::string out;
  for (int i = 0; i < lines_.Count(); ++i) out += lines_.Strings(i) + (i + 1 < lines_.Count() ? "\r\n" : "");
  return out;
}
void TMemo::SetText(const std::string& v) {
  // The same text leaves caret, undo state and scroll position alone and raises no change event.
  if (v == GetText()) return;
  lines_.SetText(v);
  if (!v.empty() && v.back() == '\n') lines_.Add("");  // a trailing break starts a new line
  if (HandleAllocated()) SetWindowTextA(Handle(), v.c_str());
  SetTopLine(topLine_);  // fewer lines may leave less to scroll
  // Comes last: the handler reads the new text back to clamp the selection and then runs OnChange.
  Perform(CM_TEXTCHANGED);
}
void TMemo::SetScrollBars(TScrollStyle v) {
  if (v == scrollBars_) return;
  scrollBars_ = v;
  // Bars take room from the text and losing the vertical one rules out scrolling, so the top line
  // is checked against its new limit.
  SetTopLine(topLine_);
  Invalidate();
}
int TMemo::VisibleLineCount() {
  // A memo without its window yet cannot measure; it counts every line as shown.
  if (!HandleAllocated()) return std::max(1, lines_.Count());
  Canvas()->Font()->Assign(Font());
  TRect box = TextArea();
  // Only whole lines count: a box 60 high holds 4 lines of 13. The inner minimum guards the
  // division, the outer one keeps paging moving.
  return std::max(1, int(box.bottom - box.top) / std::max(1, LineHeight()));
}
void TMemo::SetTopLine(int v) {
  // Without a vertical bar the text stays at its first line.
  int last = HasVertical() ? std::max(0, lines_.Count() - VisibleLineCount()) : 0;
  // With 10 lines and 4 visible the last allowed top line is 6, so the view stays full. Callers
  // can pass values out of range.
  v = std::clamp(v, 0, last);
  if (v == topLine_) return;
  topLine_ = v;
  PlaceCaret();
  Invalidate();
}
TRect TMemo::TextArea() {
  // The room left beside the bars. Painting, scrolling and hit tests all start from this
  // rectangle, so the bars lie just outside its right and bottom edges.
  TRect box = TCustomEdit::TextArea();
  if (HasVertical()) box.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (HasHorizontal()) box.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  return box;
}
void TMemo::Paint() {
  TCustomEdit::Paint();
  PaintScrollBars();
}
// Each bar: an arrow button at each end and the track between, with the
// thumb sized to the part of the lines shown.
void TMemo::PaintScrollBars() {
  if (scrollBars_ == ssNone) return;
  TCanvas* c = Canvas();
  const TRect box = TextArea();
  const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  auto bar = [&](TRect track, UINT lowArrow, UINT highArrow, bool vertical, int first, int shown, int total) {
    TRect low = track, high = track;
    if (vertical) low.bottom = low.top + w, high.top = high.bottom - w;
    else low.right = low.left + h, high.left = high.right - h;
    // When everything fits, the arrows are greyed and the bar ends without a thumb.
    const UINT disabled = shown >= total ? DFCS_INACTIVE : 0;
    DrawFrameControl(c->Handle(), &low, DFC_SCROLL, lowArrow | disabled);
    DrawFrameControl(c->Handle(), &high, DFC_SCROLL, highArrow | disabled);
    TRect inner = vertical ? TRect{track.left, low.bottom, track.right, high.top}
                           : TRect{low.right, track.top, high.left, track.bottom};
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(clScrollBar);
    c->FillRect(inner);
    if (disabled) return;
    const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    // A track of 100 with 5 of 20 lines shown gets a thumb of 25; 8 pixels is the least.
    const int size = std::max(8, length * shown / std::max(1, total));
    // With that thumb 75 pixels remain for 15 hidden lines, so first = 3 puts it at 15 and first =
    // 15 at the track's end.
    const int at = (length - size) * first / std::max(1, total - shown);
    TRect thumb = vertical ? TRect{inner.left, inner.top + at, inner.right, inner.top + at + size}
                           : TRect{inner.left + at, inner.top, inner.left + at + size, inner.bottom};
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(thumb);
    DrawEdge(c->Handle(), &thumb, EDGE_RAISED, BF_RECT);
  };
  if (HasVertical())
    bar(TRect{box.right, box.top, box.right + w, box.bottom}, DFCS_SCROLLUP, DFCS_SCROLLDOWN, true, topLine_,
        VisibleLineCount(), lines_.Count());
  if (HasHorizontal()) {
    int first = 0, shown = 1, total = 1;
    HorizontalRange(first, shown, total);
    bar(TRect{box.left, box.bottom, box.right, box.bottom + h}, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT, false, first, shown,
        total);
  }
  // Fills the corner where the two bars meet, which belongs to neither.
  if (HasVertical() && HasHorizontal()) {
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect{box.right, box.bottom, box.right + w, box.bottom + h});
  }
}
// A click on the vertical bar: the arrows step a line, the track a page.
void TMemo::ScrollBarClick(int x, int y) {
  const TRect box = TextArea();
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  // The arrow buttons are as tall as the bar is wide, matching PaintScrollBars.
  if (y < box.top + w) return SetTopLine(topLine_ - 1);
  if (y >= box.bottom - w) return SetTopLine(topLine_ + 1);
  const int page = VisibleLineCount();
  const int length = box.bottom - box.top - 2 * w;
  const int total = std::max(1, lines_.Count());
  // The same sum as the thumb in PaintScrollBars; change both together, or clicks will not match
  // what is drawn.
  const int thumbTop =
      box.top + w + (length - std::max(8, length * page / total)) * topLine_ / std::max(1, total - page);
  // The target may run past either end; SetTopLine limits it.
  SetTopLine(topLine_ + (y < thumbTop ? -page : page));
  (void)x;
}
void TMemo::Dispatch(TMessage& m) {
  // Clicks on a bar are taken before the edit sees them, since it would move the caret.
  if (m.Msg == WM_LBUTTONDOWN && (HasVertical() || HasHorizontal())) {
    const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    const TRect box = TextArea();
    if (HasVertical() && x >= box.right && y >= box.top && y < box.bottom) return ScrollBarClick(x, y);
    if (HasHorizontal() && y >= box.bottom && x >= box.left && x < box.right) return HorizontalBarClick(x);
  }
  if (m.Msg == WM_KEYDOWN && m.WParam == VK_ESCAPE) {
    // Escape is no use to the lines: the dialog takes it as its Cancel,
    // through its Cancel button when it has one.
    TWinControl* top = TopParent();
    // A non-zero answer means that a control took the key, such as a button with Cancel set;
    // otherwise a modal form is closed below.
    if (top && top != this && top->Perform(CM_DIALOGKEY, VK_ESCAPE, LPARAM(KeyboardShiftState()))) return;
    if (TCustomForm* form = GetParentForm(this); form && form->Modal()) form->Close();
    return;
  }
  if (m.Msg == WM_MOUSEWHEEL && HasVertical()) {
    // Three lines a notch, as the platform scrolls.
    const int delta = int(short(HIWORD(uintptr_t(m.WParam))));
    // The cast to short above keeps the sign: a delta of -120 moves the top line down by 3, and
    // 240 moves it up by 6.
    SetTopLine(topLine_ - delta / 120 * 3);
    m.Result = 0;
    return;
  }
  if (m.Msg == WM_GETDLGCODE) {
    // The keys claimed from the dialog depend on the memo's settings: Tab goes to the text just
    // when WantTabs is set.
    m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (WantReturns ? DLGC_WANTALLKEYS : 0) | (WantTabs ? DLGC_WANTTAB : 0);
    return;
  }
  if (m.Msg == WM_KEYDOWN && m.WParam == VK_RETURN && !WantReturns) return;
  TCustomEdit::Dispatch(m);
}

// ---- Button.
TButton::TButton(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
  ControlStyle = csSetCaption | csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
}
void TButton::SetDefault(bool v) {
  default_ = v;
  TCustomForm* form = GetParentForm(this);
  // active_ marks the button that Enter presses. A focused button holds that role, so a new
  // default gets it only while none has focus.
  active_ = v && (!form || !dynamic_cast<TButton*>(form->ActiveControl()));
  Invalidate();
}
void TButton::Click() {
  // Set before the base Click, so a handler run there can still change the form's result.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TCustomControl::Click();
}
void TButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE: m.Result = DLGC_BUTTON; return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (CanFocus() && !Focused()) SetFocus();
      pressed_ = true;
      Invalidate();
      TCustomControl::Dispatch(m);
      return;
    case WM_MOUSEMOVE:
      if (ControlState & csLButtonDown) {
        // Dragging off the button lifts it and dragging back presses it again, while the left
        // button is held.
        bool in = Inside(ClientRect(), {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
        if (in != pressed_) pressed_ = in, Invalidate();
      }
      break;
    case WM_LBUTTONUP:
      pressed_ = false;
      Invalidate();
      break;
    case WM_KEYDOWN:
      if (m.WParam == VK_SPACE) pressed_ = true, Invalidate();
      return;
    case WM_KEYUP:
      // Requires that Space went down here, so a key pressed elsewhere and released over this
      // button does not click it.
      if (m.WParam == VK_SPACE && pressed_) {
        pressed_ = false;
        Invalidate();
        Click();
      }
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TControl*>(m.LParam);
      // Focus on any button makes that one active; when focus goes to another kind of control, the
      // default button takes the role back.
      bool active = dynamic_cast<TButton*>(focused) ? focused == this : default_;
      if (active != active_) active_ = active, Invalidate();
      return;
    }
    case CM_DIALOGKEY:
      // Enter belongs to the active button and Escape to the one with Cancel set. LParam holds the
      // shift state, so combinations with Shift or Ctrl do not count.
      if (((m.WParam == VK_RETURN && active_) || (m.WParam == VK_ESCAPE && Cancel)) && m.LParam == 0 && CanFocus()) {
        Click();
        m.Result = 1;
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(char(m.WParam), Caption()) && CanFocus()) {
        Click();
        m.Result = 1;
      }
      return;
    default: break;
  }
  TCustomControl::Dispatch(m);
}
void TButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // The frame uses up one pixel on each side, so the face is drawn smaller inside it.
  if (active_ || Focused()) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    r = Inflated(r, -1, -1);
  }
  DrawFrameControl(c->Handle(), &r, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pressed_ ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  // The caption moves one pixel down and right with the pressed face.
  TRect text = pressed_ ? TRect{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1} : r;
  DrawCaption(c, text, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled(), Font()->Color());
  if (Focused()) {
    TRect focus = Inflated(r, -3, -3);
    DrawFocusRect(c->Handle(), &focus);
  }
}

// ---- Check boxes and radio buttons.
TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  SetParentColor(true);
  ControlStyle = csSetCaption | csCaptureMouse | csClickEvents | csDoubleClicks;
}
void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  Invalidate();
  // Click follows a change of state, not the mouse, so setting the state from code raises it too;
  // loading a form does not.
  if (!(ComponentState() & csLoading)) TCustomControl::Click();
}
void TCustomCheckBox::Toggle() {
  // With AllowGrayed the order is unchecked, grayed, checked, unchecked; without it the grayed
  // step is left out.
  SetState(state_ == cbUnchecked ? (AllowGrayed ? cbGrayed : cbChecked)
           : state_ == cbChecked ? cbUnchecked
                                 : cbChecked);
}
void TRadioButton::SetState(TCheckBoxState v) {
  // A radio button has no third state, so grayed counts as checked.
  if (v == cbGrayed) v = cbChecked;
  if (v == state_) return;
  // Clears the other radio buttons of the same parent before this one is set. They are called with
  // cbUnchecked, which skips this loop, so the calls do not go round in circles.
  if (v == cbChecked && Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); other && other != this)
        other->SetState(cbUnchecked);
  TCustomCheckBox::SetState(v);
}
void TCustomCheckBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE: m.Result = DLGC_BUTTON; return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (CanFocus() && !Focused()) SetFocus();
      // Set by hand because the base class does not see this message; the release below needs it.
      ControlState |= csLButtonDown;
      return;
    case WM_LBUTTONUP:
      // Toggles only if the press began here and ended inside, so dragging off the box cancels it.
      if ((ControlState & csLButtonDown) && Inside(ClientRect(), {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}))
        Toggle();
      ControlState &= ~csLButtonDown;
      return;
    case WM_KEYUP:
      if (m.WParam == VK_SPACE) Toggle();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    case CM_DIALOGCHAR:
      if (IsAccel(char(m.WParam), Caption()) && CanFocus()) {
        SetFocus();
        Toggle();
        m.Result = 1;
      }
      return;
    default: break;
  }
  TCustomControl::Dispatch(m);
}
void TCustomCheckBox::Paint() {
  TCanvas* c = Canvas();
  const int box = 13, h = Height();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  const bool right = Alignment == taRightJustify;
  // The box is centred vertically: in a height of 17 its 13 pixels start at 2. taRightJustify puts
  // the text on the right, and so the box on the left.
  TRect b = right ? Bounds(0, (h - box) / 2, box, box) : Bounds(r.right - box, (h - box) / 2, box, box);
  UINT state = (Radio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (state_ != cbUnchecked ? DFCS_CHECKED : 0) |
               (Enabled() ? 0 : DFCS_INACTIVE);
  DrawFrameControl(c->Handle(), &b, DFC_BUTTON, state);
  TRect text = right ? TRect{box + 4, 0, r.right, h} : TRect{0, 0, r.right - box - 4, h};
  TRect box2 = text;
  // Measured to centre the text and, further down, to fit the focus frame to it.
  c->TextRect(box2, Caption(), DT_SINGLELINE | DT_CALCRECT);
  int dy = (h - (box2.bottom - box2.top)) / 2;
  text.top = dy;
  DrawCaption(c, text, Caption(), DT_SINGLELINE, Enabled(), Font()->Color());
  if (Focused()) {
    TRect focus{text.left - 1, dy - 1, text.left + (box2.right - box2.left) + 1, dy + (box2.bottom - box2.top) + 1};
    DrawFocusRect(c->Handle(), &focus);
  }
}

// ---- List box.
TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  ControlStyle |= csOpaque;
}
void TCustomListBox::SetItemIndex(int v) {
  // -1 means no selection, and is the only value an empty list allows.
  v = std::clamp(v, -1, items_.Count() - 1);
  if (v == itemIndex_) return;
  itemIndex_ = v;
  const int visible = std::max(1, (Height() - 4) / ItemHeight);
  if (v >= 0 && v < TopIndex) TopIndex = v;
  // Scrolls just until the item is the last visible row: with 5 rows, item 7 gives TopIndex 3.
  if (v >= TopIndex + visible) TopIndex = v - visible + 1;
  Invalidate();
}
int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
  // With TopIndex 3 and ItemHeight 16, y = 20 is in the second row, item 4. Below the last item
  // the answer is -1, or the item count when existing is false.
  int i = TopIndex + (p.y - 2) / ItemHeight;
  if (i >= 0 && i < items_.Count()) return i;
  return existing ? -1 : items_.Count();
}
// The user's way to select: Click is raised only for a new item, while SetItemIndex changes the
// selection silently.
void TCustomListBox::Pick(int index) {
  if (index < 0 || index == itemIndex_) return;
  SetItemIndex(index);
  Click();
}
void TCustomListBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_LBUTTONDOWN:
      if (CanFocus() && !Focused()) SetFocus();
      Pick(ItemAtPos({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}, true));
      ControlState &= ~csLButtonDown;
      return;
    case WM_KEYDOWN: {
      const int page = std::max(1, (Height() - 4) / ItemHeight), last = items_.Count() - 1;
      // From no selection, -1, Down arrives at the first item.
      int i = itemIndex_;
      switch (m.WParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(last, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = last; break;
        case VK_PRIOR: i = std::max(0, i - page); break;
        case VK_NEXT: i = std::min(last, i + page); break;
        default: return;
      }
      Pick(i);
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(m);
}
void TCustomListBox::DrawItem(int index, TRect r, TOwnerDrawState state) {
  if (Style == lbOwnerDrawFixed && OnDrawItem) return OnDrawItem(this, index, r, state);
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(state & odSelected ? clHighlight : Color());
  c->FillRect(r);
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Font()->SetColor(state & odSelected ? clHighlightText : Font()->Color());
  c->TextRect(r, r.left + 2, r.top, items_.Strings(index));
}
void TCustomListBox::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  DrawEdge(c->Handle(), &r, EDGE_SUNKEN, BF_RECT);
  for (int i = TopIndex; i < items_.Count(); ++i) {
    TRect item{2, 2 + (i - TopIndex) * ItemHeight, r.right - 2, 2 + (i - TopIndex + 1) * ItemHeight};
    // A row that starts inside is still drawn, cut off by the clipping below; the first one that
    // starts past the border ends the loop.
    if (item.top >= r.bottom - 2) break;
    TOwnerDrawState s =
        (i == itemIndex_ ? unsigned(odSelected) : 0u) | (Focused() && i == itemIndex_ ? unsigned(odFocused) : 0u);
    // Restoring drops the clipping and whatever an OnDrawItem handler changed in the DC, so the
    // next row starts afresh.
    int saved = SaveDC(c->Handle());
    IntersectClipRect(c->Handle(), 2, 2, r.right - 2, r.bottom - 2);
    DrawItem(i, item, s);
    RestoreDC(c->Handle(), saved);
    if (s & odFocused) DrawFocusRect(c->Handle(), &item);
  }
}

// ---- Combo box.
// The dropped-down list: a popup window under the combo box.
class TCustomComboBox::TDropList : public TCustomListBox {
public:
  // Has no owner, so the combo box must delete it. The items are filled in before the index, which
  // is clamped to their count, and the parent is set before the window is made.
  TDropList(TCustomComboBox* combo) : TCustomListBox(nullptr), combo_(combo) {
    Items()->SetText(combo->items_.Text());
    ItemHeight = combo->ItemHeight;
    SetTabStop(false);
    TPoint p = combo->ClientToScreen({0, combo->Height()});
    // With 20 items and a DropDownCount of 8 there are 8 rows; an empty list still shows one.
    int rows = std::clamp(combo->items_.Count(), 1, combo->DropDownCount);
    // The extra 4 pixels are the border, 2 above and 2 below the rows.
    SetBounds(p.x, p.y, combo->Width(), rows * ItemHeight + 4);
    SetItemIndex(combo->itemIndex_);
    ParentWindow = combo->Handle();
    HandleNeeded();
    ShowWindow(Handle(), SW_SHOWNA);
  }

protected:
  void CreateParams(TCreateParams& p) override {
    TCustomListBox::CreateParams(p);
    p.Style = WS_POPUP | WS_CLIPSIBLINGS;
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  }
  // A click picks the item and asks the combo box to close the list, which
  // deletes this window once its message is done.
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_LBUTTONDOWN) {
      int i = ItemAtPos({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}, true);
      // A click below the last item changes nothing here, and the list closes with its present
      // selection.
      if (i >= 0) SetItemIndex(i);
      PostMessageA(combo_->Handle(), kCloseUp, 1, 0);
      return;
    }
    if (m.Msg == WM_MOUSEACTIVATE) {
      // Keeps the focus with the combo box, which closes the list when it loses it.
      m.Result = MA_NOACTIVATE;
      return;
    }
    TCustomListBox::Dispatch(m);
  }

private:
  TCustomComboBox* combo_;
};

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomEdit(owner) { SetBounds(0, 0, 145, 21); }
TCustomComboBox::~TCustomComboBox() { delete list_; }
TCustomListBox* TCustomComboBox::DropList() const { return list_; }
void TCustomComboBox::SetItemIndex(int v) {
  v = std::clamp(v, -1, items_.Count() - 1);
  itemIndex_ = v;
  // The text follows the selection, and -1 empties it.
  SetText(v >= 0 ? items_.Strings(v) : std::string());
  SelectAll();
}
// For choices by the user: OnSelect runs only when the item changes, and not when the program
// calls SetItemIndex.
void TCustomComboBox::Select(int index) {
  if (index < 0 || index == itemIndex_) return;
  SetItemIndex(index);
  if (OnSelect) OnSelect(this);
}
void TCustomComboBox::SetDroppedDown(bool v) {
  // Lets callers ask for a state without checking it first, as the focus loss in Dispatch does.
  if (v == DroppedDown()) return;
  if (v) {
    // Runs before the list is built, so a handler can still fill the items that the list copies.
    if (OnDropDown) OnDropDown(this);
    list_ = new TDropList(this);
  } else {
    TDropList* l = list_;
    // Cleared before the delete, so code that runs while the window is destroyed finds no list.
    list_ = nullptr;
    delete l;
    if (OnCloseUp) OnCloseUp(this);
  }
  Invalidate();
}
void TCustomComboBox::Dispatch(TMessage& m) {
  const bool listOnly = Style == csDropDownList || Style == csOwnerDrawFixed || Style == csOwnerDrawVariable;
  switch (m.Msg) {
    // While the list is down the combo box claims all keys, so Enter and Escape close the list
    // instead of going to the dialog.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedDown() ? DLGC_WANTALLKEYS : 0); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // F4 alone drops the list; Alt+F4 is the window's close.
      if ((m.WParam == VK_DOWN && (GetKeyState(VK_MENU) < 0)) || (m.WParam == VK_F4 && GetKeyState(VK_MENU) >= 0)) {
        SetDroppedDown(!DroppedDown());
        return;
      }
      if (DroppedDown() && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
        // Enter takes the list's item before the list goes; Escape closes it and keeps the old
        // choice.
        if (m.WParam == VK_RETURN) Select(list_->ItemIndex());
        SetDroppedDown(false);
        return;
      }
      if (m.WParam == VK_UP || m.WParam == VK_DOWN) {
        // From no selection either key goes to the first item.
        int i = std::clamp(itemIndex_ + (m.WParam == VK_UP ? -1 : 1), 0, items_.Count() - 1);
        if (DroppedDown()) list_->SetItemIndex(i);
        Select(i);
        return;
      }
      // Without an editable text, the remaining keys must not reach the edit's handling.
      if (listOnly) return;
      break;
    case WM_CHAR:
      if (listOnly) {  // the first item starting with the letter
        for (int i = 0; i < items_.Count(); ++i)
          if (!items_.Strings(i).empty() &&
              std::toupper(uint8_t(items_.Strings(i)[0])) == std::toupper(uint8_t(char(m.WParam)))) {
            Select(i);
            break;
          }
        return;
      }
      break;
    case WM_LBUTTONDOWN:
      // An editable combo box drops only from the button at its right; a click elsewhere goes on
      // to the edit and places the caret.
      if (listOnly || GET_X_LPARAM(m.LParam) >= Width() - GetSystemMetrics(SM_CXVSCROLL) - 2) {
        if (CanFocus() && !Focused()) SetFocus();
        SetDroppedDown(!DroppedDown());
        return;
      }
      break;
    case WM_KILLFOCUS: SetDroppedDown(false); break;
    case kCloseUp:
      // The message is posted, so the list may already have closed by the time it arrives.
      if (DroppedDown() && m.WParam) Select(list_->ItemIndex());
      SetDroppedDown(false);
      return;
    default: break;
  }
  TCustomEdit::Dispatch(m);
}
void TCustomComboBox::PaintWindow(HDC dc) {
  // Paints the edit first; the button and an owner-drawn item then go over it.
  TCustomControl::PaintWindow(dc);
  TCanvas* c = Canvas();
  c->SetHandle(dc);
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  TRect b{Width() - 2 - w, 2, Width() - 2, Height() - 2};
  DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (DroppedDown() ? DFCS_PUSHED | DFCS_FLAT : 0));
  if ((Style == csOwnerDrawFixed || Style == csOwnerDrawVariable) && OnDrawItem && itemIndex_ >= 0)
    OnDrawItem(this, itemIndex_, Rect(3, 3, b.left - 1, Height() - 3), Focused() ? odFocused | odSelected : 0);
  // The canvas must not hold on to dc, which belongs to the caller.
  c->SetHandle(0);
}

// ---- Group box.
TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  SetBounds(0, 0, 185, 105);
  SetParentColor(true);
}
void TCustomGroupBox::AdjustClientRect(TRect& r) {
  Canvas()->Font()->Assign(Font());
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  SIZE s{};
  GetTextExtentPoint32A(dc, "0", 1, &s);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Leaves one line for the caption, then 2 pixels on each side: with text 13 high the children's
  // area starts at 15.
  r.top += s.cy;
  r = Inflated(r, -2, -2);
}
void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  const int h = c->TextHeight("0");
  // The top edge runs through the middle of the caption's line.
  TRect frame{0, h / 2, r.right, r.bottom};
  DrawEdge(c->Handle(), &frame, EDGE_ETCHED, BF_RECT);
  if (Caption().empty()) return;
  TRect text{8, 0, 0, h};
  c->TextRect(text, Caption(), DT_SINGLELINE | DT_CALCRECT);
  text.right += 2;
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  // Clears the frame behind the caption with a small margin, so it must come after DrawEdge and
  // before the text.
  c->FillRect({6, 0, text.right + 2, h});
  DrawCaption(c, {8, 0, text.right, h}, Caption(), DT_SINGLELINE, Enabled(), Font()->Color());
}
