// The splitter's fill, soft bevel and grip dots; the sections panel: sizes
// from coefficients, splitter drags in each mode and style, Escape, resizing,
// visibility, insertion errors and the registry layout.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "SettingsPaths.h"
#include "StdCtrls.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinRegistry.h"
#include "XPSplit.h"

namespace xp_split_tests {
TEST(XPSplitter, FillBevelAndNotch) {
  const COLORREF face = ColorToRGB(XPColors().XPFaceColor), dot = RGB(32, 64, 64);
  const struct {
    bool transparent, beveled, notch;
    COLORREF middle, leftColumn, firstDot;
  } cases[] = {
      {false, false, false, face, face, face},
      {false, true, true, face, 0, dot},
      {true, false, true, RGB(255, 255, 255), RGB(255, 255, 255), dot},
      {true, true, false, RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetColor(clWhite);
    form->SetClientSize(100, 120);
    auto* s = new TXPSplitter(form.get());
    s->SetParent(form.get());
    s->SetAlign(alLeft);
    s->SetWidth(6);
    s->Transparent = c.transparent, s->Beveled = c.beveled, s->DrawNotch = c.notch;
    form->Show();
    Application().ProcessMessages();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(100, 120));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xpsplitter_" + std::to_string(n++) + ".png");
    // Middle column away from the dots; the dots start at (1, 42).
    EXPECT_EQ(controls_test::PixelAt(*b, 3, 10), c.middle);
    EXPECT_EQ(controls_test::PixelAt(*b, 1, 42), c.firstDot);
    if (c.leftColumn) EXPECT_EQ(controls_test::PixelAt(*b, 0, 10), c.leftColumn);
    else EXPECT_NE(controls_test::PixelAt(*b, 0, 10), face);
    // The bevel runs past the ends: the top row's middle is still the fill.
    EXPECT_EQ(controls_test::PixelAt(*b, 3, 0), c.middle);
  }
}

namespace {
// A panel read as from a form: Margin 8, three sections of 100 in a panel 326 high
// (available 300, the first splitter at y 108), on a form with a focused edit.
struct TSectionsForm {
  TForm* form = new TForm(nullptr);
  TXPCustomSectionsPanel* panel = new TXPCustomSectionsPanel(form);
  TEdit* edit = new TEdit(form);
  std::vector<TXPSection*> sections;
  explicit TSectionsForm(TXPResizeMode mode = xrmAdjacent, TResizeStyle style = rsPattern, int height = 326,
                         int count = 3) {
    form->SetClientSize(320, 700);
    edit->SetParent(form);
    edit->SetBounds(220, 0, 90, 20);
    panel->BeginLoading();
    panel->SetName("P");
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, height);
    panel->SetResizeMode(mode);
    panel->SetResizeStyle(style);
    for (int i = 0; i < count; ++i) {
      auto* s = new TXPSection(form);
      s->BeginLoading();
      s->SetParent(panel);
      s->SetBounds(0, 0, 200, 100);
      s->Loaded();
      sections.push_back(s);
    }
    panel->Loaded();
    form->Show();
    form->SetActiveControl(edit);
    Application().ProcessMessages();
  }
  ~TSectionsForm() { delete form; }
  std::vector<int> Heights() const {
    std::vector<int> h;
    for (TXPSection* s : sections) h.push_back(s->Height());
    return h;
  }
  // Presses on the splitter under section i and moves the mouse by dy.
  void Press(int i, int dy) {
    ClearInjected();
    TXPSectionSplitter* sp = sections[size_t(i)]->Splitter();
    const int x = 50, y = sp->Top() + 2;
    InjectMouseMove(panel->Handle(), x, y);
    InjectButton(VK_LBUTTON, true);
    InjectMouseMove(panel->Handle(), x, y + dy);
    Application().ProcessMessages();
  }
  void Release() {
    InjectButton(VK_LBUTTON, false);
    Application().ProcessMessages();
  }
  void Drag(int i, int dy) {
    Press(i, dy);
    Release();
  }
};
using THeights = std::vector<int>;
}  // namespace

