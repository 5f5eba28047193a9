/*
 * Drives forms, controls, menus, dialogs and hints with scripted input on a virtual clock, then
 * checks events, control state and screen pixels. A test builds its controls, queues keys, clicks
 * or clock steps through the Inject functions, and lets Pump or ShowModal deliver them before it
 * reads the results. TTestForm and THelpRecordingForm supply ready forms and drop leftover input
 * when they end; TScript stands in for the user at dialogs and message boxes. Application, Screen,
 * the input queue, the providers and the hooks are shared between tests, so what a test installs
 * there has to be undone before it returns.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include "Buttons.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclTestSupport.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {
// The test form: a label, an edit, a check box, OK and Cancel, a page control
// with two sheets and a group box holding a button.
struct TTestForm {
  // Comes first among the members, so it is constructed before the form and is still alive when
  // the destructor body deletes the form.
  TVirtualTime time;
  // Has to precede the controls below, whose initialisers pass it as their owner. The owner frees
  // them, so the destructor deletes the form alone; the parent, set in the constructor, only
  // decides where a control appears.
  TForm* form = new TForm(nullptr);
  TLabel* label = new TLabel(form);
  TEdit* edit = new TEdit(form);
  TCheckBox* check = new TCheckBox(form);
  TButton* ok = new TButton(form);
  TButton* cancel = new TButton(form);
  TPageControl* pages = new TPageControl(form);
  TTabSheet* first = new TTabSheet(form);
  TTabSheet* second = new TTabSheet(form);
  TGroupBox* group = new TGroupBox(form);
  TButton* inGroup = new TButton(form);
  TTestForm() {
    form->SetCaption("Settings");
    form->SetBorderStyle(bsDialog);
    form->Position = poScreenCenter;
    form->SetClientSize(400, 260);
    label->SetParent(form);
    label->SetCaption("&Value:");
    // Zero width and height leave the size to the label itself, which has to fit its caption: the
    // render test looks for text pixels inside its client rectangle.
    label->SetBounds(8, 12, 0, 0);
    label->FocusControl = edit;
    edit->SetParent(form);
    edit->SetBounds(70, 8, 120, 21);
    check->SetParent(form);
    check->SetCaption("&Enabled");
    check->SetBounds(8, 40, 100, 17);
    pages->SetParent(form);
    pages->SetBounds(8, 66, 240, 150);
    first->SetCaption("First");
    // A sheet joins through its page control rather than through SetParent. The order of joining
    // fixes the tabs: this one answers to TabRect(0), the next to TabRect(1).
    first->SetPageControl(pages);
    second->SetCaption("Second");
    second->SetPageControl(pages);
    group->SetParent(form);
    group->SetCaption("Group");
    group->SetBounds(260, 40, 130, 80);
    inGroup->SetParent(group);
    inGroup->SetCaption("Inside");
    inGroup->SetBounds(10, 24, 100, 25);
    ok->SetParent(form);
    ok->SetCaption("OK");
    // Being the default button, it takes Return while the edit has the focus. Its ModalResult is
    // then what ShowModal returns.
    ok->SetDefault(true);
    ok->ModalResult = mrOk;
    ok->SetBounds(230, 228, 75, 25);
    cancel->SetParent(form);
    cancel->SetCaption("Cancel");
    // The counterpart for Escape: the key clicks this button from wherever the focus is, and the
    // form closes with mrCancel.
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    cancel->SetBounds(315, 228, 75, 25);
  }
  ~TTestForm() {
    // Input that a test left unread must not reach the form of the next test.
    ClearInjected();
    delete form;
  }
};

// A pixel of what is on screen, in the control's client coordinates.
COLORREF ScreenPixel(TControl* c, int x, int y) {
  auto* w = dynamic_cast<TWinControl*>(c);
  TWinControl* host = w ? w : c->Parent();
  // A control without a window is painted on its parent's, so its own offset is added: pixel (0,
  // 0) of the label at (8, 12) is read at (8, 12) of the form. Such a control must have a parent,
  // whereas a windowed one is read from its own handle.
  if (!w) x += c->Left(), y += c->Top();
  HDC dc = GetDC(host->Handle());
  COLORREF p = GetPixel(dc, x, y);
  ReleaseDC(host->Handle(), dc);
  return p;
}
// Pixels in r of the control that differ from colour.
int Differing(TControl* c, TRect r, COLORREF color) {
  // Right and bottom are exclusive, as in any Windows rectangle: Rect(20, 6, 55, 19) examines 35
  // by 13 pixels, 455 in all. An empty rectangle gives 0.
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += ScreenPixel(c, x, y) != color;
  return n;
}
}  // namespace

TEST(Form, RendersEveryControlInItsPlace) {
  TTestForm f;
  f.form->Show();
  Pump();
  // The picture stays in the working directory after the run, where it can be looked at when a
  // probe below fails.
  const std::string png = (std::filesystem::current_path() / "vcl_test_form.png").string();
  ASSERT_TRUE(WriteWindowPng(f.form->Handle(), png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  const COLORREF face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW),
                 frame = GetSysColor(COLOR_WINDOWFRAME), dark = GetSysColor(COLOR_3DDKSHADOW),
                 shadow = GetSysColor(COLOR_BTNSHADOW);
  // The label's text lies inside its box; the form's ground is plain above it.
  EXPECT_GT(Differing(f.label, f.label->ClientRect(), face), 10);
  // Covers rows 2 to 10, while the label starts at row 12, so a single differing pixel means that
  // something painted outside its bounds.
  EXPECT_EQ(Differing(f.form, Rect(8, 2, 8 + f.label->Width(), 11), face), 0);
  // Points are in each control's own coordinates and follow from the bounds set in TTestForm.
  // Cancel is 75 by 25, so (74, 24) is its bottom right pixel; for the 100 by 25 button in the
  // group that is (99, 24). Changing the bounds there moves these points.
  struct {
    const char* what;
    TControl* control;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"edit inside", f.edit, 110, 10, window},          {"edit's sunken edge", f.edit, 0, 10, shadow},
      {"default button's frame", f.ok, 0, 12, frame},    {"default button's face", f.ok, 8, 4, face},
      {"cancel's dark edge", f.cancel, 74, 24, dark},    {"cancel's face", f.cancel, 8, 4, face},
      {"check box inside", f.check, 6, 8, window},       {"first sheet", f.first, 100, 60, face},
      {"group's inner button", f.inGroup, 99, 24, dark},
  };
  for (auto& p : probes) EXPECT_EQ(ScreenPixel(p.control, p.x, p.y), p.color) << p.what;
  // Captions: dark pixels on the button faces and on the first tab.
  EXPECT_GT(Differing(f.ok, Rect(20, 6, 55, 19), face), 5);
  // Three pixels are taken off each side so that the tab's border lines do not count as caption
  // text.
  TRect tab = f.pages->TabRect(0);
  EXPECT_GT(Differing(f.pages, Rect(tab.left + 3, tab.top + 3, tab.right - 3, tab.bottom - 3), face), 5);
  // Only the active sheet shows; the page control's tab picks the other one.
  EXPECT_TRUE(f.first->Visible());
  EXPECT_FALSE(f.second->Visible());
  TRect tab2 = f.pages->TabRect(1);
  // Tabs are part of the page control's own window, so the click goes to its handle, at the middle
  // of the second tab.
  InjectClick(f.pages->Handle(), (tab2.left + tab2.right) / 2, (tab2.top + tab2.bottom) / 2);
  Pump();
  EXPECT_EQ(f.pages->ActivePage(), f.second);
  EXPECT_FALSE(f.first->Visible());
}

TEST(Form, TypedValueAndEnterCloseWithOkEscapeWithCancel) {
  struct {
    const char* keys;
    int escape;
    int result;
    const char* text;
  } cases[] = {{"12.5", 0, mrOk, "12.5"}, {"7", 1, mrCancel, "7"}};
  for (auto& c : cases) {
    TTestForm f;
    // Set before the form shows, so that the edit has the focus when the modal loop starts to read
    // the typed text.
    f.form->SetActiveControl(f.edit);
    // All input has to be queued beforehand, because ShowModal returns only once the form is
    // closed; its loop reads the queue.
    InjectText(c.keys);
    InjectKeyStroke(c.escape ? VK_ESCAPE : VK_RETURN);
    EXPECT_EQ(f.form->ShowModal(), c.result) << c.keys;
    // Cancelling discards nothing by itself: the edit still holds "7" after Escape, and it is for
    // the caller to look at the modal result.
    EXPECT_EQ(f.edit->Text(), c.text);
    EXPECT_FALSE(f.form->Visible());
  }
}

TEST(Form, ModalLoopWithoutScriptedInputFailsNamingTheForm) {
  TTestForm f;
  try {
    // Nothing is queued, so waiting could never end. The loop is expected to throw instead, and
    // the form has to be hidden again although ShowModal is left by an exception.
    f.form->ShowModal();
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(std::string(e.what()).find("Settings"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(f.form->Visible());
  // A click on OK ends it; a refusing OnCloseQuery keeps it open until allowed.
  int asked = 0;
  // The first click makes asked 1, and 1 > 1 refuses to close; the second makes it 2 and lets the
  // form go. That is why two clicks are queued: with one, the loop would run out of input.
  f.form->OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 1; };
  InjectClick(f.ok->Handle(), 10, 10);
  InjectClick(f.ok->Handle(), 10, 10);
  EXPECT_EQ(f.form->ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
}

TEST(Form, TabOrderMovesFocusAsSet) {
  TTestForm f;
  // Moves Cancel from the end to the front; the others keep the order in which they got their
  // parent.
  f.cancel->SetTabOrder(0);
  f.form->Show();
  Pump();
  EXPECT_EQ(f.form->ActiveControl(), f.cancel);  // the first in tab order takes the focus
  // Sheets and the group box are no tab stops; the hidden sheet cannot take the focus.
  std::vector<TWinControl*> expected = {f.edit, f.check, f.pages, f.inGroup, f.ok, f.cancel};
  std::vector<TWinControl*> seen;
  // Each Tab is pumped on its own because the active control is read after every step. The group
  // box passes the focus on to the button inside it, and the sixth Tab wraps from OK round to
  // Cancel.
  for (size_t i = 0; i < expected.size(); ++i) {
    InjectKeyStroke(VK_TAB);
    Pump();
    seen.push_back(f.form->ActiveControl());
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(FindControl(GetFocus()), f.cancel);
  // Cancel is first in the order, so going backwards wraps to the last stop, OK.
  InjectKeyStroke(VK_TAB, MK_SHIFT);
  Pump();
  EXPECT_EQ(f.form->ActiveControl(), f.ok);
  // Alt and the label's accelerator focus its control; the check box's toggles it.
  InjectKeyStroke('V', kInjectAlt);
  // Both strokes are delivered by the one Pump, in order: V moves the focus to the edit, then E
  // takes it on to the check box and switches that from off to on.
  InjectKeyStroke('E', kInjectAlt);
  Pump();
  EXPECT_EQ(f.form->ActiveControl(), f.check);
  EXPECT_TRUE(f.check->Checked());
}

TEST(Form, AChildsHandleAskedFirstMakesItsParentsAndOneWindowOfItsOwn) {
  TTestForm f;
  // No window exists yet. Asking the button for its handle has to create the form's window first,
  // as a child window needs its parent.
  HWND ok = f.ok->Handle();
  EXPECT_TRUE(f.form->HandleAllocated());
  EXPECT_EQ(GetParent(ok), f.form->Handle());
  // Walks the form's direct child windows and counts those that map back to the button. The count
  // would be 2 if the button's window were made once along with the form's and again for the call
  // on the button itself.
  int windows = 0;
  for (HWND h = GetWindow(f.form->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    windows += FindControl(h) == f.ok;
  EXPECT_EQ(windows, 1);
}

namespace {
// A panel that logs what it hears of coming into view and going out of it.
class TShowingPanel : public TPanel {
public:
  using TPanel::TPanel;
  std::string log;
  void Dispatch(TMessage& m) override {
    // Showing() is read before the base class handles the message, so the control must already
    // have its new state when the message arrives. Each message adds one sign, which makes a
    // repeated notice visible in the log as well.
    if (m.Msg == CM_SHOWINGCHANGED) log += Showing() ? "+" : "-";
    TPanel::Dispatch(m);
  }
};
}  // namespace

TEST(Form, AControlHearsWhenItComesIntoViewAndLeavesIt) {
  TTestForm f;
  auto* outer = new TShowingPanel(f.form);
  auto* inner = new TShowingPanel(f.form);
  outer->SetParent(f.form);
  inner->SetParent(outer);
  // Creates the window while the form is still hidden. Having a handle is not the same as being in
  // view, so neither panel may be notified.
  outer->HandleNeeded();
  EXPECT_EQ(outer->log + inner->log, "") << "a window of a hidden form is not on screen";
  f.form->Show();
  Pump();
  EXPECT_EQ(outer->log, "+");
  EXPECT_EQ(inner->log, "+");
  EXPECT_TRUE(inner->Showing());
  outer->SetVisible(false);  // its children go out of view with it
  EXPECT_EQ(outer->log, "+-");
  EXPECT_EQ(inner->log, "+-");
  outer->SetVisible(true);
  inner->SetVisible(false);
  // Only outer is still in view here, so hiding the form adds a "-" to its log alone. Inner got
  // its last "-" from its own SetVisible(false) and must not hear a second time.
  f.form->Hide();
  Pump();
  EXPECT_EQ(outer->log, "+-+-");
  EXPECT_EQ(inner->log, "+-+-") << "back with its parent, then hidden itself";
}

TEST(Form, ControlsInAGroupBoxMoveWithIt) {
  TTestForm f;
  f.form->Show();
  Pump();
  POINT before{0, 0}, after{0, 0};
  ClientToScreen(f.inGroup->Handle(), &before);
  // Shifts the group by (10, 30) and keeps its size. The inner button is not touched, so the
  // change in its screen position comes entirely from its parent.
  f.group->SetBounds(f.group->Left() + 10, f.group->Top() + 30, f.group->Width(), f.group->Height());
  Pump();
  ClientToScreen(f.inGroup->Handle(), &after);
  EXPECT_EQ(after.x - before.x, 10);
  EXPECT_EQ(after.y - before.y, 30);
  EXPECT_EQ(f.inGroup->Left(), 10);  // its place in the group stays
  // The same corner pixel as in the render test: it has to be painted at the new place too, not
  // merely moved in the bookkeeping.
  EXPECT_EQ(ScreenPixel(f.inGroup, 99, 24), GetSysColor(COLOR_3DDKSHADOW));
}

TEST(Form, AWindowMovedByTheLayerMovesItsControlAndAParentMayRefuseAChild) {
  TTestForm f;
  f.form->Show();
  Pump();
  // Goes past SetBounds straight to the window. SWP_NOSIZE makes the two zeros count for nothing.
  // There is no Pump before the checks, so Left and Top must be up to date as soon as the call
  // returns.
  SetWindowPos(f.group->Handle(), 0, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(f.group->Left(), 7);
  EXPECT_EQ(f.group->Top(), 9);
  // The new parent hears of the child before it is inserted, and may raise.
  struct TRefusing : TPanel {
    using TPanel::TPanel;
    void Dispatch(TMessage& m) override {
      // LParam is non-zero for an insertion and zero for a removal, so only the arrival of a child
      // is refused.
      if (m.Msg == CM_CONTROLLISTCHANGE && m.LParam) throw EInvalidOperation("refused");
      TPanel::Dispatch(m);
    }
  };
  auto* refusing = new TRefusing(f.form);
  refusing->SetParent(f.form);
  // The exception leaves SetParent halfway through a move, and the button must still belong to its
  // old parent afterwards.
  EXPECT_THROW(f.ok->SetParent(refusing), EInvalidOperation);
  EXPECT_EQ(f.ok->Parent(), f.form);
}

namespace {
// Scripted dialogs: each kind's answer, and what was asked.
struct TScript {
  // Keyed by kind, so one answer serves each dialog of that kind until the test replaces it. The
  // requests in asked and boxes pile up in call order, which is why the tests look at back().
  std::map<TCommonDialogKind, TCommonDialogAnswer> answers;
  std::vector<TCommonDialogRequest> asked;
  std::vector<TMessageBoxRequest> boxes;
  // No by default, which is what makes the overwrite question in the file dialog test end in a
  // refusal.
  int boxAnswer = IDNO;
  TScript() {
    // Both lambdas hold this, so a TScript has to stay where it was constructed, and only one can
    // be in force at a time: a second would replace the providers of the first.
    SetCommonDialogProvider([this](const TCommonDialogRequest& r, TCommonDialogAnswer& a) {
      asked.push_back(r);
      auto it = answers.find(r.kind);
      // False says that nobody answered, and the dialog then throws. A user's Cancel is different:
      // that is an answer with accepted set to false, for which the provider returns true.
      if (it == answers.end()) return false;
      a = it->second;
      return true;
    });
    SetMessageBoxProvider([this](const TMessageBoxRequest& r) {
      boxes.push_back(r);
      return boxAnswer;
    });
  }
  ~TScript() {
    // Takes the lambdas away before the object they point to is gone.
    SetCommonDialogProvider(nullptr);
    SetMessageBoxProvider(nullptr);
  }
};
}  // namespace

TEST(Dialogs, FileDialogsTakeTheScriptedAnswerAndCheckTheirOptions) {
  TScript s;
  const std::string existing = (std::filesystem::temp_directory_path() / "vcl_dialog_deck.nsx").string();
  // The file has to exist for the ofFileMustExist and overwrite cases. The temporary stream is
  // closed at the end of the statement, so the text is on disk before any dialog looks.
  std::ofstream(existing) << "* deck\n";
  // Cuts the four characters of ".nsx". Choosing this stem must lead back to the existing file
  // once the default extension is added.
  const std::string stem = existing.substr(0, existing.size() - 4);
  // accepted is what the user did in the dialog, while a null expectFile means that Execute
  // returns false. The two differ where a check refuses an accepted name: "/no/such.nsx" costs one
  // warning box, and the existing file one question. expectFile leaves out the "vcl_dialog_"
  // prefix.
  struct {
    bool save;
    TOpenOptions options;
    std::string chosen;
    bool accepted;
    const char* expectFile;
    size_t boxes;
  } cases[] = {
      {false, ofFileMustExist, existing, true, "deck.nsx", 0},
      {false, ofFileMustExist, "/no/such.nsx", true, nullptr, 1},   // refused with a warning
      {false, 0, stem, true, "deck.nsx", 0},                        // the default extension added
      {false, 0, existing, false, nullptr, 0},                      // Cancel
      {true, ofOverwritePrompt, existing, true, nullptr, 1},        // "replace it?" answered No
      {true, ofOverwritePrompt, stem + "2", true, "deck2.nsx", 0},  // a new file needs no question
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    s.boxes.clear();
    TCommonDialogKind kind = c.save ? TCommonDialogKind::Save : TCommonDialogKind::Open;
    // Answers travel as strings by field name; the dialog turns "2" into the number that
    // FilterIndex is compared with below.
    s.answers[kind] = {c.accepted, {{"FileName", c.chosen}, {"FilterIndex", "2"}}};
    std::unique_ptr<TOpenDialog> d(c.save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    d->Title = "Pick deck";
    d->DefaultExt = "nsx";
    d->Filter = "Decks (*.nsx)|*.nsx|All files|*";
    d->Options = c.options;
    EXPECT_EQ(d->Execute(), c.expectFile != nullptr);
    if (c.expectFile) {
      EXPECT_EQ(ExtractFileName(d->FileName), std::string("vcl_dialog_") + c.expectFile);
      EXPECT_EQ(d->FilterIndex, 2);
    }
    EXPECT_EQ(s.boxes.size(), c.boxes);
    EXPECT_EQ(s.asked.back().title, "Pick deck");
    EXPECT_EQ(s.asked.back().fields.at("Filter"), "Decks (*.nsx)|*.nsx|All files|*");
  }
  std::filesystem::remove(existing);
  // Nobody answered the colour dialog: the run stops with its name.
  TColorDialog colour(nullptr);
  colour.Title = "Trace colour";
  try {
    // The script has no Color entry. Execute throws rather than returning false, so a forgotten
    // answer cannot pass for a Cancel.
    colour.Execute();
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "no scripted answer for the Color dialog \"Trace colour\"");
  }
}

TEST(Dialogs, ColourFontAndFolderAnswersComeBackIntoTheDialogs) {
  TScript s;
  // The hexadecimal digits run blue, green, red, so the FF in the lowest byte is red and equals
  // clRed.
  s.answers[TCommonDialogKind::Color] = {true, {{"Color", "$0000FF"}}};
  s.answers[TCommonDialogKind::Font] = {
      true, {{"FontName", "Courier New"}, {"FontSize", "10"}, {"FontStyle", "Bold, italic"}}};
  s.answers[TCommonDialogKind::Folder] = {true, {{"Directory", "/models"}}};
  TColorDialog colour(nullptr);
  EXPECT_TRUE(colour.Execute());
  EXPECT_EQ(colour.Color, clRed);
  TFontDialog font(nullptr);
  EXPECT_TRUE(font.Execute());
  EXPECT_EQ(font.Font()->Name(), "Courier New");
  EXPECT_EQ(font.Font()->Size(), 10);
  // The answer read "Bold, italic": names are matched whatever their case, and the blank after the
  // comma does not matter.
  EXPECT_EQ(font.Font()->Style(), TFontStyles(fsBold | fsItalic));
  std::string dir = "/tmp";
  EXPECT_TRUE(SelectDirectory("Model folder", "", dir));
  EXPECT_EQ(dir, "/models");
  // dir works in both directions: its value on entry, "/tmp", goes into the request as the
  // starting directory, and the accepted answer then overwrites it.
  EXPECT_EQ(s.asked.back().fields.at("Directory"), "/tmp");
  EXPECT_EQ(s.asked.back().fields.at("Options"), "NewFolder,NewUI");
  EXPECT_EQ(s.asked.back().fields.count("Owner"), 0u) << "the application's window";
  // With options and an owner, as the browsing edits and the preference pages ask.
  TPanel owner(nullptr);
  // The request identifies its owner by component name, so the panel needs one to be recognised.
  owner.SetName("Browser");
  // Options passed here replace the default set instead of adding to it: NewFolder, present in the
  // call without options, is gone from the request.
  EXPECT_TRUE(SelectDirectory("Model folder", "/m", dir, sdNewUI | sdShowEdit, &owner));
  EXPECT_EQ(s.asked.back().fields.at("Options"), "ShowEdit,NewUI");
  EXPECT_EQ(s.asked.back().fields.at("Owner"), "Browser");
  EXPECT_EQ(s.asked.back().fields.at("Root"), "/m");
  // Message dialogs go to the message-box provider with their buttons.
  s.boxAnswer = IDYES;
  // The provider speaks in Windows button ids and MessageDlg in modal results, so the scripted
  // IDYES comes back as mrYes.
  EXPECT_EQ(MessageDlg("Save changes?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrYes);
  EXPECT_EQ(s.boxes.back().caption, "Confirm");
  EXPECT_EQ(s.boxes.back().buttons, unsigned(mbYes | mbNo | mbCancel));
  ShowMessage("Done");
  EXPECT_EQ(s.boxes.back().buttons, unsigned(mbOK));
}

TEST(Application, ExceptionsInHandlersAreShownThroughTheMessageBox) {
  // Constructed before the form and so destroyed after it: the providers stay in place for as long
  // as the form exists.
  TScript s;
  TTestForm f;
  f.ok->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid floating point value"); };
  // Leaves the click with no effect except its handler.
  f.ok->ModalResult = mrNone;
  f.form->Show();
  InjectClick(f.ok->Handle(), 10, 10);
  // The exception must not escape from here. It is caught around the handler and turned into an
  // error box, and the test goes on.
  Pump();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].kind, TMessageBoxKind::Error);
  // The thrown message has no full stop; the one at the end is added for display.
  EXPECT_EQ(s.boxes[0].text, "'x' is not a valid floating point value.");
}

TEST(Controls, SplitterDragsItsNeighbourAndSpeedButtonsKeepOneOfAGroupDown) {
  TVirtualTime time;
  TForm form(nullptr);
  form.SetBorderStyle(bsNone);
  form.SetBounds(0, 0, 300, 200);
  auto* left = new TPanel(&form);
  left->SetParent(&form);
  left->SetBounds(0, 0, 100, 200);
  left->SetAlign(alLeft);
  auto* split = new TSplitter(&form);
  split->SetParent(&form);
  // Controls aligned to the same side line up by position. At 100 the splitter lies beyond the
  // panel, which covers 0 to 99, and so docks to its right; left at 0 it would compete for the
  // panel's place.
  split->SetLeft(100);
  auto* rest = new TPanel(&form);
  rest->SetParent(&form);
  rest->SetAlign(alClient);
  std::vector<TSpeedButton*> group;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TSpeedButton(&form);
    b->SetParent(rest);
    b->SetBounds(10 + 30 * i, 10, 23, 22);
    // The first two buttons share group 1. The third gets 0, which means no group, so it does not
    // stay down.
    b->GroupIndex = i < 2 ? 1 : 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    group.push_back(b);
  }
  form.Show();
  Pump();
  EXPECT_EQ(split->Left(), 100);
  InjectMouseMove(form.Handle(), 101, 50);
  InjectButton(VK_LBUTTON, true);
  // The button went down at x = 101, so this is a drag of 40: the panel grows from 100 to 140, and
  // with a splitter 3 pixels wide the rest begins at 143. The change in y has no effect.
  InjectMouseMove(form.Handle(), 141, 60);
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(left->Width(), 140);
  EXPECT_EQ(split->Left(), 140);
  EXPECT_EQ(rest->Left(), 143);
  // Constraints bound what the splitter (or anyone) asks for.
  left->Constraints.MaxWidth = 120;
  // The request for 200 is cut to 120, and the neighbours are realigned at once, without a Pump:
  // 120 + 3 puts the rest at 123.
  left->SetWidth(200);
  EXPECT_EQ(left->Width(), 120);
  EXPECT_EQ(rest->Left(), 123);
  // Button 1 is clicked twice to show that a click on the button already down does not release it,
  // and button 2 to show that one outside the group leaves the group alone.
  struct {
    int button;
    bool firstDown, secondDown;
  } steps[] = {{0, true, false}, {1, false, true}, {1, false, true}, {2, false, true}};
  for (auto& s : steps) {
    // Speed buttons have no window, so the click goes to the panel they lie on. Their left edges
    // are 10, 40 and 70, which gives x = 15, 45 and 75; y = 15 falls within rows 10 to 31.
    InjectClick(rest->Handle(), group[size_t(s.button)]->Left() + 5, 15);
    // Keeps successive clicks well apart in time, so that the two on button 1 do not merge into a
    // double click; all four must be counted as clicks.
    InjectAdvanceClock(1000);
    Pump();
    EXPECT_EQ(group[0]->Down(), s.firstDown) << s.button;
    EXPECT_EQ(group[1]->Down(), s.secondDown) << s.button;
  }
  EXPECT_EQ(clicks, 4);
  EXPECT_FALSE(group[2]->Down());  // outside a group a button springs back
}

TEST(Application, AHintShowsAfterThePauseAndGoesWhenTheMouseLeaves) {
  TTestForm f;
  f.ok->SetHint("Accept the value");
  f.ok->SetShowHint(true);
  f.form->Show();
  Pump();
  InjectMouseMove(f.ok->Handle(), 5, 5);
  Pump();
  // The hint text is set as soon as the mouse enters; only the window waits for the pause.
  EXPECT_EQ(Application().Hint, "Accept the value");
  // The window is made on demand, so before the pause is over it may be missing or merely hidden.
  EXPECT_TRUE(!Application().HintWindow() || !Application().HintWindow()->Visible());
  InjectAdvanceClock(Application().HintPause + 10);
  Pump();
  ASSERT_TRUE(Application().HintWindow());
  EXPECT_TRUE(Application().HintWindow()->Visible());
  EXPECT_EQ(Application().HintWindow()->Caption(), "Accept the value");
  // The edit has no hint of its own, so moving there must clear the text as well as remove the
  // window.
  InjectMouseMove(f.edit->Handle(), 5, 5);
  Pump();
  EXPECT_EQ(Application().HintWindow(), nullptr);  // the hint window goes with the hint
  EXPECT_EQ(Application().Hint, "");
}

TEST(Application, AControlMayChangeItsHintTextBeforeItShows) {
  TTestForm f;
  f.ok->SetHint("Accept");
  f.ok->SetShowHint(true);
  int asked = 0;
  struct THinting : TButton {
    using TButton::TButton;
    // A class local to a function cannot use the function's automatic variables, so the counter
    // comes in by pointer. It has to be set before the first hint message, since Dispatch writes
    // through it.
    int* asked = nullptr;
    std::string text;
    void Dispatch(TMessage& m) override {
      if (m.Msg == CM_HINTSHOW) {
        ++*asked;
        // LParam carries the address of the hint's data, and changing HintStr there changes what
        // will be shown. The message stops here and is not passed on to TButton.
        reinterpret_cast<THintInfo*>(m.LParam)->HintStr = text;
        return;
      }
      TButton::Dispatch(m);
    }
  };
  auto* b = new THinting(f.form);
  b->asked = &asked;
  b->SetParent(f.form);
  b->SetBounds(200, 150, 60, 20);
  // A placeholder that must not appear: Dispatch replaces it in both rounds.
  b->SetHint(" ");
  b->SetShowHint(true);
  f.form->Show();
  Pump();
  for (const char* text : {"Built late", ""}) {
    b->text = text;
    // Leaves the button first, so that coming back counts as entering it anew and starts another
    // pause in the second round too.
    InjectMouseMove(f.edit->Handle(), 5, 5);
    InjectMouseMove(b->Handle(), 5, 5);
    InjectAdvanceClock(Application().HintPause + 10);
    Pump();
    if (*text) {
      ASSERT_TRUE(Application().HintWindow());
      EXPECT_EQ(Application().HintWindow()->Caption(), text);
    } else {
      EXPECT_EQ(Application().HintWindow(), nullptr);  // an empty text shows nothing
    }
  }
  EXPECT_EQ(asked, 2);
}

TEST(Controls, TimerFiresEachPeriodWhileEnabled) {
  TVirtualTime time;
  TTimer timer(nullptr);
  int fired = 0;
  timer.SetInterval(100);
  timer.SetOnTimer([&](TObject*) { ++fired; });
  // One jump of the clock has to yield every period it spans: ticks at 100, 200 and 300, while the
  // one due at 400 is not reached.
  InjectAdvanceClock(350);
  Pump();
  EXPECT_EQ(fired, 3);
  timer.SetEnabled(false);
  // Enough time for five more ticks, so a timer that kept running would show.
  InjectAdvanceClock(500);
  Pump();
  EXPECT_EQ(fired, 3);
}

TEST(Menus, ARightClickPopsTheMenuAndKeysOrClicksPickAnItem) {
  TScript s;
  TTestForm f;
  auto* menu = new TPopupMenu(f.form);
  std::string ran;
  // A caption of "-" makes a separator line. The handler keeps only the pointer to the caption,
  // which stays valid because it points to a string literal.
  for (const char* caption : {"&Undo", "-", "Cu&t", "&Copy"})
    menu->Items()->Add(NewItem(menu, caption, [&ran, caption](TObject*) { ran += caption; }));
  menu->Items()->Items(0)->Enabled = false;
  f.edit->SetPopupMenu(menu);
  f.form->Show();
  Pump();
  // In the first case one Down lands on the disabled Undo and the next skips the line to reach
  // Cut. In the second, Return on Undo leaves the menu open, so an Escape is needed to end it.
  struct {
    std::vector<int> keys;
    const char* ran;
  } cases[] = {{{VK_DOWN, VK_DOWN, VK_RETURN}, "Cu&t"},  // the line is stepped over
               {{VK_DOWN, VK_RETURN, VK_ESCAPE}, ""},    // the disabled item does nothing
               {{'C'}, "&Copy"},                         // its accelerator
               {{VK_ESCAPE}, ""}};
  for (auto& c : cases) {
    ran.clear();
    // The menu runs a loop of its own within Pump, so the keys that answer it have to be queued
    // before Pump is called.
    InjectClick(f.edit->Handle(), 20, 5, VK_RBUTTON);
    for (int k : c.keys) InjectKeyStroke(k);
    Pump();
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(menu->PopupComponent, f.edit);
  }
  // Nobody scripted what to pick: the run reports it instead of waiting.
  InjectClick(f.edit->Handle(), 20, 5, VK_RBUTTON);
  // The popup's loop finds the queue empty and throws. As this happens while a message is being
  // handled, the error arrives in the message box provider instead of leaving Pump.
  Pump();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_NE(s.boxes[0].text.find("modal loop"), std::string::npos) << s.boxes[0].text;
  // Deleting the menu has to clear the edit's reference too, or the edit would keep a dangling
  // pointer.
  delete menu;
  EXPECT_EQ(f.edit->PopupMenu(), nullptr);
}

// A shortcut of a menu set on the focused control or up its parents clicks
// its item before the control sees the key; a disabled item's does nothing.
TEST(Menus, AShortCutOfAMenuUpTheParentChainClicksItsItem) {
  TTestForm f;
  auto* menu = new TPopupMenu(f.form);
  std::string ran;
  const struct {
    const char* caption;
    TShortCut shortCut;
    bool enabled;
  } items[] = {{"Delete", TShortCut(scCtrl | 'D'), true},
               {"Erase", TShortCut(scCtrl | 'E'), false},
               {"Refresh", TShortCut(VK_F12), true}};
  for (const auto& i : items) {
    // The handler holds a reference into items, so items must outlive the menu; the explicit
    // delete at the end of the test sees to that.
    TMenuItem* item = NewItem(
        menu, i.caption, [&ran, &i](TObject*) { ran += i.caption; }, i.enabled);
    item->ShortCut = i.shortCut;
    menu->Items()->Add(item);
  }
  // The menu is set on the form while the focus is in the edit, so it is found only by going up
  // the parents.
  f.form->SetPopupMenu(menu);
  f.form->Show();
  f.edit->SetFocus();
  Pump();
  int keys = 0;
  // Counts just the three keys under test, so that a key-down for Ctrl itself would not spoil the
  // numbers.
  f.edit->OnKeyDown = [&keys](TObject*, WORD& key, TShiftState) { keys += key == 'D' || key == 'E' || key == VK_F12; };
  // Ctrl+E belongs to a disabled item and D without Ctrl to none, so in both cases the key goes on
  // to the edit. Where an item runs, the edit sees nothing.
  const struct {
    int key;
    DWORD modifiers;
    const char* ran;
    int keys;  // the edit saw it
  } cases[] = {{'D', MK_CONTROL, "Delete", 0}, {'E', MK_CONTROL, "", 1}, {VK_F12, 0, "Refresh", 0}, {'D', 0, "", 1}};
  for (const auto& c : cases) {
    ran.clear(), keys = 0;
    InjectKeyStroke(c.key, c.modifiers);
    Pump();
    EXPECT_EQ(ran, c.ran) << c.key;
    EXPECT_EQ(keys, c.keys) << c.key;
  }
  // Detached and deleted here because the form, declared first, is destroyed last: left to its
  // owner, the menu would outlive ran and items, which its handlers refer to.
  f.form->SetPopupMenu(nullptr);
  delete menu;
}

TEST(Form, TheCaptionIsDrawnInTheTitleBar) {
  TVirtualTime time;
  TForm form(nullptr);
  form.SetBounds(0, 0, 240, 120);
  form.SetCaption("Settings");
  form.Show();
  Pump();
  // The strip right of the system menu's place, inside the caption bar.
  const int edge = GetSystemMetrics(SM_CXSIZEFRAME), bar = GetSystemMetrics(SM_CYCAPTION);
  auto strip = [&] {
    std::vector<COLORREF> pixels;
    // A window DC takes in the title bar, which a client DC leaves out, and counts from the
    // window's top left corner. Hence the frame width is added to both coordinates.
    HDC dc = GetWindowDC(form.Handle());
    for (int y = edge + 3; y < edge + bar - 3; ++y)
      for (int x = edge + 24; x < edge + 90; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(form.Handle(), dc);
    return pixels;
  };
  const auto titled = strip();
  // The same strip without text serves as the reference, so the test needs to know neither the
  // caption's colours nor its font.
  form.SetCaption("");
  Pump();
  const auto blank = strip();
  int differing = 0;
  // Both strips have the same length, as their bounds depend on constants alone, so one index
  // serves for the two.
  for (size_t i = 0; i < titled.size(); ++i) differing += titled[i] != blank[i];
  EXPECT_GT(differing, 20);
}

TEST(Form, TheOtherStandardControlsRenderInPlace) {
  TVirtualTime time;
  TForm form(nullptr);
  form.SetBorderStyle(bsNone);
  form.SetBounds(0, 0, 360, 220);
  auto place = [&](TControl* c, int l, int t, int w, int h) {
    c->SetParent(&form);
    c->SetBounds(l, t, w, h);
  };
  auto* memo = new TMemo(&form);
  place(memo, 8, 8, 120, 60);
  memo->Lines()->Add("first line");
  memo->Lines()->Add("second");
  auto* list = new TListBox(&form);
  place(list, 140, 8, 100, 60);
  for (const char* s : {"alpha", "beta", "gamma"}) list->Items()->Add(s);
  list->SetItemIndex(1);
  auto* combo = new TComboBox(&form);
  place(combo, 250, 8, 100, 21);
  combo->Items()->Add("dc");
  combo->Items()->Add("ac");
  combo->SetItemIndex(1);
  auto* r1 = new TRadioButton(&form);
  place(r1, 8, 80, 80, 17);
  r1->SetCaption("One");
  auto* r2 = new TRadioButton(&form);
  place(r2, 8, 100, 80, 17);
  r2->SetCaption("Two");
  r1->SetChecked(true);
  // Both buttons are checked in turn. They share a parent and therefore a group, so this call has
  // to clear r1.
  r2->SetChecked(true);
  auto* panel = new TPanel(&form);
  place(panel, 140, 80, 100, 40);
  panel->SetCaption("Panel");
  auto* image = new TImage(&form);
  place(image, 250, 80, 40, 40);
  image->Canvas()->Brush()->SetColor(clRed);
  image->Canvas()->FillRect(Rect(0, 0, 40, 40));
  auto* bevel = new TBevel(&form);
  place(bevel, 8, 130, 340, 2);
  bevel->Shape = bsTopLine;
  form.Show();
  Pump();
  const std::string png = (std::filesystem::current_path() / "vcl_standard_controls.png").string();
  ASSERT_TRUE(WriteWindowPng(form.Handle(), png.c_str()));
  EXPECT_FALSE(r1->Checked());  // checking one radio button clears the other
  EXPECT_TRUE(r2->Checked());
  EXPECT_EQ(combo->Text(), "ac");
  EXPECT_EQ(memo->Text(), "first line\r\nsecond");
  // 2 for the edge, 13 for the first row and 6 into the next: with rows 13 high the second covers
  // 15 to 27, and 21 lies well inside. It depends on the list's font height.
  const int row = 2 + 13 + 6;  // inside the selected second row
  struct {
    const char* what;
    TControl* control;
    int x, y;
    COLORREF color;
  } probes[] = {
      {"selected list row", list, 90, row, GetSysColor(COLOR_HIGHLIGHT)},
      {"unselected list row", list, 90, 8, GetSysColor(COLOR_WINDOW)},
      {"memo inside", memo, 110, 50, GetSysColor(COLOR_WINDOW)},
      {"panel's raised edge", panel, 0, 20, GetSysColor(COLOR_BTNHIGHLIGHT)},
      {"panel's shadow", panel, 99, 20, GetSysColor(COLOR_BTNSHADOW)},
      {"image", image, 20, 20, RGB(255, 0, 0)},
      {"bevel's top line", bevel, 100, 0, GetSysColor(COLOR_BTNSHADOW)},
  };
  for (auto& p : probes) EXPECT_EQ(ScreenPixel(p.control, p.x, p.y), p.color) << p.what;
  EXPECT_GT(Differing(memo, Rect(3, 3, 60, 30), GetSysColor(COLOR_WINDOW)), 20);  // both lines drawn
  // Alt+Down drops the combo's list; Up and Return pick from it.
  combo->SetFocus();
  // Keys go to the focused control, so the combo had to take the focus first.
  InjectKeyStroke(VK_DOWN, kInjectAlt);
  Pump();
  EXPECT_TRUE(combo->DroppedDown());
  // The list opens on the current item, "ac" at index 1; Up moves to "dc", and Return accepts it
  // and closes the list.
  InjectKeyStroke(VK_UP);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "dc");
}

TEST(Hooks, InsertionsModalShowingAndDialogsCanBeWrapped) {
  TScript s;
  std::vector<std::string> seen;
  TComponent* inserted = nullptr;
  SetInsertComponentHook([&](TComponent*, TComponent* c) {
    inserted = c;
    seen.push_back("component");
  });
  SetInsertControlHook([&](TWinControl*, TControl* c) { seen.push_back("control " + c->ClassName()); });
  // The second argument would run the real modal loop. It is not called, so the form never shows,
  // no input is needed, and the value returned here becomes the result of ShowModal.
  SetShowModalHook([&](TCustomForm* f, const std::function<int()>&) {
    seen.push_back("modal " + f->Caption());
    return mrAbort;  // a test mode that never shows the form
  });
  // This hook calls on to the original, so the box still reaches the provider, as the count at the
  // end confirms.
  SetMessageDialogHook([&](const TMessageBoxRequest& r, const std::function<int()>& show) {
    seen.push_back("message " + r.caption);
    return show();
  });
  SetCommonDialogHook([&](TCommonDialog* d, TCommonDialogRequest&, const std::function<bool()>& run) {
    seen.push_back("dialog " + d->Title);
    return run();
  });
  {
    // The form and the open dialog have no owner, so neither sets off the insertion hook; the edit
    // accounts for the single "component" entry.
    TForm form(nullptr);
    form.SetCaption("Options");
    auto* edit = new TEdit(&form);
    // The hook has already run by the time the edit's constructor returns.
    EXPECT_EQ(inserted, edit);
    edit->SetParent(&form);
    EXPECT_EQ(form.ShowModal(), mrAbort);
    s.boxAnswer = IDOK;
    MessageDlg("Saved", TMsgDlgType::mtInformation, mbOK);
    // A scripted Cancel: not accepted, and no fields to hand back.
    s.answers[TCommonDialogKind::Open] = {false, {}};
    TOpenDialog open(nullptr);
    open.Title = "Deck";
    EXPECT_FALSE(open.Execute());
  }
  // The hooks refer to local variables, so they have to be removed before the test ends.
  SetInsertComponentHook(nullptr);
  SetInsertControlHook(nullptr);
  SetShowModalHook(nullptr);
  SetMessageDialogHook(nullptr);
  SetCommonDialogHook(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"component", "control TEdit", "modal Options", "message Information",
                                            "dialog Deck"}));
  EXPECT_EQ(s.boxes.size(), 1u);
}

TEST(Screen, KnowsTheFormsTheActiveControlAndTheCursor) {
  TTestForm f;
  // The fixture's form is already in this count. A form is listed from its construction on,
  // whether shown or not.
  const int before = Screen().FormCount();
  TForm other(nullptr);
  EXPECT_EQ(Screen().FormCount(), before + 1);
  f.form->Show();
  Pump();
  EXPECT_EQ(Screen().ActiveForm(), f.form);
  // Nobody set the focus: the edit gets it as the first tab stop, since the label before it has no
  // window.
  EXPECT_EQ(Screen().ActiveControl(), f.edit);
  EXPECT_EQ(Screen().PixelsPerInch, 96);
  // With crDefault on the screen the control under the mouse decides; any other screen cursor
  // overrides it.
  struct {
    TCursor screen;
    HCURSOR shown;
  } cursors[] = {{crDefault, IDC_IBEAM}, {crHourGlass, IDC_WAIT}};  // the edit's own, then the screen's
  for (auto& c : cursors) {
    Screen().SetCursor(c.screen);
    InjectMouseMove(f.edit->Handle(), 10 + int(c.screen), 5);
    Pump();
    EXPECT_EQ(GetCursor(), c.shown);
  }
  // Screen outlives the test, so the hourglass must not be left behind for the next one.
  Screen().SetCursor(crDefault);
}

TEST(Form, AControlWhoseWindowFloatsOnTheDesktopKeepsScreenBounds) {
  TVirtualTime time;
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetBounds(100, 100, 300, 200);
  TPanel* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 10, 50, 50);
  form->Show();
  Pump();
  // This is the Windows call, not the control's method: only the window moves to the desktop,
  // while the control's Parent is still the form.
  SetParent(panel->Handle(), 0);  // as a drop-down list floats, its parent control staying
  // These bounds now have to be taken as screen coordinates. Relative to the form at (100, 100),
  // the panel would land at 500 or more instead of 400.
  panel->SetBounds(400, 300, 60, 40);
  RECT r;
  GetWindowRect(panel->Handle(), &r);
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.top, 300);
  // Moved by the layer, it reads its place back in screen coordinates, where it stays.
  SetWindowPos(panel->Handle(), 0, 420, 310, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  // Read back without subtracting the form's position, so that a later SetBounds with the same
  // values would leave the window where it is.
  EXPECT_EQ(panel->Left(), 420);
  EXPECT_EQ(panel->Top(), 310);
  GetWindowRect(panel->Handle(), &r);
  EXPECT_EQ(r.left, 420);
  EXPECT_EQ(r.top, 310);
}

namespace {
// A form that records the child keys and help messages reaching it; it takes
// the child keys when asked to.
struct THelpRecordingForm {
  TVirtualTime time;
  TForm form{nullptr};
  TEdit* edit = new TEdit(&form);
  std::vector<std::pair<WPARAM, LPARAM>> childKeys;
  std::vector<HELPINFO> helps;
  bool takeChildKeys = false;
  int editKeyDowns = 0, editMouseDowns = 0;
  THelpRecordingForm() {
    form.SetCaption("Help");
    form.SetBorderStyle(bsDialog);
    // The help icon goes with a dialog border and no minimise or maximise icons, as Windows does
    // not show it next to those.
    form.BorderIcons = biSystemMenu | biHelp;
    form.SetBounds(100, 100, 300, 160);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 120, 21);
    edit->OnKeyDown = [this](TObject*, WORD&, TShiftState) { ++editKeyDowns; };
    edit->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++editMouseDowns; };
    // Replaces the form's message entry point, so messages are recorded before the form acts on
    // them.
    form.WindowProc = [this](TMessage& m) {
      if (m.Msg == CM_CHILDKEY) childKeys.emplace_back(m.WParam, m.LParam);
      // Copied at once, because the pointer is good only while the message is being handled.
      if (m.Msg == WM_HELP) helps.push_back(*reinterpret_cast<const HELPINFO*>(m.LParam));
      if (m.Msg == CM_CHILDKEY && takeChildKeys) {
        // A non-zero result tells the sender that the key is taken. Returning here also keeps the
        // form's own handling from running.
        m.Result = 1;
        return;
      }
      // Calls the method and not WindowProc, which would lead straight back into this lambda.
      form.WndProc(m);
    };
    form.Show();
    // The focus is settled before the test starts, so the first injected key is sure to go to the
    // edit.
    edit->SetFocus();
    Pump();
  }
  ~THelpRecordingForm() { ClearInjected(); }
};
}  // namespace

// A key goes up the parent chain before the control sees it; F1 is followed
// by the help message for the focused control whoever took the key.
TEST(Form, KeysGoUpAsChildKeysAndF1BringsTheHelpMessageOfTheFocusedControl) {
  // The second round lets the form take F1: the edit then sees no key down, yet exactly one help
  // message must still come.
  for (bool taken : {false, true}) {
    THelpRecordingForm f;
    f.takeChildKeys = taken;
    InjectKeyStroke(VK_F1);
    Pump();
    ASSERT_EQ(f.childKeys.size(), 1u) << taken;
    EXPECT_EQ(f.childKeys[0].first, WPARAM(VK_F1));
    EXPECT_EQ(f.childKeys[0].second, LPARAM(f.edit));
    EXPECT_EQ(f.editKeyDowns, taken ? 0 : 1);
    ASSERT_EQ(f.helps.size(), 1u) << taken;
    EXPECT_EQ(f.helps[0].cbSize, sizeof(HELPINFO));
    EXPECT_EQ(f.helps[0].iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(HWND(f.helps[0].hItemHandle), f.edit->Handle());
    EXPECT_EQ(f.helps[0].iCtrlId, GetDlgCtrlID(f.edit->Handle()));
  }
}

// The caption's help button enters help mode: the next click sends the help
// message for the control under it instead of clicking it, and only that one.
TEST(Form, TheHelpButtonMakesTheNextClickAHelpRequestForTheControlUnderIt) {
  THelpRecordingForm f;
  EXPECT_TRUE(GetWindowLongA(f.form.Handle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
  // Sent directly to the title bar's help area, so the mode is on when the call returns and can be
  // checked without a Pump.
  SendMessageA(f.form.Handle(), WM_NCLBUTTONDOWN, HTHELP, 0);
  EXPECT_EQ(ContextHelpModeWindow(), f.form.Handle());
  InjectClick(f.edit->Handle(), 5, 6);
  Pump();
  EXPECT_EQ(ContextHelpModeWindow(), HWND(0));
  EXPECT_EQ(f.editMouseDowns, 0);
  ASSERT_EQ(f.helps.size(), 1u);
  EXPECT_EQ(HWND(f.helps[0].hItemHandle), f.edit->Handle());
  // The help message gives the mouse in screen coordinates, so the clicked point (5, 6) is
  // converted before comparing.
  const TPoint at = f.edit->ClientToScreen(Point(5, 6));
  EXPECT_EQ(f.helps[0].MousePos.x, at.x);
  EXPECT_EQ(f.helps[0].MousePos.y, at.y);
  // The mode lasts for one click only: this one reaches the edit as usual and adds no help
  // message.
  InjectClick(f.edit->Handle(), 5, 6);
  Pump();
  EXPECT_EQ(f.editMouseDowns, 1);
  EXPECT_EQ(f.helps.size(), 1u);
  // Escape leaves the mode without a request.
  SendMessageA(f.form.Handle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
  // The mode was entered by the system command this time, which has to work like the button.
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(ContextHelpModeWindow(), HWND(0));
  EXPECT_EQ(f.helps.size(), 1u);
}

TEST(Application, TheHintWindowIsMadeByTheApplicationsHintWindowClass) {
  // Static because a class local to a function may use the function's static variables but not its
  // automatic ones.
  static int made = 0;
  struct TCountedHintWindow : THintWindow {
    explicit TCountedHintWindow(TComponent* owner) : THintWindow(owner) { ++made; }
  };
  TVirtualTime time;
  TForm form(nullptr);
  form.SetBounds(100, 100, 200, 100);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(10, 10, 100, 21);
  edit->SetHint("A hint");
  edit->SetShowHint(true);
  form.Show();
  // Acts as a factory: it is called when a hint window is needed, and the window it returns is the
  // one used.
  Application().HintWindowClass = [](TComponent* owner) -> THintWindow* { return new TCountedHintWindow(owner); };
  std::string seen;
  // Runs just before the hint shows and could still change the text or the data; here it only
  // notes them, along with the class of the control the hint belongs to.
  Application().OnShowHint = [&](std::string& hint, bool&, THintInfo& info) {
    seen = info.HintControl ? info.HintControl->ClassName() + " " + hint : hint;
  };
  InjectMouseMove(edit->Handle(), 5, 5);
  Pump();
  InjectAdvanceClock(Application().HintPause + 10);
  Pump();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(seen, "TEdit A hint");
  // Takes the hint down while its window class is still installed. After that the class and the
  // handler are cleared, since Application outlives this test and the handler refers to a local
  // string.
  Application().CancelHint();
  Application().HintWindowClass = nullptr;
  Application().OnShowHint = nullptr;
  // There is no fixture here to drop unread input, so the test does it itself.
  ClearInjected();
}
