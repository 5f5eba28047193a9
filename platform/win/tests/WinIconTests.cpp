// Icons: transparency from the mask or from the colour bitmap's alpha, drawn
// stretched; a destroyed icon draws nothing.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "WinIcons.h"
#include "WinWindows.h"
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
// The copies come back straight, not premultiplied, with a mask white where clear.
TEST(WinIcons, InfoGivesStraightColourAndTheClearPartAsMask) {
  TDib alpha(2, 1);
  alpha.bits[0] = 0x80FF8000u;  // half-clear orange
  alpha.bits[1] = 0x00000000u;
  ICONINFO made{1, 0, 0, 0, alpha.bitmap};
  HICON icon = CreateIconIndirect(&made);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP b{};
  ASSERT_TRUE(GetObjectA(info.hbmColor, sizeof b, &b));
  ASSERT_EQ(b.bmBitsPixel, 32);
  const uint32_t first = static_cast<const uint32_t*>(b.bmBits)[0];
  EXPECT_EQ(first >> 24, 0x80u);
  EXPECT_NEAR(int((first >> 16) & 0xFF), 255, 1);
  EXPECT_NEAR(int((first >> 8) & 0xFF), 128, 1);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, info.hbmMask);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), kWhite);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(info.hbmColor), DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  EXPECT_FALSE(GetIconInfo(icon, &info));
}

// The small icon a window answers: its own, else (ICON_SMALL2 only) its class's.
TEST(WinIcons, AWindowsSmallIconFallsBackToTheClasssOnlyWhenAskedSo) {
  const HICON classSmall = 0x11, classBig = 0x12, own = 0x13;
  WNDCLASSEXA c{sizeof c, 0, DefWindowProcA, 0, 0, nullptr, classBig, 0, 0, nullptr, "IconTestWindow", classSmall};
  RegisterClassExA(&c);
  HWND h = CreateWindowExA(0, "IconTestWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
  EXPECT_EQ(GetClassLongPtrA(h, GCLP_HICONSM), classSmall);
  EXPECT_EQ(GetClassLongPtrA(h, GCLP_HICON), classBig);
  EXPECT_EQ(HICON(SendMessageA(h, WM_GETICON, ICON_SMALL2, 0)), classSmall);
  EXPECT_EQ(HICON(SendMessageA(h, WM_GETICON, ICON_SMALL, 0)), 0u);
  EXPECT_EQ(HICON(SendMessageA(h, WM_GETICON, ICON_BIG, 0)), 0u);
  EXPECT_EQ(SetClassLongPtrA(h, GCLP_HICONSM, LONG_PTR(0x14)), classSmall);
  EXPECT_EQ(HICON(SendMessageA(h, WM_GETICON, ICON_SMALL2, 0)), 0x14u);
  SendMessageA(h, WM_SETICON, ICON_SMALL, LPARAM(own));
  EXPECT_EQ(HICON(SendMessageA(h, WM_GETICON, ICON_SMALL2, 0)), own);
  DestroyWindow(h);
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
