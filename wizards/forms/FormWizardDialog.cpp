/*
 * Runs the dialog of whichever form wizard the module name selects, with that module's tables
 * deciding its fields, checks and texts. Build must come first: it publishes the handlers, creates
 * the form and binds the controls that the other methods use. Stepping forward a page triggers the
 * checks and, after the last parameter page, builds the model text from the fields. The two
 * methods at the end pass the symbol table on to the functions that change the schematic library.
 */
#include "FormWizardDialog.h"

#include <algorithm>
#include <stdexcept>

#include "AddModelToSchLib.h"
#include "AnsiText.h"
#include "ExtCtrls.h"
#include "FormModelBuilder.h"
#include "FormStreams.h"
#include "ImgList.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "StdCtrls.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace {

// A wizard with pages of its own (the diode wizard) has no parameter table.
const TFormWizard& FormWizardDialogTable(const std::string& module) {
  // Static, so the returned reference stays valid after the call.
  static const TFormWizard kNoParameters{"", "", "", false, {}};
  const TFormWizard* w = FindFormWizard(module);
  return w ? *w : kNoParameters;
}
// This lookup and the two below have no fallback. The constructor calls them, so an unknown module
// throws before any form is created.
const TFormWizardTexts& FormWizardDialogTexts(const std::string& module) {
  const TFormWizardTexts* t = FindFormWizardTexts(module);
  if (!t) throw std::invalid_argument("no form wizard texts " + module);
  return *t;
}
const TWizardSymbol& FormWizardDialogSymbol(const std::string& module) {
  const TWizardSymbol* s = FindWizardSymbol(module);
  if (!s) throw std::invalid_argument("no wizard symbol " + module);
  return *s;
}
const TWizardIdentity& FormWizardDialogIdentity(const std::string& module) {
  const TWizardIdentity* i = FindWizardIdentity(module);
  if (!i) throw std::invalid_argument("no wizard " + module);
  return *i;
}

}  // namespace

// Needs a table with at least one parameter; the empty fallback table has no first entry to read.
std::string FirstParameterKeyword(const TFormWizard& wizard) { return wizard.Parameters.front().Keyword; }

TFormWizardDialog::TFormWizardDialog(TComponent* owner, const std::string& module)
    : TModelWizardDialog(owner),
      wizard_(FormWizardDialogTable(module)),
      texts_(FormWizardDialogTexts(module)),
      identity_(FormWizardDialogIdentity(module)),
      symbol_(FormWizardDialogSymbol(module)) {}

void TFormWizardDialog::Build() {
  // The definition names its handlers; they must be published before it is read.
  static const bool published = [] {
    using D = TFormWizardDialog;
    // Runs inside the initialiser of a static, so the handlers are registered once however many
    // dialogs are built.
    RegisterMethodTable(
        {IsInstanceOf<D>,
         {PublishedMethod("XPWizard1PageChanged", &D::WizardPageChanged),
          PublishedMethod("WhatToDoWithSpiceModel", &D::WhatToDoWithSpiceModel)}});
    return true;
  }();
  (void)published;
  CreateWizardDialog(identity_.DialogClass);
  BindForm();
}

