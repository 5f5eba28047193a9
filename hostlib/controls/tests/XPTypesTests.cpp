// The shared drawing and animation routines: grey levels, the focus trail
// and the control slide on the screen (on the virtual clock), grip dots and
// the up-down's image set.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "ControlsTestSupport.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "WinClock.h"
#include "WinGdi.h"
#include "WinPaint.h"
#include "XPTypes.h"

namespace xp_types_tests {
namespace {
using controls_test::NewBitmap;
using controls_test::PixelAt;

// Checks the shared drawing routines by the pixels they leave, in bitmaps and on the screen
// itself. The animation tests run on a virtual clock and paint a patch of the screen black; a
// frame observer then reads single pixels while the routine is still at work. Afterwards they
// compare the time that passed and the whole patch with its state before, so the order is patch,
// copy, observer, animation.
struct TVirtualClock {
  TVirtualClock() { UseVirtualClock(true, 5000); }
  // The observers capture locals of the tests by reference, so none may stay set once a test is
  // over.
  ~TVirtualClock() {
    SetAnimationFrameObserver({});
    UseVirtualClock(false);
  }
};

// A patch of the desktop painted black, read back pixel by pixel.
struct TScreenPatch {
  // The device context of the whole screen, so every position in this struct is a screen position.
  // It is held until the destructor gives it back.
  HDC dc = GetDC(0);
  TRect area;
  explicit TScreenPatch(const TRect& r) : area(r) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &area, black);
    DeleteObject(black);
  }
  ~TScreenPatch() { ReleaseDC(0, dc); }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  std::vector<COLORREF> All() const {
    std::vector<COLORREF> out;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) out.push_back(At(x, y));
    return out;
  }
};
}  // namespace

TEST(XPTypesRoutines, GreyKeepsAlphaAndMakesOtherFormats32Bit) {
  TBitmap deep;
  deep.SetPixelFormat(TPixelFormat::pf32bit);
  deep.SetSize(2, 1);
  auto* p = static_cast<uint8_t*>(deep.ScanLine(0));
  const uint8_t pixels[] = {0, 0, 255, 200, 255, 255, 255, 17};  // pure red, white; B G R A
  std::copy(std::begin(pixels), std::end(pixels), p);
  ConvertBitmapToGray(&deep);
  // Asked for again because the conversion may have given the bitmap new memory.
  p = static_cast<uint8_t*>(deep.ScanLine(0));
  // Pure red weighs 0.299 in the grey level: 255 x 0.299 is 76.2, so 76 in all three colours. The
  // fourth bytes, 200 and 17, come through unchanged.
  EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{76, 76, 76, 200, 255, 255, 255, 17}));

  std::unique_ptr<TBitmap> flat(NewBitmap(3, 2, TColor(RGB(255, 0, 0))));
  ConvertBitmapToGray(flat.get());
  EXPECT_EQ(flat->PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(PixelAt(*flat, 2, 1), RGB(76, 76, 76));
}

