/*
 * Runs the diode wizard's pages, from measured points in two grids to the text of a model. Moving
 * forward from a chosen data page extracts parameters from its grid; the extraction is kept in
 * fwd_ or cap_, drawn in a chart and written to edit boxes, where the user can change the values
 * and have the curve recalculated. The model text is made from what the boxes hold, not from the
 * kept extractions. Pages whose characteristic is not ticked are passed over in both directions.
 * The controls must be bound before any handler runs.
 */
#include "DiodeMain.h"

#include <algorithm>

#include "AddDiodeToSchLib.h"
#include "AnsiText.h"
#include "Chart.h"
#include "DataGridCommands.h"
#include "FormStreams.h"
#include "GridExtraction.h"
#include "Menus.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "ResultFormats.h"
#include "StdCtrls.h"
#include "StringFunctions.h"
#include "StringGridProcedures.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPTreeList.h"
#include "XPWizard.h"

namespace {

// A box left: its page recalculated once the focus has moved. The curve
// polls the keyboard, which runs pending messages; inside the focus change
// it would eat the mouse release of the click that moved the focus (the
// Restore or Next button's click would be lost).
constexpr UINT kRecalculateMessage = WM_USER + 0x240;
// Sent as the WPARAM of the message above, to say which page's curve is to be recalculated.
enum : WPARAM { kRecalculateForward, kRecalculateCapacitance };
const char* const kRmsText = "RMS error between the datasheet and calculated values = ";

// The error is taken as a percentage already and is not scaled: 1.234 ends the line with "1.23%".
std::string DiodeFooter(double rms) { return kRmsText + FormatFloat("0.00", rms) + "%"; }

}  // namespace

// The class registrations and the method table come before Build, so that the form's classes and
// handler names are known by the time it runs. The page callbacks are set after it; they look at
// the controls only when called.
TDiodeWizardDialog::TDiodeWizardDialog(TComponent* owner) : TFormWizardDialog(owner, "Merrow") {
  RegisterChartScriptProperties();
  RegisterChartFormClasses();
  RegisterXPTreeListFormClasses();
  // The handlers the definition names.
  static const bool published = [] {
    using D = TDiodeWizardDialog;
    // Runs once per process, as the initialiser of a static, so a second dialog does not register
    // the table again. The names are those of the form's definition, so a spelling such as "Finsh"
    // has to stay as it is there.
    RegisterMethodTable({IsInstanceOf<D>,
                         {PublishedMethod("XPWizardComponentCancelClick", &D::WizardCancelClick),
                          PublishedMethod("XPWizardComponentFinshClick", &D::WizardFinshClick),
                          PublishedMethod("XPWizardComponentPageChanging", &D::WizardPageChanging),
                          PublishedMethod("XPWizardComponentPageChanged", &D::WizardPageChanged),
                          PublishedMethod("SelectAllCheckBoxClick", &D::SelectAllCheckBoxClick),
                          PublishedMethod("btn_P04_ClearButtonClick", &D::btn_P04_ClearButtonClick),
                          PublishedMethod("btn_P06_ClearButtonClick", &D::btn_P06_ClearButtonClick),
                          PublishedMethod("btn_P04_LoadCSVClick", &D::btn_P04_LoadCSVClick),
                          PublishedMethod("btn_P06_LoadCSVClick", &D::btn_P06_LoadCSVClick),
                          PublishedMethod("btn_RestoreDCClick", &D::btn_RestoreDCClick),
                          PublishedMethod("btn_RestoreCapClick", &D::btn_RestoreCapClick),
                          PublishedMethod("DcEditExit", &D::DcEditExit),
                          PublishedMethod("DcEditKeyDown", &D::DcEditKeyDown),
                          PublishedMethod("CapEditExit", &D::CapEditExit),
                          PublishedMethod("CapEditKeyDown", &D::CapEditKeyDown),
                          PublishedMethod("BVeditExit", &D::BVeditExit),
                          PublishedMethod("IBVeditExit", &D::IBVeditExit),
                          PublishedMethod("TRReditExit", &D::TRReditExit),
                          PublishedMethod("FwdTreeListKeyDown", &D::FwdTreeListKeyDown),
                          PublishedMethod("CapacitanceTreeListKeyDown", &D::CapacitanceTreeListKeyDown),
                          PublishedMethod("ImportClick", &D::ImportClick),
                          PublishedMethod("ClearClick", &D::ClearClick)}});
    return true;
  }();
  (void)published;
  Build();
  // These callbacks let the shared recalculate and restore routines work on this page without
  // knowing its controls. ReadBoxes overwrites the extraction's parameters with the boxes' values
  // and FillBoxes goes the other way; Redraw fills the chart. ComputeCurve touches no control, so
  // it captures nothing.
  fwdPage_.ReadBoxes = [this](TDiodeDcParamExtraction& e) {
    e.IS = ResultBoxValue(*ISedit);
    e.N = ResultBoxValue(*Nedit);
    e.RS = ResultBoxValue(*RSedit);
  };
  fwdPage_.ComputeCurve = [](TDiodeDcParamExtraction& e) { e.ComputeDiodeCurve(); };
  fwdPage_.Redraw = [this](const TDiodeDcParamExtraction& e) { FillForward(e); };
  fwdPage_.FillBoxes = [this](const TDiodeDcParamExtraction& e) { FillForwardBoxes(e); };
  // The same four steps for the capacitance page. Mind the spelling: the box is CJOedit with a
  // letter O, the parameter CJ0 with a zero.
  capPage_.ReadBoxes = [this](TCapParamExtraction& e) {
    e.M = ResultBoxValue(*Medit);
    e.VJ = ResultBoxValue(*VJedit);
    e.CJ0 = ResultBoxValue(*CJOedit);
  };
  capPage_.ComputeCurve = [](TCapParamExtraction& e) { e.ComputeCapacitanceCurve(); };
  capPage_.Redraw = [this](const TCapParamExtraction& e) { FillCapacitance(e); };
  capPage_.FillBoxes = [this](const TCapParamExtraction& e) { FillCapacitanceBoxes(e); };
}

