// The gallery's whole road: halvard runs the gallery script with the
// gallery plug-in at each look; the text page's snapshot is checked where
// its probe drew, the buttons page's at the faces that tell the looks apart,
// the edits page's at their frames, grounds and typed texts.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include "AlphaImage.h"
#include "GalleryPages.h"
#include "GalleryTextCells.h"
#include "HostRunFixture.h"
#include "TestPng.h"
#include "WinMetrics.h"
#include "WinThemes.h"
#include "WinXPFormTheme.h"

namespace fs = std::filesystem;

namespace gallery_script_tests {
namespace {
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kStripe = 40 | 90 << 8 | 60 << 16;

struct TSnapEntry {
  long left = 0, top = 0, right = 0, bottom = 0;
  std::string text;
};
std::map<std::string, TSnapEntry> ReadSnap(const fs::path& file) {
  std::map<std::string, TSnapEntry> entries;
  std::ifstream is(file);
  for (std::string line; std::getline(is, line);) {
    std::istringstream s(line);
    std::string name, className, rect, visible, enabled;
    TSnapEntry e;
    s >> name >> className >> rect >> visible >> enabled >> std::ws;
    std::getline(s, e.text);
    std::sscanf(rect.c_str(), "%ld,%ld,%ld,%ld", &e.left, &e.top, &e.right, &e.bottom);
    entries[name] = e;
  }
  return entries;
}

// A cell of the probe in the snapshot: its pixels, and where its ink lies.
struct TCellView {
  const TTestPng& png;
  int x0, y0;  // the probe's top left in the picture
  TGalleryCell cell;
  uint32_t At(int x, int y) const { return png.At(x0 + x, y0 + y); }
  std::set<uint32_t> Colours() const {
    std::set<uint32_t> all;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) all.insert(At(x, y));
    return all;
  }
  TGalleryCell Ink() const {
    TGalleryCell box{cell.right, cell.bottom, cell.left, cell.top};
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x)
        if (At(x, y) != kWhite) {
          box.left = std::min(box.left, x), box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }
};

bool IsGrey(uint32_t c) {
  const uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
  return r == g && g == b && r != 0 && r != 255;
}

// The stand-in's edit colours in the normal state, as the gallery reports them.
std::string StandInEditColours() {
  SetVisualStyles(1);
  const HTHEME edit = OpenThemeData(0, u"EDIT");
  COLORREF fill = 0, text = 0;
  GetThemeColor(edit, EP_EDITTEXT, ETS_NORMAL, TMT_FILLCOLOR, &fill);
  GetThemeColor(edit, EP_EDITTEXT, ETS_NORMAL, TMT_TEXTCOLOR, &text);
  CloseThemeData(edit);
  SetVisualStyles(0);
  auto rgb = [](COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
  };
  return rgb(fill) + "/" + rgb(text);
}

// The push-button skin's top-left pixel of a cell (cells are 23 rows high).
uint32_t SkinCorner(int cell) {
  const TAlphaImage skin("XPPUSHBUTTON");
  const uint8_t* p = skin.Bits() + size_t(skin.Height() - 1 - cell * 23) * skin.Width() * 4;
  return RGB(p[2], p[1], p[0]);
}

// A colour of the stand-in's art.
uint32_t StandInColour(const char16_t* cls, int part, int state, int property) {
  SetVisualStyles(1);
  const HTHEME theme = OpenThemeData(0, cls);
  COLORREF c = 0;
  GetThemeColor(theme, part, state, property, &c);
  CloseThemeData(theme);
  SetVisualStyles(0);
  return c;
}

// The buttons page, a 400 x 260 dialog, as the script left it at a look:
// the check box checked, R1 and R3 checked, the pointer over R3.
struct TButtonsPage {
  std::map<std::string, TSnapEntry> snap;
  TTestPng picture;
  long x0 = 0, y0 = 0;  // the sheet's place in the picture
  explicit TButtonsPage(const fs::path& png)
      : snap(ReadSnap(png.string() + ".txt")), picture(ReadTestPng(png.string())) {
    x0 = snap["ButtonsPage"].left - snap["Gallery"].left;
    y0 = snap["ButtonsPage"].top - snap["Gallery"].top;
  }
  // A control's bounds on the sheet: left, top, width, height.
  std::array<long, 4> Bounds(const char* name) {
    const TSnapEntry& e = snap[name];
    const TSnapEntry& sheet = snap["ButtonsPage"];
    return {e.left - sheet.left, e.top - sheet.top, e.right - e.left, e.bottom - e.top};
  }
  uint32_t At(const char* name, int x, int y) {
    const auto b = Bounds(name);
    return picture.At(int(x0 + b[0]) + x, int(y0 + b[1]) + y);
  }
  bool Shows(const char* name, uint32_t colour) {
    const auto b = Bounds(name);
    for (int y = 0; y < b[3]; ++y)
      for (int x = 0; x < b[2]; ++x)
        if (At(name, x, y) == colour) return true;
    return false;
  }
};

void CheckButtonsPage(int level, const fs::path& png) {
  TButtonsPage page(png);
  ASSERT_FALSE(page.picture.Empty());
  using B = std::array<long, 4>;
  // Every sheet takes the largest page's size; the buttons page's dialog fits in it.
  const long width = std::max({kButtonsPageWidth, kGridsPageWidth, kListsPageWidth, kChartPageWidth}),
             height = std::max({kButtonsPageHeight, kGridsPageHeight, kListsPageHeight, kChartPageHeight});
  EXPECT_EQ(page.Bounds("ButtonsPage"), (B{0, 0, width, height}));
  EXPECT_EQ(page.Bounds("OK"), (B{10, 10, 75, 25}));
  EXPECT_EQ(page.Bounds("Cancel"), (B{95, 10, 75, 25}));
  EXPECT_EQ(page.Bounds("Group"), (B{200, 10, 185, 105}));
  EXPECT_EQ(page.Bounds("Gradient"), (B{0, height - 41, width, 41}));
  const auto check = page.Bounds("Check");
  EXPECT_EQ(check[0], 10);
  EXPECT_EQ(check[1], 50);

  // The gradient panel's shadow rows, then its face.
  const uint32_t rows[] = {RGB(64, 64, 64), RGB(153, 150, 146), RGB(182, 179, 173), RGB(205, 201, 193)};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(page.At("Gradient", 200, y), rows[y]) << "row " << y;
  if (level < 2) {
    EXPECT_EQ(page.At("Gradient", 200, 20), level == 0 ? RGB(212, 208, 200) : RGB(239, 235, 222));
  }

  // The disabled button's one image greyed: red becomes 166, and no red is left.
  EXPECT_TRUE(page.Shows("Disabled", RGB(166, 166, 166)));
  EXPECT_FALSE(page.Shows("Disabled", RGB(255, 0, 0)));

  constexpr uint32_t kCaptionBlue = 0 | 70 << 8 | 213 << 16;
  if (level == 0) {
    EXPECT_EQ(page.At("OK", 4, 4), RGB(212, 208, 200)) << "the classic face";
    EXPECT_EQ(page.At("Cancel", 4, 4), RGB(212, 208, 200));
    // Its edges: light at the top left, dark at the bottom right.
    EXPECT_EQ(page.At("Cancel", 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(page.At("Cancel", 74, 24), RGB(64, 64, 64));
    EXPECT_EQ(page.At("Cancel", 73, 23), RGB(128, 128, 128));
    // The check glyph: 13 x 13 at x 0, centred in the box's height.
    const int top = int(check[3] - 13) / 2;
    EXPECT_EQ(page.At("Check", 0, top), RGB(128, 128, 128));
    EXPECT_EQ(page.At("Check", 12, top + 12), RGB(255, 255, 255));
    EXPECT_EQ(page.At("Check", 0, top - 1), RGB(212, 208, 200));
    EXPECT_EQ(page.At("Check", 13, top + 6), RGB(212, 208, 200));
    EXPECT_EQ(page.At("Check", 0, top + 13), RGB(212, 208, 200));
  } else if (level == 1) {
    EXPECT_EQ(page.At("OK", 0, 0), SkinCorner(4)) << "defaulted";
    EXPECT_EQ(page.At("Cancel", 0, 0), SkinCorner(0)) << "normal";
    // The caption is drawn from x = 8 in the caption colour (its ink one
    // further at most, the letter's bearing); the frame is not bluish.
    int first = -1;
    bool blue = false;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 60; ++x) {
        const uint32_t c = page.At("Group", x, y);
        const int r = int(c & 0xFF), b = int(c >> 16);
        if (b - r > 60 && (first < 0 || x < first)) first = x;
        blue = blue || c == kCaptionBlue;
      }
    EXPECT_GE(first, 8);
    EXPECT_LE(first, 9);
    EXPECT_TRUE(blue);
    // The frame's top line, in the colour of its left side, runs beside the
    // caption: before it and after it in one row.
    const uint32_t frame = page.At("Group", 0, 50);
    bool topLine = false;
    for (int y = 0; y < 14; ++y)
      topLine = topLine || (page.At("Group", 3, y) == frame && page.At("Group", 150, y) == frame);
    EXPECT_TRUE(topLine);
  } else {
    // The stand-in's BUTTON parts: push faces by state, the box marks, the
    // group frame, and the spin arrows.
    EXPECT_EQ(page.At("OK", 0, 0), StandInColour(u"BUTTON", BP_PUSHBUTTON, PBS_DEFAULTED, TMT_BORDERCOLOR));
    EXPECT_EQ(page.At("Cancel", 0, 0), StandInColour(u"BUTTON", BP_PUSHBUTTON, PBS_NORMAL, TMT_BORDERCOLOR));
    EXPECT_EQ(page.At("Cancel", 4, 4), StandInColour(u"BUTTON", BP_PUSHBUTTON, PBS_NORMAL, TMT_FILLCOLOR));
    EXPECT_TRUE(page.Shows("Check", StandInColour(u"BUTTON", BP_CHECKBOX, 5, TMT_GLYPHCOLOR))) << "the tick";
    EXPECT_TRUE(page.Shows("R1", StandInColour(u"BUTTON", BP_RADIOBUTTON, 5, TMT_GLYPHCOLOR))) << "the dot";
    EXPECT_FALSE(page.Shows("R2", StandInColour(u"BUTTON", BP_RADIOBUTTON, 5, TMT_GLYPHCOLOR)));
    EXPECT_EQ(page.At("Group", 0, 50), StandInColour(u"BUTTON", BP_GROUPBOX, GBS_NORMAL, TMT_BORDERCOLOR));
    EXPECT_TRUE(page.Shows("UpDown", StandInColour(u"SPIN", 1, 1, TMT_GLYPHCOLOR))) << "the arrows";
  }
}

// The edits page as the script left it: the frame and grounds at each look,
// the disabled edit's selection inverted, the typed texts.
void CheckEditsPage(int level, const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  EXPECT_EQ(snap["Edit"].text, "\"hello there\"");
  EXPECT_EQ(snap["Hex"].text, "\"12F\"");
  EXPECT_EQ(snap["FileName"].text, "\"x.nsx\"");
  EXPECT_EQ(snap["Folders"].text, "\"/a;/b;/c\"");
  const long gx = snap["Gallery"].left, gy = snap["Gallery"].top;
  auto at = [&](const char* name, int x, int y) {
    return picture.At(int(snap[name].left - gx) + x, int(snap[name].top - gy) + y);
  };
  // The disabled edit's selection ("text", from character 9) is inverted:
  // its ground is the disabled text colour, which the border takes too.
  auto invertedSelection = [&] {
    for (int x = 40; x < 130; ++x)
      if (at("DisabledEdit", x, 3) == at("DisabledEdit", 0, 0)) return true;
    return false;
  };
  // The panel's waves show behind the transparent edit: more than one
  // colour down a column right of its text, and none of them a ground.
  std::set<uint32_t> behind;
  for (int y = 0; y < 21; ++y) behind.insert(at("Clear", 132, y));
  EXPECT_GT(behind.size(), 1u);
  EXPECT_FALSE(behind.count(kWhite));
  // The browse glyphs' ink on the 19-pixel buttons at the edits' right ends, none left of them.
  for (const char* name : {"FileName", "Folders"}) {
    const int width = int(snap[name].right - snap[name].left);
    int onButton = 0, beside = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < width; ++x)
        if (at(name, x, y) == RGB(33, 50, 90)) ++(x >= width - 20 ? onButton : beside);
    EXPECT_GT(onButton, 10) << name;
    EXPECT_EQ(beside, 0) << name;
  }
  if (level == 1) {
    EXPECT_EQ(at("Edit", 0, 0), RGB(127, 157, 185)) << "the border";
    EXPECT_EQ(at("Edit", 1, 1), RGB(255, 255, 255)) << "the inner spacing";
    EXPECT_EQ(at("ReadOnly", 2, 2), RGB(241, 241, 237)) << "the read-only ground";
    EXPECT_EQ(at("DisabledEdit", 130, 3), RGB(241, 241, 237)) << "the disabled ground";
    EXPECT_TRUE(invertedSelection());
  } else if (level == 0) {
    // The sunken client edge: shadow above, highlight below.
    EXPECT_EQ(at("Edit", 0, 0), RGB(128, 128, 128));
    EXPECT_EQ(at("Edit", 5, 20), RGB(255, 255, 255));
    EXPECT_EQ(at("Edit", 4, 4), RGB(255, 255, 255)) << "the window ground";
  } else {
    // The stand-in's edit part draws the frame and the ground.
    SetVisualStyles(1);
    const HTHEME edit = OpenThemeData(0, u"EDIT");
    COLORREF fill = 0, border = 0;
    GetThemeColor(edit, EP_EDITTEXT, ETS_NORMAL, TMT_FILLCOLOR, &fill);
    GetThemeColor(edit, EP_EDITTEXT, ETS_NORMAL, TMT_BORDERCOLOR, &border);
    CloseThemeData(edit);
    SetVisualStyles(0);
    EXPECT_EQ(at("Hex", 130, 5), fill);
    EXPECT_EQ(at("Hex", 0, 5), border);
  }
}

// The pages page as the script left it: in each control's tab row the
// inactive tabs are face-coloured, the selected one white right of them
// ("Three") or, scrolled to the first place, left of the next ("Second"),
// with black outlines.
void CheckPagesPage(const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  const long gx = snap["Gallery"].left, gy = snap["Gallery"].top;
  struct TRow {
    const char* control;
    int y;  // from the control's top, or from its bottom when negative
    bool selectedLast;
  } rows[] = {{"XPPages", 4, true}, {"XPScrolled", -6, false}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.control);
    const TSnapEntry& c = snap[row.control];
    const int top = int(c.top - gy), left = int(c.left - gx);
    const int y = row.y >= 0 ? top + row.y : int(c.bottom - gy) + row.y;
    // The tabs lie between the first and the last outline pixel, left of the scroller's place.
    const int right = int(c.right - gx) - 32;
    int spanFirst = -1, spanLast = -1, black = 0;
    for (int x = left; x < right; ++x)
      if (picture.At(x, y) == kBlack) spanLast = x, spanFirst = spanFirst < 0 ? x : spanFirst, ++black;
    int faceFirst = 10000, faceLast = -1, whiteFirst = 10000, whiteLast = -1;
    for (int x = spanFirst; x <= spanLast && x >= 0; ++x) {
      const uint32_t p = picture.At(x, y);
      if (p == RGB(212, 208, 200)) faceFirst = std::min(faceFirst, x), faceLast = x;
      if (p == kWhite) whiteFirst = std::min(whiteFirst, x), whiteLast = x;
    }
    EXPECT_GT(whiteLast - whiteFirst, 15) << "the selected tab";
    EXPECT_GT(faceLast - faceFirst, 30) << "the other tabs";
    EXPECT_GE(black, 4) << "two outlines of two tabs at least";
    EXPECT_GE(spanFirst - left, 5) << "the first tab's slant starts at x = 5";
    EXPECT_LE(spanFirst - left, 5 + 9);
    if (row.selectedLast) EXPECT_GT(whiteFirst, faceLast - 12) << "right of the others";
    else EXPECT_LT(whiteLast, faceLast) << "left of the next";
  }
}

