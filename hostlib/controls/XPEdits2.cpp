/*
 * Implements a single-line text edit that measures, scrolls, paints and edits its own text, and
 * two controls built on it: a spin edit and an edit with a button. Typed, pasted and input-method
 * text meets in InsertText and deletions in DeleteBefore and DeleteAfter; these store through
 * AssignTextW and then call Change themselves. Text set by code goes through SetTextW, whose
 * CM_TEXTCHANGED message puts the caret at the end and calls Change. Painting and hit testing work
 * on display_, scroll_ and the visible counts, which SetScrollPos recomputes, so it has to run
 * after a change of text, font or size. The edits share a menu, glyph bitmaps and a message hook,
 * which exist from the first constructor call until FreeXPEditResources.
 */
#include "XPEdits2.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include "FormStreams.h"
#include "PublishedFields.h"
#include "RT_Hooks.h"
#include "Themes.h"
#include "WinCaret.h"
#include "WinClipboard.h"
#include "WinCodePages.h"
#include "WinHooks.h"
#include "WinIme.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinResources.h"
#include "WinWindows.h"

namespace {
constexpr char16_t kBlank = u' ';
// Text is measured in blocks so that the extents arrays can have a fixed size on the stack, and so
// that a long text is measured no further than the edit is wide.
constexpr int kRun = 32;  // characters measured at a time
constexpr TColor kEditBorderColor = TColor(0xB99D7F);
// The first N characters are the digits of base N. The lower-case tail lies beyond the largest
// base, so code that searches the first N has to treat small letters by itself.
const char kDigits[] = "0123456789ABCDEFabcdef";
// Indexed by the radix property's value, so the order has to follow its enumerators.
constexpr int kRadixBase[] = {2, 8, 10, 16};

// What the edits of the process share.
struct TEditResources {
  std::unique_ptr<TPopupMenu> menu;
  // Not owned. SetTransparent adds and removes an edit, and the destructor removes one that is
  // still transparent; a pointer left behind would be used by the hook after the edit is gone.
  std::vector<TCustomXPEdit*> transparentEdits;
  // Set while at least one transparent edit is listed, and zero otherwise.
  HHOOK hook = 0;
  // The button edits' faces and glyphs, in the order of kGlyphNames.
  std::unique_ptr<TBitmap> glyphs[6];
};
// These index both kGlyphNames and TEditResources::glyphs, so the three have to change together.
enum { kComboButton, kXPCombo, kStdCombo, kEllipsis, kDirectory, kFileName };
constexpr const char* kGlyphNames[] = {"XPCOMBOBUTTON", "XPCOMBO", "STDCOMBO", "XPELLIPSIS", "XPDIR", "XPFILENAME"};
// A local static is built on first use, so callers need not care about the order in which units
// start up.
TEditResources& Resources() {
  static TEditResources r;
  return r;
}

// Only the blank separates words; punctuation belongs to the word. "a,b c" therefore has two
// words, "a,b" and "c".
bool IsWordChar(char16_t c) { return c != kBlank; }
// Left and top belong to the rectangle, right and bottom do not.
bool Inside(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
int WidthOf(const TRect& r) { return int(r.right - r.left); }

// A typed UTF-8 sequence's length from its lead byte (0: not a lead byte).
int Utf8Length(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0; }

// Only the 26 ASCII letters change, one character for one, so the length and any caret index stay
// valid. Bytes above 127 in the OEM form pass unchanged too.
std::u16string CaseAscii(std::u16string t, TEditCharCase charCase) {
  if (charCase == ecNormal) return t;
  for (char16_t& c : t) {
    if (charCase == ecUpperCase && c >= u'a' && c <= u'z') c = char16_t(c - 32);
    if (charCase == ecLowerCase && c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return t;
}

// Transparent edits repaint when what lies under them may have changed:
// a paint, size or notification of their owner or of a sibling control.
LRESULT TransparentEditHook(int code, WPARAM wParam, LPARAM lParam) {
  // The rest of the hook chain runs first and its result is returned on every path; this hook only
  // watches.
  const LRESULT result = CallNextHookEx(Resources().hook, code, wParam, lParam);
  if (code < 0) return result;
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  const bool interesting = message->message == WM_PAINT || message->message == WM_SIZE ||
                           (message->message > CN_BASE && message->message < 0xBDF4);
  if (!interesting) return result;
  TWinControl* control = FindControl(message->hwnd);
  // Edits of this family are passed over. Otherwise an edit's own WM_PAINT would find the edit
  // itself, overlapping and with the same owner, and invalidate it again without end.
  if (!control || dynamic_cast<TCustomXPEdit*>(control)) return result;
  RECT controlRect;
  GetWindowRect(message->hwnd, &controlRect);
  // A copy is walked, so that a change of the shared list during the loop cannot break the
  // iteration.
  for (TCustomXPEdit* edit : std::vector<TCustomXPEdit*>(Resources().transparentEdits)) {
    if (!edit->HandleAllocated() || !edit->Transparent()) continue;
    // What counts is the edit's owner itself or a control with the same owner.
    if (control != edit->Owner() && control->Owner() != edit->Owner()) continue;
    RECT e;
    GetWindowRect(edit->Handle(), &e);
    // Both rectangles are in screen coordinates. Touching edges are no overlap: an edit spanning
    // 10 to 50 and a control spanning 50 to 80 give 50 < 50, which is false.
    if (std::max(e.left, controlRect.left) < std::min(e.right, controlRect.right) &&
        std::max(e.top, controlRect.top) < std::min(e.bottom, controlRect.bottom))
      InvalidateRect(edit->Handle(), nullptr, 0);
  }
  return result;
}
}  // namespace

// Null until InitXPEditResources has run and again after FreeXPEditResources. The shared resources
// keep ownership.
TPopupMenu* XPEditContextMenu() { return Resources().menu.get(); }

// Registers the classes for form loading only; the menu and bitmaps wait for the first edit or
// button to be constructed.
void PrepareXPEditResources() {
  (void)Resources();
  RegisterXPEditsFormClasses();
}

constexpr TPublishedIdent kXPEditBorderStyles[] = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
constexpr TPublishedIdent kXPEditCharCases[] = {
    {"ecNormal", ecNormal}, {"ecUpperCase", ecUpperCase}, {"ecLowerCase", ecLowerCase}};
constexpr TPublishedIdent kXPEditNumberTypes[] = {
    {"ntNone", ntNone}, {"ntUnsignedInt", ntUnsignedInt}, {"ntSignedInt", ntSignedInt}, {"ntFloat", ntFloat}};
constexpr TPublishedIdent kXPEditRadixes[] = {
    {"rdxBinary", rdxBinary}, {"rdxOctal", rdxOctal}, {"rdxDecimal", rdxDecimal}, {"rdxHexadecimal", rdxHexadecimal}};

namespace {
// The cast is unchecked. It relies on the property table being limited by IsInstanceOf to
// TCustomXPEdit objects.
TCustomXPEdit* AsEdit(TPersistent* p) { return static_cast<TCustomXPEdit*>(p); }
// A character property: a one-character string, or its code. It reads back
// as the character, empty for code 0.
char16_t ReadCharValue(TReader& r) {
  const TValueType type = r.NextValue();
  if (type == vaString || type == vaLString || type == vaWString || type == vaUTF8String) {
    // Only the first UTF-16 unit of the string is kept, since the property holds a single
    // char16_t.
    const std::u16string s = Utf8ToWide(r.ReadString());
    return s.empty() ? 0 : s[0];
  }
  return char16_t(r.ReadInteger());
}
std::string CharText(char16_t c) { return c ? WideToUtf8(std::u16string(1, c)) : std::string(); }
}  // namespace

void RegisterXPEditsFormClasses() {
  // Makes repeated calls harmless, so that the classes and tables are registered once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPEdit", [](TComponent* owner) -> TComponent* { return new TXPEdit(owner); });
  using P = TPersistent*;
  using R = TReader&;
  using E = TCustomXPEdit;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TCustomXPEdit>,
      {BoolField<&E::AutoSelect, &E::SetAutoSelect>("AutoSelect").Default("True"),
       BoolField<&E::AutoSize, &E::SetAutoSize>("AutoSize").Default("True"),
       IdentField<kXPEditBorderStyles, &E::BorderStyle, &E::SetBorderStyle>("BorderStyle").Default("bsSingle"),
       IdentField<kXPEditCharCases, &E::CharCase, &E::SetCharCase>("CharCase").Default("ecNormal"),
       // The edit keeps the colour only; the look's colours paint it.
       ColorField<&TControl::Color, &TControl::SetColor>("Color").Default("clWindow"),
       BoolField<&E::HideSelection, &E::SetHideSelection>("HideSelection").Default("True"),
       BoolField<&E::HotTrack, &E::SetHotTrack>("HotTrack").Default("False"),
       IntField<&E::MaxLength, &E::SetMaxLength>("MaxLength").Default("0"),
       IntField<&E::NumberPrecision, &E::SetNumberPrecision>("NumberPrecision").Default("3"),
       IdentField<kXPEditRadixes, &E::NumberRadix, &E::SetNumberRadix>("NumberRadix").Default("rdxDecimal"),
       IdentField<kXPEditNumberTypes, &E::NumberType, &E::SetNumberType>("NumberType").Default("ntNone"),
       BoolField<&E::OEMConvert, &E::SetOEMConvert>("OEMConvert").Default("False"),
       {{"PasswordChar", [](P p, R r) { AsEdit(p)->SetPasswordChar(ReadCharValue(r)); }},
        TPublishedGetter{"PasswordChar", [](P p) { return CharText(AsEdit(p)->PasswordChar()); }, ""}},
       BoolField<&E::ReadOnly, &E::SetReadOnly>("ReadOnly").Default("False"),
       BoolField<&E::Transparent, &E::SetTransparent>("Transparent").Default("False"),
       BoolField<&TControl::ParentColor, &TControl::SetParentColor>("ParentColor").Default("False"),
       BoolField<&TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop").Default("True")},
      {{"OnChange", [](P p, R r) { AsEdit(p)->OnChange = r.ReadMethod<TNotifyEvent>(); }}},
      {{"SelStart", [](P p) { return std::to_string(AsEdit(p)->SelStart()); }},
       {"SelLength", [](P p) { return std::to_string(AsEdit(p)->SelLength()); }}}));
  RegisterComponentClass("TXPSpinEdit", [](TComponent* owner) -> TComponent* { return new TXPSpinEdit(owner); });
  using S = TCustomXPSpinEdit;
  // Increment, MinValue and MaxValue are plain fields without a setter. Changing a bound does not
  // touch the text; the next CheckValue applies it.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TCustomXPSpinEdit>,
      {BoolField<&S::EditorEnabled, &S::SetEditorEnabled>("EditorEnabled").Default("True"),
       IntField<&S::Increment>("Increment").Default("1"), IntField<&S::MaxValue>("MaxValue").Default("0"),
       IntField<&S::MinValue>("MinValue").Default("0"), IntField<&S::Value, &S::SetValue>("Value").Default("0")}));
}

