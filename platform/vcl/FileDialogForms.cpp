/*
 * Drives the open, save and folder dialogs from a request to an answer. RunCommonDialogForm builds
 * the form, whose constructor lays out the controls and opens the start folder; OpenFolder stores
 * the current folder and has Refill list it. The list and the OK button lead to OkClick, which
 * moves to another folder, narrows the list, refuses with a beep, or stores the chosen path and
 * sets the modal result. Answer runs the modal loop and then copies the chosen path into the
 * fields.
 */
#include "FileDialogForms.h"
#include <algorithm>
#include <filesystem>
#include "MessageForms.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinFileFind.h"
#include "WinInput.h"
#include "WinWindows.h"

namespace fs = std::filesystem;

// Cuts the text at '|' and takes the parts two at a time: "Text|*.txt|All|*.*" gives two filters.
// A last description with no patterns after it has no partner and is dropped.
std::vector<TFileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<TFileFilter> out;
  std::vector<std::string> parts;
  // With <=, an empty text or a trailing '|' still yields a last empty part; start then stands one
  // past the size and ends the loop.
  for (size_t start = 0; start <= filter.size();) {
    size_t end = filter.find('|', start);
    if (end == std::string::npos) end = filter.size();
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].empty() || !parts[i + 1].empty()) out.push_back({parts[i], parts[i + 1]});
  // The result is never empty, so Refill can index it and the type list has a first item to
  // select.
  if (out.empty()) out.push_back({"All files (*.*)", "*.*"});
  return out;
}

namespace {
std::string Field(const TCommonDialogRequest& r, const char* name) {
  auto it = r.fields.find(name);
  return it == r.fields.end() ? std::string() : it->second;
}
// "*.*" matches every name, with an extension or not, as the system's does.
bool MatchesPatterns(const std::string& name, const std::string& patterns) {
  // Tries the patterns between ';' in turn until one matches. Blanks round a pattern are trimmed
  // away, and an empty pattern matches nothing.
  for (size_t start = 0; start <= patterns.size();) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    const std::string p = Trim(patterns.substr(start, end - start));
    if (p == "*.*" || p == "*" || (!p.empty() && MatchesMask(name, p))) return true;
    start = end + 1;
  }
  return false;
}
std::string Absolute(const std::string& folder) {
  std::error_code e;
  // weakly_canonical resolves links and ".." and accepts a path whose tail does not exist. With
  // the error code a failure gives an empty path rather than an exception, answered below as "/".
  fs::path p = fs::weakly_canonical(fs::absolute(folder, e), e);
  std::string s = p.string();
  return s.empty() ? "/" : s;
}
bool IsFolder(const std::string& path) {
  std::error_code e;
  return fs::is_directory(path, e);
}
std::string Join(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return (fs::path(folder) / name).string();
}
}  // namespace