// The wizard page on step 1: its band shows, with the first picture (both
// caption flags are off, so step 1 has picture 0) at the band's right.
void CheckWizardPage(const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  const TSnapEntry& w = snap["Wizard"];
  const long gx = snap["Gallery"].left, gy = snap["Gallery"].top;
  EXPECT_EQ(picture.At(int(w.right - gx) - 100, int(w.top - gy) + 30), RGB(70, 130, 180));
  EXPECT_EQ(picture.At(int(w.left - gx) + 150, int(w.top - gy) + 60), kWhite) << "the band's ground";
}

// The "Model" dialog as shown from the frame page: at look 1 its caption is
// the themed frame's (the top row of the active caption cell), at the other
// looks the layer's own.
// The themed frame at look 1: the caption band's top row; the close button
// (S = FH + 3 wide at W - 6 - S, 6 down) lit in the snapshot taken under
// the mouse; the sizeable window's program icon, whose middle is white.
void CheckThemedWindows(int look, const fs::path& folder) {
  const fs::path model = folder / "gallery_model.png", hot = folder / "gallery_model_hot.png";
  auto snap = ReadSnap(model.string() + ".txt");
  const TTestPng picture = ReadTestPng(model.string()), lit = ReadTestPng(hot.string());
  ASSERT_FALSE(picture.Empty());
  ASSERT_EQ(lit.width, picture.width);
  const TSnapEntry& m = snap["Model"];
  const int w = int(m.right - m.left), middle = w / 2;
  if (look != 1) {
    EXPECT_NE(picture.At(middle, 0), RGB(158, 202, 255));
    return;
  }
  EXPECT_EQ(picture.At(middle, 0), RGB(158, 202, 255));
  const int fh = TFormThemeData_WinXP::Instance().CaptionFontHeight(), s = fh + 3;
  int changed = 0, outside = 0;
  for (int y = 0; y < fh + 12; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inClose = x >= w - 6 - s && x < w - 6 && y >= 6 && y < 6 + s;
      (inClose ? changed : outside) += picture.At(x, y) != lit.At(x, y);
    }
  EXPECT_GT(changed, s) << "the hot cell";
  EXPECT_EQ(outside, 0) << "nothing else changes";
  const TTestPng sizeable = ReadTestPng((folder / "gallery_sizeable.png").string());
  ASSERT_FALSE(sizeable.Empty());
  const int iconTop = (4 + fh + 12 - 16) / 2;
  EXPECT_EQ(sizeable.At(6 + 8, iconTop + 8), RGB(255, 255, 255)) << "the program's icon";
}

