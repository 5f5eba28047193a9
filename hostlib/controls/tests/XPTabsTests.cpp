// The page control with flat tabs: its geometry, scrolling, the selection
// by mouse, keys and accelerators, sheets joining and leaving, the focus
// rules of a switch, and the tabs drawn at each look.
#include <gtest/gtest.h>
#include <memory>
#include "ComCtrls.h"
#include "ControlsTestSupport.h"
#include "FormStreams.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "WinInject.h"
#include "XPExtCtrls.h"
#include "XPTabs.h"

namespace xp_tabs_tests {
namespace {
// Runs page controls inside real forms and checks that the sheets, the caption list and the
// selection stay in step. TPagesForm supplies the form, the sheets and counters for OnChange and
// OnChanging; the nested and the streamed cases build their own forms. Tests with injected mouse
// or key input call Pump before they look at the result, since the input has to pass through the
// message loop first. The ways to switch differ in their events: a click fires OnChange without
// asking, Ctrl+Tab and accelerators ask OnChanging first, and setting ActivePage fires neither.
void Pump() { Application().ProcessMessages(); }
using controls_test::PixelAt;
using controls_test::TLook;

// Sheets join before the handlers are set, so joining is not counted, and the form is shown last.
// The form owns the control and the sheets and frees them. The handlers capture this, so an
// instance must not be copied or moved.
struct TPagesForm {
  TForm* form = new TForm(nullptr);
  TXPPageControl* pages = new TXPPageControl(form);
  std::vector<TXPTabSheet*> sheets;
  int changes = 0, changings = 0;
  bool allow = true;
  explicit TPagesForm(std::vector<std::string> captions = {"One", "Two", "Three"}, int width = 400) {
    form->SetClientSize(420, 300);
    form->SetColor(clBtnFace);
    pages->SetParent(form);
    pages->SetBounds(10, 10, width, 200);
    for (const std::string& caption : captions) {
      auto* sheet = new TXPTabSheet(form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    pages->OnChange = [this](TObject*) { ++changes; };
    // Answers with the allow flag, so a test can refuse the next switches by clearing it, while
    // changings still counts the question.
    pages->OnChanging = [this](TObject*, bool& a) {
      ++changings;
      a = allow;
    };
    form->Show();
    Pump();
  }
  ~TPagesForm() { delete form; }
  std::unique_ptr<TBitmap> Render() {
    Pump();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(form->ClientWidth(), form->ClientHeight()));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    return b;
  }
  // Clicks the centre of the tab's rectangle, away from the edges it shares with its neighbours.
  // The tab must be scrolled into view: a tab scrolled out reports 0,0,0,0, and the click would
  // land in the control's corner.
  void ClickTab(int i) {
    const TRect r = pages->TabRect(i);
    InjectClick(pages->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
  }
};

// Rectangles compared as text, which also reads well in a failure.
std::string Str(const TRect& r) {
  // Order is left, top, right, bottom; the tests below also compare with literals written this
  // way, such as "0,0,200,150".
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A control the page control refuses.
class TStranger : public TXPCustomControl {
public:
  using TXPCustomControl::TXPCustomControl;
};
}  // namespace

// With no tabs the highest index is -1, so asking for 3 also ends at -1. Stepping to the next page
// must cope with having nowhere to go, and painting must cope with no page.
TEST(XPPageControl, AnEmptyControlHasNoTabsAndNoPage) {
  TPagesForm f(std::vector<std::string>{});
  EXPECT_EQ(f.pages->PageCount(), 0);
  EXPECT_EQ(f.pages->TabIndex(), -1);
  EXPECT_EQ(f.pages->ActivePage(), nullptr);
  f.pages->SetTabIndex(3);
  EXPECT_EQ(f.pages->TabIndex(), -1);
  f.pages->SelectNextPage(true);
  EXPECT_EQ(f.changes, 0);
  f.Render();
}

TEST(XPPageControl, TabsStartAtFiveAndOverlap) {
  TPagesForm f;
  ASSERT_EQ(f.pages->Tabs()->Count(), 3);
  const TRect first = f.pages->TabRect(0);
  // The overlap grows with the tab height. For h = 17, h - h / 2 is 9, and 9 / 2 + 2 gives 6
  // pixels shared by neighbouring tabs.
  const int h = f.sheets[0]->TabHeight(), overlap = (h - h / 2) / 2 + 2;
  EXPECT_EQ(first.left, 5);
  EXPECT_EQ(first.top, 0);
  EXPECT_EQ(first.bottom, h);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(f.pages->TabRect(i).left, f.pages->TabRect(i - 1).right - overlap);
  // The caption's width with the slanted sides.
  TCanvas* canvas = f.form->Canvas();
  canvas->Font()->Assign(f.pages->Font());
  const SIZE text = canvas->TextExtent("Three");
  EXPECT_EQ(h, text.cy + 4);
  // Half the height, rounded up, plus 4 is added on both sides of the text. With h = 17 that is 2
  // * (9 + 4) = 26 pixels on top of the caption's width.
  EXPECT_EQ(f.sheets[2]->TabWidth(), text.cx + 2 * (h - h / 2 + 4));
}

// The strip takes its height from one side, and the border takes one pixel from all four. With a
// strip of 17 the first case gives 1,18,399,199 and the second 0,0,400,183. With the tabs hidden
// the strip takes nothing.
TEST(XPPageControl, ThePageAreaFollowsTheStripAndTheBorder) {
  struct {
    bool tabsVisible;
    TBorderStyle border;
    TXPTabPosition position;
    bool stripAbove, stripBelow;
    int inset;
  } cases[] = {{true, bsSingle, xtpTop, true, false, 1},
               {true, bsNone, xtpBottom, false, true, 0},
               {false, bsSingle, xtpTop, false, false, 1},
               {false, bsNone, xtpTop, false, false, 0}};
  for (const auto& c : cases) {
    TPagesForm f;
    f.pages->SetTabsVisible(c.tabsVisible);
    f.pages->SetBorderStyle(c.border);
    f.pages->SetTabPosition(c.position);
    const int strip = f.sheets[0]->TabHeight();
    const TRect want =
        Rect(c.inset, c.inset + (c.stripAbove ? strip : 0), 400 - c.inset, 200 - c.inset - (c.stripBelow ? strip : 0));
    EXPECT_EQ(Str(f.pages->PageArea()), Str(want)) << c.tabsVisible << c.border << c.position;
    // The active sheet has to fill exactly the area just computed, so the layout is checked on a
    // real child as well as through PageArea.
    f.pages->SetActivePage(f.sheets[0]);
    EXPECT_EQ(Str(f.sheets[0]->BoundsRect()), Str(want));
  }
}

// SetActivePage fires no OnChange, so the single change counted here belongs to the click. The
// pages swap visibility: the new one is shown and the old one hidden.
TEST(XPPageControl, ClickingATabSelectsItWithOneChange) {
  TPagesForm f;
  f.pages->SetActivePage(f.sheets[0]);
  f.ClickTab(2);
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[2]);
  EXPECT_EQ(f.pages->TabIndex(), 2);
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.changings, 0) << "a press does not ask";
  EXPECT_TRUE(f.sheets[2]->Visible());
  EXPECT_FALSE(f.sheets[0]->Visible());
  // Beside every tab nothing changes.
  InjectClick(f.pages->Handle(), 390, 5);
  Pump();
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[2]);
  EXPECT_EQ(f.changes, 1);
}

TEST(XPPageControl, CtrlTabCyclesThePagesFromInsideThem) {
  TPagesForm f;
  auto* edit = new TEdit(f.form);
  edit->SetParent(f.sheets[0]);
  f.pages->SetActivePage(f.sheets[0]);
  // The focus sits in an edit on the first page, so the key has to find its way from a child up to
  // the page control.
  f.form->SetActiveControl(edit);
  Pump();
  const struct {
    DWORD modifiers;
    int page;
  } steps[] = {
      {MK_CONTROL, 1}, {MK_CONTROL, 2}, {MK_CONTROL, 0}, {MK_CONTROL | MK_SHIFT, 2}, {MK_CONTROL | MK_SHIFT, 1}};
  int n = 0;
  // The steps build on each other: forward from 0 through 1 and 2, round to 0, then with Shift
  // back round to 2 and on to 1. Five real switches give five questions and five changes.
  for (const auto& s : steps) {
    InjectKeyStroke(VK_TAB, s.modifiers);
    Pump();
    EXPECT_EQ(f.pages->ActivePage(), f.sheets[size_t(s.page)]) << "step " << n;
    ++n;
  }
  EXPECT_EQ(f.changes, 5);
  EXPECT_EQ(f.changings, 5);
  // A refusal keeps the page.
  f.allow = false;
  InjectKeyStroke(VK_TAB, MK_CONTROL);
  Pump();
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[1]);
}

