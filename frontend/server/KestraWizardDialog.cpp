#include "KestraWizardDialog.h"
#include <memory>
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "ImgList.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "SysUtils.h"
#include "WinPaint.h"
#include "WinXPButtons.h"
#include "XPLists.h"
#include "XPPanels.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace {
constexpr const char* kNoWizards =
    "Component wizard did not find any of his assistants. Install them under the Corvane\\System directory";
constexpr const char* kCouldNotLoad = "Component wizard could not successfully load ";
constexpr const char* kQuitQuestion = "Are you sure you want to quit?";
// The chooser's artwork, embedded with the form.
constexpr const char* kWelcomePicture = "KESTRA_WIZARDWELCOME";
constexpr const char* kCaptionPicture = "KESTRA_WIZARDCAPTION";
// The frame's buttons by name, as its labels, for those who look for them.
constexpr const char* kButtonNames[TXPWizard::wbCount] = {"Button_Cancel", "Button_Back", "Button_Next",
                                                          "Button_Finish"};

struct TKestraWizardDialogState {
  TKestraWizardDialog* first = nullptr;
};
TKestraWizardDialogState& KestraWizardDialogState() {
  static TKestraWizardDialogState state;
  return state;
}

template <class T>
T* KestraWizardDialogControl(TComponent* root, const char* name) {
  auto* c = dynamic_cast<T*>(root->FindComponent(name));
  if (!c) throw EResNotFound(std::string("The model wizard chooser has no control ") + name);
  return c;
}

void KestraWizardDialogRegister() {
  static const bool done = [] {
    RegisterXPWizardFormClasses();
    RegisterXPTabsFormClasses();
    RegisterXPListsFormClasses();
    using D = TKestraWizardDialog;
    RegisterMethodTable(
        {IsInstanceOf<D>,
         {PublishedMethod("WizardPageChanging", &D::WizardPageChanging),
          PublishedMethod("WizardPageChanged", &D::WizardPageChanged),
          PublishedMethod("WizardCancelClick", &D::WizardCancelClick), PublishedMethod("FormClose", &D::FormClose)}});
    return true;
  }();
  (void)done;
}
}  // namespace

TKestraWizardDialog::TKestraWizardDialog(TPellarWizardManager& manager) : TWizardDialog(nullptr), manager_(manager) {
  KestraWizardDialogRegister();
  CreateDialog(HInstance());
  wizard_ = KestraWizardDialogControl<TXPWizard>(this, "Wizard");
  list_ = KestraWizardDialogControl<TXPListBox>(this, "ListBox_Wizards");
  welcome_ = KestraWizardDialogControl<TImage>(this, "Image_Welcome");
  captionImages_ = KestraWizardDialogControl<TCustomImageList>(this, "ImageList_Caption");
  for (int b = 0; b < TXPWizard::wbCount; ++b) wizard_->Button(TXPWizard::TButton(b))->SetName(kButtonNames[b]);
  wizard_->CaptionLabel()->SetName("Label_PageCaption");
  wizard_->InstructionsLabel()->SetName("Label_PageInstructions");
  LoadArtwork();
  for (int i = 0; i < manager_.Count(); ++i) list_->Items()->Add(manager_.Items(i)->Description);
  if (list_->Count() > 0) list_->SetItemIndex(0);
}

void TKestraWizardDialog::LoadArtwork() {
  welcome_->Picture()->Bitmap()->LoadFromResourceName(HInstance(), kWelcomePicture);
  TBitmap caption;
  caption.LoadFromResourceName(HInstance(), kCaptionPicture);
  captionImages_->Add(&caption, nullptr);
  // The band takes the image's height, as it does when its images come
  // with the definition: the background's grey steps then meet the key line.
  wizard_->CaptionBand()->SetHeight(captionImages_->Height());
  wizard_->UpdateState();
}

void TKestraWizardDialog::RunWizard(int index, bool direct, char* result) {
  TComponentWizardDLL* wizard = manager_.Items(direct ? index : list_->ItemIndex());
  if (!wizard) return;
  const uint8_t mode = direct ? 0 : 1;
  if (!wizard->Module) wizard->Load();
  if (wizard->RunWizard) wizard->RunWizard(Left(), Top(), Width(), Height(), mode, result);
  else ShowMessage(kCouldNotLoad + wizard->Description);
}

// Next on the list runs the selected wizard instead of going on: the last
// page is there only so that Finish stays disabled on the list.
void TKestraWizardDialog::WizardPageChanging(TObject*, int oldPage, int& newPage) {
  if (oldPage != kTypesPage || newPage != kEndPage) return;
  newPage = kTypesPage;
  std::string scratch(kWizardResultSize, '\0');
  RunWizard(0, false, scratch.data());
}

void TKestraWizardDialog::WizardPageChanged(TObject*, int, int) {
  if (wizard_->CurrentPage() != kTypesPage || !list_->CanFocus()) return;
  list_->SetFocus();
  // Taking the focus paints the list at once, before the page it lies on
  // has painted; that paint covers it, so it is drawn again after them.
  RedrawWindow(list_->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void TKestraWizardDialog::WizardCancelClick(TObject*) {
  if (ConfirmYesNo(kQuitQuestion)) Close();
}

// Hidden only: RunWizardDialog frees the chooser once it is done with it,
// and a wizard may still reach it through the exports until then.
void TKestraWizardDialog::FormClose(TObject*, TCloseAction& action) { action = caHide; }

TKestraWizardDialog* TKestraWizardDialog::First() { return KestraWizardDialogState().first; }

void TKestraWizardDialog::HideFirst() {
  if (auto* d = First()) d->Hide();
}

void TKestraWizardDialog::ShowFirst(int32_t top, int32_t left) {
  if (auto* d = First()) {
    d->SetTop(top);
    d->SetLeft(left);
    d->Show();
  }
}

void TKestraWizardDialog::CloseFirst() {
  if (auto* d = First()) d->Close();
}

void RunWizardDialog(const std::string& kind, const std::string& subKind, char* result) {
  TPellarWizardManager manager;
  auto dialog = std::make_unique<TKestraWizardDialog>(manager);
  // Cleared before the chooser goes (this guard goes first), so that a late
  // call of the exports finds no chooser instead of a freed one.
  struct TFirstGuard {
    explicit TFirstGuard(TKestraWizardDialog* d) { KestraWizardDialogState().first = d; }
    ~TFirstGuard() { KestraWizardDialogState().first = nullptr; }
  } guard(dialog.get());
  if (manager.Count() == 0) {
    ShowWarningBox(kNoWizards);
    return;
  }
  if (TComponentWizardDLL* wizard = manager.FindByKind(kind, subKind)) {
    // The first line of its description: lines follow the manager's order.
    TStrings* lines = dialog->ListBox()->Items();
    int line = 0;
    while (line < lines->Count() && lines->Strings(line) != wizard->Description) ++line;
    dialog->RunWizard(line, true, result);
    dialog->Close();
    return;
  }
  dialog->ShowModal();
}
