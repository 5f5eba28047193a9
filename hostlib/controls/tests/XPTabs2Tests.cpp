// The tab set: its size rule, the four sides with their base lines and
// turned captions, scrolling and the switching arrows, cut tabs, and its
// caption list with a tab data record per line.
#include <gtest/gtest.h>
#include <memory>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "XPExtCtrls.h"
#include "XPPageControl.h"
#include "XPTabs.h"
#include "XPTabs2.h"

namespace xp_tabs2_tests {
namespace {
// Puts a live tab set on a shown form and checks the numbers it reports, the count of its change
// events and the pixels of a painted bitmap. The TXPTabSet tests each build a TTabSetForm, which
// adds the captions between BeginLoading and Loaded and counts the changes that come later. Render
// lets waiting messages run and then paints the whole form, so a pixel is addressed in form
// coordinates and the control's own Left and Top must be added. The last test leaves the helper
// aside and paints two page controls and a tab set together at three look levels.
void Pump() { Application().ProcessMessages(); }
using controls_test::PixelAt;

// The form owns the tab set, so deleting the form in the destructor frees both. The OnChange
// handler captures this, so an instance must stay where it was built: a copy would leave the
// handler counting in the first object and delete the form twice.
struct TTabSetForm {
  TForm* form = new TForm(nullptr);
  TXPTabSet* tabs = new TXPTabSet(form);
  int changes = 0;
  TTabSetForm(std::vector<std::string> captions, TRect bounds, TTabPosition position = tpBottom) {
    form->SetClientSize(420, 300);
    tabs->BeginLoading();
    tabs->SetParent(form);
    tabs->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    tabs->SetTabPosition(position);
    form->Show();
    Pump();
    for (const std::string& c : captions) tabs->Tabs()->Add(c);
    tabs->Loaded();
    // Hooked up after Loaded, so that whatever adding the captions and finishing the load may fire
    // is not counted and changes starts at 0 for the test.
    tabs->OnChange = [this](TObject*) { ++changes; };
    Pump();
  }
  ~TTabSetForm() { delete form; }
  std::unique_ptr<TBitmap> Render() {
    Pump();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(form->ClientWidth(), form->ClientHeight()));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    return b;
  }
};
}  // namespace

// The helper asks for a height of 40, yet the control ends at the tab height plus 2, so the height
// given while loading does not survive Loaded.
TEST(XPTabSet, ItsHeightIsTheTabHeightPlusTwoAfterReading) {
  TTabSetForm f({"Template", "Preview", "Model file"}, Rect(10, 250, 400, 290));
  const int h = f.tabs->Tabs()->Data(0)->Height;
  EXPECT_EQ(f.tabs->Height(), h + 2);
  TCanvas* canvas = f.form->Canvas();
  canvas->Font()->Assign(f.tabs->Font());
  // The tab height comes from the bold, underlined font, whichever tab is selected. The canvas
  // keeps this font, and the width check for the blank caption at the end of the test depends on
  // it.
  canvas->Font()->SetStyle(fsBold | fsUnderline);
  EXPECT_EQ(h, canvas->TextExtent("Template").cy + 2);
  // Tabs hang from the top edge at x = 1 and overlap.
  EXPECT_EQ(f.tabs->TabRect(0).left, 1);
  EXPECT_EQ(f.tabs->TabRect(0).top, 0);
  EXPECT_LT(f.tabs->TabRect(1).left, f.tabs->TabRect(0).right);
  // An empty caption is measured as a blank.
  f.tabs->Tabs()->Add("");
  int half, rest;
  // Splits the height so that half + rest is h / 2 rounded up. With h = 15 that is 7 + 1, and the
  // tab is the blank's width plus 2 * (8 + 4) = 24.
  DivModTwo(h, half, rest);
  EXPECT_EQ(f.tabs->Tabs()->Data(3)->Width, canvas->TextExtent(" ").cx + 2 * (half + rest + 4));
}

