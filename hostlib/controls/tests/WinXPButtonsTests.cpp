// The button family under injected input: clicks, dialog keys, modal
// results, kinds and glyphs, the three-state toggle, radio groups, and the
// form drawn at each look.
#include <gtest/gtest.h>
#include "ClientHolder.h"
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinHelp.h"
#include "WinInject.h"
#include "WinLook.h"
#include "WinPaint.h"
#include "WinXPButtons.h"
#include "XPGroups.h"

namespace win_xp_buttons_tests {
namespace {
// Injected input waits in the queue until messages are processed, so tests pump before they read
// the state it should change.
void Pump() { Application().ProcessMessages(); }

using controls_test::TLook;

// The test form: OK and Cancel kinds, a check box and three radio buttons.
struct TButtonsForm {
  // The form owns the controls made with it below, so deleting it in the destructor frees them
  // too. It has to stay the first member, as the others use it while being constructed.
  TForm* form = new TForm(nullptr);
  TXPBitBtn* ok = new TXPBitBtn(form);
  TXPBitBtn* cancel = new TXPBitBtn(form);
  TXPCheckBox* check = new TXPCheckBox(form);
  TXPRadioButton* r1 = new TXPRadioButton(form);
  TXPRadioButton* r2 = new TXPRadioButton(form);
  TXPRadioButton* r3 = new TXPRadioButton(form);
  // Shared by the OK button and the check box, so expected counts add up over both.
  int clicks = 0;
  TButtonsForm() {
    form->SetClientSize(400, 260);
    form->SetColor(clBtnFace);
    ok->SetParent(form);
    ok->SetBounds(10, 10, 75, 25);
    ok->SetKind(bkOK);
    cancel->SetParent(form);
    cancel->SetBounds(95, 10, 75, 25);
    cancel->SetKind(bkCancel);
    check->SetParent(form);
    check->SetBounds(10, 50, 120, 17);
    check->SetCaption("Grayed too");
    check->AllowGrayed = true;
    int y = 80;
    for (TXPRadioButton* r : {r1, r2, r3}) {
      r->SetParent(form);
      r->SetBounds(10, y, 120, 17);
      y += 20;
    }
    r1->SetCaption("R1");
    r2->SetCaption("R2");
    r3->SetCaption("R3");
    // Leaves r1 and r2 together in the default group and puts r3 in one of its own.
    r3->SetGroupIndex(1);
    ok->OnClick = [this](TObject*) { ++clicks; };
    check->OnClick = [this](TObject*) { ++clicks; };
  }
  ~TButtonsForm() { delete form; }
  // Separate from the constructor because some tests add controls or change the form first, and
  // the modal test lets ShowModal do the showing.
  void Show() {
    form->Show();
    Pump();
  }
};

TEST(WinXPButtons, DialogKeysGiveTheModalResults) {
  for (auto [key, result] : {std::pair{VK_RETURN, mrOk}, std::pair{VK_ESCAPE, mrCancel}}) {
    TButtonsForm f;
    // OK has the focus in both cases, so Escape has to find the Cancel button through the form.
    f.form->SetActiveControl(f.ok);
    // The key is queued first because ShowModal does not return until the form closes; its own
    // message loop then picks the key up.
    InjectKeyStroke(key);
    EXPECT_EQ(f.form->ShowModal(), result) << key;
  }
}

TEST(WinXPButtons, AReleaseOffTheButtonDoesNotClick) {
  TButtonsForm f;
  f.Show();
  HWND w = f.ok->Handle();
  InjectMouseMove(w, 10, 10);
  InjectButton(VK_LBUTTON, true);
  // (200, 200) lies outside the 75 by 25 button, which still follows the mouse while the button is
  // held and must show itself released.
  InjectMouseMove(w, 200, 200);
  Pump();
  EXPECT_FALSE(f.ok->Down());
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(f.clicks, 0);
  // Leaving the button does not end the press: coming back before the release still makes a click,
  // the only one of the two presses.
  InjectMouseMove(w, 10, 10);
  InjectButton(VK_LBUTTON, true);
  InjectMouseMove(w, 200, 200);
  InjectMouseMove(w, 20, 10);
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(f.clicks, 1);
}

TEST(WinXPButtons, CheckBoxCyclesThroughGrayedAndLoadingFiresNothing) {
  TButtonsForm f;
  f.Show();
  // From unchecked, the box goes to grayed first, then to checked and back to unchecked.
  const TCheckBoxState expected[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState s : expected) {
    InjectClick(f.check->Handle(), 5, 8);
    Pump();
    EXPECT_EQ(f.check->State(), s);
  }
  EXPECT_EQ(f.clicks, 3);
  f.check->SetState(cbChecked);
  EXPECT_EQ(f.clicks, 4);  // a programmatic change fires once
  f.check->BeginLoading();
  f.check->SetState(cbGrayed);
  // Ends the loading. The count stays at 4 afterwards, so the change made while loading is not
  // announced late either.
  static_cast<TComponent*>(f.check)->Loaded();
  EXPECT_EQ(f.clicks, 4);
}

TEST(WinXPButtons, RadioGroupsAndTabbingIn) {
  TButtonsForm f;
  f.Show();
  InjectClick(f.r1->Handle(), 5, 8);
  Pump();
  ASSERT_TRUE(f.r1->Checked());
  InjectClick(f.r3->Handle(), 5, 8);
  Pump();
  EXPECT_TRUE(f.r1->Checked());  // another group
  EXPECT_TRUE(f.r3->Checked());
  // Tab has to be able to stop at r2, or the key would pass it by.
  f.r2->SetTabStop(true);
  f.form->SetActiveControl(f.r1);
  Pump();
  InjectKeyStroke(VK_TAB);
  Pump();
  // Arriving by Tab is enough to check a radio button, and that clears r1, which shares its group.
  EXPECT_TRUE(f.r2->Checked());
  EXPECT_FALSE(f.r1->Checked());
}

// The button class's BN_CLICKED, reflected by the parent, is the one click
// of a press; Space clicks once through KeyClick alone.
TEST(WinXPButtons, ReflectedClicksComeOncePerPress) {
  TButtonsForm f;
  f.Show();
  // BM_CLICK makes the window class press and release itself, so the click arrives as a
  // notification and not as mouse input.
  SendMessageA(f.ok->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(f.form->ModalResult(), mrOk);
  SendMessageA(f.check->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(f.check->State(), cbGrayed);
  EXPECT_EQ(f.clicks, 2);
  // The check state is kept by the control and not by the window class, so the message has to be
  // answered from the control.
  EXPECT_EQ(SendMessageA(f.check->Handle(), BM_GETCHECK, 0, 0), BST_INDETERMINATE) << "the class asks the control";
  // Space goes to each control in turn: the OK button brings the count from 2 to 3, the check box
  // to 4, and the box moves from grayed to checked.
  for (TWinControl* c : std::initializer_list<TWinControl*>{f.ok, f.check}) {
    c->SetFocus();
    InjectKeyStroke(VK_SPACE);
    Pump();
  }
  EXPECT_EQ(f.clicks, 4);
  EXPECT_EQ(f.check->State(), cbChecked);
  // A press that focuses a radio button checks it once.
  f.cancel->SetFocus();
  int radioClicks = 0;
  f.r2->OnClick = [&](TObject*) { ++radioClicks; };
  InjectClick(f.r2->Handle(), 5, 8);
  Pump();
  EXPECT_TRUE(f.r2->Checked());
  EXPECT_EQ(radioClicks, 1);
}

TEST(WinXPButtons, MultilineCaptionIsWordWrapAndTheButtonStyle) {
  TButtonsForm f;
  f.Show();
  const HWND before = f.ok->Handle();
  EXPECT_EQ(GetWindowLongA(before, GWL_STYLE) & BS_MULTILINE, 0);
  f.ok->SetMultilineCaption(true);
  EXPECT_TRUE(f.ok->WordWrap());
  // The handle is asked for again because a change of this style makes a new window; the one in
  // "before" no longer serves.
  EXPECT_NE(GetWindowLongA(f.ok->Handle(), GWL_STYLE) & BS_MULTILINE, 0) << "the window was made again";
  // The two properties are one setting: it was turned on through MultilineCaption and is turned
  // off through WordWrap.
  f.ok->SetWordWrap(false);
  EXPECT_FALSE(f.ok->MultilineCaption());
  EXPECT_EQ(GetWindowLongA(f.ok->Handle(), GWL_STYLE) & BS_MULTILINE, 0);
}

TEST(WinXPButtons, KindFollowsWhatItSetAndHelpGoesToTheHelpProvider) {
  TButtonsForm f;
  EXPECT_EQ(f.ok->Kind(), bkOK);
  EXPECT_EQ(f.ok->Caption(), "OK");
  EXPECT_TRUE(f.ok->Default());
  // The kind holds as long as the values it set are unchanged. Clearing the modal result alone
  // turns it into a custom button.
  f.ok->ModalResult = 0;
  EXPECT_EQ(f.ok->Kind(), bkCustom);

  std::vector<std::string> asked;
  // The handler refers to the local list, so it has to be removed before the test ends.
  SetHelpProvider([&](const THelpRequest& r) {
    asked.push_back(r.command == HELP_KEY ? "keyword " + r.keyword : "context " + std::to_string(r.data));
    return true;
  });
  auto* help = new TXPBitBtn(f.form);
  help->SetParent(f.form);
  help->SetKind(bkHelp);
  int helpClicks = 0;
  help->OnClick = [&](TObject*) { ++helpClicks; };
  // The help button has no topic of its own, so the first click asks for the form's context 5.
  f.form->HelpContext = 5;
  f.Show();
  InjectClick(help->Handle(), 10, 10);
  Pump();
  // A keyword topic is asked by its keyword; an empty one defers to the parent.
  f.form->HelpType = htKeyword;
  f.form->HelpKeyword = "Probe_Topic";
  // The button is now of the keyword type with an empty keyword, so the request takes the form's
  // keyword.
  help->HelpType = htKeyword;
  InjectClick(help->Handle(), 10, 10);
  Pump();
  SetHelpProvider(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"context 5", "keyword Probe_Topic"}));
  // A help button sends its click to the help provider in place of OnClick.
  EXPECT_EQ(helpClicks, 0);
}

TEST(WinXPButtons, GlyphStripsSetNumGlyphsOnlyWithinRange) {
  TXPBitBtn b(nullptr);
  // The order matters, since one button takes them all. 64 / 16 gives 4 images; 80 / 16 would be
  // 5, out of range, so 4 stays. 32 / 16 gives 2, and 30 is not a multiple of 16, so 2 stays.
  const std::pair<int, int> cases[] = {{64, 4}, {80, 4}, {32, 2}, {30, 2}};  // width, NumGlyphs after
  for (auto [width, expected] : cases) {
    std::unique_ptr<TBitmap> g(controls_test::NewBitmap(width, 16, clRed));
    b.SetGlyph(g.get());
    EXPECT_EQ(b.NumGlyphs(), expected) << width;
  }
}

// The push-button skin's top-left pixel of a cell.
COLORREF SkinCorner(int cell) {
  TAlphaImage* skin = GetPushButtonImage();
  // The rows are stored bottom up with 4 bytes to a pixel, and the cells are 23 rows high, stacked
  // from the top. Cell 2 starts at picture row 46, which is row Height - 1 - 46 in memory.
  const uint8_t* p = skin->Bits() + size_t(skin->Height() - 1 - cell * 23) * skin->Width() * 4;
  // The bytes lie in the order blue, green, red.
  return RGB(p[2], p[1], p[0]);
}

std::unique_ptr<TBitmap> Shot(TForm* form) {
  // The bitmap has the size of the client area, so a control's Left and Top are also its place in
  // the picture.
  std::unique_ptr<TBitmap> shot(controls_test::NewBitmap(form->ClientWidth(), form->ClientHeight()));
  form->PaintTo(shot->Canvas()->Handle(), 0, 0);
  return shot;
}

TEST(WinXPButtons, TheSkinCellFollowsHoverAndPress) {
  TLook look(1);
  TButtonsForm f;
  f.Show();
  InjectMouseMove(f.ok->Handle(), 20, 10);
  Pump();
  // (10, 10) is the OK button's top-left corner, the same pixel of the cell that SkinCorner reads.
  EXPECT_EQ(controls_test::PixelAt(*Shot(f.form), 10, 10), SkinCorner(1)) << "hot";
  InjectButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(controls_test::PixelAt(*Shot(f.form), 10, 10), SkinCorner(2)) << "pressed";
  // Lets the button go, so that no held mouse button carries over into the next test.
  InjectButton(VK_LBUTTON, false);
  Pump();
}

TEST(WinXPButtons, DisablingTheGroupBoxRepaintsItsRadioButtonDisabled) {
  TButtonsForm f;
  auto* group = new TXPGroupBox(f.form);
  group->SetParent(f.form);
  group->SetBounds(200, 60, 185, 105);
  group->SetCaption("Group");
  auto* inside = new TXPRadioButton(f.form);
  inside->SetParent(group);
  inside->SetBounds(10, 20, 120, 17);
  inside->SetCaption("Inside");
  f.Show();
  // The group is at (200, 60) and the radio button at (10, 20) in it, so it covers rows 80 to 96
  // from column 210. Starting at 225 skips the circle and counts the caption alone.
  auto countIn = [&](TBitmap& shot, COLORREF colour) {
    int n = 0;
    for (int y = 80; y < 97; ++y)
      for (int x = 225; x < 330; ++x) n += controls_test::PixelAt(shot, x, y) == colour;
    return n;
  };
  EXPECT_GT(countIn(*Shot(f.form), RGB(0, 0, 0)), 10);
  group->SetEnabled(false);
  // Only the group was disabled, yet the child must ask for a repaint. This is read before
  // pumping, since painting clears the update region.
  EXPECT_FALSE(GetUpdateRects(inside->Handle()).empty()) << "invalidated";
  Pump();
  auto shot = Shot(f.form);
  controls_test::WritePng(*shot, "WinXPButtons_group_disabled.png");
  EXPECT_EQ(countIn(*shot, RGB(0, 0, 0)), 0);
  EXPECT_GT(countIn(*shot, RGB(128, 128, 128)), 10);
}

// The form at each look, with the pixels that tell the looks apart.
TEST(WinXPButtons, PaintsAtEachLook) {
  for (int level : {0, 1, 2}) {
    TLook look(level);
    // Look 2 also needs the visual styles on; they are switched off again at the end of its
    // branch, before the next form is made.
    if (level == 2) SetVisualStyles(1);
    TButtonsForm f;
    auto* off = new TXPBitBtn(f.form);
    off->SetParent(f.form);
    off->SetBounds(180, 10, 90, 25);
    off->SetCaption("Glyph");
    std::unique_ptr<TBitmap> g(controls_test::NewBitmap(16, 16, clWhite));
    g->Canvas()->Brush()->SetColor(clBlue);
    g->Canvas()->FillRect(Rect(3, 3, 13, 13));
    off->SetGlyph(g.get());
    off->SetEnabled(false);
    f.Show();
    std::unique_ptr<TBitmap> shot(controls_test::NewBitmap(400, 260));
    f.form->PaintTo(shot->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*shot, "WinXPButtons_look" + std::to_string(level) + ".png");
    const TPoint okAt{10, 10}, cancelAt{95, 10};
    if (level == 0) {
      // (40, 20) lies inside the OK button, so this is its plain face colour.
      EXPECT_EQ(controls_test::PixelAt(*shot, 40, 20), RGB(212, 208, 200));
    } else if (level == 1) {
      TAlphaImage* skin = GetPushButtonImage();
      // Finds the top-left pixel of a cell as SkinCorner does, counting cells of 23 rows from the
      // top of a bottom-up image.
      auto cell = [&](int row) {
        const uint8_t* p = skin->Bits() + size_t(skin->Height() - 1 - row * 23) * skin->Width() * 4;
        return RGB(p[2], p[1], p[0]);
      };
      // OK is the default button and takes cell 4, while Cancel, neither default nor under the
      // mouse, takes cell 0.
      EXPECT_EQ(controls_test::PixelAt(*shot, okAt.x, okAt.y), cell(4));
      EXPECT_EQ(controls_test::PixelAt(*shot, cancelAt.x, cancelAt.y), cell(0));
    } else {
      // Five rows down the left edge is past the rounded corner, on the straight part of the
      // border.
      EXPECT_EQ(controls_test::PixelAt(*shot, cancelAt.x, cancelAt.y + 5), RGB(0, 60, 116));
      SetVisualStyles(0);
    }
    // Disabled with one image: image 0 greyed, so the blue square is grey.
    EXPECT_EQ(off->GetGlyphIndex(), 0);
  }
}

// With one image, a disabled button greys it: black becomes 128 grey.
TEST(WinXPButtons, ADisabledSingleImageGlyphIsGreyed) {
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    TLook look(level);
    TButtonsForm f;
    auto* b = new TXPBitBtn(f.form);
    b->SetParent(f.form);
    b->SetBounds(200, 100, 40, 30);
    std::unique_ptr<TBitmap> g(controls_test::NewBitmap(16, 16, clWhite));
    g->Canvas()->Brush()->SetColor(clBlack);
    g->Canvas()->FillRect(Rect(3, 3, 13, 13));
    b->SetGlyph(g.get());
    // A strip as wide as it is high holds one image, so there is no separate disabled image to
    // use.
    ASSERT_EQ(b->NumGlyphs(), 1);
    b->SetEnabled(false);
    f.Show();
    auto shot = Shot(f.form);
    controls_test::WritePng(*shot, "WinXPButtons_greyed" + std::to_string(level) + ".png");
    // The glyph is centred: its square covers the button's middle.
    EXPECT_EQ(controls_test::PixelAt(*shot, 220, 115), RGB(128, 128, 128));
    int black = 0;
    // This area holds the whole glyph, and the button has no caption, so a black pixel here would
    // come from an image left ungreyed.
    for (int y = 105; y < 125; ++y)
      for (int x = 210; x < 230; ++x) black += controls_test::PixelAt(*shot, x, y) == RGB(0, 0, 0);
    EXPECT_EQ(black, 0);
  }
}

}  // namespace
}  // namespace win_xp_buttons_tests
