// The gallery's whole road: halvard runs the gallery script with the
// gallery plug-in at each look; the text page's snapshot is checked where
// its probe drew, the buttons page's at the faces that tell the looks apart.
#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include "GalleryTextCells.h"
#include "HostRunFixture.h"
#include "TestPng.h"
#include "AlphaImage.h"
#include "WinThemes.h"

namespace fs = std::filesystem;

namespace gallery_script_tests {
namespace {
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kStripe = 40 | 90 << 8 | 60 << 16;

struct TSnapEntry {
  long left = 0, top = 0;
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
    std::sscanf(rect.c_str(), "%ld,%ld", &e.left, &e.top);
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

// The buttons page as the script left it, at look level.
void CheckButtonsPage(int level, const fs::path& png) {
  auto snap = ReadSnap(png.string() + ".txt");
  const TTestPng picture = ReadTestPng(png.string());
  ASSERT_FALSE(picture.Empty());
  const long gx = snap["Gallery"].left, gy = snap["Gallery"].top;
  auto at = [&](const char* name, int x, int y) {
    return picture.At(int(snap[name].left - gx) + x, int(snap[name].top - gy) + y);
  };
  constexpr uint32_t kCaptionBlue = 0 | 70 << 8 | 213 << 16;
  if (level == 0) {
    EXPECT_EQ(at("OK", 4, 4), RGB(212, 208, 200)) << "the classic face";
    EXPECT_EQ(at("Cancel", 4, 4), RGB(212, 208, 200));
  } else if (level == 1) {
    EXPECT_EQ(at("OK", 0, 0), SkinCorner(4)) << "defaulted";
    EXPECT_EQ(at("Cancel", 0, 0), SkinCorner(0)) << "normal";
    // The caption is drawn from x = 8 in the caption colour (its ink one
    // further at most, the letter's bearing); the frame is not bluish.
    int first = -1;
    bool blue = false;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 60; ++x) {
        const uint32_t c = at("Group", x, y);
        const int r = int(c & 0xFF), b = int(c >> 16);
        if (b - r > 60 && (first < 0 || x < first)) first = x;
        blue = blue || c == kCaptionBlue;
      }
    EXPECT_GE(first, 8);
    EXPECT_LE(first, 9);
    EXPECT_TRUE(blue);
  }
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
    auto snap = ReadSnap(dir_ / "gallery_text.png.txt");
    EXPECT_EQ(snap["LookInfo"].text, "\"" + c.seen + "\"");
    EXPECT_EQ(snap["TextProbe"].text, "\"...\\\\file.txt\"") << "the path's tail, ellipsed into 60 pixels";
    const TTestPng picture = ReadTestPng(png.string());
    ASSERT_FALSE(picture.Empty());
    const int x0 = int(snap["TextProbe"].left - snap["Gallery"].left), y0 = int(snap["TextProbe"].top - snap["Gallery"].top);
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
