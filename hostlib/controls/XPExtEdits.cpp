/*
 * Gives two text edits a button that fills them from a system dialog, one with a file name and one
 * with a folder or a list of folders, and lets files be dropped on them. Both hand their window
 * messages first to a shared drop helper, which gathers the names and raises the event, and pass
 * on to the base class what it doesn't take. The wish to accept drops is kept apart from the
 * window, so it outlives the window being destroyed and made again.
 */
#include "XPExtEdits.h"
#include "FormStreams.h"
#include "PublishedFields.h"
#include "SysUtils.h"
#include "WinDrop.h"

// Before the window exists only the wish is stored, and CreateWnd calls this again once there is a
// handle. While designing, the window isn't made a drop target.
void TEditFileDrop::Register(TWinControl* edit, bool value) {
  accept = value;
  if (edit->HandleAllocated() && !(edit->ComponentState() & csDesigning)) DragAcceptFiles(edit->Handle(), value);
}

bool TEditFileDrop::Dispatch(TWinControl* edit, TMessage& m) {
  if (m.Msg != WM_DROPFILES) return false;
  // The edit's text stays as it is; the handler reads the names.
  const HDROP drop = HDROP(m.WParam);
  // The list is emptied at the start of a drop, not after the event, so the names of the last drop
  // stay readable until the next one.
  files.clear();
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // With no buffer the call returns the length without the ending null. The second call is told
    // one more, and that null lands on the string's own terminator: a name of 8 characters is
    // fetched with a size of 9.
    std::string name(DragQueryFileA(drop, i, nullptr, 0), '\0');
    DragQueryFileA(drop, i, name.data(), UINT(name.size() + 1));
    files.push_back(name);
  }
  // Frees the drop's memory, so it must come after the last query. The handler needs only the
  // copies in files.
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
// Each use defines CreateWnd, DestroyWnd and Dispatch for one class. DestroyWnd calls
// DragAcceptFiles itself rather than Register, which would clear accept and keep the next window
// from being registered.
FILE_DROP_WINDOW(TXPFileNameEdit)
FILE_DROP_WINDOW(TXPDirectoryEdit)
#undef FILE_DROP_WINDOW

void TXPFileNameEdit::ButtonClick() {
  if (!dialog_) dialog_ = UseSaveDialog ? new TSaveDialog(this) : new TOpenDialog(this);
  const std::string text = GetText();
  // The dialog is kept between clicks, so the settings are copied in at each one and later changes
  // to them take effect.
  dialog_->DefaultExt = DefaultExt;
  // A text already in the edit wins over InitialDir: C:\docs\a.txt opens in C:\docs with a.txt as
  // the name. Cancelling leaves the text as it was.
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
    // The browser starts at the last folder of the list: C:\a;C:\b starts at C:\b.
    folder = last == std::string::npos ? text : text.substr(last + 1);
  }
  // folder carries the starting folder in and the chosen one out; on cancel the text stays
  // untouched.
  if (!SelectDirectory(DialogText.empty() ? "Select Directory" : DialogText, "", folder, sdNewUI)) return;
  // With C:\a;C:\b in the edit, choosing C:\c gives C:\a;C:\b;C:\c when MultipleDirs is on and
  // just C:\c when it is off. Nothing looks for duplicates, so choosing a listed folder adds it
  // again.
  SetText(MultipleDirs && !text.empty() ? text + ";" + folder : folder);
}

constexpr TPublishedIdent kXPOpenOptions[] = {{"ofReadOnly", ofReadOnly},
                                              {"ofOverwritePrompt", ofOverwritePrompt},
                                              {"ofHideReadOnly", ofHideReadOnly},
                                              {"ofNoChangeDir", ofNoChangeDir},
                                              {"ofShowHelp", ofShowHelp},
                                              {"ofNoValidate", ofNoValidate},
                                              {"ofAllowMultiSelect", ofAllowMultiSelect},
                                              {"ofExtensionDifferent", ofExtensionDifferent},
                                              {"ofPathMustExist", ofPathMustExist},
                                              {"ofFileMustExist", ofFileMustExist},
                                              {"ofCreatePrompt", ofCreatePrompt},
                                              {"ofEnableSizing", ofEnableSizing}};

namespace {
template <class T>
T* AsBrowsingEdit(TPersistent* p) {
  // An unchecked cast; it relies on the property table pairing these events with the IsInstanceOf
  // test for the same T.
  return static_cast<T*>(p);
}
// The events both browsing edits publish.
template <class T>
std::vector<TPublishedProperty> BrowsingEvents() {
  using P = TPersistent*;
  using R = TReader&;
  // OnButtonClick is a field, while OnDropFiles() returns a reference into the drop helper, so the
  // assignment goes through the call.
  return {{"OnButtonClick", [](P p, R r) { AsBrowsingEdit<T>(p)->OnButtonClick = r.ReadMethod<TNotifyEvent>(); }},
          {"OnDropFiles", [](P p, R r) { AsBrowsingEdit<T>(p)->OnDropFiles() = r.ReadMethod<TNotifyEvent>(); }}};
}
}  // namespace

void RegisterXPExtEditsFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  using F = TXPFileNameEdit;
  RegisterComponentClass("TXPFileNameEdit", [](TComponent* owner) -> TComponent* { return new F(owner); });
  // The defaults must agree with the initial values in the class, Options included. AcceptFiles
  // goes through its setter so that an existing window is registered as well; the other fields are
  // bound directly.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<F>,
      {BoolField<&F::AcceptFiles, &F::SetAcceptFiles>("AcceptFiles").Default("False"),
       StringField<&F::DefaultExt>("DefaultExt").Default(""), StringField<&F::Filter>("Filter").Default(""),
       IntField<&F::FilterIndex>("FilterIndex").Default("0"), StringField<&F::InitialDir>("InitialDir").Default(""),
       SetField<kXPOpenOptions, &F::Options>("Options").Default("[ofHideReadOnly, ofPathMustExist, ofFileMustExist, "
                                                                "ofEnableSizing]"),
       StringField<&F::Title>("Title").Default(""), BoolField<&F::UseSaveDialog>("UseSaveDialog").Default("False")},
      BrowsingEvents<F>()));
  using D = TXPDirectoryEdit;
  RegisterComponentClass("TXPDirectoryEdit", [](TComponent* owner) -> TComponent* { return new D(owner); });
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<D>,
      {BoolField<&D::AcceptFiles, &D::SetAcceptFiles>("AcceptFiles").Default("False"),
       StringField<&D::DialogText>("DialogText").Default(""), StringField<&D::InitialDir>("InitialDir").Default(""),
       BoolField<&D::MultipleDirs>("MultipleDirs").Default("False")},
      BrowsingEvents<D>()));
}
