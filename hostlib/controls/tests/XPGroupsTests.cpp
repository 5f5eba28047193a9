// The group box: its caption and frame at each look, enabling passed on to
// its children, and its accelerator.
#include <gtest/gtest.h>
#include <memory>
#include "ClientHolder.h"
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinLook.h"
#include "XPGroups.h"

namespace xp_groups_tests {
namespace {
using controls_test::TLook;

// Lets the queued paint messages run before the results are read.
void Pump() { Application().ProcessMessages(); }

// Counts its paints and the enabled state it painted in.
class TProbe : public TXPCustomControl {
public:
  using TXPCustomControl::TXPCustomControl;
  int paints = 0;
  bool paintedEnabled = true;

protected:
  void Paint() override {
    ++paints;
    // The parent is asked as well, so a child that is itself enabled still paints as disabled
    // while its box is disabled.
    paintedEnabled = Enabled() && Parent()->Enabled();
    Canvas()->Brush()->SetColor(paintedEnabled ? clWhite : clGray);
    Canvas()->FillRect(ClientRect());
  }
};

struct TBoxForm {
  TForm* form = new TForm(nullptr);
  TXPGroupBox* box = new TXPGroupBox(form);
  TProbe* first = new TProbe(form);
  TProbe* second = new TProbe(form);
  TBoxForm() {
    form->SetClientSize(400, 130);
    box->SetParent(form);
    box->SetBounds(200, 10, 185, 105);
    box->SetCaption("&Options");
    // Both probes get the box as parent, not the form, so their bounds count from the box's corner
    // and its enabling reaches them.
    for (TProbe* p : {first, second}) p->SetParent(box);
    first->SetBounds(10, 25, 40, 20);
    second->SetBounds(10, 55, 40, 20);
    form->Show();
    Pump();
  }
  ~TBoxForm() { delete form; }
  std::unique_ptr<TBitmap> Render() {
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(form->ClientWidth(), form->ClientHeight()));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    return b;
  }
};

// The box-relative columns of a caption colour in the caption's rows.
std::pair<int, int> ColumnsOf(TBitmap& b, COLORREF colour) {
  int first = 1000, count = 0;
  for (int y = 10; y < 10 + 14; ++y)
    for (int x = 200; x < 385; ++x)
      if (controls_test::PixelAt(b, x, y) == colour) first = std::min(first, x - 200), ++count;
  return {first, count};
}
}  // namespace

TEST(XPGroupBox, CaptionAndFrameAtEachLook) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    TLook look(level);
    TBoxForm f;
    ASSERT_EQ(GetXPLookLevel(), level);
    auto b = f.Render();
    controls_test::WritePng(*b, "xpgroupbox_look" + std::to_string(level) + ".png");
    if (level == 1) {
      const auto [x, count] = ColumnsOf(*b, RGB(0, 70, 213));
      EXPECT_GT(count, 20);
      EXPECT_GE(x, 8);
      EXPECT_LT(x, 10);
      // Disabled, the caption takes the border colour.
      f.box->SetEnabled(false);
      Pump();
      auto grey = f.Render();
      // The count of 0 shows that no caption pixel kept the enabled colour; the next check shows
      // that the text is still drawn and has not just vanished.
      EXPECT_EQ(ColumnsOf(*grey, RGB(0, 70, 213)).second, 0);
      EXPECT_GT(ColumnsOf(*grey, ColorToRGB(XPColors().XPBorderColor)).second, 20);
    }
    if (level == 0) {
      // The frame's top line runs at half the caption's height, left of it.
      const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
      // Searches downwards two pixels inside the box, left of where the caption begins. The limit
      // of 20 ends the search when there is no line, and the upper bound below then fails.
      int y = 0;
      while (y < 20 && controls_test::PixelAt(*b, 200 + 2, 10 + y) != shadow) ++y;
      EXPECT_GT(y, 4);
      EXPECT_LT(y, 10);
      EXPECT_EQ(controls_test::PixelAt(*b, 200, 10 + 60), shadow);
    }
  }
}

TEST(XPGroupBox, DisablingRepaintsTheChildrenDisabled) {
  TBoxForm f;
  // Showing the form has already painted the probe, so the count is reset to see only the repaint
  // caused by disabling.
  f.first->paints = 0;
  f.box->SetEnabled(false);
  Pump();
  EXPECT_GT(f.first->paints, 0);
  EXPECT_FALSE(f.first->paintedEnabled);
  EXPECT_FALSE(f.second->paintedEnabled);
  f.box->SetEnabled(true);
  Pump();
  EXPECT_TRUE(f.first->paintedEnabled);
}

TEST(XPGroupBox, TheAcceleratorFocusesTheFirstChildThatCanTakeIt) {
  TBoxForm f;
  // The first child stays disabled throughout, so the box has to pass over it and try the next.
  f.first->SetEnabled(false);
  struct {
    char key;
    bool secondEnabled;
    LRESULT result;
    bool secondFocused;
  } cases[] = {{'o', true, 1, true}, {'x', true, 0, false}, {'o', false, 0, false}};
  // The caption's accelerator is "O", and a lower-case "o" matches it. The answer is 1 only when a
  // child took the focus: a foreign letter, or no enabled child, gives 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Takes the focus back from the second probe, which may hold it from the case before;
    // otherwise its Focused check would prove nothing.
    f.box->SetFocus();
    f.second->SetEnabled(c.secondEnabled);
    EXPECT_EQ(f.box->Perform(CM_DIALOGCHAR, WPARAM(c.key), 0), c.result);
    EXPECT_EQ(f.second->Focused(), c.secondFocused);
  }
}
TEST(XPGroupBox, ChildrenAlignInsideTheFrameOneMorePixelInForTheSunkenLook) {
  TBoxForm f;
  f.first->SetAlign(alClient);
  // The client area starts below the caption and the two-pixel frame, so taking off 2 leaves the
  // caption's share for comparison with the flat look.
  const int captionHeight = f.first->Top() - 2;
  EXPECT_EQ(f.first->Left(), 2);
  EXPECT_EQ(f.first->Width(), f.box->Width() - 4);
  f.form->SetCtl3D(false);  // the box follows its form
  EXPECT_FALSE(f.box->Ctl3D());
  // The flat frame is one pixel wide, so the child moves out by one on each side: from 185 - 4 =
  // 181 to 185 - 2 = 183 pixels wide.
  EXPECT_EQ(f.first->Left(), 1);
  EXPECT_EQ(f.first->Top(), captionHeight + 1);
  EXPECT_EQ(f.first->Width(), f.box->Width() - 2);
}
}  // namespace xp_groups_tests
