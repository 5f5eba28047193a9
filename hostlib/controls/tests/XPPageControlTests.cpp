// The themed page controls' shared artwork: loaded once on first use, of
// the sizes the nine-grid drawing expects, and freed at unload.
#include <gtest/gtest.h>
#include "XPPageControl.h"

namespace xp_page_control_tests {
namespace {
using D = TThemePageControlData;
// A pixel of an image counted from its top row: B, G, R, A premultiplied.
const uint8_t* PixelAt(const TAlphaImage& image, int x, int y) {
  return image.Bits() + (size_t(image.Height() - 1 - y) * size_t(image.Width()) + size_t(x)) * 4;
}
}  // namespace

TEST(ThemePageControlData, TheImagesLoadOnceWithTheirSizes) {
  D::Free();
  EXPECT_FALSE(D::Loaded());
  D& data = D::Instance();
  EXPECT_TRUE(D::Loaded());
  EXPECT_EQ(&D::Instance(), &data);
  const struct {
    D::TImage image;
    int width, height;
  } cases[] = {{D::tiPaneEdge, 48, 48},
               {D::tiTabItemTop, 18, 90},
               {D::tiTabItemTopLeft, 18, 90},
               {D::tiTabItemTopRight, 18, 90},
               {D::tiTabItemTopBoth, 18, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    const TAlphaImage& image = data.Image(c.image);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
  }
  D::Free();
  EXPECT_FALSE(D::Loaded());
  EXPECT_FALSE(D::Instance().Image(D::tiPaneEdge).Empty()) << "loaded again after a free";
}

TEST(ThemePageControlData, TabCellsOpenAtTheBottomAndTheEdgeVariantsCloseTheirSide) {
  const D& data = D::Instance();
  // Per image: whether the bottom-left and bottom-right pixels of a cell are rim.
  const struct {
    D::TImage image;
    bool left, right;
  } cases[] = {{D::tiTabItemTop, false, false},
               {D::tiTabItemTopLeft, true, false},
               {D::tiTabItemTopRight, false, true},
               {D::tiTabItemTopBoth, true, true}};
  for (const auto& c : cases)
    for (int state = 0; state < 5; ++state) {
      SCOPED_TRACE(std::to_string(c.image) + "/" + std::to_string(state));
      const TAlphaImage& image = data.Image(c.image);
      const int bottom = state * D::kStateSize + D::kStateSize - 1;
      EXPECT_EQ(PixelAt(image, 0, state * D::kStateSize)[3], 0) << "a round top corner";
      const uint8_t* middle = PixelAt(image, 9, bottom);
      const uint8_t* rim = PixelAt(image, 0, bottom - 5);
      EXPECT_NE(std::vector<uint8_t>(middle, middle + 3), std::vector<uint8_t>(rim, rim + 3)) << "open at the bottom";
      auto isRim = [&](int x) {
        const uint8_t* p = PixelAt(image, x, bottom);
        return std::vector<uint8_t>(p, p + 3) == std::vector<uint8_t>(rim, rim + 3);
      };
      EXPECT_EQ(isRim(0), c.left);
      EXPECT_EQ(isRim(17), c.right);
    }
}
}  // namespace xp_page_control_tests
