/*
 * Carries the behaviour the model wizards share: loading the form, moving between pages, checking
 * the model name, and finishing. StartModelWizard stores the mode and the result buffer and shows
 * the dialog, whose first activation picks the starting page by mode. Mode 1 is the run started
 * from the chooser, which is a separate module reached through exports looked up by name; it is
 * hidden meanwhile and shown again or closed at the end. Finish writes the model file first, then
 * creates a component, extends the current one or hands a text back to the caller.
 */
#include "ModelWizardDialog.h"

#include <cctype>
#include <cstring>

#include "ClientHolder.h"
#include "FileOpenSave.h"
#include "FormStreams.h"
#include "GridMenu.h"
#include "ImgList.h"
#include "MessageBoxes.h"
#include "RT_FileOwnership.h"
#include "ResourceStreams.h"
#include "SchLibAccess.h"
#include "SchObjects.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinModules.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPPanels.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace {

// FindWizardIdentity matches on the first text of a row and returns a pointer into this table.
const TWizardIdentity kWizardIdentities[] = {
    {"Quillon", "TTransistorWizardDialog", "Bipolar Junction Transistor (BJT) SPICE Model Wizard",
     "Bipolar Junction Transistor", "Transistor", "BJT"},
    {"Merrow", "TDiodeWizardDialog", "Diode SPICE Model Wizard", "Diode", "General", "Diode"},
    {"Sallow", "TTLLWizardDialog", "Lossy Transmission Line SPICE Model Wizard", "Lossy Transmission Line",
     "Transmission Line", "Lossy"},
    {"Fennic", "TSwitchWizardDialog", "Voltage-Controlled Switch SPICE Model Wizard", "Voltage-Controlled Switch",
     "Switch", "Voltage-Controlled"},
    {"Gorrel", "TCurrentWizardDialog", "Current-Controlled Switch SPICE Model Wizard", "Current-Controlled Switch",
     "Switch", "Current-Controlled"},
    {"Kibble", "TCapacitorWizardDialog", "Capacitor Semiconductor SPICE Model Wizard", "Semiconductor Capacitor",
     "General", "Capacitor(Semiconductor)"},
    {"Lantry", "TResistorWizardDialog", "Resistor Semiconductor SPICE Model Wizard", "Semiconductor Resistor",
     "General", "Resistor(Semiconductor)"},
    {"Pobble", "TURCWizardDialog", "Uniform Distributed RC SPICE Model Wizard",
     "Uniform Distributed RC Transmision Line", "Transmission Line", "Uniform Distributed RC"},
};

// The chooser's modal result for "back to the list".
constexpr int kBackToChooser = 3;

// Takes an unsigned char because isalnum is undefined for negative values other than EOF.
bool ModelWizardIsNameChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

}  // namespace

const TWizardIdentity* FindWizardIdentity(const std::string& module) {
  for (const TWizardIdentity& w : kWizardIdentities)
    if (SameText(w.Module, module)) return &w;
  return nullptr;
}

// The function's own address tells which module file it lives in, and the chooser is expected in
// the same folder. GetModuleHandleA does not load anything, so a chooser that is not running gives
// null.
void* FindChooserExport(const char* name) {
  const std::string own = ModuleFileOfAddress(reinterpret_cast<const void*>(&FindChooserExport));
  if (own.empty()) return nullptr;
  const std::string wanted = ExtractFilePath(own) + "Kestra.so";
  HMODULE kestra = GetModuleHandleA(wanted.c_str());
  if (!kestra) return nullptr;
  // A front end of that name loaded from another folder is not ours to call.
  char file[4096] = {};
  if (!GetModuleFileNameA(kestra, file, sizeof file) || !SameText(ExpandFileName(file), ExpandFileName(wanted)))
    return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(kestra, name));
}

// This call and the two below do nothing when the chooser or its export is not found, so a wizard
// can run without it.
void HideFirstWizard() {
  if (auto f = reinterpret_cast<void (*)()>(FindChooserExport("HideFirstWizard"))) f();
}
void ShowFirstWizard(int32_t top, int32_t left) {
  if (auto f = reinterpret_cast<void (*)(int32_t, int32_t)>(FindChooserExport("ShowFirstWizard"))) f(top, left);
}
void CloseFirstWizard() {
  if (auto f = reinterpret_cast<void (*)()>(FindChooserExport("CloseFirstWizard"))) f();
}

// For D1 without a description this gives "|Name=D1|,|Description=|,|FileLocation=/m/D1.MDL|".
std::string WizardResultText(const std::string& name, const std::string& description, const std::string& path) {
  return "|Name=" + name + "|,|Description=" + description + "|,|FileLocation=" + path + "|";
}