TDiodeWizardDialog::~TDiodeWizardDialog() = default;

// Finds the form's controls by name and stores each through the address of its member, so a
// further control of a listed kind takes one more row in its table. The other methods use these
// members without a null check, so this must have run before them.
void TDiodeWizardDialog::BindModelPages() {
  const struct {
    TXPCheckBox** box;
    const char* name;
  } boxes[] = {{&FwdBiasCheckBox, "FwdBiasCheckBox"},
               {&CapacitanceCheckBox, "CapacitanceCheckBox"},
               {&ReverseBiasCheckBox, "ReverseBiasCheckBox"},
               {&ReverseRecoveryCheckBox, "ReverseRecoveryCheckBox"},
               {&SelectAllCheckBox, "SelectAllCheckBox"}};
  for (const auto& b : boxes) *b.box = FormControl<TXPCheckBox>(b.name);
  FwdTreeList = FormControl<TXPTreeList>("FwdTreeList");
  CapacitanceTreeList = FormControl<TXPTreeList>("CapacitanceTreeList");
  FwdParamChart = FormControl<TChart>("FwdParamChart");
  CapacitanceChart = FormControl<TChart>("CapacitanceChart");
  // A chart's series are nested in it, the data's first.
  for (TChart* chart : {FwdParamChart, CapacitanceChart})
    if (chart->SeriesCount() != 2 || !dynamic_cast<TLineSeries*>(chart->Series(0)) ||
        !dynamic_cast<TLineSeries*>(chart->Series(1)))
      throw EResNotFound("The wizard's form has no data and calculated series in " + chart->Name());
  // The dynamic_cast tests above have proved both types, so static_cast is enough here. The order
  // matters: series 0 takes the measured points and series 1 the calculated ones.
  FwdDataSeries = static_cast<TLineSeries*>(FwdParamChart->Series(0));
  FwdCalcSeries = static_cast<TLineSeries*>(FwdParamChart->Series(1));
  CapDataSeries = static_cast<TLineSeries*>(CapacitanceChart->Series(0));
  CapCalcSeries = static_cast<TLineSeries*>(CapacitanceChart->Series(1));
  const struct {
    TXPEdit** edit;
    const char* name;
  } edits[] = {{&ISedit, "ISedit"},   {&Nedit, "Nedit"},     {&RSedit, "RSedit"},
               {&CJOedit, "CJOedit"}, {&VJedit, "VJedit"},   {&Medit, "Medit"},
               {&BVedit, "BVedit"},   {&IBVedit, "IBVedit"}, {&TRRedit, "TRRedit"}};
  for (const auto& e : edits) *e.edit = FormControl<TXPEdit>(e.name);
  const struct {
    TXPBitBtn** button;
    const char* name;
  } buttons[] = {{&btn_P04_ClearButton, "btn_P04_ClearButton"},
                 {&btn_P04_LoadCSV, "btn_P04_LoadCSV"},
                 {&btn_P06_ClearButton, "btn_P06_ClearButton"},
                 {&btn_P06_LoadCSV, "btn_P06_LoadCSV"},
                 {&btn_RestoreDC, "btn_RestoreDC"},
                 {&btn_RestoreCap, "btn_RestoreCap"}};
  for (const auto& b : buttons) *b.button = FormControl<TXPBitBtn>(b.name);
  // Gives the user rows to type in from the start. The clear commands below are given the same row
  // count.
  for (TXPTreeList* grid : {FwdTreeList, CapacitanceTreeList}) AddEmptyRows(*grid, kDataGridBlankRows);

  for (TWinControl* e : {BVedit, IBVedit, TRRedit}) enterEdits_.push_back(e);
  GridMenu = FormControl<TPopupMenu>("GridMenu");
}

