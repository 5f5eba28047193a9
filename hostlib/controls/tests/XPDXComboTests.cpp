// The grid's combo as the editor of drop-down and pick columns: where its
// list opens and how wide, the column's items, sorting, case and style in
// the editor, the typed search on the virtual clock, the grid's keys, and
// the flat buttons at every look.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "ControlsTestSupport.h"
#include "DropDownColumns.h"
#include "Forms.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinWindows.h"
#include "XPDXCombo.h"
#include "XPTreeList.h"

namespace xp_dx_combo_tests {
namespace {
void Pump() { Application().ProcessMessages(); }
using controls_test::PixelAt;

// A grid whose second column is a pick column, the third a drop-down column
// that fills its list per row; the editor shows on the second click.
struct TPickGridForm {
  TForm* form = new TForm(nullptr);
  TXPTreeList* grid = new TXPTreeList(form);
  TdxTreeListPickColumn* pick;
  TdxTreeListDropDownColumn* dropDown;
  TPickGridForm() {
    UseVirtualClock(true, 10000);
    form->SetBounds(0, 10, 420, 200);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 400, 150);
    grid->SetOptions(grid->Options() & ~aoImmediateEditor);
    grid->CreateColumn()->SetCaption("Point");
    pick = grid->CreateColumnOf<TdxTreeListPickColumn>();
    pick->SetCaption("Note");
    pick->Items = {"rejected", "checked", "doubtful", "review"};
    pick->DropDownListStyle = true;
    pick->DropDownRows = 3;
    dropDown = grid->CreateColumnOf<TdxTreeListDropDownColumn>();
    dropDown->SetCaption("Unit");
    dropDown->OnGetItems = [](TdxTreeListDropDownColumn*, TdxTreeListNode* node, std::vector<std::string>& items) {
      items = {"Alpha", "Beta", "Row " + std::to_string(node->Index())};
    };
    for (int i = 0; i < 5; ++i) {
      TdxTreeListNode* n = grid->Add();
      n->SetStrings(0, std::to_string(i));
      n->SetStrings(1, i == 1 ? "checked" : "");
    }
    form->Show();
    Pump();
  }
  ~TPickGridForm() {
    delete form;
    ClearInjected();
    UseVirtualClock(false);
  }
  void Click(int row, int column) {
    const TRect r = grid->CellRect(grid->Items(row), grid->VisibleColumns(column));
    InjectClick(grid->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
  }
  TXPDXCombobox* Editor() { return dynamic_cast<TXPDXCombobox*>(grid->InplaceEditor()); }
  RECT Window(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  void Type(const char* text) {
    InjectText(text);
    Pump();
  }
};
}  // namespace

TEST(XPDXCombo, APickColumnsListOpensAtTheEditorsFootAndEightWider) {
  TPickGridForm f;
  f.Click(1, 1);
  f.Click(1, 1);
  TXPDXCombobox* editor = f.Editor();
  ASSERT_NE(editor, nullptr) << "the pick column's editor is the grid combo";
  EXPECT_EQ(editor->GetText(), "checked");
  EXPECT_EQ(editor->ItemIndex(), 1) << "the list follows the cell";
  EXPECT_EQ(editor->Style(), csDropDownList);
  editor->SetShowHint(true);
  // A click on a pick-only editor opens its list.
  InjectClick(editor->Handle(), 5, editor->Height() / 2);
  Pump();
  ASSERT_TRUE(editor->DroppedDown());
  EXPECT_TRUE(editor->ShowHint()) << "the hint is left alone";
  const RECT box = f.Window(editor->Handle()), list = f.Window(editor->PopupList()->Handle());
  EXPECT_EQ(list.left, box.left);
  EXPECT_EQ(list.top, box.bottom - 3);
  EXPECT_EQ(list.right - list.left, box.right - box.left + 8) << "short items: the editor's width plus 8";
  EXPECT_EQ(list.bottom - list.top, 2 * GetSystemMetrics(SM_CYBORDER) + 3 * editor->PopupList()->GetRowHeight(0));
  std::unique_ptr<TBitmap> shot(controls_test::NewBitmap(list.right - list.left, list.bottom - list.top));
  editor->PopupList()->PaintTo(shot->Canvas()->Handle(), 0, 0);
  controls_test::WritePng(*shot, "xpdxcombo_list.png");
  // Down and Enter in the open list pick the next item; the grid posts it.
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(editor->DroppedDown());
  ASSERT_TRUE(f.grid->Editing()) << "Enter in the open list closes the list only";
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(f.grid->Items(1)->Strings(1), "doubtful");

  // Very wide items: 400 at most, then the 8 pixels.
  f.pick->Items = {std::string(120, 'W'), "short"};
  f.Click(2, 1);
  f.Click(2, 1);
  ASSERT_EQ(f.Editor(), editor) << "one editor per column";
  editor->SetDroppedDown(true);
  Pump();
  const RECT wide = f.Window(editor->PopupList()->Handle());
  EXPECT_EQ(wide.right - wide.left, 408);
  // An edit the grid ends in code takes the open list with it.
  f.grid->HideEditor(false);
  Pump();
  EXPECT_FALSE(editor->DroppedDown());
  EXPECT_FALSE(editor->PopupList()->Hooked());
  EXPECT_FALSE(IsWindowVisible(editor->PopupList()->Handle()));

  // Open, the editor's window is subclassed; switching to another program
  // closes the list and gives the editor its own procedure back.
  f.Click(2, 1);
  f.Click(2, 1);
  ASSERT_EQ(f.Editor(), editor);
  editor->SetDroppedDown(false);
  Pump();
  const LONG_PTR own = GetWindowLongPtrA(editor->Handle(), GWLP_WNDPROC);
  editor->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(editor->PopupList()->Hooked());
  EXPECT_NE(GetWindowLongPtrA(editor->Handle(), GWLP_WNDPROC), own);
  InjectDeactivateApp();
  Pump();
  EXPECT_FALSE(editor->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(editor->PopupList()->Handle()));
  EXPECT_FALSE(editor->PopupList()->Hooked());
  EXPECT_EQ(GetWindowLongPtrA(editor->Handle(), GWLP_WNDPROC), own);
}

TEST(XPDXCombo, TheColumnHandsItsItemsSortingCaseAndStyleToTheEditor) {
  TPickGridForm f;
  f.pick->Sorted = true;
  f.pick->CaseSensitive = true;
  f.Click(0, 1);
  f.Click(0, 1);
  TXPDXCombobox* editor = f.Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Items()->Text(), "checked\ndoubtful\nrejected\nreview\n");
  EXPECT_TRUE(editor->CaseSensitive());
  EXPECT_TRUE(editor->Items()->CaseSensitive);
  EXPECT_EQ(editor->DropDownCount(), 3);
  InjectKeyStroke(VK_ESCAPE);
  Pump();

