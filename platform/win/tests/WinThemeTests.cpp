// The visual-styles stand-in: theme handles, the edit class's parts and
// states as they draw, and the switch with its WM_THEMECHANGED.
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>
#include "WinGdi.h"
#include "WinPng.h"
#include "WinThemes.h"
#include "WinWindows.h"

namespace win_theme_tests {
// A memory DC over a 32-bit top-down DIB section, filled with one colour.
struct TPicture {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = 0;
  HGDIOBJ previous = 0;
  int width, height;
  // The negative height puts row 0 at the top. The bitmap has to be selected before Fill, which
  // draws through the DC.
  TPicture(int w, int h, COLORREF fill) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader = {40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    Fill({0, 0, w, h}, fill);
  }
  // A bitmap cannot be deleted properly while a DC holds it, so the old one is selected back
  // first.
  ~TPicture() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  void Fill(const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // Every pixel of r has colour c.
  bool All(const RECT& r, COLORREF c) const {
    // Right and bottom are outside the rectangle, as in FillRect, so neighbouring rectangles share
    // no pixels. An empty rectangle passes.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != c) return false;
    return true;
  }
  void WritePng(const char* path) const {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        COLORREF c = At(x, y);
        // Rows follow each other with three bytes a pixel and no padding, the layout EncodePngRgb
        // is given.
        rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    std::ofstream(path, std::ios::binary) << EncodePngRgb(width, height, rgb.data());
  }
};

// Visual styles on for one test, the edit class open.
struct TEditTheme {
  HTHEME theme = 0;
  // The switch comes first because OpenThemeData gives no handle while styles are off. It holds
  // for the whole process, so the destructor turns it off again for later tests.
  TEditTheme() {
    SetVisualStyles(1);
    theme = OpenThemeData(0, u"Edit");
  }
  ~TEditTheme() {
    CloseThemeData(theme);
    SetVisualStyles(0);
  }
  COLORREF Color(int state, int property) const {
    // Starting from CLR_INVALID keeps a failed lookup from handing back an uninitialised value.
    // The check is not fatal, so the test goes on with that value.
    COLORREF c = CLR_INVALID;
    EXPECT_EQ(GetThemeColor(theme, EP_EDITTEXT, state, property, &c), 0) << state << " " << property;
    return c;
  }
};

// A loud colour for pixels that drawing must leave alone. The checks rely on the theme not using
// it, since a part drawn in magenta would look untouched.
constexpr COLORREF kBack = RGB(255, 0, 255);
constexpr int kStates[] = {ETS_NORMAL, ETS_HOT, ETS_SELECTED, ETS_DISABLED, ETS_FOCUSED, ETS_READONLY};

// Kept outside the tests because a window procedure is a plain function and cannot capture a local
// variable.
std::vector<std::pair<HWND, UINT>> g_heard;
LRESULT Listener(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Colour changes are noted as well, so that a switch sending one besides WM_THEMECHANGED would
  // show up as an extra entry.
  if (m == WM_THEMECHANGED || m == WM_SYSCOLORCHANGE) g_heard.emplace_back(h, m);
  return DefWindowProcA(h, m, w, l);
}

TEST(Themes, OpenOnlyKnownClassesWhileVisualStylesAreOn) {
  EXPECT_FALSE(IsThemeActive());
  // The class is a known one, so the switch alone is what refuses it.
  EXPECT_EQ(OpenThemeData(0, u"EDIT"), 0u);  // styles off
  SetVisualStyles(1);
  EXPECT_TRUE(IsThemeActive());
  EXPECT_TRUE(IsAppThemed());
  struct {
    const char16_t* list;
    bool opens;
  } cases[] = {{u"EDIT", true},      {u"edit", true}, {u"Frobnitz; eDiT", true},
               {u"Frobnitz", false}, {u"", false},    {u"EDITX", false}};
  // The list is split at semicolons and the first known class opens: "Frobnitz; eDiT" succeeds by
  // its second name, with the space and the case ignored. "EDITX" shows that a name has to match
  // as a whole.
  for (const auto& c : cases) {
    HTHEME t = OpenThemeData(0, c.list);
    EXPECT_EQ(t != 0, c.opens) << std::string(c.list, c.list + std::char_traits<char16_t>::length(c.list));
    if (t) {
      EXPECT_EQ(CloseThemeData(t), 0);
      // A closed handle has to be recognised as such, so closing it again gives an error and not a
      // second success.
      EXPECT_EQ(CloseThemeData(t), E_HANDLE);  // closed once only
    }
  }
  COLORREF c;
  EXPECT_EQ(GetThemeColor(0x1234, EP_EDITTEXT, ETS_NORMAL, TMT_FILLCOLOR, &c), E_HANDLE);
  SetVisualStyles(0);
  EXPECT_FALSE(IsThemeActive());
}

TEST(Themes, EditStatesHaveTheirOwnColoursAndRefuseWhatTheyLack) {
  TEditTheme edit;
  ASSERT_NE(edit.theme, 0u);
  const COLORREF normalFill = edit.Color(ETS_NORMAL, TMT_FILLCOLOR);
  EXPECT_NE(edit.Color(ETS_DISABLED, TMT_FILLCOLOR), normalFill);
  EXPECT_NE(edit.Color(ETS_READONLY, TMT_FILLCOLOR), normalFill);
  EXPECT_NE(edit.Color(ETS_READONLY, TMT_FILLCOLOR), edit.Color(ETS_DISABLED, TMT_FILLCOLOR));
  EXPECT_NE(edit.Color(ETS_DISABLED, TMT_TEXTCOLOR), edit.Color(ETS_NORMAL, TMT_TEXTCOLOR));
  for (int state : kStates) EXPECT_NE(edit.Color(state, TMT_TEXTCOLOR), edit.Color(state, TMT_FILLCOLOR)) << state;
  COLORREF c;
  // The two kinds of refusal are kept apart: a property the part does not have gives
  // E_PROP_ID_UNSUPPORTED, a state or part that does not exist gives E_INVALIDARG.
  EXPECT_EQ(GetThemeColor(edit.theme, EP_EDITTEXT, ETS_NORMAL, 3804, &c), E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(GetThemeColor(edit.theme, EP_EDITTEXT, 7, TMT_FILLCOLOR, &c), E_INVALIDARG);
  EXPECT_EQ(GetThemeColor(edit.theme, 2, ETS_NORMAL, TMT_FILLCOLOR, &c), E_INVALIDARG);
  // The edit's background covers its whole rectangle, so a caller need not paint the parent behind
  // it first.
  EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(edit.theme, EP_EDITTEXT, ETS_NORMAL));
}

// Each state drawn over a rectangle: its frame in the border colour, the
// content rectangle in the fill colour, nothing outside the rectangle or the clip.
TEST(Themes, EditPartDrawsItsStateInsideTheRectangle) {
  TEditTheme edit;
  constexpr int kW = 60, kH = 24, kGap = 8;
  // Six boxes with a gap around each: 6 * 68 + 8 = 416 pixels wide and 24 + 16 = 40 high. The gaps
  // keep magenta strips between the boxes, where drawing over an edge would show.
  TPicture picture(6 * (kW + kGap) + kGap, kH + 2 * kGap, kBack);
  for (int i = 0; i < 6; ++i) {
    const int state = kStates[i];
    SCOPED_TRACE(state);
    // The second box (i = 1) runs from 8 + 68 = 76 to 136.
    const RECT r{kGap + i * (kW + kGap), kGap, kGap + i * (kW + kGap) + kW, kGap + kH};
    ASSERT_EQ(DrawThemeBackground(edit.theme, picture.dc, EP_EDITTEXT, state, &r, nullptr), 0);
    RECT content;
    ASSERT_EQ(GetThemeBackgroundContentRect(edit.theme, picture.dc, EP_EDITTEXT, state, &r, &content), 0);
    EXPECT_TRUE(content.left > r.left && content.top > r.top && content.right < r.right && content.bottom < r.bottom);
    // Checked before DrawThemeText below puts ink in the same rectangle, after which it would no
    // longer be one colour.
    EXPECT_TRUE(picture.All(content, edit.Color(state, TMT_FILLCOLOR)));
    const COLORREF border = edit.Color(state, TMT_BORDERCOLOR);
    EXPECT_NE(border, edit.Color(state, TMT_FILLCOLOR));
    EXPECT_TRUE(picture.All({r.left, r.top, r.right, r.top + 1}, border));
    EXPECT_TRUE(picture.All({r.left, r.bottom - 1, r.right, r.bottom}, border));
    // The strips one pixel outside the left and right edges are enough to catch a frame drawn too
    // wide.
    EXPECT_TRUE(picture.All({r.left - 1, r.top, r.left, r.bottom}, kBack));
    EXPECT_TRUE(picture.All({r.right, r.top, r.right + 1, r.bottom}, kBack));
    DrawThemeText(edit.theme, picture.dc, EP_EDITTEXT, state, u"Text", -1, DT_SINGLELINE | DT_VCENTER, 0, &content);
  }
  picture.WritePng("win_theme_edit_states.png");  // kept for a person to look at

  TPicture clipped(20, 10, kBack);
  // The part is asked to fill all 20 columns but may touch just the first 8. Pixel (4,5) shows
  // that something was drawn there, so the untouched right side is not simply the result of
  // drawing nothing.
  const RECT all{0, 0, 20, 10}, left{0, 0, 8, 10};
  ASSERT_EQ(DrawThemeBackground(edit.theme, clipped.dc, EP_EDITTEXT, ETS_NORMAL, &all, &left), 0);
  EXPECT_TRUE(clipped.All({8, 0, 20, 10}, kBack));
  EXPECT_EQ(clipped.At(4, 5), edit.Color(ETS_NORMAL, TMT_FILLCOLOR));
  EXPECT_EQ(DrawThemeBackground(edit.theme, clipped.dc, EP_EDITTEXT, 9, &all, nullptr), E_INVALIDARG);
}

// A box's mark tells its value apart (a tick is no filled square), and
// each spin button points its own way.
TEST(Themes, BoxMarksAndSpinArrowsShowTheirShape) {
  SetVisualStyles(1);
  const HTHEME button = OpenThemeData(0, u"BUTTON"), spin = OpenThemeData(0, u"SPIN");
  // The mark's colour is asked from the theme, so the test looks at shape and does not depend on a
  // particular colour.
  auto glyph = [](HTHEME theme, int part, int state) {
    COLORREF c = CLR_INVALID;
    GetThemeColor(theme, part, state, TMT_GLYPHCOLOR, &c);
    return c;
  };
  // The 13 x 13 box's inner 7 x 7: a tick leaves its top-left corner and
  // its bottom-right corner empty and fills its bottom row's third; a square fills all.
  struct {
    // State 1 draws an empty box, 5 a tick and 9 a filled square, as the two sample points tell.
    int state;
    bool topLeft, knee;
  } boxes[] = {{1, false, false}, {5, false, true}, {9, true, true}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.state);
    TPicture p(13, 13, kBack);
    const RECT r{0, 0, 13, 13};
    ASSERT_EQ(DrawThemeBackground(button, p.dc, BP_CHECKBOX, b.state, &r, nullptr), 0);
    const COLORREF mark = glyph(button, BP_CHECKBOX, b.state);
    // The inner square runs from (3,3) to (9,9). Its top-left corner belongs to the filled square
    // alone, while (5,9), the third pixel of the bottom row, is inked by the tick as well.
    EXPECT_EQ(p.At(3, 3) == mark, b.topLeft);
    EXPECT_EQ(p.At(5, 9) == mark, b.knee);
    // The far corner separates the tick from a filled square, which would ink it too.
    EXPECT_FALSE(b.state == 5 && p.At(9, 9) == mark);
  }
  // An arrow's tip row is one pixel, its base row wider, on the side it points to.
  struct {
    int part, dx, dy;  // the way it points
  } arrows[] = {{1, 0, -1}, {2, 0, 1}, {3, 1, 0}, {4, -1, 0}};
  for (const auto& a : arrows) {
    SCOPED_TRACE(a.part);
    TPicture p(16, 16, kBack);
    const RECT r{0, 0, 16, 16};
    ASSERT_EQ(DrawThemeBackground(spin, p.dc, a.part, 1, &r, nullptr), 0);
    const COLORREF ink = glyph(spin, a.part, 1);
    // Counts along one row for up and down arrows and along one column for left and right ones.
    // For the up arrow, distance 1 is row 6, where the tip is, and -2 is row 9, the base; for the
    // right arrow they are columns 8 and 5.
    auto count = [&](int along) {  // inked pixels across the arrow at a distance from the centre
      int n = 0;
      for (int across = 0; across < 16; ++across)
        n += p.At(a.dy ? across : 7 + a.dx * along, a.dy ? 7 + a.dy * along : across) == ink;
      return n;
    };
    EXPECT_EQ(count(1), 1) << "the tip";
    // A tip of one pixel alone would also fit a plain line, so the base has to be wider than
    // three.
    EXPECT_GT(count(-2), 3) << "the base";
  }
  CloseThemeData(button);
  CloseThemeData(spin);
  SetVisualStyles(0);  // the tests after this one in the process start from the classic look
}

TEST(Themes, ScrollBarPartsDrawEachStateAndBoxesMeasureTheGlyphTheyDraw) {
  SetVisualStyles(1);
  const HTHEME bar = OpenThemeData(0, u"ScrollBar"), button = OpenThemeData(0, u"Button");
  ASSERT_TRUE(bar && button);
  struct {
    // The number of states the part has, counted from 1. The loop goes one further to see the next
    // state refused.
    int part, states;
    SIZE trueSize;  // {0, 0}: the rectangle's
  } parts[] = {{SBP_ARROWBTN, 16, {17, 17}}, {SBP_THUMBBTNHORZ, 4, {}},   {SBP_THUMBBTNVERT, 4, {}},
               {SBP_LOWERTRACKHORZ, 4, {}},  {SBP_UPPERTRACKHORZ, 4, {}}, {SBP_LOWERTRACKVERT, 4, {}},
               {SBP_UPPERTRACKVERT, 4, {}},  {SBP_GRIPPERHORZ, 4, {}},    {SBP_GRIPPERVERT, 4, {}}};
  const RECT r{0, 0, 30, 12};
  for (const auto& p : parts) {
    for (int state = 1; state <= p.states + 1; ++state) {
      SCOPED_TRACE(std::to_string(p.part) + " " + std::to_string(state));
      TPicture picture(30, 12, kBack);
      const bool known = state <= p.states;
      EXPECT_EQ(DrawThemeBackground(bar, picture.dc, p.part, state, &r, nullptr) == 0, known);
      // A refused state must leave the picture untouched, and a known one has to change at least
      // one pixel.
      EXPECT_EQ(picture.All(r, kBack), !known);  // a known state leaves its mark
      SIZE size{};
      // A state that was refused has no size to ask for.
      if (!known) continue;
      ASSERT_EQ(GetThemePartSize(bar, 0, p.part, state, &r, TS_TRUE, &size), 0);
      // The arrow button keeps its 17 x 17 even though the rectangle is 30 x 12; the other parts
      // take the rectangle's size.
      const SIZE want = p.trueSize.cx ? p.trueSize : SIZE{30, 12};
      EXPECT_EQ(size.cx, want.cx);
      EXPECT_EQ(size.cy, want.cy);
    }
  }
  // An arrow button points the way its group of states says.
  struct {
    // These states are the starts of the groups for up, down, left and right within the arrow
    // button's 16.
    int state, dx, dy;
  } ways[] = {{ABS_UPNORMAL, 0, -1}, {ABS_DOWNNORMAL, 0, 1}, {ABS_LEFTNORMAL, -1, 0}, {ABS_RIGHTNORMAL, 1, 0}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.state);
    TPicture p(17, 17, kBack);
    const RECT all{0, 0, 17, 17};
    ASSERT_EQ(DrawThemeBackground(bar, p.dc, SBP_ARROWBTN, w.state, &all, nullptr), 0);
    COLORREF ink = CLR_INVALID;
    GetThemeColor(bar, SBP_ARROWBTN, w.state, TMT_GLYPHCOLOR, &ink);
    int tip = 0, base = 0;
    for (int across = 0; across < 17; ++across) {
      // Counted one pixel from the centre (8,8) towards the tip and two pixels away from it: for
      // the up arrow, rows 7 and 10. The tip merely has to be the narrower one, so the arrow's
      // exact size is left open.
      tip += p.At(w.dy ? across : 8 + w.dx, w.dy ? 8 + w.dy : across) == ink;
      base += p.At(w.dy ? across : 8 - 2 * w.dx, w.dy ? 8 - 2 * w.dy : across) == ink;
    }
    EXPECT_LT(tip, base);
  }
  // The check box's true size is the box drawn: 13 x 13 at the rectangle's left, centred.
  for (int state = 1; state <= 12; ++state) {
    SCOPED_TRACE(state);
    SIZE size{};
    const RECT cell{0, 0, 40, 25};
    ASSERT_EQ(GetThemePartSize(button, 0, BP_CHECKBOX, state, &cell, TS_TRUE, &size), 0);
    EXPECT_EQ(size.cx, 13);
    EXPECT_EQ(size.cy, 13);
    TPicture p(40, 25, kBack);
    ASSERT_EQ(DrawThemeBackground(button, p.dc, BP_CHECKBOX, state, &cell, nullptr), 0);
    // (25 - 13) / 2 = 6, so the box covers rows 6 to 18 and columns 0 to 12. The strips around it
    // must stay magenta, and two opposite corners must not, which pins both its place and its
    // size.
    const int top = (25 - size.cy) / 2;
    EXPECT_TRUE(p.All({0, 0, 40, top}, kBack));
    EXPECT_TRUE(p.All({size.cx, 0, 40, 25}, kBack));
    EXPECT_TRUE(p.All({0, top + size.cy, 40, 25}, kBack));
    EXPECT_NE(p.At(0, top), kBack);
    EXPECT_NE(p.At(size.cx - 1, top + size.cy - 1), kBack);
  }
  CloseThemeData(bar);
  CloseThemeData(button);
  SetVisualStyles(0);
}