// The sections page after the drag of the first splitter by 20 (56, 20, 32,
// 36) and the third section collapsed: the other three share 149 by those
// shares, 74, 27 and 48, and the fourth follows the second.
void CheckSectionsPage(const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  EXPECT_EQ(snap["S2"].top - snap["S1"].top, 74 + 5);
  EXPECT_EQ(snap["S4"].top - snap["S2"].top, 27 + 5);
  EXPECT_EQ(snap["S1"].top - snap["Sections"].top, 8);
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  const long gx = snap["Gallery"].left, gy = snap["Gallery"].top;
  auto at = [&](const char* name, int x, int y) {
    return picture.At(int(snap[name].left - gx) + x, int(snap[name].top - gy) + y);
  };
  EXPECT_NE(at("S4", 0, 30), at("S4", 3, 30)) << "the border";
  EXPECT_EQ(at("S4", 3, 30), at("Sections", 2, 2)) << "the panel shows through the section";
}

// The lists page after Home: the vertical bar's thumb at rows 17 to 33 of
// its client (one pixel in at look 0, inside the static edge), the track
// after it; the classic track is checkered. Then the lists' frames, the
// selected row and the check glyphs.
void CheckListsPage(int level, const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  const long gx = snap["Gallery"].left, gy = snap["Gallery"].top;
  const int edge = level == 0 ? 1 : 0;
  const int x = int(snap["VBar"].left - gx) + edge + 8, top = int(snap["VBar"].top - gy) + edge;
  EXPECT_EQ(snap["VBar"].bottom - snap["VBar"].top, 200);
  const uint32_t track = picture.At(x, top + 100);
  EXPECT_EQ(picture.At(x, top + 34), track) << "the track starts under the thumb";
  EXPECT_NE(picture.At(x, top + 33), track) << "the thumb's last row";
  if (level == 0) {
    EXPECT_NE(picture.At(x + 1, top + 100), track) << "the pattern";
    EXPECT_EQ(picture.At(x + 1, top + 25), picture.At(x, top + 25)) << "the thumb's plain face";
  } else {
    EXPECT_NE(picture.At(x, top + 25), track) << "the thumb";
  }

  // The lists, each inside a frame two pixels wide: at levels 1 and 2 the
  // outer pixel is the border colour (the theme edit's text colour at 2)
  // and the inner one the window colour.
  auto at = [&](const char* name, int px, int py) {
    return picture.At(int(snap[name].left - gx) + px, int(snap[name].top - gy) + py);
  };
  constexpr int frame = 2;
  if (level != 0) {
    const uint32_t outer =
        level == 1 ? RGB(127, 157, 185) : StandInColour(u"EDIT", EP_EDITTEXT, ETS_NORMAL, TMT_TEXTCOLOR);
    EXPECT_EQ(at("List", 0, 20), outer) << "the outer frame";
    EXPECT_EQ(at("List", 1, 20), kWhite) << "the inner frame";
  }
  // "Item 5" selected at the top row, in the selection colour, white text on it.
  const uint32_t selection = level == 1 ? RGB(49, 106, 197) : RGB(10, 36, 106);
  EXPECT_EQ(at("List", frame + 100, frame + 6), selection);
  bool whiteText = false;
  for (int px = frame + 2; px < frame + 50; ++px)
    for (int py = frame + 1; py < frame + 12; ++py) whiteText |= at("List", px, py) == kWhite;
  EXPECT_TRUE(whiteText) << "the selected row's text";
  // The check glyphs start one pixel right of the column's left edge.
  bool glyph = false;
  for (int py = frame + 16; py < frame + 40; ++py) {
    EXPECT_EQ(at("Checks", frame, py), kWhite) << py;
    glyph |= at("Checks", frame + 1, py) != kWhite;
  }
  EXPECT_TRUE(glyph);
}

