// What the class layer's controls and forms put on screen in the classic
// look, probed at places derived from their own geometry.
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <string>
#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TextEditors.h"
#include "VclTestSupport.h"
#include "WinClock.h"
#include "WinGdi.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {
// Reads one pixel of the window's client area as it is on screen. Pending paints must have been
// handled before, or the old picture is read.
COLORREF WindowPixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  const COLORREF p = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return p;
}

// A form holding a page control of three sheets, the middle one active, so
// that the active tab has a neighbour on each side.
struct TPagesForm {
  // Declared before the form so that it exists first. The destructor's body deletes the form
  // before members are destroyed, so virtual time also outlasts it.
  TVirtualTime time;
  TForm* form = new TForm(nullptr);
  TPageControl* pages = new TPageControl(form);
  TPagesForm() {
    form->SetCaption("Pages");
    form->SetClientSize(260, 140);
    pages->SetParent(form);
    pages->SetBounds(8, 8, 240, 120);
    for (const char* caption : {"One", "Two", "Three"}) {
      // The form owns the sheets and frees them; no pointer needs to be kept.
      auto* sheet = new TTabSheet(form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
    }
    pages->SetActivePageIndex(1);
    form->Show();
    // The window paints when its messages are handled, so the pixels can be read only after this.
    Application().ProcessMessages();
  }
  ~TPagesForm() { delete form; }
  // Takes coordinates of the page control's client area, the same ones TabRect answers in.
  COLORREF At(int x, int y) const { return WindowPixel(pages->Handle(), x, y); }
};
}  // namespace