TFileDialogForm::TFileDialogForm(const TCommonDialogRequest& request)
    : TForm(nullptr),
      owner_(request.owner ? request.owner : GetActiveWindow()),
      save_(request.kind == TCommonDialogKind::Save),
      overwritePrompt_(SameText(Field(request, "OverwritePrompt"), "True")),
      folders_(request.kind == TCommonDialogKind::Folder),
      defaultExt_(Field(request, "DefaultExt")),
      filters_(ParseFileFilter(Field(request, "Filter"))) {
  SetName(folders_ ? "FolderDialog" : save_ ? "SaveDialog" : "OpenDialog");
  SetCaption(folders_ ? "Browse For Folder" : !request.title.empty() ? request.title : save_ ? "Save As" : "Open");
  SetBorderStyle(bsDialog);
  BorderIcons = biSystemMenu;
  // ".txt" and "txt" are both kept as "txt", since OkClick puts the dot in itself.
  if (!defaultExt_.empty() && defaultExt_[0] == '.') defaultExt_.erase(0, 1);
  const TDialogUnits du = MeasureDialogUnits(Font());
  const int margin = du.X(7), gap = du.Y(4), editHeight = du.Y(12) + 2, buttonHeight = du.Y(14);
  const char* okCaption = folders_ ? "OK" : save_ ? "&Save" : "&Open";
  const int buttonWidth = std::max(MeasureButtonWidth(Font(), du, okCaption), MeasureButtonWidth(Font(), du, "Cancel"));
  const std::string nameCaption = folders_ ? "&Folder:" : "File &name:", typeCaption = "Files of &type:",
                    lookCaption = "Look &in:";
  const int labelWidth = std::max({MeasureTextWidth(Font(), "Folder:"), MeasureTextWidth(Font(), "File name:"),
                                   MeasureTextWidth(Font(), "Files of type:"), MeasureTextWidth(Font(), "Look in:")}) +
                         du.X(4);
  const int listWidth = du.X(260), clientWidth = 2 * margin + listWidth;
  const int fieldLeft = margin + labelWidth, fieldWidth = clientWidth - margin - fieldLeft - buttonWidth - du.X(4);
  int top = margin;
  auto addLabel = [&](const std::string& caption, int left, int y, int width, TWinControl* focus) {
    auto* l = new TLabel(this);
    l->SetParent(this);
    l->SetAutoSize(false);
    l->SetCaption(caption);
    l->SetBounds(left, y + (editHeight - du.height) / 2, width, du.height);
    l->FocusControl = focus;
    return l;
  };
  auto addEdit = [&](const char* name, int left, int y, int width) {
    auto* e = new TEdit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(left, y, width, editHeight);
    e->SetTabStop(true);
    return e;
  };
  auto addButton = [&](const char* name, const char* caption, int left, int y, int result) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetBounds(left, y, buttonWidth, buttonHeight);
    b->SetTabStop(true);
    b->ModalResult = result;
    return b;
  };

  if (folders_ && !request.title.empty()) {
    TLabel* title = AddWrappedText(this, "Title", request.title, margin, top, listWidth);
    top += title->Height() + gap;
  }
  if (!folders_) {
    folderEdit_ = addEdit("Folder", fieldLeft, top, clientWidth - margin - fieldLeft);
    folderEdit_->ReadOnly = true;
    folderEdit_->SetTabStop(false);
    addLabel(lookCaption, margin, top, labelWidth, nullptr);
    top += editHeight + gap;
  } else {
    nameEdit_ = addEdit("Folder", fieldLeft, top, clientWidth - margin - fieldLeft);
    addLabel(nameCaption, margin, top, labelWidth, nameEdit_);
    top += editHeight + gap;
  }
  auto* list = new TListBox(this);
  list->SetName("Entries");
  list->SetParent(this);
  list->ItemHeight = std::max(13, du.height + 1);
  list->SetBounds(margin, top, listWidth, list->ItemHeight * 12 + 4);
  list->SetTabStop(true);
  entries_ = list;
  top += list->Height() + gap;
  // In folder mode a click on a subfolder puts its full path in the name box. In file mode only
  // files are copied there, so clicking a folder keeps the name already typed.
  list->OnClick = [this](TObject*) {
    const int i = entries_->ItemIndex();
    const std::string folder = EntryFolder(i);
    if (folders_) nameEdit_->SetText(folder.empty() ? folder_ : folder);
    else if (folder.empty() && i >= 0) nameEdit_->SetText(entries_->Items()->Strings(i));
  };
  list->OnDblClick = [this](TObject*) { EntryChosen(entries_->ItemIndex()); };
  list->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
    // Enter on a folder opens it, and the key is zeroed to mark it as used; on a file the key is
    // passed on untouched.
    if (key == VK_RETURN && !EntryFolder(entries_->ItemIndex()).empty()) {
      key = 0;
      EntryChosen(entries_->ItemIndex());
    }
  };
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  const int buttonLeft = clientWidth - margin - buttonWidth;
  if (!folders_) {
    nameEdit_ = addEdit("FileName", fieldLeft, top, fieldWidth);
    addLabel(nameCaption, margin, top, labelWidth, nameEdit_);
    // A modal result of 0 keeps the click itself from closing the form; OkClick sets the result
    // once its checks pass.
    ok = addButton("OK", okCaption, buttonLeft, top, 0);
    top += std::max(editHeight, buttonHeight) + gap;
    types_ = new TComboBox(this);
    types_->SetName("FileType");
    types_->SetParent(this);
    types_->Style = csDropDownList;
    types_->SetBounds(fieldLeft, top, fieldWidth, editHeight);
    types_->SetTabStop(true);
    for (const auto& f : filters_) types_->Items()->Add(f.description);
    // The request counts filters from 1 and the combo box from 0. A missing or unreadable index
    // counts as 1, and one out of range selects the first filter.
    const int index = StrToIntDef(Field(request, "FilterIndex"), 1) - 1;
    types_->SetItemIndex(index >= 0 && size_t(index) < filters_.size() ? index : 0);
    types_->OnSelect = [this](TObject*) {
      // A typed mask overrides the filter in Refill, so it has to go before the newly picked type
      // can take effect.
      mask_.clear();
      Refill();
    };
    addLabel(typeCaption, margin, top, labelWidth, types_);
    cancel = addButton("Cancel", "Cancel", buttonLeft, top, mrCancel);
    top += std::max(editHeight, buttonHeight) + margin;
  } else {
    ok = addButton("OK", okCaption, buttonLeft - buttonWidth - du.X(4), top, 0);
    cancel = addButton("Cancel", "Cancel", buttonLeft, top, mrCancel);
    top += buttonHeight + margin;
  }
  ok->SetDefault(true);
  ok->OnClick = [this](TObject*) { OkClick(); };
  cancel->Cancel = true;
  SetClientSize(clientWidth, top);
  CloseOnAltF4(this);

  // The start: the folder of a path given as the file name, else the
  // initial folder, else the current one.
  std::string start = folders_ ? Field(request, "Directory") : Field(request, "InitialDir");
  std::string name = folders_ ? std::string() : Field(request, "FileName");
  // "/tmp/a.txt" makes the start "/tmp" and leaves "a.txt" for the box. If that folder does not
  // exist the start stays as it was, but the name still loses its path.
  if (!name.empty() && name.find('/') != std::string::npos) {
    const fs::path p(name);
    if (IsFolder(p.parent_path().string())) start = p.parent_path().string();
    name = p.filename().string();
  }
  root_ = folders_ && !Field(request, "Root").empty() ? Absolute(Field(request, "Root")) : std::string();
  if (start.empty() || !IsFolder(start)) start = !root_.empty() ? root_ : Absolute(".");
  // Comes after the controls and root_ are set, because OpenFolder compares with root_ and Refill
  // uses the list and the type box.
  OpenFolder(start);
  if (!folders_) nameEdit_->SetText(name);
  SetActiveControl(nameEdit_);
  nameEdit_->SelectAll();
  CentreFormOn(this, owner_);
}

