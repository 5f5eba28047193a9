// The edits' standard keys and commands as a person uses them: the
// clipboard by Ctrl and by Insert/Delete, select all, undo, the clipboard
// messages, a double click on a word and the right-click menu; read-only and
// password edits; the netlist editor following its caret sideways; Escape in
// a multi-line editor and Alt+F4 closing their dialog.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Clipbrd.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TextEditors.h"
#include "VclTestSupport.h"
#include "WinInject.h"
#include "WinMetrics.h"
#include "WinPaint.h"

namespace {
// The form owns the four edits, so deleting it in the destructor deletes them too. The time member
// is declared first, so it is in place before the controls are built and goes only after the form
// is gone. An instance starts with an empty clipboard, so a test can build one per case.
struct TEditsForm {
  TVirtualTime time;
  TForm* form = new TForm(nullptr);
  TEdit* from = new TEdit(form);
  TEdit* to = new TEdit(form);
  TMemo* memo = new TMemo(form);
  TTextEditor* editor = new TTextEditor(form);
  TEditsForm() {
    form->SetClientSize(420, 260);
    int top = 8;
    for (TCustomEdit* e : std::initializer_list<TCustomEdit*>{from, to, memo, editor}) {
      e->SetParent(form);
      e->SetBounds(8, top, 240, e == memo || e == editor ? 80 : 21);
      top += e == memo || e == editor ? 88 : 28;
    }
    form->Show();
    Pump();
    Clipboard().Clear();
  }
  ~TEditsForm() {
    Pump();  // the keys' releases still queued (a modal loop may end before them)
    delete form;
    ClearInjected();
  }
  // Focuses the edit (which selects a single line's text) and strokes the keys.
  void Keys(TCustomEdit* e, const std::vector<std::pair<int, DWORD>>& keys) {
    // Focusing again is skipped because it would select the text anew; a second call for the same
    // edit goes on from the caret and selection the first one left.
    if (!e->Focused()) e->SetFocus();
    for (const auto& [key, modifiers] : keys) InjectKeyStroke(key, modifiers);
    Pump();
  }
};
}  // namespace

