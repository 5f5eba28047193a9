// The themed page controls' shared artwork: loaded once on first use, of
// the sizes the nine-grid drawing expects, and freed at unload; and the
// themed page control: tab sizes and parts, visible and internal indexes,
// the loading index, its caption list of pages, and its looks.
#include <gtest/gtest.h>
#include <memory>
#include "ControlsTestSupport.h"
#include "FormStreams.h"
#include "Forms.h"
#include "SmoothText.h"
#include "StdCtrls.h"
#include "WinInject.h"
#include "WinThemes.h"
#include "XPPageControl.h"

namespace xp_page_control_tests {
namespace {
using D = TThemePageControlData;
// A pixel of an image counted from its top row: B, G, R, A premultiplied.
const uint8_t* PixelAt(const TAlphaImage& image, int x, int y) {
  // Rows are stored from the bottom up, four bytes to a pixel. In an image 18 wide and 90 high,
  // the top left pixel starts at byte 89 * 18 * 4 = 6408.
  return image.Bits() + (size_t(image.Height() - 1 - y) * size_t(image.Width()) + size_t(x)) * 4;
}
}  // namespace

TEST(ThemePageControlData, TheImagesLoadOnceWithTheirSizes) {
  // An earlier test may have loaded the images already, so they are freed to start from a known
  // state.
  D::Free();
  EXPECT_FALSE(D::Loaded());
  D& data = D::Instance();
  EXPECT_TRUE(D::Loaded());
  // A second call must answer the same object and not load the images again.
  EXPECT_EQ(&D::Instance(), &data);
  // The tab images hold five states stacked in one column: 90 rows, 18 for each.
  const struct {
    D::TImage image;
    int width, height;
  } cases[] = {{D::tiPaneEdge, 48, 48},
               {D::tiTabItemTop, 18, 90},
               {D::tiTabItemTopLeft, 18, 90},
               {D::tiTabItemTopRight, 18, 90},
               {D::tiTabItemTopBoth, 18, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    const TAlphaImage& image = data.Image(c.image);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
  }
  // The reference taken above must not be used after this, so the last check asks for the instance
  // anew.
  D::Free();
  EXPECT_FALSE(D::Loaded());
  EXPECT_FALSE(D::Instance().Image(D::tiPaneEdge).Empty()) << "loaded again after a free";
}

TEST(ThemePageControlData, TabCellsOpenAtTheBottomAndTheEdgeVariantsCloseTheirSide) {
  const D& data = D::Instance();
  // Per image: whether the bottom-left and bottom-right pixels of a cell are rim.
  const struct {
    D::TImage image;
    bool left, right;
  } cases[] = {{D::tiTabItemTop, false, false},
               {D::tiTabItemTopLeft, true, false},
               {D::tiTabItemTopRight, false, true},
               {D::tiTabItemTopBoth, true, true}};
  for (const auto& c : cases)
    for (int state = 0; state < 5; ++state) {
      SCOPED_TRACE(std::to_string(c.image) + "/" + std::to_string(state));
      const TAlphaImage& image = data.Image(c.image);
      // The last row of this state's cell, where the tab meets the pane.
      const int bottom = state * D::kStateSize + D::kStateSize - 1;
      EXPECT_EQ(PixelAt(image, 0, state * D::kStateSize)[3], 0) << "a round top corner";
      const uint8_t* middle = PixelAt(image, 9, bottom);
      // Five rows above the bottom, on the straight left side, the pixel is rim in each variant
      // and gives the colour to compare with.
      const uint8_t* rim = PixelAt(image, 0, bottom - 5);
      EXPECT_NE(std::vector<uint8_t>(middle, middle + 3), std::vector<uint8_t>(rim, rim + 3)) << "open at the bottom";
      auto isRim = [&](int x) {
        const uint8_t* p = PixelAt(image, x, bottom);
        // Compares blue, green and red and leaves the alpha out.
        return std::vector<uint8_t>(p, p + 3) == std::vector<uint8_t>(rim, rim + 3);
      };
      EXPECT_EQ(isRim(0), c.left);
      // The cells are 18 pixels wide, so 17 is the rightmost column.
      EXPECT_EQ(isRim(17), c.right);
    }
}

namespace {
void Pump() { Application().ProcessMessages(); }

struct TThemedForm {
  TForm* form = new TForm(nullptr);
  TWinXPPageControl* pages = new TWinXPPageControl(form);
  int changes = 0, changings = 0;
  bool allow = true;
  explicit TThemedForm(std::vector<std::string> captions = {"One", "Two", "Three"}) {
    form->SetClientSize(420, 300);
    form->SetColor(clBtnFace);
    pages->SetParent(form);
    pages->SetBounds(10, 10, 400, 200);
    for (const std::string& caption : captions) {
      auto* sheet = new TWinXPTabSheet(form);
      sheet->SetCaption(caption);
      // Joining the page control makes the sheet a page. The sheets join in the order of the
      // captions, which gives them their indexes, while the form stays their owner.
      sheet->SetPageControl(pages);
    }
    // Set after the sheets have joined. Showing the form can still change the page, so tests that
    // count events reset both counters first.
    pages->OnChange = [this](TObject*) { ++changes; };
    pages->OnChanging = [this](TObject*, bool& a) {
      ++changings;
      // A test refuses a change of page by clearing allow.
      a = allow;
    };
    form->Show();
    Pump();
  }
  // The form owns the page control and the sheets, so this frees them too.
  ~TThemedForm() { delete form; }
  std::unique_ptr<TBitmap> Render() {
    Pump();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(form->ClientWidth(), form->ClientHeight()));
    // The bitmap has the size of the client area, so the page control's corner is at (10, 10) in
    // it.
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    return b;
  }
};
}  // namespace

TEST(WinXPPageControl, TabsAreAtLeast42WideAndTakeTheirPartByNeighbours) {
  TThemedForm f({"A", "Second page", "C"});
  EXPECT_EQ(f.pages->TabWidth(0), 42) << "a short caption";
  EXPECT_GT(f.pages->TabWidth(1), 42);
  // Smooth captions are measured by the smooth text.
  f.pages->SetSmoothDraw(true);
  SIZE smooth{};
  // The large rectangle and kEllipsisNone keep the text from being cut, so its full width is
  // measured.
  MeasureXPText(f.pages->Canvas(), Rect(0, 0, 10000, 10000), u"Second page", smooth, kEllipsisNone, kTextSmooth,
                f.pages->Font());
  // The text gets 12 pixels of room, and the result is at least 42: a text of 25 gives 37 and is
  // raised to 42, one of 60 gives 72.
  EXPECT_EQ(f.pages->TabWidth(1), std::max<int>(smooth.cx + 12, 42));
  f.pages->SetSmoothDraw(false);
  // The first tab takes the left edge part, the last the right edge part, and those between take
  // the plain one.
  EXPECT_EQ(f.pages->TabPart(0), TABP_TOPTABITEMLEFTEDGE);
  EXPECT_EQ(f.pages->TabPart(1), TABP_TOPTABITEM);
  EXPECT_EQ(f.pages->TabPart(2), TABP_TOPTABITEMRIGHTEDGE);
  // With both neighbours hidden, the middle tab is first and last at once. Hidden tabs do not
  // count as neighbours and take no width.
  f.pages->Pages(0)->SetTabVisible(false);
  f.pages->Pages(2)->SetTabVisible(false);
  EXPECT_EQ(f.pages->TabPart(1), TABP_TOPTABITEMBOTHEDGE) << "a lone visible tab";
  EXPECT_EQ(f.pages->TabWidth(0), 0);
}

TEST(WinXPPageControl, TabIndexCountsVisibleTabsOnly) {
  TThemedForm f;
  EXPECT_EQ(f.pages->ActivePage(), f.pages->Pages(0)) << "the first tab is selected when none is";
  f.pages->Pages(1)->SetTabVisible(false);
  f.changes = f.changings = 0;
  // With page 1 hidden, the visible tabs are pages 0 and 2. Visible index 1 is therefore page 2,
  // whose internal index is 2.
  f.pages->SetTabIndex(1);
  EXPECT_EQ(f.pages->ActivePage(), f.pages->Pages(2));
  EXPECT_EQ(f.pages->InternalTabIndex(), 2);
  EXPECT_EQ(f.pages->TabIndex(), 1);
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.changings, 1);
  // A refusal keeps the page.
  f.allow = false;
  // OnChanging now answers no, so the active page must stay as it was.
  f.pages->SetTabIndex(0);
  EXPECT_EQ(f.pages->ActivePage(), f.pages->Pages(2));
  // Hiding the active page's tab keeps it active.
  f.allow = true;
  f.pages->Pages(2)->SetTabVisible(false);
  EXPECT_EQ(f.pages->ActivePage(), f.pages->Pages(2));
  // Ctrl+Tab steps over hidden tabs.
  f.pages->Pages(2)->SetTabVisible(true);
  f.pages->SetFocus();
  Pump();
  // From the last page the step goes round to the first. Page 1 is hidden and cannot be the
  // answer.
  InjectKeyStroke(VK_TAB, MK_CONTROL);
  Pump();
  EXPECT_EQ(f.pages->ActivePage(), f.pages->Pages(0));
}