// Ties a page to the box that asks for it. A data page and its results page share one box, so they
// are shown or passed over together; pages without a box are always shown. With only
// ReverseBiasCheckBox ticked, pgBreakdown gives true and pgForwardData false.
bool TDiodeWizardDialog::Chosen(int page) const {
  switch (page) {
    case pgForwardData:
    case pgForwardResults: return FwdBiasCheckBox->Checked();
    case pgCapacitanceData:
    case pgCapacitanceResults: return CapacitanceCheckBox->Checked();
    case pgBreakdown: return ReverseBiasCheckBox->Checked();
    case pgRecovery: return ReverseRecoveryCheckBox->Checked();
    default: return true;
  }
}

bool TDiodeWizardDialog::PageShown(int page) const { return Chosen(page); }

// Copies its own state to the four boxes and locks them while it is ticked, so that none can be
// unticked while it stands for all. Unticking it clears all four, including those ticked one by
// one before.
void TDiodeWizardDialog::SelectAllCheckBoxClick(TObject*) {
  const bool all = SelectAllCheckBox->Checked();
  for (TXPCheckBox* box : {FwdBiasCheckBox, CapacitanceCheckBox, ReverseBiasCheckBox, ReverseRecoveryCheckBox}) {
    box->SetCheckedValue(all);
    box->SetEnabled(!all);
  }
}

