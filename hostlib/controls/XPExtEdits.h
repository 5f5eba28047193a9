#pragma once
// The button edits that browse: a file name through the open (or save)
// dialog, a folder (or a list of them) through the folder browser.
#include <memory>
#include <string>
#include "Dialogs.h"
#include "XPEdits2.h"

class TXPFileNameEdit : public TXPCustomButtonEdit {
public:
  explicit TXPFileNameEdit(TComponent* owner) : TXPCustomButtonEdit(owner) {}
  bool AcceptFiles = false;
  std::string DefaultExt, Filter, InitialDir, Title;
  int FilterIndex = 0;
  TOpenOptions Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
  // Read when the dialog is made, at the first click.
  bool UseSaveDialog = false;
  TNotifyEvent OnDropFiles;
  // The dialog, once the button was clicked; null before.
  TOpenDialog* Dialog() const { return dialog_; }
  void ButtonClick() override;
  TBitmap* GetButtonGlyph() override { return GetFileNameGlyph(); }

private:
  TOpenDialog* dialog_ = nullptr;  // owned as a component
};

class TXPDirectoryEdit : public TXPCustomButtonEdit {
public:
  explicit TXPDirectoryEdit(TComponent* owner) : TXPCustomButtonEdit(owner) {}
  bool AcceptFiles = false, MultipleDirs = false;
  std::string DialogText, InitialDir;
  TNotifyEvent OnDropFiles;
  void ButtonClick() override;
  TBitmap* GetButtonGlyph() override { return GetDirectoryGlyph(); }
};