// With three tabs, 9 is cut to 2 and -4 to -1, which means no selection. The second SetTabIndex(9)
// lands on the index already set, so the event count stays at 1.
TEST(XPTabSet, TabIndexClampsAndFiresOnce) {
  TTabSetForm f({"A", "B", "C"}, Rect(10, 250, 400, 270));
  f.tabs->SetTabIndex(9);
  EXPECT_EQ(f.tabs->TabIndex(), 2);
  f.tabs->SetTabIndex(9);
  EXPECT_EQ(f.changes, 1);
  f.tabs->SetTabIndex(-4);
  EXPECT_EQ(f.tabs->TabIndex(), -1);
  // Deleting re-applies the index to the lines left; clearing leaves it.
  f.tabs->SetTabIndex(2);
  f.tabs->Tabs()->Delete(2);
  EXPECT_EQ(f.tabs->TabIndex(), 1);
  f.tabs->Tabs()->Clear();
  EXPECT_EQ(f.tabs->TabIndex(), 1) << "the number stays";
  EXPECT_EQ(f.tabs->TabAt({5, 5}), -1);
  f.Render();  // nothing drawn for the index beyond the lines
  // Objects are the callers', kept in the tab data.
  TObject mine;
  // The object is declared after f and so is destroyed before the form. The list still holds its
  // address at that moment and must neither delete nor use it while it is torn down.
  f.tabs->Tabs()->AddObject("D", &mine);
  EXPECT_EQ(f.tabs->Tabs()->Objects(0), &mine);
  EXPECT_EQ(f.tabs->Tabs()->Data(0)->StdObject, &mine);
}

TEST(XPTabSet, TheFourSidesDrawTheirBaseLinesAndTurnTheSideCaptions) {
  const struct {
    TTabPosition position;
    TRect bounds;
    TPoint baseLine;  // in the tab set, beyond its tabs
  } cases[] = {{tpBottom, Rect(10, 10, 400, 40), {380, 0}},
               {tpTop, Rect(10, 60, 400, 90), {380, -1}},
               {tpLeft, Rect(10, 100, 40, 290), {-1, 180}},
               {tpRight, Rect(60, 100, 90, 290), {0, 180}}};
  // A negative coordinate in a case counts back from the far edge: -1 becomes Height() - 1 or
  // Width() - 1. It is worked out after the form is built because the control sets its own
  // thickness from the tab height.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    TTabSetForm f({"First", "Second"}, c.bounds, c.position);
    f.tabs->SetTabIndex(0);
    auto b = f.Render();
    controls_test::WritePng(*b, "xptabset_side" + std::to_string(c.position) + ".png");
    const int x = c.baseLine.x < 0 ? f.tabs->Width() + c.baseLine.x : c.baseLine.x;
    const int y = c.baseLine.y < 0 ? f.tabs->Height() + c.baseLine.y : c.baseLine.y;
    EXPECT_EQ(PixelAt(*b, f.tabs->Left() + x, f.tabs->Top() + y), RGB(0, 0, 0)) << "the base line";
    // The unselected caption's ink: turned on the vertical sides.
    const TRect r = f.tabs->TabRect(1);
    // Starts inside out, so the first black pixel sets all four sides. Right and bottom are one
    // past the last pixel, which makes the differences below true widths and heights.
    TRect ink{10000, 10000, -1, -1};
    for (int py = r.top + 3; py < r.bottom - 3; ++py)
      for (int px = r.left + 2; px < r.right - 2; ++px)
        if (PixelAt(*b, f.tabs->Left() + px, f.tabs->Top() + py) == RGB(0, 0, 0)) {
          ink.left = std::min<LONG>(ink.left, px), ink.right = std::max<LONG>(ink.right, px + 1);
          ink.top = std::min<LONG>(ink.top, py), ink.bottom = std::max<LONG>(ink.bottom, py + 1);
        }
    // If no black pixel was found, both differences are -10001 and the comparison below would come
    // out false, which would pass for top and bottom. This stops the case first.
    ASSERT_GT(ink.right, ink.left);
    const bool turned = c.position == tpLeft || c.position == tpRight;
    EXPECT_EQ(ink.bottom - ink.top > ink.right - ink.left, turned);
    if (turned) {
      EXPECT_EQ(f.tabs->Width(), f.tabs->Tabs()->Data(0)->Height + 2) << "the width follows the tab";
    }
  }
}