// The grids page after the drags from row 2, column 1 to row 5, column 3:
// down a column near its cells' right edge (clear of their short texts) the
// grounds come in bands; the grid lines (the button face) and the header are
// left out. Columns share the width beside the vertical scroll bar (the rows
// overflow), so their places do not hang on the text.
std::vector<uint32_t> GridBands(const TTestPng& picture, const TSnapEntry& grid, const TSnapEntry& form, int column) {
  constexpr int kFrame = 2;
  const int width = int(grid.right - grid.left) - 2 * kFrame - GetSystemMetrics(SM_CXVSCROLL);
  const int x = int(grid.left - form.left) + kFrame + width * (column + 1) / 4 - 6;
  std::vector<uint32_t> bands;
  const uint32_t face = RGB(212, 208, 200);
  // The header ends with its shadow line.
  bool header = true;
  for (int y = int(grid.top - form.top) + kFrame; y < int(grid.bottom - form.top) - kFrame; ++y) {
    const uint32_t c = picture.At(x, y);
    if (header) {
      header = c != RGB(128, 128, 128);
      continue;
    }
    if (c != face && (bands.empty() || bands.back() != c)) bands.push_back(c);
  }
  return bands;
}

void CheckGridsPage(const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  const uint32_t white = RGB(255, 255, 255), navy = RGB(0, 0, 128), shade = RGB(232, 232, 232);
  // Rows 0 and 1, the block's rows 2 to 5, then row 6 and what shows of 7.
  EXPECT_EQ(GridBands(picture, snap["Grid"], snap["Gallery"], 0), (std::vector<uint32_t>{white, shade, white}));
  EXPECT_EQ(GridBands(picture, snap["Grid"], snap["Gallery"], 2), (std::vector<uint32_t>{shade, navy, shade}));
  // The spreadsheet: odd rows off-white; the framed block tinted.
  const std::vector<uint32_t> sheet = GridBands(picture, snap["Sheet"], snap["Gallery"], 0);
  ASSERT_GE(sheet.size(), 2u);
  EXPECT_EQ(sheet[0], white);
  EXPECT_EQ(sheet[1], RGB(250, 250, 250));
  const std::vector<uint32_t> block = GridBands(picture, snap["Sheet"], snap["Gallery"], 2);
  EXPECT_TRUE(std::find(block.begin(), block.end(), RGB(64, 64, 64)) != block.end()) << "the block's frame";
}