std::string WizardResultProblem(const std::string& name, const std::string& description, const std::string& path) {
  // The bar marks where a value ends, so one inside a value would cut it short for whoever reads
  // the text.
  for (const std::string* value : {&name, &description, &path})
    if (value->find('|') != std::string::npos)
      return "The model's name, description and file path must not contain the character \"|\".";
  // The added 1 is the closing zero byte. The frame around three empty values takes 38 bytes, so
  // the values together may have kWizardResultSize - 39, which is the limit the message names.
  if (WizardResultText(name, description, path).size() + 1 > kWizardResultSize)
    return Format("The model's name, description and file path are too long to be handed back (%d bytes at most).",
                  int(kWizardResultSize - 1 - WizardResultText("", "", "").size()));
  return "";
}

void PrepareModelWizardRun() { InitClientLibrary(); }

// Mode and ResultBuffer must be set before ShowModal, as FormActivate and the page and finish
// handlers read them while it runs. The buffer has to stay valid until the dialog closes and hold
// kWizardResultSize bytes.
void StartModelWizard(TModelWizardDialog& dialog, int32_t left, int32_t top, int32_t width, int32_t height,
                      uint8_t mode, char* result) {
  if (dialog.XPWizard1) dialog.XPWizard1->SetCaptionTextOffset(8);
  dialog.ResultBuffer = result;
  dialog.Mode = mode;
  dialog.SetBounds(left, top, width, height);
  dialog.ShowModal();
}

TModelWizardDialog::TModelWizardDialog(TComponent* owner) : TWizardDialog(owner) {}

// A refusal already made by another handler is kept.
void TModelWizardDialog::FormCloseQuery(TObject*, bool& canClose) { canClose = canClose && !Busy(); }

// The names are picked by button number, so their order and count must follow TXPWizard::TButton.
void TModelWizardDialog::NameWizardButtons() {
  const char* buttonNames[] = {"WizardCancel", "WizardBack", "WizardNext", "WizardFinish"};
  for (int b = 0; b < TXPWizard::wbCount; ++b) XPWizard1->Button(TXPWizard::TButton(b))->SetName(buttonNames[b]);
}

bool TModelWizardDialog::HasWizardForm(const std::string& dialogClass) {
  return FindResourceA(HInstance(), UpperCase(dialogClass).c_str(), RT_RCDATA) != 0;
}

void TModelWizardDialog::CreateWizardDialog(const std::string& dialogClass) {
  // The static makes the registration run once per process, at the first wizard. It has to precede
  // the stream read below, which looks up handlers and control classes by the names in the
  // definition.
  static const bool registered = [] {
    // The handlers every wizard's definition may name, found for each
    // class derived from this one.
    using D = TModelWizardDialog;
    RegisterMethodTable(
        {IsInstanceOf<D>,
         {PublishedMethod("FormActivate", &D::FormActivate), PublishedMethod("FormClose", &D::FormClose),
          PublishedMethod("FormCloseQuery", &D::FormCloseQuery),
          PublishedMethod("XPWizard1CancelClick", &D::WizardCancelClick),
          PublishedMethod("XPWizard1FinshClick", &D::WizardFinshClick),
          PublishedMethod("XPWizard1PageChanging", &D::WizardPageChanging),
          PublishedMethod("CheckModelName", &D::CheckModelName),
          PublishedMethod("CopySelectedClick", &D::CopySelectedClick),
          PublishedMethod("CopyAllClick", &D::CopyAllClick), PublishedMethod("PasteClick", &D::PasteClick),
          PublishedMethod("DeleteClick", &D::DeleteClick), PublishedMethod("InsertClick", &D::InsertClick)}});
    RegisterXPWizardFormClasses();
    RegisterXPTabsFormClasses();
    RegisterXPButtonsFormClasses();
    RegisterXPEditsFormClasses();
    RegisterXPComboFormClasses();
    return true;
  }();
  (void)registered;
  // The definition is read here for a dialog whose own class name differs from dialogClass, and
  // its handlers are then found through the table above.
  if (!SameText(ClassName(), dialogClass)) {
    TResourceStream stream(HInstance(), UpperCase(dialogClass), RT_RCDATA);
    ReadComponentFromStream(stream, this);
  }
  CreateDialog(HInstance());
}

// Raises for a component that is absent or of another type, so callers get a usable pointer
// without a null test.
TComponent* TModelWizardDialog::FormComponent(const std::string& name, bool (*is)(TComponent*)) {
  TComponent* c = FindComponent(name);
  if (!c || !is(c)) throw EResNotFound("The wizard's form has no component " + name);
  return c;
}