TEST(WinXPPageControl, AClickOnATabAsksOnceAndChangesOnce) {
  TThemedForm f;
  f.changes = f.changings = 0;
  // The middle of the tab is clicked, away from edges it may share with its neighbours.
  const TRect r = f.pages->TabRect(2);
  InjectClick(f.pages->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Pump();
  EXPECT_EQ(f.pages->ActivePage(), f.pages->Pages(2));
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.changings, 1);
  EXPECT_TRUE(f.pages->Focused());
}

TEST(WinXPPageControl, ActivePageSetWhileLoadingFiresNothing) {
  TThemedForm f;
  f.changes = f.changings = 0;
  // While loading, a page set is kept until Loaded applies it, so neither event is fired.
  f.pages->BeginLoading();
  f.pages->SetActivePage(f.pages->Pages(1));
  f.pages->SetActivePage(f.pages->Pages(2));  // only the first value counts
  f.pages->Loaded();
  EXPECT_EQ(f.pages->ActivePage(), f.pages->Pages(1));
  EXPECT_EQ(f.pages->InternalTabIndex(), 1);
  EXPECT_EQ(f.changes + f.changings, 0);
  // After Loaded, a change asks and reports as usual.
  f.pages->SetTabIndex(2);
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.changings, 1);
}

TEST(WinXPPageControl, APageShowsTheImageOfItsOwnImageIndex) {
  TThemedForm f;
  auto* images = new TImageList(f.form);
  images->SetSize(16, 16);
  TBitmap strip;
  // Twice the list's image width, so one Add makes the images 0 and 1.
  strip.SetSize(32, 16);
  images->Add(&strip, nullptr);
  ASSERT_EQ(images->Count(), 2);
  const int plain = f.pages->TabWidth(2);
  f.pages->SetImages(images);
  f.pages->Pages(2)->SetImageIndex(1);
  // The image takes its 16 pixels and 2 more of room beside the caption.
  EXPECT_EQ(f.pages->TabWidth(2), plain + 16 + 2);
  f.pages->Pages(2)->SetImageIndex(2);  // one past the list: no image, no room
  EXPECT_EQ(f.pages->TabWidth(2), plain);
}

