// Mapping modes: the maths of LPtoDP and DPtoLP, and drawing, clipping, text
// and blits that follow the mapping.
#include <gtest/gtest.h>

#include <string>

#include "GdiTestSupport.h"
#include "WinGdi.h"

namespace {
using gdi_test::TDib;

struct TMappingCase {
  const char* name;
  int mode;
  POINT windowOrg, viewportOrg;
  SIZE windowExt, viewportExt;
  POINT logical, device;
};

const TMappingCase kMappingCases[] = {
    {"text ignores extents", MM_TEXT, {3, 4}, {10, 20}, {7, 9}, {1, 1}, {5, 6}, {12, 22}},
    {"doubling", MM_ANISOTROPIC, {0, 0}, {0, 0}, {50, 50}, {100, 100}, {7, -3}, {14, -6}},
    {"the preview's 1/0.7", MM_ANISOTROPIC, {0, 0}, {0, 0}, {571, 429}, {400, 300}, {571, 429}, {400, 300}},
    {"origins around the scale", MM_ANISOTROPIC, {10, 10}, {5, 7}, {2, 4}, {6, 2}, {12, 14}, {11, 9}},
    {"half rounds away from zero", MM_ANISOTROPIC, {0, 0}, {0, 0}, {2, 2}, {1, 1}, {-3, 3}, {-2, 2}},
    {"a negative extent flips", MM_ANISOTROPIC, {0, 0}, {0, 100}, {10, 10}, {10, -10}, {4, 30}, {4, 70}},
};

TEST(GdiMapping, LogicalAndDevicePointsFollowTheTable) {
  TDib dib(8, 8);
  for (const TMappingCase& c : kMappingCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(SetMapMode(dib.dc, c.mode), 0);
    // The extents come first: MM_TEXT takes none of them.
    SetWindowExtEx(dib.dc, c.windowExt.cx, c.windowExt.cy, nullptr);
    SetViewportExtEx(dib.dc, c.viewportExt.cx, c.viewportExt.cy, nullptr);
    SetWindowOrgEx(dib.dc, c.windowOrg.x, c.windowOrg.y, nullptr);
    SetViewportOrgEx(dib.dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
    POINT p = c.logical;
    ASSERT_TRUE(LPtoDP(dib.dc, &p, 1));
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
    if (c.mode == MM_ANISOTROPIC && c.windowExt.cx <= c.viewportExt.cx) {
      // Where a unit is at least a pixel, the device point maps back.
      ASSERT_TRUE(DPtoLP(dib.dc, &p, 1));
      EXPECT_EQ(p.x, c.logical.x);
      EXPECT_EQ(p.y, c.logical.y);
    }
    SetMapMode(dib.dc, MM_TEXT);
    SetWindowOrgEx(dib.dc, 0, 0, nullptr);
    SetViewportOrgEx(dib.dc, 0, 0, nullptr);
  }
}

TEST(GdiMapping, ModesAndExtentsRefuseWhatTheyCannotMap) {
  TDib dib(8, 8);
  EXPECT_EQ(SetMapMode(dib.dc, 2), 0);  // the metric modes are not drawn here
  EXPECT_EQ(SetMapMode(dib.dc, MM_ANISOTROPIC), MM_TEXT);
  EXPECT_FALSE(SetWindowExtEx(dib.dc, 0, 5, nullptr));
  SIZE old{};
  EXPECT_TRUE(SetWindowExtEx(dib.dc, 4, 5, &old));
  EXPECT_EQ(old.cx, 1);
  EXPECT_EQ(SetMapMode(dib.dc, MM_TEXT), MM_ANISOTROPIC);
  SIZE now{};
  ASSERT_TRUE(GetWindowExtEx(dib.dc, &now));
  EXPECT_EQ(now.cx, 1);  // MM_TEXT is one unit a pixel again
  // SaveDC keeps the mapping with the rest of the state.
  SetMapMode(dib.dc, MM_ANISOTROPIC);
  const int saved = SaveDC(dib.dc);
  SetMapMode(dib.dc, MM_TEXT);
  RestoreDC(dib.dc, saved);
  EXPECT_EQ(GetMapMode(dib.dc), MM_ANISOTROPIC);
}

// The device pixels of the colour as rows of '#', whatever the mapping.
std::string DeviceMask(const TDib& dib, COLORREF c) {
  std::string s;
  for (int y = 0; y < dib.height; ++y) {
    for (int x = 0; x < dib.width; ++x) s += dib.Bits(x, y) == c ? '#' : '.';
    s += '\n';
  }
  return s;
}

void Double(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
}

TEST(GdiMapping, FillsLinesAndTheClipAreScaled) {
  TDib dib(12, 8, RGB(255, 255, 255));
  Double(dib.dc);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  const RECT r{1, 1, 3, 2};
  FillRect(dib.dc, &r, black);
  MoveToEx(dib.dc, 0, 3, nullptr);
  LineTo(dib.dc, 4, 3);  // a one-unit pen is two pixels wide at this scale, a wide pen's end included
  EXPECT_EQ(DeviceMask(dib, RGB(0, 0, 0)),
            "............\n"
            "............\n"
            "..####......\n"
            "..####......\n"
            "............\n"
            "............\n"
            "#########...\n"
            "#########...\n");
  // The clip rectangle is logical; GetClipBox answers it in logical units.
  IntersectClipRect(dib.dc, 4, 0, 5, 4);
  RECT box{};
  ASSERT_NE(GetClipBox(dib.dc, &box), ERROR);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.right, 5);
  const RECT all{0, 0, 6, 4};
  FillRect(dib.dc, &all, black);
  EXPECT_EQ(dib.Bits(7, 0), RGB(255, 255, 255));
  EXPECT_EQ(dib.Bits(8, 0), RGB(0, 0, 0));
  EXPECT_EQ(dib.Bits(9, 7), RGB(0, 0, 0));
  EXPECT_EQ(dib.Bits(10, 0), RGB(255, 255, 255));
  DeleteObject(black);
}

// The rows holding ink of the colour.
int InkRows(const TDib& dib, COLORREF ink) {
  int rows = 0;
  for (int y = 0; y < dib.height; ++y) {
    bool any = false;
    for (int x = 0; x < dib.width; ++x) any = any || dib.Bits(x, y) == ink;
    rows += any;
  }
  return rows;
}

TEST(GdiMapping, TextIsDrawnAtTheMappedSizeAndMeasuredInLogicalUnits) {
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  TDib plain(80, 40, RGB(255, 255, 255)), doubled(160, 80, RGB(255, 255, 255));
  SIZE plainSize{}, doubledSize{};
  for (TDib* d : {&plain, &doubled}) {
    SelectObject(d->dc, font);
    SetBkMode(d->dc, TRANSPARENT);
    if (d == &doubled) Double(d->dc);
    TextOutA(d->dc, 2, 2, "Hg", 2);
    GetTextExtentPoint32A(d->dc, "Hg", 2, d == &plain ? &plainSize : &doubledSize);
  }
  EXPECT_EQ(doubledSize.cx, plainSize.cx);
  EXPECT_EQ(doubledSize.cy, plainSize.cy);
  const int plainInk = InkRows(plain, RGB(0, 0, 0)), doubledInk = InkRows(doubled, RGB(0, 0, 0));
  EXPECT_GE(doubledInk, 2 * plainInk - 2);
  EXPECT_LE(doubledInk, 2 * plainInk + 2);
  for (TDib* d : {&plain, &doubled}) SelectObject(d->dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiMapping, BlitsMapBothSidesAndHalftoneAverages) {
  // A 4x4 checkerboard of single pixels, reduced to 2x2 through the mapping.
  TDib source(4, 4, RGB(255, 255, 255));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2) SetPixel(source.dc, x, y, RGB(0, 0, 0));
  for (int mode : {COLORONCOLOR, HALFTONE}) {
    SCOPED_TRACE(mode);
    TDib dest(4, 4, RGB(255, 0, 0));
    SetMapMode(dest.dc, MM_ANISOTROPIC);
    SetWindowExtEx(dest.dc, 2, 2, nullptr);
    SetViewportExtEx(dest.dc, 1, 1, nullptr);
    SetStretchBltMode(dest.dc, mode);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 4, 4, source.dc, 0, 0, 4, 4, SRCCOPY));
    const COLORREF p = dest.Bits(1, 1);
    if (mode == HALFTONE) {
      EXPECT_NEAR(GetRValue(p), 128, 1);
    } else {
      EXPECT_TRUE(p == RGB(0, 0, 0) || p == RGB(255, 255, 255));
    }
    EXPECT_EQ(dest.Bits(2, 2), RGB(255, 0, 0));  // outside the mapped 2x2
  }
}
}  // namespace
