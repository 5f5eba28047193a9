/*
 * Checks the drawing helpers by their results: colour arithmetic against worked figures, caption
 * ampersands against expected strings, and gradients, nine-part stretching and colour-keyed copies
 * by reading pixels back from small bitmaps. The colour and caption tests run through tables of
 * cases, and each drawing test paints on fresh bitmaps, so no test depends on another. Where a
 * routine has its own and a system form, the own form must hit the end colours exactly, while the
 * system form is given a tolerance worked out from the size of one gradient step.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "ControlsTestSupport.h"
#include "XPGraphics.h"

namespace xpgraphics_tests {
using controls_test::NewBitmap;
using controls_test::PixelAt;

// The largest difference in any one channel, so a tolerance applies to each channel separately and
// small errors do not add up.
int ChannelDistance(COLORREF a, COLORREF b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

TEST(XPGraphicsColours, ConversionsMixingAndScalingGiveTheirFigures) {
  // The two blends show the first colour's share: white gives 76 of 255 over black, and black
  // leaves 179, which together make 255. Scaling by 1.5 turns 200 into 300, held at 255, and 100
  // into 150. Scaling by 0.5 gives 50.5, 2.5 and 3.5, which become 50, 2 and 4.
  struct {
    const char* what;
    TColor got, expected;
  } cases[] = {
      {"BlendColors black over white", BlendColors(clBlack, clWhite), TColor(RGB(179, 179, 179))},
      {"BlendColors white over black", BlendColors(clWhite, clBlack), TColor(RGB(76, 76, 76))},
      {"ScaleColor 200 x 1.5 is held at 255", ScaleColor(TColor(RGB(200, 100, 0)), 1.5), TColor(RGB(255, 150, 0))},
      {"ScaleColor 101 x 0.5 rounds the half to even", ScaleColor(TColor(RGB(101, 5, 7)), 0.5),
       TColor(RGB(50, 2, 4))},
      {"HSLToRGB with saturation 0 is the grey of its lightness", HSLToRGB(77, 0, 128), TColor(RGB(128, 128, 128))},
      {"HSLToRGB of full red at lightness 128", HSLToRGB(0, 255, 128), TColor(RGB(255, 1, 1))},
      {"MixColors half way", MixColors(clBlack, TColor(RGB(200, 100, 51)), 0.5), TColor(RGB(100, 50, 26))},
      {"MixColors resolves system colours", MixColors(clBtnFace, clBtnFace, 0.3), TColor(ColorToRGB(clBtnFace))},
      {"JoinRGB", JoinRGB(1, 2, 3), TColor(RGB(1, 2, 3))},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  EXPECT_EQ(GrayLevel(255, 255, 255), 255);
  // Green alone counts for about 0.59 of the brightness: 150 of 255.
  EXPECT_EQ(GrayLevel(0, 255, 0), 150);
  BYTE r, g, b;
  // A system colour holds an index, not channels, so it has to be resolved before it is split.
  SplitRGB(clBtnShadow, r, g, b);
  EXPECT_EQ(RGB(r, g, b), ColorToRGB(clBtnShadow));
}

TEST(XPGraphicsColours, RGBToHSLGivesHueZeroForGreys) {
  // Hue runs over a byte instead of 360 degrees, so green, a third of the way round, is 85 and
  // blue is 170. A pure colour's lightness is half of 255, rounded up to 128.
  struct {
    TColor color;
    BYTE h, s, l;
  } cases[] = {
      {clBlack, 0, 0, 0},
      {TColor(RGB(128, 128, 128)), 0, 0, 128},
      {clWhite, 0, 0, 255},
      {clRed, 0, 255, 128},
      {clLime, 85, 255, 128},
      {clBlue, 170, 255, 128},
  };
  for (auto& c : cases) {
    // No case expects 99, so an output that is never written shows up as a failure.
    BYTE h = 99, s = 99, l = 99;
    RGBToHSL(c.color, h, s, l);
    EXPECT_EQ(h, c.h) << std::hex << c.color;
    EXPECT_EQ(s, c.s) << std::hex << c.color;
    EXPECT_EQ(l, c.l) << std::hex << c.color;
    // Only greys are converted back. Full red at lightness 128 returns as (255, 1, 1), so
    // saturated colours do not survive the round trip exactly.
    if (s == 0) {
      EXPECT_EQ(HSLToRGB(h, s, l), c.color) << std::hex << c.color;
    }
  }
}

TEST(XPGraphicsCaptions, AmpersandsGoAndTheAcceleratorPositionIsAnswered) {
  // The position counts from 1 in the resulting text, and 0 means no accelerator. In "a&&b&c" the
  // doubled sign leaves one "&", so "c" is the fourth character of "a&bc". With two accelerators
  // the last one counts, and a sign at the very end answers one past the text: 5 for "Tail".
  struct {
    const char* caption;
    const char* result;
    int position;
  } cases[] = {
      {"&&OK", "&OK", 0}, {"&File", "File", 1},   {"E&xit", "Exit", 2}, {"Tail&", "Tail", 5},
      {"", "", 0},        {"a&&b&c", "a&bc", 4}, {"&a&b", "ab", 2},    {"plain", "plain", 0},
  };
  for (auto& c : cases) {
    std::string s = c.caption;
    EXPECT_EQ(RemoveAmpersands(s), c.position) << c.caption;
    EXPECT_EQ(s, c.result) << c.caption;
    std::u16string w = Utf8ToWide(c.caption);
    EXPECT_EQ(RemoveAmpersandsW(w), c.position) << c.caption;
    EXPECT_EQ(w, Utf8ToWide(c.result)) << c.caption;
    std::string stripped;
    StripAmpersands(c.caption, stripped);
    EXPECT_EQ(stripped, c.result);
  }
  // Letter case is ignored and an additional Shift is allowed, but without Ctrl nothing matches.
  struct {
    char letter;
    char16_t key;
    TShiftState shift;
    bool expected;
  } keys[] = {{'C', u'c', ssCtrl, true},  {'c', u'C', ssCtrl | ssShift, true}, {'C', u'C', 0, false},
              {'C', u'V', ssCtrl, false}, {'1', u'1', ssCtrl, true}};
  for (auto& k : keys) EXPECT_EQ(IsCtrlShortcut(k.letter, k.key, k.shift), k.expected) << k.letter;
}

TEST(XPGraphicsGradients, TheSystemFormIsBoundAtStartUpAndBothFormsAgreeAtTheEnds) {
  EXPECT_EQ(BoundGradientRoutine(), &SystemGradient);
  EXPECT_EQ(BoundFourCornerRoutine(), &SystemFourCornerGradient);
  const TColor from = TColor(RGB(250, 10, 40)), to = TColor(RGB(20, 200, 90));
  for (bool horizontal : {true, false}) {
    std::unique_ptr<TBitmap> own(NewBitmap(40, 30)), system(NewBitmap(40, 30));
    const TRect r = Rect(5, 3, 37, 28);
    OwnGradient(own->Canvas()->Handle(), r, from, horizontal, to);
    SystemGradient(system->Canvas()->Handle(), r, from, horizontal, to);
    // The right and bottom sides are exclusive, so the last pixel painted is 36, 27.
    const POINT first{5, 3}, last{36, 27};
    EXPECT_EQ(PixelAt(*own, first.x, first.y), COLORREF(from));
    // The system form reaches Color2 at the rectangle's outer edge: one step short at the last pixel.
    const int step = 230 / ((horizontal ? r.right - r.left : r.bottom - r.top) - 1) + 1;
    EXPECT_LE(ChannelDistance(PixelAt(*system, first.x, first.y), COLORREF(from)), step);
    EXPECT_EQ(PixelAt(*own, last.x, last.y), COLORREF(to));
    EXPECT_LE(ChannelDistance(PixelAt(*system, last.x, last.y), COLORREF(to)), step);
    // Outside the rectangle nothing changes.
    EXPECT_EQ(PixelAt(*own, 4, 3), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(*own, 37, 27), RGB(255, 255, 255));
  }
  // One pixel along the gradient: Color1, no step to divide by.
  std::unique_ptr<TBitmap> thin(NewBitmap(4, 4));
  OwnGradient(thin->Canvas()->Handle(), Rect(1, 0, 2, 4), from, true, to);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(PixelAt(*thin, 1, y), COLORREF(from));

  // Four corners: each corner's weight picks its colour in both forms.
  const TCornerWeights weights{1.0, 0.0, 0.5, 0.25};
  std::unique_ptr<TBitmap> own4(NewBitmap(30, 20)), system4(NewBitmap(30, 20));
  OwnFourCornerGradient(own4->Canvas()->Handle(), Rect(0, 0, 30, 20), clBlack, clWhite, weights);
  SystemFourCornerGradient(system4->Canvas()->Handle(), Rect(0, 0, 30, 20), clBlack, clWhite, weights);
  // The weights go to the bottom right, bottom left, top right and top left in turn: 0.5 of 255
  // rounds to 128 and 0.25 to 64.
  struct {
    int x, y;
    BYTE grey;
  } corners[] = {{29, 19, 255}, {0, 19, 0}, {29, 0, 128}, {0, 0, 64}};
  for (auto& c : corners) {
    EXPECT_EQ(PixelAt(*own4, c.x, c.y), RGB(c.grey, c.grey, c.grey)) << c.x << "," << c.y;
    // Stopping one pixel short both ways costs the bottom right about 255 / 30 + 127 / 20, or 15
    // levels, which stays within 16.
    EXPECT_LE(ChannelDistance(PixelAt(*system4, c.x, c.y), RGB(c.grey, c.grey, c.grey)), 16) << c.x << "," << c.y;
  }
}

// A skin image whose 6 x 6 cell at (3, 2) has a colour of its own per pixel;
// fuchsia around it. The handle is the caller's, selected in no DC.
COLORREF CellColour(int x, int y) { return RGB(x * 40, y * 40, 100 + x + y); }
HBITMAP SkinWithCell() {
  std::unique_ptr<TBitmap> skin(NewBitmap(12, 10, clFuchsia));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) skin->Canvas()->SetPixel(3 + x, 2 + y, TColor(CellColour(x, y)));
  // Releasing passes the handle to the caller; otherwise it would be deleted with the bitmap
  // object on return.
  return skin->ReleaseHandle();
}

TEST(XPGraphicsNineGrid, TheCellsOwnSizeReproducesItAndPartsOfNoSizeAreSkipped) {
  HBITMAP skin = SkinWithCell();
  const TRect cell = Rect(3, 2, 9, 8);
  std::unique_ptr<TBitmap> dest(NewBitmap(20, 20));
  // The target is 6 x 6 like the cell, so no part is stretched and each pixel must come back
  // unchanged.
  DrawBitmapNineGrid(Rect(4, 5, 10, 11), Rect(2, 1, 4, 5), cell, false, skin, dest->Canvas()->Handle());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(PixelAt(*dest, 4 + x, 5 + y), CellColour(x, y)) << x << "," << y;
  EXPECT_EQ(PixelAt(*dest, 3, 5), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(*dest, 10, 11), RGB(255, 255, 255));

  // Margins of 0 on the left and top: only the middle, the right and the bottom parts draw.
  std::unique_ptr<TBitmap> wide(NewBitmap(30, 20));
  DrawBitmapNineGrid(Rect(0, 0, 18, 12), Rect(0, 0, 4, 4), cell, false, skin, wide->Canvas()->Handle());
  EXPECT_EQ(PixelAt(*wide, 17, 11), CellColour(5, 5));  // bottom-right corner at its own size
  EXPECT_EQ(PixelAt(*wide, 0, 0), CellColour(0, 0));    // the middle starts at the corner
  EXPECT_EQ(PixelAt(*wide, 18, 0), RGB(255, 255, 255));
  // Fuchsia here would mean that a stretched part had read beyond the cell's edge into its
  // surroundings.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 18; ++x) ASSERT_NE(PixelAt(*wide, x, y), RGB(255, 0, 255)) << "outside the cell at " << x;
  DeleteObject(skin);
}

TEST(XPGraphicsColourKey, KeyPixelsLeaveTheDestinationInBothDraws) {
  std::unique_ptr<TBitmap> source(NewBitmap(4, 4, clFuchsia));
  source->Canvas()->SetPixel(1, 1, clNavy);
  source->Canvas()->SetPixel(2, 3, clYellow);
  struct {
    const char* what;
    int scale;
  } draws[] = {{"TransparentDraw", 1}, {"TransparentStretchDraw 1:1", 1}, {"TransparentStretchDraw 2:1", 2}};
  for (size_t i = 0; i < std::size(draws); ++i) {
    const int s = draws[i].scale;
    std::unique_ptr<TBitmap> dest(NewBitmap(12, 12, clTeal));
    HDC d = dest->Canvas()->Handle(), src = source->Canvas()->Handle();
    if (i == 0) TransparentDraw(d, 2, 2, 4, 4, src, 0, 0, clFuchsia);
    else TransparentStretchDraw(d, 2, 2, 4 * s, 4 * s, src, 0, 0, 4, 4, clFuchsia);
    for (int y = 0; y < 4 * s; ++y)
      for (int x = 0; x < 4 * s; ++x) {
        // Dividing by the scale leads back to the source pixel: at 2:1 the yellow one at 2, 3
        // covers columns 4 and 5 of rows 6 and 7. Everything else must still be the destination's
        // teal.
        COLORREF expected = RGB(0, 128, 128);
        if (x / s == 1 && y / s == 1) expected = RGB(0, 0, 128);
        if (x / s == 2 && y / s == 3) expected = RGB(255, 255, 0);
        ASSERT_EQ(PixelAt(*dest, 2 + x, 2 + y), expected) << draws[i].what << " at " << x << "," << y;
      }
  }
}
}  // namespace xpgraphics_tests