// Both levels have two pages, so a key taken by the wrong level, or by both, would show as a
// changed outer page. The outer control is tried as a TPageControl and as a TXPPageControl, since
// the inner one must win inside either.
TEST(XPPageControl, CtrlTabSwitchesTheInnermostPageControl) {
  for (bool outerIsXP : {false, true}) {
    SCOPED_TRACE(outerIsXP);
    TForm form(nullptr);
    form.SetClientSize(420, 300);
    TWinControl* outerSheet = nullptr;
    // The two outer classes have separate ActivePage methods; wrapping the call lets the check at
    // the end serve both.
    std::function<TWinControl*()> outerPage;
    if (outerIsXP) {
      auto* outer = new TXPPageControl(&form);
      outer->SetParent(&form);
      for (const char* caption : {"A", "B"}) {
        auto* s = new TXPTabSheet(&form);
        s->SetCaption(caption);
        s->SetPageControl(outer);
      }
      outer->SetActivePage(outer->Pages(0));
      outerSheet = outer->Pages(0);
      outerPage = [outer] { return outer->ActivePage(); };
    } else {
      auto* outer = new TPageControl(&form);
      outer->SetParent(&form);
      for (const char* caption : {"A", "B"}) {
        auto* s = new TTabSheet(&form);
        s->SetCaption(caption);
        s->SetPageControl(outer);
      }
      outer->SetActivePageIndex(0);
      outerSheet = outer->Pages(0);
      outerPage = [outer] { return outer->ActivePage(); };
    }
    outerSheet->SetBounds(0, 0, 400, 280);
    auto* inner = new TXPPageControl(&form);
    inner->SetParent(outerSheet);
    for (const char* caption : {"One", "Two"}) {
      auto* s = new TXPTabSheet(&form);
      s->SetCaption(caption);
      s->SetPageControl(inner);
    }
    inner->SetActivePage(inner->Pages(0));
    auto* edit = new TEdit(&form);
    edit->SetParent(inner->Pages(0));
    form.Show();
    Pump();
    form.SetActiveControl(edit);
    Pump();
    // The edit on the inner page has the focus. The inner control moves from 0 to 1 and the outer
    // one must stay on its first page.
    InjectKeyStroke(VK_TAB, MK_CONTROL);
    Pump();
    EXPECT_EQ(inner->TabIndex(), 1);
    EXPECT_EQ(outerPage(), outerSheet);
  }
}