// The order of the captions is a contract with GetPopupMenu, which pairs its commands with these
// items by index, separators included. An item added here needs its entry there at the same place.
std::unique_ptr<TPopupMenu> NewXPEditContextMenu() {
  auto menu = std::make_unique<TPopupMenu>(nullptr);
  for (const char* caption : {"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"})
    menu->Items()->Add(NewItem(menu.get(), caption, nullptr));
  return menu;
}

void InitXPEditResources() {
  TEditResources& r = Resources();
  // The menu serves as the mark that everything is loaded. The constructors of the edits and of
  // their buttons call this, so all but the first call return here.
  if (r.menu) return;
  r.menu = NewXPEditContextMenu();
  for (int i = 0; i < 6; ++i) {
    r.glyphs[i] = std::make_unique<TBitmap>();
    // The bitmap is loaded from the module in which the resource is found, which need not be the
    // program itself.
    r.glyphs[i]->LoadFromResourceName(HINSTANCE(FindResourceModule(kGlyphNames[i], RT_BITMAP)), kGlyphNames[i]);
  }
}

TBitmap* GetComboButtonFaces() { return Resources().glyphs[kComboButton].get(); }
// The choice follows the look level at the time of the call, so a caller that keeps the pointer
// would miss a change of look.
TBitmap* GetComboArrowGlyph() { return Resources().glyphs[GetXPLookLevel() != 0 ? kXPCombo : kStdCombo].get(); }
TBitmap* GetEllipsisGlyph() { return Resources().glyphs[kEllipsis].get(); }
TBitmap* GetDirectoryGlyph() { return Resources().glyphs[kDirectory].get(); }
TBitmap* GetFileNameGlyph() { return Resources().glyphs[kFileName].get(); }

// Bitmaps and menu handed out earlier are invalid after this. An edit destroyed later finds an
// empty list and no hook, so its destructor does not unhook a second time.
void FreeXPEditResources() {
  TEditResources& r = Resources();
  if (r.hook) UnhookWindowsHookEx(r.hook);
  r.hook = 0;
  r.transparentEdits.clear();
  r.menu.reset();
  for (auto& g : r.glyphs) g.reset();
}

// ---- Construction.
TCustomXPEdit::TCustomXPEdit(TComponent* owner) : TXPCustomControl(owner) {
  InitXPEditResources();
  // The edit is not marked opaque, because a transparent one lets its parent show through.
  ControlStyle = (ControlStyle | csClickEvents | csDoubleClicks) & ~csOpaque;
  SetBounds(Left(), Top(), 121, 21);
  SetParentColor(false);
  Cursor = crDefault;
  SetTabStop(true);
  // In the classic look the frame is the window's own border, so no outer frame is drawn and one
  // pixel of inner spacing remains.
  if (GetXPLookLevel() == 0) outer_ = 0, inner_ = 1;
  // Arms the undo, so that the first change after construction is remembered.
  ClearUndo();
}

TCustomXPEdit::~TCustomXPEdit() {
  // An edit leaves the list before its memory goes, and the last one to leave takes the hook with
  // it.
  if (transparent_) {
    auto& list = Resources().transparentEdits;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty() && Resources().hook) UnhookWindowsHookEx(Resources().hook), Resources().hook = 0;
  }
}

void TCustomXPEdit::Loaded() {
  TXPCustomControl::Loaded();
  // Text that came from the form stream is the starting state, neither a modification nor
  // something to undo.
  ClearUndo();
}

// ---- Text.
std::string TCustomXPEdit::GetText() const { return WideToUtf8(GetTextW()); }
std::u16string TCustomXPEdit::GetTextW() const { return FromStored(text_); }

// With OEMConvert the stored text holds the OEM form, a character per byte;
// only text from outside is converted, so that stored text is never
// converted twice.
std::u16string TCustomXPEdit::ToStored(const std::u16string& s) const {
  if (!oemConvert_ || s.empty()) return s;
  // Room for two bytes per UTF-16 unit, as in double-byte code pages; the call's result then cuts
  // the buffer to the bytes written.
  std::string oem(s.size() * 2, '\0');
  oem.resize(
      size_t(WideCharToMultiByte(CP_OEMCP, 0, s.data(), int(s.size()), oem.data(), int(oem.size()), nullptr, nullptr)));
  std::u16string stored;
  // The cast to unsigned keeps bytes above 127 in the range 0 to 255. With code page 437, "é" is
  // byte 0x82 and is stored as 0x0082; a signed char would have become 0xFF82.
  for (char c : oem) stored.push_back(char16_t(static_cast<unsigned char>(c)));
  return stored;
}

std::u16string TCustomXPEdit::FromStored(const std::u16string& s) const {
  if (!oemConvert_ || s.empty()) return s;
  std::string oem;
  for (char16_t c : s) oem.push_back(char(c & 0xFF));
  // One wide character per byte is the most the conversion can need here; the result shrinks to
  // what was written.
  std::u16string wide(oem.size(), u'\0');
  wide.resize(size_t(MultiByteToWideChar(CP_OEMCP, 0, oem.data(), int(oem.size()), wide.data(), int(wide.size()))));
  return wide;
}

void TCustomXPEdit::SetOEMConvert(bool v) {
  if (v == oemConvert_) return;
  // The text is read while the old flag still tells how text_ is encoded. Read after the switch,
  // the stored characters would be decoded by the wrong rule.
  const std::u16string text = GetTextW();
  const bool armed = undoArmed_;
  undoArmed_ = false;  // the same text in another form: nothing to undo
  oemConvert_ = v;
  AssignTextW(ToStored(text));
  undoArmed_ = armed;
  Invalidate();
}

// Unlike SetTextW, this drops the undo text and the modified state, even when the new text equals
// the old.
void TCustomXPEdit::SetText(const std::string& value) {
  SetTextW(Utf8ToWide(value));
  ClearUndo();
}

// Setting the same text again sends no message, so caret, selection and OnChange are left alone.
// The comparison is made on the stored form, after conversion.
void TCustomXPEdit::SetTextW(const std::u16string& value) {
  const std::u16string before = text_;
  AssignTextW(ToStored(value));
  if (text_ == before) return;
  Perform(CM_TEXTCHANGED);
  Invalidate();
}

// Stores without telling anyone: repainting and Change are left to the caller, which lets the
// editing methods place the caret before they notify.
void TCustomXPEdit::AssignTextW(const std::u16string& s) {
  if (s == text_) return;
  // Only the first change after arming saves the old text. If "ab" becomes "abc" and then "abcd",
  // undo_ stays "ab", so a single Undo takes back the whole stretch of typing.
  if (undoArmed_) {
    undo_ = text_;
    undoArmed_ = false;
  }
  text_ = s;
  modified_ = true;
  // A shorter text may leave the old positions past its end, so they are brought back into range
  // before something indexes with them.
  caret_ = Clamp(caret_), anchor_ = Clamp(anchor_), selEnd_ = Clamp(selEnd_), scroll_ = Clamp(scroll_);
  RebuildDisplay();
}

// Caret, selection and scroll positions count characters of text_ but also index display_ when
// text is measured or drawn. The display therefore has to keep one character per stored character,
// masked or not.
void TCustomXPEdit::RebuildDisplay() {
  // The OEM form is shown as the text it stands for (one character per byte).
  display_ = passwordChar_ ? std::u16string(text_.size(), passwordChar_) : FromStored(text_);
}

void TCustomXPEdit::Clear() { AssignTextW(u""); }

// Makes the current text the new base: the next change saves it as the undo text.
void TCustomXPEdit::ClearUndo() {
  undo_.clear();
  modified_ = false;
  undoArmed_ = true;
}

void TCustomXPEdit::Undo() {
  if (!CanUndo()) return;
  // Armed before the assignment, so that the text being left becomes the new undo text. That makes
  // a second Undo bring it back.
  undoArmed_ = true;
  AssignTextW(std::u16string(undo_));  // a copy: the assignment overwrites the undo text
  // The assignment has used up the arming. Without arming again, the next typed change would not
  // be remembered and Undo would return to an older text.
  undoArmed_ = true;
  Perform(CM_TEXTCHANGED);
  SelectAll();
}

// changeLock_ is a counter, so nested silent updates work: OnChange stays quiet until the last one
// has released it.
void TCustomXPEdit::Change() {
  if (Loading() || changeLock_ > 0) return;
  if (OnChange) OnChange(this);
}

// ---- Measuring.
HDC TCustomXPEdit::MeasureDC() {
  HDC dc = Canvas()->Handle();
  SelectObject(dc, Canvas()->Font()->Handle());
  return dc;
}

// Answers 0 without a window, and for a count of zero or less, as when the caret lies left of the
// first visible character.
int TCustomXPEdit::RunWidth(int from, int count) {
  if (count <= 0 || !HandleAllocated()) return 0;
  SIZE size{};
  GetTextExtentPoint32W(MeasureDC(), display_.data() + from, count, &size);
  return int(size.cx);
}

// With partly set, a character counts once its left edge is inside the width; otherwise its right
// edge has to fit as well. For characters 10 pixels wide and a width of 25, the left edges 0, 10
// and 20 give 3, while the right edges 10 and 20 give 2.
int TCustomXPEdit::CountFitting(int start, int width, bool partly) {
  const int length = int(display_.size());
  int count = 0, used = 0;
  for (int p = start; p < length;) {
    const int n = std::min(kRun, length - p);
    const int w = RunWidth(p, n);
    // Whole blocks are taken while they fit; the block that crosses the limit is then examined
    // character by character, and the search ends there.
    if (used + w <= width) {
      used += w, count += n, p += n;
      continue;
    }
    // The extents are cumulative from the block's start: entry i is the right edge of character i,
    // and entry i - 1 its left edge.
    int extents[kRun];
    int fit = 0;
    SIZE size{};
    GetTextExtentExPointW(MeasureDC(), display_.data() + p, n, 0, &fit, extents, &size);
    for (int i = 0; i < n; ++i) {
      const int left = used + (i ? extents[i - 1] : 0), right = used + extents[i];
      if (partly ? left >= width : right > width) break;
      ++count;
    }
    break;
  }
  return count;
}