TEST(WinXPPageControl, ThePagesAreItsCaptionList) {
  TThemedForm f;
  TStrings* tabs = f.pages->Tabs();
  EXPECT_EQ(tabs->Text(), "One\nTwo\nThree\n");
  // Inserting a string makes a new sheet at that index. It gets the page control's owner, the
  // form, as its own owner.
  tabs->Insert(1, "New");
  ASSERT_EQ(f.pages->PageCount(), 4);
  EXPECT_EQ(f.pages->Pages(1)->Caption(), "New");
  EXPECT_EQ(f.pages->Pages(1)->Owner(), f.form);
  // The pages were One, New, Two, Three. New goes from 1 to 3 and the two after it move up.
  tabs->Move(1, 3);
  EXPECT_EQ(tabs->Text(), "One\nTwo\nThree\nNew\n");
  tabs->Delete(3);
  EXPECT_EQ(f.pages->PageCount(), 3);
  // Clearing the strings removes the pages themselves, so there is no active page left.
  tabs->Clear();
  EXPECT_EQ(f.pages->PageCount(), 0);
  EXPECT_EQ(f.pages->ActivePage(), nullptr);
  EXPECT_EQ(f.pages->StripRect().bottom - f.pages->StripRect().top, 2) << "no tabs: a 2-pixel strip";
}

TEST(WinXPPageControl, OnlyItsSheetsGoIntoIt) {
  TThemedForm f;
  auto* edit = new TEdit(f.form);
  // The refused edit still belongs to the form, which frees it.
  EXPECT_THROW(edit->SetParent(f.pages), Exception);
  auto* sheet = new TWinXPTabSheet(f.form);
  // The message is compared too, so the exception is caught by hand. ADD_FAILURE reports the case
  // where none comes.
  try {
    sheet->SetParent(f.form);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TWinXPTabSheet can be inserted only in TWinXPPageControl.");
  }
}

