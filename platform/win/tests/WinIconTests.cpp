// Icons: transparency from the mask or from the colour bitmap's alpha, drawn
// stretched; a destroyed icon draws nothing.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "WinIcons.h"
#include "WinResources.h"

namespace icon_tests {
namespace {
using gdi_test::TDib;
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255);

TEST(WinIcons, MaskOrAlphaMakesTheTransparentPart) {
  TDib colour(4, 4, kBlue), mask(4, 4, RGB(0, 0, 0));
  RECT left{0, 0, 2, 4};
  HBRUSH white = CreateSolidBrush(kWhite);
  FillRect(mask.dc, &left, white);
  DeleteObject(white);
  ICONINFO masked{1, 0, 0, mask.bitmap, colour.bitmap};
  HICON fromMask = CreateIconIndirect(&masked);
  ASSERT_NE(fromMask, 0u);
  // Alpha: the top half opaque red, the bottom half clear.
  TDib alpha(4, 4);
  for (int i = 0; i < 16; ++i) alpha.bits[i] = i < 8 ? 0xFFFF0000u : 0x00FF0000u;
  ICONINFO blended{1, 0, 0, 0, alpha.bitmap};
  HICON fromAlpha = CreateIconIndirect(&blended);
  ASSERT_NE(fromAlpha, 0u);

  TDib canvas(8, 8, kWhite);
  ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, fromMask, 8, 8, 0, 0, DI_NORMAL));
  EXPECT_EQ(canvas.At(1, 1), kWhite) << "set mask pixels are clear";
  EXPECT_EQ(canvas.At(6, 6), kBlue);
  TDib second(4, 4, kWhite);
  ASSERT_TRUE(DrawIconEx(second.dc, 0, 0, fromAlpha, 0, 0, 0, 0, DI_NORMAL));
  EXPECT_EQ(second.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(second.At(1, 3), kWhite);
  SIZE size{};
  EXPECT_TRUE(GetIconSize(fromAlpha, &size));
  EXPECT_EQ(size.cx, 4);

  EXPECT_TRUE(DestroyIcon(fromMask));
  EXPECT_FALSE(DestroyIcon(fromMask));
  EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, fromMask, 8, 8, 0, 0, DI_NORMAL));
  DestroyIcon(fromAlpha);
}
}  // namespace
// The system's information icon: drawn once and shared, a blue disc with a
// white mark in the middle and clear corners; other system ids are not drawn.
TEST(WinIcons, TheInformationIconIsSharedAndDrawn) {
  HICON info = LoadIconA(0, MAKEINTRESOURCEA(WORD(IDI_INFORMATION)));
  ASSERT_NE(info, 0u);
  EXPECT_EQ(LoadIconA(0, MAKEINTRESOURCEA(WORD(IDI_INFORMATION))), info);
  EXPECT_TRUE(DestroyIcon(info));
  SIZE size{};
  ASSERT_TRUE(GetIconSize(info, &size)) << "a shared icon stays";
  EXPECT_EQ(size.cx, 32);
  TDib canvas(32, 32, RGB(255, 0, 0));
  ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, info, 0, 0, 0, 0, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(16, 20), kWhite);
  const COLORREF disc = canvas.At(6, 16);
  EXPECT_GT(GetBValue(disc), GetRValue(disc) + 80);
  EXPECT_EQ(LoadIconA(0, MAKEINTRESOURCEA(WORD(IDI_QUESTION))), 0u);
}

}  // namespace icon_tests
