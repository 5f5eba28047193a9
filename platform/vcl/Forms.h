#pragma once
// Forms, the application object (its window handle is set to the host's so
// the library's forms belong to the host; the message pump, hints and the
// exception display) and the screen.
#include <functional>
#include <string>
#include <vector>
#include "Controls.h"
#include "WinMessages.h"

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject*, TCloseAction&)>;
using TCloseQueryEvent = std::function<void(TObject*, bool& canClose)>;

constexpr UINT CM_RELEASE = CM_BASE + 33;

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition Position = poDesigned;
  TFormStyle FormStyle = fsNormal;
  TWindowState WindowState = wsNormal;
  bool KeyPreview = false;
  // A band of the form's colour inside the frame, round the client area.
  int BorderWidth = 0;
  TCanvas* Canvas() { return &canvas_; }
  TRect ClientRect() const override;

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  bool Active() const;
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v) { modalResult_ = v; }
  bool Modal() const { return modal_; }
  // Shows the form and pumps until ModalResult is set and the form may close.
  // A batch run whose scripted input runs out raises EInvalidOperation naming
  // the form instead of waiting.
  int ShowModal();
  void SetVisible(bool v) override;
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now waiting are handled.
  void Release();
  void SetFocus() override;
  // Placed in another module's window: a child window there.
  bool Embedded() const { return ParentWindow && !Parent(); }

  TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void Dispatch(TMessage& m) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void PaintWindow(HDC dc) override;
  virtual void Paint();
  void DoClose(TCloseAction& action);
  bool PreviewsKeys() const override { return KeyPreview; }
  void ActivateControl(TWinControl* control) override;
  void ControlFocused(TWinControl* control) override;
  void ControlRemoved(TControl* control) override;
  void PlaceAtShow();

private:
  int RunModal();
  // The focus is on the last (first) tab stop, or there is none.
  bool AtTabEdge(bool goForward);
  TFormBorderStyle borderStyle_ = bsSizeable;
  TWinControl* activeControl_ = nullptr;
  int modalResult_ = 0;
  bool modal_ = false, placed_ = false;
  TControlCanvas canvas_;
};

class TForm : public TCustomForm {
public:
  using TCustomForm::TCustomForm;
};

// The form a control is placed on, or nullptr.
TCustomForm* GetParentForm(TControl* control);
// Runs in place of each ShowModal; show() shows the form modally and answers its result.
using TShowModalHook = std::function<int(TCustomForm* form, const std::function<int()>& show)>;
void SetShowModalHook(TShowModalHook hook);

constexpr UINT CS_DROPSHADOW = 0x00020000;

// The small yellow window that shows a control's hint; its class casts a shadow.
class THintWindow : public TCustomControl {
public:
  explicit THintWindow(TComponent* owner);
  // The window's size for a hint: its text's box, at most maxWidth wide.
  virtual TRect CalcHintRect(int maxWidth, const std::string& hint);
  // Shows the hint at r (screen coordinates).
  virtual void ActivateHint(TRect r, const std::string& hint);
  void ReleaseHandle();

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
};

// Makes the hint window: the class the application shows hints in.
using THintWindowClass = THintWindow* (*)(TComponent* owner);
using TShowHintEvent = std::function<void(std::string& hint, bool& canShow, THintInfo& info)>;

using TIdleEvent = std::function<void(TObject*, bool& done)>;
using TMessageEvent = std::function<void(MSG&, bool& handled)>;
using TExceptionEvent = std::function<void(TObject*, const std::exception&)>;

