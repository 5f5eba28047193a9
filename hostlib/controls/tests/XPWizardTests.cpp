// The wizard frame: its parts and button places after its loading end, the
// band and picture by page, the order of a step's events, the Finish rule,
// Return and Escape, and references to components owned elsewhere.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "WinXPButtons.h"
#include "XPPanels.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace xp_wizard_tests {
namespace {
// Builds a five-page wizard frame in code and checks its layout, its steps and its handling of
// keys. TWizardForm sets the parts between BeginLoading and Loaded, as a form being read would,
// and then attaches handlers that each add a word to one log. Comparing that log as a whole checks
// the order of the events and the absence of others at once. The tests reach their starting page
// through SetCurrentPage, which writes nothing to the log, and then step by button, key or code.
void Pump() { Application().ProcessMessages(); }
using W = TXPWizard;

// A wizard form as the wizard libraries make theirs: a 500 x 360 frame with
// five pages, both caption flags off and five 214 x 74 pictures.
struct TWizardForm {
  TForm* form = new TForm(nullptr);
  TXPWizard* wizard = new TXPWizard(form);
  TXPPageControl* pages = new TXPPageControl(form);
  TImageList* images = new TImageList(form);
  TEdit* edit = nullptr;
  std::string log;
  explicit TWizardForm(bool withImages = true) {
    form->SetClientSize(500, 360);
    // Loaded closes this stretch, after the parent, pages, pictures and captions are all in place.
    // The button places are checked only after it.
    wizard->BeginLoading();
    wizard->SetParent(form);
    wizard->SetAlign(alClient);
    pages->SetParent(form);
    for (int i = 0; i < 5; ++i) {
      auto* sheet = new TXPTabSheet(form);
      sheet->SetCaption("Step " + std::to_string(i));
      sheet->SetPageControl(pages);
    }
    // Sits on page 1, so a test has to show that page before it makes the edit the active control.
    edit = new TEdit(form);
    edit->SetParent(pages->Pages(1));
    images->SetSize(214, 74);
    if (withImages) {
      // One bitmap of 1070 x 74 holds the five pictures side by side, and the list cuts it by its
      // own picture width. Picture 2 is RGB(80, 140, 100), so a colour alone tells which picture
      // is shown.
      TBitmap strip;
      strip.SetSize(214 * 5, 74);
      for (int i = 0; i < 5; ++i) {
        strip.Canvas()->Brush()->SetColor(TColor(RGB(40 * i, 200 - 30 * i, 100)));
        strip.Canvas()->FillRect(Rect(214 * i, 0, 214 * (i + 1), 74));
      }
      images->Add(&strip, nullptr);
    }
    wizard->SetCaptionOnFirstPage(false);
    wizard->SetCaptionOnLastPage(false);
    wizard->SetPageControl(pages);
    wizard->SetCaptionImages(images);
    for (int i = 0; i < 5; ++i) wizard->PageCaptions()->Add("Caption " + std::to_string(i));
    wizard->Loaded();
    // Attached after Loaded, so the log holds nothing from the building of the frame.
    wizard->OnNextClick = [this](TObject*) { log += "next "; };
    wizard->OnBackClick = [this](TObject*) { log += "back "; };
    wizard->OnCancelClick = [this](TObject*) { log += "cancel "; };
    wizard->OnFinshClick = [this](TObject*) { log += "finish "; };
    wizard->OnPageChanging = [this](TObject*, int o, int& n) {
      log += "changing(" + std::to_string(o) + "," + std::to_string(n) + ") ";
    };
    wizard->OnPageChanged = [this](TObject*, int o, int n) {
      log += "changed(" + std::to_string(o) + "," + std::to_string(n) + ") ";
    };
    form->Show();
    Pump();
  }
  // The form owns the frame, the pages and the pictures; a test may delete one of them earlier on
  // its own.
  ~TWizardForm() { delete form; }
  COLORREF PictureColour() { return controls_test::PixelAt(*wizard->CaptionPicture()->Picture()->Bitmap(), 5, 5); }
};
}  // namespace