// Decides where a page change ends by altering newPage: setting it back to oldPage refuses the
// move, and stepping it on passes over pages not chosen. Going forward, pending edits are settled
// first, then the page being left is checked, and only then are pages skipped. Going back checks
// nothing, so the user can always return from a page with incomplete input.
void TDiodeWizardDialog::PageRules(int oldPage, int& newPage) {
  if (newPage > oldPage) {
    // A key press of Next leaves the focused box without its exit filter.
    if (TWinControl* at = ActiveControl(); at && at != ModelNameEdit && at->OnExit) at->OnExit(at);
    // A box left for the Next button is recalculated before the move.
    for (MSG msg; PeekMessageA(&msg, Handle(), kRecalculateMessage, kRecalculateMessage, PM_REMOVE);)
      msg.wParam == kRecalculateForward ? RecalculateForward() : RecalculateCapacitance();
    // Returns nothing, which lets the checks below write "return refuse(...)" to put the page
    // back, tell the user why and leave PageRules in one statement. A null focus leaves the focus
    // where it is.
    auto refuse = [&](const char* message, TWinControl* focus) {
      newPage = oldPage;
      ShowInfoBox(message);
      if (focus && focus->CanFocus()) focus->SetFocus();
    };
    const bool anyChosen = FwdBiasCheckBox->Checked() || CapacitanceCheckBox->Checked() ||
                           ReverseBiasCheckBox->Checked() || ReverseRecoveryCheckBox->Checked() ||
                           SelectAllCheckBox->Checked();
    // With no box ticked, every page that depends on one would be passed over and there would be
    // nothing to model.
    if (oldPage == pgCharacteristics && !anyChosen)
      return refuse("Select the characterisitics of the device you wish to model.", nullptr);
    // The extraction is the last operand, so it runs only on leaving a chosen data page forward.
    // It runs on each such move: going back and then forward again extracts anew and replaces
    // whatever was typed in the result boxes.
    if (oldPage == pgForwardData && Chosen(oldPage) && !RunForwardExtraction()) {
      newPage = oldPage;
      return;
    }
    if (oldPage == pgCapacitanceData && Chosen(oldPage) && !RunCapacitanceExtraction()) {
      newPage = oldPage;
      return;
    }
    if (oldPage == pgBreakdown && Chosen(oldPage)) {
      // Only an empty box is refused here. The number itself is looked at by the boxes' exit
      // handlers, and the OnExit call above covers a box that still has the focus.
      if (BVedit->GetText().empty()) return refuse("Enter a Breakdown Voltage.", BVedit);
      if (IBVedit->GetText().empty()) return refuse("Enter a Breakdown Current.", IBVedit);
    }
    // Needed only to receive the parsed number, which is then dropped: the model takes the box's
    // text through ModelFields.
    double trr = 0;
    // The recovery time makes TT: it must be a number.
    if (oldPage == pgRecovery && Chosen(oldPage) && !TryStrToFloat(TRRedit->GetText(), trr))
      return refuse("Enter a reverse recovery time.", TRRedit);
    while (newPage < pgEnd && !PageShown(newPage)) ++newPage;
  } else {
    while (newPage > pgWelcome && !PageShown(newPage)) --newPage;
  }
}

// Acts once the new page is in place: it focuses the control the user is likely to need first. The
// model text is made afresh on each arrival at pgModel, so it follows any change made after going
// back.
void TDiodeWizardDialog::WizardPageChanged(TObject*, int, int newPage) {
  TWinControl* focus = nullptr;
  switch (newPage) {
    case pgName: focus = ModelNameEdit; break;
    // Select All disables this box while ticked, and then no control is focused.
    case pgCharacteristics: focus = FwdBiasCheckBox->Enabled() ? FwdBiasCheckBox : nullptr; break;
    case pgForwardData: focus = FwdTreeList; break;
    case pgCapacitanceData: focus = CapacitanceTreeList; break;
    case pgBreakdown: focus = BVedit; break;
    case pgRecovery: focus = TRRedit; break;
    case pgModel: CreateDiodeModel(); break;
    default: break;
  }
  if (focus && focus->CanFocus()) focus->SetFocus();
}

// Loads the grid, extracts the parameters and computes the curve in a new object. fwd_ is replaced
// only when that succeeds; on failure the former extraction, its chart and its boxes stay as they
// were, and the false result keeps PageRules on the data page.
bool TDiodeWizardDialog::RunForwardExtraction() {
  auto e =
      RunGridExtraction(*FwdTreeList, busy_, XPWizard1, &TDiodeDcParamExtraction::LoadForwardData,
                        &TDiodeDcParamExtraction::ExtractDiodeParameters, &TDiodeDcParamExtraction::ComputeDiodeCurve);
  if (!e) return false;
  fwd_ = std::move(e);
  FillForward(*fwd_);
  FillForwardBoxes(*fwd_);
  return true;
}

