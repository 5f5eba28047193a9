// The transistor wizard's form, built in code: 696 x 481, the pages under
// the caption band at top 80, each page's controls placed from the measured
// extents of their texts.
#include <algorithm>

#include "BJT_Main.h"
#include "BJT_Pages.h"
#include "Chart.h"
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "GridMenu.h"
#include "ImgList.h"
#include "NumberBoxes.h"
#include "ResourceStreams.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPEdits2.h"
#include "XPGroups.h"
#include "XPTabs.h"
#include "XPTreeList.h"
#include "XPWizard.h"

namespace {

constexpr int kClientWidth = 696, kClientHeight = 481;
constexpr int kBandWidth = 253, kBandHeight = 74;
constexpr int kPagesTop = 80, kPagesHeight = 360;
constexpr int kMargin = 24, kEditHeight = 21, kButtonWidth = 100, kButtonHeight = 25;
constexpr int kSidePictureWidth = 164;

// What a script reads of a data grid: "RowCount", and "FilledRows", the
// rows holding any text, cells joined by "," and rows by ";".
void RegisterBJTGridScriptProperties() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  RegisterPropertyTable({[](P p) { return dynamic_cast<TXPTreeList*>(p) != nullptr; },
                         {},
                         {{"RowCount", [](P p) { return IntToStr(static_cast<TXPTreeList*>(p)->Count()); }},
                          {"FilledRows", [](P p) {
                             std::string rows;
                             TXPTreeList* g = static_cast<TXPTreeList*>(p);
                             for (int r = 0; r < g->Count(); ++r) {
                               std::string row;
                               bool filled = false;
                               for (int c = 0; c < g->ColumnCount(); ++c) {
                                 const std::string cell = g->Items(r)->Strings(c);
                                 filled = filled || !cell.empty();
                                 row += (c ? "," : "") + cell;
                               }
                               if (filled) rows += (rows.empty() ? "" : ";") + row;
                             }
                             return rows;
                           }}}});
}

}  // namespace

TXPTabSheet* TTransistorWizardDialog::AddPage(int page) {
  auto* sheet = new TXPTabSheet(this);
  const std::string name = Format("P%d", page);
  sheet->SetName(name);
  sheet->SetCaption(name);
  sheet->SetPageControl(XPPageControl1);
  pages_.push_back(sheet);
  XPWizard1->PageCaptions()->Add(BJTPageText(page).Caption);
  XPWizard1->PageInstructions()->Add(BJTPageText(page).Instruction);
  return sheet;
}

TLabel* TTransistorWizardDialog::AddLabel(TWinControl* parent, const std::string& name, const std::string& caption,
                                          int left, int top, int wrapWidth) {
  TLabel* label = TModelWizardDialog::AddLabel(parent, name, caption, left, top, wrapWidth);
  controls_[name] = label;
  return label;
}

TXPEdit* TTransistorWizardDialog::AddEdit(TWinControl* parent, const std::string& name, int left, int top, int width) {
  TXPEdit* edit = TModelWizardDialog::AddEdit(parent, name, left, top, width);
  controls_[name] = edit;
  return edit;
}

TXPCheckBox* TTransistorWizardDialog::AddCheck(TWinControl* parent, const std::string& name, const std::string& caption,
                                               int left, int top, int width) {
  auto* box = new TXPCheckBox(this);
  box->SetName(name);
  box->SetParent(parent);
  box->SetBounds(left, top, width, 17);
  box->SetCaption(caption);
  box->SetTabStop(true);
  controls_[name] = box;
  return box;
}

TXPRadioButton* TTransistorWizardDialog::AddRadio(TWinControl* parent, const std::string& name,
                                                  const std::string& caption, int left, int top, int width) {
  auto* radio = new TXPRadioButton(this);
  radio->SetName(name);
  radio->SetParent(parent);
  radio->SetBounds(left, top, width, 17);
  radio->SetCaption(caption);
  radio->SetTabStop(true);
  controls_[name] = radio;
  return radio;
}

TXPBitBtn* TTransistorWizardDialog::AddButton(TWinControl* parent, const std::string& name, const std::string& caption,
                                              int left, int top) {
  auto* button = new TXPBitBtn(this);
  button->SetName(name);
  button->SetParent(parent);
  button->SetBounds(left, top, kButtonWidth, kButtonHeight);
  button->SetCaption(caption);
  button->SetTabStop(true);
  controls_[name] = button;
  enterButtons_.push_back(button);
  return button;
}

