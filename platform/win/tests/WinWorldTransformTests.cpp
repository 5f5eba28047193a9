// World transforms: drawing through the quarter turns lands where the turned
// geometry says, for fills, blits and text, while the clip stays in device units.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GdiTestSupport.h"
#include "WinGdi.h"

namespace world_transform_tests {
namespace {
using gdi_test::TDib;
constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255);

// The turn that reads top to bottom, and its inverse.
constexpr XFORM Down(float dx, float dy) { return {0, 1, -1, 0, dx, dy}; }
constexpr XFORM Up(float dx, float dy) { return {0, -1, 1, 0, dx, dy}; }

void Turn(HDC dc, const XFORM& x) {
  ASSERT_TRUE(SetGraphicsMode(dc, GM_ADVANCED));
  ASSERT_TRUE(SetWorldTransform(dc, &x));
}

HFONT Font(int height) {
  LOGFONTA f{};
  f.lfHeight = -height;
  f.lfQuality = ANTIALIASED_QUALITY;
  return CreateFontIndirectA(&f);
}

struct TDrawCase {
  const char* name;
  std::function<void(HDC)> draw;  // in logical units of a 12 x 8 area
};

// A source with four colours, so a blit shows which way it was turned.
void FillQuadrants(HDC dc, int w, int h) {
  const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
  for (int i = 0; i < 4; ++i) {
    HBRUSH b = CreateSolidBrush(colours[i]);
    const RECT r{(i % 2) * w / 2, (i / 2) * h / 2, (i % 2 + 1) * w / 2, (i / 2 + 1) * h / 2};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
}

std::vector<TDrawCase> DrawCases() {
  return {
      {"FillRect",
       [](HDC dc) {
         HBRUSH b = CreateSolidBrush(kRed);
         const RECT r{2, 1, 7, 4};
         FillRect(dc, &r, b);
         DeleteObject(b);
       }},
      {"Rectangle",
       [](HDC dc) {
         HPEN p = CreatePen(PS_SOLID, 1, kBlue);
         HBRUSH b = CreateSolidBrush(kRed);
         HGDIOBJ op = SelectObject(dc, p), ob = SelectObject(dc, b);
         Rectangle(dc, 1, 2, 9, 7);
         DeleteObject(SelectObject(dc, op)), DeleteObject(SelectObject(dc, ob));
       }},
      {"PatBlt",
       [](HDC dc) {
         HBRUSH b = CreateSolidBrush(kBlue);
         HGDIOBJ ob = SelectObject(dc, b);
         PatBlt(dc, 3, 0, 4, 6, PATCOPY);
         PatBlt(dc, 0, 5, 12, 2, DSTINVERT);
         DeleteObject(SelectObject(dc, ob));
       }},
      {"BitBlt",
       [](HDC dc) {
         TDib source(6, 4, kWhite);
         FillQuadrants(source.dc, 6, 4);
         BitBlt(dc, 1, 2, 6, 4, source.dc, 0, 0, SRCCOPY);
       }},
      {"StretchBlt",
       [](HDC dc) {
         TDib source(2, 2, kWhite);
         FillQuadrants(source.dc, 2, 2);
         StretchBlt(dc, 2, 1, 8, 6, source.dc, 0, 0, 2, 2, SRCCOPY);
       }},
      {"GradientFill",
       [](HDC dc) {
         TRIVERTEX v[2] = {{1, 1, 0xFF00, 0, 0, 0}, {11, 7, 0, 0, 0xFF00, 0}};
         GRADIENT_RECT r{0, 1};
         GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
       }},
  };
}

// Text calls, each drawing "Ag" at logical (1, 1) of a 40 x 20 area.
std::vector<TDrawCase> TextCases() {
  auto withFont = [](std::function<void(HDC)> draw) {
    return [draw](HDC dc) {
      HGDIOBJ old = SelectObject(dc, Font(13));
      SetTextColor(dc, kBlue);
      SetBkColor(dc, RGB(255, 255, 0));
      draw(dc);
      DeleteObject(SelectObject(dc, old));
    };
  };
  return {
      {"TextOutA", withFont([](HDC dc) { TextOutA(dc, 1, 1, "Ag", 2); })},
      {"ExtTextOutW", withFont([](HDC dc) {
         const RECT r{0, 0, 30, 18};
         ExtTextOutW(dc, 1, 1, ETO_OPAQUE, &r, u"Ag", 2, nullptr);
       })},
      {"DrawTextA", withFont([](HDC dc) {
         RECT r{1, 1, 39, 19};
         SetBkMode(dc, TRANSPARENT);
         DrawTextA(dc, "&Ag", -1, &r, DT_SINGLELINE);
       })},
      {"DrawTextW", withFont([](HDC dc) {
         RECT r{1, 1, 39, 19};
         DrawTextW(dc, u"Ag", -1, &r, DT_SINGLELINE | DT_CENTER);
       })},
  };
}

// Draws the case unturned on a w x h picture and turned on an h x w one; the
// turned picture must be the plain one rotated, pixel for pixel.
void ExpectTurnedLikePlain(const TDrawCase& c, int w, int h) {
  TDib plain(w, h, kWhite);
  c.draw(plain.dc);
  struct TWay {
    XFORM xform;
    std::function<POINT(int, int)> where;  // a plain pixel's place on the turned picture
  };
  const TWay ways[] = {
      {Down(float(h), 0),
       [=](int x, int y) {
         return POINT{h - 1 - y, x};
       }},
      {Up(0, float(w)),
       [=](int x, int y) {
         return POINT{y, w - 1 - x};
       }},
  };
  for (const TWay& way : ways) {
    TDib turned(h, w, kWhite);
    Turn(turned.dc, way.xform);
    c.draw(turned.dc);
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const POINT p = way.where(x, y);
        mismatches += turned.Bits(p.x, p.y) != plain.Bits(x, y);
      }
    EXPECT_EQ(mismatches, 0) << c.name << " turned by eM12 " << way.xform.eM12;
  }
}

std::string Text(const XFORM& x) {
  std::string s;
  for (float v : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}) s += (s.empty() ? "" : " ") + std::to_string(int(v));
  return s;
}
std::string Text(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}
std::string Text(const POINT& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The ink pixels (not white) of a picture: their box and count.
struct TInk {
  RECT box{1 << 20, 1 << 20, -1, -1};
  int count = 0;
};
TInk InkOf(const TDib& dib, COLORREF background = kWhite) {
  TInk ink;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x)
      if (dib.Bits(x, y) != background) {
        ++ink.count;
        ink.box = {std::min<LONG>(ink.box.left, x), std::min<LONG>(ink.box.top, y),
                   std::max<LONG>(ink.box.right, x + 1), std::max<LONG>(ink.box.bottom, y + 1)};
      }
  return ink;
}
}  // namespace