TEST(PageControlPaint, TheActiveTabStandsOverItsNeighboursAndJoinsItsPage) {
  TPagesForm f;
  const std::string png = (std::filesystem::current_path() / "vcl_page_tabs.png").string();
  // Written before the probes so that the picture is there to look at when one of them fails.
  ASSERT_TRUE(WriteWindowPng(f.form->Handle(), png.c_str()));
  const TRect left = f.pages->TabRect(0), active = f.pages->TabRect(1), right = f.pages->TabRect(2);
  // The probes on the shared edges assume tabs without a gap, so this is checked first.
  ASSERT_EQ(left.right, active.left);
  ASSERT_EQ(active.right, right.left);
  // Bottom is exclusive, so foot is the first row below the tabs, where the page's top edge runs.
  const int foot = active.bottom, middle = (active.left + active.right) / 2;
  // Colours are asked of the system instead of written as numbers, so the probes follow the
  // colours the painting uses.
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  // Each place is an offset from a tab rectangle, so the table holds for other fonts and caption
  // widths.
  struct {
    const char* what;
    int x, y;
    COLORREF colour;
  } probes[] = {
      // Raised 2 pixels and 2 wider on each side, corners cut.
      {"active tab's top", middle, active.top - 2, light},
      {"active tab's cut corner", active.left - 2, active.top - 2, face},
      {"active tab's corner pixel", active.left - 1, active.top - 1, light},
      {"active tab's left edge", active.left - 2, active.top + 4, light},
      {"nothing above the inactive tab", (left.left + left.right) / 2, left.top - 2, face},
      {"inactive tab's top", (left.left + left.right) / 2, left.top, light},
      // The right neighbour stays behind the active tab's right edge.
      {"active tab's shadow", active.right, active.top + 4, shadow},
      {"active tab's dark edge", active.right + 1, active.top + 4, dark},
      {"right neighbour's top after the active tab", active.right + 4, right.top, light},
      // The left neighbour's right edge is under the active tab.
      {"left neighbour's edge covered", active.left - 1, left.top + 4, face},
      // The page's top edge runs along the tabs' foot and breaks under the active tab.
      {"page edge below the left tab", (left.left + left.right) / 2, foot, light},
      {"page edge below the right tab", (right.left + right.right) / 2, foot, light},
      {"page edge broken", middle, foot, face},
      {"page edge broken, inner line", middle, foot + 1, face},
      {"break from the active tab's left edge", active.left - 1, foot, face},
      {"active tab's left edge meets the page edge", active.left - 2, foot, light},
      {"break up to the active tab's shadow", active.right - 1, foot, face},
      {"active tab's shadow reaches the page edge", active.right, foot, shadow},
      {"active tab's dark edge reaches the page edge", active.right + 1, foot, dark},
      {"page edge again after the active tab", active.right + 2, foot, light},
      // Inactive tabs stand on the page edge: their right edges stop above it.
      {"inactive tab's dark edge", right.right - 1, foot - 1, dark},
      {"no dark pixel on the page edge", right.right - 1, foot, light},
      {"no shadow pixel on the page edge", right.right - 2, foot, light},
  };
  for (const auto& p : probes) EXPECT_EQ(f.At(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
  // No shadow along the tabs' tops and the page edge but the active tab's
  // right edge.
  for (int y : {active.top - 2, right.top, foot, foot + 1})
    for (int x = 0; x < right.right + 4; ++x) {
      const COLORREF p = f.At(x, y);
      // With active.right at 90, columns 90 and 91 may be dark from active.top down. In the raised
      // row, two pixels above that, even these columns must be free of shadow.
      const bool activeEdge = y >= active.top && (x == active.right || x == active.right + 1);
      EXPECT_TRUE(activeEdge || (p != shadow && p != dark)) << x << "," << y;
    }
}

TEST(FormPaint, TheHelpIconShowsWhereNoMinimiseOrMaximiseBoxDoes) {
  TVirtualTime time;
  // The third case shows that a minimise box alone is enough to suppress the help icon, the fourth
  // that the icon has to be asked for.
  struct {
    TFormBorderStyle style;
    TBorderIcons icons;
    bool help;
  } cases[] = {
      {bsDialog, biSystemMenu | biHelp, true},
      {bsSizeable, biSystemMenu | biHelp, true},
      {bsSizeable, biSystemMenu | biMinimize | biHelp, false},
      {bsDialog, biSystemMenu, false},
  };
  for (const auto& c : cases) {
    TForm form(nullptr);
    // Icons and style are both set before Show, so the window appears with its final caption
    // buttons.
    form.BorderIcons = c.icons;
    form.SetBorderStyle(c.style);
    form.SetClientSize(200, 80);
    form.Show();
    Application().ProcessMessages();
    RECT w;
    GetWindowRect(form.Handle(), &w);
    POINT client{0, 0};
    // Gives the client area's origin on screen. The caption lies between the window's top and this
    // row: with 100 and 126 the hit tests run along row 113.
    ClientToScreen(form.Handle(), &client);
    bool help = false;
    // Sweeps the full width because the icon's place is not known; a single column answering
    // HTHELP is enough. WM_NCHITTEST takes screen coordinates.
    for (int x = w.left; x < w.right; ++x)
      help |= SendMessageA(form.Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, (w.top + client.y) / 2)) == HTHELP;
    EXPECT_EQ(help, c.help) << int(c.style) << " " << c.icons;
  }
}

TEST(MemoPaint, TheVerticalBarScrollsTheLinesAndTakesItsRoom) {
  TVirtualTime time;
  TForm form(nullptr);
  form.SetClientSize(240, 140);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetBounds(8, 8, 220, 120);
  for (int i = 0; i < 30; ++i) memo->Lines()->Add("* line " + std::to_string(i));
  form.Show();
  Application().ProcessMessages();
  const int page = memo->VisibleLineCount(), bar = GetSystemMetrics(SM_CXVSCROLL);
  // The steps need more than one page of text to scroll through, and a page larger than the small
  // steps.
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 30);

  // Without bars the text stays at its top and fills the width.
  memo->SetTopLine(5);
  EXPECT_EQ(memo->TopLine(), 0);
  // A point near the right edge at half height, beyond the short lines, gives the plain background
  // to compare with once the bar is there.
  const COLORREF window = WindowPixel(memo->Handle(), memo->ClientWidth() - 4, memo->ClientHeight() / 2);

  memo->SetScrollBars(ssVertical);
  Application().ProcessMessages();
  EXPECT_NE(WindowPixel(memo->Handle(), memo->ClientWidth() - bar / 2 - 2, memo->ClientHeight() / 2), window);
  // A column within the bar, used for clicks on both arrows and on the track.
  const int arrowX = memo->ClientWidth() - bar / 2 - 2;
  // The steps build on each other: top goes 0, 3, 4, 3, 3 + page, 30 - page, 0. With 8 visible
  // lines the track click would give 11 and the limit would be 22. The wheel distance, -120 for
  // one notch down, sits in the high word of WPARAM.
  struct {
    const char* name;
    std::function<void()> act;
    int top;
  } steps[] = {
      {"the wheel, three lines a notch", [&] { memo->Perform(WM_MOUSEWHEEL, WPARAM(uint32_t(-120) << 16)); }, 3},
      {"the lower arrow", [&] { memo->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(arrowX, memo->ClientHeight() - 6)); }, 4},
      {"the upper arrow", [&] { memo->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(arrowX, 6)); }, 3},
      {"the track below the thumb",
       [&] { memo->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(arrowX, memo->ClientHeight() - bar - 4)); }, 3 + page},
      {"no further than a full last page", [&] { memo->SetTopLine(1000); }, 30 - page},
      {"fewer lines, less to scroll", [&] { memo->SetText("one\r\ntwo"); }, 0},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(memo->TopLine(), s.top);
  }
  // The last step left two lines, so the memo is refilled to give both bars something to show in
  // the picture.
  memo->SetText("");
  for (int i = 0; i < 30; ++i) memo->Lines()->Add("* line " + std::to_string(i));
  memo->SetScrollBars(ssBoth);
  memo->SetTopLine(2);
  Application().ProcessMessages();
  const std::string png = (std::filesystem::current_path() / "vcl_memo_scrollbars.png").string();
  EXPECT_TRUE(WriteWindowPng(form.Handle(), png.c_str()));
}