TEST(Themes, TabItemsOpenOntoThePaneInFiveStates) {
  SetVisualStyles(1);
  HTHEME tab = OpenThemeData(0, u"TAB");
  ASSERT_NE(tab, HTHEME(0));
  constexpr int kW = 40, kH = 18, kGap = 4;
  // A grid with one column for each of the 5 states and one row for each of the 8 parts: 5 * 44 +
  // 4 = 224 wide and 8 * 22 + 4 = 180 high.
  TPicture picture(5 * (kW + kGap) + kGap, 8 * (kH + kGap) + kGap, kBack);
  for (int part = TABP_TABITEM; part <= TABP_TOPTABITEMBOTHEDGE; ++part)
    for (int state = TIS_NORMAL; state <= TIS_FOCUSED; ++state) {
      SCOPED_TRACE(std::to_string(part) + "/" + std::to_string(state));
      // Parts and states count from 1, so part 2 in state 3 lies at x = 4 + 2 * 44 = 92 and y = 4
      // + 22 = 26.
      const int x = kGap + (state - 1) * (kW + kGap), y = kGap + (part - 1) * (kH + kGap);
      const RECT r{x, y, x + kW, y + kH};
      ASSERT_EQ(DrawThemeBackground(tab, picture.dc, part, state, &r, nullptr), 0);
      COLORREF fill = 0, border = 0, band = 0;
      ASSERT_EQ(GetThemeColor(tab, part, state, TMT_FILLCOLOR, &fill), 0);
      ASSERT_EQ(GetThemeColor(tab, part, state, TMT_BORDERCOLOR, &border), 0);
      // The glyph colour serves as the colour of a band along the top. Normal and disabled items
      // have none, and there the lookup itself fails, so its result tells whether to expect a
      // band.
      const bool banded = GetThemeColor(tab, part, state, TMT_GLYPHCOLOR, &band) == 0;
      EXPECT_EQ(banded, state == TIS_HOT || state == TIS_SELECTED || state == TIS_FOCUSED);
      // Sampled halfway down, away from the corners, where the sides may meet the top differently.
      EXPECT_EQ(picture.At(x, y + 9), border) << "left side";
      EXPECT_EQ(picture.At(x + kW - 1, y + 9), border) << "right side";
      EXPECT_EQ(picture.At(x + 20, y), banded ? band : border) << "top";
      // The last row between the sides is fill and not border, so the item runs into the pane
      // below it without a line.
      EXPECT_TRUE(picture.All({x + 1, y + kH - 1, x + kW - 1, y + kH}, fill)) << "open at the bottom";
      RECT content;
      ASSERT_EQ(GetThemeBackgroundContentRect(tab, picture.dc, part, state, &r, &content), 0);
      EXPECT_TRUE(picture.All(content, fill));
    }
  // The five looks differ from one another.
  for (int a = TIS_NORMAL; a <= TIS_FOCUSED; ++a)
    for (int b = a + 1; b <= TIS_FOCUSED; ++b) {
      // The band colours start at 0 because their lookup fails for items without a band. Two such
      // items then compare equal here and have to differ in their fill.
      COLORREF fa, fb, ba = 0, bb = 0;
      GetThemeColor(tab, TABP_TOPTABITEM, a, TMT_FILLCOLOR, &fa);
      GetThemeColor(tab, TABP_TOPTABITEM, b, TMT_FILLCOLOR, &fb);
      GetThemeColor(tab, TABP_TOPTABITEM, a, TMT_GLYPHCOLOR, &ba);
      GetThemeColor(tab, TABP_TOPTABITEM, b, TMT_GLYPHCOLOR, &bb);
      EXPECT_TRUE(fa != fb || ba != bb) << a << " " << b;
    }
  picture.WritePng("win_theme_tab_items.png");  // kept for a person to look at
  // The pane's content lies one pixel inside it.
  RECT pane{0, 0, 20, 20}, content;
  ASSERT_EQ(GetThemeBackgroundContentRect(tab, picture.dc, TABP_PANE, 1, &pane, &content), 0);
  EXPECT_EQ(content.left, 1);
  EXPECT_EQ(content.top, 1);
  EXPECT_EQ(content.right, 19);
  EXPECT_EQ(content.bottom, 19);
  CloseThemeData(tab);
  SetVisualStyles(0);
}

