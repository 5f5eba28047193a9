#pragma once
// The bipolar-transistor wizard's dialog: up to 28 pages from the choice of
// component to the model text. It chooses measured or data-sheet data and
// the parameter groups, reads a grid per group into the extractors, runs
// the extractions in a busy state that Escape can end, shows each result
// on a chart with editable boxes, and builds the model card from the boxes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BJTModelText.h"
#include "BJT_DC_Parameter_Extraction.h"
#include "BJT_TransitTime_Extraction.h"
#include "Capacitance_Parameter_Extraction.h"
#include "ModelWizardDialog.h"
#include "ResultRecalculation.h"

class TChart;
class TPopupMenu;
class TXPBitBtn;
class TXPPageControl;
class TXPTabSheet;
class TXPTreeList;

// One of the three junctions whose capacitance the wizard fits.
struct TBJTJunction {
  int DataPage;  // its grid's page; the results page follows
  const char* MeasuredGroup;
  const char* VendorGroup;
  const char* Grid;
  const char* Boxes[3];  // CJ, VJ, M
};
const std::vector<TBJTJunction>& BJTJunctions();

class TTransistorWizardDialog : public TModelWizardDialog {
public:
  explicit TTransistorWizardDialog(TComponent* owner);
  ~TTransistorWizardDialog() override;

  // The run's objects, each replaced when its page is passed again.
  std::unique_ptr<TBJTExtractDcParameters> DcExtractor;
  std::unique_ptr<TCapParamExtraction> CapExtractors[3];  // base-emitter, base-collector, collector-substrate
  std::unique_ptr<TBJTTransitTimeParameters> ForwardTransit, ReverseTransit;
  double DataSheetVAF = 0;
  std::string ExtractionMessage;

  // Controls by their form names.
  template <class T>
  T* Control(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : dynamic_cast<T*>(it->second);
  }
  bool Checked(const std::string& name) const;
  std::string Text(const std::string& name) const;
  // Whether page p is shown with the present choices.
  bool PageShown(int page) const;

  // Page flow.
  void WizardPageChanged(TObject* sender, int oldPage, int newPage);
  void WhatToDoWithSpiceModel(TObject* sender);
  void Measure_SelectAllClick(TObject* sender);
  void Vendor_SelectAllClick(TObject* sender);
  void VAF_RadioButtonsClick(TObject* sender);
  void VAR_RadioButtonsClick(TObject* sender);
  void PageChanging_P18(int& newPage);
  void ExtractTransitTimeParams();
  void CreateCurrentBJTModel();

  // Runs A (page 10), B or C (11) and D (15) in the busy state and fills
  // the results; false when the user ended it with Escape. (Run E, of the
  // capacitance pages, comes with its grid's reading.)
  bool ExtractionRun(int page);

  // Results.
  void FillParamterEditBoxes(const std::string& set);
  void FillCapEditBoxes(int junction);
  void FillForwardGummelSeries();
  void FillReverseGummelSeries();
  void FillBetaSeries();
  void FillJuncVoltSeries();
  void FillCapacitanceSeries(int junction);
  void Chart7BeforeDrawAxes(TObject* sender);

  // Edited results: the curve recalculated on a copy of the extractor.
  // False when the boxes had to be restored.
  bool FwdEditBoxes_Change();
  bool RvseEditBoxes_Change();
  bool VendorFwdEditBoxes_Change(TWinControl* left);
  bool CapEditBoxes_Change(int junction);
  void ResultBoxLeft(int page, TWinControl* box);
  void RestoreClick(int page);

  // Grid pages: "Clear Fields" and "Import Data".
  void ClearButtonClick(int page);
  void LoadCSVClick(int page);
  // The grids' shortcut menu (from the form): Import and Clear run the
  // current page's commands, the rest (the base's) act on CurrentGrid(),
  // its grid (on pages 10 and 11, the focused one).
  TPopupMenu* GridMenu = nullptr;
  void ImportClick(TObject* sender);
  void ClearClick(TObject* sender);
  TChart* ChartOfPage(int page) const;

  // The forced-beta box: a plain number above 0, or empty.
  void Mft_Edit_ForcedBetaExit(TObject* sender);
  static bool EditBoxDataOkay(const std::string& text);

  void Dispatch(TMessage& m) override;

protected:
  void PageRules(int oldPage, int& newPage) override;
  bool CreateComponentWithModel(const std::string& name, const std::string& description,
                                const std::string& path) override;
  bool AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                  const std::string& path) override;
  void DestroyRunObjects() override;

private:
  // Reads the form from its definition and binds its controls to their
  // handlers; EResNotFound when the definition lacks one the code uses.
  void Build();
  void BindGrids();
  void BindPageControls();

  // Page checks and runs; false keeps the dialog on the page.
  bool CheckPage(int page);
  bool LoadGrid(const std::string& grid, const std::function<bool(TDataGrid&, std::string&)>& loader, bool focusGrid);
  bool LoadEarlyTables(bool forward);
  // Runs the steps in the busy state; false when the user ended it.
  bool RunExtraction(TProcess& process, const std::vector<std::function<void()>>& steps);
  void SetGroupsOf(const std::vector<const char*>& groups, bool checked, bool enabled);
  void ChooseTable(const char* chosenRadio, const char* grids[2], const char* boxes[2], const char* labels[2]);
  int JunctionOfPage(int page) const;
  bool JunctionChosen(int junction) const;
  TBoxTexts BoxTexts(int page) const;
  void FocusIfShowing(int page, TWinControl* control);
  TXPTreeList* CurrentGrid() const override;
  // Pages 10 and 11: the chosen table's grid and voltage box.
  TXPTreeList* ChosenTable(int page, TWinControl** box = nullptr) const;
  void BindResultBoxes();
  // Page 12 (forward) or 13.
  TResultPage<TBJTExtractDcParameters> GummelPage(bool forward);
  // The page's boxes into the parameters they show; EConvertError for a box that is no number.
  void ReadDcBoxes(int page, TBJTParameters& p) const;
  TResultPage<TBJTExtractDcParameters> VendorPage(TWinControl* left);
  TResultPage<TCapParamExtraction> CapPage(int junction);
  void WriteSharedBoxes(const TBJTParameters& p, int page);

  std::map<std::string, TControl*> controls_;
  std::vector<TXPTabSheet*> pages_;
  std::vector<TWinControl*> enterEdits_;
  std::vector<TXPBitBtn*> enterButtons_;
  std::map<TWinControl*, int> resultBoxPages_;  // Enter recalculates these
};