// Eight long captions in 190 pixels force the scroller to appear. The same two clicks then run in
// both modes: without the option they move the first visible tab and leave the selection alone,
// with it they move the selection by one.
TEST(XPTabSet, TheArrowsSwitchTabsWhenAskedToElseScroll) {
  std::vector<std::string> many;
  for (int i = 0; i < 8; ++i) many.push_back("Tab number " + std::to_string(i));
  for (bool switching : {false, true}) {
    SCOPED_TRACE(switching);
    TTabSetForm f(many, Rect(10, 250, 200, 270));
    if (switching) f.tabs->SetOptions(f.tabs->Options() | tsoSwitchTabsByArrows);
    TXPUpDown* scroller = f.tabs->Scroller();
    ASSERT_TRUE(scroller->Visible());
    EXPECT_EQ(scroller->Left(), 0);
    EXPECT_EQ(f.tabs->TabRect(0).left, scroller->Width() + 1);
    f.tabs->SetTabIndex(0);
    // SetTabIndex fires OnChange as well, so the count is cleared to leave just the arrow's own
    // change.
    f.changes = 0;
    scroller->ClickDown();
    if (switching) {
      EXPECT_EQ(f.tabs->TabIndex(), 1);
      EXPECT_EQ(f.changes, 1);
    } else {
      EXPECT_EQ(f.tabs->TabIndex(), 0);
      EXPECT_EQ(f.tabs->FirstVisibleTab(), 1);
    }
    // Selecting a tab far to the right scrolls it into view, which gives the up arrow something to
    // go back to. From 6 the click leads to 5 when switching and leaves 6 when scrolling.
    f.tabs->SetTabIndex(6);
    ASSERT_GT(f.tabs->FirstVisibleTab(), 0);
    ASSERT_TRUE(scroller->UpEnabled());
    scroller->ClickUp();
    EXPECT_EQ(f.tabs->TabIndex(), switching ? 5 : 6);
  }
}

TEST(XPTabSet, ACutTabIsNeitherDrawnNorHitUnlessAskedTo) {
  for (bool partly : {true, false}) {
    SCOPED_TRACE(partly);
    TTabSetForm f({"Alpha", "Beta", "Gamma", "Delta"}, Rect(10, 250, 150, 270));
    // The other case sets nothing, so it relies on tsoDrawPartlyTabs being on by default.
    if (!partly) f.tabs->SetOptions(f.tabs->Options() & ~unsigned(tsoDrawPartlyTabs));
    // The first tab whose end passes the right edge.
    int cut = -1;
    for (int i = 0; i < 4 && cut < 0; ++i)
      if (f.tabs->TabRect(i).right > f.tabs->Width()) cut = i;
    // Fails both when no tab is cut (-1) and when the very first one is (0), so at least one whole
    // tab stands before the cut one.
    ASSERT_GT(cut, 0);
    const TPoint inside{f.tabs->TabRect(cut).left + 8, 5};
    EXPECT_EQ(f.tabs->TabAt(inside), partly ? cut : -1);
    EXPECT_EQ(f.tabs->IsCutOff(cut), !partly);
  }
}

// The three tab controls on one form, 420 x 300, at each look.
TEST(TabControls, OneFormAtEachLook) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    // Declared before the form, so the look outlives it and is still in place while the form is
    // destroyed.
    controls_test::TLook look(level);
    TForm form(nullptr);
    form.SetClientSize(420, 300);
    form.SetColor(clBtnFace);
    auto* flat = new TXPPageControl(&form);
    flat->SetParent(&form);
    flat->SetBounds(5, 5, 200, 150);
    for (const char* caption : {"One", "Two", "Three"}) {
      auto* sheet = new TXPTabSheet(&form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(flat);
    }
    auto* themed = new TWinXPPageControl(&form);
    themed->SetParent(&form);
    themed->SetBounds(215, 5, 200, 150);
    for (const char* caption : {"A", "Bee", "Sea"}) {
      auto* sheet = new TWinXPTabSheet(&form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(themed);
    }
    auto* tabSet = new TXPTabSet(&form);
    tabSet->SetParent(&form);
    tabSet->SetAlign(alBottom);
    for (const char* caption : {"Template", "Preview", "Model file"}) tabSet->Tabs()->Add(caption);
    form.Show();
    Pump();
    flat->SetActivePage(flat->Pages(2));
    tabSet->SetTabIndex(1);
    Pump();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(420, 300));
    form.PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "tab_controls_look" + std::to_string(level) + ".png");
    // The flat tabs: selected white, the others face-coloured, outlined black, from x = 5.
    const TRect selected = flat->TabRect(2), other = flat->TabRect(0);
    EXPECT_EQ(other.left, 5);
    EXPECT_EQ(PixelAt(*b, 5 + (selected.left + selected.right) / 2, 5 + 3), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(*b, 5 + (other.left + other.right) / 2 - 8, 5 + 3), RGB(212, 208, 200));
    EXPECT_EQ(PixelAt(*b, 5 + (other.left + other.right) / 2 - 8, 5), RGB(0, 0, 0));
    // The short caption still gives a 42-pixel themed tab; the tab set sits at the bottom.
    EXPECT_EQ(themed->TabWidth(0), 42);
    EXPECT_EQ(tabSet->Top() + tabSet->Height(), 300);
  }
}
}  // namespace xp_tabs2_tests