// Here the page control itself has the focus, not a child of a page. Unlike Ctrl+Tab, the arrows
// stop at both ends: of the five keys, the left at 0 and the last right at 2 do nothing, which
// leaves three changes.
TEST(XPPageControl, ArrowsMoveWithoutWrapping) {
  TPagesForm f;
  f.pages->SetTabStop(true);
  f.pages->SetActivePage(f.sheets[0]);
  f.pages->SetFocus();
  Pump();
  const struct { int key, page; } steps[] = {{VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_LEFT, 1}};
  for (const auto& s : steps) {
    InjectKeyStroke(s.key);
    Pump();
    EXPECT_EQ(f.pages->TabIndex(), s.page);
  }
  EXPECT_EQ(f.changes, 3);
}

// The cases run on one control and carry their state along. 'h' picks the third page. 't' is then
// refused, yet reports 1, because the key was matched even though the page stays. 'x' matches no
// caption and reports 0. The second 't' goes through to page 1 and makes the second change.
// Lower-case 't' finds "&Two", so case does not matter.
TEST(XPPageControl, AnAcceleratorSelectsWhenOnChangingAllows) {
  TPagesForm f({"&One", "&Two", "T&hree"});
  f.pages->SetActivePage(f.sheets[0]);
  const struct {
    char key;
    bool allow;
    LRESULT handled;
    int page, changes;
  } cases[] = {{'h', true, 1, 2, 1}, {'t', false, 1, 2, 1}, {'x', true, 0, 2, 1}, {'t', true, 1, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    f.allow = c.allow;
    EXPECT_EQ(f.pages->Perform(CM_DIALOGCHAR, WPARAM(c.key)), c.handled);
    EXPECT_EQ(f.pages->TabIndex(), c.page);
    EXPECT_EQ(f.changes, c.changes);
  }
  // A disabled page's accelerator is not taken.
  f.sheets[0]->SetEnabled(false);
  // The active page is now the second one, so 'o' would ask for a real switch. The result 0 tells
  // the caller that the key was not used.
  EXPECT_EQ(f.pages->Perform(CM_DIALOGCHAR, WPARAM('o')), 0);
}

// The index is kept and cut to the lines left. Hiding "Two" at 1 leaves One, Three, so index 1 is
// now "Three". Hiding "Three" at 2 leaves two lines, so 2 becomes 1, "Two".
TEST(XPPageControl, HidingTheActiveTabActivatesTheTabAtItsIndex) {
  struct {
    int active, next;
    const char* nextCaption;
  } cases[] = {{1, 1, "Three"}, {2, 1, "Two"}, {0, 0, "Two"}};
  for (const auto& c : cases) {
    TPagesForm f;
    f.pages->SetActivePage(f.sheets[size_t(c.active)]);
    f.sheets[size_t(c.active)]->SetTabVisible(false);
    EXPECT_EQ(f.pages->Tabs()->Count(), 2);
    EXPECT_EQ(f.pages->TabIndex(), c.next);
    ASSERT_NE(f.pages->ActivePage(), nullptr);
    EXPECT_EQ(f.pages->ActivePage()->Caption(), c.nextCaption);
    // A sheet without a visible tab has no line in the caption list, so its tab index is -1
    // although it is still a page of the control.
    EXPECT_EQ(f.sheets[size_t(c.active)]->TabIndex(), -1);
    // Shown again, its line comes back in page order and the selection stays.
    f.sheets[size_t(c.active)]->SetTabVisible(true);
    EXPECT_EQ(f.pages->Tabs()->Strings(c.active), f.sheets[size_t(c.active)]->Caption());
    EXPECT_EQ(f.pages->ActivePage()->Caption(), c.nextCaption);
    // The returning line can push the selected one along: with "One" back in front, "Two" moves
    // from index 0 to 1. Comparing the line's object with the active page shows that the index
    // followed.
    EXPECT_EQ(f.pages->Tabs()->Objects(f.pages->TabIndex()), f.pages->ActivePage());
  }
}

TEST(XPPageControl, ActivePageSetWhileLoadingFiresNothing) {
  TPagesForm f;
  int shows = 0;
  // One handler serves both events of all the sheets, so shows rises for a page shown or hidden.
  for (TXPTabSheet* s : f.sheets) s->OnShow = s->OnHide = [&](TObject*) { ++shows; };
  f.pages->BeginLoading();
  f.pages->SetActivePage(f.sheets[1]);
  f.pages->Loaded();
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[1]);
  EXPECT_EQ(f.pages->TabIndex(), 1);
  // The counters can't go below zero, so a sum of 0 means that none of them moved.
  EXPECT_EQ(f.changes + f.changings + shows, 0);
  // Later switches tell the pages, the old one first.
  std::string order;
  f.sheets[1]->OnHide = [&](TObject*) { order += "hide1 "; };
  f.sheets[2]->OnShow = [&](TObject*) { order += "show2"; };
  f.pages->SetActivePage(f.sheets[2]);
  EXPECT_EQ(order, "hide1 show2");
  EXPECT_EQ(f.changes, 0) << "ActivePage fires no OnChange";
}