TEST(WinXPPageControl, ThePaneAndTabsFollowTheLook) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    controls_test::TLook look(level);
    TThemedForm f;
    f.pages->SetTabIndex(1);
    auto b = f.Render();
    controls_test::WritePng(*b, "winxppagecontrol_look" + std::to_string(level) + ".png");
    const TRect pane = f.pages->PaneRect();
    // Takes a point in the page control's coordinates. It sits at (10, 10) on the form, hence the
    // offsets.
    auto at = [&](int x, int y) { return controls_test::PixelAt(*b, 10 + x, 10 + y); };
    const int midX = (pane.left + pane.right) / 2, midY = (pane.top + pane.bottom) / 2;
    const TRect selected = f.pages->TabRect(1);
    if (level == 0) {
      EXPECT_EQ(at(pane.right - 1, pane.bottom - 1), GetSysColor(COLOR_3DDKSHADOW)) << "raised";
      EXPECT_EQ(at(midX, midY), GetSysColor(COLOR_BTNFACE));
    } else if (level == 1) {
      EXPECT_EQ(at(pane.right - 1, pane.bottom - 1), RGB(145, 155, 156)) << "the frame image's rim";
      // Three steps of 12 below the pane's RGB(252, 252, 254), which makes RGB(216, 216, 218).
      EXPECT_EQ(at(midX, pane.bottom - 2), RGB(252 - 12 * 3, 252 - 12 * 3, 254 - 12 * 3)) << "its soft shadow";
      EXPECT_EQ(at((selected.left + selected.right) / 2, selected.top), RGB(230, 139, 44))
          << "the selected cell's band";
    } else {
      EXPECT_EQ(at(pane.right - 1, pane.bottom - 1), RGB(145, 155, 156)) << "the stand-in's pane";
      EXPECT_EQ(at(midX, midY), RGB(252, 252, 254));
      // The topmost pixel row in the middle of the selected tab, clear of its round corners.
      EXPECT_EQ(at((selected.left + selected.right) / 2, selected.top), RGB(230, 139, 44)) << "the selected part";
    }
  }
}

TEST(WinXPPageControl, BottomTabsAreDrawnTurned) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    controls_test::TLook look(level);
    TThemedForm f;
    f.pages->SetTabPosition(tpBottom);
    f.pages->SetTabIndex(1);
    auto b = f.Render();
    controls_test::WritePng(*b, "winxppagecontrol_bottom_look" + std::to_string(level) + ".png");
    const TRect strip = f.pages->StripRect(), pane = f.pages->PaneRect(), selected = f.pages->TabRect(1);
    // The control is 200 high, so the strip ends at its lower edge and the pane has to end above
    // it.
    EXPECT_EQ(strip.bottom, 200);
    EXPECT_LT(pane.bottom, strip.bottom);
    EXPECT_EQ(selected.bottom, strip.bottom);
    // The band that tops a top tab runs along the bottom.
    EXPECT_EQ(controls_test::PixelAt(*b, 10 + (selected.left + selected.right) / 2, 10 + selected.bottom - 1),
              RGB(230, 139, 44));
    // The pages align to the pane less 4 on every side.
    const TRect page = f.pages->ActivePage()->BoundsRect();
    EXPECT_EQ(page.left, pane.left + 4);
    EXPECT_EQ(page.bottom, pane.bottom - 4);
  }
}

TEST(WinXPPageControl, APagePlacedWhileLoadingMakesTheWindow) {
  TForm form(nullptr);
  auto* pages = new TWinXPPageControl(&form);
  pages->SetParent(&form);
  // Loading begins before the sheet is placed, since the test is about a page joining in that
  // state.
  pages->BeginLoading();
  auto* sheet = new TWinXPTabSheet(&form);
  sheet->SetPageControl(pages);
  EXPECT_TRUE(pages->HandleAllocated()) << "the form is not shown yet";
  pages->Loaded();
  // One not placed yet cannot have a window: it gets it when it is.
  TWinXPPageControl loose(nullptr);
  loose.BeginLoading();
  auto* other = new TWinXPTabSheet(&form);
  EXPECT_NO_THROW(other->SetPageControl(&loose));
  EXPECT_FALSE(loose.HandleAllocated());
  // loose is a local and dies before the form, which owns this sheet. The sheet is taken out and
  // deleted first, so that neither is left holding on to the other.
  other->SetPageControl(nullptr);
  delete other;
  loose.Loaded();
}

