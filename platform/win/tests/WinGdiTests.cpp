/*
 * Draws tiny pictures through the GDI calls and compares them with exact expected pixels, and
 * checks the numbers the same calls return for regions, clips, bitmaps and text. In most tests a
 * TDib supplies a device context and a bitmap whose pixels can be read directly: objects are
 * selected into its dc, something is drawn, and the result is read through At, through bits, or
 * through Mask, which turns the picture into rows of text with '#' where a colour is. Pens,
 * brushes and fonts are ordinary GDI objects, so tests that delete one normally select another in
 * its place first. The polygon and caption button tests also write their pictures to PNG files for
 * a person to look at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GdiTestSupport.h"
#include "WinGdi.h"
#include "WinModules.h"
#include "WinPng.h"
#include "WinWindowDC.h"

namespace {
using gdi_test::TDib;
using gdi_test::WriteZoomedPng;
// A COLORREF keeps red in its lowest byte, while a 32-bit pixel in a bitmap keeps it in bits 16 to
// 23. So kRed is 0x000000FF when compared through At or Mask, but shows up as 0x00FF0000 wherever
// a test reads the bits directly.
constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
}  // namespace

// Rectangle leaves out its right and bottom coordinates, so 0,0,4,4 covers columns and rows 0 to
// 3. The border is 4 x 4 less the 2 x 2 inside, twelve pixels, and the null brush must leave those
// four inner pixels white.
TEST(GdiDrawing, RectangleWithOnePixelPenSetsTheTwelveBorderPixels) {
  TDib dib(6, 6, kWhite);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(dib.dc, pen);
  SelectObject(dib.dc, GetStockObject(NULL_BRUSH));
  ASSERT_TRUE(Rectangle(dib.dc, 0, 0, 4, 4));
  EXPECT_EQ(dib.Mask(kRed),
            "####..\n"
            "#..#..\n"
            "#..#..\n"
            "####..\n"
            "......\n"
            "......\n");
  // The earlier pen goes back in before the delete, because GDI does not allow a pen to be deleted
  // while a device context still has it selected, and the delete is expected to succeed.
  SelectObject(dib.dc, old);
  EXPECT_TRUE(DeleteObject(pen));
}

// The line from x = 0 to x = 4 sets pixels 0 to 3. The second one, from 1 to 3, touches only 1 and
// 2, where white XOR white gives black, so 0 and 3 stay white.
TEST(GdiDrawing, LinesLeaveOutTheirLastPixelAndFollowRop2) {
  TDib dib(5, 3, kBlack);
  SelectObject(dib.dc, GetStockObject(WHITE_PEN));
  MoveToEx(dib.dc, 0, 1, nullptr);
  LineTo(dib.dc, 4, 1);
  EXPECT_EQ(dib.Mask(kWhite), ".....\n####.\n.....\n");
  SetROP2(dib.dc, R2_XORPEN);  // a second pass over part of it takes it away again
  MoveToEx(dib.dc, 1, 1, nullptr);
  LineTo(dib.dc, 3, 1);
  EXPECT_EQ(dib.Mask(kWhite), ".....\n#..#.\n.....\n");
}

// A polygon fills the pixels whose corner point lies inside, less those on its
// right and bottom boundary (the null-pen rule); a one-pixel pen adds exactly
// the outline, so an outline in the brush's colour closes onto the fill.
TEST(GdiDrawing, PolygonsFillRowsUpToTheirSlantedEdgesAndMeetTheirOutline) {
  // In each shape the second point must be the rightmost and the third the lowest, as the picture
  // size is taken from them. The arrow shows the fill rule on a slanted left edge: in row 1 that
  // edge is at 0.75 and the right one at 6, so pixels 1 to 5 are filled; in row 3 they are at 2.25
  // and 4, which leaves pixel 3 alone.
  const std::vector<POINT> triangle{{0, 0}, {6, 0}, {0, 6}}, arrow{{0, 0}, {7, 0}, {3, 4}};
  struct TCase {
    const char* what;
    const std::vector<POINT>& points;
    bool pen;
    const char* mask;
  } cases[] = {
      {"triangle, null pen", triangle, false, "######..\n#####...\n####....\n###.....\n##......\n#.......\n........\n"},
      {"arrow, null pen", arrow, false, "#######..\n.#####...\n..###....\n...#.....\n.........\n"},
      {"triangle, outlined", triangle, true, "#######.\n######..\n#####...\n####....\n###.....\n##......\n#.......\n"},
      {"arrow, outlined", arrow, true, "########.\n.######..\n.#####...\n..###....\n...#.....\n"},
  };
  std::vector<std::unique_ptr<TDib>> pictures;
  for (const TCase& c : cases) {
    // One spare row and a spare column or two stay around the shape, so that a fill or outline
    // reaching too far shows up in the mask. The triangle gets 8 x 7 and the arrow 9 x 5, the
    // sizes of the expected texts.
    const int width = c.points[1].x + 2, height = std::max(c.points[2].y, c.points[1].y) + 1;
    TDib& dib = *pictures.emplace_back(std::make_unique<TDib>(width, height, kWhite));
    HBRUSH brush = CreateSolidBrush(kRed);
    HPEN pen = CreatePen(c.pen ? PS_SOLID : PS_NULL, 1, kRed);
    SelectObject(dib.dc, brush);
    SelectObject(dib.dc, pen);
    ASSERT_TRUE(Polygon(dib.dc, c.points.data(), int(c.points.size())));
    EXPECT_EQ(dib.Mask(kRed), c.mask) << c.what;
    // Stock objects take the place of the test's own pen and brush so that these can be deleted
    // here, while the picture itself lives on in the vector until the PNG is written.
    SelectObject(dib.dc, GetStockObject(BLACK_PEN));
    SelectObject(dib.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
  }
  WriteZoomedPng(pictures, 12, "wingdi_polygons.png");
  // A region made from the polygon holds the same pixels as the null-pen fill.
  TDib dib(8, 7, kWhite);
  // The box of a region excludes its right and bottom edges: the widest row holds pixels 0 to 5
  // and the last filled row is 5, hence 6 and 6. The kind is COMPLEXREGION because rows of
  // different length do not make one rectangle.
  HRGN region = CreatePolygonRgn(triangle.data(), 3, ALTERNATE);
  HBRUSH red = CreateSolidBrush(kRed);
  ASSERT_TRUE(FillRgn(dib.dc, region, red));
  EXPECT_EQ(dib.Mask(kRed), cases[0].mask);
  RECT box{};
  EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 6);
  EXPECT_EQ(box.bottom, 6);
  EXPECT_TRUE(PtInRegion(region, 5, 0));
  EXPECT_FALSE(PtInRegion(region, 6, 0));
  DeleteObject(red);
  DeleteObject(region);
}

TEST(GdiDrawing, FocusRectDrawnTwiceRestoresTheImage) {
  TDib dib(8, 8, RGB(10, 20, 30));
  SetPixel(dib.dc, 3, 0, RGB(200, 100, 50));
  // This has to be a copy of all 8 x 8 pixels, since dib.bits points at the live picture that the
  // next call changes.
  std::vector<uint32_t> before(dib.bits, dib.bits + 64);
  RECT r{0, 0, 7, 6};
  // The focus frame is combined with the picture by XOR, so a second identical call undoes the
  // first. An inverted pixel is 255 less each channel: 10, 20, 30 becomes 245, 235, 225.
  DrawFocusRect(dib.dc, &r);
  EXPECT_NE(std::vector<uint32_t>(dib.bits, dib.bits + 64), before);
  EXPECT_EQ(dib.At(0, 0), RGB(245, 235, 225));  // every other frame pixel inverted
  EXPECT_EQ(dib.At(1, 0), RGB(10, 20, 30));
  DrawFocusRect(dib.dc, &r);
  EXPECT_EQ(std::vector<uint32_t>(dib.bits, dib.bits + 64), before);
}

TEST(GdiDrawing, FillsTakeSystemColoursHatchesAndPatterns) {
  TDib dib(8, 2, kBlack);
  RECT left{0, 0, 4, 2}, right{4, 0, 8, 2};
  // FillRect accepts a system colour in place of a brush handle, given as its index plus one so
  // that colour index 0 does not look like a null handle.
  FillRect(dib.dc, &left, HBRUSH(COLOR_BTNFACE + 1));
  EXPECT_EQ(dib.At(0, 0), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(dib.At(3, 1), GetSysColor(COLOR_BTNFACE));
  // A 2x1 monochrome pattern: 0 takes the text colour, 1 the background.
  const uint8_t rows[] = {0x40, 0};
  // Rows given to CreateBitmap are padded to 16 bits, which is why a row of two pixels needs two
  // bytes. The leftmost pixel is the highest bit, so 0x40 reads as 0 then 1: text colour on even
  // columns and background colour on odd ones, counted from the corner of the picture and not from
  // the filled rectangle.
  HBITMAP pattern = CreateBitmap(2, 1, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pattern);
  SetTextColor(dib.dc, kRed);
  SetBkColor(dib.dc, kWhite);
  FillRect(dib.dc, &right, brush);
  EXPECT_EQ(dib.At(4, 0), kRed);
  EXPECT_EQ(dib.At(5, 0), kWhite);
  EXPECT_EQ(dib.At(6, 1), kRed);
  DeleteObject(brush);
  DeleteObject(pattern);
}

TEST(GdiBlits, AlphaBlendOfHalfWhiteOverBlackIsHalfGrey) {
  TDib dest(2, 2, kBlack), source(2, 2, kWhite);
  // A constant alpha of 128 gives 255 * 128 / 255 = 128 or, when divided by 256, 127, so both
  // roundings are accepted below. Without AC_SRC_ALPHA the alpha byte of the source pixels plays
  // no part.
  ASSERT_TRUE(AlphaBlend(dest.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
  for (int shift : {0, 8, 16}) {
    const int v = int((dest.bits[3] >> shift) & 0xFF);
    EXPECT_TRUE(v == 127 || v == 128) << v;
  }
  // Per-pixel alpha: a premultiplied half-transparent white.
  TDib over(1, 1, kBlack);
  // The colour channels are already multiplied by the alpha, so the blend adds them as they are:
  // 0x80 plus the rest of a black destination stays 0x80. The top byte is masked off in the check
  // because only the colour matters.
  source.bits[0] = 0x80808080;
  AlphaBlend(over.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  EXPECT_EQ(over.bits[0] & 0xFFFFFF, 0x808080u);
}

TEST(GdiBlits, RasterOperationsStretchAndMasks) {
  struct TCase {
    DWORD rop;
    COLORREF dest, source, expected;
  } cases[] = {
      {SRCCOPY, RGB(1, 2, 3), RGB(200, 100, 50), RGB(200, 100, 50)},
      {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x0C, 0x3C)},
      {SRCPAINT, RGB(0xF0, 0, 0), RGB(0x0F, 0, 0), RGB(0xFF, 0, 0)},
      {SRCINVERT, RGB(0xFF, 0, 0x0F), RGB(0x0F, 0, 0x0F), RGB(0xF0, 0, 0)},
      {NOTSRCCOPY, RGB(1, 2, 3), RGB(0, 255, 15), RGB(255, 0, 240)},
      {DSTINVERT, RGB(0, 255, 15), RGB(9, 9, 9), RGB(255, 0, 240)},
      {SRCERASE, RGB(0xF0, 0, 0), RGB(0xFF, 0xFF, 0), RGB(0x0F, 0xFF, 0)},
  };
  // The channels are picked so that each operation gives a result that shows both operands where
  // both count. SRCERASE, for one, is source AND NOT destination: red is 0xFF & ~0xF0 = 0x0F and
  // green 0xFF & ~0 = 0xFF. DSTINVERT must ignore the source, which is why its 9, 9, 9 does not
  // appear in the result.
  for (const TCase& c : cases) {
    TDib dest(1, 1, c.dest), source(1, 1, c.source);
    BitBlt(dest.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop);
    EXPECT_EQ(dest.At(0, 0), c.expected) << std::hex << c.rop;
  }
  // Stretching doubles each source pixel; a mask picks source (0) or destination (1).
  TDib small(2, 1, kWhite), wide(4, 1, kBlack);
  SetPixel(small.dc, 1, 0, kRed);
  StretchBlt(wide.dc, 0, 0, 4, 1, small.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(wide.Mask(kRed), "..##\n");
  const uint8_t maskRow[] = {0x50, 0};  // .#.#
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskRow);
  TDib target(4, 1, kBlack);
  // MAKEROP4 takes the operation for set mask bits first and the one for clear bits second. The
  // source is white, white, red, red and the mask .#.#, so pixels 0 and 2 are copied as white and
  // red, while 1 and 3 keep the black of the target.
  MaskBlt(target.dc, 0, 0, 4, 1, wide.dc, 0, 0, mask, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY));
  EXPECT_EQ(target.Mask(kRed), "..#.\n");
  EXPECT_EQ(target.Mask(kWhite), "#...\n");
  DeleteObject(mask);
}

TEST(GdiBlits, GradientAndTransparentBlitAnswerAsMsimg32) {
  HMODULE msimg = LoadLibraryA("msimg32.dll");
  ASSERT_NE(msimg, nullptr);
  auto gradient = reinterpret_cast<decltype(&GradientFill)>(GetProcAddress(msimg, "GradientFill"));
  ASSERT_NE(gradient, nullptr);
  EXPECT_NE(GetProcAddress(msimg, "AlphaBlend"), nullptr);
  EXPECT_NE(GetProcAddress(msimg, "TransparentBlt"), nullptr);
  TDib dib(4, 1);
  // Vertex colours have 16 bits per channel, so 0xFF00 stands for 255 on screen. The far vertex is
  // at x = 4, just outside the picture, so full red is never reached: pixel 2 gets 255 * 2 / 4 =
  // 127 and pixel 3 gets 255 * 3 / 4 = 191, both rounded down.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 1, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT mesh{0, 1};
  ASSERT_TRUE(gradient(dib.dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(dib.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(dib.At(2, 0), RGB(127, 0, 0));
  EXPECT_EQ(dib.At(3, 0), RGB(191, 0, 0));
  FreeLibrary(msimg);

  TDib source(2, 1, kRed), dest(2, 1, kBlack);
  SetPixel(source.dc, 1, 0, RGB(255, 0, 255));
  TransparentBlt(dest.dc, 0, 0, 2, 1, source.dc, 0, 0, 2, 1, RGB(255, 0, 255));
  EXPECT_EQ(dest.Mask(kRed), "#.\n");
  EXPECT_EQ(dest.At(1, 0), kBlack);
}

TEST(GdiSurfaces, BottomUpSectionsKeepTheirFirstRowAtTheBottom) {
  TDib dib(2, 2, kBlack, false);
  SetPixel(dib.dc, 0, 0, kRed);
  EXPECT_EQ(dib.bits[2], 0x00FF0000u);  // row 0 is the last in memory
  DIBSECTION ds{};
  // GetObject answers the number of bytes it filled in. Asking with the size of a DIBSECTION gives
  // the header as well as the BITMAP part, and the positive biHeight there is what marks the rows
  // as bottom-up.
  ASSERT_EQ(GetObjectA(dib.bitmap, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
  EXPECT_EQ(ds.dsBmih.biHeight, 2);
  EXPECT_EQ(ds.dsBm.bmBits, dib.bits);
}

// Sections of a megabyte and more keep their pixels in a mapping of their
// own: black to the last pixel, writable there, and copied from.
TEST(GdiSurfaces, LargeSectionsStartBlackAndHoldWhatIsDrawnToTheirLastPixel) {
  // At four bytes a pixel this is 1024 * 600 * 4 = 2457600 bytes, well past a megabyte. Making
  // either side much smaller would stop the test from reaching the large case.
  constexpr int w = 1024, h = 600;
  BITMAPINFO info{};
  // The negative height asks for top-down rows, so the last element in memory is the bottom right
  // pixel that SetPixel writes below.
  info.bmiHeader = {40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* p = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  ASSERT_TRUE(bitmap && p);
  const auto* bits = static_cast<const uint32_t*>(p);
  EXPECT_TRUE(std::all_of(bits, bits + size_t(w) * h, [](uint32_t v) { return v == 0; }));
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  SetPixel(dc, w - 1, h - 1, kRed);
  EXPECT_EQ(bits[size_t(w) * h - 1], 0x00FF0000u);
  TDib copy(w, h);
  BitBlt(copy.dc, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(copy.At(w - 1, h - 1), kRed);
  EXPECT_EQ(copy.At(0, 0), kBlack);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

// A new memory DC holds a one-bit bitmap until another is selected, and CreateCompatibleBitmap
// copies the format of what is selected. Code that wants a colour bitmap therefore has to ask with
// the screen, here the null DC, or after selecting a colour bitmap.
TEST(GdiSurfaces, CompatibleBitmapsOfAFreshMemoryDCAreMonochrome) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP mono = CreateCompatibleBitmap(dc, 4, 4), colour = CreateCompatibleBitmap(0, 4, 4);
  BITMAP bm{};
  GetObjectA(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  GetObjectA(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  DeleteDC(dc);
  DeleteObject(mono);
  DeleteObject(colour);
}

TEST(GdiSurfaces, SaveDCRestoresObjectsColoursAndOrigins) {
  TDib dib(4, 4);
  HGDIOBJ pen = GetCurrentObject(dib.dc, OBJ_PEN);
  // The level returned here is what RestoreDC needs to come back to exactly this state. The pen,
  // text colour and origin are all changed afterwards, and the pixel drawn in between proves that
  // the origin was really in force: row 1 of a picture 4 wide, column 2, is element 4 + 2.
  const int level = SaveDC(dib.dc);
  SelectObject(dib.dc, GetStockObject(WHITE_PEN));
  SetTextColor(dib.dc, kRed);
  SetViewportOrgEx(dib.dc, 2, 1, nullptr);
  SetPixel(dib.dc, 0, 0, kRed);
  EXPECT_EQ(dib.bits[4 + 2], 0x00FF0000u);  // drawn at device (2, 1)
  ASSERT_TRUE(RestoreDC(dib.dc, level));
  EXPECT_EQ(GetCurrentObject(dib.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetTextColor(dib.dc), kBlack);
  POINT org{};
  GetViewportOrgEx(dib.dc, &org);
  EXPECT_EQ(org.x, 0);
}

TEST(GdiRegions, CombineAnswersKindsAndClipLimitsDrawing) {
  // a covers 0 to 3 and b covers 2 to 5 in both directions, so they share the square from 2 to 3.
  // That is why only RGN_AND gives a simple region, and why (3, 3) lies outside XOR and DIFF.
  // CombineRgn needs an existing region to write its result to, hence the empty r.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), r = CreateRectRgn(0, 0, 0, 0);
  struct TCase {
    int mode, kind;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {3, 3}, {1, 1}},
      {RGN_OR, COMPLEXREGION, {5, 5}, {5, 0}},
      {RGN_XOR, COMPLEXREGION, {1, 1}, {3, 3}},
      {RGN_DIFF, COMPLEXREGION, {1, 3}, {3, 3}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(r, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(r, c.out.x, c.out.y)) << c.mode;
  }
  // Rows bottom-up as well: solid fills write whole spans of a row.
  for (bool topDown : {false, true}) {
    TDib rows(6, 3, RGB(0, 0, 0), topDown);
    IntersectClipRect(rows.dc, 1, 1, 6, 3);
    ExcludeClipRect(rows.dc, 3, 1, 4, 2);
    // The rectangle sticks out on all four sides, so the fill has to be cut to the bitmap as well
    // as to the clip. Row 1 loses column 3 to the excluded box and row 2 does not.
    RECT beyond{-2, -2, 9, 9};
    FillRect(rows.dc, &beyond, HBRUSH(GetStockObject(WHITE_BRUSH)));
    std::string bits;
    for (int y = 0; y < 3; ++y, bits += '\n')
      for (int x = 0; x < 6; ++x) bits += rows.Bits(x, y) == kWhite ? '#' : '.';
    EXPECT_EQ(bits, "......\n.##.##\n.#####\n") << topDown;
  }
  TDib dib(6, 2);
  HRGN clip = CreateRectRgn(1, 0, 5, 2);
  // The device context keeps its own copy of the region, so the calls that follow narrow that copy
  // and leave clip as it was. Columns 1 to 4 lose column 2, and then row 0 goes, which leaves 1, 3
  // and 4 in row 1.
  SelectClipRgn(dib.dc, clip);
  ExcludeClipRect(dib.dc, 2, 0, 3, 2);
  IntersectClipRect(dib.dc, 0, 1, 6, 2);
  RECT all{0, 0, 6, 2};
  FillRect(dib.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(dib.Mask(kWhite), "......\n.#.##.\n");
  // GetClipRgn answers 1 when a clip is set, copying it into r, and 0 when there is none, as after
  // the null region is selected below. The rectangle all is reused to receive the bounding box.
  EXPECT_EQ(GetClipRgn(dib.dc, r), 1);
  EXPECT_EQ(GetRgnBox(r, &all), COMPLEXREGION);
  EXPECT_EQ(all.left, 1);
  EXPECT_EQ(all.top, 1);
  SelectClipRgn(dib.dc, 0);
  EXPECT_EQ(GetClipRgn(dib.dc, r), 0);
  for (HRGN h : {a, b, r, clip}) DeleteObject(h);
}

TEST(GdiWindows, WindowDCsDrawOnlyWhereVisibleAndWritePng) {
  // Window 78 draws on the surface of 77 with its own (0, 0) at surface (1, 1). The visible part
  // ends before 3, so (2, 2) in the window, which is (3, 3) on the surface, already falls outside
  // it and reads as CLR_INVALID.
  TWindowDCTarget target{77, 6, 4, {1, 1}, {{1, 1, 3, 3}}};
  HDC dc = WinGdi_CreateWindowDC(78, target);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(WinGdi_WindowOfDC(dc), 78u);
  RECT all{-1, -1, 10, 10};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);       // surface (1, 1)
  EXPECT_EQ(GetPixel(dc, 2, 2), CLR_INVALID);  // outside the visible part
  EXPECT_EQ(WinGdi_DeleteWindowDC(dc), 1);
  const std::string path = (std::filesystem::current_path() / "wingdi_surface.png").string();
  // The pixels belong to the surface and not to the DC, so they can still be written out after the
  // DC is gone. Only dropping the surface ends that, as the last check of this test shows.
  ASSERT_TRUE(WinGdi_WriteSurfacePng(77, RECT{0, 0, 6, 4}, path.c_str()));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // A PNG begins with 8 signature bytes, then 4 of chunk length and 4 of chunk type. The width
  // follows as a big-endian number in bytes 16 to 19, so byte 19 is its lowest part.
  EXPECT_EQ(uint8_t(png[19]), 6);  // width
  std::filesystem::remove(path);
  WinGdi_DropWindowSurface(77);
  EXPECT_FALSE(WinGdi_WriteSurfacePng(77, RECT{0, 0, 6, 4}, path.c_str()));
}

namespace {
// A positive height asks for the whole cell, ascent plus descent, which is what the tests compare
// with tmHeight and with line heights. A negative one, as other tests here pass, asks for the
// character height without the internal leading.
HFONT SansFont(int height) { return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"); }
}  // namespace

TEST(GdiText, MetricsMatchTheRequestedCellHeight) {
  TDib dib(4, 4);
  for (int height : {11, 13, 16, 20, 24}) {
    HFONT font = SansFont(height);
    HGDIOBJ old = SelectObject(dib.dc, font);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dib.dc, &tm));
    EXPECT_EQ(tm.tmHeight, height);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, height);
    SIZE size{};
    GetTextExtentPoint32A(dib.dc, "Wi", 2, &size);
    int widths[2] = {};
    GetCharWidthA(dib.dc, 'W', 'W', widths);
    GetCharWidthA(dib.dc, 'i', 'i', widths + 1);
    EXPECT_EQ(size.cx, widths[0] + widths[1]);
    EXPECT_EQ(size.cy, height);
    SelectObject(dib.dc, old);
    DeleteObject(font);
  }
}

TEST(GdiText, CourierIsFixedPitchAndTextDrawsInTheTextColour) {
  TDib dib(40, 20, kWhite);
  HFONT courier = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
  SelectObject(dib.dc, courier);
  int w[2] = {};
  GetCharWidthA(dib.dc, 'i', 'i', w);
  GetCharWidthA(dib.dc, 'W', 'W', w + 1);
  EXPECT_EQ(w[0], w[1]);
  SetTextColor(dib.dc, kRed);
  SetBkMode(dib.dc, TRANSPARENT);
  TextOutA(dib.dc, 2, 2, "H", 1);
  // Both masks have the same layout, so one index means the same pixel in each. A pixel that is
  // neither red nor white would be a smoothed edge, which this font at quality 0 must not give.
  const std::string mask = dib.Mask(kRed);
  EXPECT_NE(mask.find('#'), std::string::npos);
  const std::string white = dib.Mask(kWhite);
  for (size_t i = 0; i < mask.size(); ++i)
    EXPECT_TRUE(mask[i] == '#' || white[i] == '#' || mask[i] == '\n');  // no grey
  SelectObject(dib.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(courier);
}

TEST(GdiText, AbcWidthsAddUpToTheAdvanceAndBoundTheInk) {
  const struct {
    const char* face;
    int height;
    BYTE quality;
  } fonts[] = {{"Arial", -13, DEFAULT_QUALITY}, {"Tahoma", -24, ANTIALIASED_QUALITY}, {"Courier New", -13, 0}};
  for (const auto& f : fonts) {
    TDib dib(60, 40, kWhite);
    HFONT font = CreateFontA(f.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, f.quality, 0, f.face);
    HGDIOBJ old = SelectObject(dib.dc, font);
    SetBkMode(dib.dc, TRANSPARENT);
    for (const char c : std::string("AWjfi1 ")) {
      ABC abc{};
      int advance = 0;
      ASSERT_TRUE(GetCharABCWidthsA(dib.dc, uint8_t(c), uint8_t(c), &abc));
      GetCharWidth32A(dib.dc, uint8_t(c), uint8_t(c), &advance);
      // abcA and abcC can be negative where a letter leans out of its cell. abcB is unsigned, and
      // the cast keeps the sum in signed arithmetic.
      EXPECT_EQ(abc.abcA + int(abc.abcB) + abc.abcC, advance) << f.face << " " << c;
      // The ink's columns are B wide, A after the pen position.
      RECT all{0, 0, 60, 40};
      FillRect(dib.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
      TextOutA(dib.dc, 20, 4, &c, 1);
      // The starting values are the empty case: if no pixel is found, right stays 0, which the
      // space relies on. right is one past the last inked column, so right - left is the width,
      // and text starts at x = 20 to leave room for ink that begins left of the pen.
      int left = 60, right = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
          if (dib.At(x, y) != kWhite) left = std::min(left, x), right = std::max(right, x + 1);
      if (c == ' ') {
        EXPECT_EQ(right, 0) << "a space has no ink";
      } else {
        EXPECT_EQ(left - 20, abc.abcA) << f.face << " " << c;
        EXPECT_EQ(right - left, int(abc.abcB)) << f.face << " " << c;
      }
    }
    // Wide characters measure as the Western byte they are drawn as.
    ABC euro[2]{}, unknown[2]{};
    // Byte 0x80 is the euro sign in the Western code page, the same character as U+20AC. U+4E00
    // has no byte there and has to measure as a question mark.
    GetCharABCWidthsA(dib.dc, 0x80, 0x80, euro);
    GetCharABCWidthsW(dib.dc, 0x20AC, 0x20AC, euro + 1);
    GetCharABCWidthsA(dib.dc, '?', '?', unknown);
    GetCharABCWidthsW(dib.dc, 0x4E00, 0x4E00, unknown + 1);
    EXPECT_EQ(euro[0].abcB, euro[1].abcB);
    EXPECT_EQ(euro[0].abcA, euro[1].abcA);
    EXPECT_EQ(unknown[0].abcB, unknown[1].abcB);
    EXPECT_EQ(unknown[0].abcC, unknown[1].abcC);
    EXPECT_FALSE(GetCharABCWidthsA(dib.dc, 'b', 'a', euro));
    // SelectObject returns the object it replaces, so this puts the old font back and deletes the
    // test's font in one step.
    DeleteObject(SelectObject(dib.dc, old));
  }
}

TEST(GdiText, DrawTextEllipsesBreaksAndCalcRect) {
  TDib dib(200, 60, kWhite);
  HFONT font = SansFont(13);
  SelectObject(dib.dc, font);
  // DT_MODIFYSTRING writes the shortened text back into the caller's buffer, so this must be a
  // writable array with room to spare and not a literal.
  char text[64] = "A rather long caption";
  RECT r{0, 0, 40, 16};
  DrawTextA(dib.dc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  const std::string shortened = text;
  ASSERT_GE(shortened.size(), 3u);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
  SIZE size{};
  GetTextExtentPoint32A(dib.dc, text, int(shortened.size()), &size);
  EXPECT_LE(size.cx, 40);

  char path[64] = "C:\\Program Files\\Tools\\file.txt";
  r = {0, 0, 90, 16};
  DrawTextA(dib.dc, path, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_NE(std::string(path).find("...\\file.txt"), std::string::npos) << path;

  // The box starts without a height and DT_CALCRECT fills it in without drawing. The font has
  // 13-pixel cells, so a height above 13 that divides by 13 means the text was broken into two or
  // more whole lines.
  RECT calc{0, 0, 60, 0};
  const int height = DrawTextA(dib.dc, "one two three four", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(height, 13);
  EXPECT_EQ(height % 13, 0);
  EXPECT_EQ(calc.bottom, height);
  EXPECT_LE(calc.right, 60);
  RECT one{0, 0, 0, 0};
  DrawTextA(dib.dc, "&File", -1, &one, DT_CALCRECT | DT_SINGLELINE);
  SIZE file{};
  GetTextExtentPoint32A(dib.dc, "File", 4, &file);
  EXPECT_EQ(one.right, file.cx);  // the prefix takes no room
  SelectObject(dib.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiText, WideTextMeasuresAndDrawsAsItsWesternBytes) {
  TDib narrow(60, 20, kWhite), wide(60, 20, kWhite);
  HFONT font = SansFont(13);
  for (HDC dc : {narrow.dc, wide.dc}) SelectObject(dc, font);
  // In the euro case the narrow text is split into two literals because a hex escape takes in
  // every hex digit after it, so \x80 directly followed by 5 would be read as one number. A t is
  // no hex digit, so the accented case needs no split.
  struct TCase {
    std::u16string wide;
    std::string narrow;
  } cases[] = {{u"Hello", "Hello"},
               {u"\u20AC5",
                "\x80"
                "5"},
               {u"\u00E9t\u00E9", "\xE9t\xE9"},
               {u"\u4E2D", "?"}};
  for (const TCase& c : cases) {
    SIZE a{}, w{};
    GetTextExtentPoint32A(narrow.dc, c.narrow.data(), int(c.narrow.size()), &a);
    ASSERT_TRUE(GetTextExtentPoint32W(wide.dc, c.wide.data(), int(c.wide.size()), &w));
    EXPECT_EQ(w.cx, a.cx) << c.narrow;
    EXPECT_EQ(w.cy, a.cy);
  }
  TextOutA(narrow.dc, 2, 2, "W\xE9", 2);
  TextOutW(wide.dc, 2, 2, u"W\u00E9", 2);
  EXPECT_NE(wide.Mask(kBlack).find('#'), std::string::npos);
  EXPECT_EQ(wide.Mask(kBlack), narrow.Mask(kBlack));
  // Per-character extents and the count that fits, in UTF-16 units (a pair is one character).
  const std::u16string text = u"ab\U0001F600c";
  // The text has five UTF-16 units: a, b, the two halves of the pair, and c. Both halves carry the
  // same running width, so extents[2] equals extents[3]. Despite its name, ab is the width of a
  // alone, so that limit fits one unit, while the limit extents[3] fits four and does not cut the
  // pair.
  int extents[5] = {}, fit = 0;
  SIZE size{};
  int ab = 0;
  GetCharWidthA(narrow.dc, 'a', 'a', &ab);
  ASSERT_TRUE(GetTextExtentExPointW(wide.dc, text.data(), int(text.size()), ab, &fit, extents, &size));
  EXPECT_EQ(fit, 1);
  EXPECT_EQ(extents[0], ab);
  EXPECT_EQ(extents[2], extents[3]);
  EXPECT_EQ(extents[4], size.cx);
  ASSERT_TRUE(GetTextExtentExPointW(wide.dc, text.data(), int(text.size()), extents[3], &fit, nullptr, &size));
  EXPECT_EQ(fit, 4);
  char16_t caption[32] = u"A rather long caption";
  RECT r{0, 0, 40, 16};
  DrawTextW(wide.dc, caption, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  const std::u16string shortened = caption;
  ASSERT_GE(shortened.size(), 3u);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), u"...");
  for (HDC dc : {narrow.dc, wide.dc}) SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiFrames, EdgesUseTheClassicColoursAndAdjust) {
  TDib dib(6, 6, kBlack);
  RECT r{0, 0, 6, 6};
  // The edge is two pixels thick. BF_SOFT puts the highlight on the outermost top left line, the
  // bottom right has the dark shadow outside and the shadow inside it, and BF_MIDDLE fills what is
  // left. BF_ADJUST then shrinks r to that middle, 2 to 4 in both directions.
  ASSERT_TRUE(DrawEdge(dib.dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST));
  EXPECT_EQ(dib.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(dib.At(5, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(dib.At(4, 4), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(dib.At(2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 4);
  RECT check{0, 0, 13, 13};
  TDib box(13, 13, kRed);
  ASSERT_TRUE(DrawFrameControl(box.dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_ADJUSTRECT));
  EXPECT_EQ(check.left, 2);
  EXPECT_EQ(box.At(2, 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(box.At(6, 8), GetSysColor(COLOR_BTNTEXT));  // in the check mark
}

TEST(GdiFrames, RadioBoxesAreRoundWithTheDotWhenChecked) {
  TDib box(12, 12, kRed);
  RECT r{0, 0, 12, 12};
  ASSERT_TRUE(DrawFrameControl(box.dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
  // The points walk inwards across the circle: untouched corners, the outer ring, the inner ring,
  // the window-coloured inside and the dot. (4, 4) beside the dot's (5, 5) stays clear, which
  // bounds the dot. r can be used again for the unchecked box because DFCS_ADJUSTRECT is not
  // passed.
  struct {
    int x, y;
    COLORREF colour;
  } cases[] = {{0, 0, kRed},  // the corners stay as they were
               {11, 11, kRed},
               {5, 0, GetSysColor(COLOR_BTNSHADOW)},
               {0, 5, GetSysColor(COLOR_BTNSHADOW)},
               {1, 5, GetSysColor(COLOR_3DDKSHADOW)},
               {11, 6, GetSysColor(COLOR_BTNHIGHLIGHT)},
               {6, 10, GetSysColor(COLOR_3DLIGHT)},
               {3, 5, GetSysColor(COLOR_WINDOW)},
               {5, 5, GetSysColor(COLOR_BTNTEXT)},  // the dot
               {4, 4, GetSysColor(COLOR_WINDOW)}};
  for (const auto& c : cases) EXPECT_EQ(box.At(c.x, c.y), c.colour) << c.x << "," << c.y;
  TDib clear(12, 12, kRed);
  ASSERT_TRUE(DrawFrameControl(clear.dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO));
  EXPECT_EQ(clear.At(5, 5), GetSysColor(COLOR_WINDOW));
}

namespace {
// What a caption button of the given size shows inside its two-pixel edge: '#'
// where the colour is.
struct TCaptionButton {
  TDib dib;
  TCaptionButton(int w, int h, UINT state) : dib(w, h, kRed) {
    RECT r{0, 0, w, h};
    EXPECT_TRUE(DrawFrameControl(dib.dc, &r, DFC_CAPTION, state));
  }
  // A picture of Inside's form moved one pixel down and right.
  static std::string Shifted(const std::string& mask) {
    // A row counts its line break, so i % row is the column and adding row + 1 moves one down and
    // one right. For 12 columns row is 13, and index 14, column 1 of row 1, goes to 28, column 2
    // of row 2. The conditions drop pixels that would land on a line break or below the last row.
    const size_t row = mask.find('\n') + 1;
    std::string out(mask.size(), '.');
    for (size_t i = 0; i < mask.size(); ++i)
      if (mask[i] == '\n') out[i] = '\n';
      else if (i % row + 1 < row - 1 && i + row + 1 < mask.size()) out[i + row + 1] = mask[i];
    return out;
  }
  std::string Inside(int sysColor) const {
    std::string s;
    // Two pixels of edge come off each side, so a 16 x 14 button gives 10 rows of 12 characters,
    // the form of the glyph texts below.
    for (int y = 2; y < dib.height - 2; ++y) {
      for (int x = 2; x < dib.width - 2; ++x) s += dib.At(x, y) == GetSysColor(sysColor) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};
}  // namespace

TEST(GdiFrames, CaptionButtonsShowTheirGlyphs) {
  struct {
    UINT kind;
    const char* glyph;  // inside the edge of the classic 16 x 14 button
  } cases[] = {
      {DFCS_CAPTIONCLOSE,
       "............\n..##....##..\n...##..##...\n....####....\n.....##.....\n....####....\n...##..##...\n"
       "..##....##..\n............\n............\n"},
      {DFCS_CAPTIONMIN,
       "............\n............\n............\n............\n............\n............\n...######...\n"
       "...######...\n............\n............\n"},
      {DFCS_CAPTIONMAX,
       ".#########..\n.#########..\n.#.......#..\n.#.......#..\n.#.......#..\n.#.......#..\n.#.......#..\n"
       ".#.......#..\n.#########..\n............\n"},
      {DFCS_CAPTIONRESTORE,
       "....######..\n....######..\n....#....#..\n.######..#..\n.######..#..\n.#....####..\n.#....#.....\n"
       ".#....#.....\n.######.....\n............\n"},
      {DFCS_CAPTIONHELP,
       "....####....\n...##..##...\n.......##...\n......##....\n.....##.....\n.....##.....\n............\n"
       ".....##.....\n.....##.....\n............\n"},
  };
  std::vector<std::unique_ptr<TDib>> pictures;
  for (const auto& c : cases) {
    TCaptionButton active(16, 14, c.kind);
    EXPECT_EQ(active.Inside(COLOR_BTNTEXT), c.glyph) << c.kind;
    EXPECT_EQ(active.dib.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT)) << c.kind;  // on the raised face
    EXPECT_EQ(active.dib.At(15, 13), GetSysColor(COLOR_3DDKSHADOW)) << c.kind;
    // Greyed: the same glyph in the shadow colour, a highlight copy one pixel
    // below and right of it, and nothing in the text colour.
    TCaptionButton grey(16, 14, c.kind | DFCS_INACTIVE);
    EXPECT_EQ(grey.Inside(COLOR_BTNSHADOW), c.glyph) << c.kind;
    EXPECT_EQ(grey.Inside(COLOR_BTNTEXT).find('#'), std::string::npos) << c.kind;
    const std::string light = grey.Inside(COLOR_BTNHIGHLIGHT);
    EXPECT_NE(light.find('#'), std::string::npos) << c.kind;
    const std::string below = TCaptionButton::Shifted(c.glyph);
    // This is an implication and not an equality, because the shadow glyph covers part of its
    // highlight copy. The minimise bar fills rows 6 and 7, columns 3 to 8; its copy falls on rows
    // 7 and 8, columns 4 to 9, and in row 7 only column 9 is left free to be light.
    for (size_t i = 0; i < light.size(); ++i) EXPECT_TRUE(light[i] != '#' || below[i] == '#') << c.kind << " at " << i;
    // Pushed: the glyph one pixel down and right.
    TCaptionButton pushed(16, 14, c.kind | DFCS_PUSHED);
    EXPECT_EQ(pushed.Inside(COLOR_BTNTEXT), TCaptionButton::Shifted(c.glyph)) << c.kind;
    // The buttons die at the end of each round, so their pictures are copied into bitmaps that
    // last until the PNG is written.
    for (auto* b : {&active, &grey}) {
      pictures.push_back(std::make_unique<TDib>(16, 14));
      BitBlt(pictures.back()->dc, 0, 0, 16, 14, b->dib.dc, 0, 0, SRCCOPY);
    }
  }
  WriteZoomedPng(pictures, 8, "wingdi_caption_buttons.png");
  // The glyphs grow and shrink with the button: the cross's box and stroke.
  struct {
    int w, h, crossWidth, crossHeight, stroke;
  } sizes[] = {{16, 14, 8, 7, 2}, {13, 11, 5, 5, 1}, {26, 22, 13, 11, 3}};
  for (const auto& s : sizes) {
    TCaptionButton b(s.w, s.h, DFCS_CAPTIONCLOSE);
    const std::string m = b.Inside(COLOR_BTNTEXT);
    // Positions in the text become rows by division and columns by remainder. For the 16 x 14
    // button row is 13, the first '#' is at 15 (row 1, column 2) and the last at 100 (row 7,
    // column 9), which gives a cross 7 high and 8 wide. This works because the cross starts at its
    // leftmost column and ends at its rightmost; the first run of '#' is the stroke.
    const size_t row = size_t(s.w - 4 + 1), first = m.find('#'), last = m.rfind('#');
    ASSERT_NE(first, std::string::npos) << s.h;
    EXPECT_EQ(last / row - first / row + 1, size_t(s.crossHeight)) << s.h;
    EXPECT_EQ(last % row - first % row + 1, size_t(s.crossWidth)) << s.h;
    EXPECT_EQ(m.find('.', first) - first, size_t(s.stroke)) << s.h;
  }
}
