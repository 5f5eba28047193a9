// The transistor wizard's parts that a script cannot reach: Escape held
// during an extraction run, the grids' shortcut menu, and the pin maps of
// components it did not draw.
#include <gtest/gtest.h>

#include "AddBjtToSchLib.h"
#include "BJTMeasuredData.h"
#include "BJT_Main.h"
#include "BJT_Pages.h"
#include "Clipbrd.h"
#include "EscapeDuringRun.h"
#include "Menus.h"
#include "WinMessageBox.h"
#include "WinXPButtons.h"
#include "WizardRunHarness.h"
#include "XPTreeList.h"
#include "XPWizard.h"

namespace quillon_dialog_tests {

TEST(QuillonDialog, EscapeEndsARunWithItsMessageAndUndoesTheBusyState) {
  std::vector<std::string> boxes;
  SetMessageBoxProvider([&](const TMessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  TTransistorWizardDialog dialog(nullptr);
  dialog.DcExtractor = std::make_unique<TBJTExtractDcParameters>();
  TMeasured data;
  std::string m;
  TBJTExtractDcParameters& x = *dialog.DcExtractor;
  ASSERT_TRUE(x.LoadForwardGummelData(data.gummel, m) && x.LoadVafData(data.early1, data.early2, "1", "5", m) &&
              x.LoadRcData(data.rc, m) && x.LoadReData(data.re, m))
      << m;
  bool sawFrameDisabled = false;
  {
    TEscapeWhen escape([&] {
      if (!dialog.XPWizard1->Enabled()) {
        sawFrameDisabled = true;
        // Cancel is ignored while the run is busy: no question is asked.
        dialog.WizardCancelClick(nullptr);
      }
      return x.Parameters.VAF != 1e30;
    });
    EXPECT_FALSE(dialog.ExtractionRun(10));
  }
  EXPECT_TRUE(sawFrameDisabled);
  EXPECT_TRUE(dialog.XPWizard1->Enabled());
  EXPECT_EQ(boxes, std::vector<std::string>{"Process terminated by user."});
  EXPECT_EQ(dialog.Text("Edit_BF"), "") << "an incomplete run shows no results";
  // Run again without Escape: the results are filled.
  EXPECT_TRUE(dialog.ExtractionRun(10));
  EXPECT_EQ(dialog.Text("Edit_BF"), "145.8098");
  SetMessageBoxProvider(nullptr);
}

// The grids' shortcut menu comes with the form, one menu for every grid, its
// entries bound to the dialog's handlers by name: they act on the current
// page's grid (on the two tables' page, the focused one), and on a page
// without a grid copying leaves the clipboard alone.
TEST(QuillonDialog, TheFormsGridMenuActsOnTheCurrentPagesGrid) {
  TWizardRunOf<TTransistorWizardDialog> run(0, nullptr);
  run.confirm = IDYES;
  TTransistorWizardDialog& d = run.dialog;
  std::vector<std::string> captions, missing, unshared;
  std::string copied, copiedTable, untouched;
  bool cleared = false;
  auto pick = [&](const char* item) {
    if (auto* entry = dynamic_cast<TMenuItem*>(d.FindComponent(item))) entry->Click();
    else missing.push_back(item);
  };
  auto fill = [&](const char* grid, const std::string& v, const std::string& i) {
    d.Control<TXPTreeList>(grid)->Items(0)->SetStrings(0, v);
    d.Control<TXPTreeList>(grid)->Items(0)->SetStrings(1, i);
  };
  run.Then([&] {
    auto* menu = dynamic_cast<TPopupMenu*>(d.FindComponent("GridMenu"));
    if (!menu) return missing.push_back("GridMenu");
    for (int i = 0; i < menu->Items()->Count(); ++i) captions.push_back(menu->Items()->Items(i)->Caption);
    for (const TBJTGrid& g : BJTGrids())
      if (d.Control<TXPTreeList>(g.Name)->PopupMenu() != menu) unshared.push_back(g.Name);
    d.XPWizard1->SetCurrentPage(6);
    fill("RC_TreeList", "0.001", "0.65");
    pick("CopyAllItem");
    copied = Clipboard().AsText();
    pick("ClearFieldsItem");
    cleared = d.Control<TXPTreeList>("RC_TreeList")->Items(0)->Strings(0).empty();
    d.XPWizard1->SetCurrentPage(10);
    fill("VAF1_TreeList", "1", "0.001");
    fill("VAF2_TreeList", "2", "0.002");
    // Choosing table two, through the form's handler of its button, lets its grid take the focus.
    d.Control<TXPRadioButton>("RB_VAF2")->SetCheckedValue(true);
    d.Control<TXPTreeList>("VAF2_TreeList")->SetFocus();
    pick("CopyAllItem");
    copiedTable = Clipboard().AsText();
    d.XPWizard1->SetCurrentPage(2);
    Clipboard().SetAsText("kept");
    pick("CopyAllItem");
    untouched = Clipboard().AsText();
  });
  run.Run();
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(captions, (std::vector<std::string>{"Import Data...", "Copy Selected", "Copy All", "Paste", "Clear Fields",
                                                "Delete Row(s)", "Insert Row(s)"}));
  EXPECT_EQ(unshared, std::vector<std::string>{});
  EXPECT_EQ(copied.rfind("0.001\t0.65\r\n", 0), 0u) << copied;
  EXPECT_TRUE(cleared);
  EXPECT_EQ(run.boxes, std::vector<std::string>{"Are you sure you want to clear the fields?"});
  EXPECT_EQ(copiedTable.rfind("2\t0.002\r\n", 0), 0u) << copiedTable;
  EXPECT_EQ(untouched, "kept");
}

TEST(QuillonDialog, PinMapsFromPinNames) {
  struct Case {
    std::vector<TComponentPin> pins;
    const char* map;
  } cases[] = {
      {{{"Base", "2"}, {"Collector", "1"}, {"Emitter", "3"}}, "(1:1),(2:2),(3:3)"},
      {{{"b", "5"}, {"c", "6"}, {"e", "7"}}, "(6:1),(5:2),(7:3),(1:3),(2:3),(3:3)"},
      {{{"BAS", "1"}, {"COL", "2"}, {"EMI", "3"}}, "(2:1),(1:2),(3:3)"},
      {{{"Base", "2"}, {"Collector", "1"}, {"Emitter", "3"}, {"Case", "4"}}, "(1:1),(2:2),(3:3),(4:3)"},
      {{{"Base", "2"}, {"Collector", "1"}, {"Gate", "3"}}, ""},
      // A designator that is no number matches no pin number and fails nothing.
      {{{"Base", "B1"}, {"Collector", "1"}, {"Emitter", "3"}}, "(1:1),(B1:2),(3:3),(2:3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildBjtPinMap(c.pins), c.map) << c.map;
}

}  // namespace quillon_dialog_tests