// As for the forward page, cap_ changes only on success. Both runs are given the same busy_.
bool TDiodeWizardDialog::RunCapacitanceExtraction() {
  auto e = RunGridExtraction(*CapacitanceTreeList, busy_, XPWizard1, &TCapParamExtraction::LoadCapacitanceData,
                             &TCapParamExtraction::ExtractCapacitanceParameters,
                             &TCapParamExtraction::ComputeCapacitanceCurve);
  if (!e) return false;
  cap_ = std::move(e);
  FillCapacitance(*cap_);
  FillCapacitanceBoxes(*cap_);
  return true;
}

// The calculated values are voltages at the measured currents, so they go on the x axis. A point
// measured at 0.70 V and 0.01 A with a calculated 0.69 is drawn at (0.70, 0.01) and (0.69, 0.01).
// When Calculated is shorter than the data, the calculated series just ends earlier.
void TDiodeWizardDialog::FillForward(const TDiodeDcParamExtraction& e) {
  FwdDataSeries->Clear();
  FwdCalcSeries->Clear();
  for (int i = 0; i < e.Count(); ++i) {
    FwdDataSeries->AddXY(e.Voltages[size_t(i)], e.Currents[size_t(i)]);
    if (size_t(i) < e.Calculated.size()) FwdCalcSeries->AddXY(e.Calculated[size_t(i)], e.Currents[size_t(i)]);
  }
  FwdParamChart->SetFoot({DiodeFooter(e.Error)});
}

// Here the calculated value is the y of a point, unlike on the forward page: a capacitance of 10
// measured at 2 V and calculated as 9.8 gives (2, 10) and (2, 9.8).
void TDiodeWizardDialog::FillCapacitance(const TCapParamExtraction& e) {
  CapDataSeries->Clear();
  CapCalcSeries->Clear();
  const std::vector<double> v = e.Voltages();
  for (size_t i = 0; i < v.size(); ++i) {
    CapDataSeries->AddXY(v[i], e.Capacitances[i]);
    if (i < e.Calculated.size()) CapCalcSeries->AddXY(v[i], e.Calculated[i]);
  }
  CapacitanceChart->SetFoot({DiodeFooter(e.RmsError)});
}

// ModelFields later reads these texts back for the model, so the digits that the format keeps are
// all that reach it.
void TDiodeWizardDialog::FillForwardBoxes(const TDiodeDcParamExtraction& e) {
  ISedit->SetText(FormatScientific(e.IS));
  Nedit->SetText(FormatFixed(e.N));
  RSedit->SetText(FormatFixed(e.RS));
}

void TDiodeWizardDialog::FillCapacitanceBoxes(const TCapParamExtraction& e) {
  CJOedit->SetText(FormatScientific(e.CJ0));
  VJedit->SetText(FormatFixed(e.VJ));
  Medit->SetText(FormatFixed(e.M));
}

// Does nothing without an extraction, as when a box is left before the first one or a posted
// message arrives after DestroyRunObjects.
void TDiodeWizardDialog::RecalculateForward() {
  if (fwd_) RecalculateFromBoxes(*fwd_, fwdPage_);
}

void TDiodeWizardDialog::RecalculateCapacitance() {
  if (cap_) RecalculateFromBoxes(*cap_, capPage_);
}

// The message normally comes back through Dispatch; on a move forward, PageRules takes it from the
// queue first, so the curve is up to date before the page changes.
void TDiodeWizardDialog::DcEditExit(TObject*) { PostMessageA(Handle(), kRecalculateMessage, kRecalculateForward, 0); }

void TDiodeWizardDialog::CapEditExit(TObject*) {
  PostMessageA(Handle(), kRecalculateMessage, kRecalculateCapacitance, 0);
}

// Enter moves no focus, so the recalculation can run at once instead of being posted. Setting the
// key to zero marks it as used.
void TDiodeWizardDialog::DcEditKeyDown(TObject*, WORD& key, TShiftState) {
  if (key != VK_RETURN) return;
  key = 0;
  RecalculateForward();
}

void TDiodeWizardDialog::CapEditKeyDown(TObject*, WORD& key, TShiftState) {
  if (key != VK_RETURN) return;
  key = 0;
  RecalculateCapacitance();
}