// The chart page: red and green lines inside the chart, the blue footer in
// its lower quarter; the green pixels of the curve before and after
// "Steeper" differ.
std::set<std::pair<int, int>> ChartPixels(const fs::path& png, uint32_t colour, bool lowerQuarter = false) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  std::set<std::pair<int, int>> found;
  if (picture.Empty() || !snap.count("Chart")) return found;
  const TSnapEntry &chart = snap["Chart"], &form = snap["Gallery"];
  const long top = lowerQuarter ? chart.bottom - (chart.bottom - chart.top) / 4 : chart.top;
  for (long y = top; y < chart.bottom; ++y)
    for (long x = chart.left; x < chart.right; ++x)
      if (picture.At(int(x - form.left), int(y - form.top)) == colour) found.insert({int(x), int(y)});
  return found;
}

void CheckChartPage(const fs::path& before, const fs::path& after) {
  const uint32_t red = RGB(255, 0, 0), green = RGB(0, 128, 0), blue = RGB(0, 0, 255);
  EXPECT_GT(ChartPixels(before, red).size(), 50u);
  EXPECT_GT(ChartPixels(before, green).size(), 50u);
  EXPECT_GT(ChartPixels(before, blue, true).size(), 20u) << "the footer";
  EXPECT_NE(ChartPixels(before, green), ChartPixels(after, green)) << "the curve moved";
}