TEST(Themes, EditPartStretchesAndMeasuresItsText) {
  TEditTheme edit;
  const RECT r{0, 0, 80, 21};
  SIZE size{};
  // An edit has no fixed size of its own, so its true size is that of the rectangle given.
  ASSERT_EQ(GetThemePartSize(edit.theme, 0, EP_EDITTEXT, ETS_NORMAL, &r, TS_TRUE, &size), 0);
  EXPECT_EQ(size.cx, 80);
  EXPECT_EQ(size.cy, 21);
  ASSERT_EQ(GetThemePartSize(edit.theme, 0, EP_EDITTEXT, ETS_NORMAL, nullptr, TS_MIN, &size), 0);
  RECT content;
  GetThemeBackgroundContentRect(edit.theme, 0, EP_EDITTEXT, ETS_NORMAL, &r, &content);
  // The least size holds the frame and nothing more: the content is what is left over.
  EXPECT_EQ(size.cx, (r.right - r.left) - (content.right - content.left));
  EXPECT_EQ(size.cy, (r.bottom - r.top) - (content.bottom - content.top));

  TPicture picture(80, 20, RGB(255, 255, 255));
  RECT extent;
  ASSERT_EQ(
      GetThemeTextExtent(edit.theme, picture.dc, EP_EDITTEXT, ETS_DISABLED, u"Mm", -1, DT_SINGLELINE, nullptr, &extent),
      0);
  SIZE plain;
  // This call needs the length, 2, where the theme call above took -1 for text ending in a zero.
  // Equal results show that the theme measures with the DC's own font.
  GetTextExtentPoint32W(picture.dc, u"Mm", 2, &plain);
  EXPECT_EQ(extent.right - extent.left, plain.cx);
  EXPECT_EQ(extent.bottom - extent.top, plain.cy);
  const RECT box{2, 2, 78, 18};
  ASSERT_EQ(DrawThemeText(edit.theme, picture.dc, EP_EDITTEXT, ETS_DISABLED, u"Mm", -1, DT_SINGLELINE, 0, &box), 0);
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x)
      if (picture.At(x, y) != RGB(255, 255, 255)) {
        ++inked;
        // Any pixel that is not white has to be exactly the text colour, which rules out both a
        // filled background and blended edges.
        EXPECT_EQ(picture.At(x, y), edit.Color(ETS_DISABLED, TMT_TEXTCOLOR)) << x << "," << y;
      }
  // Without this the loop above would also pass if no text had been drawn at all.
  EXPECT_GT(inked, 10);
  EXPECT_EQ(GetBkMode(picture.dc), OPAQUE);  // the DC is left as it was
}

