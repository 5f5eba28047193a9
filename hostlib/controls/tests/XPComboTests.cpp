// The combo box: its list's size and place on the screen, the focus kept
// while the list is open, keys and clicks routed to the list, closing by
// accept or cancel, auto-completion on the virtual clock, text and list in step.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinWindows.h"
#include "XPCombo.h"

namespace xp_combo_tests {
namespace {
// Handles what is queued and returns; injected keys and clicks have no effect until then.
void Pump() { Application().ProcessMessages(); }

// Tests rely on these positions: Off is 3, Four 5 and Six 7. One stands before Off and Four before
// Five, which decides what a single typed letter finds.
const char* const kTenItems[] = {"None", "One", "Two", "Off", "Three", "Four", "Five", "Six", "Seven", "Eight"};

// A combo on a shown form; the list style holds the ten items.
struct TComboForm {
  // Owns the combo and the edit, which are freed with it.
  TForm* form = new TForm(nullptr);
  TXPComboBox* combo = new TXPComboBox(form);
  TEdit* other = new TEdit(form);
  int closeUps = 0, selects = 0, clicks = 0;
  explicit TComboForm(TXPComboBoxStyle style, int top = 10) {
    // Time stands still at 10000 unless a test advances it, so letters typed one after another
    // fall within the search delay however slowly the test runs.
    UseVirtualClock(true, 10000);
    form->SetBounds(0, 0, 360, 300);
    combo->SetParent(form);
    combo->SetBounds(10, top, 120, 21);
    combo->SetStyle(style);
    other->SetParent(form);
    other->SetBounds(200, 10, 80, 21);
    combo->OnCloseUp = [this](TObject*) { ++closeUps; };
    combo->OnSelect = [this](TObject*) { ++selects; };
    combo->OnClick = [this](TObject*) { ++clicks; };
    // The editable style gets two items. Otherwise the ten items are shown three rows at a time,
    // so the list has to scroll.
    if (style == csDropDown) {
      combo->Items()->Add("Alpha");
      combo->Items()->Add("Beta");
    } else {
      for (const char* item : kTenItems) combo->Items()->Add(item);
      combo->SetDropDownCount(3);
    }
    form->Show();
    // Injected keys go to the window with the focus, so the combo takes it before a test begins.
    combo->SetFocus();
    Pump();
  }
  ~TComboForm() {
    // The form goes first, while the virtual clock still runs. Then unread input is dropped and
    // the real clock restored, so that neither reaches the next test.
    delete form;
    ClearInjected();
    UseVirtualClock(false);
  }
  TXPPopupListBox* List() { return combo->PopupList(); }
  // The whole window with its frame, in screen coordinates, to be compared with the combo's own
  // window rectangle.
  RECT ListWindow() {
    RECT r{};
    GetWindowRect(List()->Handle(), &r);
    return r;
  }
  void Open() {
    combo->SetDroppedDown(true);
    Pump();
  }
  void Key(int key, DWORD modifiers = 0) {
    InjectKeyStroke(key, modifiers);
    Pump();
  }
  void Type(const char* text) {
    InjectText(text);
    Pump();
  }
};
}  // namespace

TEST(XPComboBox, TheListOpensUnderTheComboSizedByItsRowsAndItems) {
  controls_test::TLook look(1);
  TComboForm f(csDropDownList);
  f.Open();
  ASSERT_TRUE(f.combo->DroppedDown());
  const RECT list = f.ListWindow(), combo = [&] {
    RECT r;
    GetWindowRect(f.combo->Handle(), &r);
    return r;
  }();
  EXPECT_TRUE(IsWindowVisible(f.List()->Handle()));
  EXPECT_EQ(list.top, combo.bottom);
  EXPECT_EQ(list.left, combo.left);
  // SetDropDownCount(3) gives the rows; the 4 is two pixels of frame above and two below.
  EXPECT_EQ(list.bottom - list.top, 4 + 3 * f.List()->GetRowHeight(0)) << "three rows in a frame of two";
  int widest = 0;
  for (int i = 0; i < 10; ++i) widest = std::max(widest, f.combo->GetItemWidth(i));
  // The list is at least as wide as the combo. With a widest item of 40 the sum is 40 + 17 + 8 =
  // 65, so the combo's 120 wins.
  EXPECT_EQ(list.right - list.left, std::max(120, widest + 17 + 2 * (1 + 2 + 1)));
  EXPECT_EQ(GetFocus(), f.combo->Handle()) << "the list never takes the focus";
  // Its own picture: the window frame's colour outside, the rows inside.
  {
    const int w = list.right - list.left, h = list.bottom - list.top;
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(w, h));
    // The window's context covers the frame as well as the inside, so column 0 of the copy is the
    // border itself.
    HDC dc = GetWindowDC(f.List()->Handle());
    BitBlt(b->Canvas()->Handle(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ReleaseDC(f.List()->Handle(), dc);
    controls_test::WritePng(*b, "xpcombo_list_look1.png");
    EXPECT_EQ(controls_test::PixelAt(*b, 0, h / 2), ColorToRGB(clWindowFrame));
    EXPECT_EQ(controls_test::PixelAt(*b, 1, h / 2), RGB(255, 255, 255));
  }

  // Items wider than 400 pixels: 400.
  f.combo->SetDroppedDown(false);
  // Added while the list is closed; the next opening works out the width again and stops at 400.
  f.combo->Items()->Add(std::string(120, 'W'));
  f.Open();
  const RECT wide = f.ListWindow();
  EXPECT_EQ(wide.right - wide.left, 400);
}

TEST(XPComboBox, NearTheScreensBottomTheListEndsThereOverTheCombo) {
  TComboForm f(csDropDownList);
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  // Places the 21-pixel combo to start 24 rows, plus the form's bottom border, above the screen's
  // edge. Only a few rows are left under it, too few for the list.
  f.form->SetTop(screen - 24 - f.combo->Top() - (f.form->Height() - f.form->ClientHeight()));
  Pump();
  f.Open();
  const RECT list = f.ListWindow();
  RECT combo;
  GetWindowRect(f.combo->Handle(), &combo);
  // The list is moved up just far enough to end at the screen's edge.
  EXPECT_EQ(list.bottom, screen);
  EXPECT_LT(list.top, combo.bottom) << "over the combo, not flipped above it";
}

TEST(XPComboBox, KeysGoToTheOpenListAndEnterAcceptsIt) {
  TComboForm f(csDropDownList);
  f.combo->SetItemIndex(1);
  f.Open();
  // Two steps from item 1 lead to item 3. The keys arrive at the combo, which passes them on to
  // the list and keeps the focus.
  f.Key(VK_DOWN);
  f.Key(VK_DOWN);
  EXPECT_EQ(f.List()->ItemIndex(), 3);
  EXPECT_EQ(GetFocus(), f.combo->Handle());
  f.Key(VK_RETURN);
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(f.List()->Handle()));
  EXPECT_EQ(f.combo->Text(), "Off");
  EXPECT_EQ(f.combo->ItemIndex(), 3);
  EXPECT_EQ(f.closeUps, 1);
  // Alt+Down opens, Esc closes and the list follows the text.
  f.Key(VK_DOWN, kInjectAlt);
  EXPECT_TRUE(f.combo->DroppedDown());
  f.Key(VK_ESCAPE);
  EXPECT_FALSE(f.combo->DroppedDown());
  // Nothing was moved in the list this time, so cancelling leaves the accepted item 3 in place.
  EXPECT_EQ(f.combo->ItemIndex(), 3);
}

TEST(XPComboBox, HoveringThenEnterKeepsTheEarlierItem) {
  TComboForm f(csDropDownList);
  f.combo->SetItemIndex(0);
  f.Open();
  // Item 2 is within the three rows shown. The rectangle is in the list's own coordinates and
  // serves again after the list is reopened.
  const TRect row = f.List()->GetItemRect(2);
  InjectMouseMove(f.List()->Handle(), (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  Pump();
  EXPECT_EQ(f.List()->ItemIndex(), 2) << "shown as current";
  // Hovering moves the list's mark but leaves the combo's text alone, which is why Enter below
  // keeps "None".
  EXPECT_EQ(f.combo->Text(), "None");
  f.Key(VK_RETURN);
  EXPECT_EQ(f.combo->Text(), "None");
  EXPECT_EQ(f.combo->ItemIndex(), 0);
  // A click on an item takes it.
  f.Open();
  InjectClick(f.List()->Handle(), (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  Pump();
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->Text(), "Two");
  // The click is the one selection of the test: neither the hovering nor the Enter before it fired
  // OnSelect.
  EXPECT_EQ(f.selects, 1);
}

TEST(XPComboBox, OutsideClicksCloseAndTheButtonLeavesItClosed) {
  TComboForm f(csDropDown);
  f.Open();
  InjectClick(f.other->Handle(), 5, 5);
  Pump();
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.closeUps, 1);
  // This flag tells a close by a click elsewhere from one by a click on the combo.
  EXPECT_FALSE(f.combo->ClosedByComboClick());
  // The drop-down button opens; pressed again while open, it closes for good.
  TXPEditButton* button = f.combo->Button();
  // The button's position is relative to the combo, and the clicks go to the combo's window.
  const int bx = button->Left() + button->Width() / 2, by = button->Top() + button->Height() / 2;
  InjectClick(f.combo->Handle(), bx, by);
  Pump();
  EXPECT_TRUE(f.combo->DroppedDown());
  InjectClick(f.combo->Handle(), bx, by);
  Pump();
  // The press that closes the list lands on the button that opens it, and must not open it again
  // at once.
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.closeUps, 2);
  InjectClick(f.combo->Handle(), bx, by);
  Pump();
  EXPECT_TRUE(f.combo->DroppedDown()) << "the next click opens again";
}

TEST(XPComboBox, TypingCompletesFromTheItems) {
  {
    // The list style searches the letters typed within the delay.
    TComboForm f(csDropDownList);
    f.Type("o");
    EXPECT_EQ(f.combo->Text(), "One");
    f.Type("f");
    // The clock has not moved, so the second letter joins the first: "of" passes over One and
    // finds Off.
    EXPECT_EQ(f.combo->Filter(), "of");
    EXPECT_EQ(f.combo->Text(), "Off");
    // Longer than the search delay, so the next "f" stands alone and finds Four. Joined to the
    // earlier letters, it would have stayed at Off.
    InjectAdvanceClock(500);
    f.Type("f");
    EXPECT_EQ(f.combo->Text(), "Four") << "a pause starts again";
    f.Type("x");
    EXPECT_EQ(f.combo->Text(), "Four") << "no item: dropped";
  }
  // The editable style completes the typed part and selects the rest.
  TComboForm f(csDropDown);
  EXPECT_EQ(f.combo->Text(), "Alpha") << "the first item added";
  // The typed letter replaces the selected text; without this it would be added to "Alpha".
  f.combo->SelectAll();
  f.Type("b");
  // The typed letter keeps its case and the item supplies the rest: "b" and "eta" from "Beta". The
  // added three letters are selected from position 1, so further typing replaces them.
  EXPECT_EQ(f.combo->Text(), "beta");
  EXPECT_EQ(f.combo->SelStart(), 1);
  EXPECT_EQ(f.combo->SelLength(), 3);
  EXPECT_EQ(f.combo->ItemIndex(), 1);
  f.Key(VK_BACK);
  // Backspace removes the selected rest, and the text is not completed again. "b" alone is no
  // item, hence the index -1.
  EXPECT_EQ(f.combo->Text(), "b");
  EXPECT_EQ(f.combo->ItemIndex(), -1);
}

TEST(XPComboBox, TheListStyleRefusesATextNotAmongItsItems) {
  TComboForm f(csDropDownList);
  f.combo->SetText("Six");
  EXPECT_EQ(f.combo->ItemIndex(), 7);
  f.combo->SetText("X");
  // A refused text also clears the earlier choice; the combo does not fall back to "Six".
  EXPECT_EQ(f.combo->ItemIndex(), -1);
  EXPECT_EQ(f.combo->Text(), "");
  // The editable style keeps any text, and the list follows it.
  TComboForm e(csDropDown);
  e.combo->SetText("Beta");
  EXPECT_EQ(e.combo->ItemIndex(), 1);
  e.combo->SetText("X");
  EXPECT_EQ(e.combo->Text(), "X");
  // The text stays, but the list has no item for it and gives up its selection.
  EXPECT_EQ(e.combo->ItemIndex(), -1);
}
TEST(XPComboBox, TheWheelStepsAClosedComboUnlessItIsReadOnly) {
  const struct {
    bool readOnly;
    // From item 4, one notch down goes to 5 and one notch up to 3. A read-only combo stays at 4.
    int delta, index;
  } cases[] = {{false, -120, 5}, {false, 120, 3}, {true, -120, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta);
    TComboForm f(csDropDownList);
    f.combo->SetItemIndex(4);
    f.combo->SetReadOnly(c.readOnly);
    InjectWheel(f.combo->Handle(), 5, 5, c.delta);
    Pump();
    EXPECT_EQ(f.combo->ItemIndex(), c.index);
  }
}

TEST(XPComboBox, TheSecondButtonSitsRightOfTheDropDownButton) {
  TComboForm f(csDropDown);
  int seconds = 0;
  f.combo->OnButton2Click = [&](TObject*) { ++seconds; };
  // Ctrl+Enter clicks it, shown or not.
  f.Key(VK_RETURN, MK_CONTROL);
  EXPECT_EQ(seconds, 1);
  EXPECT_FALSE(f.combo->Button2()->Visible());
  // Taken while the second button is hidden, to measure how much room it takes from the text.
  const int textRight = f.combo->TextRect().right;
  f.combo->SetShowButton2(true);
  Pump();
  TXPEditButton *drop = f.combo->Button(), *second = f.combo->Button2();
  ASSERT_TRUE(second->Visible());
  EXPECT_EQ(second->Left(), drop->Left() + drop->Width());
  EXPECT_EQ(second->Left() + second->Width(), f.combo->ClientWidth());
  // The drop-down button moves left to make room, so the text loses exactly the second button's
  // width.
  EXPECT_EQ(f.combo->TextRect().right, textRight - second->Width());
  InjectClick(f.combo->Handle(), second->Left() + second->Width() / 2, second->Top() + second->Height() / 2);
  Pump();
  EXPECT_EQ(seconds, 2);
  // The click reached the second button alone and did not open the list.
  EXPECT_FALSE(f.combo->DroppedDown());
}
}  // namespace xp_combo_tests
