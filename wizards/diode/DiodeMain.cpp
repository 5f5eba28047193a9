#include "DiodeMain.h"

#include <algorithm>

#include "AddDiodeToSchLib.h"
#include "AnsiText.h"
#include "Chart.h"
#include "DataGridCommands.h"
#include "GridExtraction.h"
#include "GridMenu.h"
#include "MessageBoxes.h"
#include "NumberBoxes.h"
#include "ResultFormats.h"
#include "StdCtrls.h"
#include "StringGridProcedures.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPTreeList.h"
#include "XPWizard.h"

namespace {

constexpr int kPageWidth = 696, kMargin = 24, kEditHeight = 21, kButtonWidth = 100, kButtonHeight = 25;
constexpr int kGridWidth = 320, kGridHeight = 300;
constexpr int kChartWidth = 470, kChartHeight = 334;
constexpr TColor kBlue = TColor(0xFF0000);
// A box left: its page recalculated once the focus has moved. The curve
// polls the keyboard, which runs pending messages; inside the focus change
// it would eat the mouse release of the click that moved the focus (the
// Restore or Next button's click would be lost).
constexpr UINT kRecalculateMessage = WM_USER + 0x240;
enum : WPARAM { kRecalculateForward, kRecalculateCapacitance };
const char* const kRmsText = "RMS error between the datasheet and calculated values = ";

struct TDiodePageText {
  const char* Caption;
  const char* Instruction;
};
// Pages 3 to 9.
const TDiodePageText kDiodePages[] = {
    {"Diode Characterisitics To Be Modelled",
     "Select the characteristics of the diode that you wish to model. The parameters extracted for each are listed."},
    {"Forward-bias Diode Current",
     "Enter the forward-bias voltage and current of the diode, typed, pasted or imported from a comma separated "
     "file."},
    {"Forward-bias Diode Current",
     "The parameters fitted to your data and the curve they give. Edit a value to see its curve; Restore brings the "
     "fitted values back."},
    {"Reverse-bias Junction Capacitance",
     "Enter the reverse-bias voltage and junction capacitance of the diode, typed, pasted or imported from a comma "
     "separated file."},
    {"Reverse-bias Junction Capacitance",
     "The parameters fitted to your data and the curve they give. Edit a value to see its curve; Restore brings the "
     "fitted values back."},
    {"Reverse Breakdown", "Enter the reverse breakdown voltage of the diode and the current at that voltage."},
    {"Reverse Recovery", "Enter the reverse recovery time of the diode."},
};

std::string DiodeFooter(double rms) { return kRmsText + FormatFloat("0.00", rms) + "%"; }

}  // namespace

