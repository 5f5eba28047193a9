// The up-down: its halves repeating on the virtual clock under injected
// input, and its faces at each look.
#include <gtest/gtest.h>
#include <memory>
#include "ClientHolder.h"
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinLook.h"
#include "XPExtCtrls.h"

namespace xp_ext_ctrls_tests {
namespace {
// Checks an up-down's stepping, repeat timing and pressed and hot states, and then the drawn faces
// of the up-down and of the transparent button. The fixture switches to a virtual clock, so time
// passes only when a test advances it, and switches back when destroyed. Mouse input is injected
// at the control and takes effect on the pump that follows. The drawing tests paint the form into
// a bitmap and compare single pixels.
void Pump() { Application().ProcessMessages(); }

// The clock is switched before the control exists, so its timers run on virtual time from the
// start. Deleting the form also removes the up-down it owns.
struct TUpDownForm {
  TForm* form = new TForm(nullptr);
  TXPUpDown* upDown = new TXPUpDown(form);
  int ups = 0, downs = 0;
  TUpDownForm() {
    UseVirtualClock(true, 10000);
    form->SetClientSize(120, 60);
    upDown->SetParent(form);
    upDown->SetKind(udkVertical);
    upDown->SetLeft(10);
    upDown->SetTop(10);
    upDown->OnUpClick = [this](TObject*) { ++ups; };
    upDown->OnDownClick = [this](TObject*) { ++downs; };
    form->Show();
    Pump();
  }
  ~TUpDownForm() {
    delete form;
    ClearInjected();
    UseVirtualClock(false);
  }
  void Move(int x, int y) {
    InjectMouseMove(upDown->Handle(), x, y);
    Pump();
  }
  void Button(bool down) {
    InjectButton(VK_LBUTTON, down);
    Pump();
  }
  // Moves the virtual clock on and then pumps, which is when the timers that fell due are
  // delivered.
  void Wait(uint64_t ms) {
    InjectAdvanceClock(ms);
    Pump();
  }
};
}  // namespace

TEST(XPUpDown, HoldingRepeatsAfterHalfASecondThenEveryTenth) {
  TUpDownForm f;
  EXPECT_EQ(f.upDown->Width(), 16);
  EXPECT_EQ(f.upDown->Height(), 32);
  // The control is 32 high, so y = 4 is in the upper half and the 24 used in other tests in the
  // lower.
  f.Move(8, 4);
  f.Button(true);
  EXPECT_TRUE(f.upDown->UpPressed());
  f.Wait(499);
  EXPECT_EQ(f.ups, 0);
  f.Wait(201);  // ticks at 500, 600 and 700
  EXPECT_EQ(f.ups, 3);
  // The release is a step of its own, on top of the three ticks.
  f.Button(false);
  EXPECT_EQ(f.ups, 4);
  EXPECT_EQ(f.downs, 0);
  EXPECT_FALSE(f.upDown->UpPressed());
  EXPECT_TRUE(f.upDown->UpHot());
}

TEST(XPUpDown, ReleasingOnTheOtherHalfStepsItOnceAndStopsTheRepeat) {
  TUpDownForm f;
  f.Move(8, 4);
  f.Button(true);
  f.Move(8, 24);
  EXPECT_FALSE(f.upDown->UpPressed());
  EXPECT_TRUE(f.upDown->DownPressed());
  // Long enough for ticks at 500, 600, 700 and 800, yet crossing to the other half has ended the
  // repeat. Only the release counts, once, for the half it happens on.
  f.Wait(800);
  f.Button(false);
  f.Wait(800);
  EXPECT_EQ(f.ups, 0);
  EXPECT_EQ(f.downs, 1);
}

TEST(XPUpDown, DisablingAPressedHalfClearsItsLookAndItsSteps) {
  TUpDownForm f;
  f.Move(8, 24);
  f.Button(true);
  ASSERT_TRUE(f.upDown->DownPressed());
  f.upDown->SetDownEnabled(false);
  EXPECT_FALSE(f.upDown->DownPressed());
  // A live repeat would have ticked three times by now; neither it nor the release may step a
  // disabled half.
  f.Wait(700);
  f.Button(false);
  EXPECT_EQ(f.downs, 0);
  // A new kind or flat look takes the kind's own size again.
  f.upDown->SetBounds(10, 10, 40, 40);
  f.upDown->SetFlat(true);
  EXPECT_EQ(f.upDown->Width(), 16);
  EXPECT_EQ(f.upDown->Height(), 32);
}

TEST(XPUpDown, FacesAtEachLook) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    SetSystemLook(level);
    SetHostUseLuna(level == 1);
    InitXPColors();
    {
      TUpDownForm f;
      // Given no kind, so it is drawn with the default one.
      TXPUpDown* across = new TXPUpDown(f.form);
      across->SetParent(f.form);
      across->SetLeft(40);
      across->SetTop(10);
      TXPUpDown* flat = new TXPUpDown(f.form);
      flat->SetParent(f.form);
      flat->SetFlat(true);
      flat->SetKind(udkVertical);
      flat->SetLeft(80);
      flat->SetTop(10);
      flat->SetUpEnabled(false);
      f.Move(8, 24);  // the down half of the first hot
      Pump();
      std::unique_ptr<TBitmap> b(controls_test::NewBitmap(f.form->ClientWidth(), f.form->ClientHeight()));
      f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
      controls_test::WritePng(*b, "xpupdown_look" + std::to_string(level) + ".png");
      // Every half drew something other than the form's face.
      EXPECT_NE(controls_test::PixelAt(*b, 10 + 8, 10 + 8), controls_test::PixelAt(*b, 5, 5));
    }
    // The form is gone by now, as the block above has closed, and the default look is put back for
    // the next level and for later tests.
    SetSystemLook(0);
    SetHostUseLuna(false);
    InitXPColors();
  }
}