// The error thrown by the handler must not leave the switch half done. It is passed to the
// application's OnException, and SetActivePage returns as usual with the new page active and
// visible.
TEST(XPPageControl, AnExceptionInOnShowDoesNotStopTheSwitch) {
  TPagesForm f;
  std::string seen;
  Application().OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
  f.sheets[1]->OnShow = [](TObject*) { throw Exception("show failed"); };
  f.pages->SetActivePage(f.sheets[1]);
  // The handler writes to the local string seen and the application outlives this test, so it has
  // to be removed before the function ends.
  Application().OnException = nullptr;
  EXPECT_EQ(seen, "show failed");
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[1]);
  EXPECT_TRUE(f.sheets[1]->Visible());
}

// Switching away hides the page that holds the focus, so the focus needs a new home each time. The
// three parts cover a page with a usable control, a disabled page and no page at all; in the last
// two the page control takes the focus itself.
TEST(XPPageControl, TheFocusMovesWithTheSwitch) {
  TPagesForm f;
  auto* first = new TEdit(f.form);
  auto* second = new TEdit(f.form);
  first->SetParent(f.sheets[0]);
  second->SetParent(f.sheets[1]);
  f.pages->SetActivePage(f.sheets[0]);
  f.form->SetActiveControl(first);
  Pump();
  ASSERT_EQ(f.form->ActiveControl(), first);
  f.pages->SetTabIndex(1);
  Pump();
  EXPECT_EQ(f.form->ActiveControl(), second) << "the new page's first control";
  // A page that cannot take the focus passes it to the page control.
  second->SetEnabled(false);
  f.sheets[2]->SetEnabled(false);
  f.form->SetActiveControl(f.sheets[1]);
  f.pages->SetTabIndex(2);
  Pump();
  EXPECT_EQ(f.form->ActiveControl(), f.pages);
  // No page at all: the focus does not stay on the page going away.
  f.sheets[2]->SetEnabled(true);
  f.form->SetActiveControl(f.sheets[2]);
  f.pages->SetActivePage(nullptr);
  EXPECT_EQ(f.form->ActiveControl(), f.pages);
  EXPECT_FALSE(f.sheets[2]->Visible());
}

