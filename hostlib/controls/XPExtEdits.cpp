#include "XPExtEdits.h"
#include "SysUtils.h"

void TXPFileNameEdit::ButtonClick() {
  if (!dialog_) dialog_ = UseSaveDialog ? new TSaveDialog(this) : new TOpenDialog(this);
  const std::string text = GetText();
  dialog_->DefaultExt = DefaultExt;
  dialog_->InitialDir = text.empty() ? InitialDir : ExtractFileDir(text);
  dialog_->FileName = ExtractFileName(text);
  dialog_->Filter = Filter;
  dialog_->FilterIndex = FilterIndex;
  dialog_->Options = Options;
  dialog_->Title = Title;
  if (dialog_->Execute()) SetText(dialog_->FileName);
}

void TXPDirectoryEdit::ButtonClick() {
  const std::string text = GetText();
  std::string folder = InitialDir;
  if (!text.empty()) {
    const size_t last = text.rfind(';');
    folder = last == std::string::npos ? text : text.substr(last + 1);
  }
  if (!SelectDirectory(DialogText.empty() ? "Select Directory" : DialogText, "", folder, sdNewUI)) return;
  SetText(MultipleDirs && !text.empty() ? text + ";" + folder : folder);
}
