// The themed edit under injected keys and mouse: undo, words, selection,
// filtering of inserted text, the clipboard, number modes, the windowed
// text protocol, sizing and the frame at each look.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "ClientHolder.h"
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinCaret.h"
#include "WinClipboard.h"
#include "WinIme.h"
#include "WinInject.h"
#include "WinLook.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "XPEdits2.h"

namespace xp_edits2_tests {
namespace {
// Drives a live edit and spin edit on a shown form with injected keys, text, mouse moves and input
// method results, then checks text, selection, clipboard, windowed messages and pixels. The
// fixture's constructor sets the starting text, hooks the change counter, shows the form and
// focuses the edit. Injected input takes effect when messages are processed, so helpers inject
// first and pump afterwards, and a test that injects by itself has to pump too. Table-driven tests
// build a fresh form per row. The clipboard, the look and the edit's built-in popup menu are
// shared by the whole process, so tests set the state they depend on first.
void Pump() { Application().ProcessMessages(); }
using controls_test::TLook;

// The form is initialised first because the edit takes it as its owner, and the destructor deletes
// the form alone. The change handler captures this, so a fixture must stay where it was built and
// not be copied.
struct TEditForm {
  TForm* form = new TForm(nullptr);
  TXPEdit* edit = new TXPEdit(form);
  int changes = 0;
  explicit TEditForm(const std::string& text = "") {
    form->SetClientSize(200, 60);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 121, 21);
    edit->SetText(text);
    // Hooked after the starting text is set, so changes counts only what the test itself does.
    edit->OnChange = [this](TObject*) { ++changes; };
    form->Show();
    edit->SetFocus();
    Pump();
  }
  ~TEditForm() {
    delete form;
    ClearInjected();
  }
  // All strokes are queued before the single pump, so with times above 1 they are handled in one
  // batch.
  void Keys(int key, DWORD modifiers = 0, int times = 1) {
    for (int i = 0; i < times; ++i) InjectKeyStroke(key, modifiers);
    Pump();
  }
  void Type(const char* text) {
    InjectText(text);
    Pump();
  }
  // Puts the selection start and the caret at the same p, so that a following Shift+arrow extends
  // from p.
  void Caret(int p) {
    edit->SetSelStart(p);
    edit->MoveCaret(p);
  }
};

// A failed ASSERT here leaves only this helper; the calling test runs on with the old clipboard
// contents.
void PutOnClipboard(const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  // The size is in bytes and includes the terminating null: "before" has 6 characters and takes (6
  // + 1) * 2 = 14 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(block);
  // After a successful call the system owns the block, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}
// Answers an empty string both when the clipboard cannot be opened and when it holds no Unicode
// text. The handle stays the clipboard's property, so the text is copied out before closing and
// nothing is freed.
std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(0)) return text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const char16_t*>(GlobalLock(block));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}
}  // namespace

TEST(XPEdit, UndoTogglesBetweenTheTypedTextAndTheTextBefore) {
  TEditForm f;
  f.Type("abc");
  EXPECT_EQ(f.edit->Text(), "abc");
  EXPECT_TRUE(f.edit->CanUndo());
  // The three letters were typed one by one, yet one undo takes them all back.
  f.Keys('Z', MK_CONTROL);
  EXPECT_EQ(f.edit->Text(), "");
  // A second undo swaps the two texts again and so works as a redo. The text that comes back is
  // selected whole, hence start 0 and length 3.
  f.Keys('Z', MK_CONTROL);
  EXPECT_EQ(f.edit->Text(), "abc");
  EXPECT_EQ(f.edit->SelStart(), 0);
  EXPECT_EQ(f.edit->SelLength(), 3);
  // Alt+Backspace undoes as well.
  f.Keys(VK_BACK, kInjectAlt);
  EXPECT_EQ(f.edit->Text(), "");
}