// Needs the form's definition to be loaded already, since it finds the controls by name; the page
// and finish handlers rely on the pointers bound here.
void TModelWizardDialog::BindWizardFrame(const char* bandResource) {
  XPWizard1 = FormControl<TXPWizard>("XPWizard1");
  XPPageControl1 = FormControl<TXPPageControl>("XPPageControl1");
  // Images cannot come with the definition: the band's is added now, and
  // the band takes its height as it would have from a filled list.
  TCustomImageList* images = XPWizard1->CaptionImages();
  TBitmap band;
  band.LoadFromResourceName(HInstance(), bandResource);
  images->Add(&band, nullptr);
  XPWizard1->CaptionBand()->SetHeight(images->Height());
  XPWizard1->UpdateState();
  NameWizardButtons();
}

void TModelWizardDialog::FormActivate(TObject*) {
  // A later activation (a message box of ours closing) repeats nothing.
  if (activated_) return;
  activated_ = true;
  HideFirstWizard();
  // Coming from the chooser, the wizard leaves page 0 at once; otherwise page 0 stays, with
  // "existing component" preselected.
  if (Mode == 1) XPWizard1->NextPage();
  else rbAddToExistingComponent->SetCheckedValue(true);
  ClearBusy();
}

// Redirects or refuses a page move by changing newPage; setting it to oldPage stays put. Moves
// that none of the shared rules end are passed to PageRules, where each wizard adds its own.
void TModelWizardDialog::WizardPageChanging(TObject*, int oldPage, int& newPage) {
  const bool forward = newPage > oldPage;
  // Mode 0 has no use for page 1: Next on page 0 leads to page 2, and Back on page 2 returns to
  // page 0.
  if (forward && oldPage == 0 && Mode == 0) {
    newPage = 2;
    return;
  }
  if (!forward && oldPage == 2 && Mode == 0) {
    newPage = 0;
    return;
  }
  // Page 1 is the first page in mode 1, so Back there ends the dialog instead. The special modal
  // result tells FormClose to leave the chooser open, and the chooser reappears at this dialog's
  // position.
  if (!forward && oldPage == 1 && Mode == 1) {
    newPage = oldPage;
    SetModalResult(kBackToChooser);
    ShowFirstWizard(Top(), Left());
    return;
  }
  if (forward && oldPage == 2) {
    // A key press of Next leaves the name box without its exit check.
    CheckModelName();
    if (ModelNameEdit->GetText().empty()) {
      newPage = oldPage;
      ShowInfoBox("Enter a model name.");
      if (ModelNameEdit->CanFocus()) ModelNameEdit->SetFocus();
      return;
    }
  }
  PageRules(oldPage, newPage);
}

// Walks a copy of the text, since the edit is rewritten on the way, and shows a box for each
// character it drops: "a-b c" gives two boxes and ends as "abc". An empty name passes here; the
// page change refuses it.
void TModelWizardDialog::CheckModelName(TObject*) {
  const std::string text = ModelNameEdit->GetText();
  std::string kept;
  for (unsigned char c : text) {
    if (ModelWizardIsNameChar(c)) {
      kept += char(c);
    } else {
      ModelNameEdit->SetText(kept);
      ShowInfoBox(std::string("Cannot use illegal character \"") + char(c) +
                  "\" in the model name. The illegal character has been removed.");
      if (ModelNameEdit->CanFocus()) ModelNameEdit->SetFocus();
    }
    ModelNameEdit->SetText(kept);
  }
}

// CurrentGrid may be null on a page without a grid; the five actions then do nothing.
void TModelWizardDialog::CopySelectedClick(TObject*) { CopySelectedGridRows(CurrentGrid()); }
void TModelWizardDialog::CopyAllClick(TObject*) { CopyAllGridRows(CurrentGrid()); }
void TModelWizardDialog::PasteClick(TObject*) { PasteGridRows(CurrentGrid()); }
void TModelWizardDialog::DeleteClick(TObject*) { DeleteSelectedGridRows(CurrentGrid()); }
void TModelWizardDialog::InsertClick(TObject*) { InsertGridRowsAtSelection(CurrentGrid()); }

// Tested before the question, so a click during a run does not even ask.
void TModelWizardDialog::WizardCancelClick(TObject*) {
  if (Busy()) return;
  if (ConfirmYesNo("Are you sure you want to quit?")) Close();
}