// No curve depends on these three boxes, so leaving one only validates its text and posts no
// recalculation.
void TDiodeWizardDialog::BVeditExit(TObject*) { ValidateNumberEdit(*BVedit); }
void TDiodeWizardDialog::IBVeditExit(TObject*) { ValidateNumberEdit(*IBVedit); }
void TDiodeWizardDialog::TRReditExit(TObject*) { ValidateNumberEdit(*TRRedit); }

void TDiodeWizardDialog::FwdTreeListKeyDown(TObject*, WORD& key, TShiftState shift) {
  GridKeyDown(key, shift, *FwdTreeList);
}

void TDiodeWizardDialog::CapacitanceTreeListKeyDown(TObject*, WORD& key, TShiftState shift) {
  GridKeyDown(key, shift, *CapacitanceTreeList);
}

// Serves both data pages by calling the load handler of the page in view, so both ways of
// importing do the same. On other pages CurrentGrid is null and nothing happens.
void TDiodeWizardDialog::ImportClick(TObject* sender) {
  if (CurrentGrid() == FwdTreeList) btn_P04_LoadCSVClick(sender);
  else if (CurrentGrid() == CapacitanceTreeList) btn_P06_LoadCSVClick(sender);
}

void TDiodeWizardDialog::ClearClick(TObject* sender) {
  if (CurrentGrid() == FwdTreeList) btn_P04_ClearButtonClick(sender);
  else if (CurrentGrid() == CapacitanceTreeList) btn_P06_ClearButtonClick(sender);
}

// Works from the kept extraction, so there is nothing to restore until one has succeeded.
void TDiodeWizardDialog::btn_RestoreDCClick(TObject*) {
  if (fwd_) RestoreResultPage(*fwd_, fwdPage_);
}

void TDiodeWizardDialog::btn_RestoreCapClick(TObject*) {
  if (cap_) RestoreResultPage(*cap_, capPage_);
}

// Empties the controls only; fwd_ stays until the next successful extraction or DestroyRunObjects.
// The footer is removed when the grid is cleared but kept when data are imported.
void TDiodeWizardDialog::EmptyForwardPage(bool footer) {
  for (TXPEdit* e : {ISedit, Nedit, RSedit}) e->SetText("");
  FwdDataSeries->Clear();
  FwdCalcSeries->Clear();
  if (footer) FwdParamChart->SetFoot({});
}

void TDiodeWizardDialog::EmptyCapacitancePage() {
  for (TXPEdit* e : {CJOedit, VJedit, Medit}) e->SetText("");
  CapDataSeries->Clear();
  CapCalcSeries->Clear();
}

// The results are emptied through a callback, which leaves it to ClearFieldsCommand when, and
// whether, that is done.
void TDiodeWizardDialog::btn_P04_ClearButtonClick(TObject*) {
  ClearFieldsCommand(*FwdTreeList, kDataGridBlankRows, [this] { EmptyForwardPage(true); });
}

void TDiodeWizardDialog::btn_P06_ClearButtonClick(TObject*) {
  // The capacitance page keeps its footer.
  ClearFieldsCommand(*CapacitanceTreeList, kDataGridBlankRows, [this] { EmptyCapacitancePage(); });
}

void TDiodeWizardDialog::btn_P04_LoadCSVClick(TObject*) {
  ImportDataCommand(*FwdTreeList, XPWizard1, [this] { EmptyForwardPage(false); });
}

void TDiodeWizardDialog::btn_P06_LoadCSVClick(TObject*) {
  ImportDataCommand(*CapacitanceTreeList, XPWizard1, [this] { EmptyCapacitancePage(); });
}

// Null on every page but the two data pages; callers compare the result with the grids and so do
// nothing then.
TXPTreeList* TDiodeWizardDialog::CurrentGrid() const {
  const int page = XPWizard1->CurrentPage();
  return page == pgForwardData ? FwdTreeList : page == pgCapacitanceData ? CapacitanceTreeList : nullptr;
}