// The pick editor open in the first grid's notes cell of row 1: it lies in
// that cell, and its drop-down button at its right carries the flat
// triangle in the button-text colour (no glyph bitmap).
void CheckPickEditor(const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  ASSERT_TRUE(snap.count("NotePick"));
  const TSnapEntry &pick = snap["NotePick"], &grid = snap["Grid"], &form = snap["Gallery"];
  const int rows = int(grid.right - grid.left) - GetSystemMetrics(SM_CXVSCROLL);  // beside the scroll bar
  EXPECT_GT(pick.left, grid.left + rows * 3 / 4 - 4) << "the notes column";
  EXPECT_LE(pick.right, grid.right);
  int ink = 0;
  for (long y = pick.top; y < pick.bottom; ++y)
    for (long x = pick.right - 12; x < pick.right - 2; ++x)
      ink += picture.At(int(x - form.left), int(y - form.top)) == kBlack;
  EXPECT_GE(ink, 6) << "the triangle";
}

class GalleryScript : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("gallery");
    fs::copy_file(GALLERY_SCRIPT, dir_ / "gallery.script");
  }
  void TearDown() override { fs::remove_all(dir_); }
  RunResult Run(const std::string& options, const fs::path& script) {
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + HALVARD_PATH, dir_ / "run",
                   options + " --plugin " + UI_GALLERY_PATH + " --script " + script.string());
  }
  fs::path dir_;
};
}  // namespace

