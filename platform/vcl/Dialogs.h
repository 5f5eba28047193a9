#pragma once
// Message dialogs and the common dialogs of the class library, answered by
// the providers of the Windows services (never waiting for a person): the
// message-box provider for message dialogs, the common-dialog provider for
// open, save, colour, font and folder dialogs. A dialog nobody scripted an
// answer for raises EInvalidOperation naming it.
#include <string>
#include "Controls.h"
#include "WinDialogs.h"
#include "WinMessageBox.h"

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << IDYES,
  mbNo = 1u << IDNO,
  mbOK = 1u << IDOK,
  mbCancel = 1u << IDCANCEL,
  mbAbort = 1u << IDABORT,
  mbRetry = 1u << IDRETRY,
  mbIgnore = 1u << IDIGNORE,
  mbAll = 1u << IDALL,
  mbNoToAll = 1u << IDNOTOALL,
  mbYesToAll = 1u << IDYESTOALL
};
using TMsgDlgButtons = unsigned;

// The default caption of a dialog kind: "Warning", "Error", "Information", "Confirm".
std::string DefaultDialogCaption(TMsgDlgType type);
int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
int MessageDlgWithCaption(const std::string& caption, const std::string& message, TMsgDlgType type,
                          TMsgDlgButtons buttons);
// A notice with OK, captioned with the application's title.
void ShowMessage(const std::string& message);
// Run in place of showing a message dialog or running a common dialog;
// show() does it and answers what it would have.
using TMessageDialogHook = std::function<int(const TMessageBoxRequest& request, const std::function<int()>& show)>;
void SetMessageDialogHook(TMessageDialogHook hook);
class TCommonDialog;
// The hook may change the request's owner and hook procedure before run().
using TCommonDialogHook =
    std::function<bool(TCommonDialog* dialog, TCommonDialogRequest& request, const std::function<bool()>& run)>;
void SetCommonDialogHook(TCommonDialogHook hook);
// The library's dialog hook procedure: it centres the dialog on the screen
// as the dialog starts.
uintptr_t CommonDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

class TCommonDialog : public TComponent {
public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  std::string Title;
  // True when the user (the script) chose OK.
  virtual bool Execute() = 0;
  TNotifyEvent OnShow, OnClose;

protected:
  // Runs the request through the provider, owned by the active window with
  // the library's hook procedure; raises when nobody answers.
  bool Run(TCommonDialogRequest& request, TCommonDialogAnswer& answer);
  // Runs the dialog: false, with the reason, when nobody answers.
  virtual bool TaskModalDialog(TCommonDialogRequest& request, TCommonDialogAnswer& answer, std::string& error);
};

enum TOpenOption : unsigned {
  ofReadOnly = 1u << 0,
  ofOverwritePrompt = 1u << 1,
  ofHideReadOnly = 1u << 2,
  ofNoChangeDir = 1u << 3,
  ofShowHelp = 1u << 4,
  ofNoValidate = 1u << 5,
  ofAllowMultiSelect = 1u << 6,
  ofExtensionDifferent = 1u << 7,
  ofPathMustExist = 1u << 8,
  ofFileMustExist = 1u << 9,
  ofCreatePrompt = 1u << 10,
  ofEnableSizing = 1u << 19
};
using TOpenOptions = unsigned;

class TOpenDialog : public TCommonDialog {
public:
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
  std::string FileName, InitialDir, Filter, DefaultExt;
  int FilterIndex = 1;
  TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
  // The chosen files, one a line (more than one with ofAllowMultiSelect).
  TStringList* Files() { return &files_; }
  bool Execute() override;

protected:
  virtual TCommonDialogKind Kind() const { return TCommonDialogKind::Open; }
  // A chosen file the options refuse (missing, or not to be replaced).
  virtual bool Accept(const std::string& file);

private:
  TStringList files_;
};

class TSaveDialog : public TOpenDialog {
public:
  using TOpenDialog::TOpenDialog;

protected:
  TCommonDialogKind Kind() const override { return TCommonDialogKind::Save; }
  bool Accept(const std::string& file) override;
};

class TColorDialog : public TCommonDialog {
public:
  using TCommonDialog::TCommonDialog;
  TColor Color = clBlack;
  bool Execute() override;
};

class TFontDialog : public TCommonDialog {
public:
  using TCommonDialog::TCommonDialog;
  TFont* Font() { return &font_; }
  bool Execute() override;

private:
  TFont font_;
};

// The folder browser: directory is the start and, on OK, the choice.
bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory);
// The browser's options; the request names them (Options=NewUI,...).
enum TSelectDirExtOpt : unsigned {
  sdNewFolder = 1u << 0,
  sdShowEdit = 1u << 1,
  sdShowShares = 1u << 2,
  sdNewUI = 1u << 3,
  sdShowFiles = 1u << 4,
  sdValidateDir = 1u << 5
};
using TSelectDirExtOpts = unsigned;
// With options and an owner (none: the application's window).
bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory,
                     TSelectDirExtOpts options, TWinControl* owner = nullptr);