TXPTreeList* TTransistorWizardDialog::AddGrid(TWinControl* parent, const std::string& name,
                                              const std::vector<const char*>& columns, int rows, int left, int top,
                                              int width, int height) {
  auto* grid = new TXPTreeList(this);
  grid->SetName(name);
  grid->SetParent(parent);
  grid->SetBounds(left, top, width, height);
  grid->SetOptions(grid->Options() | aoMultiSelect);
  for (const char* caption : columns) grid->CreateColumn()->SetCaption(caption);
  AddEmptyRows(*grid, rows);
  grid->SetPopupMenu(gridMenu_);
  grid->SetTabStop(true);
  grid->OnKeyDown = [grid](TObject*, WORD& key, TShiftState shift) { GridKeyDown(key, shift, *grid); };
  controls_[name] = grid;
  return grid;
}

TXPEdit* TTransistorWizardDialog::AddLabelledEdit(TWinControl* parent, const std::string& name,
                                                  const std::string& question, int top, const std::string& example,
                                                  const std::string& note) {
  TLabel* q = AddLabel(parent, "Label_" + name, question, kMargin, top);
  TXPEdit* edit = AddEdit(parent, name, kMargin, q->Top() + q->Height() + 6, 160);
  if (!note.empty())
    AddLabel(parent, "Label_" + name + "_Note", note, edit->Left() + edit->Width() + 8, edit->Top() + 4);
  if (!example.empty()) AddLabel(parent, "Label_" + name + "_Example", example, kMargin, edit->Top() + kEditHeight + 6);
  enterEdits_.push_back(edit);
  return edit;
}

void TTransistorWizardDialog::BuildPictureSide(int page, const char* resource, const std::string& title,
                                               const std::string& text) {
  TXPTabSheet* sheet = AddPage(page);
  auto* picture = new TImage(this);
  picture->SetName(page == 0 ? "BitmapPanel_Start" : "BitmapPanel_End");
  picture->SetParent(sheet);
  picture->SetBounds(0, 0, kSidePictureWidth, kPagesHeight);
  picture->SetAlign(alLeft);
  picture->Stretch = true;
  picture->Picture()->Bitmap()->LoadFromResourceName(HInstance(), resource);
  const int left = kSidePictureWidth + kMargin, width = kClientWidth - left - kMargin;
  const std::string prefix = page == 0 ? "Label_Welcome" : "Label_End";
  TLabel* heading = AddLabel(sheet, prefix + "Title", title, left, 24, width);
  heading->Font()->SetName("Arial");
  heading->Font()->SetHeight(-19);
  heading->Font()->SetStyle(fsBold);
  heading->SetBounds(left, 24, width, 13);
  AddLabel(sheet, prefix + "Text", text, left, heading->Top() + heading->Height() + 24, width);
}

void TTransistorWizardDialog::BuildImplementationPage() {
  TXPTabSheet* page = AddPage(1);
  const int width = kClientWidth - 2 * kMargin;
  rbCreateNewComponent =
      AddRadio(page, "rbCreateNewComponent", "Add the BJT SPICE model to a new component.", kMargin, 16, width);
  rbAddToExistingComponent = AddRadio(page, "rbAddToExistingComponent",
                                      "Add the BJT SPICE model to an existing component.", kMargin, 44, width);
  rbCreateNewComponent->SetCheckedValue(true);
  for (TXPRadioButton* r : {rbCreateNewComponent, rbAddToExistingComponent})
    r->OnClick = [this](TObject* s) { WhatToDoWithSpiceModel(s); };
  TLabel* explanation = AddLabel(page, "Label_ExistingExplanation",
                                 "The SPICE model will be added to the schematic library component listed below. If "
                                 "you wish to add the model to a different component, then exit this wizard and "
                                 "select the correct component.",
                                 kMargin, 84, width);
  const int row = explanation->Top() + explanation->Height() + 16;
  TLabel* lib = AddLabel(page, "Label_SchLib", "Schematic Library:", kMargin, row + 4);
  TLabel* comp = AddLabel(page, "Label_CompName", "Component Name:", kMargin, row + 32);
  const int editLeft = std::max(lib->Left() + lib->Width(), comp->Left() + comp->Width()) + 8;
  TXPEdit* schLib = AddEdit(page, "Edit_SchLib", editLeft, row, 300);
  TXPEdit* compName = AddEdit(page, "Edit_CompName", editLeft, row + 28, 300);
  schLib->SetReadOnly(true);
  compName->SetReadOnly(true);
  enterEdits_.push_back(schLib);
  enterEdits_.push_back(compName);
  for (TControl* c : std::initializer_list<TControl*>{explanation, lib, comp, schLib, compName}) {
    c->SetVisible(false);
    c->SetEnabled(false);
  }
}