TEST(XPSectionsPanel, ThreeSectionsShareTheAvailableHeight) {
  TSectionsForm f;
  EXPECT_EQ(f.Heights(), (THeights{100, 100, 100}));
  EXPECT_EQ(f.sections[0]->Top(), 8);
  EXPECT_EQ(f.sections[0]->Splitter()->Top(), 108);
  EXPECT_EQ(f.sections[1]->Top(), 113);
  EXPECT_EQ(f.sections[2]->Top(), 218);
  EXPECT_EQ(f.sections[0]->Left(), 8);
  EXPECT_EQ(f.sections[0]->Width(), 184);
  // The last section's splitter is hidden, the others show.
  EXPECT_TRUE(f.sections[1]->Splitter()->Visible());
  EXPECT_FALSE(f.sections[2]->Splitter()->Visible());
  // The windows were moved too, not only the controls.
  RECT r;
  GetWindowRect(f.sections[2]->Handle(), &r);
  POINT p{r.left, r.top};
  ScreenToClient(f.panel->Handle(), &p);
  EXPECT_EQ(p.y, 218);
  EXPECT_EQ(r.bottom - r.top, 100);
  // With borders: a frame in the border colour round each section, the form between them.
  for (TXPSection* s : f.sections) s->SetShowBorder(true);
  f.sections[1]->SetBorderColor(clRed);
  std::unique_ptr<TBitmap> b(controls_test::NewBitmap(320, 700));
  f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
  controls_test::WritePng(*b, "xpsections_three.png");
  const COLORREF shadow = ColorToRGB(clBtnShadow), face = ColorToRGB(f.form->Color());
  EXPECT_EQ(controls_test::PixelAt(*b, 8, 8), shadow);
  EXPECT_EQ(controls_test::PixelAt(*b, 191, 107), shadow);
  EXPECT_EQ(controls_test::PixelAt(*b, 50, 110), face);  // the transparent splitter
  EXPECT_EQ(controls_test::PixelAt(*b, 50, 113), RGB(255, 0, 0));
  EXPECT_EQ(controls_test::PixelAt(*b, 50, 60), face);
}

TEST(XPSectionsPanel, SplitterDragsInEachMode) {
  const struct {
    TXPResizeMode mode;
    int splitter, dy;
    THeights heights;
  } cases[] = {
      {xrmAdjacent, 0, 30, {130, 70, 100}},
      // The shortfall of the second below its minimum is taken from the third.
      {xrmAdjacent, 0, 80, {180, 50, 70}},
      // Upward the drag stops at the first section's top + its MinSize.
      {xrmAdjacent, 0, -80, {50, 150, 100}},
      {xrmAdjacent, 1, -30, {100, 70, 130}},
      // The last resizeable section absorbs the change.
      {xrmStandard, 0, 30, {130, 100, 70}},
      {xrmStandard, 0, 100, {150, 100, 50}},
      {xrmProportional, 0, 30, {130, 85, 85}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " splitter " << c.splitter << " by " << c.dy);
    TSectionsForm f(c.mode);
    f.Drag(c.splitter, c.dy);
    EXPECT_EQ(f.Heights(), c.heights);
    int sum = 0;
    for (int h : f.Heights()) sum += h;
    EXPECT_EQ(sum, 300);
  }
}

TEST(XPSectionsPanel, PatternWaitsForTheReleaseUpdateFollowsTheMouse) {
  {
    TSectionsForm f(xrmAdjacent, rsPattern);
    f.Press(0, 30);
    EXPECT_EQ(f.Heights(), (THeights{100, 100, 100}));
    EXPECT_TRUE(f.sections[0]->Splitter()->Dragging());
    f.Release();
    EXPECT_EQ(f.Heights(), (THeights{130, 70, 100}));
  }
  {
    TSectionsForm f(xrmAdjacent, rsUpdate);
    f.Press(0, 30);
    EXPECT_EQ(f.Heights(), (THeights{130, 70, 100}));
    // Further on from where the splitter now is.
    InjectMouseMove(f.panel->Handle(), 50, 110 + 40);
    Application().ProcessMessages();
    EXPECT_EQ(f.Heights(), (THeights{140, 60, 100}));
    f.Release();
    EXPECT_EQ(f.Heights(), (THeights{140, 60, 100}));
  }
}

