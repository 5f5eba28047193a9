// The transistor wizard's form: read from the definition of its class
// (BJT_Main.form), which names the dialog's published handlers; then its
// pictures loaded, its grids filled with blank rows, and the handlers the
// definition cannot name (they need a page or a grid) bound in code.
#include "BJT_Main.h"
#include "BJT_Pages.h"
#include "Chart.h"
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Menus.h"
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

// The boxes that Enter leaves for the next control.
const char* const kEnterEdits[] = {"Edit_SchLib",         "Edit_CompName",   "Edit_ModelName",   "Edit_Description",
                                   "VAF_Vbc_01",          "VAF_Vbc_02",      "VAR_Vbe_01",       "VAR_Vbe_02",
                                   "Mft_Edit_ForcedBeta", "Mft_Edit_VAF_IC", "Mft_Edit_VAF_hOE", "Edit_Frequency"};

}  // namespace

void TTransistorWizardDialog::Build() {
  // The definition names its handlers; they must be published before it is read.
  static const bool published = [] {
    using D = TTransistorWizardDialog;
    RegisterMethodTable(
        {IsInstanceOf<D>,
         {PublishedMethod("XPWizard1PageChanged", &D::WizardPageChanged),
          PublishedMethod("WhatToDoWithSpiceModel", &D::WhatToDoWithSpiceModel),
          PublishedMethod("Vendor_SelectAllClick", &D::Vendor_SelectAllClick),
          PublishedMethod("Measure_SelectAllClick", &D::Measure_SelectAllClick),
          PublishedMethod("VAF_RadioButtonsClick", &D::VAF_RadioButtonsClick),
          PublishedMethod("VAR_RadioButtonsClick", &D::VAR_RadioButtonsClick),
          PublishedMethod("Mft_Edit_ForcedBetaExit", &D::Mft_Edit_ForcedBetaExit),
          PublishedMethod("ImportClick", &D::ImportClick), PublishedMethod("ClearClick", &D::ClearClick)}});
    return true;
  }();
  (void)published;
  RegisterChartScriptProperties();
  RegisterBJTGridScriptProperties();
  RegisterChartFormClasses();
  RegisterXPTreeListFormClasses();
  RegisterXPGroupsFormClasses();
  CreateWizardDialog(FindWizardIdentity("Quillon")->DialogClass);
  BindWizardFrame("QUILLON_BAND");
  for (int i = 0; i < XPPageControl1->PageCount(); ++i) pages_.push_back(XPPageControl1->Pages(i));
  if (int(pages_.size()) != kBJTPageCount)
    throw EResNotFound(Format("The wizard's form has %d pages, not %d", int(pages_.size()), kBJTPageCount));
  // Images cannot come with the definition.
  FormControl<TImage>("BitmapPanel_Start")->Picture()->Bitmap()->LoadFromResourceName(HInstance(), "QUILLON_WELCOME");
  FormControl<TImage>("BitmapPanel_End")->Picture()->Bitmap()->LoadFromResourceName(HInstance(), "QUILLON_END");
  // Every named control, for the handlers that look them up by name.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Components(i)); c && !c->Name().empty()) controls_[c->Name()] = c;
  rbCreateNewComponent = FormControl<TXPRadioButton>("rbCreateNewComponent");
  rbAddToExistingComponent = FormControl<TXPRadioButton>("rbAddToExistingComponent");
  ModelNameEdit = FormControl<TXPEdit>("Edit_ModelName");
  DescriptionEdit = FormControl<TXPEdit>("Edit_Description");
  PreviewModel = FormControl<TMemo>("PreviewModel");
  for (const char* name : kEnterEdits) enterEdits_.push_back(FormControl<TXPEdit>(name));
  BindPageControls();
  BindGrids();
  BindNumberBoxes({Control<TWinControl>("Edit_Frequency"), Control<TWinControl>("VAF_Vbc_01"),
                   Control<TWinControl>("VAF_Vbc_02"), Control<TWinControl>("VAR_Vbe_01"),
                   Control<TWinControl>("VAR_Vbe_02"), Control<TWinControl>("Mft_Edit_VAF_IC"),
                   Control<TWinControl>("Mft_Edit_VAF_hOE")});
  BindResultBoxes();
}

void TTransistorWizardDialog::BindPageControls() {
  // The handlers look these up by name: the form must hold them, of their class.
  for (const char* name : {"Label_ExistingExplanation", "Label_SchLib", "Label_CompName", "Label_VAF_Vbc_01",
                           "Label_VAF_Vbc_02", "Label_VAR_Vbe_01", "Label_VAR_Vbe_02"})
    FormControl<TLabel>(name);
  for (const std::vector<const char*>* names : {&BJTVendorGroups(), &BJTMeasuredGroups()})
    for (const char* name : *names) FormControl<TXPCheckBox>(name);
  for (const char* name : {"Model_TF", "Model_TR"}) FormControl<TXPCheckBox>(name);
  for (const char* name : {"RB_NPN", "RB_PNP", "rb_MeasuredData", "rb_ManufacturerData"})
    FormControl<TXPRadioButton>(name);
  for (const TBJTBox& b : BJTResultBoxes()) FormControl<TXPEdit>(b.Name);
  for (const TBJTChart& c : BJTCharts()) FormControl<TChart>(c.Name);
  for (const char* name : {"Vendor_SelectAllCheckBox", "Measure_SelectAllCheckBox"}) FormControl<TXPCheckBox>(name);
  for (const char* name : {"RB_VAF1", "RB_VAF2", "RB_VAR1", "RB_VAR2"}) FormControl<TXPRadioButton>(name);
  FormControl<TXPEdit>("Mft_Edit_ForcedBeta");
  // The hFE chart lifts its left axis clear of the highest curve before each drawing.
  FormControl<TChart>("Chart7")->OnBeforeDrawAxes = [this](TObject* s) { Chart7BeforeDrawAxes(s); };
  for (int page : {12, 13, 16, 17, 20, 22, 24}) enterButtons_.push_back(FormControl<TXPBitBtn>(BJTRestoreButton(page)));
}

void TTransistorWizardDialog::BindGrids() {
  GridMenu = FormControl<TPopupMenu>("GridMenu");
  for (const TBJTGrid& g : BJTGrids()) {
    auto* grid = FormControl<TXPTreeList>(g.Name);
    AddEmptyRows(*grid, g.Rows);
    grid->OnKeyDown = [grid](TObject*, WORD& key, TShiftState shift) { GridKeyDown(key, shift, *grid); };
  }
  for (const TBJTGrid& g : BJTGrids()) {
    // Pages 10 and 11 have one pair of buttons for their two tables.
    const std::string number = Format("%02d", g.Page);
    auto* clear = FormControl<TXPBitBtn>("btn_P" + number + "_ClearButton");
    auto* load = FormControl<TXPBitBtn>("btn_P" + number + "_LoadCSV");
    if (clear->OnClick) continue;
    const int page = g.Page;
    clear->OnClick = [this, page](TObject*) { ClearButtonClick(page); };
    load->OnClick = [this, page](TObject*) { LoadCSVClick(page); };
    enterButtons_.push_back(clear);
    enterButtons_.push_back(load);
  }
}
