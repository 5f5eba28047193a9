/*
 * Steers a bipolar-transistor modelling wizard from page to page and turns the tables typed into
 * it into model text. On Next, PageRules has CheckPage load the page's grid into an extractor and,
 * once the data for a run is complete, run it and fill the result boxes. The tick boxes are the
 * shared state: PageShown reads them to skip pages, CheckPage to choose loads and runs. Passing
 * page 4 or 5 creates the DC extractor, so that must come before the DC grid pages. Page 26 builds
 * the model from the box texts, the data-sheet VAF and the transit times.
 */
#include "BJT_Main.h"

#include <algorithm>
#include <cmath>

#include "AddBjtToSchLib.h"
#include "BJT_Pages.h"
#include "Chart.h"
#include "DataGridCommands.h"
#include "ExtractionBusy.h"
#include "Forms.h"
#include "GridExtraction.h"
#include "MessageBoxes.h"
#include "ResultFormats.h"
#include "StdCtrls.h"
#include "StringFunctions.h"
#include "SysUtils.h"
#include "WinPaint.h"
#include "WinXPButtons.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPTreeList.h"
#include "XPWizard.h"

namespace {

const char* const kNoGroup = "Select the characterisitics of the device you wish to model.";
const char* const kAboveZero = "Enter a value greater than zero.";

// The page area drawn no more while the target page is looked for, so that
// no skipped page shows; its windows stay as they are, and so does the focus.
class TBJTPagesHidden {
public:
  // Both controls must outlive this object, which keeps bare pointers and uses them again in its
  // destructor.
  TBJTPagesHidden(TWinControl* pages, TWinControl* form) : pages_(pages), form_(form) {
    pages_->Perform(WM_SETREDRAW, 0, 0);
  }
  ~TBJTPagesHidden() {
    // Being in the destructor, this also runs when the search for a page throws; otherwise the
    // page area would stay frozen. RedrawWindow only marks the areas here, so the painting itself
    // waits for a later WM_PAINT.
    pages_->Perform(WM_SETREDRAW, 1, 0);
    // What the frame laid out meanwhile is drawn afresh, the button bar included.
    if (form_->HandleAllocated())
      RedrawWindow(form_->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }

private:
  TWinControl* pages_;
  TWinControl* form_;
};

// Text that is no number gives 0, the same as a typed "0". Callers that ask for a value above 0
// thus refuse both with one test, but a caller that must tell them apart needs EditBoxDataOkay.
double BJTNumber(const std::string& text) {
  double value = 0;
  return TryStrToFloat(text, value) ? value : 0;
}

}  // namespace

// The order is fixed: a junction's index here is also its index in CapExtractors and in the caps
// array of CreateCurrentBJTModel, and ExtractTransitTimeParams takes 0 for CJE and 1 for CJC. Each
// data page is followed by its results page, so the page numbers go up in twos.
const std::vector<TBJTJunction>& BJTJunctions() {
  static const std::vector<TBJTJunction> junctions = {
      {19, "Measure_Model_BE_Cap", "Vendor_Model_BE_Cap", "BE_Cap_TreeList", {"Edit_CJE", "Edit_VJE", "Edit_MJE"}},
      {21, "Measure_Model_BC_Cap", "Vendor_Model_BC_Cap", "BC_Cap_TreeList", {"Edit_CJC", "Edit_VJC", "Edit_MJC"}},
      {23, "Measure_Model_CS_Cap", "Vendor_Model_CS_Cap", "CS_Cap_TreeList", {"Edit_CJS", "Edit_VJS", "Edit_MJS"}}};
  return junctions;
}

TTransistorWizardDialog::TTransistorWizardDialog(TComponent* owner) : TModelWizardDialog(owner) { Build(); }

TTransistorWizardDialog::~TTransistorWizardDialog() = default;

// Serves tick boxes and radio buttons alike. A name the form lacks, or one of another control
// type, reads as unchecked, so a misspelt name shows up as a choice that never takes effect.
bool TTransistorWizardDialog::Checked(const std::string& name) const {
  auto* box = Control<TXPCheckControl>(name);
  return box && const_cast<TXPCheckControl*>(box)->Checked();
}

std::string TTransistorWizardDialog::Text(const std::string& name) const {
  TControl* c = Control<TControl>(name);
  return c ? c->GetText() : "";
}

// The index is not range checked: -1 from JunctionOfPage must be sorted out before the call.
bool TTransistorWizardDialog::JunctionChosen(int junction) const {
  const TBJTJunction& j = BJTJunctions()[size_t(junction)];
  return Checked(j.MeasuredGroup) || Checked(j.VendorGroup);
}

// Page 22 is 21 + 1 and so gives 1, the base-collector junction; page 18 belongs to no junction
// and gives -1.
int TTransistorWizardDialog::JunctionOfPage(int page) const {
  for (size_t j = 0; j < BJTJunctions().size(); ++j)
    if (page == BJTJunctions()[j].DataPage || page == BJTJunctions()[j].DataPage + 1) return int(j);
  return -1;
}

// Looks at the groups alone, not at the data source they belong to. That works because CheckPage
// clears the other source's groups when page 3 is passed. Pages without a case, such as 3 and 26,
// are shown whatever is chosen.
bool TTransistorWizardDialog::PageShown(int page) const {
  const bool forward = Checked("Model_Forward_DC"), reverse = Checked("Model_Reverse_DC");
  switch (page) {
    case 1: return Mode == 1;
    case 4: return Checked("rb_ManufacturerData");
    case 5: return Checked("rb_MeasuredData");
    case 6:
    case 7: return forward || reverse;
    case 8:
    case 10:
    case 12: return forward;
    case 9:
    case 11:
    case 13: return reverse;
    case 14:
    case 15:
    case 16:
    case 17: return Checked("Vendor_Model_Forward_DC");
    case 18: return Checked("Vendor_Model_VAF");
    case 25: return Checked("Measure_Model_TransitTime") || Checked("Vendor_Model_TransitTime");
  }
  // The range test keeps -1 away from JunctionChosen: each page from 19 to 24 belongs to a
  // junction, for example page 20 to junction 0.
  if (page >= 19 && page <= 24) return JunctionChosen(JunctionOfPage(page));
  return true;
}

// Only a step to the very next page is checked; going back checks nothing. With only the forward
// group of measured data chosen, Next on page 10 proposes 11, which is hidden, and lands on 12;
// Back on 12 proposes 11 and lands on 10.
void TTransistorWizardDialog::PageRules(int oldPage, int& newPage) {
  if (newPage == oldPage + 1) {
    // A key press of Next runs no exit filter; "100Meg" must not reach a check unconverted.
    if (auto* edit = dynamic_cast<TXPEdit*>(ActiveControl()); edit && edit->OnExit) edit->OnExit(edit);
    bool passed = false;
    try {
      // A check that throws counts as a refusal: the page is kept and the error reported, so the
      // page change never goes on with data that was only partly read.
      passed = CheckPage(oldPage);
    } catch (const std::exception& e) {
      newPage = oldPage;
      HandleApplicationError(e);
      return;
    }
    if (!passed) {
      newPage = oldPage;
      return;
    }
    // Made only after the check has passed, so the check's message boxes and busy state appear
    // over a page that still paints.
    TBJTPagesHidden hidden(XPPageControl1, this);
    while (newPage < 26 && !PageShown(newPage)) ++newPage;
  } else if (newPage < oldPage) {
    TBJTPagesHidden hidden(XPPageControl1, this);
    while (newPage > 3 && !PageShown(newPage)) --newPage;
  }
}

// The loader puts its reason for refusing into ExtractionMessage, which is cleared first so that
// an earlier page's reason cannot be shown again. The grid name must exist on the form, since the
// pointer is used without a test.
bool TTransistorWizardDialog::LoadGrid(const std::string& grid,
                                       const std::function<bool(TDataGrid&, std::string&)>& loader, bool focusGrid) {
  TXPTreeList* list = Control<TXPTreeList>(grid);
  ExtractionMessage.clear();
  if (LoadThroughDataGrid(*list, [&](TDataGrid& g) { return loader(g, ExtractionMessage); })) return true;
  ShowInfoBox(ExtractionMessage);
  if (focusGrid && list->CanFocus()) list->SetFocus();
  return false;
}

// Opens the second grid inside the first one's callback, because the extractor takes both tables
// and their two voltages in a single call. The inner result is handed out through both levels, so
// a refusal of either table keeps the page.
bool TTransistorWizardDialog::LoadEarlyTables(bool forward) {
  const char* grids[2] = {forward ? "VAF1_TreeList" : "VAR1_TreeList", forward ? "VAF2_TreeList" : "VAR2_TreeList"};
  const std::string u1 = Text(forward ? "VAF_Vbc_01" : "VAR_Vbe_01"), u2 = Text(forward ? "VAF_Vbc_02" : "VAR_Vbe_02");
  ExtractionMessage.clear();
  const bool loaded = LoadThroughDataGrid(*Control<TXPTreeList>(grids[0]), [&](TDataGrid& one) {
    return LoadThroughDataGrid(*Control<TXPTreeList>(grids[1]), [&](TDataGrid& two) {
      return forward ? DcExtractor->LoadVafData(one, two, u1, u2, ExtractionMessage)
                     : DcExtractor->LoadVarData(one, two, u1, u2, ExtractionMessage);
    });
  });
  if (!loaded) ShowInfoBox(ExtractionMessage);
  return loaded;
}

// Each name must be a tick box on the form; the pointer is not tested.
void TTransistorWizardDialog::SetGroupsOf(const std::vector<const char*>& groups, bool checked, bool enabled) {
  for (const char* name : groups) {
    auto* box = Control<TXPCheckBox>(name);
    box->SetCheckedValue(checked);
    box->SetEnabled(enabled);
  }
}

// Ticking Select All ticks every group and disables it, so no single group can be unticked while
// Select All is still on. Unticking it clears the groups and enables them again.
void TTransistorWizardDialog::Measure_SelectAllClick(TObject*) {
  const bool all = Checked("Measure_SelectAllCheckBox");
  SetGroupsOf(BJTMeasuredGroups(), all, !all);
}

void TTransistorWizardDialog::Vendor_SelectAllClick(TObject*) {
  const bool all = Checked("Vendor_SelectAllCheckBox");
  SetGroupsOf(BJTVendorGroups(), all, !all);
}

// Enables the chosen table with its voltage box and label, and disables the other table's. The
// label is found through the box's name: "VAF_Vbc_01" leads to "Label_VAF_Vbc_01", so renaming a
// box on the form means renaming its label too.
void TTransistorWizardDialog::ChooseTable(const char* chosenRadio, const char* grids[2], const char* boxes[2],
                                          const char* radios[2]) {
  for (int t = 0; t < 2; ++t) {
    // Compared as strings, since equal literals need not share one address.
    const bool on = std::string(radios[t]) == chosenRadio;
    Control<TControl>(grids[t])->SetEnabled(on);
    Control<TControl>(boxes[t])->SetEnabled(on);
    Control<TControl>(std::string("Label_") + boxes[t])->SetEnabled(on);
  }
  const int chosen = std::string(radios[0]) == chosenRadio ? 0 : 1;
  if (auto* box = Control<TXPEdit>(boxes[chosen]); box->CanFocus()) box->SetFocus();
}

// The first table is taken when neither radio button is on.
void TTransistorWizardDialog::VAF_RadioButtonsClick(TObject*) {
  const char* grids[2] = {"VAF1_TreeList", "VAF2_TreeList"};
  const char* boxes[2] = {"VAF_Vbc_01", "VAF_Vbc_02"};
  const char* radios[2] = {"RB_VAF1", "RB_VAF2"};
  ChooseTable(Checked("RB_VAF2") ? "RB_VAF2" : "RB_VAF1", grids, boxes, radios);
}

void TTransistorWizardDialog::VAR_RadioButtonsClick(TObject*) {
  const char* grids[2] = {"VAR1_TreeList", "VAR2_TreeList"};
  const char* boxes[2] = {"VAR_Vbe_01", "VAR_Vbe_02"};
  const char* radios[2] = {"RB_VAR1", "RB_VAR2"};
  ChooseTable(Checked("RB_VAR2") ? "RB_VAR2" : "RB_VAR1", grids, boxes, radios);
}

// False keeps the wizard on the page. A page whose group is not chosen passes without touching an
// extractor, which matters because DcExtractor may then be null.
bool TTransistorWizardDialog::CheckPage(int page) {
  const bool forward = Checked("Model_Forward_DC"), reverse = Checked("Model_Reverse_DC");
  // Makes a grid loader from a pointer to an extractor method. DcExtractor is looked up when the
  // loader runs, not when it is made, so the extractor in place at that moment gets the data.
  auto dc = [this](auto load) {
    return [this, load](TDataGrid& g, std::string& m) { return ((*DcExtractor).*load)(g, m); };
  };
  switch (page) {
    case 3: {
      // The two sources' groups never hold checks at the same time.
      const bool measured = Checked("rb_MeasuredData");
      auto* other = Control<TXPCheckBox>(measured ? "Vendor_SelectAllCheckBox" : "Measure_SelectAllCheckBox");
      // With Select All cleared first, the handler called next unticks each group of the source
      // not chosen and enables it again. PageShown relies on this.
      other->SetCheckedValue(false);
      if (measured) Vendor_SelectAllClick(other);
      else Measure_SelectAllClick(other);
      return true;
    }
    case 4:
    case 5: {
      const auto& groups = page == 4 ? BJTVendorGroups() : BJTMeasuredGroups();
      bool any = Checked(page == 4 ? "Vendor_SelectAllCheckBox" : "Measure_SelectAllCheckBox");
      for (const char* name : groups) any = any || Checked(name);
      if (!any) {
        ShowInfoBox(kNoGroup);
        return false;
      }
      // Passing this page again replaces the extractor along with all data loaded so far; the grid
      // pages that follow load it anew as Next goes through them.
      if (page == 4 ? Checked("Vendor_Model_Forward_DC") : forward || reverse)
        DcExtractor = std::make_unique<TBJTExtractDcParameters>();
      return true;
    }
    case 6: return !(forward || reverse) || LoadGrid("RC_TreeList", dc(&TBJTExtractDcParameters::LoadRcData), true);
    case 7: return !(forward || reverse) || LoadGrid("RE_TreeList", dc(&TBJTExtractDcParameters::LoadReData), true);
    case 8: return !forward || LoadGrid("Fwd_TreeList", dc(&TBJTExtractDcParameters::LoadForwardGummelData), true);
    case 9: return !reverse || LoadGrid("Reverse_TreeList", dc(&TBJTExtractDcParameters::LoadReverseGummelData), true);
    case 10:
      if (!forward) return true;
      if (!LoadEarlyTables(true)) return false;
      // With reverse chosen too, the run waits for page 11, because the combined extraction also
      // needs the reverse tables. With forward alone, page 10 is the last data page and the run
      // starts here.
      return reverse || ExtractionRun(10);
    case 11:
      if (!reverse) return true;
      return LoadEarlyTables(false) && ExtractionRun(11);
    case 14:
      if (!Checked("Vendor_Model_Forward_DC")) return true;
      return LoadGrid(
          "JuncVolt_TreeList",
          [this](TDataGrid& g, std::string& m) {
            return DcExtractor->LoadJunctionVoltageData(g, Text("Mft_Edit_ForcedBeta"), m);
          },
          false);
    case 15:
      if (!Checked("Vendor_Model_Forward_DC")) return true;
      // Comes after page 14, whose junction voltages the same extractor already holds. The run
      // starts only if the beta table was accepted.
      return LoadGrid("BETA_TreeList", dc(&TBJTExtractDcParameters::LoadBetaData), true) && ExtractionRun(15);
    case 18: {
      if (!Checked("Vendor_Model_VAF")) return true;
      // The 19 only has to differ from 18: PageChanging_P18 signals a refusal by writing 18 and
      // otherwise leaves the value alone. It does not decide which page comes next.
      int target = 19;
      PageChanging_P18(target);
      return target != 18;
    }
    case 19:
    case 21:
    case 23: {
      // A new extractor replaces the junction's one, also when it refuses the grid.
      const int j = JunctionOfPage(page);
      if (!JunctionChosen(j)) return true;
      CapExtractors[j] = RunGridExtraction<TCapParamExtraction>(
          *Control<TXPTreeList>(BJTJunctions()[size_t(j)].Grid), busy_, XPWizard1,
          &TCapParamExtraction::LoadCapacitanceData, &TCapParamExtraction::ExtractCapacitanceParameters,
          &TCapParamExtraction::ComputeCapacitanceCurve);
      // No extractor means that the grid was refused or the run ended early, so there is nothing
      // to draw or to write into the boxes.
      if (!CapExtractors[j]) return false;
      FillCapacitanceSeries(j);
      FillCapEditBoxes(j);
      return true;
    }
    case 25: {
      if (!PageShown(25)) return true;
      if (!Checked("Model_TF") && !Checked("Model_TR")) {
        ShowInfoBox("Select a parameter to model.");
        FocusIfShowing(25, Control<TWinControl>("Model_TF"));
        return false;
      }
      if (Text("Edit_Frequency").empty()) {
        ShowInfoBox("Enter the unity gain frequency.");
        FocusIfShowing(25, Control<TWinControl>("Edit_Frequency"));
        return false;
      }
      ExtractTransitTimeParams();
      return true;
    }
  }
  return true;
}

// Runs the steps in order and looks at Completed after each one, so a curve is not computed from
// an extraction that was broken off. The inner block ends the busy state before the message box
// opens.
bool TTransistorWizardDialog::RunExtraction(TProcess& process, const std::vector<std::function<void()>>& steps) {
  bool completed = true;
  {
    TExtractionBusy run(&busy_, XPWizard1);
    // Lets waiting messages through, so the busy state can be painted before the first step takes
    // up the thread.
    Application().ProcessMessages();
    for (const auto& step : steps) {
      step();
      if (!process.Completed) {
        completed = false;
        break;
      }
    }
  }
  Application().ProcessMessages();
  if (!completed) ShowInfoBox("Process terminated by user.");
  return completed;
}

// Needs the DcExtractor made on page 4 or 5 and filled by the grid pages. Parameters are reset
// first, so a repeated run does not start from the last one's results. Series and boxes are filled
// only after every step has completed, so a run broken off leaves them as they were.
bool TTransistorWizardDialog::ExtractionRun(int page) {
  TBJTExtractDcParameters* x = DcExtractor.get();
  switch (page) {
    case 10:
      x->ResetParameters();
      if (!RunExtraction(*x, {[x] { x->ExtractForward(); }, [x] { x->ComputeForwardGummelCurve(); }})) return false;
      FillForwardGummelSeries();
      FillParamterEditBoxes("Forward");
      return true;
    case 11:
      x->ResetParameters();
      // With both directions chosen, one extraction serves both, followed by a curve for each;
      // page 10 has left this run to page 11.
      if (Checked("Model_Forward_DC")) {
        if (!RunExtraction(*x, {[x] { x->ExtractForwardAndReverse(); }, [x] { x->ComputeForwardGummelCurve(); },
                                [x] { x->ComputeReverseGummelCurve(); }}))
          return false;
        FillForwardGummelSeries();
        FillReverseGummelSeries();
        FillParamterEditBoxes("Forward");
        FillParamterEditBoxes("Reverse");
        return true;
      }
      if (!RunExtraction(*x, {[x] { x->ExtractReverse(); }, [x] { x->ComputeReverseGummelCurve(); }})) return false;
      FillReverseGummelSeries();
      FillParamterEditBoxes("Reverse");
      return true;
    case 15:
      x->ResetParameters();
      if (!RunExtraction(*x, {[x] { x->ExtractFromDataSheet(); }, [x] { x->ComputeBetaCurve(); },
                              [x] { x->ComputeForwardGummelCurve(); }}))
        return false;
      FillBetaSeries();
      FillJuncVoltSeries();
      FillParamterEditBoxes("Vendor_Forward");
      return true;
  }
  return false;
}

// Tells only whether the text is a number; zero and negative values pass and need a test of their
// own.
bool TTransistorWizardDialog::EditBoxDataOkay(const std::string& text) {
  double value = 0;
  return TryStrToFloat(text, value);
}

// VAF is the collector current divided by hOE: 0.002 and 0.00002 give 100. Both must be above 0,
// which also rules out a division by zero. On refusal the focus goes to the current's box if that
// is wrong, otherwise to the hOE box.
void TTransistorWizardDialog::PageChanging_P18(int& newPage) {
  const std::string ic = Text("Mft_Edit_VAF_IC"), hoe = Text("Mft_Edit_VAF_hOE");
  // A collector current not above 0 would give the card a VAF of 0 or below.
  const bool icOkay = EditBoxDataOkay(ic) && BJTNumber(ic) > 0;
  if (icOkay && EditBoxDataOkay(hoe) && BJTNumber(hoe) > 0) {
    DataSheetVAF = BJTNumber(ic) / BJTNumber(hoe);
    return;
  }
  newPage = 18;
  ShowInfoBox(kAboveZero);
  FocusIfShowing(18, Control<TWinControl>(icOkay ? "Mft_Edit_VAF_hOE" : "Mft_Edit_VAF_IC"));
}

// The forward time uses RC and CJC, the reverse time RE and CJE. A value whose extractor does not
// exist goes in as 0.
void TTransistorWizardDialog::ExtractTransitTimeParams() {
  // Converted before anything is reset, so text that is no number throws while the earlier transit
  // times are still in place.
  const double frequency = StrToFloat(Text("Edit_Frequency"));
  const double rc = DcExtractor ? DcExtractor->Parameters.RC : 0, re = DcExtractor ? DcExtractor->Parameters.RE : 0;
  const double cjc = CapExtractors[1] ? CapExtractors[1]->CJ0 : 0, cje = CapExtractors[0] ? CapExtractors[0]->CJ0 : 0;
  // Both are dropped even if only one is ticked; otherwise CreateCurrentBJTModel would still put
  // the unticked one's old time into the model.
  ForwardTransit.reset();
  ReverseTransit.reset();
  if (Checked("Model_TF")) {
    auto t = std::make_unique<TBJTTransitTimeParameters>(rc, frequency, cjc);
    t->CalcTransitTime();
    ForwardTransit = std::move(t);
  }
  if (Checked("Model_TR")) {
    auto t = std::make_unique<TBJTTransitTimeParameters>(re, frequency, cje);
    t->CalcTransitTime();
    ReverseTransit = std::move(t);
  }
}

// An empty box is accepted, as the value is optional. Anything that reads as 0 or below is
// refused: "-5" brings the message, empties the box and returns the focus to it.
void TTransistorWizardDialog::Mft_Edit_ForcedBetaExit(TObject* sender) {
  auto* box = dynamic_cast<TWinControl*>(sender);
  if (!box) return;
  ValidateNumberEdit(*box);
  if (!box->GetText().empty() && BJTNumber(box->GetText()) <= 0) {
    ShowInfoBox(kAboveZero);
    box->SetText("");
    if (box->CanFocus()) box->SetFocus();
  }
}

// Does nothing unless the page is on screen, so a check run for a page that is not showing leaves
// the focus where it is.
void TTransistorWizardDialog::FocusIfShowing(int page, TWinControl* control) {
  if (control && pages_[size_t(page)]->Showing() && control->CanFocus()) control->SetFocus();
}

// Sets the starting focus of the page just entered. Page 26 instead rebuilds the model on each
// visit, so changes made after going back are taken up.
void TTransistorWizardDialog::WizardPageChanged(TObject*, int, int newPage) {
  if (newPage < 0 || newPage >= kBJTPageCount || !pages_[size_t(newPage)]->Showing()) return;
  auto focus = [this, newPage](const std::string& name) { FocusIfShowing(newPage, Control<TWinControl>(name)); };
  switch (newPage) {
    case 2: focus("Edit_ModelName"); break;
    case 4: focus("Vendor_Model_Forward_DC"); break;
    case 5: focus("Model_Forward_DC"); break;
    case 10:
    case 11: {
      const bool forward = newPage == 10;
      if (!Checked(forward ? "RB_VAF1" : "RB_VAR1")) break;
      auto* box = Control<TWinControl>(forward ? "VAF_Vbc_01" : "VAR_Vbe_01");
      if (ActiveControl() != box) FocusIfShowing(newPage, box);
      break;
    }
    case 14: focus("Mft_Edit_ForcedBeta"); break;
    case 18: focus("Mft_Edit_VAF_IC"); break;
    case 25: focus("Model_TF"); break;
    case 26: CreateCurrentBJTModel(); break;
    default:
      // Only the first grid listed for the page gets the focus.
      for (const TBJTGrid& g : BJTGrids())
        if (g.Page == newPage) {
          focus(g.Name);
          break;
        }
  }
}

TBoxTexts TTransistorWizardDialog::BoxTexts(int page) const {
  TBoxTexts texts;
  for (const TBJTBox& b : BJTResultBoxes())
    if (b.Page == page) texts[b.Parameter] = Text(b.Name);
  return texts;
}

// Passes the boxes' texts rather than the extractors' numbers, so results edited by hand reach the
// model as they stand. The global function of the same name, called with "::", makes the lines.
void TTransistorWizardDialog::CreateCurrentBJTModel() {
  TBJTModelState s;
  s.ModelName = Text("Edit_ModelName");
  s.Description = Text("Edit_Description");
  s.Pnp = Checked("RB_PNP");
  s.ForwardDC = Checked("Model_Forward_DC");
  s.ReverseDC = Checked("Model_Reverse_DC");
  s.VendorForwardDC = Checked("Vendor_Model_Forward_DC");
  s.VendorVAF = Checked("Vendor_Model_VAF");
  s.ForwardBoxes = BoxTexts(12);
  s.ReverseBoxes = BoxTexts(13);
  s.VendorBoxes = BoxTexts(16);
  // The order matters: merge keeps an entry that is already there, so page 16 has to be read
  // first.
  s.VendorBoxes.merge(BoxTexts(17));  // IKF: page 16's, which page 17 shows too
  s.VendorVafValue = DataSheetVAF;
  TBoxTexts TBJTModelState::*caps[3] = {&TBJTModelState::BaseEmitterCap, &TBJTModelState::BaseCollectorCap,
                                        &TBJTModelState::CollectorSubstrateCap};
  // Reads the results pages 20, 22 and 24. A junction that is not chosen keeps an empty set, even
  // if its boxes still hold texts from an earlier choice.
  for (int j = 0; j < 3; ++j)
    if (JunctionChosen(j)) s.*caps[j] = BoxTexts(BJTJunctions()[size_t(j)].DataPage + 1);
  s.ModelTF = Checked("Model_TF");
  s.ModelTR = Checked("Model_TR");
  if (ForwardTransit) s.TF = ForwardTransit->TransitTime();
  if (ReverseTransit) s.TR = ReverseTransit->TransitTime();
  // Hidden while rebuilt, so it is never seen half made.
  PreviewModel->SetVisible(false);
  PreviewModel->Lines()->Clear();
  for (const std::string& line : ::CreateCurrentBJTModel(s, TModelClock::Now())) PreviewModel->Lines()->Add(line);
  PreviewModel->SetText(PreviewModel->GetText());
  PreviewModel->SetVisible(true);
}

// Changes nothing unless the current document is a library and one of the two radio buttons is on.
// For an existing component it shows the target, with the library's name cut down to the file
// name.
void TTransistorWizardDialog::WhatToDoWithSpiceModel(TObject*) {
  TCurrentSchDocument document;
  if (!CurrentSchDocument(document) || !document.IsLibrary) return;
  const bool existing = rbAddToExistingComponent->Checked();
  if (!existing && !rbCreateNewComponent->Checked()) return;
  for (const char* name :
       {"Label_ExistingExplanation", "Label_SchLib", "Label_CompName", "Edit_SchLib", "Edit_CompName"}) {
    Control<TControl>(name)->SetVisible(existing);
    Control<TControl>(name)->SetEnabled(existing);
  }
  if (existing) {
    Control<TControl>("Edit_SchLib")->SetText(ExtractFileName(document.FileName));
    Control<TControl>("Edit_CompName")->SetText(document.ComponentName);
  }
}

// Goes by the radio buttons, not by the focus as CurrentGrid does. Any page other than 10 is
// treated as 11, so callers must check the page first.
TXPTreeList* TTransistorWizardDialog::ChosenTable(int page, TWinControl** box) const {
  const bool two = Checked(page == 10 ? "RB_VAF2" : "RB_VAR2");
  if (box) {
    const char* boxes[2][2] = {{"VAF_Vbc_01", "VAF_Vbc_02"}, {"VAR_Vbe_01", "VAR_Vbe_02"}};
    *box = Control<TWinControl>(boxes[page == 10 ? 0 : 1][two ? 1 : 0]);
  }
  const char* grids[2][2] = {{"VAF1_TreeList", "VAF2_TreeList"}, {"VAR1_TreeList", "VAR2_TreeList"}};
  return Control<TXPTreeList>(grids[page == 10 ? 0 : 1][two ? 1 : 0]);
}

// Empties the grid and, in the callback, the matching data in the extractor, so the two do not
// drift apart. Row texts come from the page's first grid entry, also when the second table of page
// 10 or 11 is the one cleared.
void TTransistorWizardDialog::ClearButtonClick(int page) {
  const TBJTGrid* text = nullptr;
  for (const TBJTGrid& g : BJTGrids())
    if (g.Page == page && !text) text = &g;
  if (!text) return;
  TWinControl* box = nullptr;
  TXPTreeList* grid = page == 10 || page == 11 ? ChosenTable(page, &box) : Control<TXPTreeList>(text->Name);
  TBJTExtractDcParameters* x = DcExtractor.get();
  ClearFieldsCommand(*grid, text->Rows, [&] {
    if (box) box->SetText("");
    if (page == 14) Control<TControl>("Mft_Edit_ForcedBeta")->SetText("");
    // Capacitance pages have an extractor of their own, so they return before the DC extractor is
    // touched.
    if (const int j = JunctionOfPage(page); j >= 0) {
      if (CapExtractors[j]) CapExtractors[j]->ClearData();
      return;
    }
    if (!x) return;
    switch (page) {
      case 6: x->ClearRcData(); break;
      case 7: x->ClearReData(); break;
      case 8:
      // Page 14's table is cleared through the same call as page 8's.
      case 14: x->ClearForwardGummelData(); break;
      case 9: x->ClearReverseGummelData(); break;
      case 10: x->ClearVafData(); break;
      case 11: x->ClearVarData(); break;
      case 15: x->ClearBetaData(); break;
    }
  });
  if (box && box->CanFocus()) box->SetFocus();
}

void TTransistorWizardDialog::LoadCSVClick(int page) {
  const bool tables = page == 10 || page == 11;
  TXPTreeList* grid = tables ? ChosenTable(page) : nullptr;
  for (const TBJTGrid& g : BJTGrids())
    if (g.Page == page && !grid) grid = Control<TXPTreeList>(g.Name);
  // The two tables' page keeps its frame enabled.
  if (grid) ImportDataCommand(*grid, tables ? nullptr : XPWizard1, nullptr);
}

void TTransistorWizardDialog::ImportClick(TObject*) { LoadCSVClick(XPWizard1->CurrentPage()); }
void TTransistorWizardDialog::ClearClick(TObject*) { ClearButtonClick(XPWizard1->CurrentPage()); }

// A page's only grid is returned whether or not it has the focus. Callers must expect null, for
// instance on a page without a grid.
TXPTreeList* TTransistorWizardDialog::CurrentGrid() const {
  const int page = XPWizard1->CurrentPage();
  std::vector<TXPTreeList*> grids;
  for (const TBJTGrid& g : BJTGrids())
    if (g.Page == page) grids.push_back(Control<TXPTreeList>(g.Name));
  if (grids.size() == 1) return grids.front();
  // Pages 10 and 11: the table that has the focus, or none.
  for (TXPTreeList* grid : grids)
    if (grid->Focused()) return grid;
  return nullptr;
}

// Enter clicks a listed button, recalculates from a result box, or moves on from a listed edit
// box. Anywhere else it is swallowed: Result 1 marks it as handled, and the base class never sees
// it. With Alt or Ctrl held it goes to the base class.
void TTransistorWizardDialog::Dispatch(TMessage& m) {
  const TShiftState shift = TShiftState(m.LParam);
  if (m.Msg == CM_DIALOGKEY && m.WParam == WPARAM(VK_RETURN) && !(shift & (ssAlt | ssCtrl))) {
    TWinControl* at = ActiveControl();
    if (auto* button = dynamic_cast<TXPBitBtn*>(at);
        button && std::find(enterButtons_.begin(), enterButtons_.end(), button) != enterButtons_.end())
      button->Click();
    else if (auto box = resultBoxPages_.find(at); box != resultBoxPages_.end()) ResultBoxLeft(box->second, at);
    else if (at && std::find(enterEdits_.begin(), enterEdits_.end(), at) != enterEdits_.end())
      SelectNext(at, true, true);
    m.Result = 1;
    return;
  }
  TModelWizardDialog::Dispatch(m);
}

// Leaves the pointers null, which ClearButtonClick and ExtractTransitTimeParams allow for;
// ExtractionRun does not and needs page 4 or 5 passed again.
void TTransistorWizardDialog::DestroyRunObjects() {
  DcExtractor.reset();
  for (auto& cap : CapExtractors) cap.reset();
  ForwardTransit.reset();
  ReverseTransit.reset();
}

bool TTransistorWizardDialog::CreateComponentWithModel(const std::string& name, const std::string& description,
                                                       const std::string& path) {
  return CreateBjtComponent(name, description, path);
}

bool TTransistorWizardDialog::AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                                         const std::string& path) {
  return LinkBjtToCurrentComponent(name, description, path);
}
