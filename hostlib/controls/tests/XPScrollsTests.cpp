// The scroll bar: its geometry, the thumb dragged and the arrows held on the
// virtual clock under injected input, its keys, and its faces at each look.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "WinClock.h"
#include "WinInject.h"
#include "XPScrolls.h"

namespace xp_scrolls_tests {
namespace {
void Pump() { Application().ProcessMessages(); }

struct TScrollEvent {
  int code, position;
  bool operator==(const TScrollEvent&) const = default;
};

// A form with the vertical bar 17 x 200 of range 0..100 showing 10 at a time.
struct TBarForm {
  TForm* form = new TForm(nullptr);
  TCustomXPScrollBar* bar = new TCustomXPScrollBar(form);
  std::vector<TScrollEvent> scrolls;
  int keyDowns = 0, keyUps = 0, changes = 0;
  explicit TBarForm(int height = 200) {
    UseVirtualClock(true, 10000);
    form->SetClientSize(120, 240);
    bar->SetParent(form);
    bar->SetVertical(true);
    bar->SetBounds(10, 10, 17, height);
    bar->SetPageSize(10);
    bar->OnScroll = [this](TObject*, int code, int& position) { scrolls.push_back({code, position}); };
    bar->OnChange = [this](TObject*) { ++changes; };
    bar->OnKeyDown = [this](TObject*, WORD&, TShiftState) { ++keyDowns; };
    bar->OnKeyUp = [this](TObject*, WORD&, TShiftState) { ++keyUps; };
    form->Show();
    Pump();
  }
  ~TBarForm() {
    delete form;
    ClearInjected();
    UseVirtualClock(false);
  }
  void Move(int x, int y) {
    InjectMouseMove(bar->Handle(), x, y);
    Pump();
  }
  void Button(bool down) {
    InjectButton(VK_LBUTTON, down);
    Pump();
  }
  void Wait(uint64_t ms) {
    InjectAdvanceClock(ms);
    Pump();
  }
};
}  // namespace

TEST(XPScrollBar, GeometryOfThePageAndOfShortBars) {
  {
    TBarForm f;
    EXPECT_EQ(f.bar->ArrowSize(), 17);
    EXPECT_EQ(f.bar->MaxPosition(), 91);
    const TRect thumb = f.bar->GetThumbRect();
    EXPECT_EQ(thumb.top, 17);
    EXPECT_EQ(thumb.bottom, 34);
    EXPECT_EQ(f.bar->SecondArrowRect().top, 183);
    // No page: positions run to 101 and the thumb is as long as the bar is thick.
    f.bar->SetPageSize(0);
    EXPECT_EQ(f.bar->MaxPosition(), 101);
    f.bar->SetPosition(500);
    EXPECT_EQ(f.bar->Position(), 101);
    EXPECT_EQ(f.bar->ThumbSize(), 17);
    EXPECT_EQ(f.bar->GetThumbRect().bottom, 183);
  }
  // Thirty pixels: each arrow takes half, the thumb keeps its 17 over them.
  TBarForm f(30);
  EXPECT_EQ(f.bar->ArrowSize(), 15);
  EXPECT_EQ(f.bar->FirstArrowRect().bottom, 15);
  EXPECT_EQ(f.bar->SecondArrowRect().top, 15);
  EXPECT_EQ(f.bar->GetThumbRect().top, 15);
  EXPECT_EQ(f.bar->ThumbSize(), 17);
}

TEST(XPScrollBar, ARangeShrunkUnderALargerPageLeavesOnlyMin) {
  TBarForm f;
  // A new page size neither limits Position nor runs OnChange; new params do, once.
  const int changes = f.changes;
  f.bar->SetPageSize(50);
  EXPECT_EQ(f.changes, changes);
  f.bar->SetParams(30, 0, 100);
  EXPECT_EQ(f.bar->Position(), 30);
  EXPECT_EQ(f.changes, changes + 1);
  f.bar->SetParams(30, 0, 100);
  EXPECT_EQ(f.changes, changes + 1);
  f.bar->SetParams(30, 0, 10);
  EXPECT_EQ(f.bar->MaxPosition(), 0);
  EXPECT_EQ(f.bar->Position(), 0);
  EXPECT_EQ(f.bar->GetThumbRect().top, f.bar->ArrowSize());
  // Min above Max is ignored.
  f.bar->SetParams(5, 20, 10);
  EXPECT_EQ(f.bar->Min(), 0);
  EXPECT_EQ(f.bar->Max(), 10);
}

TEST(XPScrollBar, DraggingTheThumbTracksAndTheReleaseEndsTheScroll) {
  TBarForm f;
  f.Move(8, 25);
  f.Button(true);
  EXPECT_EQ(f.bar->PressedPart(), spThumb);
  EXPECT_TRUE(f.scrolls.empty());
  f.Move(8, 100);
  EXPECT_EQ(f.bar->Position(), 46);
  EXPECT_EQ(f.scrolls, (std::vector<TScrollEvent>{{scTrack, 46}}));
  EXPECT_EQ(f.bar->GetThumbRect().top, 92);
  // Beyond the end the thumb stays at the last position.
  f.Move(8, 400);
  EXPECT_EQ(f.bar->Position(), 91);
  f.scrolls.clear();
  f.Button(false);
  EXPECT_EQ(f.scrolls, (std::vector<TScrollEvent>{{scPosition, 91}, {scEndScroll, 91}}));
  EXPECT_EQ(f.bar->PressedPart(), spNone);
}

// 31 pixels: the arrows leave row 15 to the thumb, which with its arrows
// needs 47; dragging it up must not divide by the negative difference.
TEST(XPScrollBar, ADragOnABarShorterThanItsArrowsAndThumbGivesMin) {
  TBarForm f(31);
  f.Move(8, 15);
  f.Button(true);
  ASSERT_EQ(f.bar->PressedPart(), spThumb);
  for (int y : {2, 28, 0}) {
    f.Move(8, y);
    EXPECT_EQ(f.bar->Position(), 0) << y;
  }
  f.Button(false);
}

TEST(XPScrollBar, HoldingAnArrowStepsAtOnceThenAfter200ThenEvery30) {
  TBarForm f;
  f.Move(8, 190);
  f.Button(true);
  EXPECT_EQ(f.bar->PressedPart(), spSecondArrow);
  EXPECT_EQ(f.bar->Position(), 1);
  f.Wait(199);
  EXPECT_EQ(f.bar->Position(), 1);
  f.Wait(61);  // steps at 200, 230 and 260
  EXPECT_EQ(f.bar->Position(), 4);
  const size_t lines = f.scrolls.size();
  EXPECT_EQ(lines, 4u);
  for (const TScrollEvent& e : f.scrolls) EXPECT_EQ(e.code, scLineDown);
  // Off the arrow the repeat stops; the release ends the scroll.
  f.Move(8, 100);
  const int left = f.bar->Position();
  f.Wait(300);
  EXPECT_EQ(f.bar->Position(), left);
  f.Button(false);
  EXPECT_EQ(f.scrolls.back(), (TScrollEvent{scEndScroll, left}));
  f.Wait(300);
  EXPECT_EQ(f.bar->Position(), left);
}

TEST(XPScrollBar, APressOnTheTrackPagesTowardsThePointer) {
  TBarForm f;
  f.bar->LargeChange = 10;
  f.Move(8, 150);
  f.Button(true);
  EXPECT_EQ(f.bar->PressedPart(), spTrackAfter);
  EXPECT_EQ(f.bar->Position(), 10);
  f.Button(false);
  f.Move(8, 20);
  f.Button(true);
  EXPECT_EQ(f.bar->PressedPart(), spTrackBefore);
  EXPECT_EQ(f.bar->Position(), 0);
  f.Button(false);
}

TEST(XPScrollBar, ScrollKeysScrollWithoutOnKeyDownButWithOnKeyUp) {
  TBarForm f;
  f.bar->SetFocus();
  Pump();
  const struct {
    int key;
    int code, position;
  } cases[] = {{VK_END, scBottom, 91}, {VK_HOME, scTop, 0},    {VK_DOWN, scLineDown, 1}, {VK_RIGHT, scLineDown, 2},
               {VK_UP, scLineUp, 1},   {VK_LEFT, scLineUp, 0}, {VK_NEXT, scPageDown, 1}, {VK_PRIOR, scPageUp, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    f.scrolls.clear();
    const int ups = f.keyUps;
    InjectKeyStroke(c.key);
    Pump();
    EXPECT_EQ(f.bar->Position(), c.position);
    EXPECT_EQ(f.scrolls, (std::vector<TScrollEvent>{{c.code, c.position}, {scEndScroll, c.position}}));
    EXPECT_EQ(f.keyUps, ups + 1);
  }
  EXPECT_EQ(f.keyDowns, 0);
  EXPECT_EQ(f.bar->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST(XPScrollBar, AnEmbeddedBarLeavesTheFocusOnItsOwner) {
  TBarForm f;
  auto* edit = new TEdit(f.form);
  edit->SetParent(f.form);
  edit->SetBounds(40, 10, 60, 20);
  auto* embedded = new TCustomXPScrollBar(edit);
  embedded->SetParent(f.form);
  embedded->SetEmbedded(true);
  embedded->SetBounds(40, 40, 60, 17);
  Pump();
  f.bar->SetFocus();
  InjectClick(embedded->Handle(), 30, 8);
  Pump();
  EXPECT_TRUE(edit->Focused());
  InjectClick(f.bar->Handle(), 8, 100);
  Pump();
  EXPECT_TRUE(f.bar->Focused());
}

// Each look: the thumb at 17..34, the track from the pattern, the own cells
// or the stand-in's parts; a horizontal bar beside the vertical one.
TEST(XPScrollBar, FacesAtEachLook) {
  struct TTrackProbe {
    int level;
    COLORREF track;
  };
  for (const TTrackProbe& c :
       {TTrackProbe{0, 0}, TTrackProbe{1, RGB(243, 241, 236)}, TTrackProbe{2, RGB(246, 245, 240)}}) {
    SCOPED_TRACE(c.level);
    controls_test::TLook look(c.level);
    TBarForm f;
    auto* across = new TCustomXPScrollBar(f.form);
    across->SetParent(f.form);
    across->SetBounds(40, 10, 150, 17);
    across->SetParams(30, 0, 100);
    f.form->SetClientSize(200, 220);
    f.Move(8, 5);  // the first arrow hot
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(f.form->ClientWidth(), f.form->ClientHeight()));
    f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xpscrollbar_look" + std::to_string(c.level) + ".png");
    // The bar's client starts one pixel in at level 0 (the static edge).
    const int edge = c.level == 0 ? 1 : 0, x = 10 + edge + 8, top = 10 + edge;
    const COLORREF track = controls_test::PixelAt(*b, x, top + 100);
    if (c.level == 0) {
      // The checkered pattern: white and silver side by side.
      const COLORREF next = controls_test::PixelAt(*b, x + 1, top + 100);
      EXPECT_NE(track, next);
      EXPECT_TRUE(track == RGB(255, 255, 255) || track == RGB(212, 208, 200)) << std::hex << track;
    } else {
      EXPECT_EQ(track, c.track);
    }
    // The thumb covers rows 17 to 33 and the track starts right after it.
    const COLORREF thumb = controls_test::PixelAt(*b, x, top + 25);
    if (c.level == 0) EXPECT_EQ(thumb, controls_test::PixelAt(*b, x + 1, top + 25));  // the plain face
    else EXPECT_NE(thumb, track);
    EXPECT_EQ(controls_test::PixelAt(*b, x, top + 34), controls_test::PixelAt(*b, x, top + 100));
    EXPECT_NE(controls_test::PixelAt(*b, x, top + 33), controls_test::PixelAt(*b, x, top + 100));
  }
}
}  // namespace xp_scrolls_tests