TEST(GdiWorldTransform, ModesAndTransformsFollowTheRules) {
  TDib dib(10, 10);
  XFORM x{};
  EXPECT_EQ(GetGraphicsMode(dib.dc), GM_COMPATIBLE);
  const XFORM down = Down(10, 0);
  EXPECT_FALSE(SetWorldTransform(dib.dc, &down)) << "the compatible mode has no world transform";
  EXPECT_EQ(SetGraphicsMode(dib.dc, GM_ADVANCED), GM_COMPATIBLE);
  // What the layer cannot draw pixel for pixel is refused and changes nothing.
  const XFORM refused[] = {
      {2, 0, 0, 2, 0, 0}, {0.7071f, 0.7071f, -0.7071f, 0.7071f, 0, 0}, {-1, 0, 0, -1, 0, 0}, {1, 0, 0, 1, 0.5f, 0}};
  for (const XFORM& r : refused) EXPECT_FALSE(SetWorldTransform(dib.dc, &r)) << Text(r);
  ASSERT_TRUE(GetWorldTransform(dib.dc, &x));
  EXPECT_EQ(Text(x), "1 0 0 1 0 0");

  ASSERT_TRUE(SetWorldTransform(dib.dc, &down));
  POINT p{2, 3};
  ASSERT_TRUE(LPtoDP(dib.dc, &p, 1));
  EXPECT_EQ(Text(p), "7 2");
  ASSERT_TRUE(DPtoLP(dib.dc, &p, 1));
  EXPECT_EQ(Text(p), "2 3");
  EXPECT_FALSE(SetGraphicsMode(dib.dc, GM_COMPATIBLE)) << "not while the transform turns";

  // SaveDC keeps the transform; the inverse turn multiplied on gives the identity.
  const int saved = SaveDC(dib.dc);
  const XFORM up = Up(0, 10);
  ASSERT_TRUE(ModifyWorldTransform(dib.dc, &up, MWT_RIGHTMULTIPLY));
  ASSERT_TRUE(GetWorldTransform(dib.dc, &x));
  EXPECT_EQ(Text(x), "1 0 0 1 0 0");
  EXPECT_TRUE(ModifyWorldTransform(dib.dc, &down, MWT_LEFTMULTIPLY));
  EXPECT_FALSE(ModifyWorldTransform(dib.dc, &down, MWT_LEFTMULTIPLY)) << "two turns the same way make a half turn";
  ASSERT_TRUE(RestoreDC(dib.dc, saved));
  ASSERT_TRUE(GetWorldTransform(dib.dc, &x));
  EXPECT_EQ(Text(x), "0 1 -1 0 10 0");
  ASSERT_TRUE(ModifyWorldTransform(dib.dc, nullptr, MWT_IDENTITY));
  EXPECT_EQ(SetGraphicsMode(dib.dc, GM_COMPATIBLE), GM_ADVANCED);
}