// Walks back from p to the smallest first character from which the text up to p still fits, which
// puts the caret near the right edge. With characters of 10 pixels, a width of 25 and p = 7,
// characters 6 and 5 fit and 4 would make 30, so the result is 5. If not even one character fits,
// p itself is returned.
int TCustomXPEdit::ScrollPosForCaret(int p) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(MeasureDC(), &metrics);
  // The same width SetScrollPos uses for fullyVisibleCount_. If the two differed, the position
  // found here could leave the caret out of view by SetCaretIndex's test.
  const int width = WidthOf(TextRect()) - int(metrics.tmOverhang);
  int s = p, used = 0;
  while (s > 0) {
    const int n = std::min(kRun, s), b = s - n;
    const int w = RunWidth(b, n);
    if (used + w <= width) {
      used += w, s = b;
      continue;
    }
    int extents[kRun];
    int fit = 0;
    SIZE size{};
    GetTextExtentExPointW(MeasureDC(), display_.data() + b, n, 0, &fit, extents, &size);
    for (int k = n - 1; k >= 0; --k) {
      // The block's width less the left edge of character k is the width from k to the block's
      // end.
      if (used + w - (k ? extents[k - 1] : 0) > width) break;
      s = b + k;
    }
    break;
  }
  return s;
}

// Takes a client x coordinate and returns the caret position nearest to it; d is the distance
// still to cover from the current character.
int TCustomXPEdit::CharIndexAt(int x) {
  const TRect area = TextRect();
  int d = x - area.left;
  // Left of the text the answer is one character back once the pointer is out by more than half
  // that character's width. This lets a selection drag scroll to the left.
  if (d < 0) {
    if (scroll_ == 0) return 0;
    const int w = RunWidth(scroll_ - 1, 1);
    return w / 2 < -d ? scroll_ - 1 : scroll_;
  }
  int p = scroll_;
  // Only characters on view can be hit, so a point far to the right gives the end of the visible
  // part.
  const int end = std::min(int(display_.size()), scroll_ + visibleCount_);
  while (p < end) {
    const int n = std::min(kRun, end - p);
    const int w = RunWidth(p, n);
    if (w < d) {
      d -= w, p += n;
      continue;
    }
    int extents[kRun];
    int fit = 0;
    SIZE size{};
    GetTextExtentExPointW(MeasureDC(), display_.data() + p, n, 0, &fit, extents, &size);
    for (int i = 0; i < n; ++i) {
      const int cw = extents[i] - (i ? extents[i - 1] : 0);
      // The left half of a character puts the caret before it, the right half after it. With
      // characters of 10 pixels, d = 14 passes the first, leaves 4 and returns index 1; d = 17
      // leaves 7, passes the second as well and returns 2.
      if (cw / 2 >= d) return p;
      d -= cw, ++p;
    }
    return p;
  }
  return p;
}

// ---- Caret, selection and scrolling.
void TCustomXPEdit::MoveCaret(int p) {
  p = Clamp(p);
  // While Shift is held or the mouse drags, anchor_ stays and selEnd_ follows the caret. The key
  // is asked for directly, so the key handlers need not pass it on.
  const bool extending = GetAsyncKeyState(VK_SHIFT) < 0 || mouseSelecting_;
  if (!extending) {
    if (SelLength()) Invalidate();
    anchor_ = selEnd_ = p;
  }
  // This test comes after the selection was collapsed, so that End pressed at the end of the text
  // still removes a selection.
  if (p == caret_) return UpdateCaret();
  if (extending) {
    selEnd_ = p;
    Invalidate();
  }
  SetCaretIndex(p);
}

// Ignores Shift, unlike MoveCaret. Editing depends on that: a capital is typed with Shift held,
// and MoveCaret would then select it instead of standing behind it.
void TCustomXPEdit::CollapseAt(int p) {
  if (SelLength()) Invalidate();
  anchor_ = selEnd_ = Clamp(p);
  SetCaretIndex(p);
}

// Moves the caret and scrolls only if it would be out of view. The selection is not touched;
// callers set anchor_ and selEnd_ themselves.
void TCustomXPEdit::SetCaretIndex(int p) {
  caret_ = Clamp(p);
  if (!HandleAllocated()) return;
  if (caret_ < scroll_) SetScrollPos(caret_);
  else if (caret_ > scroll_ + fullyVisibleCount_) SetScrollPos(ScrollPosForCaret(caret_));
  UpdateCaret();
}

// Also the way to refresh the two counts: callers pass the unchanged scroll_ after a change of
// text or font. visibleCount_ includes a character cut off at the right edge, for painting and hit
// testing; fullyVisibleCount_ excludes it and decides when the caret forces a scroll.
void TCustomXPEdit::SetScrollPos(int s) {
  scroll_ = Clamp(s);
  if (!HandleAllocated()) return;
  TEXTMETRICA metrics{};
  GetTextMetricsA(MeasureDC(), &metrics);
  const int width = WidthOf(TextRect());
  visibleCount_ = CountFitting(scroll_, width, true);
  fullyVisibleCount_ = CountFitting(scroll_, width - int(metrics.tmOverhang), false);
  Invalidate();
}

// Scrolls even if the caret is already on view, so that as much text as fits appears to its left.
void TCustomXPEdit::ScrollToCaret() {
  if (HandleAllocated()) SetScrollPos(ScrollPosForCaret(caret_));
  UpdateCaret();
}

void TCustomXPEdit::UpdateCaret() {
  if (!HandleAllocated()) return;
  const int x = outer_ + inner_ + RunWidth(scroll_, caret_ - scroll_), y = outer_ + inner_;
  // The system caret is shared by the thread's windows, so an edit without the focus must not move
  // it.
  if (Focused()) SetCaretPos(x, y);
  // The input method's composition window is kept at the caret, so that composed text appears
  // where it will be inserted.
  if (HIMC context = ImmGetContext(Handle())) {
    const COMPOSITIONFORM form{CFS_POINT, {x, y}, {}};
    ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(Handle(), context);
  }
}

void TCustomXPEdit::CreateEditCaret() {
  // A solid caret one pixel wide and as tall as the text area. It starts hidden, so it is placed
  // first and shown afterwards.
  CreateCaret(Handle(), 0, 1, int(TextRect().bottom - TextRect().top));
  UpdateCaret();
  ShowCaret(Handle());
}

void TCustomXPEdit::DestroyEditCaret() {
  HideCaret(Handle());
  DestroyCaret();
}

// If p is already the start, nothing happens and an existing selection keeps its length; otherwise
// the selection becomes empty.
void TCustomXPEdit::SetSelStart(int p) {
  p = Clamp(p);
  if (p == SelStart()) return;
  SetCaretIndex(p);
  if (SelLength()) Invalidate();
  anchor_ = selEnd_ = p;
  SetSelLength(0);
}

void TCustomXPEdit::SetSelLength(int n) {
  const int start = SelStart();
  // The length is limited to what follows the start: with 5 characters and start 3, a request for
  // 10 selects 2.
  n = std::clamp(n, 0, int(text_.size()) - start);
  if (n == SelLength()) return;
  // The anchor goes to the left end, whichever way the selection had been made. The caret does not
  // move.
  anchor_ = start;
  selEnd_ = start + n;
  Invalidate();
}

void TCustomXPEdit::SelectAll() {
  SetSelStart(0);
  SetSelLength(int(text_.size()));
  // The caret goes last, because SetSelStart may have moved it to 0; moving it this way keeps the
  // selection.
  SetCaretIndex(int(text_.size()));
}

// ---- Words.
int TCustomXPEdit::WordLeftPos() const {
  int p = caret_;
  while (p > 0 && !IsWordChar(text_[size_t(p - 1)])) --p;
  while (p > 0 && IsWordChar(text_[size_t(p - 1)])) --p;
  return p;
}

// The rest of the word is passed first, then the blanks, so the caret lands at the next word's
// start: in "ab  cd", 0 leads to 4.
int TCustomXPEdit::WordRightPos() const {
  const int length = int(text_.size());
  int p = caret_;
  while (p < length && IsWordChar(text_[size_t(p)])) ++p;
  while (p < length && !IsWordChar(text_[size_t(p)])) ++p;
  return p;
}

// A blank selects the word before it, or the next word if none comes before; the end of the text
// selects the last word. In "ab  cd", position 3 selects "ab". A text of blanks alone leaves the
// selection as it was.
void TCustomXPEdit::SelectWordAt(int p) {
  const int length = int(text_.size());
  p = Clamp(p);
  // -1 means that no word has been found; wordBefore leaves it so when only blanks precede the
  // position.
  int start = -1, end = -1;
  auto wordBefore = [&](int q) {
    while (q > 0 && !IsWordChar(text_[size_t(q - 1)])) --q;
    if (q == 0) return;
    end = q;
    while (q > 0 && IsWordChar(text_[size_t(q - 1)])) --q;
    start = q;
  };
  if (p == length) wordBefore(p);
  else if (IsWordChar(text_[size_t(p)])) {
    start = end = p;
    while (start > 0 && IsWordChar(text_[size_t(start - 1)])) --start;
    while (end < length && IsWordChar(text_[size_t(end)])) ++end;
  } else if (std::any_of(text_.begin(), text_.begin() + p, IsWordChar)) wordBefore(p);
  else {
    int q = p;
    while (q < length && !IsWordChar(text_[size_t(q)])) ++q;
    if (q < length) {
      start = end = q;
      while (end < length && IsWordChar(text_[size_t(end)])) ++end;
    }
  }
  if (start < 0) return;
  anchor_ = start;
  selEnd_ = end;
  SetCaretIndex(end);
  Invalidate();
}

// ---- Editing.
bool TCustomXPEdit::IsNumberChar(char16_t c) const {
  const int digits = kRadixBase[radix_];
  const char* const letters = kDigits;
  for (int i = 0; i < digits; ++i)
    if (c == char16_t(letters[i])) return true;
  if (radix_ == rdxHexadecimal && c >= u'a' && c <= u'f') return true;
  if ((numberType_ == ntSignedInt || numberType_ == ntFloat) && c == u'-') return true;
  return numberType_ == ntFloat && c == u'.';
}

