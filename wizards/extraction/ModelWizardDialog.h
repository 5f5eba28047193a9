#pragma once
// What every model wizard library shares: its identity texts, the calls that
// hide, re-show and close the front end's wizard chooser, the wizard result
// text of a direct run, and the dialog base with the run's Mode and result
// buffer, the page moves that depend on Mode, Cancel, closing and Finish.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "FormBases.h"

class TMemo;
class TXPEdit;
class TXPPageControl;
class TXPRadioButton;
class TXPTreeList;
class TXPWizard;

struct TWizardIdentity {
  const char* Module;
  const char* DialogClass;
  const char* Caption;
  const char* Description;
  const char* Kind;
  const char* SubKind;
};
// The eight wizard libraries; nullptr for another module name (case ignored).
const TWizardIdentity* FindWizardIdentity(const std::string& module);

// The caller's result buffer, zero included.
constexpr size_t kWizardResultSize = 1024;

// The chooser's exports, called only when the front end is loaded already
// from this module's own folder; otherwise nothing happens.
void HideFirstWizard();
void ShowFirstWizard(int32_t top, int32_t left);
void CloseFirstWizard();
// The front end's export, or nullptr: the module "Kestra" beside the module
// holding this code, only when that very file is loaded.
void* FindChooserExport(const char* name);

// "|Name=...|,|Description=...|,|FileLocation=...|".
std::string WizardResultText(const std::string& name, const std::string& description, const std::string& path);
// Empty when the text can be handed back; else why not. The reader splits the
// text at "|", so none may stand in a value, and it must fit the buffer.
std::string WizardResultProblem(const std::string& name, const std::string& description, const std::string& path);

// The host's current schematic document, as the wizards see it.
struct TCurrentSchDocument {
  std::string FileName;
  bool IsLibrary = false;
  std::string ComponentName;  // a library's current component; empty for none
};

class TModelWizardDialog : public TWizardDialog {
public:
  explicit TModelWizardDialog(TComponent* owner);

  uint8_t Mode = 1;
  char* ResultBuffer = nullptr;

  // The controls every wizard dialog has; the derived dialog makes them.
  TXPWizard* XPWizard1 = nullptr;
  TXPPageControl* XPPageControl1 = nullptr;
  TXPRadioButton* rbCreateNewComponent = nullptr;
  TXPRadioButton* rbAddToExistingComponent = nullptr;
  TXPEdit* ModelNameEdit = nullptr;
  TXPEdit* DescriptionEdit = nullptr;
  TMemo* PreviewModel = nullptr;

  void FormActivate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  // Closing would free the extractor a running extraction works on.
  void FormCloseQuery(TObject* sender, bool& canClose);
  void WizardCancelClick(TObject* sender);
  void WizardFinshClick(TObject* sender);
  void WizardPageChanging(TObject* sender, int oldPage, int& newPage);
  // Drops the characters a model name may not hold, one message each.
  void CheckModelName(TObject* sender = nullptr);
  // The measured-data grids' shortcut menu, but for Import and Clear, which
  // run each dialog's own page commands: these act on CurrentGrid().
  void CopySelectedClick(TObject* sender);
  void CopyAllClick(TObject* sender);
  void PasteClick(TObject* sender);
  void DeleteClick(TObject* sender);
  void InsertClick(TObject* sender);

protected:
  // Whether the module holds a form definition of the dialog class (its
  // resource, named after the class in upper case).
  static bool HasWizardForm(const std::string& dialogClass);
  // Ends the creation over that definition: CreateDialog reads the one named
  // after the class; a class derived from the wizard's own (a test's) has
  // the wizard's read first.
  void CreateWizardDialog(const std::string& dialogClass);
  // After the form is read: XPWizard1 and XPPageControl1 from it, the band's
  // picture (a bitmap resource as high as the form's CaptionImages) and the
  // buttons named for scripts.
  void BindWizardFrame(const char* bandResource);
  // The form's component of that name and class; EResNotFound without one.
  template <class T>
  T* FormControl(const std::string& name) {
    return static_cast<T*>(FormComponent(name, [](TComponent* c) { return dynamic_cast<T*>(c) != nullptr; }));
  }
  // The grid the shortcut menu acts on; none in a dialog without grids.
  virtual TXPTreeList* CurrentGrid() const { return nullptr; }
  // The derived dialog's own rules for a move the shared rules let through.
  virtual void PageRules(int oldPage, int& newPage) {
    (void)oldPage;
    (void)newPage;
  }
  // The schematic-library hand-off; true when the library was changed.
  virtual bool CreateComponentWithModel(const std::string& name, const std::string& description,
                                        const std::string& path) = 0;
  virtual bool AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                          const std::string& path) = 0;
  // The objects made for the run, dropped as the dialog closes.
  virtual void DestroyRunObjects() {}
  // True while an extraction runs; only the extraction wizards set it.
  bool Busy() const { return busy_; }
  void ClearBusy() { busy_ = false; }
  bool busy_ = false;
  // Writes the model text; false when the file is another's and was left
  // alone, which stops Finish. A failed write is raised.
  virtual bool SaveModelText(const TStrings& lines, const std::string& path);
  // The default model path: the current schematic document's folder and the
  // name; empty without such a document.
  std::string DefaultModelPath(const std::string& name);
  // False when the host has no current schematic document (or no schematic server).
  virtual bool CurrentSchDocument(TCurrentSchDocument& document);

private:
  TComponent* FormComponent(const std::string& name, bool (*is)(TComponent*));
  void NameWizardButtons();
  bool activated_ = false;
};

// Binds the host client library before a dialog is made.
void PrepareModelWizardRun();
// RunWizard's steps 2 to 5 on a made dialog.
void StartModelWizard(TModelWizardDialog& dialog, int32_t left, int32_t top, int32_t width, int32_t height,
                      uint8_t mode, char* result);

// RunWizard for a dialog class: creates it over the chooser's place, runs it
// modally and destroys it. No error leaves through the export.
template <class TDialog>
void RunModelWizard(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t mode, char* result) {
  try {
    PrepareModelWizardRun();
    TDialog dialog(nullptr);
    StartModelWizard(dialog, left, top, width, height, mode, result);
  } catch (const std::exception& e) {
    HandleApplicationError(e);
  } catch (...) {
  }
}

// The three description exports and RunWizard of a wizard library whose
// dialog class is TDialog and whose identity is FindWizardIdentity(module).
#define MODEL_WIZARD_EXPORTS(TDialog, module)                                                                    \
  extern "C" __attribute__((visibility("default"))) const char* GetComponentWizardDescription() {                \
    return FindWizardIdentity(module)->Description;                                                              \
  }                                                                                                              \
  extern "C" __attribute__((visibility("default"))) const char* GetComponentWizardKind() {                       \
    return FindWizardIdentity(module)->Kind;                                                                     \
  }                                                                                                              \
  extern "C" __attribute__((visibility("default"))) const char* GetComponentWizardSubKind() {                    \
    return FindWizardIdentity(module)->SubKind;                                                                  \
  }                                                                                                              \
  extern "C" __attribute__((visibility("default"))) void RunWizard(int32_t left, int32_t top, int32_t width,     \
                                                                   int32_t height, uint8_t mode, char* result) { \
    RunModelWizard<TDialog>(left, top, width, height, mode, result);                                             \
  }