TEST(Themes, ParentBackgroundIsTheParentsEraseAndClientPainting) {
  WNDCLASSA cls{};
  cls.lpszClassName = "ThemeTestParent";
  cls.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Both messages handled here carry the DC to paint on in wParam.
    HDC dc = HDC(w);
    if (m == WM_ERASEBKGND) {
      RECT r;
      GetClientRect(h, &r);
      HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(dc, &r, b);
      DeleteObject(b);
      // A nonzero answer says the background has been erased.
      return 1;
    }
    if (m == WM_PRINTCLIENT) {
      const RECT square{10, 10, 20, 20};  // parent client coordinates
      HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
      FillRect(dc, &square, b);
      DeleteObject(b);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  };
  RegisterClassA(&cls);
  // RegisterClassA has already taken what it needs from the structure, so it is changed and used
  // again for the child class.
  cls.lpszClassName = "ThemeTestChild";
  cls.lpfnWndProc = DefWindowProcA;
  RegisterClassA(&cls);
  HWND parent = CreateWindowExA(0, "ThemeTestParent", "", WS_POPUP, 0, 0, 100, 100, 0, 0, nullptr, nullptr);
  // The child sits at (5,5) in its parent, which shifts the parent's painting by 5 in the child's
  // picture: the blue square from 10 to 20 shows up from 5 to 15.
  HWND child = CreateWindowExA(0, "ThemeTestChild", "", WS_CHILD, 5, 5, 30, 30, parent, 0, nullptr, nullptr);
  TPicture picture(30, 30, kBack);
  ASSERT_EQ(DrawThemeParentBackground(child, picture.dc, nullptr), 0);
  EXPECT_TRUE(picture.All({5, 5, 15, 15}, RGB(0, 0, 255)));
  EXPECT_TRUE(picture.All({15, 0, 30, 30}, RGB(255, 0, 0)));
  TPicture limited(30, 30, kBack);
  // The limit is in the child's coordinates. Pixel (7,7) lies inside it and is (12,12) to the
  // parent, so it has to be blue.
  const RECT left{0, 0, 10, 30};
  ASSERT_EQ(DrawThemeParentBackground(child, limited.dc, &left), 0);
  EXPECT_TRUE(limited.All({10, 0, 30, 30}, kBack));
  EXPECT_EQ(limited.At(7, 7), RGB(0, 0, 255));
  EXPECT_EQ(DrawThemeParentBackground(parent, limited.dc, nullptr), E_INVALIDARG);  // no parent to show
  // Destroying a window destroys its children with it, so the child needs no call of its own.
  DestroyWindow(parent);
}

