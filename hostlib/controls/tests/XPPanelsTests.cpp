// The extended panel: the gradient's top shadow at each look, the bitmap's
// place, the default colour, its own paint handler and the round region.
#include <gtest/gtest.h>
#include <memory>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinLook.h"
#include "WinWindows.h"
#include "XPPanels.h"

namespace xp_panels_tests {
namespace {
using controls_test::TLook;

// Each test puts one extended panel along the bottom 41 rows of a shown 400 by 260 form, changes
// it through its setters, then paints the whole form into a bitmap and probes single pixels. Probe
// coordinates are therefore the form's: panel row y is bitmap row 219 + y, and the last row is
// 259. The constructor sets the kind before showing the form and pumping messages; later changes
// reach a window already on show.
struct TPanelForm {
  TForm* form = new TForm(nullptr);
  TXPExtPanel* panel = new TXPExtPanel(form);
  explicit TPanelForm(TXPExtPanelKind kind) {
    form->SetClientSize(400, 260);
    panel->SetParent(form);
    panel->SetBounds(0, 219, 400, 41);
    panel->SetKind(kind);
    form->Show();
    Application().ProcessMessages();
  }
  // The form is the panel's owner, so the panel is not deleted separately.
  ~TPanelForm() { delete form; }
  std::unique_ptr<TBitmap> Render() {
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(400, 260));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    return b;
  }
};
}  // namespace

TEST(XPExtPanel, GradientTopShadowThenTheFace) {
  const struct {
    int level;
    COLORREF face;
  } looks[] = {{0, RGB(212, 208, 200)}, {1, RGB(239, 235, 222)}, {2, 0}};
  const COLORREF shadow[] = {RGB(64, 64, 64), RGB(153, 150, 146), RGB(182, 179, 173), RGB(205, 201, 193)};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.level);
    TLook scoped(look.level);
    TPanelForm f(epkGradient);
    auto b = f.Render();
    controls_test::WritePng(*b, "xpextpanel_gradient_look" + std::to_string(look.level) + ".png");
    // Look 2 is only written out as a picture, so its face of 0 is never compared.
    if (look.level == 2) continue;
    // Both edges and the middle are probed, as the shadow must span the full width.
    for (int y = 0; y < 4; ++y)
      for (int x : {0, 200, 399}) EXPECT_EQ(controls_test::PixelAt(*b, x, 219 + y), shadow[y]) << x << "," << y;
    for (int y : {4, 20, 40}) EXPECT_EQ(controls_test::PixelAt(*b, 100, 219 + y), look.face) << y;
  }
}

TEST(XPExtPanel, BitmapAtTheBottomEndsOnTheLastRow) {
  TPanelForm f(epkBitmap);
  TBitmap picture(10, 5);
  picture.Canvas()->Brush()->SetColor(clRed);
  picture.Canvas()->FillRect(Rect(0, 0, 10, 5));
  f.panel->SetBitmap(&picture);
  f.panel->SetTransparent(false);
  f.panel->SetLayout(tlBottom);
  f.panel->SetAlignment(taRightJustify);
  auto b = f.Render();
  // Ten columns and five rows pushed right and down fill 390 to 399 by 255 to 259. Opposite
  // corners must be red, and the pixels one column left and one row above must not.
  EXPECT_EQ(controls_test::PixelAt(*b, 399, 259), RGB(255, 0, 0));
  EXPECT_EQ(controls_test::PixelAt(*b, 390, 255), RGB(255, 0, 0));
  EXPECT_NE(controls_test::PixelAt(*b, 389, 259), RGB(255, 0, 0));
  EXPECT_NE(controls_test::PixelAt(*b, 399, 254), RGB(255, 0, 0));
}

TEST(XPExtPanel, ColourSetAtRunTimeEndsTheDefaultColour) {
  TPanelForm f(epkSimple);
  EXPECT_TRUE(f.panel->UseDefaultColor());
  EXPECT_EQ(f.panel->Color(), XPColors().XPFaceColor);
  f.panel->SetColor(clRed);
  EXPECT_FALSE(f.panel->UseDefaultColor());
  // A panel read from a form with the default colour on takes the face colour when loaded.
  TXPExtPanel loaded(nullptr);
  loaded.BeginLoading();
  // Unlike the red set at run time, a colour set between BeginLoading and Loaded does not outlast
  // loading.
  loaded.SetColor(clBlue);
  loaded.Loaded();
  EXPECT_TRUE(loaded.UseDefaultColor());
  EXPECT_EQ(loaded.Color(), XPColors().XPFaceColor);
}

TEST(XPExtPanel, OwnPaintHandlerReplacesTheKindDrawing) {
  TPanelForm f(epkGradient);
  int paints = 0;
  f.panel->OnPaint = [&](TObject*) { ++paints; };
  auto b = f.Render();
  EXPECT_GT(paints, 0);
  // The shadow line is not drawn: the form's background shows.
  EXPECT_NE(controls_test::PixelAt(*b, 200, 219), RGB(64, 64, 64));
}

TEST(XPExtPanel, TitleKindHasARoundRegionOnlyWhileItIsThatKind) {
  TPanelForm f(epkMSMoney);
  f.panel->SetCaption("Title");
  // GetWindowRgn copies into a region that must already exist, hence the empty one.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(f.panel->Handle(), region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 200, 20));
  auto b = f.Render();
  controls_test::WritePng(*b, "xpextpanel_title.png");
  f.panel->SetKind(epkWavy);
  // ERROR here means the window has no region left.
  EXPECT_EQ(GetWindowRgn(f.panel->Handle(), region), ERROR);
  DeleteObject(region);
}
}  // namespace xp_panels_tests