// Writes a form definition by hand and reads it back. A component is written as its properties, a
// list end, its children and a second list end, so the nesting of the calls decides who is whose
// child. The sheets lie inside "Pages" and become its pages with no property naming the control.
TEST(XPPageControl, AFormDefinitionPlacesItsSheets) {
  TMemoryStream stream;
  TWriter w(stream);
  w.WriteSignature();
  w.BeginComponent("TForm", "Wizard");
  w.WritePropName("ClientWidth"), w.WriteInteger(300);
  w.WritePropName("ClientHeight"), w.WriteInteger(200);
  w.WriteListEnd();
  w.BeginComponent("TImageList", "Glyphs");
  // The first end closes the properties, the second the empty list of children.
  w.WriteListEnd(), w.WriteListEnd();
  w.BeginComponent("TXPPageControl", "Pages");
  w.WritePropName("Left"), w.WriteInteger(10);
  w.WritePropName("Top"), w.WriteInteger(10);
  w.WritePropName("Width"), w.WriteInteger(200);
  w.WritePropName("Height"), w.WriteInteger(150);
  // Names a sheet that comes later in the stream, so the reference cannot be resolved when it is
  // read and has to be settled once the sheet exists.
  w.WritePropName("ActivePage"), w.WriteIdent("PageTwo");
  w.WritePropName("BorderStyle"), w.WriteIdent("bsNone");
  w.WritePropName("TabsVisible"), w.WriteBoolean(false);
  w.WritePropName("Colors.ActiveTabColor"), w.WriteIdent("clYellow");
  w.WritePropName("Colors.FrameColor"), w.WriteInteger(0x123456);
  w.WritePropName("Images"), w.WriteIdent("Glyphs");
  w.WriteListEnd();
  for (const char* name : {"PageOne", "PageTwo"}) {
    w.BeginComponent("TXPTabSheet", name);
    // Skips the four letters of "Page", so the captions are "One" and "Two".
    w.WritePropName("Caption"), w.WriteString(name + 4);
    w.WriteListEnd(), w.WriteListEnd();
  }
  // The sheets are done: the first end closes the children of "Pages", the second those of the
  // form.
  w.WriteListEnd(), w.WriteListEnd();
  // Writing left the position at the end; reading has to start from the signature.
  stream.SetPosition(0);
  TForm form(nullptr);
  ReadComponentFromStream(stream, &form);
  auto* pages = dynamic_cast<TXPPageControl*>(form.FindComponent("Pages"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->Pages(1)->Name(), "PageTwo");
  EXPECT_EQ(pages->ActivePage(), pages->Pages(1));
  EXPECT_EQ(pages->TabIndex(), 1);
  EXPECT_EQ(pages->Tabs()->Strings(0), "One");
  EXPECT_EQ(pages->Colors()->ActiveTabColor(), clYellow);
  EXPECT_EQ(pages->Colors()->FrameColor(), TColor(0x123456));
  EXPECT_EQ(pages->Images(), form.FindComponent("Glyphs"));
  form.Show();
  Pump();
  // Without tabs and border, as the wizard sets it, the page fills the control exactly.
  EXPECT_EQ(Str(pages->ActivePage()->BoundsRect()), "0,0,200,150");
  // Ctrl+Tab and accelerators still reach the pages through the captions.
  pages->SelectNextPage(true);
  // The second page was active, so going forward from the last page wraps to the first, even with
  // the tabs hidden.
  EXPECT_EQ(pages->ActivePage(), pages->Pages(0));
}

// Six captions do not fit into 240 pixels, so the 32 by 16 scroller appears in the top right
// corner and takes its width from the room for tabs.
TEST(XPPageControl, WideTabsShowTheScrollerAndScroll) {
  TPagesForm f({"First page", "Second page", "Third page", "Fourth page", "Fifth page", "Sixth page"}, 240);
  TXPUpDown* scroller = f.pages->Scroller();
  ASSERT_TRUE(scroller->Visible());
  EXPECT_EQ(Str(scroller->BoundsRect()), Str(Rect(240 - 32, 0, 240, 16)));
  EXPECT_EQ(f.pages->FirstVisibleTab(), 0);
  // Down scrolls right until the last tab's right edge meets the scroller.
  for (int i = 0; i < 10; ++i) scroller->ClickDown();
  const int first = f.pages->FirstVisibleTab();
  EXPECT_GT(first, 0);
  EXPECT_LE(f.pages->TabRect(5).right, scroller->Left());
  // One step back pushes the last tab under the scroller again, which proves that first is the
  // smallest position at which it fits.
  f.pages->ScrollTabs(-1);
  EXPECT_GT(f.pages->TabRect(5).right, scroller->Left());
  f.pages->ScrollTabs(1);
  EXPECT_EQ(f.pages->FirstVisibleTab(), first);
  // Tabs before the first visible one have an empty rectangle at the origin, so callers must not
  // take it for a place in the strip.
  EXPECT_EQ(Str(f.pages->TabRect(first - 1)), "0,0,0,0");
  // A press on the leftmost column selects the tab before the first visible one,
  // which scrolls to the first place.
  InjectClick(f.pages->Handle(), 0, 5);
  Pump();
  EXPECT_EQ(f.pages->TabIndex(), first - 1);
  EXPECT_EQ(f.pages->FirstVisibleTab(), first - 1);
  // Wide enough for every tab, the scroller goes.
  f.pages->SetWidth(700);
  // With room for all the tabs the scroll position has to go back to 0 as well; otherwise the
  // first tabs would stay out of view with no arrows to reach them.
  EXPECT_FALSE(scroller->Visible());
  EXPECT_EQ(f.pages->FirstVisibleTab(), 0);
  f.Render();
}

// In a very narrow control the selected tab may not fit even as the first visible one, so
// scrolling until it fits would have no end. It has to stop once that tab is in first place.
TEST(XPPageControl, ScrollingToTheActiveTabEndsInANarrowControl) {
  for (int width : {20, 60}) {
    TPagesForm f({"Alpha", "Beta", "Gamma", "Delta"}, width);
    f.pages->SetTabIndex(2);
    f.pages->ScrollToActiveTab();
    EXPECT_LE(f.pages->FirstVisibleTab(), 2) << "the selected tab is never scrolled past";
    // A tab scrolled out has a right edge of 0, so at least 1 means that the selected tab still
    // has a place.
    EXPECT_GE(f.pages->TabRect(2).right, 1);
  }
}

// One control goes through the whole life of its pages, and later steps depend on the order left
// by earlier ones. Moving the third sheet to the front gives Three, One, Two, the page order the
// caption list is later returned to.
TEST(XPPageControl, PagesJoinMoveAndLeave) {
  TPagesForm f;
  f.pages->SetActivePage(f.sheets[2]);
  // Moved to the front, its line moves with it and it is selected by the new index.
  f.sheets[2]->SetPageIndex(0);
  EXPECT_EQ(f.pages->Pages(0), f.sheets[2]);
  EXPECT_EQ(f.pages->Tabs()->Strings(0), "Three");
  EXPECT_EQ(f.pages->Tabs()->Strings(2), "Two");
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[2]);
  EXPECT_EQ(f.pages->TabIndex(), 0);
  // Too large an index is cut to the last place, while a negative one is refused with an
  // exception.
  f.sheets[1]->SetPageIndex(99);
  EXPECT_EQ(f.sheets[1]->PageIndex(), 2);
  EXPECT_THROW(f.sheets[1]->SetPageIndex(-1), Exception);
  // The caption list reorders the lines as a string list does and tells of it.
  int listChanges = 0;
  f.pages->Tabs()->OnChange = [&](TObject*) { ++listChanges; };
  // Starting from Three, One, Two, the exchange gives Three, Two, One, Move(2, 1) restores the
  // order, Move(1, 2) undoes that again, and the last exchange returns to page order. These four
  // calls make four notifications.
  f.pages->Tabs()->Exchange(1, 2);
  EXPECT_EQ(f.pages->Tabs()->Strings(1), "Two");
  f.pages->Tabs()->Move(2, 1);
  EXPECT_EQ(f.pages->Tabs()->Strings(1), "One");
  f.pages->Tabs()->Move(1, 2);
  EXPECT_EQ(f.pages->Tabs()->IndexOfObject(f.sheets[0]), 2);
  f.pages->Tabs()->Exchange(1, 2);  // back in page order
  EXPECT_EQ(listChanges, 4);
  // The handler refers to a local that is destroyed before f, and the caption and page changes
  // below would otherwise go on calling it.
  f.pages->Tabs()->OnChange = nullptr;
  // A caption change follows into the line.
  f.sheets[0]->SetCaption("Uno");
  EXPECT_EQ(f.pages->Tabs()->Strings(f.sheets[0]->TabIndex()), "Uno");
  // Freed, the page leaves and the next page with a tab becomes active.
  delete f.sheets[2];
  // The sheet took its line in the caption list with it. Its entry in f.sheets now points to freed
  // memory and must not be used again.
  EXPECT_EQ(f.pages->PageCount(), 2);
  EXPECT_EQ(f.pages->Tabs()->Count(), 2);
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[0]);
  // Moved to another control, it is that control's page.
  auto* other = new TXPPageControl(f.form);
  other->SetParent(f.form);
  // A sheet belongs to one page control at a time, so joining the new one also removes it from the
  // old one, whose remaining page becomes active.
  f.sheets[0]->SetPageControl(other);
  EXPECT_EQ(f.pages->PageCount(), 1);
  EXPECT_EQ(other->PageCount(), 1);
  EXPECT_EQ(f.sheets[0]->PageControl(), other);
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[1]);
  // A page of another control is ignored.
  f.pages->SetActivePage(f.sheets[0]);
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[1]);
  // The control goes first: its pages stay with their owner, detached.
  TXPTabSheet* kept = f.sheets[0];
  // Takes the sheet out of the children of other before that control is deleted. The sheet is
  // still owned by the form, which frees it at the end of the test.
  kept->SetParent(nullptr);
  delete other;
  EXPECT_EQ(kept->PageControl(), nullptr);
  EXPECT_EQ(kept->PageIndex(), -1);
  EXPECT_EQ(kept->Owner(), f.form);
}