void TFileDialogForm::OpenFolder(const std::string& folder) {
  std::string next = Absolute(folder);
  // Nothing above the root is offered.
  if (!root_.empty() && next.compare(0, root_.size(), root_) != 0) next = root_;
  folder_ = next;
  if (folderEdit_) folderEdit_->SetText(folder_);
  if (folders_) nameEdit_->SetText(folder_);
  Refill();
  // The name box takes the focus again, its text selected to type over.
  if (Showing() && nameEdit_->CanFocus()) {
    nameEdit_->SetFocus();
    nameEdit_->SelectAll();
  }
}

void TFileDialogForm::Refill() {
  std::vector<std::string> folders, files;
  std::error_code e;
  // The error code ends the loop if the folder cannot be read, leaving whatever was gathered so
  // far instead of throwing.
  for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, e), end; !e && it != end;
       it.increment(e)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden, as the system's dialogs keep them
    // A separate error code, so that one entry that cannot be examined does not end the outer
    // loop.
    std::error_code te;
    if (it->is_directory(te)) folders.push_back(name);
    else if (!folders_) {
      const std::string patterns = !mask_.empty() ? mask_ : filters_[size_t(std::max(0, types_->ItemIndex()))].patterns;
      if (MatchesPatterns(name, patterns)) files.push_back(name);
    }
  }
  auto byName = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  TStringList* items = entries_->Items();
  items->Clear();
  if (folder_ != "/" && folder_ != root_) items->Add("[..]");
  for (const auto& f : folders) items->Add("[" + f + "]");
  for (const auto& f : files) items->Add(f);
  // The old index would point at some unrelated entry of the new list.
  entries_->SetItemIndex(-1);
  entries_->TopIndex = 0;
  entries_->Invalidate();
}