TEST(XPWizard, AfterLoadingTheButtonsSitInTheBarAndThePagesInTheHost) {
  TWizardForm f;
  EXPECT_EQ(f.wizard->Width(), 500);
  // In the order of the button enumeration. With 75 pixels each, the second ends at 332 where the
  // third begins, and the last ends at 492, eight short of the frame's 500.
  const int lefts[] = {173, 257, 332, 417};
  for (int b = 0; b < W::wbCount; ++b) {
    TXPBitBtn* button = f.wizard->Button(W::TButton(b));
    EXPECT_EQ(button->Parent(), f.wizard->ButtonBar());
    EXPECT_EQ(button->Left(), lefts[b]) << b;
    EXPECT_EQ(button->Top(), 8);
    EXPECT_EQ(button->Width(), 75);
    EXPECT_EQ(button->Height(), 25);
  }
  // 8 above the button, 25 for the button and 8 below it.
  EXPECT_EQ(f.wizard->ButtonBar()->Height(), 41);
  EXPECT_EQ(f.wizard->Button(W::wbBack)->Caption(), "< &Back");
  EXPECT_TRUE(f.wizard->Button(W::wbFinish)->Default());
  EXPECT_EQ(f.pages->Parent(), f.wizard->PageHost());
  EXPECT_FALSE(f.pages->TabsVisible());
  EXPECT_EQ(f.pages->BorderStyle(), bsNone);
  EXPECT_EQ(f.wizard->CaptionBand()->Height(), 74) << "the pictures' height";
  EXPECT_EQ(f.wizard->CurrentPage(), 0);
}