// Replaces the selection. The new text is filtered, cut to the maximum length, put into its case
// and converted to the stored form, in that order.
void TCustomXPEdit::InsertText(const std::u16string& inserted) {
  if (readOnly_ || inserted.empty()) return;
  // While this is set, a CM_TEXTCHANGED does not throw the caret to the end of the text.
  internalEdit_ = true;
  const int start = SelStart();
  std::u16string s = text_;
  s.erase(size_t(start), size_t(SelLength()));
  // After this caret_ is the insertion point, which the insert below relies on; s has already lost
  // the selected part.
  CollapseAt(start);
  std::u16string t = inserted;
  // Runs backwards, so that erasing a character does not shift those still to be checked.
  for (size_t i = t.size(); i-- > 0;) {
    if (t[i] < 32) t[i] = kBlank;
    else if (numberType_ != ntNone && !IsNumberChar(t[i])) t.erase(i, 1);
  }
  // The limit covers the kept text and the new one: with a maximum of 5 and 2 characters kept,
  // "wxyz" is cut to "wxy". A text set by code may already exceed the limit, hence the lower bound
  // of 0. A maximum of 0 means no limit.
  if (maxLength_ > 0 && int(s.size() + t.size()) > maxLength_)
    t.resize(size_t(std::max(0, maxLength_ - int(s.size()))));
  t = ToStored(CaseAscii(t, charCase_));
  s.insert(size_t(caret_), t);
  AssignTextW(s);
  internalEdit_ = false;
  // If the caret stands at the left edge with nothing after it, the edit would look empty although
  // text may precede it, so it is scrolled back. Otherwise only the visible counts need to be
  // refreshed.
  if (caret_ == scroll_ && caret_ == int(display_.size())) ScrollToCaret();
  else SetScrollPos(scroll_);
  // t is in stored form by now, so its size is the right number of positions to advance.
  CollapseAt(caret_ + int(t.size()));
  Invalidate();
  Change();
}

void TCustomXPEdit::DeleteBefore(int n) {
  if (readOnly_ || caret_ == 0) return;
  n = std::min(n, caret_);
  // The caret moves first, because the erase that follows starts at the new caret position.
  CollapseAt(std::max(0, caret_ - n));
  std::u16string s = text_;
  s.erase(size_t(caret_), size_t(n));
  internalEdit_ = true;
  AssignTextW(s);
  internalEdit_ = false;
  // With the caret at the left edge the next characters to delete would be out of sight, so the
  // text is scrolled to show what precedes it.
  if (scroll_ == caret_) ScrollToCaret();
  else SetScrollPos(scroll_);
  Invalidate();
  Change();
}

void TCustomXPEdit::DeleteAfter(int n) {
  if (readOnly_) return;
  std::u16string s = text_;
  // erase stops at the end of the text by itself, so Delete at the end removes nothing and
  // AssignTextW sees no change.
  s.erase(size_t(caret_), size_t(n));
  internalEdit_ = true;
  AssignTextW(s);
  internalEdit_ = false;
  if (caret_ == scroll_ && caret_ == int(display_.size())) ScrollToCaret();
  else SetScrollPos(scroll_);
  Invalidate();
  Change();
}

void TCustomXPEdit::DeleteSelection() {
  if (readOnly_) return;
  // The length is read before the collapse, which sets it to zero.
  const int n = SelLength();
  CollapseAt(SelStart());
  DeleteAfter(n);
}

void TCustomXPEdit::CopyToClipboard() {
  // A masked text stays where it is; so does the clipboard for an empty selection.
  if (passwordChar_ || SelLength() == 0) return;
  // The selection is cut out in stored form and then converted, so that the clipboard receives
  // Unicode with OEMConvert as well.
  const std::u16string part = FromStored(text_.substr(size_t(SelStart()), size_t(SelLength())));
  if (!OpenClipboard(HandleAllocated() ? Handle() : 0)) return;
  EmptyClipboard();
  // One more character for the terminating zero, which c_str() supplies to the copy.
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(char16_t))) {
    auto* p = static_cast<char16_t*>(GlobalLock(block));
    std::memcpy(p, part.c_str(), (part.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    // On success the clipboard owns the block, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, block);
  }
  CloseClipboard();
}

void TCustomXPEdit::CutToClipboard() {
  // Nothing is copied from a masked text, so nothing may be taken from it.
  if (passwordChar_) return;
  // On a read-only edit this acts as a copy, since DeleteSelection then returns at once.
  CopyToClipboard();
  DeleteSelection();
}

void TCustomXPEdit::PasteFromClipboard() {
  std::u16string pasted;
  if (!OpenClipboard(HandleAllocated() ? Handle() : 0)) return;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    const auto* p = static_cast<const char16_t*>(GlobalLock(block));
    // Reading stops at the block's size even if no terminating zero was put in it.
    const size_t limit = GlobalSize(block) / sizeof(char16_t);
    if (p)
      for (size_t i = 0; i < limit && p[i]; ++i) pasted += p[i];
    GlobalUnlock(block);
  }
  CloseClipboard();
  // Inserted only after the clipboard is closed, because the insertion raises OnChange and a
  // handler may want to open the clipboard itself.
  InsertText(pasted);
}

// ---- Keys.
void TCustomXPEdit::KeyDown(WORD& key, TShiftState shift) {
  // The key is passed by reference and runs through the inherited handling first, so a key changed
  // there is seen changed below.
  TXPCustomControl::KeyDown(key, shift);
  // Only the three modifier keys are compared; mouse button bits in shift would otherwise spoil
  // the equality tests.
  const TShiftState keys = shift & (ssShift | ssAlt | ssCtrl);
  switch (key) {
    case VK_BACK:
      // Only Alt+Backspace is taken here. A plain Backspace arrives as character 8 in ProcessChar.
      if (keys == ssAlt) Undo();
      break;
    case VK_END: MoveCaret(int(text_.size())); break;
    case VK_HOME: MoveCaret(0); break;
    // Shift is not looked at here; MoveCaret finds it and extends the selection. It also catches a
    // step beyond either end of the text.
    case VK_LEFT: MoveCaret(keys & ssCtrl ? WordLeftPos() : caret_ - 1); break;
    case VK_RIGHT: MoveCaret(keys & ssCtrl ? WordRightPos() : caret_ + 1); break;
    case VK_INSERT:
      if (keys == ssShift) PasteFromClipboard();
      else if (keys == ssCtrl) CopyToClipboard();
      break;
    case VK_DELETE:
      // Acts without modifiers only; Ctrl+Delete and Alt+Delete do nothing here.
      if (keys == 0) {
        if (SelLength() > 0) DeleteSelection();
        else DeleteAfter(1);
      } else if (keys == ssShift) CutToClipboard();
      break;
    default: break;
  }
}

void TCustomXPEdit::KeyPress(char& key) {
  TXPCustomControl::KeyPress(key);
  // Zero means that an earlier handler consumed the key.
  if (key && keyLock_ == 0) ProcessChar(key);
}

void TCustomXPEdit::ProcessChar(char& key) {
  const auto c = static_cast<unsigned char>(key);
  // The ANSI code page is UTF-8 here: a character typed byte by byte is
  // taken once it is whole.
  std::u16string whole;
  if (c >= 0x80) {
    // A lead byte starts afresh and drops an unfinished sequence; a continuation byte without a
    // lead is ignored.
    if (Utf8Length(c)) pendingUtf8_.assign(1, char(c));
    else if (!pendingUtf8_.empty()) pendingUtf8_ += char(c);
    // "é" arrives as C3 and A9. After C3 one byte of two is pending, so the key is swallowed; A9
    // completes it and the code goes on with one character.
    if (pendingUtf8_.empty() || int(pendingUtf8_.size()) < Utf8Length(static_cast<unsigned char>(pendingUtf8_[0]))) {
      key = 0;
      return;
    }
    whole = Utf8ToWide(pendingUtf8_);
    pendingUtf8_.clear();
  } else {
    // An ASCII character ends an unfinished sequence, whose bytes are discarded.
    pendingUtf8_.clear();
    whole.assign(1, char16_t(c));
  }
  // An input-method result arrives whole; the characters its default
  // handling types after it only count down its length.
  if (imeBytes_ > 0) {
    // Counted in bytes of UTF-16, two per unit. A result of two units starts at 4: the first typed
    // character leaves 2 and is swallowed, the second reaches 0 and lets the stored result be
    // inserted below.
    imeBytes_ -= 2 * int(whole.size());
    if (imeBytes_ > 0) {
      key = 0;
      return;
    }
    imeBytes_ = 0;
  }
  if (!imeResult_.empty()) {
    // Taken out of the member before the insertion, so that an OnChange handler leading back here
    // does not insert it twice.
    const std::u16string result = std::move(imeResult_);
    imeResult_.clear();
    InsertText(result);
    key = 0;
    return;
  }
  if (c >= 0x80) {
    InsertText(whole);
    key = 0;
    return;
  }
  // Ctrl with a letter arrives as the letter's place in the alphabet: 3 is C, 22 is V, 24 is X and
  // 26 is Z. 8 is Backspace; the remaining codes below 32, such as Tab, Enter and Esc, insert
  // nothing.
  switch (c) {
    case 3: CopyToClipboard(); break;
    case 8:
      if (SelLength() > 0) DeleteSelection();
      else DeleteBefore(1);
      break;
    case 22: PasteFromClipboard(); break;
    case 24: CutToClipboard(); break;
    case 26: Undo(); break;
    default:
      if (c >= 32) InsertText(std::u16string(1, char16_t(c)));
      break;
  }
}

void TCustomXPEdit::ReadImeResult() {
  // An error answer leaves nothing pending.
  imeBytes_ = 0;
  imeResult_.clear();
  HIMC context = ImmGetContext(Handle());
  if (!context) return;
  // Without a buffer the call answers the size in bytes; a negative answer is an error and is
  // treated like an empty result.
  const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  if (bytes > 0) {
    std::u16string result(size_t(bytes) / 2, u'\0');
    const LONG read = ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), DWORD(bytes));
    if (read > 0) {
      result.resize(size_t(read) / 2);
      imeBytes_ = int(read);
      imeResult_ = result;
    }
  }
  ImmReleaseContext(Handle(), context);
}

// ---- Mouse.
void TCustomXPEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseDown(button, shift, x, y);
  // The right button takes the focus too, so that the menu's commands work on the edit that was
  // clicked.
  if ((button == mbLeft || button == mbRight) && !Focused() && HandleAllocated()) ::SetFocus(Handle());
  // The second press of a double click must not move the caret or start a drag, which would
  // disturb the word DblClick selects. A right click keeps the selection for the menu.
  if (button != mbLeft || (shift & ssDouble) || !Inside(TextRect(), {x, y})) return;
  // Runs before mouseSelecting_ is set, so a plain press starts a new selection here, while one
  // with Shift extends the old.
  MoveCaret(CharIndexAt(x));
  // Taking the focus runs the last control's exit handler, which may let
  // messages through; when the release was among them, no capture is taken,
  // or this box would keep every later click.
  if (GetKeyState(VK_LBUTTON) >= 0) return;
  SetCapture(Handle());
  mouseSelecting_ = true;
}