// The rule is checked from both sides: the page control refuses a foreign control, and a sheet
// refuses a foreign parent. Both refusals leave Parent null and the page count unchanged.
// ADD_FAILURE is reached when no exception comes, so a silent insert fails the test too.
TEST(XPPageControl, OnlySheetsGoIntoThePageControl) {
  TPagesForm f;
  auto* stranger = new TStranger(f.form);
  try {
    stranger->SetParent(f.pages);
    ADD_FAILURE() << "inserted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TStranger can't be inserted into TXPPageControl.");
  }
  EXPECT_EQ(stranger->Parent(), nullptr);
  auto* sheet = new TXPTabSheet(f.form);
  try {
    sheet->SetParent(f.form);
    ADD_FAILURE() << "inserted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TXPTabSheet can be inserted only in TXPCustomPageControl.");
  }
  EXPECT_EQ(sheet->Parent(), nullptr);
  EXPECT_EQ(f.pages->PageCount(), 3);
}

TEST(XPPageControl, ImagesWidenTheirTabsAndGoWithTheirList) {
  TPagesForm f;
  auto* images = new TImageList(f.form);
  images->SetSize(16, 20);
  const int plain = f.sheets[1]->TabWidth(), h = f.sheets[1]->TabHeight();
  // The room for the two slanted sides depends on the tab height: 26 pixels for a height of 17,
  // and 32 for 24.
  auto sides = [](int height) { return 2 * (height - height / 2 + 4); };
  f.pages->SetImages(images);
  // No picture was ever added to the list; setting the index is enough to make the tab reserve
  // room for one.
  f.sheets[1]->SetImageIndex(0);
  // With h = 17 the tab loses 26, gains 32 and then 16 + 2 for the image and its gap, so it grows
  // by 24. The height is the image's 20 plus 4.
  EXPECT_EQ(f.sheets[1]->TabWidth(), plain - sides(h) + sides(24) + 16 + 2) << "taller by the image: wider sides";
  EXPECT_EQ(f.sheets[1]->TabHeight(), 24);
  EXPECT_EQ(f.pages->TabRect(0).bottom, 24) << "every tab takes the strip's height from the tallest before it";
  images->SetSize(8, 8);  // the list's change re-measures through its link
  // An image 8 high needs less than the text does, so the height and the sides go back to the
  // plain ones and 8 + 2 is added.
  EXPECT_EQ(f.sheets[1]->TabWidth(), plain + 8 + 2);
  delete images;
  // The control has to drop its pointer when the list dies, even though the sheet keeps its image
  // index; the width then returns to the plain one.
  EXPECT_EQ(f.pages->Images(), nullptr);
  EXPECT_EQ(f.sheets[1]->TabWidth(), plain);
}