  // The drop-down column: typed text, items per row, completion keeps the typed case.
  f.Click(3, 2);
  f.Click(3, 2);
  auto* typed = dynamic_cast<TXPDXCombobox*>(f.grid->InplaceEditor());
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(typed, editor);
  EXPECT_EQ(typed->Style(), csDropDown);
  EXPECT_EQ(typed->Items()->Strings(2), "Row 3");
  f.Type("b");
  EXPECT_EQ(typed->GetText(), "beta");
  EXPECT_EQ(typed->SelLength(), 3);
  // Alt+Down opens the list; Down with the list closed is the grid's: it posts and moves.
  InjectKeyStroke(VK_DOWN, kInjectAlt);
  Pump();
  EXPECT_TRUE(typed->DroppedDown());
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(typed->DroppedDown());
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(f.grid->Items(3)->Strings(2), "beta");
  EXPECT_EQ(f.grid->FocusedNode(), f.grid->Items(4));
}

TEST(XPDXCombo, TypingWithHalfSecondPausesStartsANewSearchEachTime) {
  // Each row: the pause before every key after the first, and the items it ends on.
  struct {
    DWORD pause;
    std::vector<std::string> seen;
  } cases[] = {{500, {"rejected", "checked", "doubtful"}}, {499, {"rejected", "rejected", "rejected"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pause);
    TPickGridForm f;
    f.Click(0, 1);
    const char* keys[] = {"r", "c", "d"};
    for (size_t i = 0; i < 3; ++i) {
      if (i > 0) AdvanceVirtualClock(c.pause);
      f.Type(keys[i]);
      ASSERT_NE(f.Editor(), nullptr) << "a typed character starts the editor";
      EXPECT_EQ(f.Editor()->GetText(), c.seen[i]) << i;
    }
    EXPECT_TRUE(f.Editor()->DroppedDown()) << "a found item opens the pick list";
    InjectKeyStroke(VK_RETURN);
    InjectKeyStroke(VK_RETURN);
    Pump();
    EXPECT_EQ(f.grid->Items(0)->Strings(1), c.seen.back());
  }
}

TEST(XPDXCombo, NearTheScreensBottomTheListEndsThere) {
  TPickGridForm f;
  f.Click(4, 1);
  f.Click(4, 1);
  ASSERT_NE(f.Editor(), nullptr);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoAtPoint(TPoint{0, 0}, monitor);
  // The editor's foot 10 pixels above the screen's.
  f.form->SetTop(f.form->Top() + int(monitor.rcMonitor.bottom - f.Window(f.Editor()->Handle()).bottom) - 10);
  Pump();
  f.Editor()->SetDroppedDown(true);
  Pump();
  const RECT list = f.Window(f.Editor()->PopupList()->Handle()), box = f.Window(f.Editor()->Handle());
  ASSERT_EQ(box.bottom, monitor.rcMonitor.bottom - 10);
  EXPECT_EQ(list.bottom, monitor.rcMonitor.bottom);
  EXPECT_LT(list.top, box.bottom - 3) << "pushed up over the editor";
  f.Editor()->SetDroppedDown(false);
}

TEST(XPDXCombo, FlatTriangleButtonsAtEveryLook) {
  TForm form(nullptr);
  form.SetClientSize(200, 40);
  auto* combo = new TXPDXCombobox(&form);
  combo->SetParent(&form);
  combo->SetBounds(10, 10, 120, 19);
  combo->SetShowButton2(true);
  form.Show();
  Pump();
  for (int look : {0, 1, 2}) {
    SCOPED_TRACE(look);
    controls_test::TLook l(look);
    combo->RecreateWnd();
    Pump();
    TXPEditButton* button = combo->Button();
    ASSERT_EQ(button->Width(), XPColors().XPScrollButtonSize);
    EXPECT_EQ(combo->Button2()->Width(), button->Width());
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(200, 40));
    form.PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xpdxcombo_look" + std::to_string(look) + ".png");
    const int left = combo->Left() + button->Left(), top = combo->Top() + button->Top();
    const int w = button->Width(), h = button->Height();
    for (int y = 0; y < h; ++y) EXPECT_EQ(PixelAt(*b, left, top + y), ColorToRGB(clBtnFace)) << y;
    // The raised inner edge: white at the top-left, shadow at the bottom-right.
    EXPECT_EQ(PixelAt(*b, left + 1, top), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(*b, left + w - 1, top + h - 1), ColorToRGB(clBtnShadow));
    // The triangle's base row, as wide as half the inside (made odd), and its tip.
    const int innerW = w - 3, innerH = h - 2;
    int tw = innerW / 2;
    if (tw % 2 == 0) ++tw;
    const int x = (2 + (w - 1) - tw) / 2;
    int y = (1 + (h - 1) - tw / 2) / 2;
    if (innerH % 2) --y;
    EXPECT_EQ(PixelAt(*b, left + x, top + y), ColorToRGB(clBtnText));
    EXPECT_EQ(PixelAt(*b, left + x + tw - 1, top + y), ColorToRGB(clBtnText));
    EXPECT_EQ(PixelAt(*b, left + x + tw / 2, top + y + tw / 2), ColorToRGB(clBtnText));
    EXPECT_EQ(PixelAt(*b, left + x - 1, top + y), ColorToRGB(clBtnFace));
  }
}
}  // namespace xp_dx_combo_tests