TEST(XPSectionsPanel, EscapeAppliesThePositionReachedAndGivesTheKeyHandlerBack) {
  TSectionsForm f(xrmAdjacent, rsPattern);
  int editKeys = 0;
  f.edit->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++editKeys; };
  f.Press(0, 30);
  InjectKeyStroke('A');
  Application().ProcessMessages();
  EXPECT_EQ(editKeys, 1);  // other keys reach the control's own handler
  InjectKeyStroke(VK_ESCAPE);
  Application().ProcessMessages();
  EXPECT_FALSE(f.sections[0]->Splitter()->Dragging());
  EXPECT_EQ(f.Heights(), (THeights{130, 70, 100}));
  // The release after Escape changes nothing; the edit has its handler again.
  InjectMouseMove(f.panel->Handle(), 50, 170);
  f.Release();
  EXPECT_EQ(f.Heights(), (THeights{130, 70, 100}));
  InjectKeyStroke(VK_ESCAPE);
  Application().ProcessMessages();
  EXPECT_EQ(editKeys, 2);
}

// The sizing line is inverted on the panel's window across the sections'
// windows, through the locked window too: solid for rsLine, every other pixel
// for rsPattern's checker. Drawn twice it is gone.
TEST(XPSectionsPanel, TheSizingLineCrossesTheSectionsAndDrawsUnderALock) {
  const struct {
    TResizeStyle style;
    bool lock;
    int inverted;  // of two neighbouring pixels on the line
  } cases[] = {{rsLine, false, 2}, {rsPattern, false, 1}, {rsPattern, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " lock " << c.lock);
    TSectionsForm f(xrmAdjacent, c.style);
    // Down by 30 the line lies at 138 to 142, inside the second section.
    auto pixel = [&](int x, int y) {
      HDC dc = GetDCEx(f.form->Handle(), 0, DCX_CACHE);  // the children unclipped
      const COLORREF p = GetPixel(dc, x, y);
      ReleaseDC(f.form->Handle(), dc);
      return p;
    };
    const COLORREF before[2] = {pixel(50, 140), pixel(51, 140)};
    if (c.lock) {
      ASSERT_TRUE(LockWindowUpdate(f.panel->Handle()));
    }
    f.Press(0, 30);
    int inverted = 0;
    for (int i = 0; i < 2; ++i) inverted += pixel(50 + i, 140) == (before[i] ^ 0xFFFFFF);
    EXPECT_EQ(inverted, c.inverted);
    EXPECT_EQ(pixel(50, 150), before[0]) << "below the line";
    f.Release();
    if (c.lock) LockWindowUpdate(0);
    Application().ProcessMessages();
    EXPECT_EQ(pixel(50, 140), before[0]);
    EXPECT_EQ(f.Heights(), (THeights{130, 70, 100}));
  }
}

// In the designer a section without a border and the panel are outlined with
// the "XPSECTIONSPATTERN" brush; at run time neither is.
TEST(XPSectionsPanel, DesignTimeOutlinesThePanelAndBorderlessSections) {
  TSectionsForm f;
  f.sections[1]->SetShowBorder(true);
  auto render = [&](const std::string& name) {
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(320, 700));
    f.form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, name);
    return b;
  };
  // The pattern's grey and white along a top edge.
  auto outlined = [](TBitmap& b, int left, int top) {
    bool grey = false, white = false;
    for (int x = left; x < left + 8; ++x) {
      const COLORREF p = controls_test::PixelAt(b, x, top);
      grey = grey || p == RGB(128, 128, 128);
      white = white || p == RGB(255, 255, 255);
    }
    return grey && white;
  };
  auto running = render("xpsections_runtime.png");
  EXPECT_FALSE(outlined(*running, 0, 0));
  EXPECT_FALSE(outlined(*running, 8, 8));
  f.form->SetDesigning(true);
  f.panel->Invalidate();
  for (TXPSection* s : f.sections) s->Invalidate();
  auto designing = render("xpsections_designing.png");
  EXPECT_TRUE(outlined(*designing, 0, 0)) << "the panel";
  EXPECT_TRUE(outlined(*designing, 8, 8)) << "a section without a border";
  EXPECT_FALSE(outlined(*designing, 8, 113)) << "a bordered section keeps its own frame";
  EXPECT_EQ(controls_test::PixelAt(*designing, 8, 113), ColorToRGB(clBtnShadow));
  f.form->SetDesigning(false);
}

