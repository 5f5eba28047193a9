#pragma once
// The bases of the library's forms and dialogs: the host's font, context help
// per control (F1 and the dialog's help button), dialogs owned by the host's
// main window and centred on the active monitor, remembered placement of
// resizable dialogs, and no modal wait in the host's test mode.
#include <string>
#include "ContextHelp.h"
#include "Dialogs.h"
#include "Forms.h"

class TFormWithHelp : public TForm {
public:
  explicit TFormWithHelp(TComponent* owner);
  ~TFormWithHelp() override;

  bool HelpEnabled = true;
  bool F1Pressed() const { return f1Pressed_; }
  bool AppliesHostFont() const { return applyHostFont_; }
  bool LocalizesFonts() const { return localizeFonts_; }
  // The host's font setting of kind 0 is on.
  static bool HostFontEnabled();
  TFont* HostFont() { return &hostFont_; }

  // The control's context (0: none) with its topic name and help file: the
  // form help file for a form, the control help file for anything else.
  virtual int GetHelpContext(TControl* control, std::string& topic, std::string& helpFile);
  virtual std::string GetHelpName(TControl* control);
  // F1 on a control: the topic of its help container, else the fallback popup.
  virtual void ShowHelpForControl(TControl* control);
  virtual bool UseHostFont();
  virtual bool UseLocalizedFonts();
  virtual void GetHostFont(TFont* font);

  // In test mode: one line on stdout, then the process ends with code 1.
  int ShowModal();
  // Popup help of the control under a screen point (the help message's).
  void ShowControlPopupHelp(POINT at);
  // The host font to a component, its child controls and what it owns.
  void ApplyHostFont(TComponent* component);

  void Dispatch(TMessage& m) override;

protected:
  void Loaded() override;

private:
  TWinControl* FindHelpContainerWithContext(TWinControl* parent);
  bool HasContext(TControl* control);
  TFont hostFont_;
  bool f1Pressed_ = false, applyHostFont_ = false, localizeFonts_ = false;
  std::string formHelpFile_;
  THelpTopicMap formMap_, controlMap_;
};

class TServerDialog : public TFormWithHelp {
public:
  explicit TServerDialog(TComponent* owner);
  bool WasSizeable() const { return wasSizeable_; }

  virtual int DialogQuery() { return 0; }
  virtual TBorderIcons GetDialogBorderIcons() { return biSystemMenu | biHelp; }
  virtual bool RemembersPlacement() { return true; }
  virtual bool HasHostOwner() { return true; }
  virtual bool HasContextHelpButton() { return true; }
  virtual bool ReservedQuery() { return true; }

  bool CloseQuery() override;
  void SetVisible(bool v) override;
  void Dispatch(TMessage& m) override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  // The end of creation: reads the class's form definition from the module
  // (when it has one), then the themed frame, centring and placement.
  void CreateDialog(HMODULE module);
  void Loaded() override;
  void CreateParams(TCreateParams& params) override;

private:
  void ControlInserted(TComponent* component);
  bool KeepsPlacement();
  bool TabToNextControl(bool goForward);
  bool wasSizeable_ = false;
  bool placementPending_ = false;
};

class TServerDialogEx : public TServerDialog {
public:
  using TServerDialog::TServerDialog;
  TBorderIcons DialogBorderIcons = biSystemMenu | biHelp;
  TBorderIcons GetDialogBorderIcons() override { return DialogBorderIcons; }
};

class TWizardDialog : public TServerDialogEx {
public:
  using TServerDialogEx::TServerDialogEx;
  bool HasContextHelpButton() override { return false; }
};

// A hint window whose class casts no shadow.
class TNoShadowHintWindow : public THintWindow {
public:
  using THintWindow::THintWindow;

protected:
  void CreateParams(TCreateParams& params) override;
};

// An invisible popup, owned by the active form and covering it, that parents
// common dialogs: on its first message with its dialog running it centres
// that dialog on the monitor nearest to itself.
class TRedirectorWindow : public TWinControl {
public:
  explicit TRedirectorWindow(TCustomForm* activeForm);
  void Dispatch(TMessage& m) override;
  bool CentredDialog() const { return centred_; }

protected:
  void CreateParams(TCreateParams& params) override;

private:
  bool centred_ = false;
};

// A file dialog that is never shown: running it answers the library's own
// dialog hook procedure.
class TFakeDialog : public TOpenDialog {
public:
  using TOpenDialog::TOpenDialog;
  static TDialogHookProc FindDialogHookProc();

protected:
  bool TaskModalDialog(TCommonDialogRequest& request, TCommonDialogAnswer& answer, std::string& error) override;

private:
  TDialogHookProc found_ = nullptr;
};

// Each published font of the component and of everything it owns, offered
// to the host in its description record; a font the host changes is rebuilt.
void ApplyLocalizedFonts(TComponent* component);

// Moves the window, keeping its size, to the middle of the work area of the
// monitor nearest to the active window. On an axis where it is larger than
// the work area it takes the work area's edge, so that its caption stays in reach.
void CentreOnActiveMonitor(TCustomForm* form);
void CentreWindowInWorkArea(HWND window, const RECT& workArea);
// The same for any window, on the work area of a monitor.
void CentreWindowOnMonitor(HWND window, HMONITOR monitor);

// Unhandled errors: the kinds the host reports go to it, others to an error
// box; the host's error information is set before and cleared after.
void HandleApplicationError(const std::exception& error);
// The host's error information for an error: message, crash report, address.
void SetHostErrorInfo(const std::exception& error);

// The load-time adjustments: installed as the library loads, removed as it unloads.
void InstallFormBases();
void RemoveFormBases();