TDiodeWizardDialog::TDiodeWizardDialog(TComponent* owner) : TFormWizardDialog(owner, "Merrow") {
  RegisterChartScriptProperties();
  Build();
  fwdPage_.ReadBoxes = [this](TDiodeDcParamExtraction& e) {
    e.IS = ResultBoxValue(*ISedit);
    e.N = ResultBoxValue(*Nedit);
    e.RS = ResultBoxValue(*RSedit);
  };
  fwdPage_.ComputeCurve = [](TDiodeDcParamExtraction& e) { e.ComputeDiodeCurve(); };
  fwdPage_.Redraw = [this](const TDiodeDcParamExtraction& e) { FillForward(e); };
  fwdPage_.FillBoxes = [this](const TDiodeDcParamExtraction& e) { FillForwardBoxes(e); };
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

TXPBitBtn* TDiodeWizardDialog::AddButton(TWinControl* parent, const char* name, const char* caption, int left,
                                         int top) {
  auto* b = new TXPBitBtn(this);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(left, top, kButtonWidth, kButtonHeight);
  b->SetCaption(caption);
  b->SetTabStop(true);
  return b;
}

void TDiodeWizardDialog::BuildModelPages() {
  BuildCharacteristicsPage();
  BuildDataPage(FwdTreeList, "FwdTreeList", "Id (A)", btn_P04_ClearButton, "btn_P04_ClearButton", btn_P04_LoadCSV,
                "btn_P04_LoadCSV");
  {
    const char* const names[] = {"ISedit", "Nedit", "RSedit"};
    const char* const labels[] = {"IS", "N", "RS"};
    TXPEdit* edits[3] = {};
    BuildResultsPage(FwdParamChart, "FwdParamChart", "Id  (A)", FwdDataSeries, "Data sheet values", FwdCalcSeries,
                     edits, names, labels, btn_RestoreDC, "btn_RestoreDC");
    ISedit = edits[0], Nedit = edits[1], RSedit = edits[2];
  }
  BuildDataPage(CapacitanceTreeList, "CapacitanceTreeList", "Cj (F)", btn_P06_ClearButton, "btn_P06_ClearButton",
                btn_P06_LoadCSV, "btn_P06_LoadCSV");
  {
    const char* const names[] = {"CJOedit", "VJedit", "Medit"};
    const char* const labels[] = {"CJO", "VJ", "M"};
    TXPEdit* edits[3] = {};
    BuildResultsPage(CapacitanceChart, "CapacitanceChart", "Capacitance (F)", CapDataSeries, "Datasheet values",
                     CapCalcSeries, edits, names, labels, btn_RestoreCap, "btn_RestoreCap");
    CJOedit = edits[0], VJedit = edits[1], Medit = edits[2];
    CapacitanceChart->LeftAxis()->SetAxisValuesFormat("0.00E+00");
  }
  {
    const char* const names[] = {"BVedit", "IBVedit"};
    const char* const questions[] = {"What is the reverse breakdown voltage? ",
                                     "What is the current at breakdown voltage?"};
    TXPEdit* edits[2] = {};
    BuildQuestionPage(edits, names, questions, 2);
    BVedit = edits[0], IBVedit = edits[1];
  }
  {
    const char* const names[] = {"TRRedit"};
    const char* const questions[] = {"What is the reverse recovery time at Ir/If = 1?"};
    BuildQuestionPage(&TRRedit, names, questions, 1);
  }
  BindNumberBoxes({BVedit, IBVedit, TRRedit});
  for (TWinControl* e : {BVedit, IBVedit, TRRedit}) enterEdits_.push_back(e);

  GridMenu = new TGridMenu(this);
  GridMenu->SetName("GridMenu");
  GridMenu->CurrentGrid = [this] { return CurrentGrid(); };
  GridMenu->OnImport = [this](TObject* s) {
    if (CurrentGrid() == FwdTreeList) btn_P04_LoadCSVClick(s);
    else if (CurrentGrid() == CapacitanceTreeList) btn_P06_LoadCSVClick(s);
  };
  GridMenu->OnClear = [this](TObject* s) {
    if (CurrentGrid() == FwdTreeList) btn_P04_ClearButtonClick(s);
    else if (CurrentGrid() == CapacitanceTreeList) btn_P06_ClearButtonClick(s);
  };
  for (TXPTreeList* grid : {FwdTreeList, CapacitanceTreeList}) {
    grid->SetPopupMenu(GridMenu);
    grid->OnKeyDown = [grid](TObject*, WORD& key, TShiftState shift) { GridKeyDown(key, shift, *grid); };
  }
  btn_P04_ClearButton->OnClick = [this](TObject* s) { btn_P04_ClearButtonClick(s); };
  btn_P06_ClearButton->OnClick = [this](TObject* s) { btn_P06_ClearButtonClick(s); };
  btn_P04_LoadCSV->OnClick = [this](TObject* s) { btn_P04_LoadCSVClick(s); };
  btn_P06_LoadCSV->OnClick = [this](TObject* s) { btn_P06_LoadCSVClick(s); };
  btn_RestoreDC->OnClick = [this](TObject* s) { btn_RestoreDCClick(s); };
  btn_RestoreCap->OnClick = [this](TObject* s) { btn_RestoreCapClick(s); };
  for (TXPEdit* e : {ISedit, Nedit, RSedit}) {
    e->OnExit = [this](TObject*) { PostMessageA(Handle(), kRecalculateMessage, kRecalculateForward, 0); };
    e->OnKeyDown = [this](TObject* s, WORD& key, TShiftState) {
      if (key != VK_RETURN) return;
      key = 0;
      DcEditExit(s);
    };
  }
  for (TXPEdit* e : {CJOedit, VJedit, Medit}) {
    e->OnExit = [this](TObject*) { PostMessageA(Handle(), kRecalculateMessage, kRecalculateCapacitance, 0); };
    e->OnKeyDown = [this](TObject* s, WORD& key, TShiftState) {
      if (key != VK_RETURN) return;
      key = 0;
      CapEditExit(s);
    };
  }
}

void TDiodeWizardDialog::BuildCharacteristicsPage() {
  TXPTabSheet* page = AddDiodePage();
  struct {
    TXPCheckBox** box;
    const char* name;
    const char* caption;
  } boxes[] = {
      {&FwdBiasCheckBox, "FwdBiasCheckBox", "Forward-bias current flow.  (Parameters extracted: IS, N, RS)"},
      {&CapacitanceCheckBox, "CapacitanceCheckBox",
       "Reverse-bias junction capacitance.  (Parameters extracted: CJO, M, VJ)"},
      {&ReverseBiasCheckBox, "ReverseBiasCheckBox", "Reverse-bias current flow. (Parameters extracted: BV, IBV)"},
      {&ReverseRecoveryCheckBox, "ReverseRecoveryCheckBox",
       "Reverse recovery characteristics.  (Parameters extracted: TT)"},
      {&SelectAllCheckBox, "SelectAllCheckBox", "Select All"},
  };
  int top = 20;
  for (auto& b : boxes) {
    auto* box = new TXPCheckBox(this);
    box->SetName(b.name);
    box->SetParent(page);
    box->SetBounds(kMargin, top, kPageWidth - 2 * kMargin, 17);
    box->SetCaption(b.caption);
    box->SetTabStop(true);
    *b.box = box;
    top += box == ReverseRecoveryCheckBox ? 44 : 28;
  }
  SelectAllCheckBox->OnClick = [this](TObject* s) { SelectAllCheckBoxClick(s); };
}

TXPTabSheet* TDiodeWizardDialog::AddDiodePage() {
  const TDiodePageText& t = kDiodePages[PageCount() - pgCharacteristics];
  return AddPage(NextPageName(), t.Caption, t.Instruction);
}

void TDiodeWizardDialog::BuildDataPage(TXPTreeList*& grid, const char* gridName, const char* secondColumn,
                                       TXPBitBtn*& clear, const char* clearName, TXPBitBtn*& load,
                                       const char* loadName) {
  TXPTabSheet* page = AddDiodePage();
  grid = new TXPTreeList(this);
  grid->SetName(gridName);
  grid->SetParent(page);
  grid->SetBounds(kMargin, 16, kGridWidth, kGridHeight);
  grid->SetOptions(grid->Options() | aoEditing | aoMultiSelect | aoTabThrough);
  grid->SetTabStop(true);
  for (const char* caption : {"Vd (V)", secondColumn}) {
    TdxTreeListColumn* column = grid->CreateColumn();
    column->SetCaption(caption);
    column->SetWidth(kGridWidth / 2 - 2);
  }
  AddEmptyRows(*grid, kDataGridBlankRows);
  const int left = kMargin + kGridWidth + 16;
  clear = AddButton(page, clearName, "Clear &Fields", left, 16);
  load = AddButton(page, loadName, "&Import Data", left, 16 + kButtonHeight + 8);
}

void TDiodeWizardDialog::BuildResultsPage(TChart*& chart, const char* chartName, const char* leftTitle,
                                          TLineSeries*& data, const char* dataTitle, TLineSeries*& calc,
                                          TXPEdit* (&edits)[3], const char* const names[3], const char* const labels[3],
                                          TXPBitBtn*& restore, const char* restoreName) {
  TXPTabSheet* page = AddDiodePage();
  chart = new TChart(this);
  chart->SetName(chartName);
  chart->SetParent(page);
  chart->SetBounds(8, 8, kChartWidth, kChartHeight);
  chart->BottomAxis()->SetTitle("Vd (V)");
  chart->LeftAxis()->SetTitle(leftTitle);
  chart->FootFont()->SetColor(kBlue);
  data = new TLineSeries(this);
  data->SetTitle(dataTitle);
  data->SetSeriesColor(clRed);
  data->SetParentChart(chart);
  calc = new TLineSeries(this);
  calc->SetTitle("Calculated values");
  calc->SetSeriesColor(clGreen);
  calc->SetParentChart(chart);
  // The boxes stand right of the widest of their labels.
  const int labelLeft = 8 + kChartWidth + 16;
  TLabel* shown[3] = {};
  int labelWidth = 0;
  for (int i = 0; i < 3; ++i) {
    shown[i] = AddLabel(page, std::string("Label_") + names[i], labels[i], labelLeft, 24 + 32 * i + 4);
    labelWidth = std::max(labelWidth, shown[i]->Width());
  }
  const int editLeft = labelLeft + labelWidth + 8, editWidth = kPageWidth - kMargin - editLeft;
  for (int i = 0; i < 3; ++i) edits[i] = AddEdit(page, names[i], editLeft, 24 + 32 * i, editWidth);
  restore = AddButton(page, restoreName, "&Restore", editLeft, 24 + 32 * 3 + 8);
}

void TDiodeWizardDialog::BuildQuestionPage(TXPEdit** edits, const char* const names[], const char* const questions[],
                                           int count) {
  TXPTabSheet* page = AddDiodePage();
  std::vector<TLabel*> labels;
  int width = 0;
  for (int i = 0; i < count; ++i) {
    labels.push_back(AddLabel(page, std::string("Label_") + names[i], questions[i], kMargin, 24 + 36 * i + 4));
    width = std::max(width, labels.back()->Width());
  }
  for (int i = 0; i < count; ++i) edits[i] = AddEdit(page, names[i], kMargin + width + 12, 24 + 36 * i, 160);
}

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

void TDiodeWizardDialog::SelectAllCheckBoxClick(TObject*) {
  const bool all = SelectAllCheckBox->Checked();
  for (TXPCheckBox* box : {FwdBiasCheckBox, CapacitanceCheckBox, ReverseBiasCheckBox, ReverseRecoveryCheckBox}) {
    box->SetCheckedValue(all);
    box->SetEnabled(!all);
  }
}

void TDiodeWizardDialog::PageRules(int oldPage, int& newPage) {
  if (newPage > oldPage) {
    // A key press of Next leaves the focused box without its exit filter.
    if (TWinControl* at = ActiveControl(); at && at != ModelNameEdit && at->OnExit) at->OnExit(at);
    // A box left for the Next button is recalculated before the move.
    for (MSG msg; PeekMessageA(&msg, Handle(), kRecalculateMessage, kRecalculateMessage, PM_REMOVE);)
      msg.wParam == kRecalculateForward ? DcEditExit(this) : CapEditExit(this);
    auto refuse = [&](const char* message, TWinControl* focus) {
      newPage = oldPage;
      ShowInfoBox(message);
      if (focus && focus->CanFocus()) focus->SetFocus();
    };
    const bool anyChosen = FwdBiasCheckBox->Checked() || CapacitanceCheckBox->Checked() ||
                           ReverseBiasCheckBox->Checked() || ReverseRecoveryCheckBox->Checked() ||
                           SelectAllCheckBox->Checked();
    if (oldPage == pgCharacteristics && !anyChosen)
      return refuse("Select the characterisitics of the device you wish to model.", nullptr);
    if (oldPage == pgForwardData && Chosen(oldPage) && !RunForwardExtraction()) {
      newPage = oldPage;
      return;
    }
    if (oldPage == pgCapacitanceData && Chosen(oldPage) && !RunCapacitanceExtraction()) {
      newPage = oldPage;
      return;
    }
    if (oldPage == pgBreakdown && Chosen(oldPage)) {
      if (BVedit->GetText().empty()) return refuse("Enter a Breakdown Voltage.", BVedit);
      if (IBVedit->GetText().empty()) return refuse("Enter a Breakdown Current.", IBVedit);
    }
    double trr = 0;
    // The recovery time makes TT: it must be a number.
    if (oldPage == pgRecovery && Chosen(oldPage) && !TryStrToFloat(TRRedit->GetText(), trr))
      return refuse("Enter a reverse recovery time.", TRRedit);
    while (newPage < pgEnd && !PageShown(newPage)) ++newPage;
  } else {
    while (newPage > pgWelcome && !PageShown(newPage)) --newPage;
  }
}

void TDiodeWizardDialog::WizardPageChanged(TObject*, int, int newPage) {
  TWinControl* focus = nullptr;
  switch (newPage) {
    case pgName: focus = ModelNameEdit; break;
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

void TDiodeWizardDialog::FillForward(const TDiodeDcParamExtraction& e) {
  FwdDataSeries->Clear();
  FwdCalcSeries->Clear();
  for (int i = 0; i < e.Count(); ++i) {
    FwdDataSeries->AddXY(e.Voltages[size_t(i)], e.Currents[size_t(i)]);
    if (size_t(i) < e.Calculated.size()) FwdCalcSeries->AddXY(e.Calculated[size_t(i)], e.Currents[size_t(i)]);
  }
  FwdParamChart->SetFoot({DiodeFooter(e.Error)});
}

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

void TDiodeWizardDialog::DcEditExit(TObject*) {
  if (fwd_) RecalculateFromBoxes(*fwd_, fwdPage_);
}

void TDiodeWizardDialog::CapEditExit(TObject*) {
  if (cap_) RecalculateFromBoxes(*cap_, capPage_);
}

void TDiodeWizardDialog::btn_RestoreDCClick(TObject*) {
  if (fwd_) RestoreResultPage(*fwd_, fwdPage_);
}

void TDiodeWizardDialog::btn_RestoreCapClick(TObject*) {
  if (cap_) RestoreResultPage(*cap_, capPage_);
}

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

TXPTreeList* TDiodeWizardDialog::CurrentGrid() const {
  const int page = XPWizard1->CurrentPage();
  return page == pgForwardData ? FwdTreeList : page == pgCapacitanceData ? CapacitanceTreeList : nullptr;
}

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

void TDiodeWizardDialog::CreateDiodeModel() {
  PreviewModel->SetVisible(false);
  const std::vector<std::string> lines = DiodeModelText(
      Utf8ToAnsi(ModelNameEdit->GetText()), Utf8ToAnsi(DescriptionEdit->GetText()), ModelFields(), TModelClock::Now());
  PreviewModel->Lines()->Clear();
  for (const std::string& line : lines) PreviewModel->Lines()->Add(line);
  PreviewModel->SetText(PreviewModel->GetText());
  PreviewModel->SetVisible(true);
}

bool TDiodeWizardDialog::EnterClicks(TWinControl* control) const {
  for (TWinControl* b : {static_cast<TWinControl*>(btn_P04_ClearButton), static_cast<TWinControl*>(btn_P04_LoadCSV),
                         static_cast<TWinControl*>(btn_P06_ClearButton), static_cast<TWinControl*>(btn_P06_LoadCSV),
                         static_cast<TWinControl*>(btn_RestoreDC), static_cast<TWinControl*>(btn_RestoreCap)})
    if (b == control) return true;
  return false;
}

void TDiodeWizardDialog::Dispatch(TMessage& m) {
  if (m.Msg == kRecalculateMessage) {
    if (m.WParam == kRecalculateForward) DcEditExit(this);
    else CapEditExit(this);
    return;
  }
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

bool TDiodeWizardDialog::CreateComponentWithModel(const std::string& name, const std::string& description,
                                                  const std::string& path) {
  return CreateDiodeComponent(name, description, path);
}

bool TDiodeWizardDialog::AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                                    const std::string& path) {
  return LinkDiodeModelToCurrentComponent(name, description, path);
}

void TDiodeWizardDialog::DestroyRunObjects() {
  fwd_.reset();
  cap_.reset();
}