void TCustomXPEdit::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  if (mouseSelecting_) MoveCaret(CharIndexAt(x));
}

void TCustomXPEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (GetCapture() == Handle()) ReleaseCapture();
  // Cleared before the inherited handling, so that handlers see the drag as finished.
  mouseSelecting_ = false;
  TXPCustomControl::MouseUp(button, shift, x, y);
}

void TCustomXPEdit::DblClick() {
  TXPCustomControl::DblClick();
  POINT p{};
  // A double click carries no coordinates, so the pointer is asked for its present position.
  GetCursorPos(&p);
  const TPoint local = ScreenToClient({p.x, p.y});
  if (Inside(TextRect(), local)) SelectWordAt(CharIndexAt(local.x));
}

void TCustomXPEdit::UpdateCursor() {
  POINT p{};
  GetCursorPos(&p);
  // Outside the text area, as over a button, the arrow is shown instead of the text cursor.
  Cursor = Inside(TextRect(), ScreenToClient({p.x, p.y})) ? crIBeam : crDefault;
}

// A menu assigned to the edit wins. The default one is shared, so its items are bound to this edit
// anew on each request and stay bound to it until another edit asks.
TPopupMenu* TCustomXPEdit::GetPopupMenu() {
  if (PopupMenu()) return PopupMenu();
  TPopupMenu* menu = DefaultContextMenu();
  if (!menu) return nullptr;
  const bool selected = SelLength() > 0;
  // In the order of the captions in NewXPEditContextMenu; a null command stands for a separator.
  // Select All is disabled if all is selected, which covers an empty text, where 0 equals 0.
  const struct {
    bool enabled;
    void (TCustomXPEdit::*command)();
  } commands[] = {{CanUndo(), &TCustomXPEdit::Undo},
                  {false, nullptr},
                  {selected, &TCustomXPEdit::CutToClipboard},
                  {selected, &TCustomXPEdit::CopyToClipboard},
                  {bool(IsClipboardFormatAvailable(CF_TEXT)), &TCustomXPEdit::PasteFromClipboard},
                  {selected, &TCustomXPEdit::DeleteSelection},
                  {false, nullptr},
                  {SelLength() != int(text_.size()), &TCustomXPEdit::SelectAll}};
  TMenuItem* items = menu->Items();
  for (int i = 0; i < items->Count() && i < int(std::size(commands)); ++i) {
    if (!commands[i].command) continue;
    items->Items(i)->Enabled = commands[i].enabled;
    items->Items(i)->OnClick = [this, command = commands[i].command](TObject*) { (this->*command)(); };
  }
  return menu;
}

TPopupMenu* TCustomXPEdit::DefaultContextMenu() { return XPEditContextMenu(); }

// ---- Number modes.
long double TCustomXPEdit::GetNumberValue() const {
  const std::string text = WideToUtf8(GetTextW());
  switch (numberType_) {
    case ntUnsignedInt: {
      // Wraps as unsigned 64 bits and answers signed, as the writer's two's complement reads back.
      const int base = kRadixBase[radix_];
      uint64_t value = 0;
      for (char c : text) {
        const char upper = c >= 'a' && c <= 'z' ? char(c - 32) : c;
        const char* found = std::find(kDigits, kDigits + base, upper);
        value = value * uint64_t(base) + uint64_t(found == kDigits + base ? 0 : found - kDigits);
      }
      return static_cast<long double>(static_cast<int64_t>(value));
    }
    case ntSignedInt: {
      int64_t value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The whole text has to be a number. "12a" stops before the end and gives 0, as do an empty
      // text and an overflow.
      return error == std::errc() && end == text.data() + text.size() ? static_cast<long double>(value) : 0;
    }
    case ntFloat: {
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // Only finite numbers: "inf" and "nan" are not numbers an edit holds.
      return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0;
    }
    case ntNone: break;
  }
  return 0;
}

void TCustomXPEdit::SetNumberValue(long double value) {
  constexpr long double kMin = -9223372036854775808.0L, kMax = 18446744073709551615.0L;
  switch (numberType_) {
    case ntUnsignedInt: {
      // A negative value is written as its 64-bit two's complement.
      const long double v = std::isnan(value) ? 0 : std::nearbyint(std::clamp(value, kMin, kMax));
      // A negative value goes through the signed type, since a direct conversion to unsigned is
      // undefined. -1 in hexadecimal becomes sixteen F digits, which GetNumberValue reads back as
      // -1.
      const uint64_t bits = v < 0 ? static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
      const int base = kRadixBase[radix_];
      std::string digits;
      // The lowest digit comes first, so each is put in front: 31 in base 16 gives F, then 1F.
      // Zero yields no digits and is written as "0" below.
      for (uint64_t rest = bits; rest; rest /= uint64_t(base))
        digits.insert(digits.begin(), kDigits[rest % uint64_t(base)]);
      SetText(digits.empty() ? "0" : digits);
      return;
    }
    case ntSignedInt: {
      constexpr long double kTop = 9223372036854775807.0L;
      const long double v = std::isnan(value) ? 0 : std::nearbyint(std::clamp(value, kMin, kTop));
      SetText(std::to_string(static_cast<int64_t>(v)));
      return;
    }
    case ntFloat: {
      // The largest double has 309 digits before the point; with sign, point and at most 15
      // decimals that makes 326 characters.
      char buffer[400];
      const auto [end, error] =
          std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, precision_);
      SetText(error == std::errc() ? std::string(buffer, end) : "0");
      return;
    }
    case ntNone: return;
  }
}

void TCustomXPEdit::SetNumberPrecision(TPrecision v) {
  v = std::clamp(v, 0, 15);
  if (v == precision_) return;
  // While a form is loading its properties arrive one by one, so the text is left as streamed and
  // not converted between half-set modes.
  const bool convert = !Loading();
  const long double value = convert ? GetNumberValue() : 0;
  precision_ = v;
  if (convert) SetNumberValue(value);
}

void TCustomXPEdit::SetNumberRadix(TRadix v) {
  if (v == radix_) return;
  const bool convert = !Loading();
  // The value is read in the old radix and written in the new one: an unsigned "31" becomes "1F"
  // on the change from decimal to hexadecimal.
  const long double value = convert ? GetNumberValue() : 0;
  radix_ = v;
  // Signed and floating numbers are read and written in decimal only, so another radix forces the
  // unsigned type. SetNumberType keeps the same rule from the other side.
  if (v != rdxDecimal && numberType_ != ntNone) numberType_ = ntUnsignedInt;
  if (convert) SetNumberValue(value);
}

void TCustomXPEdit::SetNumberType(TNumberTypeEx v) {
  if (v == numberType_) return;
  const bool convert = !Loading();
  // Plain text has no numeric value and reads as 0, so leaving ntNone starts the number at zero. A
  // change to ntNone keeps the text, as SetNumberValue then does nothing.
  const long double value = convert ? GetNumberValue() : 0;
  numberType_ = v;
  if (v == ntSignedInt || v == ntFloat) radix_ = rdxDecimal;
  if (convert) SetNumberValue(value);
  NumberTypeChanged();
}

// ---- Properties.
void TCustomXPEdit::SetAutoSize(bool v) {
  autoSize_ = v;
  // Reuses the sizing in FontChanged instead of waiting for a real font change.
  if (v) Perform(CM_FONTCHANGED);
}
void TCustomXPEdit::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  // In the classic look the border is a window style, which CreateParams sets when a window is
  // made.
  if (HandleAllocated()) RecreateWnd();
}
void TCustomXPEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  // Works on the stored form directly, as only ASCII letters change. Returning to ecNormal does
  // not bring back the earlier case.
  AssignTextW(CaseAscii(text_, v));
}
void TCustomXPEdit::SetHideSelection(bool v) {
  hideSelection_ = v;
  Invalidate();
}
void TCustomXPEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  Invalidate();
}
void TCustomXPEdit::SetPasswordChar(char16_t v) {
  passwordChar_ = v;
  // A character of 0 takes the mask off. text_ stays as it is; only the displayed string is
  // rebuilt.
  RebuildDisplay();
  Invalidate();
}
void TCustomXPEdit::SetHotTrack(bool v) {
  hotTrack_ = v;
  HotTrackChanged(false);
}

void TCustomXPEdit::HotTrackChanged(bool hot) {
  // The underline is used by transparent edits alone.
  if (!transparent_ || !hotTrack_) return;
  const TFontStyles style = Font()->Style();
  Font()->SetStyle(hot ? style | fsUnderline : style & ~TFontStyles(fsUnderline));
}

void TCustomXPEdit::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  auto& r = Resources();
  if (value) {
    // The first transparent edit installs the hook for the current thread only, so no module
    // handle is needed.
    if (r.transparentEdits.empty() && !r.hook)
      r.hook = SetWindowsHookExA(WH_CALLWNDPROC, TransparentEditHook, 0, GetCurrentThreadId());
    r.transparentEdits.push_back(this);
  } else {
    r.transparentEdits.erase(std::remove(r.transparentEdits.begin(), r.transparentEdits.end(), this),
                             r.transparentEdits.end());
    if (r.transparentEdits.empty() && r.hook) UnhookWindowsHookEx(r.hook), r.hook = 0;
  }
  // The transparent style and the classic border are chosen in CreateParams, so a living window
  // has to be made anew.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomXPEdit::Invalidate() {
  if (transparent_ && HandleAllocated() && Parent() && Parent()->HandleAllocated()) {
    // What lies behind shows through: the parent repaints under the edit first.
    RECT r = ClientRect();
    // The client rectangle is mapped as its two corner points, hence the count of 2.
    MapWindowPoints(Handle(), Parent()->Handle(), reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(Parent()->Handle(), &r, 0);
  }
  TXPCustomControl::Invalidate();
}

// ---- Window and sizing.
void TCustomXPEdit::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  if (EditLookLevel() == 0 && borderStyle_ == bsSingle && !transparent_) {
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
  if (transparent_) params.ExStyle |= WS_EX_TRANSPARENT;
}

void TCustomXPEdit::CreateWnd() {
  TXPCustomControl::CreateWnd();
  // Caret and scroll position may have been set without a window, when nothing could be measured.
  // They are applied again now, and CM_FONTCHANGED settles height and text metrics.
  SetCaretIndex(caret_);
  SetScrollPos(scroll_);
  UpdateCaret();
  Perform(CM_FONTCHANGED);
}

