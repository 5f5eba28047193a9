// What both extraction wizards share: the busy state undone however a run
// ends, recalculation from edited boxes with its three restores, the data
// pages' Clear Fields and Import Data, and the port map found by pin names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "DataGridCommands.h"
#include "Diode_DC_Parameter_Extraction.h"
#include "ExtractionBusy.h"
#include "FloatChecks.h"
#include "Forms.h"
#include "PinMaps.h"
#include "ResultRecalculation.h"
#include "StdCtrls.h"
#include "StringGridProcedures.h"
#include "WinMessageBox.h"
#include "XPTreeList.h"

namespace extraction_shared_tests {
namespace {

// Message boxes answered and kept.
struct TBoxes {
  // Keeps the texts in the order shown, so a test can check both the wording and how many boxes
  // appeared.
  std::vector<std::string> texts;
  // Read when a box is answered, so a test can change its answer between two commands.
  int confirm = IDYES;
  TBoxes() {
    // The provider holds a pointer to this object, so the destructor has to remove it before the
    // object goes.
    SetMessageBoxProvider([this](const TMessageBoxRequest& r) {
      texts.push_back(r.text);
      return r.kind == TMessageBoxKind::Confirmation ? confirm : IDOK;
    });
  }
  ~TBoxes() { SetMessageBoxProvider(nullptr); }
};

}  // namespace

TEST(ExtractionBusy, IsUndoneWhenTheRunEndsWithAnError) {
  TForm form(nullptr);
  bool busy = false;
  try {
    // The guard's destructor does the undoing while the exception unwinds the block, so the checks
    // after the catch see the restored state.
    TExtractionBusy guard(&busy, &form);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(form.Enabled());
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    throw EInvalidOp("invalid floating point operation");
  } catch (const EInvalidOp&) {
  }
  EXPECT_FALSE(busy);
  EXPECT_TRUE(form.Enabled());
  EXPECT_EQ(Screen().Cursor(), crDefault);
}

// Each case types a text into the box and recalculates on a copy of the extractor. "x" already
// fails when the box is read, 0 and -1 fail in the curve calculation, and 1.7 goes through. After
// a fault the box, the drawn curve and the extractor must agree on the extracted 1.5 again.
TEST(ResultRecalculation, EachCauseIsNamedTheBoxesRestoredAndTheCurveDrawnFromThem) {
  TDiodeDcParamExtraction extracted;
  extracted.IS = 1e-14, extracted.N = 1.5, extracted.RS = 0.8;
  extracted.Voltages = {0.7, 0.8};
  extracted.Currents = {1e-6, 1e-3};
  TForm form(nullptr);
  auto* nBox = new TEdit(&form);
  // Records the N of every curve drawn, which shows both how often drawing happened and from which
  // values.
  std::vector<double> drawnN;
  // The box's N; the fault is raised by a curve computed at N = 0.
  const TResultPage<TDiodeDcParamExtraction> page{
      [&](TDiodeDcParamExtraction& copy) { copy.N = ResultBoxValue(*nBox); },
      [](TDiodeDcParamExtraction& copy) {
        // Raises the faults on purpose: zero gives the message for division, while a negative N
        // gives the general one because overflow has no text of its own.
        if (copy.N == 0) throw EZeroDivide("division by zero");
        if (copy.N < 0) throw EOverflow("overflow");
        copy.ComputeDiodeCurve();
      },
      [&](const TDiodeDcParamExtraction& copy) { drawnN.push_back(copy.N); },
      [&](const TDiodeDcParamExtraction& e) { nBox->SetText(FloatToStr(e.N)); }};
  const struct {
    const char* typed;
    const char* message;  // empty: no fault
    TRecalcMessages messages;
  } cases[] = {
      {"1.7", "", TRecalcMessages::ByCause},
      {"0", "Divide by zero error. Parameter values restored to original values.", TRecalcMessages::ByCause},
      {"x", "Not a valid floating point value. Parameter values restored to original values.",
       TRecalcMessages::ByCause},
      {"-1", "The value you provided caused an error. Parameter values restored to original values.",
       TRecalcMessages::ByCause},
      {"x", "The value you provided caused an error. Parameter values restored to original values.",
       TRecalcMessages::OneForAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TBoxes boxes;
    drawnN.clear();
    nBox->SetText(c.typed);
    auto p = page;
    p.Messages = c.messages;
    // An empty message text marks the case that must succeed.
    const bool fault = *c.message != 0;
    EXPECT_EQ(RecalculateFromBoxes(extracted, p), !fault);
    if (fault) {
      EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
      EXPECT_EQ(nBox->GetText(), "1.5");
      // One entry only: the faulty value was never drawn, and the restored one was drawn once.
      EXPECT_EQ(drawnN, std::vector<double>{1.5});
    } else {
      EXPECT_TRUE(boxes.texts.empty());
      EXPECT_EQ(drawnN, std::vector<double>{1.7});
    }
    // The extractor keeps what it extracted.
    EXPECT_EQ(extracted.N, 1.5);
    // The curve was calculated on the copy, so the extractor's own list stays empty.
    EXPECT_TRUE(extracted.Calculated.empty());
  }
  // Another error is not a recalculation fault: it passes on.
  auto p = page;
  // Only numeric and conversion faults are turned into a message; a runtime_error has to reach the
  // caller.
  p.ComputeCurve = [](TDiodeDcParamExtraction&) { throw std::runtime_error("other"); };
  nBox->SetText("1.7");
  EXPECT_THROW(RecalculateFromBoxes(extracted, p), std::runtime_error);
  // Restore: the boxes from the extractor, the curve from them.
  drawnN.clear();
  nBox->SetText("3");
  RestoreResultPage(extracted, page);
  EXPECT_EQ(nBox->GetText(), "1.5");
  EXPECT_EQ(drawnN, std::vector<double>{1.5});
}

// Covers the two grid commands in both outcomes. The callback counts tell whether the caller was
// informed: it must run after a confirmed clear or a successful import, and not after a refusal or
// an unreadable file.
TEST(DataGridCommands, ClearFieldsAsksThenGivesBlankRowsAndImportKeepsTheRowsOfAnUnreadableFile) {
  TForm form(nullptr);
  form.SetClientSize(300, 260);
  auto* grid = new TXPTreeList(&form);
  grid->SetParent(&form);
  grid->SetBounds(10, 10, 280, 240);
  grid->CreateColumn()->SetCaption("Vd (V)");
  grid->CreateColumn()->SetCaption("Id (A)");
  grid->Add()->SetStrings(0, "0.7");
  // The form has to be visible for the grid to take the focus, which is checked after the clear.
  form.Show();
  int cleared = 0, emptied = 0;
  {
    TBoxes boxes;
    boxes.confirm = IDNO;
    EXPECT_FALSE(ClearFieldsCommand(*grid, kDataGridBlankRows, [&] { ++cleared; }));
    EXPECT_EQ(grid->Count(), 1);
    boxes.confirm = IDYES;
    EXPECT_TRUE(ClearFieldsCommand(*grid, kDataGridBlankRows, [&] { ++cleared; }));
    // Two identical texts, since the question was also asked the time it was answered with No.
    EXPECT_EQ(boxes.texts, std::vector<std::string>(2, "Are you sure you want to clear the fields?"));
    EXPECT_EQ(grid->Count(), kDataGridBlankRows);
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(grid->Focused());
  }
  // Marks one blank row, so that the failed import below can be seen to leave the contents as well
  // as the count.
  grid->Items(0)->SetStrings(0, "0.7");
  // The folder does not exist, so opening the file fails.
  const std::string missing = (std::filesystem::temp_directory_path() / "no_such_dir" / "data.csv").string();
  {
    TBoxes boxes;
    EXPECT_FALSE(ImportDataFile(*grid, &form, missing, [&] { ++emptied; }));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Cannot open file " + missing + "."});
    EXPECT_EQ(grid->Count(), kDataGridBlankRows);
    EXPECT_EQ(grid->Items(0)->Strings(0), "0.7");
    EXPECT_EQ(emptied, 0);
    // The form must be usable again after a failed import too.
    EXPECT_TRUE(form.Enabled());
  }
  const std::string file = (std::filesystem::current_path() / "shared_import.csv").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // import reads it.
  std::ofstream(file) << "0.6,1e-6\n0.7,2e-5\n";
  EXPECT_TRUE(ImportDataFile(*grid, &form, file, [&] { ++emptied; }));
  EXPECT_EQ(grid->Count(), 2);
  EXPECT_EQ(grid->Items(1)->Strings(1), "2e-5");
  EXPECT_EQ(emptied, 1);
}

// A role holds its model pin number, exact names and patterns, matched without regard to case.
// Pairs come in role order, not pin order: "K" on 1 and "a" on 2 give (2:1),(1:2). If a role finds
// no pin, the map is empty, as with Base and Collector but no Emitter.
TEST(PinMaps, RolesFoundByNameThenPatternAndTheOtherPinsAppended) {
  const std::vector<TPinRole> diode = {{1, {"anode", "a"}, {"*Anode*", "A*"}},
                                       {2, {"cathode", "kathode", "k", "c"}, {"*cathode*", "*kathode*", "c*", "k*"}}};
  const std::vector<TPinRole> threePins = {{1, {"Collector", "C"}, {"*Collector*", "C*"}},
                                           {2, {"Base", "B"}, {"*Base*", "B*"}},
                                           {3, {"Emitter", "E"}, {"*Emitter*", "E*"}}};
  const struct {
    std::vector<TComponentPin> pins;
    const std::vector<TPinRole>* roles;
    // What the left-over numbers from 1 to the pin count are connected to. With two pins
    // designated 5 and 6, the numbers 1 and 2 are unused, so (1:NC),(2:NC) follows.
    const char* extra;
    const char* map;
  } cases[] = {
      {{{"Anode", "1"}, {"Cathode", "2"}, {"3", "3"}}, &diode, "NC", "(1:1),(2:2),(3:NC)"},
      {{{"K", "1"}, {"a", "2"}}, &diode, "NC", "(2:1),(1:2)"},
      {{{"MyAnode", "5"}, {"Kath", "6"}}, &diode, "NC", "(5:1),(6:2),(1:NC),(2:NC)"},
      {{{"P1", "1"}, {"P2", "2"}}, &diode, "NC", ""},
      // A designator that is no number matches no pin number and raises nothing.
      {{{"A", "A1"}, {"K", "K1"}}, &diode, "NC", "(A1:1),(K1:2),(1:NC),(2:NC)"},
      {{{"b", "2"}, {"c", "1"}, {"e", "3"}}, &threePins, "3", "(1:1),(2:2),(3:3)"},
      {{{"BAS", "2"}, {"COL", "1"}, {"EMI", "3"}, {"SUB", "4"}}, &threePins, "3", "(1:1),(2:2),(3:3),(4:3)"},
      {{{"Base", "2"}, {"Collector", "1"}}, &threePins, "3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_EQ(BuildPinMap(c.pins, *c.roles, c.extra), c.map);
  }
}

}  // namespace extraction_shared_tests