void TTransistorWizardDialog::BuildNamePage() {
  TXPTabSheet* page = AddPage(2);
  ModelNameEdit = AddLabelledEdit(page, "Edit_ModelName", "What name should this BJT model have?", 12,
                                  "Examples: SW_01 or SW01", "(A value is required for this field.)");
  DescriptionEdit = AddLabelledEdit(page, "Edit_Description", "Enter a description of the BJT:", 100,
                                    "Examples: NPN Bipolar Junction Transistor Model.", "(This field is optional.)");
  DescriptionEdit->SetWidth(450);
  controls_["Label_Edit_Description_Note"]->SetLeft(DescriptionEdit->Left() + DescriptionEdit->Width() + 8);
  TLabel* polarity = AddLabel(page, "Label_Polarity", "Please choose the polarity of the transistor:", kMargin, 196);
  const int top = polarity->Top() + polarity->Height() + 8;
  auto* npn = AddRadio(page, "RB_NPN", "NPN", kMargin, top, 80);
  AddRadio(page, "RB_PNP", "PNP", kMargin, top + 24, 80);
  npn->SetCheckedValue(true);
}

void TTransistorWizardDialog::BuildDataChoicePage() {
  TXPTabSheet* page = AddPage(3);
  auto* measured = AddRadio(page, "rb_MeasuredData", "Measured Data", kMargin, 24, 300);
  AddRadio(page, "rb_ManufacturerData", "Manufacturer Data Sheet", kMargin, 52, 300);
  measured->SetCheckedValue(true);
}

void TTransistorWizardDialog::BuildGroupsPage(int page, const std::vector<TBJTGroupText>& groups,
                                              const std::string& selectAll) {
  TXPTabSheet* sheet = AddPage(page);
  int top = 16;
  for (const TBJTGroupText& g : groups) {
    AddCheck(sheet, g.Name, g.Caption, kMargin, top, kClientWidth - 2 * kMargin);
    top += 30;
  }
  TXPCheckBox* all = AddCheck(sheet, selectAll, "Select All", kMargin, top + 14, 200);
  if (page == 4) all->OnClick = [this](TObject* s) { Vendor_SelectAllClick(s); };
  else all->OnClick = [this](TObject* s) { Measure_SelectAllClick(s); };
}

void TTransistorWizardDialog::BuildGridPage(int page) {
  TXPTabSheet* sheet = AddPage(page);
  int gridTop = 12;
  if (page == 14) {
    TLabel* q =
        AddLabel(sheet, "Label_ForcedBeta", "Enter the forced beta ratio of the curve (i.e. Ic/Ib):", kMargin, 16);
    TXPEdit* beta = AddEdit(sheet, "Mft_Edit_ForcedBeta", q->Left() + q->Width() + 8, 12, 80);
    beta->OnExit = [this](TObject* s) { Mft_Edit_ForcedBetaExit(s); };
    enterEdits_.push_back(beta);
    gridTop = 44;
  }
  for (const TBJTGridText& g : BJTGrids())
    if (g.Page == page) AddGrid(sheet, g.Name, g.Columns, g.Rows, kMargin, gridTop, 420, kPagesHeight - gridTop - 12);
  const std::string number = Format("%02d", page);
  AddButton(sheet, "btn_P" + number + "_ClearButton", "Clear &Fields", 470, gridTop);
  AddButton(sheet, "btn_P" + number + "_LoadCSV", "&Import Data", 470, gridTop + 34);
}

void TTransistorWizardDialog::BuildEarlyPage(int page, const char* radio1, const char* radio2, const char* box1,
                                             const char* box2, const char* boxCaption) {
  TXPTabSheet* sheet = AddPage(page);
  const char* radios[2] = {radio1, radio2};
  const char* boxes[2] = {box1, box2};
  const char* captions[2] = {"Select Table One", "Select Table Two"};
  std::vector<const TBJTGridText*> grids;
  for (const TBJTGridText& g : BJTGrids())
    if (g.Page == page) grids.push_back(&g);
  constexpr int kTableWidth = 250;
  for (int t = 0; t < 2; ++t) {
    const int left = kMargin + t * (kTableWidth + 24);
    auto* radio = AddRadio(sheet, radios[t], captions[t], left, 8, kTableWidth);
    radio->OnClick = [this, page](TObject* s) {
      if (page == 10) VAF_RadioButtonsClick(s);
      else VAR_RadioButtonsClick(s);
    };
    TLabel* label = AddLabel(sheet, std::string("Label_") + boxes[t], boxCaption, left, 38);
    TXPEdit* box = AddEdit(sheet, boxes[t], label->Left() + label->Width() + 4, 34, 80);
    enterEdits_.push_back(box);
    const TBJTGridText& g = *grids[size_t(t)];
    AddGrid(sheet, g.Name, g.Columns, g.Rows, left, 62, kTableWidth, kPagesHeight - 62 - 12);
  }
  Control<TXPRadioButton>(radio1)->SetCheckedValue(true);
  const std::string number = Format("%d", page);
  AddButton(sheet, "btn_P" + number + "_ClearButton", "Clear &Fields", 584, 62);
  AddButton(sheet, "btn_P" + number + "_LoadCSV", "&Import Data", 584, 96);
}