void TFormWizardDialog::BindForm() {
  BindWizardFrame("FORMWIZARD_BAND");
  // Kept in page order, because the page handler picks pages by number.
  for (int i = 0; i < XPPageControl1->PageCount(); ++i) pages_.push_back(XPPageControl1->Pages(i));
  FormControl<TImage>("BitmapPanel_Start")
      ->Picture()
      ->Bitmap()
      ->LoadFromResourceName(HInstance(), "FORMWIZARD_WELCOME");
  FormControl<TImage>("BitmapPanel_End")->Picture()->Bitmap()->LoadFromResourceName(HInstance(), "FORMWIZARD_END");
  rbCreateNewComponent = FormControl<TXPRadioButton>("rbCreateNewComponent");
  rbAddToExistingComponent = FormControl<TXPRadioButton>("rbAddToExistingComponent");
  SchLibEdit = FormControl<TXPEdit>("SchLibEdit");
  CompNameEdit = FormControl<TXPEdit>("CompNameEdit");
  // These five are shown, hidden, enabled and disabled as one group.
  existingControls_ = {FormControl<TLabel>("Label_ExistingExplanation"), FormControl<TLabel>("Label_SchLib"),
                       FormControl<TLabel>("Label_CompName"), SchLibEdit, CompNameEdit};
  ModelNameEdit = FormControl<TXPEdit>("ModelNameEdit");
  DescriptionEdit = FormControl<TXPEdit>("DescriptionEdit");
  enterEdits_ = {SchLibEdit, CompNameEdit, ModelNameEdit, DescriptionEdit};
  // Controls are found by name from the keyword: R leads to R_Edit, and a flag's keyword to a name
  // ending in _ComboBox.
  for (size_t i = 0; i < wizard_.Parameters.size(); ++i) {
    const TFormParameter& p = wizard_.Parameters[i];
    TWinControl* field = p.Flag
                             ? static_cast<TWinControl*>(FormControl<TXPComboBox>(std::string(p.Keyword) + "_ComboBox"))
                             : FormControl<TXPEdit>(std::string(p.Keyword) + "_Edit");
    fields_[p.Keyword] = field;
    // The limit counts table positions, flags included. With a limit of 3 and a flag in second
    // place, only two edits join the list in which Enter moves on.
    if (!p.Flag && int(i) < texts_.EnterFields) enterEdits_.push_back(field);
  }
  PreviewModel = FormControl<TMemo>("PreviewModel");
  BindModelPages();
  // The layer draws a label's text as code-page bytes, as the tables hold
  // them; a definition's texts are read as Unicode.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* label = dynamic_cast<TLabel*>(Components(i))) {
      const std::string text = Utf8ToAnsi(label->Caption());
      if (text != label->Caption()) label->SetCaption(text);
    }
}

TWinControl* TFormWizardDialog::Field(const std::string& keyword) const {
  // A keyword outside the wizard's table gives null.
  auto it = fields_.find(keyword);
  return it == fields_.end() ? nullptr : it->second;
}

TFormFields TFormWizardDialog::FieldTexts() const {
  TFormFields fields;
  for (const TFormParameter& p : wizard_.Parameters) {
    TWinControl* field = Field(p.Keyword);
    // A list with no choice gives an empty text, which the model builder treats as not given.
    if (auto* list = dynamic_cast<TXPComboBox*>(field))
      fields[p.Keyword] = list->ItemIndex() >= 0 ? list->Items()->Strings(list->ItemIndex()) : "";
    else if (field) fields[p.Keyword] = Utf8ToAnsi(field->GetText());
  }
  return fields;
}

void TFormWizardDialog::BuildModel() {
  PreviewModel->SetVisible(false);
  const std::vector<std::string> lines =
      BuildFormModel(wizard_, Utf8ToAnsi(ModelNameEdit->GetText()), Utf8ToAnsi(DescriptionEdit->GetText()),
                     FieldTexts(), TModelClock::Now());
  // Stepping back and forward again builds the model anew, so the earlier lines have to go first.
  PreviewModel->Lines()->Clear();
  for (const std::string& line : lines) PreviewModel->Lines()->Add(line);
  PreviewModel->SetText(PreviewModel->GetText());
  PreviewModel->SetVisible(true);
}

