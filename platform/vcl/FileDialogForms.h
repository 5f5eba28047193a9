#pragma once
// The open, save and folder dialogs as a person uses them on a display:
// modal forms of the layer over the real file system, taking the request's
// fields and answering the fields its callers read.
//   Open, Save: FileName (a name, or a path whose folder is the start),
//     InitialDir, Filter ("Text files|*.txt;*.log|All|*.*"), FilterIndex
//     (1-based), DefaultExt (added to a name without an extension), and for
//     Save OverwritePrompt=True (asks before an existing file is chosen).
//     The answer: FileName and Files (the chosen path), FilterIndex.
//   Folder: Directory (the start), Root (nothing above it is offered). The
//     answer: Directory.
// The folder's entries list its parent "[..]" and subfolders "[name]" first,
// then (for files) the names the current filter's patterns match; a double
// click or Enter on a folder opens it, a name or folder typed in the name
// box and OK does the same, a mask typed there filters the list.
#include <string>
#include <vector>
#include "Forms.h"
#include "WinDialogs.h"

class TCustomEdit;
class TCustomListBox;
class TComboBox;

// The filter text's pairs: description, then patterns separated by ';'.
struct TFileFilter {
  std::string description, patterns;
};
std::vector<TFileFilter> ParseFileFilter(const std::string& filter);

class TFileDialogForm : public TForm {
public:
  explicit TFileDialogForm(const TCommonDialogRequest& request);
  // Shows it modally; false when the person cancelled.
  bool Answer(TCommonDialogAnswer& answer);
  const std::string& Folder() const { return folder_; }
  // Lists a folder (made absolute) and shows it.
  void OpenFolder(const std::string& folder);

private:
  void Refill();
  // The entry's folder when it is one, else empty.
  std::string EntryFolder(int index) const;
  void EntryChosen(int index);
  void OkClick();
  HWND owner_;
  bool save_, overwritePrompt_, folders_;
  std::string folder_, root_, mask_, defaultExt_, chosen_;
  std::vector<TFileFilter> filters_;
  TCustomEdit* folderEdit_ = nullptr;
  TCustomEdit* nameEdit_ = nullptr;
  TCustomListBox* entries_ = nullptr;
  TComboBox* types_ = nullptr;
};

// Runs the dialog of the request's kind (Open, Save or Folder); false for other kinds.
bool RunCommonDialogForm(const TCommonDialogRequest& request, TCommonDialogAnswer& answer);