void TTransistorWizardDialog::BuildResultsPage(int page) {
  TXPTabSheet* sheet = AddPage(page);
  for (const TBJTChartText& c : BJTCharts()) {
    if (c.Page != page) continue;
    auto* chart = new TChart(this);
    chart->SetName(c.Name);
    chart->SetParent(sheet);
    chart->SetBounds(8, 6, 452, kPagesHeight - 12);
    chart->BottomAxis()->SetTitle(c.BottomTitle);
    chart->LeftAxis()->SetTitle(c.LeftTitle);
    if (*c.LeftFormat) chart->LeftAxis()->SetAxisValuesFormat(c.LeftFormat);
    if (c.LogBottom) {
      chart->BottomAxis()->SetLogarithmic(true);
      chart->BottomAxis()->SetAxisValuesFormat("0E+00");
      chart->BottomAxis()->SetLabelsMultiLine(true);
      chart->OnBeforeDrawAxes = [this](TObject* s) { Chart7BeforeDrawAxes(s); };
    }
    for (const TBJTSeriesText& s : c.Series) {
      auto* series = new TLineSeries(this);
      series->SetTitle(s.Title);
      series->SetSeriesColor(TColor(s.Colour));
      series->SetParentChart(chart);
    }
    controls_[c.Name] = chart;
  }
  std::vector<const TBJTBoxText*> boxes;
  for (const TBJTBoxText& b : BJTResultBoxes())
    if (b.Page == page) boxes.push_back(&b);
  constexpr int kGroupLeft = 470, kRowHeight = 26;
  auto* group = new TXPGroupBox(this);
  group->SetName(Format("Group_P%d", page));
  group->SetParent(sheet);
  group->SetCaption("Extracted Parameters");
  group->SetBounds(kGroupLeft, 6, kClientWidth - kGroupLeft - 12, 24 + int(boxes.size()) * kRowHeight + 4);
  controls_[group->Name()] = group;
  std::vector<TLabel*> labels;
  int labelsWidth = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    labels.push_back(
        AddLabel(group, std::string("Label_") + boxes[i]->Name, boxes[i]->Parameter, 12, 24 + int(i) * kRowHeight + 4));
    labelsWidth = std::max(labelsWidth, labels.back()->Width());
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    const int left = 12 + labelsWidth + 10;
    AddEdit(group, boxes[i]->Name, left, 24 + int(i) * kRowHeight, group->Width() - left - 12);
  }
  AddButton(sheet, BJTRestoreButton(page), "&Restore", kGroupLeft, group->Top() + group->Height() + 10);
}

void TTransistorWizardDialog::BuildOutputAdmittancePage() {
  TXPTabSheet* page = AddPage(18);
  for (const char* name : {"Mft_Edit_VAF_IC", "Mft_Edit_VAF_hOE"}) {
    const bool current = std::string(name) == "Mft_Edit_VAF_IC";
    current ? AddLabelledEdit(page, name, "Enter a collector current value:", 16, "Examples: 10mA or 1E-3", "(Unit: A)")
            : AddLabelledEdit(page, name,
                              "Enter the value of output admittance (hoe) for the above collector "
                              "current:",
                              110, "Example: 25u or 5E-6", "(Unit: mho)");
  }
}

void TTransistorWizardDialog::BuildTransitTimePage() {
  TXPTabSheet* page = AddPage(25);
  TLabel* q = AddLabel(page, "Label_TransitChoice", "Please select the parameters you wish to model: ", kMargin, 16);
  const int top = q->Top() + q->Height() + 8;
  AddCheck(page, "Model_TF", "Forward Transit Time (Parameter: TF)", kMargin + 12, top, 400);
  AddCheck(page, "Model_TR", "Reverse Transit Time (Parameter: TR)", kMargin + 12, top + 26, 400);
  AddLabelledEdit(page, "Edit_Frequency", "Enter the unity gain frequency:", top + 70, "Example Values: 1Meg or 4E+3",
                  "(Unit: Hz)");
}

