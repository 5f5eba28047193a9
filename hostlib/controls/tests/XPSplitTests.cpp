// The splitter's fill, soft bevel and grip dots.
#include <gtest/gtest.h>
#include <memory>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "XPSplit.h"

namespace xp_split_tests {
TEST(XPSplitter, FillBevelAndNotch) {
  const COLORREF face = ColorToRGB(XPColors().XPFaceColor), dot = RGB(32, 64, 64);
  const struct {
    bool transparent, beveled, notch;
    COLORREF middle, leftColumn, firstDot;
  } cases[] = {
      {false, false, false, face, face, face},
      {false, true, true, face, 0, dot},
      {true, false, true, RGB(255, 255, 255), RGB(255, 255, 255), dot},
      {true, true, false, RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetColor(clWhite);
    form->SetClientSize(100, 120);
    auto* s = new TXPSplitter(form.get());
    s->SetParent(form.get());
    s->SetAlign(alLeft);
    s->SetWidth(6);
    s->Transparent = c.transparent, s->Beveled = c.beveled, s->DrawNotch = c.notch;
    form->Show();
    Application().ProcessMessages();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(100, 120));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xpsplitter_" + std::to_string(n++) + ".png");
    // Middle column away from the dots; the dots start at (1, 42).
    EXPECT_EQ(controls_test::PixelAt(*b, 3, 10), c.middle);
    EXPECT_EQ(controls_test::PixelAt(*b, 1, 42), c.firstDot);
    if (c.leftColumn) EXPECT_EQ(controls_test::PixelAt(*b, 0, 10), c.leftColumn);
    else EXPECT_NE(controls_test::PixelAt(*b, 0, 10), face);
    // The bevel runs past the ends: the top row's middle is still the fill.
    EXPECT_EQ(controls_test::PixelAt(*b, 3, 0), c.middle);
  }
}
}  // namespace xp_split_tests