TEST(EditCommands, ClipboardKeysCopyCutPasteSelectAllAndUndo) {
  // A case runs fromKeys in the first edit, then toKeys in the second, and gives both texts and
  // the clipboard afterwards. Focus selects the second edit's x, so a paste replaces it (10k)
  // unless End or Home drops the selection first (x10k or 10kx).
  struct TCase {
    const char* name;
    std::vector<std::pair<int, DWORD>> fromKeys, toKeys;
    const char *fromText, *toText, *clipboard;
  } cases[] = {
      {"Ctrl+C, Ctrl+V", {{'C', MK_CONTROL}}, {{VK_END, 0}, {'V', MK_CONTROL}}, "10k", "x10k", "10k"},
      {"Ctrl+Insert, Shift+Insert", {{VK_INSERT, MK_CONTROL}}, {{VK_INSERT, MK_SHIFT}}, "10k", "10k", "10k"},
      {"Ctrl+X, Ctrl+V", {{'X', MK_CONTROL}}, {{VK_HOME, 0}, {'V', MK_CONTROL}}, "", "10kx", "10k"},
      {"Shift+Delete", {{VK_DELETE, MK_SHIFT}}, {}, "", "x", "10k"},
      {"the part selected by Shift+Left",
       {{VK_END, 0}, {VK_LEFT, MK_SHIFT}, {'C', MK_CONTROL}},
       {{'A', MK_CONTROL}, {'V', MK_CONTROL}},
       "10k",
       "k",
       "k"},
      {"Ctrl+Z takes the paste back", {{'C', MK_CONTROL}}, {{'V', MK_CONTROL}, {'Z', MK_CONTROL}}, "10k", "x", "10k"},
      {"a second Ctrl+Z does it again",
       {{'C', MK_CONTROL}},
       {{'V', MK_CONTROL}, {'Z', MK_CONTROL}, {'Z', MK_CONTROL}},
       "10k",
       "10k",
       "10k"},
      {"typing is one change", {}, {{VK_END, 0}, {'1', 0}, {'2', 0}, {'Z', MK_CONTROL}}, "10k", "x", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEditsForm f;
    f.from->SetText("10k");
    f.to->SetText("x");
    // Keys calls SetFocus only on an unfocused edit; were this one focused already, nothing else
    // would select the text just set.
    f.from->SelectAll();  // as the focus coming to it selects it
    f.Keys(f.from, c.fromKeys);
    f.Keys(f.to, c.toKeys);
    EXPECT_EQ(f.from->Text(), c.fromText);
    EXPECT_EQ(f.to->Text(), c.toText);
    EXPECT_EQ(Clipboard().AsText(), c.clipboard);
  }
}

TEST(EditCommands, ReadOnlyEditsCopyButNeverChangeAndPasswordsNeverCopy) {
  TEditsForm f;
  f.from->SetText("secret");
  f.from->PasswordChar = '*';
  Clipboard().SetAsText("before");
  f.Keys(f.from, {{'C', MK_CONTROL}, {'X', MK_CONTROL}, {VK_INSERT, MK_CONTROL}});
  EXPECT_EQ(Clipboard().AsText(), "before");
  EXPECT_EQ(f.from->Text(), "secret");
  f.from->Perform(WM_COPY);
  EXPECT_EQ(Clipboard().AsText(), "before");

  f.to->SetText("fixed");
  f.to->ReadOnly = true;
  f.Keys(f.to, {{'X', MK_CONTROL}, {'V', MK_CONTROL}, {VK_DELETE, MK_SHIFT}, {VK_BACK, 0}});
  EXPECT_EQ(f.to->Text(), "fixed");
  EXPECT_EQ(Clipboard().AsText(), "before");
  // Nothing is selected here; the copy uses the selection that came with the focus in the first
  // call, which the refused keys left alone.
  f.Keys(f.to, {{'C', MK_CONTROL}});
  EXPECT_EQ(Clipboard().AsText(), "fixed");
  f.to->Perform(WM_PASTE);
  f.to->Perform(WM_CUT);
  f.to->Perform(WM_CLEAR);
  EXPECT_EQ(f.to->Text(), "fixed");
}

TEST(EditCommands, TheClipboardMessagesDoWhatTheKeysDo) {
  TEditsForm f;
  f.from->SetText("abc def");
  f.from->SetFocus();
  f.from->SetSelStart(4);
  f.from->SetSelLength(3);
  struct {
    UINT message;
    const char *text, *clipboard;
  } steps[] = {{WM_COPY, "abc def", "def"},
               {WM_CUT, "abc ", "def"},
               {WM_UNDO, "abc def", "def"},
               {WM_CLEAR, "abc ", "def"},
               {WM_PASTE, "abc def", "def"}};
  // The steps share one edit, so each starts from what the one before left: the cut takes def off,
  // the undo puts it back, the clear drops it again without touching the clipboard, and the paste
  // brings it back from there.
  for (const auto& s : steps) {
    f.from->Perform(s.message);
    EXPECT_EQ(f.from->Text(), s.text) << s.message;
    EXPECT_EQ(Clipboard().AsText(), s.clipboard) << s.message;
    // The clear acts on a selection, so def is selected again instead of relying on what the undo
    // leaves selected.
    if (s.message == WM_UNDO) f.from->SetSelStart(4), f.from->SetSelLength(3);
  }
  // Lines pasted into one line keep the first; into a memo they stay lines.
  Clipboard().SetAsText("first\nsecond\r\nthird");
  f.to->SetText("");
  f.to->Perform(WM_PASTE);
  EXPECT_EQ(f.to->Text(), "first");
  f.memo->SetText("");
  f.memo->SetFocus();
  f.memo->Perform(WM_PASTE);
  // The bare line feed and the carriage return pair each break a line once. The count is asserted
  // because index 2 below needs a third line.
  ASSERT_EQ(f.memo->Lines()->Count(), 3);
  EXPECT_EQ(f.memo->Lines()->Strings(2), "third");
}

TEST(EditCommands, ADoubleClickSelectsTheWordAndTheRightClickMenuRunsItsCommands) {
  TEditsForm f;
  f.memo->SetText("@DESIGNATOR %1 %2 @VALUE");
  f.memo->SetFocus();
  Pump();
  // The middle of the first word, by its measured width.
  f.memo->Canvas()->Font()->Assign(f.memo->Font());
  const int x = 3 + f.memo->Canvas()->TextWidth("@DESIG");
  // No time is advanced between the two clicks at the same point, so they pair up as a double
  // click.
  InjectClick(f.memo->Handle(), x, 8);
  InjectClick(f.memo->Handle(), x, 8);
  Pump();
  EXPECT_EQ(f.memo->SelText(), "@DESIGNATOR");

  struct {
    const char* name;
    std::vector<int> keys;
    const char *text, *clipboard;
  } cases[] = {
      {"Copy by its accelerator", {'C'}, "@DESIGNATOR %1 %2 @VALUE", "@DESIGNATOR"},
      {"Cut", {'T'}, " %1 %2 @VALUE", "@DESIGNATOR"},
      {"Undo, the first item", {VK_DOWN, VK_RETURN}, "@DESIGNATOR %1 %2 @VALUE", "@DESIGNATOR"},
      {"Select All", {'A'}, "@DESIGNATOR %1 %2 @VALUE", "@DESIGNATOR"},
      {"Delete", {'D'}, "", "@DESIGNATOR"},
      {"Paste", {'P'}, "@DESIGNATOR", "@DESIGNATOR"},
  };
  // The order matters, since the cases share one memo: Copy gets the word the double click
  // selected, Cut removes it, Undo restores it, and Delete can empty the memo only because Select
  // All ran just before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The keys are queued before Pump runs, so they are waiting when the menu opens and takes
    // them. The right click must leave the selection alone, or Copy and Cut would have nothing to
    // act on.
    InjectClick(f.memo->Handle(), 40, 40, VK_RBUTTON);
    for (int k : c.keys) InjectKeyStroke(k);
    Pump();
    EXPECT_EQ(f.memo->Text(), c.text);
    EXPECT_EQ(Clipboard().AsText(), c.clipboard);
  }
  EXPECT_EQ(f.memo->SelLength(), 0);
}

