#pragma once
// The button edits that browse: a file name through the open (or save)
// dialog, a folder (or a list of them) through the folder browser.
#include <memory>
#include <string>
#include <vector>
#include "Dialogs.h"
#include "XPEdits2.h"

// A browsing edit's file dropping: the window is a drop target while
// AcceptFiles is on (not while designing); a drop raises OnDropFiles and
// leaves the text alone.
struct TEditFileDrop {
  bool accept = false;
  TNotifyEvent OnDropFiles;
  // The names of the drop being handled, for OnDropFiles to read.
  std::vector<std::string> files;
  void Register(TWinControl* edit, bool accept);
  // True when the message was a drop.
  bool Dispatch(TWinControl* edit, TMessage& m);
};

class TXPFileNameEdit : public TXPCustomButtonEdit {
public:
  explicit TXPFileNameEdit(TComponent* owner) : TXPCustomButtonEdit(owner) {}
  bool AcceptFiles() const { return drop_.accept; }
  void SetAcceptFiles(bool v) { drop_.Register(this, v); }
  TNotifyEvent& OnDropFiles() { return drop_.OnDropFiles; }
  const std::vector<std::string>& DroppedFiles() const { return drop_.files; }
  std::string DefaultExt, Filter, InitialDir, Title;
  int FilterIndex = 0;
  TOpenOptions Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
  // Read when the dialog is made, at the first click.
  bool UseSaveDialog = false;
  // The dialog, once the button was clicked; null before.
  TOpenDialog* Dialog() const { return dialog_; }
  void ButtonClick() override;
  TBitmap* GetButtonGlyph() override { return GetFileNameGlyph(); }
  void Dispatch(TMessage& m) override;

protected:
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  TOpenDialog* dialog_ = nullptr;  // owned as a component
  TEditFileDrop drop_;
};

class TXPDirectoryEdit : public TXPCustomButtonEdit {
public:
  explicit TXPDirectoryEdit(TComponent* owner) : TXPCustomButtonEdit(owner) {}
  bool AcceptFiles() const { return drop_.accept; }
  void SetAcceptFiles(bool v) { drop_.Register(this, v); }
  TNotifyEvent& OnDropFiles() { return drop_.OnDropFiles; }
  const std::vector<std::string>& DroppedFiles() const { return drop_.files; }
  bool MultipleDirs = false;
  std::string DialogText, InitialDir;
  void ButtonClick() override;
  TBitmap* GetButtonGlyph() override { return GetDirectoryGlyph(); }
  void Dispatch(TMessage& m) override;

protected:
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  TEditFileDrop drop_;
};

// The browsing edits' classes and published properties, for forms.
void RegisterXPExtEditsFormClasses();