TEST(XPSectionsPanel, ExtendedPreviewPlacesEverySplitterBeforeTheRelease) {
  TSectionsForm f(xrmAdjacent, rsPattern);
  f.panel->ExtendedResize = true;
  f.Press(0, 80);
  EXPECT_EQ(f.Heights(), (THeights{100, 100, 100}));
  EXPECT_EQ(f.sections[0]->Splitter()->SplitPosition(), 188);
  EXPECT_EQ(f.sections[1]->Splitter()->SplitPosition(), 243);
  f.Release();
  EXPECT_EQ(f.Heights(), (THeights{180, 50, 70}));
}

TEST(XPSectionsPanel, ResizingKeepsTheRatios) {
  TSectionsForm f;
  f.Drag(0, 30);
  f.panel->SetHeight(626);
  EXPECT_EQ(f.Heights(), (THeights{260, 140, 200}));
  f.panel->SetHeight(326);
  EXPECT_EQ(f.Heights(), (THeights{130, 70, 100}));
}

TEST(XPSectionsPanel, FixedSectionsMinimumsAndHiding) {
  TSectionsForm f;
  // A fixed section keeps its height whatever the panel's size.
  f.sections[0]->SetResizeable(false);
  f.panel->SetHeight(426);
  EXPECT_EQ(f.Heights(), (THeights{100, 150, 150}));
  // A share below the minimum is held there and the others share the rest.
  f.sections[1]->SetMinSize(200);
  f.panel->SetHeight(436);
  EXPECT_EQ(f.Heights(), (THeights{100, 200, 110}));
  // Hiding gives the space to the others and hides the splitter above the new last section.
  f.sections[1]->SetMinSize(50);
  f.sections[2]->Hide();
  EXPECT_FALSE(f.sections[2]->Splitter()->Visible());
  EXPECT_FALSE(f.sections[1]->Splitter()->Visible());
  EXPECT_EQ(f.sections[1]->Height(), 315);
  f.sections[2]->Show();
  EXPECT_TRUE(f.sections[1]->Splitter()->Visible());
  EXPECT_EQ(f.sections[0]->Height() + f.sections[1]->Height() + f.sections[2]->Height(), 410);
}

TEST(XPSectionsPanel, HeightSetInCodeBecomesTheShare) {
  TSectionsForm f(xrmProportional);
  f.sections[0]->SetHeight(150);
  EXPECT_EQ(f.Heights(), (THeights{150, 75, 75}));
  EXPECT_DOUBLE_EQ(f.sections[0]->SizeCoefficient(), 0.5);
  // With a fixed section the share left to the others can be below nothing: they get none, not less.
  f.sections[0]->SetResizeable(false);
  f.sections[1]->SetHeight(280);
  EXPECT_EQ(f.sections[2]->SizeCoefficient(), 0);
  EXPECT_GE(f.sections[2]->Height(), 50);
}

TEST(XPSectionsPanel, OnlySectionsAndSplittersGoIn) {
  TSectionsForm f;
  TButton* button = new TButton(f.form);
  try {
    button->SetParent(f.panel);
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "TButton can't be inserted into TXPCustomSectionsPanel.");
  }
  EXPECT_EQ(button->Parent(), nullptr);
  TXPSection* stray = new TXPSection(f.form);
  try {
    stray->SetParent(f.form);
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "TXPSection can be inserted only in TXPCustomSectionsPanel.");
  }
  EXPECT_EQ(stray->Parent(), nullptr);
  // A section moved from one panel to another takes its splitter along.
  TXPCustomSectionsPanel* other = new TXPCustomSectionsPanel(f.form);
  other->SetParent(f.form);
  other->SetSplitterWidth(7);
  f.sections[2]->SetParent(other);
  EXPECT_EQ(f.sections[2]->Splitter()->Parent(), other);
  EXPECT_EQ(f.sections[2]->Splitter()->Height(), 7);
  EXPECT_FALSE(f.sections[1]->Splitter()->Visible());
  EXPECT_EQ(f.sections[0]->Height() + f.sections[1]->Height(), 305);
}