int TCustomXPEdit::GetTextHeight() {
  TEXTMETRICA metrics{};
  GetTextMetricsA(MeasureDC(), &metrics);
  return int(metrics.tmHeight);
}

void TCustomXPEdit::FontChanged() {
  // Measuring and drawing use the canvas font, so it has to follow the control's font before the
  // height is taken.
  Canvas()->Font()->Assign(Font());
  if (!HandleAllocated()) return;
  textHeight_ = GetTextHeight();
  // In the classic look, with outer 0, inner 1 and text 13 pixels high, this is 2 + 13 + 2 = 17; a
  // sunken edge of 2 pixels on both sides makes it 21.
  int h = 2 * (outer_ + inner_) + textHeight_ + 2;
  if (EditLookLevel() == 0 && !transparent_ && borderStyle_ == bsSingle)
    h += Ctl3D() ? 2 * GetSystemMetrics(SM_CYEDGE) : 2;
  // Without AutoSize the edit still grows if the text would not fit, but it does not shrink.
  if (autoSize_ || Height() < h) SetHeight(h);
  SetScrollPos(scroll_);
  Invalidate();
}

TRect TCustomXPEdit::ClientRect() const {
  if (!HandleAllocated()) return TXPCustomControl::ClientRect();
  RECT r;
  GetClientRect(const_cast<TCustomXPEdit*>(this)->Handle(), &r);
  return r;
}

void TCustomXPEdit::GetTextRect(TRect& r) {
  r = ClientRect();
  const int inset = outer_ + inner_;
  r = TRect{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
  // Outside the classic look two pixels are kept free at the bottom. Paint covers them, since the
  // text output fills this rectangle only.
  if (EditLookLevel() != 0) r.bottom -= 2;
}

int TCustomXPEdit::GetContentWidth() {
  if (!HandleAllocated()) return Width();
  HDC dc = MeasureDC();
  SIZE size{};
  GetTextExtentPoint32W(dc, text_.data(), int(text_.size()), &size);
  int width = int(size.cx) + 2 * (outer_ + inner_);
  if (!text_.empty()) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // The last character's trailing space decides where the ink ends: a positive abcC is blank and
    // is taken off, while an abcC of -2 means the glyph sticks out and adds 2 pixels.
    ABC abc{};
    if ((metrics.tmPitchAndFamily & TMPF_TRUETYPE) && GetCharABCWidthsW(dc, text_.back(), text_.back(), &abc))
      width -= abc.abcC;
    else width += int(metrics.tmOverhang);
  }
  width += 2 * outer_;
  if (borderStyle_ != bsNone) width += 2 * inner_;
  return width;
}

// ---- Painting.
int TCustomXPEdit::GetThemeState() {
  if (!Enabled()) return ETS_DISABLED;
  if (readOnly_) return ETS_READONLY;
  if (Focused()) return ETS_FOCUSED;
  return hover_ ? ETS_HOT : ETS_NORMAL;
}

void TCustomXPEdit::Paint() {
  const int level = EditLookLevel();
  const bool readOnlyLook = readOnly_ && level != 0;
  // A hidden selection is not skipped but drawn in the plain colours, so DrawEditText needs no
  // case for it.
  const bool showSelection = Focused() || !hideSelection_;
  // A descendant may fix its own look level; if that differs from the library's, the classic
  // colours go with it.
  const TXPColorTable& colors = level == GetXPLookLevel() ? XPColors() : XPClassicColors();
  TColor back, border, text, selText, selBack;
  if (Enabled()) {
    back = readOnlyLook ? colors.XPDisabledColor : colors.XPWindowColor;
    border = kEditBorderColor;
    text = Font()->Color();
    GetThemeEditColors(true, readOnlyLook, back, text);
    selText = showSelection ? colors.XPSelectionTextColor : text;
    selBack = showSelection ? colors.XPSelectionColor : back;
  } else {
    text = colors.XPBorderColor;
    back = level != 0 ? colors.XPDisabledColor : colors.XPWindowColor;
    GetThemeEditColors(false, readOnlyLook, back, text);
    // Set after the theme has had its say on the text colour, so that a disabled edit's border
    // matches its text.
    border = text;
    selText = showSelection ? back : text;
    selBack = showSelection ? text : back;
  }
  TCanvas* c = Canvas();
  const HDC dc = c->Handle();
  if (!transparent_) {
    TRect r = ClientRect();
    TRect button;
    // The button area is left out of the background below, so that a button drawn by a child
    // control does not flicker.
    GetButtonRect(button);
    HRGN saved = 0;
    if (level == 2) {
      const TThemedElementDetails details =
          TThemeServices::GetElementDetails(TThemedElement::teEdit, EP_EDITTEXT, GetThemeState());
      // The parent's background goes first, to show wherever the themed edit has transparent
      // parts.
      ThemeServices().DrawParentBackground(Handle(), dc, &details, true);
      SaveAndClipRegion(dc, button, saved, true);
      ThemeServices().DrawElement(dc, details, r);
      RestoreClipRegion(dc, saved);
    } else {
      c->Brush()->SetColor(borderStyle_ == bsSingle ? border : back);
      // Each ring shrinks r by one pixel per side, so the inner rings that follow continue where
      // the outer ones ended.
      for (int i = 0; i < outer_; ++i) c->FrameRect(r), r = TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      SaveAndClipRegion(dc, button, saved, true);
      c->Brush()->SetColor(back);
      for (int i = 0; i < inner_; ++i) c->FrameRect(r), r = TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      const int bottom = ClientHeight() - outer_ - inner_;
      // The strip below the text area, which the text output does not reach outside the classic
      // look.
      c->FillRect(TRect{outer_, bottom - 2, ClientWidth() - outer_, bottom});
      RestoreClipRegion(dc, saved);
    }
  }
  DrawEditText(TextRect(), back, border, selText, selBack, text);
}

void TCustomXPEdit::DrawEditText(const TRect& r, TColor backColor, TColor, TColor selTextColor, TColor selBackColor,
                                 TColor textColor) {
  const HDC dc = Canvas()->Handle();
  SelectObject(dc, Canvas()->Font()->Handle());
  const int length = int(display_.size());
  const int end = std::min(length, scroll_ + visibleCount_);
  int x = r.left;
  TColor fore = textColor, ground = backColor;
  bool clear = transparent_;
  // Draws characters b to e in one state and moves x to their right end, so calls have to run from
  // left to right without gaps.
  auto segment = [&](int b, int e, bool selected) {
    fore = selected ? selTextColor : textColor;
    ground = selected ? selBackColor : backColor;
    clear = selected ? transparent_ && hideSelection_ && !Focused() : transparent_;
    // Drawing starts one character early and is clipped to the segment. For b = 5, character 4 is
    // placed left of x and shows only the part hanging over into the segment, so slanted glyphs
    // are not cut where the colours change.
    const int a = std::max(b - 1, 0);
    const int right = std::min(x + RunWidth(b, e - b), int(r.right));
    RECT clip{x, r.top, right, r.bottom};
    SetTextColor(dc, ColorToRGB(fore));
    SetBkColor(dc, ColorToRGB(ground));
    SetBkMode(dc, clear ? TRANSPARENT : OPAQUE);
    ExtTextOutW(dc, x - RunWidth(a, b - a), r.top, ETO_CLIPPED | (clear ? 0 : ETO_OPAQUE), &clip, display_.data() + a,
                UINT(e - a), nullptr);
    x = right;
  };
  const int selStart = SelStart(), selEnd = SelStart() + SelLength();
  // The selection matters only if it meets the visible part. The line then falls into at most
  // three segments: before, selected and after.
  if (SelLength() > 0 && selStart < end && selEnd > scroll_) {
    if (selStart > scroll_) segment(scroll_, selStart, false);
    const int selectedEnd = std::min(selEnd, end);
    segment(std::max(scroll_, selStart), selectedEnd, true);
    if (selectedEnd < end) segment(selectedEnd, end, false);
  } else segment(scroll_, end, false);
  // If the text ends on view, the space behind it is plain. If it runs on beyond the edge, the
  // colours of the last segment continue.
  if (end >= length) {
    fore = textColor, ground = backColor, clear = transparent_;
  }
  if (x < r.right) {
    // The last character is drawn again, clipped to the remaining space, which fills the
    // background and keeps its overhang. With an empty text the count is 0 and only the rectangle
    // is filled.
    const int a = end > 0 ? end - 1 : 0;
    RECT clip{x, r.top, r.right, r.bottom};
    SetTextColor(dc, ColorToRGB(fore));
    SetBkColor(dc, ColorToRGB(ground));
    SetBkMode(dc, clear ? TRANSPARENT : OPAQUE);
    ExtTextOutW(dc, x - RunWidth(a, end - a), r.top, ETO_CLIPPED | (clear ? 0 : ETO_OPAQUE), &clip, display_.data() + a,
                UINT(end - a), nullptr);
  }
}

