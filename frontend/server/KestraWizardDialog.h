#pragma once
// The model-wizard chooser "SPICE Model Wizard": a welcome page, then the
// list of the wizards found beside the front end. Next on the list runs the
// selected wizard and stays on the list; a running wizard hides, moves and
// closes the chooser through the front end's exports.
#include <cstdint>
#include <string>
#include "FormBases.h"
#include "PellarWizards.h"

class TCustomImageList;
class TImage;
class TXPListBox;
class TXPWizard;

// Read from the module's TKESTRAWIZARDDIALOG resource (KestraWizardDialog.form
// beside this file).
class TKestraWizardDialog : public TWizardDialog {
public:
  static constexpr int kWelcomePage = 0, kTypesPage = 1, kEndPage = 2;
  explicit TKestraWizardDialog(TPellarWizardManager& manager);

  // Direct: the manager's wizard index, run in mode 0. Otherwise the wizard
  // of the list's selected line, in mode 1; with no line selected nothing runs.
  void RunWizard(int index, bool direct, char* result);
  TXPWizard* Wizard() const { return wizard_; }
  TXPListBox* ListBox() const { return list_; }

  // The form definition's events.
  void WizardPageChanging(TObject* sender, int oldPage, int& newPage);
  void WizardPageChanged(TObject* sender, int oldPage, int newPage);
  void WizardCancelClick(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);

  // The chooser of the RunWizardDialog call in progress; null outside one.
  static TKestraWizardDialog* First();
  static void HideFirst();
  static void ShowFirst(int32_t top, int32_t left);
  static void CloseFirst();

private:
  void LoadArtwork();
  TPellarWizardManager& manager_;
  TXPWizard* wizard_ = nullptr;
  TXPListBox* list_ = nullptr;
  TImage* welcome_ = nullptr;
  TCustomImageList* captionImages_ = nullptr;
};