namespace {
class TFoo : public TForm {
public:
  TFoo() : TForm(nullptr) {}
};
std::string FooKey() { return GetFormsSettingsKey() + "\\TFoo"; }
}  // namespace

TEST(XPSectionsPanel, SaveInRegistryWritesUnderTheFormsKeyAndReadsBackBitForBit) {
  TRegistry().DeleteKey(FooKey());
  const double odd = 0.1 + 0.2;  // not a short decimal
  auto build = [](TFoo* form, std::vector<TXPSection*>& sections) {
    auto* panel = new TXPCustomSectionsPanel(form);
    panel->BeginLoading();
    panel->SetName("P");
    panel->SaveInRegistry = true;
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 326);
    for (int i = 0; i < 3; ++i) {
      auto* s = new TXPSection(form);
      s->BeginLoading();
      s->SetParent(panel);
      s->SetBounds(0, 0, 200, 100);
      s->Loaded();
      sections.push_back(s);
    }
    panel->Loaded();
    return panel;
  };
  {
    auto form = std::make_unique<TFoo>();
    std::vector<TXPSection*> sections;
    build(form.get(), sections);
    sections[0]->SetSizeCoefficient(odd);
    sections[2]->Hide();
  }
  TRegistryIniFile ini(FooKey());
  EXPECT_TRUE(ini.ValueExists("", "P_SizeCoef0"));
  EXPECT_TRUE(ini.ValueExists("", "P_Visibility0"));
  EXPECT_TRUE(ini.ValueExists("", "P_SizeCoef2"));
  EXPECT_FALSE(ini.ReadBool("", "P_Visibility2", true));
  {
    auto form = std::make_unique<TFoo>();
    std::vector<TXPSection*> sections;
    build(form.get(), sections);
    EXPECT_EQ(sections[0]->SizeCoefficient(), odd);
    EXPECT_EQ(sections[1]->SizeCoefficient(), 100);
    EXPECT_FALSE(sections[2]->Visible());
    // Values that are not numbers, or negative, leave the coefficients as they are.
    auto* panel = dynamic_cast<TXPCustomSectionsPanel*>(sections[0]->Parent());
    panel->SaveInRegistry = false;
    ini.WriteString("", "P_SizeCoef0", "-3");
    ini.WriteString("", "P_SizeCoef1", "nan");
    sections[0]->SetSizeCoefficient(7);
    EXPECT_TRUE(panel->LoadFromRegistry());
    EXPECT_EQ(sections[0]->SizeCoefficient(), 7);
    EXPECT_EQ(sections[1]->SizeCoefficient(), 100);
  }
  TRegistry().DeleteKey(FooKey());
}

TEST(XPSectionsPanel, PanelWithNoRoomKeepsFiniteCoefficients) {
  // 10 high leaves -16 for the sections, 26 high exactly none.
  for (int height : {10, 26}) {
    SCOPED_TRACE(height);
    for (TXPResizeMode mode : {xrmAdjacent, xrmProportional}) {
      TSectionsForm f(mode, rsPattern, height);
      std::vector<double> before;
      for (TXPSection* s : f.sections) before.push_back(s->SizeCoefficient());
      f.sections[1]->SetHeight(60);
      f.panel->SetHeight(height - 1);
      f.panel->SetHeight(height);
      for (size_t i = 0; i < f.sections.size(); ++i) {
        const double c = f.sections[i]->SizeCoefficient();
        EXPECT_TRUE(std::isfinite(c) && c >= 0) << i << ": " << c;
        EXPECT_EQ(c, before[i]) << i;
      }
      // Each section is still at least its minimum.
      for (int h : f.Heights()) EXPECT_GE(h, 50);
    }
  }
  // 66 high leaves 40, less than the first section's 50: a drag's divisor in
  // proportional mode is no more than nothing, and the limits push the
  // splitter above the section's top. The coefficients stay numbers, not below 0.
  for (TXPResizeMode mode : {xrmStandard, xrmAdjacent, xrmProportional}) {
    SCOPED_TRACE(mode);
    TSectionsForm f(mode, rsUpdate, 66);
    f.Drag(0, 3);
    for (TXPSection* s : f.sections) {
      const double c = s->SizeCoefficient();
      EXPECT_TRUE(std::isfinite(c) && c >= 0) << c;
    }
    for (int h : f.Heights()) EXPECT_GE(h, 50);
  }
}