TEST(XPWizard, TheBandShowsOnTheMiddlePagesWithTheirPictures) {
  TWizardForm f;
  const struct {
    int page;
    bool band;
    // The pictures count from the first page that has a band, so page 1 shows picture 0 and page 3
    // picture 2.
    int image;  // -1: not checked
  } cases[] = {{0, false, -1}, {1, true, 0}, {2, true, 1}, {3, true, 2}, {4, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    f.wizard->SetCurrentPage(c.page);
    EXPECT_EQ(f.wizard->CaptionBand()->Visible(), c.band);
    // The label follows the page even while the band is hidden.
    EXPECT_EQ(f.wizard->CaptionLabel()->Caption(), "Caption " + std::to_string(c.page));
    if (c.image >= 0) {
      EXPECT_EQ(f.PictureColour(), RGB(40 * c.image, 200 - 30 * c.image, 100));
    }
  }
  EXPECT_EQ(f.log, "") << "CurrentPage fires no frame event";
  f.wizard->SetCurrentPage(2);
  controls_test::TLook look(1);
  std::unique_ptr<TBitmap> b(controls_test::NewBitmap(500, 360));
  f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
  controls_test::WritePng(*b, "xpwizard_page2.png");
}

TEST(XPWizard, NextOnTheLastButOnePageStepsInOrderAndFocusesFinish) {
  TWizardForm f;
  f.wizard->SetCurrentPage(3);
  EXPECT_FALSE(f.wizard->Button(W::wbFinish)->Enabled());
  // The click's own event comes first, then the question about the new page, then the news of it.
  f.wizard->Button(W::wbNext)->Click();
  EXPECT_EQ(f.log, "next changing(3,4) changed(3,4) ");
  EXPECT_EQ(f.wizard->CurrentPage(), 4);
  EXPECT_TRUE(f.wizard->Button(W::wbFinish)->Enabled());
  EXPECT_FALSE(f.wizard->Button(W::wbNext)->Enabled());
  EXPECT_TRUE(f.wizard->Button(W::wbFinish)->Focused());
  // Beyond the last page: the click fires, the step does not.
  f.log.clear();
  // The last page has disabled the button, so it is enabled by hand to let a click through.
  f.wizard->Button(W::wbNext)->SetEnabled(true);
  f.wizard->Button(W::wbNext)->Click();
  EXPECT_EQ(f.log, "next ");
}

TEST(XPWizard, NextPageFromCodeIsTheNextButtonsStepWithoutItsClick) {
  struct {
    const char* name;
    int from;
    bool holdBack;  // OnPageChanging keeps the current page
    int page;
    std::string log;
  } cases[] = {{"a middle page", 1, false, 2, "changing(1,2) changed(1,2) "},
               {"onto the last page", 3, false, 4, "changing(3,4) changed(3,4) "},
               {"on the last page", 4, false, 4, ""},
               {"held back by the handler", 1, true, 1, "changing(1,2) "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new frame for each case, since the page, the log and a replaced handler would carry over.
    TWizardForm f;
    f.wizard->SetCurrentPage(c.from);
    if (c.holdBack)
      f.wizard->OnPageChanging = [&](TObject*, int o, int& n) {
        f.log += "changing(" + std::to_string(o) + "," + std::to_string(n) + ") ";
        // The target comes by reference. Set back to the page on view, it cancels the step, and
        // OnPageChanged stays silent.
        n = o;
      };
    f.wizard->NextPage();
    EXPECT_EQ(f.wizard->CurrentPage(), c.page);
    EXPECT_EQ(f.log, c.log);  // never "next"
    if (c.from == 3) {
      EXPECT_TRUE(f.wizard->Button(W::wbFinish)->Focused());
    }
  }
  TWizardForm f;
  delete f.pages;
  f.wizard->NextPage();  // no page control: nothing happens
  EXPECT_EQ(f.log, "");
}

TEST(XPWizard, AChangingHandlerDecidesTheTarget) {
  struct {
    // With pages 0 to 4, a target of 9 ends on 4 and -5 on 0. A target of 1 is the page already on
    // view, so nothing changes and nothing is told.
    int set;  // what the handler makes of NewPage
    int page;
    std::string changed;
  } cases[] = {{1, 1, ""}, {3, 3, "changed(1,3) "}, {9, 4, "changed(1,4) "}, {-5, 0, "changed(1,0) "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    TWizardForm f;
    f.wizard->SetCurrentPage(1);
    // Replaces the logging handler, which is why the log has no "changing" here.
    f.wizard->OnPageChanging = [&](TObject*, int, int& n) { n = c.set; };
    // Without the handler this would go from page 1 to page 2.
    f.wizard->StepPage(1);
    EXPECT_EQ(f.wizard->CurrentPage(), c.page);
    EXPECT_EQ(f.log, c.changed) << "OnPageChanged hears the page shown";
  }
}

TEST(XPWizard, ReturnAndEscape) {
  TWizardForm f;
  f.wizard->SetCurrentPage(1);
  f.form->SetActiveControl(f.edit);
  // The result 1 says that the frame has taken the key, even where it clicks nothing. Finish is
  // the default button, yet Return in the edit does not reach it.
  EXPECT_EQ(f.wizard->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
  EXPECT_EQ(f.log, "") << "Return in an edit clicks nothing";
  f.wizard->Button(W::wbBack)->SetFocus();
  EXPECT_EQ(f.wizard->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
  EXPECT_EQ(f.log, "back changing(1,0) changed(1,0) ");
  f.log.clear();
  f.wizard->CancelAllowed = false;
  // CancelAllowed is a plain field; setting it has no effect on the button until UpdateState is
  // called.
  f.wizard->UpdateState();
  EXPECT_EQ(f.wizard->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
  // Escape is still taken while cancelling is not allowed, but no event follows.
  EXPECT_EQ(f.log, "");
  f.wizard->CancelAllowed = true;
  f.wizard->UpdateState();
  EXPECT_EQ(f.wizard->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
  EXPECT_EQ(f.log, "cancel ");
  // With a modifier the frame keeps the key from its controls.
  EXPECT_EQ(f.wizard->Perform(CM_DIALOGKEY, VK_TAB, LPARAM(ssCtrl)), 0);
  // Ctrl+Tab has not turned the page either.
  EXPECT_EQ(f.wizard->CurrentPage(), 0);
}

TEST(XPWizard, TheFinishRuleAndNoPageControl) {
  TWizardForm f;
  // By itself the frame enables Finish on the last page; this handler's answer overrides that on
  // any page.
  f.wizard->OnFinishedEnabled = [](TObject*, bool& enabled) { enabled = true; };
  f.wizard->SetCurrentPage(1);
  EXPECT_TRUE(f.wizard->Button(W::wbFinish)->Enabled());
  // Freed elsewhere, the page control leaves no reference behind.
  delete f.pages;
  EXPECT_EQ(f.wizard->PageControl(), nullptr);
  // Without a page control there is no current page, and the label falls back to its default text.
  EXPECT_EQ(f.wizard->CurrentPage(), -1);
  EXPECT_EQ(f.wizard->CaptionLabel()->Caption(), "Page Caption");
  EXPECT_FALSE(f.wizard->Button(W::wbNext)->Enabled());
  // Must do nothing and not fail without pages; the same goes for UpdateState below without
  // pictures.
  f.wizard->StepPage(1);
  delete f.images;
  EXPECT_EQ(f.wizard->CaptionImages(), nullptr);
  f.wizard->UpdateState();
}
TEST(XPWizard, ShownItGivesNextTheFocus) {
  TWizardForm f;
  EXPECT_TRUE(f.wizard->Button(W::wbNext)->Focused()) << "before the form's first tab stop";
  // Each time it comes into view again.
  f.wizard->Button(W::wbCancel)->SetFocus();
  f.form->Hide();
  Pump();
  f.form->Show();
  Pump();
  EXPECT_TRUE(f.wizard->Button(W::wbNext)->Focused());
  EXPECT_EQ(f.wizard->Button(W::wbNext)->Left(), 332);
}

namespace {
// What the form's window shows of the caption band (its surface, as the
// display reads it), one row through the middle of the band.
std::vector<uint32_t> BandRowOnScreen(TWizardForm& f) {
  HWND h = f.form->Handle();
  RECT outer;
  GetWindowRect(h, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, so row y begins at y x width. At 32
  // bits a pixel the rows need no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // This context covers the whole window with its frame, the same area as the window rectangle
  // that gives the bitmap its size.
  HDC mem = CreateCompatibleDC(0), from = GetDCEx(h, 0, DCX_WINDOW | DCX_CACHE);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, width, height, from, 0, 0, SRCCOPY);
  ReleaseDC(h, from);
  TXPExtPanel* band = f.wizard->CaptionBand();
  POINT at{0, band->Height() / 2};
  ClientToScreen(band->Handle(), &at);
  // From the band's own coordinates to the screen, then back by the window's corner, which is
  // pixel 0, 0 of the bitmap.
  const uint32_t* row = static_cast<uint32_t*>(bits) + size_t(at.y - outer.top) * size_t(width) + (at.x - outer.left);
  // Copied before the bitmap is deleted, because its memory goes with it.
  std::vector<uint32_t> pixels(row, row + band->Width());
  // The top byte of a pixel is no colour and may differ between two copies, so it is cleared
  // before comparing.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  // A bitmap has to be out of its device context before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return pixels;
}
}  // namespace

// A change of the frame's own state repaints the frame; the band's parts
// (the left strip, the caption text, the picture) stay as they were drawn.
TEST(XPWizard, TheFramesOwnRepaintLeavesTheBandsPartsDrawn) {
  TWizardForm f;
  // An offset of 8 gives the left strip its width, pixels 0 to 7 of the band.
  f.wizard->SetCaptionTextOffset(8);
  f.wizard->SetCurrentPage(1);
  Pump();
  const std::vector<uint32_t> drawn = BandRowOnScreen(f);
  // A row of the expected width also rules out that two empty rows are compared below.
  ASSERT_EQ(drawn.size(), 498u);
  // The changes are made one after another on the same frame, and each result is compared with the
  // first drawing.
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {{"a button's caption", [&] { f.wizard->SetButtonCaption(W::wbNext, "&Onward >"); }},
                 {"disabled and enabled",
                  [&] {
                    f.wizard->SetEnabled(false);
                    // Pumped in between so that the disabled state is really painted before it is
                    // taken back.
                    Pump();
                    f.wizard->SetEnabled(true);
                  }},
                 {"invalidated", [&] { f.wizard->Invalidate(); }}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    c.make();
    Pump();
    const std::vector<uint32_t> shown = BandRowOnScreen(f);
    ASSERT_EQ(shown.size(), drawn.size());
    for (size_t x = 0; x < drawn.size(); ++x)
      ASSERT_EQ(shown[x], drawn[x]) << "at x = " << x << " of the band (the strip is 0 to 7)";
  }
}
}  // namespace xp_wizard_tests
