// The theme services over the layer's visual styles: when they are enabled,
// what they draw and answer for the edit, and their renewal on a switch.
#include <gtest/gtest.h>
#include "ExtCtrls.h"
#include "Forms.h"
#include "Themes.h"
#include "VclTestSupport.h"
#include "WinLook.h"

namespace vcl_theme_tests {
// The look of one test, the classic one again afterwards.
struct TLook {
  explicit TLook(int level) { SetSystemLook(level); }
  // A failed ASSERT returns from the test at once; the destructor still puts the classic look back
  // on that path.
  ~TLook() { SetSystemLook(0); }
};

// A bitmap's canvas in one colour.
struct TPaper {
  TBitmap bitmap;
  // Fuchsia marks the pixels that nobody has painted, and later checks rely on finding it there.
  // Depth and size are set before the fill so that it covers the final image.
  TPaper(int w, int h) {
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(w, h);
    bitmap.Canvas()->Brush()->SetColor(clFuchsia);
    bitmap.Canvas()->FillRect(Rect(0, 0, w, h));
  }
  HDC Dc() { return bitmap.Canvas()->Handle(); }
  TColor At(int x, int y) { return TColor(bitmap.Canvas()->Pixels(x, y)); }
};

TThemedElementDetails Edit(TThemedEditText state) { return TThemeServices::GetElementDetails(state); }

TEST(ThemeServices, EnabledOnlyWithVisualStylesOnASystemThatHasThem) {
  // Only level 2 both has the styles and uses them. The theme handle and the colour query are
  // expected to follow enabled, not available: at level 0 there is no handle and GetColor fails.
  struct {
    int level;
    bool available, enabled;
  } cases[] = {{0, true, false}, {1, false, false}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    TLook look(c.level);
    EXPECT_EQ(ThemeServices().ThemesAvailable(), c.available);
    EXPECT_EQ(ThemeServices().ThemesEnabled(), c.enabled);
    EXPECT_EQ(ThemeServices().Theme(TThemedElement::teEdit) != 0, c.enabled);
    TColor fill = clNone;
    EXPECT_EQ(ThemeServices().GetColor(Edit(TThemedEditText::Normal), TMT_FILLCOLOR, fill), c.enabled);
  }
  // Visual styles on a system without them (5.0) stay unused.
  TLook look(1);
  SetVisualStyles(1);
  EXPECT_FALSE(ThemeServices().ThemesEnabled());
}

TEST(ThemeServices, DrawTheEditInItsStatesColoursWithinItsContent) {
  TLook look(2);
  TThemeServices& themes = ThemeServices();
  TColor normal = clNone, disabled = clNone, readOnly = clNone, text = clNone;
  // The colours are compared below, so the test stops here if one is missing rather than go on
  // with clNone.
  ASSERT_TRUE(themes.GetColor(Edit(TThemedEditText::Normal), TMT_FILLCOLOR, normal));
  ASSERT_TRUE(themes.GetColor(Edit(TThemedEditText::Disabled), TMT_FILLCOLOR, disabled));
  ASSERT_TRUE(themes.GetColor(Edit(TThemedEditText::ReadOnly), TMT_FILLCOLOR, readOnly));
  ASSERT_TRUE(themes.GetColor(Edit(TThemedEditText::Disabled), TMT_TEXTCOLOR, text));
  EXPECT_NE(disabled, normal);
  EXPECT_NE(readOnly, normal);
  TColor none;
  EXPECT_FALSE(themes.GetColor(Edit(TThemedEditText::Normal), 3899, none));

  TPaper paper(60, 20);
  // The bounds lie 2 pixels inside the paper, so fuchsia left at (1, 1) shows that the drawing did
  // not spill over them.
  const TRect bounds = Rect(2, 2, 58, 18);
  themes.DrawElement(paper.Dc(), Edit(TThemedEditText::Disabled), bounds);
  const TRect content = themes.ContentRect(paper.Dc(), Edit(TThemedEditText::Disabled), bounds);
  EXPECT_GT(content.left, bounds.left);
  EXPECT_LT(content.bottom, bounds.bottom);
  EXPECT_EQ(paper.At(content.left, content.top), disabled);
  // Right and bottom are exclusive, so the last pixel of the content is one less in both
  // directions.
  EXPECT_EQ(paper.At(content.right - 1, content.bottom - 1), disabled);
  EXPECT_EQ(paper.At(1, 1), clFuchsia);
  const TRect extent = themes.TextExtent(paper.Dc(), Edit(TThemedEditText::Disabled), u"Wide", DT_SINGLELINE);
  EXPECT_GT(extent.right - extent.left, 10);
  themes.DrawText(paper.Dc(), Edit(TThemedEditText::Disabled), u"Wide", content, DT_SINGLELINE | DT_VCENTER);
  bool inked = false;
  // Row 10 is the middle of the bounds, 2 to 18, and the text is centred vertically. One pixel in
  // the exact text colour is enough.
  for (int x = content.left; x < content.right; ++x) inked |= paper.At(x, 10) == text;
  EXPECT_TRUE(inked);
  SIZE size{};
  EXPECT_TRUE(themes.GetPartSize(Edit(TThemedEditText::Normal), TS_TRUE, size, &bounds));
  // The width of the bounds passed in, 58 - 2.
  EXPECT_EQ(size.cx, 56);
}

TEST(ThemeServices, SwitchingClosesTheOpenThemesAndTellsTheModule) {
  TLook look(2);
  TThemeServices& themes = ThemeServices();
  int told = 0;
  themes.OnThemeChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &themes);
    ++told;
  };
  // The handle is kept so that it can be tried again after the switch: closing it must then fail,
  // because the services have already done so.
  const HTHEME before = themes.Theme(TThemedElement::teEdit);
  ASSERT_NE(before, 0u);
  SetVisualStyles(0);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(CloseThemeData(before), E_HANDLE);  // the services closed it
  EXPECT_EQ(themes.Theme(TThemedElement::teEdit), 0u);
  SetVisualStyles(1);
  EXPECT_EQ(told, 2);
  EXPECT_NE(themes.Theme(TThemedElement::teEdit), 0u);
  // The services live on after this test, while the handler refers to its local counter, so it
  // must be taken off before the test returns.
  themes.OnThemeChange = nullptr;
}

