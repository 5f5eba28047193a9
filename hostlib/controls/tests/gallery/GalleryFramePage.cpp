// The frame page: a button that shows the "Model" dialog modally, themed as
// the client library's dialogs are (bsDialog with the system menu and help),
// with an OK button that closes it.
#include <memory>
#include "GalleryPages.h"
#include "StdCtrls.h"
#include "XPThemeForm.h"

namespace {
int ShowModelDialog() {
  auto dialog = std::make_unique<TForm>(nullptr);
  dialog->SetName("Model");
  dialog->SetBorderStyle(bsDialog);
  dialog->BorderIcons = biSystemMenu | biHelp;
  dialog->SetCaption("Model");
  dialog->SetBounds(160, 140, 280, 160);
  ApplyXPFormTheme(dialog.get());
  auto* ok = new TButton(dialog.get());
  ok->SetName("ModelOK");
  ok->SetParent(dialog.get());
  ok->SetCaption("OK");
  ok->SetBounds(100, 80, 75, 23);
  ok->ModalResult = 1;
  return dialog->ShowModal();
}
}  // namespace

void BuildFramePage(TTabSheet* sheet) {
  auto* button = new TButton(sheet->Owner());
  button->SetName("ModelButton");
  button->SetParent(sheet);
  button->SetCaption("Model...");
  button->SetBounds(8, 8, 90, 23);
  auto* result = new TLabel(sheet->Owner());
  result->SetName("ModelResult");
  result->SetParent(sheet);
  result->SetBounds(8, 40, 200, 14);
  button->OnClick = [result](TObject*) { result->SetCaption("ModalResult=" + std::to_string(ShowModelDialog())); };
}