// Undoes the brackets Refill puts round folders, so both must keep the same form. In "/home/docs",
// "[old]" gives "/home/docs/old" and "[..]" gives "/home".
std::string TFileDialogForm::EntryFolder(int index) const {
  if (index < 0 || index >= entries_->Items()->Count()) return {};
  const std::string item = entries_->Items()->Strings(index);
  if (item.size() < 2 || item.front() != '[' || item.back() != ']') return {};
  const std::string name = item.substr(1, item.size() - 2);
  return name == ".." ? fs::path(folder_).parent_path().string() : Join(folder_, name);
}

void TFileDialogForm::EntryChosen(int index) {
  const std::string folder = EntryFolder(index);
  if (!folder.empty()) {
    OpenFolder(folder);
    return;
  }
  if (index >= 0 && !folders_) {
    nameEdit_->SetText(entries_->Items()->Strings(index));
    OkClick();
  }
}

void TFileDialogForm::OkClick() {
  const std::string text = Trim(nameEdit_->GetText());
  if (folders_) {
    // An empty box means the folder now listed; a relative text is taken from that folder, an
    // absolute one as it stands.
    const std::string folder = text.empty() ? folder_ : Absolute(Join(folder_, text));
    if (!IsFolder(folder)) {
      MessageBeep(MB_ICONWARNING);
      return;
    }
    chosen_ = folder;
    SetModalResult(mrOk);
    return;
  }
  if (text.empty()) {
    // With no name typed, OK opens the selected folder if there is one, and otherwise does
    // nothing.
    if (const std::string folder = EntryFolder(entries_->ItemIndex()); !folder.empty()) OpenFolder(folder);
    return;
  }
  if (text.find_first_of("*?") != std::string::npos) {
    mask_ = text;
    Refill();
    nameEdit_->SelectAll();
    return;
  }
  std::string path = Join(folder_, text);
  if (IsFolder(path)) {
    OpenFolder(path);
    // In file mode OpenFolder leaves the name box alone, so the folder's name would stay there as
    // if it were a file name.
    nameEdit_->SetText("");
    return;
  }
  // With the default "txt", "notes" becomes "notes.txt" while "notes.md" stays. This precedes the
  // overwrite question, which must ask about the final path.
  if (!defaultExt_.empty() && fs::path(path).extension().empty()) path += "." + defaultExt_;
  if (!IsFolder(fs::path(path).parent_path().string())) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  if (save_ && overwritePrompt_ && FileExists(path)) {
    TMessageBoxRequest ask;
    ask.caption = Caption();
    ask.text = fs::path(path).filename().string() + " already exists.\nDo you want to replace it?";
    ask.kind = TMessageBoxKind::Warning;
    ask.buttons = (1u << IDYES) | (1u << IDNO);
    // Any reply but Yes leaves the dialog open with the name still in the box.
    if (ShowMessageBox(ask) != IDYES) return;
  }
  chosen_ = path;
  SetModalResult(mrOk);
}

bool TFileDialogForm::Answer(TCommonDialogAnswer& answer) {
  // Cleared first, so a cancelled dialog leaves no fields from an earlier use.
  answer = {};
  TModalOwner owner(owner_);
  answer.accepted = ShowModal() == mrOk && !chosen_.empty();
  if (!answer.accepted) return false;
  if (folders_) answer.fields["Directory"] = chosen_;
  else {
    answer.fields["FileName"] = chosen_;
    answer.fields["Files"] = chosen_;
    answer.fields["FilterIndex"] = IntToStr(types_->ItemIndex() + 1);
  }
  return true;
}

// The result says whether the kind is handled here, not whether a choice was made: a cancelled
// dialog still returns true, with answer.accepted false.
bool RunCommonDialogForm(const TCommonDialogRequest& request, TCommonDialogAnswer& answer) {
  if (request.kind != TCommonDialogKind::Open && request.kind != TCommonDialogKind::Save &&
      request.kind != TCommonDialogKind::Folder)
    return false;
  auto form = std::make_unique<TFileDialogForm>(request);
  form->Answer(answer);
  return true;
}