TEST(XPTypesRoutines, GripDotsSitCentredInTheirPattern) {
  struct {
    int width, height;
    bool vertical;
    int count;
    // Nine dots of 3 pixels with gaps of 1 take 9 x 3 + 8 = 35 pixels. Centred in 100 they start
    // at 32 and end before 67; across, 3 pixels in 5 start at 1.
    TRect ink;
    // The top left corner of the ninth dot: 32 + 8 x 4 = 64.
    TPoint last;
  } cases[] = {
      {5, 100, true, 9, Rect(1, 32, 4, 67), {1, 64}},
      {100, 5, false, 9, Rect(32, 1, 67, 4), {64, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertical);
    std::unique_ptr<TBitmap> b(NewBitmap(c.width, c.height, TColor(RGB(9, 9, 9))));
    DrawGripDots(b->Canvas(), c.width, c.height, c.vertical, c.count);
    const TRect ink = controls_test::InkBox(*b, RGB(9, 9, 9));
    EXPECT_EQ(std::vector<LONG>({ink.left, ink.top, ink.right, ink.bottom}),
              std::vector<LONG>({c.ink.left, c.ink.top, c.ink.right, c.ink.bottom}));
    const int x = c.last.x, y = c.last.y;
    // A dot runs along its diagonal from dark through a middle tone to white.
    EXPECT_EQ(PixelAt(*b, x, y), RGB(32, 64, 64));
    EXPECT_EQ(PixelAt(*b, x + 1, y + 1), RGB(96, 128, 128));
    EXPECT_EQ(PixelAt(*b, x + 2, y + 2), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(*b, x + 2, y), RGB(9, 9, 9));  // the corners are left alone
    EXPECT_EQ(PixelAt(*b, x, y + 2), RGB(9, 9, 9));
  }
}

TEST(XPTypesAnimations, ASlideBlendsMoreOpaqueStepByStepAndLeavesTheDesktop) {
  TVirtualClock clock;
  TForm form(nullptr);
  TPanel* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->BevelOuter = bvNone;
  panel->SetColor(clWhite);
  panel->SetBounds(0, 0, 40, 20);
  const TRect place = Rect(700, 500, 740, 520);
  for (bool fadeOut : {false, true}) {
    SCOPED_TRACE(fadeOut);
    // A new patch for each direction, so both start from black.
    TScreenPatch patch(Rect(690, 490, 760, 530));
    const std::vector<COLORREF> before = patch.All();
    std::vector<int> seen;
    SetAnimationFrameObserver([&] { seen.push_back(GetRValue(patch.At(720, 510))); });
    const uint64_t start = GetTickCount64();
    AnimateControlSlide(panel, fadeOut, place, place, 3, 40);
    // White over black shows the opacity directly: about a quarter, a half and three quarters in
    // three steps. Neither direction plays a fully opaque or fully clear frame.
    EXPECT_EQ(seen, fadeOut ? (std::vector<int>{191, 127, 64}) : (std::vector<int>{64, 128, 191}));
    // Three steps of 40 ms, waited out on the virtual clock.
    EXPECT_EQ(GetTickCount64() - start, 120u);
    EXPECT_EQ(patch.All(), before);
  }
  // Steps below 1 play one frame.
  TScreenPatch patch(Rect(690, 490, 760, 530));
  int frames = 0;
  SetAnimationFrameObserver([&] { ++frames; });
  AnimateControlSlide(panel, false, place, Rect(600, 400, 620, 410), 0, 0);
  EXPECT_EQ(frames, 1);
}

TEST(XPTypesAnimations, AOneStepFocusTrailDrawsAndRemovesTheFromRectOnly) {
  TVirtualClock clock;
  TScreenPatch patch(Rect(590, 390, 760, 530));
  const std::vector<COLORREF> before = patch.All();
  const TRect from = Rect(600, 400, 640, 430), to = Rect(700, 480, 750, 520);
  std::vector<std::pair<COLORREF, COLORREF>> frames;  // a pixel on each outline
  // Both points lie on the left edges of their rectangles, ten pixels below the top corner.
  SetAnimationFrameObserver([&] { frames.push_back({patch.At(600, 410), patch.At(700, 490)}); });
  const uint64_t start = GetTickCount64();
  AnimateFocusRect(from, to, 1, 15);
  ASSERT_EQ(frames.size(), 2u);  // drawn once, then taken away the same way
  EXPECT_NE(frames[0].first, RGB(0, 0, 0));
  // The target's outline is still black while the first is drawn: with one step the trail never
  // gets there.
  EXPECT_EQ(frames[0].second, RGB(0, 0, 0));
  EXPECT_EQ(frames[1].first, RGB(0, 0, 0));
  // Drawing and removing wait 15 ms each.
  EXPECT_EQ(GetTickCount64() - start, 30u);
  EXPECT_EQ(patch.All(), before);
}

TEST(XPTypesImages, TheUpDownImageSetIsMadeOnceFromTheResources) {
  LoadUpDownImageSet();
  TUpDownImageSet* set = UpDownImageSet();
  ASSERT_NE(set, nullptr);
  // The second call must keep the set already made, or pointers taken before it would go stale.
  LoadUpDownImageSet();
  EXPECT_EQ(UpDownImageSet(), set);
  struct {
    const TAlphaImage& image;
    int width, height;
  } cases[] = {{set->BtnUp, 60, 16},    {set->BtnDown, 60, 16},   {set->BtnLeft, 60, 16},
               {set->BtnRight, 60, 16}, {set->GlyphUp, 28, 6},    {set->GlyphDown, 28, 6},
               {set->GlyphLeft, 24, 7}, {set->GlyphRight, 24, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image.ResourceName());
    EXPECT_EQ(c.image.Width(), c.width);
    EXPECT_EQ(c.image.Height(), c.height);
  }
  EXPECT_EQ(set->StdArrows.Width(), 16);
  EXPECT_EQ(set->StdArrows.Height(), 32);
  EXPECT_EQ(set->StdArrows.Canvas()->Pixels(0, 0), RGB(255, 0, 255));
}
}  // namespace xp_types_tests