namespace {
// A collapse-sections panel of four sections "One" to "Four", 100 high each.
struct TCollapseForm {
  TForm* form = new TForm(nullptr);
  TXPCollapseSectionsPanel* panel = new TXPCollapseSectionsPanel(form);
  std::vector<TXPCollapseSection*> sections;
  std::string log;
  explicit TCollapseForm(int count = 4) {
    UseVirtualClock(true, 1000);
    form->SetClientSize(320, 500);
    panel->BeginLoading();
    panel->SetName("P");
    panel->SetParent(form);
    panel->SetBounds(0, 0, 220, 16 + count * 100 + (count - 1) * 5);
    const char* captions[] = {"One", "Two", "Three", "Four"};
    for (int i = 0; i < count; ++i) {
      auto* s = new TXPCollapseSection(form);
      s->BeginLoading();
      s->SetParent(panel);
      s->SetCaption(captions[i]);
      s->SetBounds(0, 0, 200, 100);
      s->Loaded();
      s->OnCollapsing = [this, s](TObject*) { log += "collapsing " + s->Caption() + (s->Collapsed() ? " T;" : " F;"); };
      s->OnCollapse = [this, s](TObject*) {
        log += "collapse " + s->Caption() + " shown " + std::to_string(s->Splitter()->Visible()) + ";";
      };
      sections.push_back(s);
    }
    panel->Loaded();
    form->Show();
    Application().ProcessMessages();
  }
  ~TCollapseForm() {
    delete form;
    ClearInjected();
    UseVirtualClock(false);
  }
  void Click(TControl* c) {
    InjectClick(panel->Handle(), c->Left() + 3, c->Top() + 3);
    Application().ProcessMessages();
  }
  std::string Hint(TControl* c) {
    THintInfo info{c, c->Hint()};
    c->Perform(CM_HINTSHOW, 0, LPARAM(&info));
    return info.HintStr;
  }
  std::unique_ptr<TBitmap> Render(const std::string& name) {
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(320, 500));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, name);
    return b;
  }
};
}  // namespace

TEST(XPCollapseSections, ARunOfCollapsedSectionsSharesOneExpandButtonWithAMenu) {
  TCollapseForm f;
  for (auto* s : f.sections) s->SetShowBorder(true);
  EXPECT_EQ(f.panel->GetRightMargin(), 13);
  EXPECT_TRUE(f.sections[0]->CollapseButton()->Visible());
  EXPECT_EQ(f.sections[0]->CollapseButton()->Left(), 8 + 199 + 2);
  EXPECT_EQ(f.Hint(f.sections[1]->CollapseButton()), "Hide Two");
  f.Click(f.sections[1]->CollapseButton());
  f.Click(f.sections[2]->CollapseButton());
  EXPECT_TRUE(f.sections[1]->Collapsed());
  EXPECT_TRUE(f.sections[2]->Collapsed());
  f.Render("xpcollapse_two_hidden.png");
  TXPExpandButton* head = f.sections[1]->ExpandButton();
  EXPECT_TRUE(head->Visible());
  EXPECT_FALSE(f.sections[2]->ExpandButton()->Visible());
  EXPECT_EQ(head->GlyphIndex(), 1);
  EXPECT_EQ(f.Hint(head), "Show hidden sections");
  // Above the fourth section, in the right margin.
  EXPECT_EQ(head->Top(), f.sections[3]->Top() - 9);
  EXPECT_EQ(head->Left(), 220 - 13 + 2);
  // The two kept sections share the room.
  EXPECT_EQ(f.sections[0]->Height() + f.sections[3]->Height(), 431 - 16 - 5);
  // Its menu lists both; the second item expands "Three".
  InjectClick(f.panel->Handle(), head->Left() + 3, head->Top() + 3);
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Application().ProcessMessages();
  TMenuItem* items = f.panel->ExpandMenu()->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Items(0)->Caption, "Two");
  EXPECT_EQ(items->Items(1)->Caption, "Three");
  EXPECT_FALSE(f.sections[2]->Collapsed());
  EXPECT_TRUE(f.sections[1]->Collapsed());
  EXPECT_EQ(head->GlyphIndex(), 0);
  EXPECT_EQ(f.Hint(head), "Show Two");
  EXPECT_EQ(head->Top(), f.sections[2]->Top() - 9);
  // A single-section button expands at once.
  f.Click(head);
  EXPECT_FALSE(f.sections[1]->Collapsed());
  EXPECT_FALSE(head->Visible());
  // The panel may change the text.
  f.panel->OnGetButtonHint = [](TObject*, const TXPSectionList& list, bool collapsed, std::string& hint) {
    hint += collapsed ? " (expand " : " (collapse ";
    hint += std::to_string(list.size()) + ")";
  };
  EXPECT_EQ(f.Hint(f.sections[0]->CollapseButton()), "Hide One (collapse 1)");
}