// Reads the boxes of all characteristics, ticked or not; the four flags say which of them were
// chosen. The values stay text, converted from UTF-8 to ANSI, and are not parsed here.
TDiodeModelFields TDiodeWizardDialog::ModelFields() const {
  TDiodeModelFields f;
  f.Forward = FwdBiasCheckBox->Checked();
  f.Capacitance = CapacitanceCheckBox->Checked();
  f.Breakdown = ReverseBiasCheckBox->Checked();
  f.Recovery = ReverseRecoveryCheckBox->Checked();
  auto text = [](TXPEdit* e) { return Utf8ToAnsi(e->GetText()); };
  f.IS = text(ISedit), f.N = text(Nedit), f.RS = text(RSedit);
  f.CJO = text(CJOedit), f.VJ = text(VJedit), f.M = text(Medit);
  f.BV = text(BVedit), f.IBV = text(IBVedit), f.TRR = text(TRRedit);
  return f;
}

// The preview is hidden while its lines are replaced, so the user does not see it being filled
// line by line. Clearing first makes a later visit replace the text instead of adding to it.
void TDiodeWizardDialog::CreateDiodeModel() {
  PreviewModel->SetVisible(false);
  const std::vector<std::string> lines = DiodeModelText(
      Utf8ToAnsi(ModelNameEdit->GetText()), Utf8ToAnsi(DescriptionEdit->GetText()), ModelFields(), TModelClock::Now());
  PreviewModel->Lines()->Clear();
  for (const std::string& line : lines) PreviewModel->Lines()->Add(line);
  PreviewModel->SetText(PreviewModel->GetText());
  PreviewModel->SetVisible(true);
}

// Dispatch casts a control to TXPBitBtn on the strength of this answer, so only controls of that
// type may be listed.
bool TDiodeWizardDialog::EnterClicks(TWinControl* control) const {
  for (TWinControl* b : {static_cast<TWinControl*>(btn_P04_ClearButton), static_cast<TWinControl*>(btn_P04_LoadCSV),
                         static_cast<TWinControl*>(btn_P06_ClearButton), static_cast<TWinControl*>(btn_P06_LoadCSV),
                         static_cast<TWinControl*>(btn_RestoreDC), static_cast<TWinControl*>(btn_RestoreCap)})
    if (b == control) return true;
  return false;
}

// Takes two messages before the base class sees them: the posted recalculation, and Enter on one
// of the buttons in EnterClicks, which clicks that button. A result of 1 reports the key as
// handled. Enter with Alt or Ctrl goes on to the base class, while Shift with Enter still clicks.
void TDiodeWizardDialog::Dispatch(TMessage& m) {
  if (m.Msg == kRecalculateMessage) {
    if (m.WParam == kRecalculateForward) RecalculateForward();
    else RecalculateCapacitance();
    return;
  }
  // Read for each message that gets this far, but used as a shift state only once the message
  // proves to be CM_DIALOGKEY.
  const TShiftState shift = TShiftState(m.LParam);
  if (m.Msg == CM_DIALOGKEY && m.WParam == WPARAM(VK_RETURN) && !(shift & (ssAlt | ssCtrl))) {
    if (TWinControl* at = ActiveControl(); at && EnterClicks(at)) {
      static_cast<TXPBitBtn*>(at)->Click();
      m.Result = 1;
      return;
    }
  }
  TFormWizardDialog::Dispatch(m);
}

// Puts the model in a new component, where AddModelToCurrentComponent uses the library's current
// one; both pass the success result straight back.
bool TDiodeWizardDialog::CreateComponentWithModel(const std::string& name, const std::string& description,
                                                  const std::string& path) {
  return CreateDiodeComponent(name, description, path);
}

bool TDiodeWizardDialog::AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                                    const std::string& path) {
  return LinkDiodeModelToCurrentComponent(name, description, path);
}

// With both pointers null, the recalculate and restore handlers do nothing, even for a message
// still in the queue. The boxes and charts are not touched.
void TDiodeWizardDialog::DestroyRunObjects() {
  fwd_.reset();
  cap_.reset();
}