// ---- Messages.
void TCustomXPEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE:
      TXPCustomControl::Dispatch(m);
      // A new width changes how many characters fit, so the scroll position is worked out again
      // from the caret.
      ScrollToCaret();
      return;
    case WM_SETFOCUS:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      // The form's exit and enter events ran before this (an exit check's
      // box, a SetFocus back): an edit the focus has left again takes no caret.
      if (Focused()) CreateEditCaret();
      return;
    case WM_KILLFOCUS:
      // The caret goes before the inherited handling, which can run handlers that give the focus
      // to another control.
      DestroyEditCaret();
      TXPCustomControl::Dispatch(m);
      Invalidate();
      return;
    case WM_SETTEXT:
      SetText(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      m.Result = 1;
      return;
    case WM_GETTEXT: {
      // Never beyond the caller's buffer; a buffer of no size gets nothing.
      const std::string text = GetText();
      m.Result = 0;
      if (m.WParam == 0 || !m.LParam) return;
      // One byte is kept for the terminating zero: for "hello" and a buffer of 4, "hel" is copied
      // and 3 returned.
      const size_t n = std::min(text.size(), size_t(m.WParam) - 1);
      std::memcpy(reinterpret_cast<char*>(m.LParam), text.data(), n);
      reinterpret_cast<char*>(m.LParam)[n] = 0;
      m.Result = LRESULT(n);
      return;
    }
    case WM_IME_COMPOSITION:
      // Read before the default handling, which types the result character by character;
      // ProcessChar needs the stored length to count those characters down.
      if (m.LParam & GCS_RESULTSTR) ReadImeResult();
      TXPCustomControl::Dispatch(m);
      return;
    case WM_IME_NOTIFY:
      // The input method gets the edit's font, so that text being composed looks like the text
      // around it.
      if (m.WParam == IMN_SETOPENSTATUS || m.WParam == IMN_SETCOMPOSITIONWINDOW)
        if (HIMC context = ImmGetContext(Handle())) {
          LOGFONTA font{};
          GetObjectA(Font()->Handle(), sizeof font, &font);
          ImmSetCompositionFontA(context, &font);
          ImmReleaseContext(Handle(), context);
        }
      TXPCustomControl::Dispatch(m);
      return;
    // Counts UTF-8 bytes, not characters, to match what WM_GETTEXT copies.
    case WM_GETTEXTLENGTH: m.Result = LRESULT(GetText().size()); return;
    case WM_ERASEBKGND:
      if (transparent_ && !(ComponentState() & csDesigning)) DrawParentBackground(this, HDC(m.WParam), nullptr);
      m.Result = 1;
      return;
    case WM_CANCELMODE:
      TXPCustomControl::Dispatch(m);
      CancelMouseSelection();
      return;
    case WM_SETCURSOR:
      TXPCustomControl::Dispatch(m);
      if (!(ComponentState() & csDesigning)) UpdateCursor();
      return;
    case WM_GETDLGCODE:
      TXPCustomControl::Dispatch(m);
      // Keeps the arrow keys and characters for the edit; dialog navigation would otherwise take
      // them.
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      return;
    case CM_CTL3DCHANGED:
      // The classic frame is the window's own border, which a new window takes.
      TXPCustomControl::Dispatch(m);
      if (HandleAllocated()) RecreateWnd();
      return;
    case CM_FONTCHANGED:
      TXPCustomControl::Dispatch(m);
      FontChanged();
      return;
    case CM_TEXTCHANGED:
      TXPCustomControl::Dispatch(m);
      // The editing methods place the caret and call Change themselves. Without this test the
      // caret would jump to the end.
      if (internalEdit_) return;
      SetScrollPos(0);
      CollapseAt(int(text_.size()));
      Change();
      return;
    case CM_ENTER:
      // With the left button down the focus comes from a click, which sets the caret itself, so
      // the text is not selected.
      if (autoSelect_ && !(ControlState & csLButtonDown)) SelectAll();
      else ScrollToCaret();
      TXPCustomControl::Dispatch(m);
      return;
    case CM_MOUSEENTER:
      TXPCustomControl::Dispatch(m);
      hover_ = true;
      HotTrackChanged(true);
      // Only the themed look has a hot state to show.
      if (GetXPLookLevel() == 2) Invalidate();
      return;
    case CM_MOUSELEAVE:
      TXPCustomControl::Dispatch(m);
      hover_ = false;
      HotTrackChanged(false);
      if (GetXPLookLevel() == 2) Invalidate();
      return;
    default: TXPCustomControl::Dispatch(m);
  }
}

// ---- The spin edit.
TBaseXPSpinEdit::TBaseXPSpinEdit(TComponent* owner) : TCustomXPEdit(owner) {
  ControlStyle &= ~csSetCaption;
  upDown_ = new TXPUpDown(this);
  upDown_->SetKind(udkVertical);
  upDown_->SetWidth(19);
  upDown_->SetParent(this);
  // Aligned to the right within the area AdjustClientRect leaves, so that it sits inside the
  // frame.
  upDown_->SetAlign(alRight);
  // The up-down's steps do nothing while the edit is read-only.
  upDown_->OnUpClick = [this](TObject*) {
    if (!ReadOnly()) UpClick();
  };
  upDown_->OnDownClick = [this](TObject*) {
    if (!ReadOnly()) DownClick();
  };
}

bool TBaseXPSpinEdit::IsValidChar(char key) {
  const auto c = static_cast<unsigned char>(key);
  // Signs, the point, digits and control codes pass, except Enter (13). Letters, blanks and bytes
  // above 127 are refused.
  const bool valid = key == '+' || key == '-' || key == '.' || (key >= '0' && key <= '9') || (c < 32 && c != 13);
  if (!valid) return false;
  // Without the editor only the editing keys pass (Ctrl+C, Ctrl+V, Ctrl+X).
  return editorEnabled_ || (c < 32 && c != 8);
}

void TBaseXPSpinEdit::KeyDown(WORD& key, TShiftState shift) {
  // The arrow keys go through the up-down, so that its handlers' read-only test covers them too.
  if (key == VK_UP) upDown_->ClickUp();
  else if (key == VK_DOWN) upDown_->ClickDown();
  TCustomXPEdit::KeyDown(key, shift);
}

void TBaseXPSpinEdit::KeyPress(char& key) {
  if (!IsValidChar(key)) {
    // A refused key is cleared and does not reach the inherited handling.
    key = 0;
    return;
  }
  TCustomXPEdit::KeyPress(key);
}

void TBaseXPSpinEdit::UpdateUpDownVisibility() {
  // With the pointer on the up-down, the edit itself no longer counts as hovered. Without the
  // second test the up-down would vanish as soon as the pointer reached it.
  const bool over = Hover() || TControl::MouseControl() == upDown_;
  upDown_->SetVisible(!Transparent() || (ComponentState() & csDesigning) || Focused() || over);
}

void TBaseXPSpinEdit::SetTransparent(bool value) {
  TCustomXPEdit::SetTransparent(value);
  if (HandleAllocated()) UpdateUpDownVisibility();
}

void TBaseXPSpinEdit::AdjustClientRect(TRect& r) {
  const int outer = OuterWidth();
  r = TRect{r.left + outer, r.top + outer, r.right - outer, r.bottom - outer};
}

void TBaseXPSpinEdit::GetButtonRect(TRect& r) {
  r = TRect{upDown_->Left(), upDown_->Top(), upDown_->Left() + upDown_->Width(), upDown_->Top() + upDown_->Height()};
}

void TBaseXPSpinEdit::GetTextRect(TRect& r) {
  TCustomXPEdit::GetTextRect(r);
  // The text gets the full width while the up-down is hidden, so the area changes with its
  // visibility.
  if (upDown_->Visible()) r.right -= upDown_->Width();
}

void TCustomXPEdit::PaintSpacingLeftOf(int x) {
  TCanvas* c = Canvas();
  c->Pen()->SetColor(Enabled() ? XPColors().XPWindowColor : XPColors().XPDisabledColor);
  // Fills the inner spacing beside a button, column by column: for x = 100 and an inner width of
  // 2, columns 99 and 98. LineTo leaves out its end point, so the outer frame below is not
  // touched.
  for (int i = 0; i < InnerWidth(); ++i) {
    c->MoveTo(x - 1 - i, OuterWidth());
    c->LineTo(x - 1 - i, ClientHeight() - OuterWidth());
  }
}

int TBaseXPSpinEdit::GetContentWidth() {
  return TCustomXPEdit::GetContentWidth() + (upDown_->Visible() ? upDown_->Width() : 0);
}

void TBaseXPSpinEdit::Paint() {
  // Visibility is settled before the text is drawn, because the text area depends on it.
  if (Transparent()) UpdateUpDownVisibility();
  else {
    PaintSpacingLeftOf(upDown_->Left());
  }
  TCustomXPEdit::Paint();
}

void TBaseXPSpinEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEWHEEL:
      // One step per message, whatever the delta.
      if (short(HIWORD(m.WParam)) > 0) upDown_->ClickUp();
      else if (short(HIWORD(m.WParam)) < 0) upDown_->ClickDown();
      m.Result = 1;
      return;
    case WM_CUT:
    case WM_PASTE:
      // Cut and paste messages would bypass KeyPress and its character check, so they are tested
      // here.
      if (EditorEnabled() && !ReadOnly()) TCustomXPEdit::Dispatch(m);
      return;
    case CM_TEXTCHANGED:
      // The value is brought into range before OnChange is raised. A correction sends this message
      // once more, and the chain ends there because the value is then within bounds. Typing sends
      // no such message, so "1" can stand on the way to "15" with a minimum of 10.
      CheckValue();
      TCustomXPEdit::Dispatch(m);
      return;
    case CM_EXIT:
      // OnExit still sees the text as typed.
      TCustomXPEdit::Dispatch(m);
      CheckValue();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TCustomXPEdit::Dispatch(m);
      UpdateUpDownVisibility();
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TCustomXPEdit::Dispatch(m);
      upDown_->SetEnabled(Enabled());
      return;
    default: TCustomXPEdit::Dispatch(m);
  }
}

int TCustomXPSpinEdit::Value() const {
  const std::string text = Trim(GetText());
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text that is empty, not wholly a number or too large for an int counts as MinValue.
  return text.empty() || error != std::errc() || end != text.data() + text.size() ? MinValue : value;
}

int64_t TCustomXPSpinEdit::ClampValue(int64_t v) const {
  // Both bounds at 0 mean no limit. Otherwise, with 1 and 10, a value of 15 gives 10 and -3 gives
  // 1.
  if (MinValue == 0 && MaxValue == 0) return v;
  if (v < MinValue) return MinValue;
  return v > MaxValue ? MaxValue : v;
}

void TCustomXPSpinEdit::SetValue(int64_t value) {
  // Limited to the int range as well, also when no bounds are set, since Value reads the text back
  // as an int.
  const int64_t v =
      std::clamp<int64_t>(ClampValue(value), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (value != Value()) SetText(std::to_string(v));
}

void TCustomXPSpinEdit::CheckValue() { SetValue(ClampValue(Value())); }
// Added in 64 bits, so that a step from the largest int does not overflow before SetValue limits
// it.
void TCustomXPSpinEdit::UpClick() { SetValue(int64_t(Value()) + Increment); }
void TCustomXPSpinEdit::DownClick() { SetValue(int64_t(Value()) - Increment); }

// ---- The button edit.
TXPEditButton::TXPEditButton(TComponent* owner) : TSpeedButton(owner) {
  // A button draws from the shared bitmaps, so it makes sure that they are loaded.
  InitXPEditResources();
  SetWidth(19);
}

// The numbers serve both as the part state in the themed look and, less one, as the face's place
// in the bitmap strip, so their order is fixed. Disabled wins over pressed, and pressed over
// hovered.
int TXPEditButton::GetButtonStateIndex() const {
  if (!const_cast<TXPEditButton*>(this)->Enabled()) return 4;
  if (State() == bsDown) return 3;
  return hover_ ? 2 : 1;
}

void TXPEditButton::Paint() {
  // The edit draws its button, so an edit class can change the look without a button class of its
  // own. Under another kind of parent nothing is drawn.
  if (auto* edit = dynamic_cast<TXPCustomButtonEdit*>(Parent())) edit->DrawButtonFace(this);
}

void TXPEditButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      TSpeedButton::Dispatch(m);
      // The click gives the focus to the edit, so that typing goes on there after the button was
      // used.
      if (auto* edit = dynamic_cast<TWinControl*>(Parent()); edit && edit->CanFocus()) edit->SetFocus();
      Invalidate();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // Set before the inherited handling, so that whatever this triggers already sees the new
      // state.
      hover_ = m.Msg == CM_MOUSEENTER;
      TSpeedButton::Dispatch(m);
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TSpeedButton::Dispatch(m);
      Invalidate();
      return;
    default: TSpeedButton::Dispatch(m);
  }
}

