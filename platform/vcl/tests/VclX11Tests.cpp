// A class-layer form on a real display, run under Xvfb by scripts/xvfb_test.sh:
// a click that the X server makes (XTest) reaches a TButton's OnClick through
// the form's modal loop, as a person's click would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "WinClock.h"
#include "WinGdi.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "WinX11.h"
#include "XTestClient.h"

namespace {
// How many of the control's pixels the display shows otherwise than the layer has them.
int PixelsUnlikeTheLayer(const TXTestClient& x, TWinControl* control) {
  POINT at{0, 0};
  ClientToScreen(control->Handle(), &at);
  const int w = control->Width(), h = control->Height();
  const std::vector<COLORREF> shown = x.Pixels(at.x, at.y, w, h);
  if (shown.empty()) return w * h;
  HDC dc = GetDC(control->Handle());
  int differing = 0;
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) differing += shown[size_t(py * w + px)] != GetPixel(dc, px, py);
  ReleaseDC(control->Handle(), dc);
  return differing;
}
}  // namespace

TEST(Display, AnXServerClickReachesTheButtonsOnClick) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  std::string error;
  ASSERT_TRUE(ShowOnDisplay(&error)) << error;
  UseVirtualClock(true, 0);
  TXTestClient x;
  ASSERT_TRUE(x.Open());
  int clicks = 0, shownOtherwise = -1;
  {
    TForm form(nullptr);
    form.SetCaption("Shown");
    form.SetBounds(40, 50, 240, 160);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetCaption("OK");
    ok->SetBounds(20, 20, 75, 25);
    ok->ModalResult = mrOk;
    ok->OnClick = [&](TObject*) { ++clicks; };
    // Once the modal form is up on the display (the loop waits there, the
    // clock following real time), the X server clicks the button's middle.
    auto* click = new TTimer(&form);
    click->SetInterval(300);
    click->SetOnTimer([&](TObject*) {
      click->SetEnabled(false);
      shownOtherwise = PixelsUnlikeTheLayer(x, ok);
      POINT at{ok->Width() / 2, ok->Height() / 2};
      ClientToScreen(ok->Handle(), &at);
      x.Click(at.x, at.y);
    });
    // A click that never arrives fails the test instead of waiting for ever.
    auto* guard = new TTimer(&form);
    guard->SetInterval(30000);
    guard->SetOnTimer([&](TObject*) { form.SetModalResult(mrCancel); });
    EXPECT_EQ(form.ShowModal(), mrOk);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shownOtherwise, 0);  // the button was on the display where the layer has it
  SetDisplayHooks(nullptr);
  UseVirtualClock(false);
}
