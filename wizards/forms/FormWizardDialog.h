#pragma once
// The dialog of the six form wizards: welcome, implementation choice, name
// and description, the parameter page (Sallow: two), the model preview and
// the end page, read from the form definition of the wizard's dialog class.
// Each deliverable derives its own dialog class from it by name. The diode
// wizard takes the same frame with its own pages in the middle, all in the
// definition of its class.
#include <map>
#include <string>
#include <vector>

#include "FormModelBuilder.h"
#include "FormWizardSymbols.h"
#include "FormWizardTables.h"
#include "FormWizardTexts.h"
#include "ModelWizardDialog.h"

class TLabel;
class TXPComboBox;
class TXPPageControl;
class TXPTabSheet;

class TFormWizardDialog : public TModelWizardDialog {
public:
  // module: the deliverable's name ("Fennic"); its tables must exist.
  TFormWizardDialog(TComponent* owner, const std::string& module);
  // Makes the form; the most derived class calls it, so that the window
  // takes that class's name.
  void Build();

  TXPEdit* SchLibEdit = nullptr;
  TXPEdit* CompNameEdit = nullptr;

  const TFormWizard& Wizard() const { return wizard_; }
  int PageCount() const { return int(pages_.size()); }
  // The parameter field of a keyword: its edit or its list.
  TWinControl* Field(const std::string& keyword) const;
  // The fields as the model builder reads them (lists: their item's text).
  TFormFields FieldTexts() const;
  // Replaces the preview's text with the model of the fields.
  void BuildModel();
  void WhatToDoWithSpiceModel(TObject* sender);
  virtual void WizardPageChanged(TObject* sender, int oldPage, int newPage);

  void Dispatch(TMessage& m) override;

protected:
  void PageRules(int oldPage, int& newPage) override;
  bool CreateComponentWithModel(const std::string& name, const std::string& description,
                                const std::string& path) override;
  bool AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                  const std::string& path) override;
  // A wizard with pages of its own takes their controls from its form here.
  virtual void BindModelPages() {}
  // Enter moves on from these; elsewhere it does nothing.
  bool EnterMovesFrom(TWinControl* control) const;
  std::vector<TWinControl*> enterEdits_;

private:
  // The controls of the wizard's form definition.
  void BindForm();
  void ShowExistingComponent(bool show);
  // The last parameter page (3, Sallow 4).
  int LastParameterPage() const { return texts_.OptionsInstruction ? 4 : 3; }
  bool SallowChecks(int& newPage);

  const TFormWizard& wizard_;
  const TFormWizardTexts& texts_;
  const TWizardIdentity& identity_;
  const TWizardSymbol& symbol_;
  std::vector<TXPTabSheet*> pages_;
  std::map<std::string, TWinControl*> fields_;
  std::vector<TControl*> existingControls_;
};

// The first parameter edit's keyword, which page 3 focuses.
std::string FirstParameterKeyword(const TFormWizard& wizard);