// Closing a mode 1 run also closes the hidden chooser, unless the user went back to it.
void TModelWizardDialog::FormClose(TObject*, TCloseAction&) {
  DestroyRunObjects();
  if (Mode == 1 && ModalResult() != kBackToChooser) CloseFirstWizard();
}

// Returns a path without extension, as RunSaveModelDialog expects: "D1" beside "/lib/Parts.SchLib"
// gives "/lib/D1". Empty when there is no current document or it has no file name.
std::string TModelWizardDialog::DefaultModelPath(const std::string& name) {
  TCurrentSchDocument document;
  if (!CurrentSchDocument(document) || document.FileName.empty()) return "";
  return ExtractFilePath(document.FileName) + name;
}

// False means no server or no current document. A document that is no library, or a library
// without a current component, still succeeds with ComponentName empty, so callers must test that
// field on its own.
bool TModelWizardDialog::CurrentSchDocument(TCurrentSchDocument& out) {
  auto server = GetSchServer();
  TIntf<ISch_Document> document;
  if (!server || !Succeeded(server->GetCurrentSchDocument(document.Put())) || !document) return false;
  WideString file;
  bool library = false;
  CheckHost(document->GetFileName(file), "GetFileName");
  CheckHost(document->GetIsLibrary(library), "GetIsLibrary");
  out.FileName = WideToUtf8(file);
  out.IsLibrary = library;
  out.ComponentName.clear();
  TIntf<ISch_Component> component;
  if (auto lib = document.As<ISch_Lib>(); lib && Succeeded(lib->GetCurrentSchComponent(component.Put())) && component) {
    WideString name;
    CheckHost(component->GetLibReference(name), "GetLibReference");
    out.ComponentName = WideToUtf8(name);
  }
  return true;
}

bool TModelWizardDialog::SaveModelText(const TStrings& lines, const std::string& path) {
  return SaveStringsToFile(lines, path);
}

// The order matters: choose the path, check the text to be handed back, write the file, then touch
// the library. Each early return leaves the dialog open with its entries, so Finish can be pressed
// again.
void TModelWizardDialog::WizardFinshClick(TObject*) {
  const std::string name = ModelNameEdit->GetText();
  const std::string description = DescriptionEdit->GetText();
  if (!GetSchServer()) return;
  std::string path = DefaultModelPath(name);
  if (!RunSaveModelDialog(path)) return;
  const bool createNew = rbCreateNewComponent->Checked();
  const bool existing = !createNew && rbAddToExistingComponent->Checked();
  // Outside mode 1 the current component is not changed here; the caller gets the model's name,
  // description and path through ResultBuffer instead.
  const bool handsBackText = existing && Mode != 1;
  if (handsBackText) {
    // Refused before anything is written, so the user can shorten it and
    // finish again.
    const std::string problem = WizardResultProblem(name, description, path);
    if (!problem.empty()) {
      ShowErrorBox(problem);
      return;
    }
  }
  try {
    // A file another holds is left alone, and nothing is handed on for it.
    if (!SaveModelText(*PreviewModel->Lines(), path)) return;
    if (createNew) {
      // A second component of the name would hide behind the first in every
      // lookup; the model file stays written for another name or the old one.
      TIntf<ISch_ServerInterface> server;
      TIntf<ISch_Lib> library = CurrentSchLibrary(server);
      // Without a current library there is nothing to compare with, and creation goes ahead.
      if (TIntf<ISch_Component> same = library ? FindSchLibComponent(library.Get(), name) : TIntf<ISch_Component>()) {
        WideString file, held;
        CheckHost(library->GetFileName(file), "GetFileName");
        CheckHost(same->GetLibReference(held), "GetLibReference");
        ShowErrorBox("The library " + ExtractFileName(WideToUtf8(file)) + " already holds a component named " +
                     WideToUtf8(held) + ". Choose another model name, or add the model to the existing component.");
        return;
      }
      CreateComponentWithModel(name, description, path);
    } else if (existing && Mode == 1) {
      // The reminder appears when the model was really added; the dialog closes in either case.
      if (AddModelToCurrentComponent(name, description, path)) ShowInfoBox("You now need to check the pin mapping.");
    } else if (handsBackText && ResultBuffer) {
      const std::string text = WizardResultText(name, description, path);
      // The length was checked by WizardResultProblem with these same three values, and the extra
      // byte copies the closing zero.
      std::memcpy(ResultBuffer, text.c_str(), text.size() + 1);
    }
  } catch (const std::exception& e) {
    // A failed write or host call ends Finish; the dialog stays for another try.
    HandleApplicationError(e);
    return;
  }
  Close();
}