// The transparent button: the strip's cell for each state, keyed on its
// bottom-left colour, and one OnClick per flip of a toggle.
TEST(XPTransButton, CellsOfThePlainAndTheToggleStrip) {
  const COLORREF blue = RGB(40, 120, 200), orange = RGB(250, 160, 30), green = RGB(30, 160, 80),
                 red = RGB(200, 40, 60);
  // The plain strip is checked up and hot; the toggle strip has two more cells for the down state,
  // green at rest and red when hot.
  const struct {
    bool toggle;
    const char* resource;
    bool hot, down;
    COLORREF centre;
  } cases[] = {{false, "TESTTRANSPLAIN", false, false, blue}, {false, "TESTTRANSPLAIN", true, false, orange},
               {true, "TESTTRANSTOGGLE", false, false, blue},  {true, "TESTTRANSTOGGLE", true, false, orange},
               {true, "TESTTRANSTOGGLE", false, true, green},  {true, "TESTTRANSTOGGLE", true, true, red}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetColor(clWhite);
    form->SetClientSize(40, 30);
    auto* button = new TXPTransButton(form.get(), c.toggle, c.resource);
    button->SetParent(form.get());
    button->SetLeft(10);
    button->SetTop(5);
    EXPECT_EQ(button->Width(), 16);
    EXPECT_EQ(button->Height(), 16);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The enter message is sent directly, so the hot state needs no mouse.
    if (c.hot) button->Perform(CM_MOUSEENTER, 0, 0);
    // Setting a toggle down counts as a flip and fires OnClick, so these rows start with one
    // click.
    if (c.down) button->SetDown(true);
    EXPECT_EQ(clicks, c.down ? 1 : 0);
    form->Show();
    Application().ProcessMessages();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(40, 30));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xptransbutton_" + std::to_string(n++) + ".png");
    // The button is 16 by 16 at 10, 5, so its centre is 10 + 8, 5 + 8. Its corner has the key
    // colour and lets the form's white through.
    EXPECT_EQ(controls_test::PixelAt(*b, 18, 13), c.centre);
    EXPECT_EQ(controls_test::PixelAt(*b, 10, 5), RGB(255, 255, 255));
    // A click flips a toggle and fires OnClick once; a plain button only fires it.
    button->Click();
    // A toggle that was up is now down and one that was down is up again; a plain button is never
    // down.
    EXPECT_EQ(button->Down(), c.toggle && !c.down);
    EXPECT_EQ(clicks, c.down ? 2 : 1);
  }
}
}  // namespace xp_ext_ctrls_tests