TEST(EditCommands, TheNetlistEditorScrollsSidewaysToKeepTheCaretInView) {
  TEditsForm f;
  f.editor->SetFocus();
  Pump();
  const std::string line(180, 'W');
  InjectText(line.c_str());
  Pump();
  ASSERT_EQ(f.editor->Text(), line);
  f.editor->Canvas()->Font()->Assign(f.editor->Font());
  const int width = f.editor->Canvas()->TextWidth(line), client = f.editor->ClientWidth();
  ASSERT_GT(width, client);
  // The caret at the end stands inside the box, the line's start scrolled out.
  auto caretX = [&] {
    return 3 + f.editor->Canvas()->TextWidth(line.substr(0, size_t(f.editor->CaretPosition()))) - f.editor->ScrollX();
  };
  // The text area ends at the vertical scroll bar, not at the client's edge, so a caret beyond
  // this x would be hidden.
  const int barLeft = client - 2 - GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_GT(f.editor->ScrollX(), 0);
  EXPECT_GE(caretX(), 2);
  EXPECT_LT(caretX(), barLeft);
  // With this offset caretX comes to 3 + width - (3 + width + 1 - barLeft) = barLeft - 1, the last
  // column before the bar.
  EXPECT_EQ(f.editor->ScrollX(), 3 + width + 1 - barLeft) << "no further than the line's end";
  EXPECT_TRUE(WriteWindowPng(f.form->Handle(), "vcl_text_editor_sideways.png"));

  // Home brings the start back; the horizontal bar's arrows and track scroll it.
  f.Keys(f.editor, {{VK_HOME, 0}});
  EXPECT_EQ(f.editor->ScrollX(), 0);
  const int barY = f.editor->ClientHeight() - 2 - GetSystemMetrics(SM_CYHSCROLL) / 2;
  const int arrow = GetSystemMetrics(SM_CYHSCROLL);
  InjectClick(f.editor->Handle(), barLeft - arrow / 2, barY);
  Pump();
  const int step = f.editor->ScrollX();
  EXPECT_EQ(step, f.editor->Canvas()->TextWidth("x"));
  // Four pixels left of the arrow lies the track, past the thumb, so this click scrolls by a page
  // of barLeft - 2 rather than by a step.
  InjectClick(f.editor->Handle(), barLeft - arrow - 4, barY);
  Pump();
  EXPECT_EQ(f.editor->ScrollX(), step + (barLeft - 2));
  InjectClick(f.editor->Handle(), 2 + arrow / 2, barY);
  Pump();
  EXPECT_EQ(f.editor->ScrollX(), barLeft - 2);
  // Shorter text leaves less to scroll.
  f.editor->SetText("short");
  EXPECT_EQ(f.editor->ScrollX(), 0);
}

TEST(EditCommands, EscapeInAMultiLineEditorAndAltF4CloseTheDialogAsCancel) {
  struct {
    const char* name;
    int key;
    DWORD modifiers;
    bool cancelButton;
  } cases[] = {{"Escape, no Cancel button", VK_ESCAPE, 0, false},
               {"Escape, through the Cancel button", VK_ESCAPE, 0, true},
               {"Alt+F4", VK_F4, kInjectAlt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEditsForm f;
    // The fixture has shown the form already, and ShowModal refuses a visible one.
    f.form->Hide();
    int asked = 0, cancelled = 0;
    f.form->OnCloseQuery = [&](TObject*, bool& can) { ++asked, can = true; };
    if (c.cancelButton) {
      auto* cancel = new TButton(f.form);
      cancel->SetParent(f.form);
      cancel->SetBounds(300, 8, 75, 25);
      cancel->Cancel = true;
      cancel->ModalResult = mrCancel;
      cancel->OnClick = [&](TObject*) { ++cancelled; };
    }
    f.form->SetActiveControl(f.editor);
    // The input is queued beforehand because ShowModal returns only when the dialog has closed;
    // its own message loop delivers the keys.
    InjectText("typed");
    InjectKeyStroke(c.key, c.modifiers);
    EXPECT_EQ(f.form->ShowModal(), mrCancel);
    // The keys released after the dialog closed go to a window again, so none stays held.
    f.form->Show();
    Pump();
    EXPECT_EQ(f.editor->Text(), "typed");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(cancelled, c.cancelButton ? 1 : 0);
  }
}
