#pragma once
// The diode model wizard's dialog: the shared frame's first pages (welcome,
// implementation, name) and last (model text, end), and between them the
// characteristics to model, the forward data and its fit, the capacitance
// data and its fit, the breakdown and the reverse recovery. Pages whose
// characteristic is not chosen are skipped both ways.
#include <memory>
#include <string>

#include "Capacitance_Parameter_Extraction.h"
#include "DiodeModelText.h"
#include "Diode_DC_Parameter_Extraction.h"
#include "FormWizardDialog.h"
#include "ResultRecalculation.h"

class TChart;
class TLineSeries;
class TPopupMenu;
class TXPBitBtn;
class TXPCheckBox;
class TXPTreeList;

class TDiodeWizardDialog : public TFormWizardDialog {
public:
  explicit TDiodeWizardDialog(TComponent* owner);
  ~TDiodeWizardDialog() override;

  enum TPage {
    pgWelcome,
    pgImplementation,
    pgName,
    pgCharacteristics,
    pgForwardData,
    pgForwardResults,
    pgCapacitanceData,
    pgCapacitanceResults,
    pgBreakdown,
    pgRecovery,
    pgModel,
    pgEnd,
    pgCount
  };

  TXPCheckBox *FwdBiasCheckBox = nullptr, *CapacitanceCheckBox = nullptr, *ReverseBiasCheckBox = nullptr,
              *ReverseRecoveryCheckBox = nullptr, *SelectAllCheckBox = nullptr;
  TXPTreeList *FwdTreeList = nullptr, *CapacitanceTreeList = nullptr;
  TChart *FwdParamChart = nullptr, *CapacitanceChart = nullptr;
  TLineSeries *FwdDataSeries = nullptr, *FwdCalcSeries = nullptr, *CapDataSeries = nullptr, *CapCalcSeries = nullptr;
  TXPEdit *ISedit = nullptr, *Nedit = nullptr, *RSedit = nullptr, *CJOedit = nullptr, *VJedit = nullptr,
          *Medit = nullptr, *BVedit = nullptr, *IBVedit = nullptr, *TRRedit = nullptr;
  TXPBitBtn *btn_P04_ClearButton = nullptr, *btn_P04_LoadCSV = nullptr, *btn_P06_ClearButton = nullptr,
            *btn_P06_LoadCSV = nullptr, *btn_RestoreDC = nullptr, *btn_RestoreCap = nullptr;
  TPopupMenu* GridMenu = nullptr;

  // The extractors of the last successful moves past their data pages; null before.
  const TDiodeDcParamExtraction* ForwardExtraction() const { return fwd_.get(); }
  const TCapParamExtraction* CapacitanceExtraction() const { return cap_.get(); }

  // Whether a page is shown with the characteristics chosen.
  bool PageShown(int page) const;
  void SelectAllCheckBoxClick(TObject* sender);
  void btn_P04_ClearButtonClick(TObject* sender);
  void btn_P06_ClearButtonClick(TObject* sender);
  void btn_P04_LoadCSVClick(TObject* sender);
  void btn_P06_LoadCSVClick(TObject* sender);
  void btn_RestoreDCClick(TObject* sender);
  void btn_RestoreCapClick(TObject* sender);
  // Leaving a fitted value's box recalculates its page once the focus has
  // moved; Enter in it recalculates at once.
  void DcEditExit(TObject* sender);
  void CapEditExit(TObject* sender);
  void DcEditKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void CapEditKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void BVeditExit(TObject* sender);
  void IBVeditExit(TObject* sender);
  void TRReditExit(TObject* sender);
  void FwdTreeListKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void CapacitanceTreeListKeyDown(TObject* sender, WORD& key, TShiftState shift);
  // The grids' shortcut menu: Import and Clear do what the page's buttons
  // do; the others (the base's) act on CurrentGrid(), the current page's.
  void ImportClick(TObject* sender);
  void ClearClick(TObject* sender);
  // The model text of the boxes into the preview.
  void CreateDiodeModel();
  TDiodeModelFields ModelFields() const;

  void WizardPageChanged(TObject* sender, int oldPage, int newPage) override;
  void Dispatch(TMessage& m) override;

protected:
  void BindModelPages() override;
  void PageRules(int oldPage, int& newPage) override;
  bool CreateComponentWithModel(const std::string& name, const std::string& description,
                                const std::string& path) override;
  bool AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                  const std::string& path) override;
  void DestroyRunObjects() override;

private:
  bool Chosen(int page) const;
  void RecalculateForward();
  void RecalculateCapacitance();
  bool RunForwardExtraction();
  bool RunCapacitanceExtraction();
  void FillForward(const TDiodeDcParamExtraction& e);
  void FillCapacitance(const TCapParamExtraction& e);
  void FillForwardBoxes(const TDiodeDcParamExtraction& e);
  void FillCapacitanceBoxes(const TCapParamExtraction& e);
  void EmptyForwardPage(bool footer);
  void EmptyCapacitancePage();
  TXPTreeList* CurrentGrid() const override;
  // Enter clicks these buttons.
  bool EnterClicks(TWinControl* control) const;

  std::unique_ptr<TDiodeDcParamExtraction> fwd_;
  std::unique_ptr<TCapParamExtraction> cap_;
  TResultPage<TDiodeDcParamExtraction> fwdPage_;
  TResultPage<TCapParamExtraction> capPage_;
};