TEST(Themes, SwitchingTellsTopLevelAndHiddenWindowsOnce) {
  WNDCLASSA cls{};
  cls.lpszClassName = "ThemeTestListener";
  cls.lpfnWndProc = Listener;
  RegisterClassA(&cls);
  HWND top = CreateWindowExA(0, "ThemeTestListener", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, nullptr, nullptr);
  HWND child = CreateWindowExA(0, "ThemeTestListener", "", WS_CHILD, 0, 0, 5, 5, top, 0, nullptr, nullptr);
  HWND hidden = AllocateHWnd(Listener);
  SetVisualStyles(0);  // whatever a test before this one left
  g_heard.clear();
  SetVisualStyles(1);
  SetVisualStyles(1);  // no change, nothing said
  // The child is missing on purpose: the switch tells top-level windows and those made by
  // AllocateHWnd, not children. The comparison also fixes the order, top before hidden.
  const std::vector<std::pair<HWND, UINT>> once{{top, WM_THEMECHANGED}, {hidden, WM_THEMECHANGED}};
  // No message loop runs before this check, so the windows have to be told during SetVisualStyles
  // itself and not through the queue.
  EXPECT_EQ(g_heard, once);
  g_heard.clear();
  SetVisualStyles(0);
  // Turning styles off is a change too and is told in the same way.
  EXPECT_EQ(g_heard, once);
  (void)child;
  DestroyWindow(hidden);
  DestroyWindow(top);
}
}  // namespace win_theme_tests