// Each row presses the key twice. Left from 4 in "ab cd" stops at 3, the start of the word it is
// in, then at 0. Right from 0 in "ab  cd" passes both blanks to 4, then goes to the end at 6. In "
// ab" the second step finds no further word and ends at 0.
TEST(XPEdit, CtrlArrowsMoveByWords) {
  const struct {
    const char* text;
    int from, key;
    int first, second;
  } cases[] = {{"ab cd", 4, VK_LEFT, 3, 0}, {"ab  cd", 0, VK_RIGHT, 4, 6}, {"  ab", 4, VK_LEFT, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TEditForm f(c.text);
    f.Caret(c.from);
    f.Keys(c.key, MK_CONTROL);
    EXPECT_EQ(f.edit->CaretPos(), c.first);
    f.Keys(c.key, MK_CONTROL);
    EXPECT_EQ(f.edit->CaretPos(), c.second);
  }
}

TEST(XPEdit, ShiftArrowsExtendFromTheAnchorAndAnArrowCollapses) {
  TEditForm f("abcdef");
  f.Caret(1);
  // The anchor stays at 1 while the caret goes to 4, which gives a selection of 3.
  f.Keys(VK_RIGHT, MK_SHIFT, 3);
  EXPECT_EQ(f.edit->SelStart(), 1);
  EXPECT_EQ(f.edit->SelLength(), 3);
  EXPECT_EQ(f.edit->SelAnchor(), 1);
  // The plain arrow moves on from the caret, 4 to 3, and drops the selection; it does not jump to
  // the selection's start at 1.
  f.Keys(VK_LEFT);
  EXPECT_EQ(f.edit->CaretPos(), 3);
  EXPECT_EQ(f.edit->SelLength(), 0);
  // The collapse also moved the anchor to 3, so Shift+Home selects from 0 to 3.
  f.Keys(VK_HOME, MK_SHIFT);
  EXPECT_EQ(f.edit->SelStart(), 0);
  EXPECT_EQ(f.edit->SelLength(), 3);
}

// On a blank the word before wins: position 3 in "ab  cd" is the second blank and gives "ab". With
// no word before, the next one is taken, as in "  cd" at 0. A position past the end, 5 in "ab cd",
// takes the last word, and a text of blanks selects nothing.
TEST(XPEdit, SelectWordAtTakesTheWordUnderOrBeside) {
  const struct {
    const char* text;
    int at, start, length;
  } cases[] = {{"ab  cd", 3, 0, 2}, {"  cd", 0, 2, 2}, {"ab cd", 4, 3, 2}, {"ab cd", 5, 3, 2}, {"   ", 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
    TEditForm f(c.text);
    // Starting from 0 gives the row of blanks a known selection start to be compared with.
    f.Caret(0);
    f.edit->SelectWordAt(c.at);
    EXPECT_EQ(f.edit->SelStart(), c.start);
    EXPECT_EQ(f.edit->SelLength(), c.length);
  }
}

TEST(XPEdit, ADoubleClickOnTheSecondBlankSelectsTheWordBefore) {
  TEditForm f("ab  cd");
  f.Caret(6);
  // Hit testing picks position 3 at the middle of the second blank's left half.
  int x = f.edit->TextRect().left;
  while (f.edit->CharIndexAt(x) < 3) ++x;
  // x is the first pixel that hit testing answers with 3, and the click lands one pixel further
  // in. Both clicks are queued at the same point before the pump, so they count as a double click.
  InjectClick(f.edit->Handle(), x + 1, 8);
  InjectClick(f.edit->Handle(), x + 1, 8);
  Pump();
  EXPECT_EQ(f.edit->SelStart(), 0);
  EXPECT_EQ(f.edit->SelLength(), 2);
}

// Typed rows arrive as single characters, the others through Ctrl+V, and both are filtered: "1g2F"
// loses only the g. A line break becomes two blanks, one for each of its characters. With a limit
// of 5, "abcd" has room for just the x of "xyz"; with a limit of 3 nothing goes in, but the text
// already there is not cut.
TEST(XPEdit, InsertedTextIsFilteredCutAndCased) {
  const struct {
    const char* name;
    TNumberTypeEx type;
    TRadix radix;
    int maxLength;
    const char* before;
    bool typed;
    std::u16string inserted;
    const char* after;
  } cases[] = {
      {"hex typed", ntUnsignedInt, rdxHexadecimal, 0, "", true, u"1g2F", "12F"},
      {"signed pasted", ntSignedInt, rdxDecimal, 0, "", false, u"-5", "-5"},
      {"signed pasted point", ntSignedInt, rdxDecimal, 0, "", false, u"1.5", "15"},
      {"float pasted", ntFloat, rdxDecimal, 0, "", false, u"-1.5e", "-1.5"},
      {"binary typed", ntUnsignedInt, rdxBinary, 0, "", true, u"10201", "1001"},
      {"line break", ntNone, rdxDecimal, 0, "", false, u"a\r\nb", "a  b"},
      {"max length", ntNone, rdxDecimal, 5, "abcd", false, u"xyz", "abcdx"},
      {"max length reached", ntNone, rdxDecimal, 3, "abcd", false, u"x", "abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEditForm f(c.before);
    // A new type or radix can rewrite the text, so the starting text is set again after both. The
    // limit comes last so that a row can start beyond it, as "abcd" does with a limit of 3.
    f.edit->SetNumberType(c.type);
    f.edit->SetNumberRadix(c.radix);
    f.edit->SetText(c.before);
    f.edit->SetMaxLength(c.maxLength);
    // The byte count serves as a caret position only because the starting texts are plain ASCII.
    f.edit->MoveCaret(int(std::strlen(c.before)));
    if (c.typed) f.Type(WideToUtf8(c.inserted).c_str());
    else {
      PutOnClipboard(c.inserted);
      f.Keys('V', MK_CONTROL);
    }
    EXPECT_EQ(f.edit->Text(), c.after);
  }
}

TEST(XPEdit, ADeletedSelectionStaysDeletedWhenNothingMayBeInserted) {
  TEditForm f("abcd");
  // The limit lies below the 4 characters present. Typing first deletes the selected "d", and the
  // 3 that remain still exceed 2, so the x is refused. The deletion stands and raises one change.
  f.edit->SetMaxLength(2);
  f.edit->SetSelStart(3);
  f.edit->SetSelLength(1);
  f.Type("x");
  EXPECT_EQ(f.edit->Text(), "abc");
  EXPECT_EQ(f.changes, 1);
}

TEST(XPEdit, UpperCaseChangesTheAsciiLettersOnly) {
  TEditForm f("");
  f.edit->SetCharCase(ecUpperCase);
  // The two bytes are one letter, é in UTF-8, which has an upper case form but must come through
  // as it is.
  f.Type("ab\xC3\xA9");
  EXPECT_EQ(f.edit->Text(), "AB\xC3\xA9");
  // Setting the case converts the text already in the edit, not just what is typed later.
  f.edit->SetCharCase(ecLowerCase);
  EXPECT_EQ(f.edit->Text(), "ab\xC3\xA9");
}

TEST(XPEdit, APasswordEditsCopyAndCutLeaveClipboardAndText) {
  TEditForm f("secret");
  f.edit->SetPasswordChar(u'*');
  EXPECT_EQ(f.edit->DisplayText(), u"******");
  // Known contents show that copy and cut neither replace the clipboard nor empty it.
  PutOnClipboard(u"before");
  f.edit->SelectAll();
  for (int key : {'C', 'X'}) {
    f.Keys(key, MK_CONTROL);
    EXPECT_EQ(ClipboardText(), u"before");
    EXPECT_EQ(f.edit->Text(), "secret");
  }
  // Called directly as well, so that the refusal is shown not to depend on the key handling.
  f.edit->CutToClipboard();
  EXPECT_EQ(f.edit->Text(), "secret");
  // The menu's Copy is offered for a selection all the same.
  EXPECT_TRUE(f.edit->GetPopupMenu()->Items()->Items(3)->Enabled);
}

// Covers the older key pairs too: Ctrl+Insert copies and Shift+Insert pastes. Cutting "hello "
// leaves the caret at 0, which is why the paste puts the original text together again.
TEST(XPEdit, CopyAndCutPutTheSelectionOnTheClipboard) {
  TEditForm f("hello world");
  f.edit->SetSelStart(6);
  f.edit->SetSelLength(5);
  f.Keys(VK_INSERT, MK_CONTROL);
  EXPECT_EQ(ClipboardText(), u"world");
  f.edit->SetSelStart(0);
  f.edit->SetSelLength(6);
  f.Keys('X', MK_CONTROL);
  EXPECT_EQ(ClipboardText(), u"hello ");
  EXPECT_EQ(f.edit->Text(), "world");
  f.Keys(VK_INSERT, MK_SHIFT);
  EXPECT_EQ(f.edit->Text(), "hello world");
}

TEST(XPEdit, EachEditingOperationRaisesChangeEvenWhenNothingChanged) {
  TEditForm f("ab");
  f.Caret(2);
  // The caret is at the end, so Delete removes nothing, but the operation still counts as a
  // change.
  f.Keys(VK_DELETE);
  EXPECT_EQ(f.edit->Text(), "ab");
  EXPECT_EQ(f.changes, 1);
  f.Keys(VK_BACK);
  EXPECT_EQ(f.edit->Text(), "a");
  EXPECT_EQ(f.changes, 2);
  f.edit->SetReadOnly(true);
  f.Keys(VK_BACK);
  f.Type("x");
  EXPECT_EQ(f.edit->Text(), "a");
  EXPECT_EQ(f.changes, 2) << "a read-only edit does nothing";
}

TEST(XPEdit, UndoIsOfferedUntilTextIsSetByCode) {
  TEditForm f;
  // GetPopupMenu refreshes the enabled states of the items, so it is called again before each
  // later look at this one. The item itself stays the same object between the calls.
  TMenuItem* undo = f.edit->GetPopupMenu()->Items()->Items(0);
  EXPECT_FALSE(undo->Enabled);
  f.Type("x");
  f.edit->GetPopupMenu();
  EXPECT_TRUE(undo->Enabled);
  f.edit->SetText("y");
  f.edit->GetPopupMenu();
  EXPECT_FALSE(undo->Enabled);
  EXPECT_FALSE(f.edit->CanUndo());
}

TEST(XPEdit, DraggingLeftOfTheTextScrollsOneCharacterPerMove) {
  TEditForm f(std::string(60, 'm'));
  f.Caret(60);
  const int scrolled = f.edit->ScrollPos();
  // The loop below scrolls back three times, one character each; starting above 3 keeps it from
  // reaching 0, where the scroll position could not fall further.
  ASSERT_GT(scrolled, 3);
  const HWND w = f.edit->Handle();
  InjectMouseMove(w, 20, 8);
  InjectButton(VK_LBUTTON, true);
  Pump();
  EXPECT_TRUE(f.edit->MouseSelecting());
  for (int i = 1; i <= 3; ++i) {
    // The mouse is left of the window, at -21, -22 and -23, with the button still held. Scroll
    // position and caret each fall by one per move: from 45 they would go to 44, 43 and 42.
    InjectMouseMove(w, -20 - i, 8);
    Pump();
    EXPECT_EQ(f.edit->ScrollPos(), scrolled - i);
    EXPECT_EQ(f.edit->CaretPos(), scrolled - i);
  }
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_FALSE(f.edit->MouseSelecting());
  EXPECT_GT(f.edit->SelLength(), 0);
}

TEST(XPEdit, PositionsFromOutsideAreClamped) {
  TEditForm f("abc");
  f.edit->SetSelStart(10);
  EXPECT_EQ(f.edit->SelStart(), 3);
  f.edit->SetSelStart(-4);
  EXPECT_EQ(f.edit->SelStart(), 0);
  // The start was just clamped to 0, so a length of 99 is cut to the 3 characters there are.
  f.edit->SetSelLength(99);
  EXPECT_EQ(f.edit->SelLength(), 3);
  // Shorter text must pull caret and anchor in with it, or both would point past the end.
  f.edit->SetText("a");
  EXPECT_LE(f.edit->CaretPos(), 1);
  EXPECT_LE(f.edit->SelAnchor(), 1);
}

// Unsigned values are shown as 64-bit two's complement, so -1 in hexadecimal is sixteen F and
// reads back as -1. Infinities give the same digits as -1 and as the smallest 64-bit integer, and
// NaN gives 0. A value of 2.5 rounds to 2, not 3. A float keeps three decimals, so 1.23456 reads
// back as the 1.235 that is shown.
TEST(XPEdit, NumberValuesInEachMode) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  const struct {
    TNumberTypeEx type;
    TRadix radix;
    long double value;
    const char* text;
    long double readBack;
  } cases[] = {
      {ntUnsignedInt, rdxHexadecimal, 255, "FF", 255},
      {ntUnsignedInt, rdxHexadecimal, -1, "FFFFFFFFFFFFFFFF", -1},
      {ntUnsignedInt, rdxBinary, 5, "101", 5},
      {ntUnsignedInt, rdxOctal, 0, "0", 0},
      {ntUnsignedInt, rdxDecimal, nan, "0", 0},
      {ntUnsignedInt, rdxHexadecimal, inf, "FFFFFFFFFFFFFFFF", -1},
      {ntUnsignedInt, rdxHexadecimal, -inf, "8000000000000000", -9223372036854775807.0L - 1},
      {ntSignedInt, rdxDecimal, -42.4L, "-42", -42},
      {ntSignedInt, rdxDecimal, 2.5L, "2", 2},
      {ntFloat, rdxDecimal, 1.23456L, "1.235", 1.235L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TEditForm f;
    f.edit->SetNumberType(c.type);
    f.edit->SetNumberRadix(c.radix);
    f.edit->SetNumberValue(c.value);
    EXPECT_EQ(f.edit->Text(), c.text);
    EXPECT_NEAR(double(f.edit->GetNumberValue()), double(c.readBack), 1e-9);
  }
}

TEST(XPEdit, ChangingTheRadixReformatsTheNumber) {
  TEditForm f;
  f.edit->SetNumberType(ntSignedInt);
  f.edit->SetText("255");
  // A radix other than decimal goes with the unsigned type, so the signed type set before gives
  // way to it.
  f.edit->SetNumberRadix(rdxHexadecimal);
  EXPECT_EQ(f.edit->NumberType(), ntUnsignedInt);
  EXPECT_EQ(f.edit->Text(), "FF");
  f.edit->SetText("x1");  // not a digit: counts as 0
  // The x takes a digit's place with the value 0, so "x1" is 0 * 16 + 1 = 1.
  EXPECT_EQ(double(f.edit->GetNumberValue()), 1.0);
  // The float type forces the radix back to decimal, and the value 1 read from "x1" is written out
  // anew with three decimals.
  f.edit->SetNumberType(ntFloat);
  EXPECT_EQ(f.edit->NumberRadix(), rdxDecimal);
  EXPECT_EQ(f.edit->Text(), "1.000");
  // The whole text has to be a finite number: "1.5x" reads as 0, not as 1.5.
  for (const char* notANumber : {"nan", "inf", "1.5x", ""}) {
    f.edit->SetText(notANumber);
    EXPECT_EQ(double(f.edit->GetNumberValue()), 0.0) << notANumber;
  }
}

TEST(XPEdit, TheWindowedTextProtocolStaysInTheBuffer) {
  TEditForm f("abcdef");
  const HWND w = f.edit->Handle();
  char buffer[8];
  // Filled with a marker so that any byte written beyond the given size shows.
  std::memset(buffer, 'Q', sizeof buffer);
  EXPECT_EQ(SendMessageA(w, WM_GETTEXT, 0, LPARAM(buffer)), 0);
  EXPECT_EQ(buffer[0], 'Q') << "a buffer of no size gets nothing";
  // The size of 3 includes the terminating null: two characters are copied and counted, the null
  // goes to index 2 and index 3 keeps its marker.
  EXPECT_EQ(SendMessageA(w, WM_GETTEXT, 3, LPARAM(buffer)), 2);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(buffer[3], 'Q');
  EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 6);
  SendMessageA(w, WM_SETTEXT, 0, LPARAM("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(f.edit->StoredText(), u"\u00e9t\u00e9");
  // The length is in UTF-8 bytes, 2 + 1 + 2 = 5, though the edit stores three characters.
  EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 5);
}

TEST(XPEdit, ModifiedComparesWithTheSavedCopy) {
  TEditForm f("a");
  f.Caret(1);
  f.edit->ClearModified();
  EXPECT_FALSE(f.edit->GetModified());
  f.Type("b");
  EXPECT_TRUE(f.edit->GetModified());
  EXPECT_EQ(SendMessageA(f.edit->Handle(), XPM_MODIFIED, kXPGetModified, 0), 1);
  // The text is "a" again, equal to the saved copy, so the edit counts as unmodified; a flag set
  // on the first keystroke would still be on.
  f.Keys(VK_BACK);
  EXPECT_FALSE(f.edit->GetModified());
}

TEST(XPEdit, AutoSizeFollowsTheFontAtEachLook) {
  // At look 0 the window's own border: sunken with Ctl3D (taken from the form), else a line.
  const struct {
    int level;
    bool ctl3D;
    int height;
    DWORD exStyle, style;
  } cases[] = {{1, true, 21, 0, 0}, {0, true, 21, WS_EX_CLIENTEDGE, 0}, {0, false, 19, 0, WS_BORDER}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.ctl3D ? " sunken" : " flat"));
    // Declared before the form so that it is destroyed after it: the form lives entirely under the
    // chosen look.
    TLook look(c.level);
    TEditForm f;
    f.form->SetCtl3D(c.ctl3D);
    EXPECT_EQ(f.edit->Ctl3D(), c.ctl3D);
    EXPECT_EQ(DWORD(GetWindowLongA(f.edit->Handle(), GWL_EXSTYLE)) & WS_EX_CLIENTEDGE, c.exStyle);
    EXPECT_EQ(DWORD(GetWindowLongA(f.edit->Handle(), GWL_STYLE)) & WS_BORDER, c.style);
    // A font whose tmHeight is 13, as an 8-point Tahoma has.
    bool found = false;
    // The font height that gives a tmHeight of 13 depends on the font in use, so heights are tried
    // in turn. The expected heights hold for 13 alone: 13 + 8 = 21 at look 1 and with the sunken
    // border, 13 + 6 = 19 with the line.
    for (int height = -8; height >= -16; --height) {
      f.edit->Font()->SetHeight(height);
      Pump();
      HDC dc = GetDC(f.edit->Handle());
      SelectObject(dc, f.edit->Font()->Handle());
      TEXTMETRICA m{};
      GetTextMetricsA(dc, &m);
      ReleaseDC(f.edit->Handle(), dc);
      if ((found = m.tmHeight == 13)) break;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(f.edit->Height(), c.height);
    f.edit->SetAutoSize(false);
    f.edit->SetHeight(40);
    // Setting the height it already has need not count as a change, so the font message is also
    // sent by hand. Without auto size the 40 must survive it.
    f.edit->Font()->SetHeight(f.edit->Font()->Height());
    f.edit->Perform(CM_FONTCHANGED);
    EXPECT_EQ(f.edit->Height(), 40) << "only raised to the minimum";
  }
}

TEST(XPEdit, TheFrameAtLookOneIsTheBorderColourAroundWhite) {
  TLook look(1);
  TEditForm f("text");
  auto* readOnly = new TXPEdit(f.form);
  readOnly->SetParent(f.form);
  readOnly->SetBounds(10, 35, 121, 21);
  readOnly->SetReadOnly(true);
  Pump();
  TBitmap* b = controls_test::NewBitmap(200, 60);
  // Painted at 0, 0, so form coordinates are also the bitmap's.
  f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
  controls_test::WritePng(*b, "xpedit_look1.png");
  EXPECT_EQ(controls_test::PixelAt(*b, 10, 10), RGB(127, 157, 185));
  // The edit starts at 10, 10 and measures 121 by 21, so its last pixel is 10 + 121 - 1 = 130
  // across and 10 + 21 - 1 = 30 down.
  EXPECT_EQ(controls_test::PixelAt(*b, 130, 30), RGB(127, 157, 185));
  EXPECT_EQ(controls_test::PixelAt(*b, 12, 12), RGB(255, 255, 255));
  // A point inside the read-only edit, near its right end; its ground differs from the white of
  // the editable one.
  EXPECT_EQ(controls_test::PixelAt(*b, 128, 37), RGB(241, 241, 237));
  delete b;
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
TEST(XPEdit, TheCaretStandsAfterTheTypedTextAsHighAsTheTextArea) {
  TLook look(1);
  TEditForm f;
  f.Type("abc");
  RECT caret{};
  ASSERT_TRUE(CaretVisible(&caret));
  HDC dc = GetDC(f.edit->Handle());
  // Measured with the edit's own font, as a fresh device context starts with the system font and
  // would give another width.
  SelectObject(dc, f.edit->Font()->Handle());
  SIZE size{};
  GetTextExtentPoint32W(dc, u"abc", 3, &size);
  ReleaseDC(f.edit->Handle(), dc);
  EXPECT_EQ(caret.left, 3 + size.cx);
  EXPECT_EQ(caret.right - caret.left, 1);
  EXPECT_EQ(caret.top, 3);
  EXPECT_EQ(caret.bottom, f.edit->TextRect().bottom);
  const std::string path = (std::filesystem::current_path() / "xpedit_caret.png").string();
  ASSERT_TRUE(WriteWindowPng(f.edit->Handle(), path.c_str()));
  // Losing the focus must take the caret away.
  f.edit->Perform(WM_KILLFOCUS);
  EXPECT_FALSE(CaretVisible(&caret));
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
TEST(XPEdit, ATransparentHotTrackingEditUnderlinesWhileTheMouseIsOver) {
  TEditForm f("hot");
  f.edit->SetTransparent(true);
  f.edit->SetHotTrack(true);
  Pump();
  ASSERT_TRUE(f.edit->HandleAllocated());
  InjectMouseMove(f.edit->Handle(), 20, 8);
  Pump();
  EXPECT_TRUE(f.edit->Hover());
  EXPECT_TRUE(f.edit->Font()->Style() & fsUnderline);
  // This point of the form lies outside the edit, which ends at 130, 30, so the hover and its
  // underline must go.
  InjectMouseMove(f.form->Handle(), 190, 55);
  Pump();
  EXPECT_FALSE(f.edit->Hover());
  EXPECT_FALSE(f.edit->Font()->Style() & fsUnderline);
  // An opaque edit keeps its font.
  f.edit->SetTransparent(false);
  InjectMouseMove(f.edit->Handle(), 20, 8);
  Pump();
  EXPECT_FALSE(f.edit->Font()->Style() & fsUnderline);
}

TEST(XPEdit, TheParentShowsThroughATransparentEdit) {
  TLook look(1);
  TEditForm f("see through");
  f.form->SetColor(clGreen);
  f.edit->SetTransparent(true);
  Pump();
  TBitmap* b = controls_test::NewBitmap(200, 60);
  f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
  controls_test::WritePng(*b, "xpedit_transparent.png");
  EXPECT_EQ(controls_test::PixelAt(*b, 128, 12), ColorToRGB(clGreen)) << "no ground of its own";
  // The same corner carries the border colour when the edit is opaque.
  EXPECT_EQ(controls_test::PixelAt(*b, 10, 10), ColorToRGB(clGreen)) << "no frame";
  delete b;
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
TEST(XPEdit, AnOemEditHoldsTheOemFormAndAnswersTheText) {
  TEditForm f;
  f.edit->SetOEMConvert(true);
  f.edit->SetText(
      "\xC3\xA9\xE2\x82\xAC"
      "x");  // é, €, x: the euro sign has no place in the OEM page
  // é is the single byte 0x82 in the OEM page and the euro sign becomes a question mark. Text()
  // converts the stored form back, so the euro is lost there as well.
  EXPECT_EQ(f.edit->StoredText(), u"\x82?x");
  EXPECT_EQ(f.edit->Text(), "\xC3\xA9?x");
  EXPECT_EQ(f.edit->DisplayText(), u"\u00e9?x");
  f.edit->MoveCaret(3);
  f.Type("\xC3\xBC");  // ü
  EXPECT_EQ(f.edit->StoredText(), u"\x82?x\x81");
  EXPECT_EQ(f.edit->Text(), "\xC3\xA9?x\xC3\xBC");
  // Back to wide text: the text stays what it was.
  f.edit->SetOEMConvert(false);
  // Only the form of storage changes back; the question mark stays in place of the euro.
  EXPECT_EQ(f.edit->StoredText(), u"\u00e9?x\u00fc");
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
TEST(XPEdit, AnInputMethodResultArrivesAsOneInsertion) {
  TEditForm f;
  InjectImeResult(u"\u65e5\u672c");  // two characters of three UTF-8 bytes each
  Pump();
  EXPECT_EQ(f.edit->StoredText(), u"\u65e5\u672c");
  // Both characters go in as one operation and raise one change, where typing them singly would
  // raise two.
  EXPECT_EQ(f.changes, 1);
  f.Type("x");
  EXPECT_EQ(f.edit->StoredText(), u"\u65e5\u672cx");
  // The composition window follows the caret.
  COMPOSITIONFORM form{};
  ASSERT_TRUE(ImeCompositionWindow(f.edit->Handle(), &form));
  EXPECT_EQ(form.dwStyle, CFS_POINT);
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_EQ(form.ptCurrentPos.x, caret.x);
  EXPECT_EQ(form.ptCurrentPos.y, caret.y);
  f.edit->Perform(WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  EXPECT_TRUE(ImeCompositionFont(f.edit->Handle(), nullptr));
}

TEST(XPEdit, ACompositionWithoutAResultLeavesNothingPending) {
  TEditForm f;
  // No result in the window's context: the read answers an error.
  f.edit->Perform(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  // Both letters must arrive, each with its own change. Had the failed read left characters to be
  // skipped, the first keys typed would be swallowed.
  f.Type("ab");
  EXPECT_EQ(f.edit->Text(), "ab");
  EXPECT_EQ(f.changes, 2);
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
// The edit covers 10 to 131 across and 10 to 31 down. A sibling at 20, 5 of 30 by 10 overlaps it,
// one at 150 does not. The third row overlaps too but has another owner, and that alone keeps the
// edit from repainting.
TEST(XPEdit, TransparentEditsRepaintWhenASiblingUnderThemChanges) {
  const struct {
    const char* name;
    bool sameOwner;
    int left;
    bool repainted;
  } cases[] = {{"an overlapping sibling", true, 20, true},
               {"a sibling elsewhere", true, 150, false},
               {"a control of another owner", false, 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEditForm f("clear");
    TComponent stranger(nullptr);
    auto* sibling = new TCustomControl(c.sameOwner ? static_cast<TComponent*>(f.form) : &stranger);
    sibling->SetParent(f.form);
    sibling->SetBounds(c.left, 5, 30, 10);
    sibling->SendToBack();
    f.edit->SetTransparent(true);
    Pump();
    RECT r{};
    // Nothing may be waiting to be painted beforehand, or the check after the message would prove
    // nothing.
    ASSERT_FALSE(GetUpdateRect(f.edit->Handle(), &r, 0));
    // Sent directly and followed by no pump, since processing messages would paint the edit and
    // empty the update region.
    SendMessageA(sibling->Handle(), WM_SIZE, 0, 0);
    EXPECT_EQ(bool(GetUpdateRect(f.edit->Handle(), &r, 0)), c.repainted);
    f.edit->SetTransparent(false);
    delete sibling;
  }
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
TEST(XPEdit, TheSharedMenuIsEnabledForTheEditItIsShownFor) {
  TEditForm f("abc");
  TEditForm other("xyz");
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  f.edit->SetSelStart(0);
  f.edit->SetSelLength(0);
  TPopupMenu* menu = f.edit->GetPopupMenu();
  EXPECT_EQ(menu, other.edit->GetPopupMenu()) << "one menu for every edit";
  // The call for the other edit just prepared the shared menu for that one, so it is prepared for
  // this edit again.
  menu = f.edit->GetPopupMenu();
  // Separators take up an index but are left out of the string. Copy is item 3 and Delete item 5,
  // though they are third and fifth in the string.
  auto enabled = [&] {
    std::string states;
    for (int i = 0; i < menu->Items()->Count(); ++i)
      if (!menu->Items()->Items(i)->IsLine()) states += menu->Items()->Items(i)->Enabled ? '1' : '0';
    return states;  // Undo, Cut, Copy, Paste, Delete, Select All
  };
  EXPECT_EQ(enabled(), "000001");
  f.edit->SelectAll();
  PutOnClipboard(u"p");
  f.edit->GetPopupMenu();
  // With everything selected Select All is off, while the text put on the clipboard turns Paste
  // on.
  EXPECT_EQ(enabled(), "011110") << "nothing typed: no undo";
  // Its commands act on the edit it was last prepared for.
  menu->Items()->Items(5)->Click();  // Delete
  EXPECT_EQ(f.edit->Text(), "");
  EXPECT_EQ(other.edit->Text(), "xyz");
  // An own menu is answered as it is.
  TPopupMenu own(nullptr);
  f.edit->SetPopupMenu(&own);
  EXPECT_EQ(f.edit->GetPopupMenu(), &own);
  // The own menu is a local destroyed before the fixture, so the edit must let go of it first.
  f.edit->SetPopupMenu(nullptr);
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
TEST(XPEdit, HitTestingAndCountsAgreeWithTheMeasuredTextAcrossRuns) {
  // Wider and narrower characters, longer than two runs of 32.
  std::string text;
  // 75 characters make two full runs of 32 and one of 11, so the loop below crosses both run
  // borders.
  for (int i = 0; i < 75; ++i) text += "iWm "[i % 4];
  TEditForm f(text);
  f.edit->SetWidth(1200);
  f.Caret(0);
  Pump();
  HDC dc = GetDC(f.edit->Handle());
  SelectObject(dc, f.edit->Font()->Handle());
  const std::u16string wide = f.edit->DisplayText();
  auto widthTo = [&](int n) {
    SIZE s{};
    GetTextExtentPoint32W(dc, wide.data(), n, &s);
    return int(s.cx);
  };
  const int left = f.edit->TextRect().left;
  EXPECT_EQ(f.edit->VisibleCount(), 75);
  // The left edge of character i must answer i, and the end of the text answers 75.
  for (int i = 0; i <= 75; ++i) EXPECT_EQ(f.edit->CharIndexAt(left + widthTo(i)), i) << i;
  // Narrower: the last character partly in view counts as visible.
  const int area = widthTo(40) + 3;
  const TRect before = f.edit->TextRect();
  // Old width minus old text area is what the frame takes; adding the wanted area gives the new
  // width.
  f.edit->SetWidth(f.edit->Width() - int(before.right - before.left) + area);
  Pump();
  ASSERT_EQ(f.edit->TextRect().right - f.edit->TextRect().left, area);
  EXPECT_EQ(f.edit->VisibleCount(), 41);
  // At the end, the start shows as much as fits before the caret.
  f.Caret(75);
  const int s = f.edit->ScrollPos();
  // The scroll position is the smallest that fits: from s to the end goes into the area, from s -
  // 1 it no longer does.
  EXPECT_LE(widthTo(75) - widthTo(s), area);
  EXPECT_GT(widthTo(75) - widthTo(s - 1), area);
  ReleaseDC(f.edit->Handle(), dc);
}
}  // namespace xp_edits2_tests

namespace xp_edits2_tests {
namespace {
// A spin edit from 1 to 3 holding 3, beside a plain edit to leave to.
struct TSpinForm : TEditForm {
  TXPSpinEdit* spin = new TXPSpinEdit(form);
  std::string seenOnExit;
  // The base has already focused the plain edit; here the focus moves on, so the inherited Keys
  // and Type act on the spin edit. The bounds are set before the value, which puts 3 at the upper
  // one.
  TSpinForm() {
    spin->SetParent(form);
    spin->SetBounds(10, 35, 80, 21);
    spin->MinValue = 1;
    spin->MaxValue = 3;
    spin->SetValue(3);
    spin->OnExit = [this](TObject*) { seenOnExit = spin->Text(); };
    Pump();
    spin->SetFocus();
    Pump();
  }
  void ClickUpHalf() {
    TXPUpDown* u = spin->UpDown();
    InjectClick(u->Handle(), u->Width() / 2, 3);
    Pump();
  }
};
}  // namespace

TEST(XPSpinEdit, StepsStopAtTheBoundsAndATypedValueIsCheckedOnExit) {
  TSpinForm f;
  EXPECT_EQ(f.spin->Text(), "3");
  EXPECT_EQ(f.spin->UpDown()->Width(), 19);
  f.Keys(VK_UP);
  EXPECT_EQ(f.spin->Text(), "3");
  InjectWheel(f.spin->Handle(), 10, 10, 120);
  Pump();
  EXPECT_EQ(f.spin->Text(), "3");
  f.ClickUpHalf();
  EXPECT_EQ(f.spin->Text(), "3");
  f.Keys(VK_DOWN);
  EXPECT_EQ(f.spin->Text(), "2");
  f.spin->SetFocus();
  f.spin->SelectAll();
  f.Type("7");
  EXPECT_EQ(f.spin->Text(), "7") << "shown as typed while focused";
  f.edit->SetFocus();
  Pump();
  // The exit handler still sees the 7; the value is brought into 1 to 3 only after it has run.
  EXPECT_EQ(f.seenOnExit, "7");
  EXPECT_EQ(f.spin->Text(), "3");
}

TEST(XPSpinEdit, WithoutTheEditorDigitsAreIgnoredButPastingWorks) {
  TSpinForm f;
  f.spin->SetEditorEnabled(false);
  // With all selected, an accepted digit would replace the 3. The refused keys leave the selection
  // alone, so the paste gives "1" and not "31".
  f.spin->SelectAll();
  f.Type("2");
  EXPECT_EQ(f.spin->Text(), "3");
  f.Type("a");
  EXPECT_EQ(f.spin->Text(), "3");
  PutOnClipboard(u"1");
  f.Keys('V', MK_CONTROL);
  EXPECT_EQ(f.spin->Text(), "1");
}

TEST(XPSpinEdit, AReadOnlySpinEditKeepsItsValue) {
  TSpinForm f;
  // From 2 there is room both ways between 1 and 3, so a step in either direction would show.
  f.spin->SetValue(2);
  f.spin->SetReadOnly(true);
  f.Keys(VK_UP);
  f.Keys(VK_DOWN);
  InjectWheel(f.spin->Handle(), 10, 10, -120);
  Pump();
  f.ClickUpHalf();
  f.Type("1");
  EXPECT_EQ(f.spin->Text(), "2");
}

// A step past the largest or smallest int stays there instead of wrapping round to the other end.
// The row from 5 to 6 shows that without bounds an ordinary step still works.
TEST(XPSpinEdit, StepsBeyondTheIntegerRangeSaturate) {
  const struct {
    int start;
    bool up;
    const char* text;
  } cases[] = {{std::numeric_limits<int>::max(), true, "2147483647"},
               {std::numeric_limits<int>::min(), false, "-2147483648"},
               {5, true, "6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TSpinForm f;
    f.spin->MinValue = f.spin->MaxValue = 0;  // no bounds
    f.spin->SetValue(c.start);
    f.spin->Increment = 1;
    if (c.up) f.spin->UpClick();
    else f.spin->DownClick();
    EXPECT_EQ(f.spin->Text(), c.text);
  }
}

TEST(XPSpinEdit, ATextThatIsNoIntegerReadsMinValueAndANumberIsClamped) {
  TSpinForm f;
  f.spin->MinValue = 2;
  f.spin->MaxValue = 5;
  for (const char* text : {"", " ", "x", "1.5"}) {
    f.spin->SetText(text);
    EXPECT_EQ(f.spin->Value(), 2) << text;
    EXPECT_EQ(f.spin->Text(), text) << "already MinValue as read: left alone";
  }
  // Text set by code is clamped at once, even though the spin edit has the focus; typed text waits
  // until it is left.
  f.spin->SetText("9");
  EXPECT_EQ(f.spin->Text(), "5");
  f.spin->SetText("-4");
  EXPECT_EQ(f.spin->Text(), "2");
}
}  // namespace xp_edits2_tests
