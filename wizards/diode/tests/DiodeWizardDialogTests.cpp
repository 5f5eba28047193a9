// The diode wizard's dialog run in this process: the forward page's refusals
// with the loader's messages, Escape during the fit with closing refused
// meanwhile, the grid's keys; and its model text and pin map.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AddDiodeToSchLib.h"
#include "Clipbrd.h"
#include "DiodeMain.h"
#include "Menus.h"
#include "SysUtils.h"
#include "WinMessages.h"
#include "WinSystem.h"
#include "WinXPButtons.h"
#include "WizardRunHarness.h"
#include "XPTreeList.h"

namespace diode_wizard_dialog_tests {
namespace {
using TRows = std::vector<std::vector<std::string>>;
using P = TDiodeWizardDialog::TPage;

// Points of IS 1e-14, N 1.5, RS 0.8.
TRows ForwardRows() {
  TRows rows;
  // Six points, 1e-6 to 0.1. The bound lies well above 0.1 so that rounding in the repeated
  // multiplication can't drop the last one.
  for (double id = 1e-6; id < 0.2; id *= 10)
    rows.push_back({Format("%.6f", 1.5 * 0.025875 * std::log(id / 1e-14 + 1) + 0.8 * id), FloatToStr(id)});
  return rows;
}

// Drives the dialog by queued steps: Press, Type and Then only line them up, and Run plays them.
// Whatever a test wants to see of a page in between has to be read inside a Then step.
class TDiodeRun : public TWizardRunOf<TDiodeWizardDialog> {
public:
  TDiodeRun() : TWizardRunOf(0, nullptr) {}
  // A direct run to the forward data page, the rows typed into its grid.
  void ToForwardPage(const TRows& rows) {
    // A direct run has no implementation page, so the first Next leads from the welcome page to
    // the name.
    Press(TXPWizard::wbNext);
    Type(dialog.ModelNameEdit, "D1");
    Press(TXPWizard::wbNext);
    Then([this] { dialog.FwdBiasCheckBox->SetCheckedValue(true); });
    Press(TXPWizard::wbNext);
    // The rows are captured by value: the step runs later, when an argument such as {} is already
    // gone.
    Then([this, rows] {
      TXPTreeList* grid = dialog.FwdTreeList;
      for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) grid->Items(int(r))->SetStrings(int(c), rows[r][c]);
    });
  }
  // Indexes of the selected rows in ascending order, ready to compare with a case's list.
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (int r = 0; r < dialog.FwdTreeList->Count(); ++r)
      if (dialog.FwdTreeList->Items(r)->Selected()) rows.push_back(r);
    return rows;
  }
};

}  // namespace