TEST(WinXPPageControl, ItWritesItsPagesFirstInPageOrder) {
  // The reader creates components by class name, so the page control's classes must be registered
  // before the form is read back.
  RegisterXPPageControlFormClasses();
  TForm form(nullptr);
  form.SetName("Holder");
  auto* pages = new TWinXPPageControl(&form);
  pages->SetName("Pages");
  pages->SetParent(&form);
  for (const char* name : {"First", "Second", "Third"}) {
    auto* sheet = new TWinXPTabSheet(&form);
    sheet->SetName(name);
    sheet->SetPageControl(pages);
  }
  auto* edit = new TEdit(&form);
  edit->SetName("Field");
  // Page 1 is "Second" at this point. After the reordering below it is page 2, where the edit is
  // looked for at the end.
  edit->SetParent(pages->Pages(1));
  // "Third" moves to the front, which gives the page order Third, First, Second.
  pages->Pages(2)->SetPageIndex(0);  // page order now differs from the order of the children
  std::vector<std::string> written;
  // Collects the names in the order in which the children would be written.
  pages->GetChildren([&](TComponent* c) { written.push_back(c->Name()); }, &form);
  EXPECT_EQ(written, (std::vector<std::string>{"Third", "First", "Second"})) << "not its own scroller";
  // Read back, the pages keep that order and the edit its page.
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(&form);
  stream.SetPosition(0);
  TForm read(nullptr);
  ReadComponentFromStream(stream, &read);
  auto* readPages = dynamic_cast<TWinXPPageControl*>(read.FindComponent("Pages"));
  ASSERT_NE(readPages, nullptr);
  ASSERT_EQ(readPages->PageCount(), 3);
  EXPECT_EQ(readPages->Pages(0)->Name(), "Third");
  EXPECT_EQ(readPages->Pages(2)->Name(), "Second");
  auto* readEdit = dynamic_cast<TEdit*>(read.FindComponent("Field"));
  ASSERT_NE(readEdit, nullptr);
  EXPECT_EQ(readEdit->Parent(), readPages->Pages(2));
}

// The frame's right and bottom borders are redrawn after a size change:
// the valid rectangle loses them; an unchanged size leaves the default.
TEST(WinXPPageControl, ASizeChangeRedrawsTheFramesRightAndBottomBorders) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    controls_test::TLook look(level);
    TThemedForm f;
    // The border without theme data: 3 pixels at level 0 and 4 at level 1. Level 2 replaces both
    // values below.
    int border = level == 0 ? 3 : 4, bottomBorder = border;
    if (level == 2) {
      RECT content{}, bounds{0, 0, 20, 20};
      HTHEME theme = OpenThemeData(f.pages->Handle(), u"TAB");
      ASSERT_NE(theme, HTHEME(0));
      // The theme says where the content lies inside a 20 x 20 pane. What is left at the right and
      // bottom is the border: a content right of 16 would mean 4.
      GetThemeBackgroundContentRect(theme, 0, TABP_PANE, 1, &bounds, &content);
      CloseThemeData(theme);
      border = 20 - content.right, bottomBorder = 20 - content.bottom;
    }
    auto calc = [&](int width, int height) {
      NCCALCSIZE_PARAMS p{};
      // The first rectangle is the proposed window, the third the old client area. The second
      // starts equal to the first and on return holds the part of the window that stays valid.
      p.rgrc[0] = {10, 10, 10 + width, 10 + height};
      p.rgrc[1] = p.rgrc[0];
      p.rgrc[2] = {10, 10, 410, 210};
      const LRESULT result = f.pages->Perform(WM_NCCALCSIZE, 1, LPARAM(&p));
      return std::pair(result, p.rgrc[1]);
    };
    auto [result, valid] = calc(300, 150);
    EXPECT_EQ(result, LRESULT(WVR_VALIDRECTS));
    // The window's right edge is 310. A border of 3 leaves 307 valid, one of 4 leaves 306.
    EXPECT_EQ(valid.right, 10 + 300 - border);
    EXPECT_EQ(valid.bottom, 10 + 150 - bottomBorder);
    // The control itself is still 400 wide. The pane already follows the 300 of the message.
    EXPECT_EQ(f.pages->PaneRect().right, 300) << "measured at the recorded size";
    std::tie(result, valid) = calc(300, 150);
    EXPECT_NE(result, LRESULT(WVR_VALIDRECTS)) << "the same size again";
    // With the size unchanged the rectangle comes back as it was passed in, so the borders are not
    // taken off a second time.
    EXPECT_EQ(valid.right, 310);
  }
}
}  // namespace xp_page_control_tests