TEST_F(GalleryScript, TheTextAndButtonsPagesAtEachLook) {
  struct {
    int look;
    std::string seen;
  } cases[] = {{0, "Level=0 Face=212,208,200"},
               {1, "Level=1 Face=239,235,222"},
               {2, "Level=2 Face=212,208,200 Edit=" + StandInEditColours()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look);
    RunResult r = Run("--look " + std::to_string(c.look), dir_ / "gallery.script");
    ASSERT_EQ(r.code, 0) << r.err << r.trace;
    EXPECT_EQ(r.err, "");
    const fs::path png = dir_ / "gallery_text.png";
    // Kept for a person to look at.
    fs::copy_file(png, fs::current_path() / ("gallery_text_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(dir_ / "gallery_buttons.png",
                  fs::current_path() / ("gallery_buttons_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckButtonsPage(c.look, dir_ / "gallery_buttons.png");
    fs::copy_file(dir_ / "gallery_sections.png",
                  fs::current_path() / ("gallery_sections_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckSectionsPage(dir_ / "gallery_sections.png");
    fs::copy_file(dir_ / "gallery_edits.png",
                  fs::current_path() / ("gallery_edits_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckEditsPage(c.look, dir_ / "gallery_edits.png");
    fs::copy_file(dir_ / "gallery_pages.png",
                  fs::current_path() / ("gallery_pages_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckPagesPage(dir_ / "gallery_pages.png");
    fs::copy_file(dir_ / "gallery_wizard.png",
                  fs::current_path() / ("gallery_wizard_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckWizardPage(dir_ / "gallery_wizard.png");
    fs::copy_file(dir_ / "gallery_lists.png",
                  fs::current_path() / ("gallery_lists_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckListsPage(c.look, dir_ / "gallery_lists.png");
    fs::copy_file(dir_ / "gallery_grids.png",
                  fs::current_path() / ("gallery_grids_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckGridsPage(dir_ / "gallery_grids.png");
    for (const char* name : {"gallery_chart", "gallery_chart_steeper"})
      fs::copy_file(dir_ / (std::string(name) + ".png"),
                    fs::current_path() / (name + ("_look" + std::to_string(c.look)) + ".png"),
                    fs::copy_options::overwrite_existing);
    CheckChartPage(dir_ / "gallery_chart.png", dir_ / "gallery_chart_steeper.png");
    fs::copy_file(dir_ / "gallery_pick.png",
                  fs::current_path() / ("gallery_pick_look" + std::to_string(c.look) + ".png"),
                  fs::copy_options::overwrite_existing);
    CheckPickEditor(dir_ / "gallery_pick.png");
    for (const char* name : {"gallery_model", "gallery_model_hot", "gallery_sizeable", "gallery_sections_run"})
      fs::copy_file(dir_ / (std::string(name) + ".png"),
                    fs::current_path() / (name + ("_look" + std::to_string(c.look)) + ".png"),
                    fs::copy_options::overwrite_existing);
    CheckThemedWindows(c.look, dir_);
    auto snap = ReadSnap(dir_ / "gallery_text.png.txt");
    EXPECT_EQ(snap["LookInfo"].text, "\"" + c.seen + "\"");
    EXPECT_EQ(snap["TextProbe"].text, "\"...\\\\file.txt\"") << "the path's tail, ellipsed into 60 pixels";
    const TTestPng picture = ReadTestPng(png.string());
    ASSERT_FALSE(picture.Empty());
    const int x0 = int(snap["TextProbe"].left - snap["Gallery"].left),
              y0 = int(snap["TextProbe"].top - snap["Gallery"].top);
    auto view = [&](const TGalleryCell& cell) { return TCellView{picture, x0, y0, cell}; };

    // Smooth "&File": grey edges, and the underline's row under "F" alone.
    const TCellView smooth = view(kSmoothCell);
    const std::set<uint32_t> smoothColours = smooth.Colours();
    EXPECT_GT(smoothColours.size(), 3u);
    EXPECT_TRUE(std::any_of(smoothColours.begin(), smoothColours.end(), IsGrey));
    const TGalleryCell ink = smooth.Ink();
    ASSERT_GT(ink.right, ink.left);
    int underlineRight = ink.left;
    for (int x = ink.left; x < ink.right; ++x)
      if (smooth.At(x, ink.bottom - 1) != kWhite) underlineRight = x + 1;
    EXPECT_LT(underlineRight - ink.left, (ink.right - ink.left) * 2 / 5) << "under F only";
    // The system path: two colours.
    EXPECT_EQ(view(kSystemCell).Colours(), (std::set<uint32_t>{kWhite, kBlack}));
    // Vertical text, top to bottom and left-aligned: starts at the top.
    const TGalleryCell vertical = view(kVerticalCell).Ink();
    EXPECT_LE(vertical.top, kVerticalCell.top + 3);
    EXPECT_GT(vertical.bottom - vertical.top, 2 * (vertical.right - vertical.left));
    EXPECT_LE(view(kPathCell).Ink().right, kPathCell.left + 60);
    // The bitmap shows through the transparent probe.
    EXPECT_TRUE(view(kClearCell).Colours().count(kStripe));
  }
}

TEST_F(GalleryScript, RenderWritesAPageAndNamesAMissingOne) {
  std::ofstream(dir_ / "render.script") << "run Gallery:Render Page=Text|File=" << (dir_ / "text.png").string()
                                        << "\nexpect-trace \"Rendered Text\"\n";
  RunResult r = Run("", dir_ / "render.script");
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
  const TTestPng page = ReadTestPng((dir_ / "text.png").string());
  EXPECT_GT(page.width, kTextProbeBounds.right);

  std::ofstream(dir_ / "missing.script") << "run Gallery:Render Page=Nowhere|File=" << (dir_ / "x.png").string()
                                         << "\n";
  r = Run("", dir_ / "missing.script");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE((r.err + r.trace).find("no page \\\"Nowhere\\\""), std::string::npos) << r.err << r.trace;
  EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}
}  // namespace gallery_script_tests