TEST(XPPageControl, TheHotTabFollowsTheMouse) {
  TPagesForm f;
  const TRect r = f.pages->TabRect(1);
  InjectMouseMove(f.pages->Handle(), (r.left + r.right) / 2, 5);
  Pump();
  EXPECT_EQ(f.pages->HotTab(), 1);
  // This point is below the tab strip but still inside the control, so the hot tab must be cleared
  // without the mouse leaving the window.
  InjectMouseMove(f.pages->Handle(), 200, 100);
  Pump();
  EXPECT_EQ(f.pages->HotTab(), -1);
}

// The control's colour and the matching entry of its colour set are one value seen from two
// places, and setting either must show in the other.
TEST(XPPageControl, ColorsFollowTheControlBothWays) {
  TPagesForm f;
  f.pages->Colors()->Set(TXPPageCtrlColors::crColor, clYellow);
  EXPECT_EQ(f.pages->Color(), clYellow);
  f.pages->SetColor(clAqua);
  EXPECT_EQ(f.pages->Colors()->Color(), clAqua);
  TXPPageCtrlColors other(nullptr);
  other.Set(TXPPageCtrlColors::crActiveTab, clLime);
  // Assign copies the whole set, not just the entry that was changed: other was left at its
  // default base colour, so the control goes from clAqua to clWindow.
  f.pages->Colors()->Assign(&other);
  EXPECT_EQ(f.pages->Colors()->ActiveTabColor(), clLime);
  EXPECT_EQ(f.pages->Color(), clWindow);
}