TXPCustomButtonEdit::TXPCustomButtonEdit(TComponent* owner)
    : TXPCustomButtonEdit(owner, [](TComponent* edit) { return new TXPEditButton(edit); }) {}

// The button comes from a function passed in, because a virtual call in a constructor would not
// reach the descendant's override.
TXPCustomButtonEdit::TXPCustomButtonEdit(TComponent* owner, TXPEditButton* (*makeButton)(TComponent* edit))
    : TCustomXPEdit(owner) {
  SetWidth(145);
  button_ = makeButton(this);
  button_->SetParent(this);
  button_->SetAlign(alRight);
  button_->OnClick = [this](TObject*) { ButtonClicked(); };
}

// An assigned OnButtonClick replaces ButtonClick; the two do not both run.
void TXPCustomButtonEdit::ButtonClicked() {
  if (OnButtonClick) OnButtonClick(button_);
  else ButtonClick();
}

void TXPCustomButtonEdit::ClickButton() {
  // Tests the property, not the visibility, so the keyboard still works a button that a
  // transparent edit has hidden for the moment.
  if (showButton_) button_->Click();
}

void TXPCustomButtonEdit::SetShowButton(bool v) {
  if (showButton_ == v) return;
  showButton_ = v;
  UpdateButtonVisibility();
  Invalidate();
}

bool TXPCustomButtonEdit::CanShowButton(TXPEditButton* button, bool show) {
  const bool over = Hover() || TControl::MouseControl() == button;
  const bool can = show && (!Transparent() || (ComponentState() & csDesigning) || Focused() || over);
  // The design-time flag follows the result too, so that a button switched off does not stay
  // visible in the designer.
  if (can) button->ControlStyle &= ~csNoDesignVisible;
  else button->ControlStyle |= csNoDesignVisible;
  return can;
}

void TXPCustomButtonEdit::UpdateButtonVisibility() { button_->SetVisible(CanShowButton(button_, showButton_)); }

void TXPCustomButtonEdit::SetTransparent(bool value) {
  TCustomXPEdit::SetTransparent(value);
  if (HandleAllocated()) UpdateButtonVisibility();
}

void TXPCustomButtonEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomXPEdit::KeyDown(key, shift);
  // Tested after the inherited handling, so a handler that cleared the key stops the click. The
  // key is then cleared so that it does nothing further.
  if (key == VK_RETURN && (shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
    ClickButton();
    key = 0;
  }
}

void TXPCustomButtonEdit::AdjustClientRect(TRect& r) {
  const int outer = OuterWidth();
  r = TRect{r.left + outer, r.top + outer, r.right - outer, r.bottom - outer};
}

void TXPCustomButtonEdit::GetButtonRect(TRect& r) {
  if (!showButton_) return TCustomXPEdit::GetButtonRect(r);
  r = TRect{button_->Left(), button_->Top(), button_->Left() + button_->Width(), button_->Top() + button_->Height()};
}

void TXPCustomButtonEdit::GetTextRect(TRect& r) {
  TCustomXPEdit::GetTextRect(r);
  // Narrowed also while a transparent edit hides its button, so the text stays put.
  if (showButton_) r.right -= button_->Width() - InnerWidth() + 1;
}

int TXPCustomButtonEdit::GetContentWidth() {
  return TCustomXPEdit::GetContentWidth() + (button_->Visible() ? button_->Width() : 0);
}

void TXPCustomButtonEdit::Paint() {
  if (Transparent()) UpdateButtonVisibility();
  else {
    PaintSpacingLeftOf(button_->Left());
  }
  TCustomXPEdit::Paint();
}

void TXPCustomButtonEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_WANTSPECIALKEY:
      TCustomXPEdit::Dispatch(m);
      // Claims Ctrl+Enter before the form treats Enter as a dialog key, so that it reaches
      // KeyDown.
      if (m.WParam == VK_RETURN && (GetKeyState(VK_CONTROL) < 0)) m.Result = 1;
      return;
    case CM_ENABLEDCHANGED:
      TCustomXPEdit::Dispatch(m);
      button_->SetEnabled(Enabled());
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TCustomXPEdit::Dispatch(m);
      UpdateButtonVisibility();
      Invalidate();
      return;
    default: TCustomXPEdit::Dispatch(m);
  }
}

void TXPCustomButtonEdit::DrawButtonFace(TXPEditButton* button) {
  TCanvas* c = button->Canvas();
  TRect r{0, 0, button->Width(), button->Height()};
  const int state = button->GetButtonStateIndex();
  switch (GetXPLookLevel()) {
    case 0: {
      // A copy, because DFCS_ADJUSTRECT shrinks the rectangle passed in, while the glyph is
      // centred in the full one.
      RECT face{r.left, r.top, r.right, r.bottom};
      UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
      if (!button->Enabled()) flags |= DFCS_INACTIVE;
      if (button->Hover()) flags |= DFCS_HOT;
      if (button->State() == bsDown) flags |= DFCS_PUSHED;
      DrawFrameControl(c->Handle(), &face, DFC_BUTTON, flags);
      break;
    }
    case 1: {
      // The faces lie one below the other, 16 pixels each: state 3 uses rows 32 to 47.
      const int top = (state - 1) * 16;
      DrawBitmapNineGrid(r, TRect{3, 3, 12, 13}, TRect{0, top, 15, top + 16}, false, GetComboButtonFaces()->Handle(),
                         c->Handle());
      break;
    }
    default: {
      // Composed off screen, since erasing the arrow reads pixels back and rewrites them; the
      // finished face then appears in one step.
      TBitmap face(r.right, r.bottom);
      TCanvas* fc = face.Canvas();
      // Under the part's transparent corners: the edit's own background.
      fc->Brush()->SetColor(Enabled() ? Color() : XPColors().XPDisabledColor);
      fc->FillRect(r);
      const TThemedElementDetails details =
          TThemeServices::GetElementDetails(TThemedElement::teComboBox, CP_DROPDOWNBUTTON, state);
      ThemeServices().DrawElement(fc->Handle(), details, r);
      // The themed part is a combo box button with an arrow of its own, which has to go before the
      // edit's glyph is drawn. The two-pixel margin keeps the border out of it.
      EraseThemeArrow(fc, TRect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
      BitBlt(c->Handle(), 0, 0, r.right, r.bottom, fc->Handle(), 0, 0, SRCCOPY);
    }
  }
  DrawButtonGlyph(button, r);
}

void TXPCustomButtonEdit::DrawButtonGlyph(TXPEditButton* button, const TRect& r) {
  TBitmap* glyph = GetButtonGlyph();
  if (!glyph || glyph->Empty()) return;
  // The bitmap holds two pictures side by side: the left half for an enabled edit, the right half
  // for a disabled one.
  const int w = glyph->Width() / 2, h = glyph->Height();
  int x = (r.left + r.right - w) / 2, y = (r.top + r.bottom - h) / 2;
  // The classic face sinks when pressed, and the glyph moves with it by one pixel.
  if (GetXPLookLevel() == 0 && button->State() == bsDown) ++x, ++y;
  const int frame = Enabled() ? 0 : w;
  // The pixel at the bottom left gives the colour that is left out, so a glyph has to keep that
  // corner as background.
  TransparentBlt(button->Canvas()->Handle(), x, y, w, h, glyph->Canvas()->Handle(), frame, 0, w, h,
                 UINT(ColorToRGB(glyph->Canvas()->Pixels(0, h - 1))));
}

namespace {
bool SimilarColors(TColor a, TColor b) {
  BYTE ha, sa, la, hb, sb, lb;
  RGBToHSL(a, ha, sa, la);
  RGBToHSL(b, hb, sb, lb);
  // A colour without saturation has no meaningful hue, so it is set to 0 for the comparison.
  if (sa == 0) ha = 0;
  if (sb == 0) hb = 0;
  const auto near = [](int x, int y, int limit) { return std::abs(x - y) < limit; };
  // Two near greys are compared by lightness alone. The limits are exclusive: a difference of 30
  // passes, 31 does not.
  if (sa < 8 && sb < 8 && near(la, lb, 31)) return true;
  // Close to black or to white the eye sees no hue, so the other components are ignored.
  if ((la < 8 && lb < 8) || (la > 240 && lb > 240)) return true;
  return near(ha, hb, 31) && near(la, lb, 31) && near(sa, sb, 41);
}
}  // namespace

// Works row by row: it passes the pixels like the one it starts from, takes the next run of
// similar colour as part of the arrow, and paints over it if face follows before the right edge.
// With face up to column 6, arrow in 7 to 10 and face from 11, columns 7 to 10 get a gradient from
// pixel 6 to pixel 11.
void EraseThemeArrow(TCanvas* canvas, const TRect& r) {
  const auto pixel = [canvas](int x, int y) { return TColor(canvas->Pixels(x, y)); };
  for (int y = r.top; y < r.bottom; ++y) {
    int x = r.left;
    while (x < r.right - 1) {
      const TColor reference = pixel(x, y);
      while (x < r.right && SimilarColors(pixel(x, y), reference)) ++x;
      if (x >= r.right) break;
      // A pixel is similar to itself, so the loop above has moved at least one step and start - 1
      // stays inside the row.
      const int start = x;
      const TColor runColor = pixel(start, y);
      while (x < r.right && SimilarColors(pixel(x, y), runColor)) ++x;
      // A run that reaches the right edge has no face behind it to blend into, so it is left as it
      // is.
      if (x >= r.right) break;
      // The run is repainted from the face left of it to the face at its end.
      GradientFillRect(canvas, TRect{start, y, x, y + 1}, pixel(start - 1, y), true, pixel(x, y));
    }
  }
}