// A method of an object that sees the application window's messages before
// the window does: true when it handled one. Comparable, so that the hook
// that was added can be removed.
struct TWindowHook {
  void* Object = nullptr;
  bool (*Code)(void* object, TMessage& m) = nullptr;
  bool operator==(const TWindowHook&) const = default;
  template <auto Method, class T>
  static TWindowHook Of(T* object) {
    return {object, [](void* o, TMessage& m) -> bool { return (static_cast<T*>(o)->*Method)(m); }};
  }
};

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;
  HWND Handle = 0;
  // A dialog window whose tree's dialog keys that no form here takes go to it
  // (CM_DIALOGKEY), as for a page of ours embedded in another's dialog.
  HWND DialogHandle = 0;
  std::string Title;
  TCustomForm* MainForm = nullptr;
  // Dispatches every waiting message, then returns. OnMessage sees each one
  // first in this and HandleMessage (the modal loops dispatch directly).
  void ProcessMessages();
  // Takes and dispatches one message; with none waiting it idles. False when
  // nothing can come any more (the scripted input ran out) or WM_QUIT came.
  bool HandleMessage();
  // Pumps until Terminate or WM_QUIT, or until nothing can come any more.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Idle processing: the OnIdle handler.
  void DoIdle();
  std::string ExeName() const;
  // The program's icon: "MAINICON" of the executable's resources, loaded on
  // first use and kept while the application lives; 0 when it has none.
  HICON Icon();
  // Asks the system's help (WinHelp) for the topic of HelpFile; false when refused.
  std::string HelpFile;
  bool HelpContext(int context);
  bool HelpKeyword(const std::string& keyword);
  // OnException, else the error shown through the message-box provider.
  void HandleException(const std::exception& e);
  void ShowException(const std::exception& e);

  bool ShowHint = true;
  unsigned HintPause = 500, HintHidePause = 2500;
  TColor HintColor = clInfoBk;
  // Null: THintWindow.
  THintWindowClass HintWindowClass = nullptr;
  // Runs before a hint shows; canShow false shows none.
  TShowHintEvent OnShowHint;
  std::string Hint;  // the hint of the control under the mouse
  void CancelHint();
  THintWindow* HintWindow() const { return hintWindow_; }

  // The application window's messages (WM_ACTIVATEAPP among them) go to the
  // hooks first, newest first, until one handles them. The window is Handle
  // when the host gave one (subclassed while hooks are there), else the
  // application's own hidden window.
  void HookMainWindow(TWindowHook hook);
  // Gives back the heap storage of its texts and empty lists (at unload).
  void ReleaseHeldMemory();
  void UnhookMainWindow(TWindowHook hook);

  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TExceptionEvent OnException;
  TNotifyEvent OnHint;

private:
  void Dispatch(MSG& msg);
  static LRESULT HintTimerProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  bool RunWindowHooks(TMessage& m);
  void HookHandle();
  void UnhookHandle();
  std::vector<TWindowHook> windowHooks_;
  HWND hookedWindow_ = 0;           // Handle, subclassed
  WNDPROC hookedProc_ = nullptr;    // its procedure before
  WNDPROC hookInstance_ = nullptr;  // ours in its place
  void MouseControlChanged(TControl* control);
  void ShowHintNow();
  bool terminated_ = false;
  TControl* hintControl_ = nullptr;
  TControl* hintSource_ = nullptr;  // the control up the chain whose hint shows
  THintWindow* hintWindow_ = nullptr;
  HWND timerWindow_ = 0;
  HICON icon_ = 0;
  bool iconLoaded_ = false;
};

TApplication& Application();

class TScreen : public TComponent {
public:
  TScreen() : TComponent(nullptr) {}
  int FormCount() const { return int(forms_.size()); }
  TCustomForm* Forms(int i) const { return forms_.at(size_t(i)); }
  TCustomForm* ActiveForm() const { return activeForm_; }
  TWinControl* ActiveControl() const { return activeControl_; }
  TCursor Cursor() const { return cursor_; }
  // A cursor other than crDefault holds for every control (crHourGlass in long runs).
  void SetCursor(TCursor v);
  HCURSOR Cursors(TCursor c) const { return CursorHandle(c); }
  TStringList* Fonts();
  int PixelsPerInch = 96;
  int Width() const;
  int Height() const;
  TRect WorkAreaRect() const;
  TFont* HintFont() { return &hintFont_; }

private:
  friend class TCustomForm;
  std::vector<TCustomForm*> forms_;
  TCustomForm* activeForm_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  TCursor cursor_ = crDefault;
  TStringList fonts_;
  TFont hintFont_;
};

TScreen& Screen();