TEST(TextEditorPaint, RangesTakeTheirColoursAndLinesStandFontHeightPlusTwoApart) {
  TVirtualTime time;
  TForm form(nullptr);
  form.SetClientSize(240, 140);
  auto* editor = new TTextEditor(&form);
  editor->SetParent(&form);
  editor->SetBounds(8, 8, 220, 120);
  // A negative height is the character height without leading, so lines should stand 13 + 2 = 15
  // pixels apart.
  editor->Font()->SetHeight(-13);
  editor->Lines()->Add("WWWW");
  editor->Lines()->Add("WWWW");
  editor->ReadOnly = true;
  // The second line starts after the first one's four characters and its line end.
  editor->SetRangeColor(6, 4, clRed);
  form.Show();
  Application().ProcessMessages();
  EXPECT_EQ(editor->LineHeight(), 15);
  // Positions 5 and 6 lie on either side of the range's start, so a shift by one fails here.
  EXPECT_EQ(editor->ColorAt(5), editor->Font()->Color());
  EXPECT_EQ(editor->ColorAt(6), clRed);
  // Counts the pure red pixels in a band of rows; 80 columns are enough to catch the start of the
  // text.
  auto redPixels = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 80; ++x) n += WindowPixel(editor->Handle(), x, y) == COLORREF(clRed);
    return n;
  };
  // Text starts 3 pixels down: the first line fills rows 3 to 17, the second rows 18 to 32, and
  // only the second may be red.
  EXPECT_EQ(redPixels(3, 3 + 15), 0);
  EXPECT_GT(redPixels(3 + 15, 3 + 30), 0);
  editor->SetCaretPosition(7);
  EXPECT_EQ(editor->CaretPosition(), 7);
  EXPECT_EQ(editor->SelLength(), 0);
  for (int i = 0; i < 30; ++i) editor->Lines()->Add("line " + std::to_string(i));
  editor->SetTopLine(4);
  EXPECT_EQ(editor->TopLine(), 4);
  // Of the height 120, less 4, 116 pixels remain: seven whole lines of 15, the part of an eighth
  // not counted.
  EXPECT_EQ(editor->VisibleLines(), (120 - 4) / 15);
}