// The parent under a panel: its erased background and what it paints.
TEST(ThemeServices, ParentBackgroundIsWhatTheFormShowsUnderTheControl) {
  TVirtualTime time;
  TLook look(2);
  auto* form = new TForm(nullptr);
  form->SetClientSize(100, 80);
  form->SetColor(clRed);
  // The form is red with a blue square over 20 to 29 in both directions, so background and
  // painting can be told apart.
  form->OnPaint = [form](TObject*) {
    form->Canvas()->Brush()->SetColor(clBlue);
    form->Canvas()->FillRect(Rect(20, 20, 30, 30));
  };
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 40, 40);
  form->Show();
  Pump();
  TPaper paper(40, 40);
  // The panel sits at (10, 10), so paper pixel (x, y) is the form's (x + 10, y + 10). The blue
  // square therefore lands on 10 to 19: (15, 15) is blue, while (2, 2) and (25, 25) stay red.
  ThemeServices().DrawParentBackground(panel->Handle(), paper.Dc(), nullptr, false);
  EXPECT_EQ(paper.At(2, 2), clRed);
  EXPECT_EQ(paper.At(15, 15), clBlue);  // the form's (25, 25)
  EXPECT_EQ(paper.At(25, 25), clRed);
  TPaper untouched(40, 40);
  const TThemedElementDetails opaque = Edit(TThemedEditText::Normal);
  // Given the edit's details and true as the last argument, the call draws nothing, and the paper
  // keeps its fuchsia.
  ThemeServices().DrawParentBackground(panel->Handle(), untouched.Dc(), &opaque, true);
  EXPECT_EQ(untouched.At(2, 2), clFuchsia);
  // The form owns the panel and frees it too.
  delete form;
}
}  // namespace vcl_theme_tests