TEST(GdiWorldTransform, FillsLandWhereTheTurnedRectangleIs) {
  // Logical (2, 3)-(6, 5) on a 20 x 20 picture, by hand through each transform.
  const struct {
    XFORM xform;
    RECT device;
  } cases[] = {
      {{1, 0, 0, 1, 1, 2}, {3, 5, 7, 7}},
      {Down(20, 0), {15, 2, 17, 6}},
      {Up(0, 20), {3, 14, 5, 18}},
  };
  for (const auto& c : cases) {
    TDib dib(20, 20, kWhite);
    Turn(dib.dc, c.xform);
    HBRUSH b = CreateSolidBrush(kRed);
    const RECT r{2, 3, 6, 5};
    FillRect(dib.dc, &r, b);
    DeleteObject(b);
    const TInk ink = InkOf(dib);
    EXPECT_EQ(ink.count, 8) << Text(c.xform);
    EXPECT_EQ(Text(ink.box), Text(c.device)) << Text(c.xform);
  }
}

TEST(GdiWorldTransform, ShapesAndBlitsDrawTurned) {
  for (const TDrawCase& c : DrawCases()) ExpectTurnedLikePlain(c, 12, 8);
}

TEST(GdiWorldTransform, TextIsTurnedGlyphByGlyph) {
  for (const TDrawCase& c : TextCases()) ExpectTurnedLikePlain(c, 40, 20);
}

TEST(GdiWorldTransform, ClipStaysInDeviceUnits) {
  TDib dib(20, 20, kWhite);
  HRGN clip = CreateRectRgn(0, 0, 10, 5);
  SelectClipRgn(dib.dc, clip);
  DeleteObject(clip);
  Turn(dib.dc, Down(20, 0));
  RECT box{};
  ASSERT_EQ(GetClipBox(dib.dc, &box), SIMPLEREGION);
  // Device (0, 0)-(10, 5) seen from the turned logical side.
  EXPECT_EQ(Text(box), "0 10 5 20");
  HBRUSH b = CreateSolidBrush(kRed);
  const RECT all{-50, -50, 50, 50};
  FillRect(dib.dc, &all, b);
  DeleteObject(b);
  const TInk ink = InkOf(dib);
  EXPECT_EQ(ink.count, 50);
  EXPECT_EQ(Text(ink.box), "0 0 10 5");
  // A logical clip rectangle is turned into device units.
  IntersectClipRect(dib.dc, 0, 15, 5, 20);
  ASSERT_EQ(GetClipBox(dib.dc, &box), SIMPLEREGION);
  EXPECT_EQ(Text(box), "0 15 5 20");
}