// The arrow buttons are not seen in the designer.
TEST(XPCollapseSections, TheButtonsAreNotPaintedAtDesignTime) {
  TCollapseForm f;
  const TXPCollapseButton* b = f.sections[0]->CollapseButton();
  auto ink = [&](TBitmap& picture) {
    int n = 0;
    for (int y = b->Top(); y < b->Top() + b->Height(); ++y)
      for (int x = b->Left(); x < b->Left() + b->Width(); ++x)
        n += controls_test::PixelAt(picture, x, y) == RGB(33, 66, 140);
    return n;
  };
  EXPECT_GT(ink(*f.Render("xpcollapse_runtime.png")), 0);
  f.form->SetDesigning(true);
  EXPECT_EQ(ink(*f.Render("xpcollapse_designing.png")), 0);
  f.form->SetDesigning(false);
}

TEST(XPCollapseSections, TheLastShownSectionCannotBeCollapsedUnlessAllMayClose) {
  TCollapseForm f(2);
  f.sections[0]->SetCollapsed(true);
  EXPECT_TRUE(f.sections[0]->Collapsed());
  EXPECT_FALSE(f.sections[1]->CollapseButton()->Visible());
  f.sections[1]->SetCollapsed(true);
  EXPECT_FALSE(f.sections[1]->Collapsed());
  EXPECT_EQ(f.sections[1]->Height(), 221 - 16);
  f.panel->SetCanCloseAll(true);
  EXPECT_TRUE(f.sections[1]->CollapseButton()->Visible());
  f.sections[1]->SetCollapsed(true);
  EXPECT_TRUE(f.sections[1]->Collapsed());
  EXPECT_EQ(f.panel->GetBottomMargin(), 8);
  f.panel->SetMargin(1);
  EXPECT_EQ(f.panel->GetBottomMargin(), 7);  // room for the expand buttons
  EXPECT_EQ(f.panel->GetTopMargin(), 7);
  EXPECT_EQ(f.panel->GetRightMargin(), 13);
  // Not collapsible: Collapsed does nothing; switching it off expands.
  f.sections[1]->SetCollapsible(false);
  EXPECT_FALSE(f.sections[1]->Collapsed());
  f.sections[1]->SetCollapsed(true);
  EXPECT_FALSE(f.sections[1]->Collapsed());
  // Shown again, a collapsed section is expanded first.
  f.sections[0]->Hide();
  f.sections[0]->Show();
  EXPECT_FALSE(f.sections[0]->Collapsed());
}

TEST(XPCollapseSections, EventsSeeTheNewStateAndTheArrangement) {
  TCollapseForm f(3);
  f.sections[2]->SetCollapsed(true);
  // OnCollapsing already sees Collapsed; OnCollapse comes after the arrangement hid the new last splitter.
  EXPECT_EQ(f.log, "collapsing Three T;collapse Three shown 0;");
  EXPECT_FALSE(f.sections[1]->Splitter()->Visible());
  EXPECT_FALSE(IsWindowVisible(f.sections[2]->Handle()));
  EXPECT_TRUE(f.sections[2]->Visible());
}