// Checks the fields R, L, G, C and LEN, which the table must therefore contain. On failure it sets
// the target page back to the current one, which keeps the user there. Only presence counts: any
// text that is not empty passes.
bool TFormWizardDialog::SallowChecks(int& newPage) {
  const int oldPage = 3;
  auto empty = [this](const char* keyword) { return Field(keyword)->GetText().empty(); };
  int given = 0;
  for (const char* k : {"R", "L", "G", "C"}) given += empty(k) ? 0 : 1;
  if (given < 2) {
    newPage = oldPage;
    ShowInfoBox("At least two of R,L,G,C parameters must be specified.");
    // At most one of the four is filled here, so R or L is certainly empty and one of them takes
    // the focus. With only R filled, it goes to L.
    if (empty("R")) Field("R")->SetFocus();
    else if (empty("L")) Field("L")->SetFocus();
    return false;
  }
  // Tested only once two of the four are present, so the user sees one message at a time.
  if (empty("LEN")) {
    newPage = oldPage;
    ShowInfoBox("Lossy line length must be given.");
    Field("LEN")->SetFocus();
    return false;
  }
  return true;
}

void TFormWizardDialog::PageRules(int oldPage, int& newPage) {
  // Only a single step forward is checked; going back or jumping further passes freely.
  if (newPage != oldPage + 1) return;
  // The presence of an options instruction is what switches these checks on. A failed check
  // returns before the model is built.
  if (oldPage == 3 && texts_.OptionsInstruction && !SallowChecks(newPage)) return;
  if (oldPage == LastParameterPage()) BuildModel();
}

void TFormWizardDialog::WizardPageChanged(TObject*, int, int newPage) {
  // The page must be showing before one of its fields can take the focus.
  if (newPage == 2 && pages_[2]->Showing()) ModelNameEdit->SetFocus();
  if (newPage == 3 && pages_[3]->Showing()) Field(FirstParameterKeyword(wizard_))->SetFocus();
}

void TFormWizardDialog::ShowExistingComponent(bool show) {
  for (TControl* c : existingControls_) {
    c->SetVisible(show);
    c->SetEnabled(show);
  }
}

void TFormWizardDialog::WhatToDoWithSpiceModel(TObject*) {
  TCurrentSchDocument document;
  // Without a current library document the controls stay as they are, whichever button is checked.
  if (!CurrentSchDocument(document) || !document.IsLibrary) return;
  if (rbAddToExistingComponent->Checked()) {
    ShowExistingComponent(true);
    // The field shows the file name without its folder.
    SchLibEdit->SetText(ExtractFileName(document.FileName));
    CompNameEdit->SetText(document.ComponentName);
  } else if (rbCreateNewComponent->Checked()) {
    ShowExistingComponent(false);
  }
}

bool TFormWizardDialog::EnterMovesFrom(TWinControl* control) const {
  return std::find(enterEdits_.begin(), enterEdits_.end(), control) != enterEdits_.end();
}

void TFormWizardDialog::Dispatch(TMessage& m) {
  const TShiftState shift = TShiftState(m.LParam);
  // Plain Enter ends here even when the focus does not move, so it never reaches the base class as
  // a dialog key. Shift does not change this, while Alt or Ctrl with Enter takes the usual route.
  if (m.Msg == CM_DIALOGKEY && m.WParam == WPARAM(VK_RETURN) && !(shift & (ssAlt | ssCtrl))) {
    // Moves forward through the tab stops, and only from the edits collected when the form was
    // bound.
    if (TWinControl* at = ActiveControl(); at && EnterMovesFrom(at)) SelectNext(at, true, true);
    m.Result = 1;
    return;
  }
  TModelWizardDialog::Dispatch(m);
}

bool TFormWizardDialog::CreateComponentWithModel(const std::string& name, const std::string& description,
                                                 const std::string& path) {
  // The leading colons select the free function; without them the name would mean this method. The
  // component description becomes Custom followed by the wizard's description.
  return ::CreateComponentWithModel(symbol_, std::string("Custom ") + identity_.Description, name, description, path);
}

bool TFormWizardDialog::AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                                   const std::string& path) {
  // Returns false when the library has no current component.
  return ::AddModelToCurrentComponent(symbol_, name, description, path);
}