TEST(XPPageControl, TabsAreDrawnFlatAtEachLook) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    // Declared before f, so the look stays in force until the form has been destroyed.
    TLook look(level);
    TPagesForm f;
    f.pages->SetActivePage(f.sheets[1]);
    auto b = f.Render();
    controls_test::WritePng(*b, "xppagecontrol_look" + std::to_string(level) + ".png");
    // Turns a point in the page control into a point in the bitmap, as the control sits at (10,
    // 10) on the form.
    auto at = [&](TPoint p) { return PixelAt(*b, 10 + p.x, 10 + p.y); };
    auto middle = [&](int i) {
      const TRect r = f.pages->TabRect(i);
      return TPoint{r.left + (r.right - r.left) / 2 - 12, r.top + 3};
    };
    EXPECT_EQ(at(middle(1)), RGB(255, 255, 255)) << "selected";
    EXPECT_EQ(at(middle(0)), RGB(212, 208, 200));
    EXPECT_EQ(at(middle(2)), RGB(212, 208, 200));
    // Black outlines along the top edges; the selected tab opens onto its page.
    const TRect second = f.pages->TabRect(1);
    EXPECT_EQ(at({middle(0).x, 0}), RGB(0, 0, 0));
    EXPECT_EQ(at({(second.left + second.right) / 2, 0}), RGB(0, 0, 0));
    // A rectangle's bottom is the first row below the tab, so this row is where the tabs meet the
    // page. It is white under the selected tab, face-coloured under another one, and shows the
    // base line at x = 380, beyond the tabs.
    EXPECT_EQ(at({(second.left + second.right) / 2, second.bottom}), RGB(255, 255, 255));
    EXPECT_EQ(at({380, second.bottom}), GetSysColor(COLOR_BTNSHADOW)) << "the base line";
    EXPECT_EQ(at({middle(0).x, second.bottom}), RGB(212, 208, 200)) << "every tab opens onto the page";
  }
}
}  // namespace xp_tabs_tests