TEST(GdiWorldTransform, ATurnedAreaCopiesOutAndBack) {
  // A 6 x 10 area at (4, 2) of the picture, turned to read downwards: the
  // buffer holds it as 10 x 6, its device top row in the buffer's last column.
  TDib picture(16, 16, kWhite);
  FillQuadrants(picture.dc, 16, 16);
  SetPixel(picture.dc, 4, 2, RGB(0, 0, 0));
  const RECT area{4, 2, 10, 12};
  Turn(picture.dc, Down(float(area.left + area.bottom), float(area.top - area.left)));
  TDib buffer(10, 6, kWhite);
  // Logical (area.left, area.bottom - width) is the area's device top left.
  const int lx = area.left, ly = area.bottom - (area.right - area.left);
  ASSERT_TRUE(BitBlt(buffer.dc, 0, 0, 10, 6, picture.dc, lx, ly, SRCCOPY));
  // Buffer (x, y) is device (9 - y, 2 + x): the corners by hand.
  EXPECT_EQ(buffer.Bits(0, 5), RGB(0, 0, 0));
  EXPECT_EQ(buffer.Bits(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(buffer.Bits(9, 5), RGB(0, 0, 255));
  EXPECT_EQ(buffer.Bits(9, 0), RGB(255, 255, 0));
  EXPECT_EQ(InkOf(buffer, RGB(255, 0, 0)).count, 60 - 23) << "24 pixels of the area are red, one black";

  // Changed in the buffer and copied back through the same turn.
  SetPixel(buffer.dc, 9, 0, kBlue);
  ASSERT_TRUE(BitBlt(picture.dc, lx, ly, 10, 6, buffer.dc, 0, 0, SRCCOPY));
  ModifyWorldTransform(picture.dc, nullptr, MWT_IDENTITY);
  EXPECT_EQ(picture.Bits(4, 2), RGB(0, 0, 0));
  EXPECT_EQ(picture.Bits(9, 11), kBlue) << "the buffer's last column, first row is the area's bottom right";
  EXPECT_EQ(picture.Bits(8, 11), RGB(255, 255, 0));
  EXPECT_EQ(picture.Bits(10, 11), RGB(255, 255, 0));
}

TEST(GdiWorldTransform, VerticalTextInARectReadsDownAndStaysInside) {
  // The system text path: the first turn shifted by (Left + Bottom, Top - Left)
  // and the rectangle that maps onto Rect, Rect's height as its width.
  const RECT rect{10, 6, 30, 96};
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<std::unique_ptr<TDib>> pictures;
  const char16_t* texts[] = {u"Vertical", u"V"};
  TInk inks[2];
  for (int i = 0; i < 2; ++i) {
    pictures.push_back(std::make_unique<TDib>(40, 102, kWhite));
    TDib& dib = *pictures.back();
    HBRUSH frame = CreateSolidBrush(RGB(200, 200, 200));
    FrameRect(dib.dc, &rect, frame);
    DeleteObject(frame);
    HGDIOBJ old = SelectObject(dib.dc, Font(14));
    SetBkMode(dib.dc, TRANSPARENT);
    SetTextColor(dib.dc, RGB(0, 0, 0));
    Turn(dib.dc, Down(float(rect.left + rect.bottom), float(rect.top - rect.left)));
    RECT work{rect.left, rect.bottom - width, rect.left + height, rect.bottom};
    DrawTextW(dib.dc, texts[i], -1, &work, DT_SINGLELINE | DT_NOPREFIX);
    DeleteObject(SelectObject(dib.dc, old));
    // Only the frame's grey and the text's greys: count the dark ones.
    TInk dark;
    for (int y = 0; y < dib.height; ++y)
      for (int x = 0; x < dib.width; ++x)
        if (GetRValue(dib.Bits(x, y)) < 128) {
          ++dark.count;
          dark.box = {std::min<LONG>(dark.box.left, x), std::min<LONG>(dark.box.top, y),
                      std::max<LONG>(dark.box.right, x + 1), std::max<LONG>(dark.box.bottom, y + 1)};
        }
    inks[i] = dark;
    EXPECT_GT(dark.count, 10);
    EXPECT_TRUE(dark.box.left >= rect.left && dark.box.top >= rect.top && dark.box.right <= rect.right &&
                dark.box.bottom <= rect.bottom)
        << Text(dark.box);
  }
  // The first letter sits at the top and the word runs down from it; the
  // text's cell lies against Rect's right edge, where its top is.
  EXPECT_LE(inks[0].box.top - rect.top, 2);
  EXPECT_EQ(inks[0].box.top, inks[1].box.top);
  EXPECT_GT(inks[0].box.bottom, inks[1].box.bottom + 30);
  EXPECT_GT(inks[0].box.bottom - inks[0].box.top, inks[0].box.right - inks[0].box.left);
  EXPECT_GE(inks[0].box.right, rect.right - 4);
  gdi_test::WriteZoomedPng(pictures, 4, "wingdi_vertical_text.png");
}
}  // namespace world_transform_tests