TEST(DiodeWizardDialog, TheForwardPageRefusesBadDataWithTheLoadersMessage) {
  const struct {
    TRows rows;
    const char* message;  // its start
    int rowCount;         // after the refusal; 0: not checked
    // Empty means not checked, not that no row is selected.
    std::vector<int> selected;
  } cases[] = {
      {{{"0.6", "1e-3"}}, "Enter two or more values into the grid.", 18, {}},
      {{{"0.6", "1e-6"}, {"0.6", "1e-5"}, {"0.7", "1e-4"}},
       "Two values in the column 'Vd (V)' are the same. ",
       0,
       {0, 1}},
      {{{"0.6", "-1"}, {"0.7", "1e-4"}}, "Negative value in column 'Id (A)'. ", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A new dialog for each case, so no rows, selection or boxes carry over.
    TDiodeRun run;
    run.ToForwardPage(c.rows);
    run.Press(TXPWizard::wbNext);
    // No page has the number -1, so the check below also fails if the reading step never ran.
    int page = -1, rows = 0;
    std::vector<int> selected;
    run.Then([&] {
      page = run.Page();
      rows = run.dialog.FwdTreeList->Count();
      selected = run.Selected();
    });
    run.Run();
    EXPECT_EQ(page, P::pgForwardData);
    // An assertion that ends the test, as the next line reads boxes[0].
    ASSERT_EQ(run.boxes.size(), 1u);
    // Found at position 0 means the box starts with the message; the loader may add more text
    // after it.
    EXPECT_EQ(run.boxes[0].rfind(c.message, 0), 0u) << run.boxes[0];
    if (c.rowCount) {
      EXPECT_EQ(rows, c.rowCount);
    }
    if (!c.selected.empty()) {
      EXPECT_EQ(selected, c.selected);
    }
    // A refused Next leaves no extractor behind for the later pages to use.
    EXPECT_EQ(run.dialog.ForwardExtraction(), nullptr);
  }
}

TEST(DiodeWizardDialog, EscapeStopsTheFitOnItsPageAndClosingIsRefusedWhileItRuns) {
  TDiodeRun run;
  run.ToForwardPage(ForwardRows());
  bool stillOpen = false, frameDisabled = false;
  run.Then([&] {
    // Seen at the fit's first poll of the keyboard: a try to close, then Escape.
    constexpr UINT kDuringFit = WM_USER + 78;
    // Click returns only when the fit is over, so the test gets in through the message loop the
    // fit itself pumps. The handler runs in the middle of the fit and leaves all other messages to
    // the normal dispatch.
    Application().OnMessage = [&](MSG& msg, bool& handled) {
      if (msg.message != kDuringFit) return;
      handled = true;
      frameDisabled = !run.dialog.XPWizard1->Enabled();
      run.dialog.Close();
      stillOpen = run.dialog.Visible();
      // Pressed only after the try to close, so that the try meets a fit still running.
      SetKeyDownForTest(VK_ESCAPE, true);
    };
    // Posted before the click: the message waits in this thread's queue until the fit pumps it.
    PostThreadMessageA(GetCurrentThreadId(), kDuringFit, 0, 0);
    run.dialog.XPWizard1->Button(TXPWizard::wbNext)->Click();
    // The simulated key stays down until released, and would stop later fits too.
    SetKeyDownForTest(VK_ESCAPE, false);
    // The handler holds references to this test's locals, while the application object outlives
    // them.
    Application().OnMessage = nullptr;
  });
  int page = -1;
  bool enabledAfter = false;
  run.Then([&] {
    page = run.Page();
    enabledAfter = run.dialog.XPWizard1->Enabled();
  });
  // Not busy any more: Cancel asks again.
  run.Press(TXPWizard::wbCancel);
  run.Run();
  EXPECT_TRUE(frameDisabled);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(page, P::pgForwardData);
  EXPECT_TRUE(enabledAfter);
  // Exactly these two boxes: the try to close during the fit was refused without a question, and
  // the second one comes from the Cancel after it.
  EXPECT_EQ(run.boxes, (std::vector<std::string>{"Process terminated by user.", "Are you sure you want to quit?"}));
}

TEST(DiodeWizardDialog, TheGridsPasteWithCtrlVAndGrowWithDownOnTheLastRow) {
  TDiodeRun run;
  run.ToForwardPage({});
  int pasted = 0, grown = 0;
  run.Then([&] {
    TXPTreeList* grid = run.dialog.FwdTreeList;
    // Two rows of two cells, with tabs between columns and a line break between rows.
    Clipboard().SetAsText("0.6\t1e-6\n0.7\t2e-5");
    WORD key = 'V';
    grid->OnKeyDown(grid, key, ssCtrl);
    pasted = grid->Count();
    // Down adds a row only from the last one, so the focus goes there first.
    grid->SetFocusedNode(grid->Items(grid->Count() - 1));
    key = VK_DOWN;
    grid->OnKeyDown(grid, key, 0);
    grown = grid->Count();
  });
  run.Run();
  // The paste replaces the grid's blank rows instead of adding to them: 2 rows, then 3 after Down.
  EXPECT_EQ(pasted, 2);
  EXPECT_EQ(grown, 3);
}

// The grids' shortcut menu comes with the form, its entries bound to the
// dialog's handlers by name: they act on the current page's grid, and on a
// page without one copying leaves the clipboard alone.
TEST(DiodeWizardDialog, TheFormsGridMenuActsOnTheCurrentPagesGrid) {
  TDiodeRun run;
  // Clear Fields asks first; without a yes the grid would keep its rows.
  run.confirm = IDYES;
  run.ToForwardPage(ForwardRows());
  std::vector<std::string> captions, missing;
  bool shared = false;
  std::string copied, untouched;
  // -1 until the step has run, then 1 for an emptied first cell and 0 for one still filled.
  int cleared = -1;
  run.Then([&] {
    TPopupMenu* menu = run.dialog.GridMenu;
    for (int i = 0; i < menu->Items()->Count(); ++i) captions.push_back(menu->Items()->Items(i)->Caption);
    shared = run.dialog.FwdTreeList->PopupMenu() == menu && run.dialog.CapacitanceTreeList->PopupMenu() == menu;
    // Looks the entry up by its component name. One not found is noted and reported at the end, so
    // the other picks still run.
    auto pick = [&](const char* item) {
      if (auto* entry = dynamic_cast<TMenuItem*>(run.dialog.FindComponent(item))) entry->Click();
      else missing.push_back(item);
    };
    // Copied before the clearing, while the grid still has its rows.
    pick("CopyAllItem");
    copied = Clipboard().AsText();
    pick("ClearFieldsItem");
    cleared = run.dialog.FwdTreeList->Items(0)->Strings(0).empty() ? 1 : 0;
    run.dialog.XPWizard1->SetCurrentPage(P::pgCharacteristics);
    // A known text, so that a copy made on this page without a grid would show.
    Clipboard().SetAsText("kept");
    pick("CopyAllItem");
    untouched = Clipboard().AsText();
  });
  run.Run();
  EXPECT_EQ(captions, (std::vector<std::string>{"Import Data...", "Copy Selected", "Copy All", "Paste", "Clear Fields",
                                                "Delete Row(s)", "Insert Row(s)"}));
  EXPECT_TRUE(shared);
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(copied.rfind(ForwardRows()[0][0], 0), 0u) << copied;
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(untouched, "kept");
}

// Enter on a page button clicks it; in a question box it moves on; in a grid
// it does nothing at the dialog's level.
TEST(DiodeWizardDialog, EnterClicksThePageButtonsAndMovesOnFromTheQuestionBoxes) {
  TDiodeRun run;
  run.ToForwardPage({});
  // Sends the dialog key straight to the form with the focus on the given control, since what
  // Enter does depends on where it is pressed.
  auto enter = [&](TWinControl* at) {
    at->SetFocus();
    return run.dialog.Perform(CM_DIALOGKEY, VK_RETURN, 0);
  };
  TWinControl* afterBv = nullptr;
  int pageAfterGridEnter = -1;
  run.Then([&] {
    enter(run.dialog.btn_P04_ClearButton);
    enter(run.dialog.FwdTreeList);
    pageAfterGridEnter = run.Page();
    // Set directly, as the breakdown was not chosen and Next would pass its page by.
    run.dialog.XPWizard1->SetCurrentPage(P::pgBreakdown);
    enter(run.dialog.BVedit);
    afterBv = run.dialog.ActiveControl();
  });
  run.Run();
  // One box only, from the Clear button; Enter in the grid raised none and left the page as it
  // was.
  EXPECT_EQ(run.boxes, std::vector<std::string>{"Are you sure you want to clear the fields?"});
  EXPECT_EQ(pageAfterGridEnter, P::pgForwardData);
  EXPECT_EQ(afterBv, run.dialog.IBVedit);
}

TEST(DiodeModelText, ChosenCharacteristicsTheirGivenValuesAndLegends) {
  // A fixed clock makes the Created line comparable: 15:07 is written as 3:07 PM.
  const TModelClock clock{2026, 12, 17, 15, 7};
  // The lines strictly between the card's brackets. Both must be present, as the search results
  // are used unchecked.
  auto card = [](const std::vector<std::string>& lines) {
    auto open = std::find(lines.begin(), lines.end(), "+(");
    return std::vector<std::string>(open + 1, std::find(open, lines.end(), "+)"));
  };
  TDiodeModelFields breakdown;
  breakdown.Breakdown = true;
  breakdown.IS = "1e-14";  // not chosen: not written
  breakdown.BV = "100";
  // A decimal comma on purpose: the card must show 1.5E-6.
  breakdown.IBV = "1,5E-6";
  std::vector<std::string> lines = DiodeModelText("D1", "", breakdown, clock);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 7),
            (std::vector<std::string>{"* Created: 3:07 PM on 17 December, 2026", "*", "* Component Name: D1", "*",
                                      ".MODEL D1 D"}));
  EXPECT_EQ(card(lines), (std::vector<std::string>{"+     BV = 100", "+    IBV = 1.5E-6"}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"* Reverse-Breakdown Diode Current Parameters",
                                      "*     BV: Reverse Breakdown Voltage...........(Unit: V)",
                                      "*    IBV: Current at Breakdown Voltage........(Unit: A)", ""}));
  // Forward with one value missing: its line left out and no legend block.
  TDiodeModelFields partial;
  partial.Forward = partial.Recovery = true;
  partial.IS = "1e-14", partial.N = "1.5", partial.TRR = "4e-9";
  lines = DiodeModelText("D2", "Fast", partial, clock);
  // Four header lines and the name come first, so the description has index 5; without one, the
  // closing "*" stands there.
  EXPECT_EQ(lines[5], "* Component Description: Fast");
  // TT is 1.44 * 4e-9 = 5.76e-9, padded to four decimals.
  EXPECT_EQ(card(lines), (std::vector<std::string>{"+     IS = 1e-14", "+      N = 1.5", "+     TT = 5.7600E-9"}));
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "* Forward-Bias Diode Current Parameters"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "* Reverse-Recovery Time Of The Diode Parameters"), lines.end());
  EXPECT_EQ(DiodeTransitTime("4E-9"), "5.7600E-9");
  EXPECT_EQ(DiodeTransitTime("."), "");
}

// Each entry pairs a pin's designator with the model's terminal, 1 for the anode and 2 for the
// cathode, or with NC. The anode's entry comes first whatever the pins' order: K on 1 and A on 2
// give (2:1),(1:2). Names that tell neither, such as P1 and P2, give an empty map.
TEST(DiodePinMap, AnodeAndCathodeByNameTheOtherPinsUnconnected) {
  const struct {
    std::vector<TComponentPin> pins;
    const char* map;
  } cases[] = {
      {{{"Anode", "1"}, {"Cathode", "2"}, {"3", "3"}}, "(1:1),(2:2),(3:NC)"},
      {{{"P1", "1"}, {"P2", "2"}}, ""},
      {{{"K", "1"}, {"A", "2"}}, "(2:1),(1:2)"},
      {{{"A", "A1"}, {"C", "C1"}}, "(A1:1),(C1:2),(1:NC),(2:NC)"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildDiodePinMap(c.pins), c.map);
}

}  // namespace diode_wizard_dialog_tests