TEST(XPCollapseSections, AnimationsRunOnTheClock) {
  {
    TCollapseForm f;
    f.panel->CollapseProperties()->AnimationKind = xakFocusRects;
    HDC screen = GetDC(0);
    auto snapshot = [&] {
      std::vector<COLORREF> px;
      for (int y = 0; y < 500; y += 3)
        for (int x = 0; x < 400; x += 3) px.push_back(GetPixel(screen, x, y));
      return px;
    };
    const auto before = snapshot();
    const uint64_t start = GetTickCount64();
    f.Click(f.sections[0]->CollapseButton());
    EXPECT_EQ(GetTickCount64() - start, 128u);
    EXPECT_EQ(snapshot(), before);
    ReleaseDC(0, screen);
    EXPECT_TRUE(f.sections[0]->Collapsed());
    // Set in code, nothing is animated.
    const uint64_t again = GetTickCount64();
    f.sections[1]->SetCollapsed(true);
    EXPECT_EQ(GetTickCount64(), again);
  }
  {
    TCollapseForm f;
    TXPCollapseProperties sliding;
    sliding.AnimationKind = xakSliding;
    sliding.Interval = 40;
    f.panel->SetCollapseProperties(&sliding);
    EXPECT_EQ(f.panel->CollapseProperties()->AnimationKind, xakSliding);
    const uint64_t start = GetTickCount64();
    f.Click(f.sections[0]->CollapseButton());
    EXPECT_EQ(GetTickCount64() - start, 40u);
    EXPECT_FALSE(IsWindowVisible(f.sections[0]->Handle()));
    f.Click(f.sections[0]->ExpandButton());
    EXPECT_EQ(GetTickCount64() - start, 80u);
    EXPECT_TRUE(IsWindowVisible(f.sections[0]->Handle()));
  }
}

TEST(XPCollapseSections, FadingRunsItsStepsAndADeletedSectionGivesItsRoomBack) {
  TCollapseForm f;
  f.panel->CollapseProperties()->AnimationKind = xakFading;
  f.panel->CollapseProperties()->Steps = 3;
  f.panel->CollapseProperties()->Interval = 10;
  const uint64_t start = GetTickCount64();
  f.Click(f.sections[0]->CollapseButton());
  EXPECT_EQ(GetTickCount64() - start, 30u);
  EXPECT_TRUE(f.sections[0]->Collapsed());
  // Deleting a section takes its buttons and splitter along; the rest share the panel.
  delete f.sections[1];
  f.sections.erase(f.sections.begin() + 1);
  EXPECT_EQ(f.sections[1]->Height() + f.sections[2]->Height(), 431 - 16 - 5);
  for (int i = 0; i < f.panel->ControlCount(); ++i) {
    TControl* c = f.panel->Controls(i);
    EXPECT_TRUE(c->Owner() == f.form || c->Owner() == f.sections[0] || c->Owner() == f.sections[1] ||
                c->Owner() == f.sections[2]);
  }
}

TEST(XPCollapseSections, CollapsedStatesAreKeptInTheRegistry) {
  TRegistry().DeleteKey(FooKey());
  auto build = [](TFoo* form, std::vector<TXPCollapseSection*>& sections) {
    auto* panel = new TXPCollapseSectionsPanel(form);
    panel->BeginLoading();
    panel->SetName("P");
    panel->SaveInRegistry = true;
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 326);
    for (int i = 0; i < 3; ++i) {
      auto* s = new TXPCollapseSection(form);
      s->BeginLoading();
      s->SetParent(panel);
      s->SetBounds(0, 0, 200, 100);
      s->Loaded();
      sections.push_back(s);
    }
    panel->Loaded();
  };
  {
    auto form = std::make_unique<TFoo>();
    std::vector<TXPCollapseSection*> sections;
    build(form.get(), sections);
    sections[1]->SetCollapsed(true);
  }
  TRegistryIniFile ini(FooKey());
  for (const char* name : {"P_SizeCoef0", "P_Visibility0", "P_Collapsed0", "P_Collapsed2"})
    EXPECT_TRUE(ini.ValueExists("", name)) << name;
  EXPECT_TRUE(ini.ReadBool("", "P_Collapsed1", false));
  {
    auto form = std::make_unique<TFoo>();
    std::vector<TXPCollapseSection*> sections;
    build(form.get(), sections);
    EXPECT_TRUE(sections[1]->Collapsed());
    EXPECT_FALSE(sections[0]->Collapsed());
  }
  TRegistry().DeleteKey(FooKey());
}
}  // namespace xp_split_tests