void TTransistorWizardDialog::BuildPreviewPage() {
  TXPTabSheet* page = AddPage(26);
  AddPreviewMemo(page);
  controls_["PreviewModel"] = PreviewModel;
}

void TTransistorWizardDialog::Build() {
  SetName("TransistorWizardDialog");
  SetBorderStyle(bsDialog);
  SetCaption(FindWizardIdentity("Quillon")->Caption);
  SetClientSize(kClientWidth, kClientHeight);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  RegisterChartScriptProperties();
  RegisterBJTGridScriptProperties();

  StartWizardFrame(kPagesTop, kClientWidth, kPagesHeight);
  gridMenu_ = new TGridMenu(this);
  gridMenu_->SetName("GridMenu");
  gridMenu_->CurrentGrid = [this] { return CurrentGrid(); };

  BuildPictureSide(0, "QUILLON_WELCOME", "BJT SPICE Model Wizard",
                   "This wizard will help you extract the parameters required to create a BJT SPICE model. \r\n\r\n"
                   "You will be lead through some simple steps that will aid in the creation of a model that "
                   "performs according to manufacturer specifications.");
  BuildImplementationPage();
  BuildNamePage();
  BuildDataChoicePage();
  BuildGroupsPage(4, BJTVendorGroups(), "Vendor_SelectAllCheckBox");
  BuildGroupsPage(5, BJTMeasuredGroups(), "Measure_SelectAllCheckBox");
  for (int page : {6, 7, 8, 9}) BuildGridPage(page);
  BuildEarlyPage(10, "RB_VAF1", "RB_VAF2", "VAF_Vbc_01", "VAF_Vbc_02", "Vbc: ");
  BuildEarlyPage(11, "RB_VAR1", "RB_VAR2", "VAR_Vbe_01", "VAR_Vbe_02", "Vbe: ");
  for (int page : {12, 13}) BuildResultsPage(page);
  for (int page : {14, 15}) BuildGridPage(page);
  for (int page : {16, 17}) BuildResultsPage(page);
  BuildOutputAdmittancePage();
  for (int page : {19, 20, 21, 22, 23, 24}) {
    if (page % 2) BuildGridPage(page);
    else BuildResultsPage(page);
  }
  BuildTransitTimePage();
  BuildPreviewPage();
  BuildPictureSide(27, "QUILLON_END", "End Of Wizard",
                   "The Wizard now has enough information to complete the task. Click on the finish button to "
                   "complete the task.\r\n\r\nUpon clicking the Finish button, you will be prompted to save the SPICE "
                   "model in a directory of your choice. ");
  // Table two starts disabled, as the radio buttons leave it.
  VAF_RadioButtonsClick(nullptr);
  VAR_RadioButtonsClick(nullptr);

  FinishWizardFrame(XPPageControl1, "QUILLON_BAND", kBandWidth, kBandHeight);

  BindWizardEvents();
  BindNumberBoxes({Control<TWinControl>("Edit_Frequency"), Control<TWinControl>("VAF_Vbc_01"),
                   Control<TWinControl>("VAF_Vbc_02"), Control<TWinControl>("VAR_Vbe_01"),
                   Control<TWinControl>("VAR_Vbe_02"), Control<TWinControl>("Mft_Edit_VAF_IC"),
                   Control<TWinControl>("Mft_Edit_VAF_hOE")});
  BindResultBoxes();
  for (const TBJTGridText& g : BJTGrids()) {
    const std::string number = Format("%02d", g.Page);
    const int page = g.Page;
    Control<TControl>("btn_P" + number + "_ClearButton")->OnClick = [this, page](TObject*) { ClearButtonClick(page); };
    Control<TControl>("btn_P" + number + "_LoadCSV")->OnClick = [this, page](TObject*) { LoadCSVClick(page); };
  }
  gridMenu_->OnClear = [this](TObject*) { ClearButtonClick(XPWizard1->CurrentPage()); };
  gridMenu_->OnImport = [this](TObject*) { LoadCSVClick(XPWizard1->CurrentPage()); };
  XPWizard1->OnPageChanged = [this](TObject* s, int oldPage, int newPage) { WizardPageChanged(s, oldPage, newPage); };
  CreateDialog(0);
}
