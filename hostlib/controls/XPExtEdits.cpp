#include "XPExtEdits.h"
#include "FormStreams.h"
#include "SysUtils.h"
#include "WinDrop.h"

void TEditFileDrop::Register(TWinControl* edit, bool value) {
  accept = value;
  if (edit->HandleAllocated() && !(edit->ComponentState() & csDesigning)) DragAcceptFiles(edit->Handle(), value);
}

bool TEditFileDrop::Dispatch(TWinControl* edit, TMessage& m) {
  if (m.Msg != WM_DROPFILES) return false;
  // The edit's text stays as it is; the handler reads the names.
  const HDROP drop = HDROP(m.WParam);
  files.clear();
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::string name(DragQueryFileA(drop, i, nullptr, 0), '\0');
    DragQueryFileA(drop, i, name.data(), UINT(name.size() + 1));
    files.push_back(name);
  }
  DragFinish(drop);
  if (OnDropFiles) OnDropFiles(edit);
  m.Result = 0;
  return true;
}

// Registered again with each window, unregistered before it goes.
#define FILE_DROP_WINDOW(Class)                                              \
  void Class::CreateWnd() {                                                  \
    TXPCustomButtonEdit::CreateWnd();                                        \
    if (drop_.accept) drop_.Register(this, true);                            \
  }                                                                          \
  void Class::DestroyWnd() {                                                 \
    if (drop_.accept && HandleAllocated()) DragAcceptFiles(Handle(), false); \
    TXPCustomButtonEdit::DestroyWnd();                                       \
  }                                                                          \
  void Class::Dispatch(TMessage& m) {                                        \
    if (!drop_.Dispatch(this, m)) TXPCustomButtonEdit::Dispatch(m);          \
  }
FILE_DROP_WINDOW(TXPFileNameEdit)
FILE_DROP_WINDOW(TXPDirectoryEdit)
#undef FILE_DROP_WINDOW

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

namespace {
TXPFileNameEdit* AsFileEdit(TPersistent* p) { return static_cast<TXPFileNameEdit*>(p); }
TXPDirectoryEdit* AsDirEdit(TPersistent* p) { return static_cast<TXPDirectoryEdit*>(p); }
}  // namespace

void RegisterXPExtEditsFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  using R = TReader&;
  RegisterComponentClass("TXPFileNameEdit",
                         [](TComponent* owner) -> TComponent* { return new TXPFileNameEdit(owner); });
  RegisterPropertyTable({IsInstanceOf<TXPFileNameEdit>,
                         {{"AcceptFiles", [](P p, R r) { AsFileEdit(p)->SetAcceptFiles(r.ReadBoolean()); }},
                          {"DefaultExt", [](P p, R r) { AsFileEdit(p)->DefaultExt = r.ReadString(); }},
                          {"Filter", [](P p, R r) { AsFileEdit(p)->Filter = r.ReadString(); }},
                          {"FilterIndex", [](P p, R r) { AsFileEdit(p)->FilterIndex = r.ReadInteger(); }},
                          {"InitialDir", [](P p, R r) { AsFileEdit(p)->InitialDir = r.ReadString(); }},
                          {"Title", [](P p, R r) { AsFileEdit(p)->Title = r.ReadString(); }},
                          {"UseSaveDialog", [](P p, R r) { AsFileEdit(p)->UseSaveDialog = r.ReadBoolean(); }}},
                         {}});
  RegisterComponentClass("TXPDirectoryEdit",
                         [](TComponent* owner) -> TComponent* { return new TXPDirectoryEdit(owner); });
  RegisterPropertyTable(
      {IsInstanceOf<TXPDirectoryEdit>,
       {{"AcceptFiles", [](P p, R r) { AsDirEdit(p)->SetAcceptFiles(r.ReadBoolean()); }},
        {"DialogText", [](P p, R r) { AsDirEdit(p)->DialogText = r.ReadString(); }},
        {"InitialDir", [](P p, R r) { AsDirEdit(p)->InitialDir = r.ReadString(); }},
        {"MultipleDirs", [](P p, R r) { AsDirEdit(p)->MultipleDirs = r.ReadBoolean(); }}},
       {{"MultipleDirs", [](P p) -> std::string { return AsDirEdit(p)->MultipleDirs ? "True" : "False"; }}}});
}
