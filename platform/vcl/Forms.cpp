/*
 * Runs top-level forms, the message loop, hint windows and the per-module application and screen
 * objects on plain Win32 windows. Messages come off the queue in the application's loop and go to
 * window procedures; a form then handles closing, activation and dialog keys in its Dispatch and
 * leaves the rest to its base class. Forms register with the screen object, which also tracks the
 * active form and control, and showing, modal running and parameter building consult that shared
 * state. Hints run on two timers of a hidden window: a change of the control under the mouse
 * starts the first, which shows the hint and starts the second to remove it.
 */
#include "Forms.h"
#include <algorithm>
#include <new>
#include "WinHelp.h"
#include "WinIcons.h"
#include "WinInput.h"
#include "WinMessageBox.h"
#include "WinMetrics.h"
#include "WinModules.h"
#include "WinPaint.h"
#include "WinResources.h"
#include "WinTimers.h"
#include "WinWindows.h"

// Null both for a null control and for one whose topmost parent is not a form.
TCustomForm* GetParentForm(TControl* control) {
  return control ? dynamic_cast<TCustomForm*>(control->TopParent()) : nullptr;
}

// ---- Forms.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner), canvas_(this) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  // A form starts hidden, so that its first showing passes through SetVisible, which places it and
  // creates its window.
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  Screen().forms_.push_back(this);
  if (OnCreate) OnCreate(this);
}
// OnDestroy runs first, while the form is still listed by the screen and its fields are intact.
// After that, the shared pointers to it are cleared, so that Screen and Application keep no
// reference to a deleted form.
TCustomForm::~TCustomForm() {
  if (OnDestroy) OnDestroy(this);
  Destroying();
  auto& forms = Screen().forms_;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  if (Screen().activeForm_ == this) Screen().activeForm_ = nullptr, Screen().activeControl_ = nullptr;
  if (Application().MainForm == this) Application().MainForm = nullptr;
  activeControl_ = nullptr;
}
void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  // The border style takes effect through CreateParams, so an existing window has to be made again
  // to show it.
  RecreateWnd();
}
void TCustomForm::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  // Assigned, not combined: the styles the base class chose for a child control are dropped, and
  // the switch below builds a top-level window's styles from here.
  p.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  p.ExStyle = WS_EX_CONTROLPARENT;
  const bool icons = BorderIcons & biSystemMenu;
  switch (borderStyle_) {
    case bsNone: p.Style |= WS_POPUP; break;
    case bsSingle: p.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      p.Style |= WS_POPUP | WS_CAPTION;
      p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow: p.Style |= WS_CAPTION, p.ExStyle |= WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: p.Style |= WS_CAPTION | WS_THICKFRAME, p.ExStyle |= WS_EX_TOOLWINDOW; break;
  }
  if (icons && borderStyle_ != bsNone) p.Style |= WS_SYSMENU;
  // Minimise and maximise boxes need the system menu and a single or sizeable border. A bsDialog
  // form with biSystemMenu and biMaximize, for instance, gets WS_SYSMENU but no maximise box.
  if (icons && (borderStyle_ == bsSingle || borderStyle_ == bsSizeable)) {
    if (BorderIcons & biMinimize) p.Style |= WS_MINIMIZEBOX;
    if (BorderIcons & biMaximize) p.Style |= WS_MAXIMIZEBOX;
  }
  // The help button shows only where no minimise or maximise box does.
  if (icons && (BorderIcons & biHelp) && !(p.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) p.ExStyle |= WS_EX_CONTEXTHELP;
  if (FormStyle == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  // An embedded form becomes a plain child, whatever its border style. The extended style is
  // replaced as a whole, which also drops the topmost, tool window and help button flags set
  // above.
  if (Embedded()) {
    p.Style = (p.Style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU)) | WS_CHILD;
    p.ExStyle = WS_EX_CONTROLPARENT;
  }
  // Owned by the window it was placed in, else by the active form.
  TCustomForm* active = Screen().ActiveForm();
  p.WndParent = ParentWindow                                            ? ParentWindow
                : active && active != this && active->HandleAllocated() ? active->Handle()
                                                                        : 0;
  p.WinClassName = ClassName();
}
// Tells whether a Tab in the given direction would wrap round. With usable tab stops A, B and C it
// is true going forward from C and going back from A. Controls that cannot take the focus are
// removed first, so a disabled last control does not hide the edge; with no stops left, the focus
// may leave at once.
bool TCustomForm::AtTabEdge(bool goForward) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  std::erase_if(list, [](TWinControl* c) { return !c->CanFocus() || !c->TabStop(); });
  if (list.empty()) return true;
  return (goForward ? list.back() : list.front()) == activeControl_;
}
TRect TCustomForm::ClientRect() const {
  if (const_cast<TCustomForm*>(this)->HandleAllocated()) {
    RECT r;
    GetClientRect(const_cast<TCustomForm*>(this)->Handle(), &r);
    return r;
  }
  // Before the window exists: the frame the border style will give.
  TCreateParams p;
  const_cast<TCustomForm*>(this)->CreateParams(p);
  // Adjusting an empty rectangle yields the frame alone: left and top go negative, right and
  // bottom positive. With 8 pixels on each side it spans -8 to 8, so a form 320 wide has a client
  // width of 304. The result is held at zero for forms smaller than their frame.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, p.Style, 0, p.ExStyle);
  return Rect(0, 0, std::max(0, Width() - (frame.right - frame.left)),
              std::max(0, Height() - (frame.bottom - frame.top)));
}
void TCustomForm::SetActiveControl(TWinControl* c) {
  if (ComponentState() & csLoading) {  // a definition names it: focused when the form shows
    activeControl_ = c;
    return;
  }
  if (c && (!ContainsControl(c) || !c->CanFocus()))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // On a visible window only the system focus is moved here, and activeControl_ is not touched
  // directly. Without a visible window there is no focus to move, so the change is recorded
  // through ControlFocused, with its exit and enter events.
  if (c && HandleAllocated() && IsWindowVisible(Handle())) ::SetFocus(c->Handle());
  else ControlFocused(c);
}
bool TCustomForm::Active() const {
  return const_cast<TCustomForm*>(this)->HandleAllocated() &&
         GetActiveWindow() == const_cast<TCustomForm*>(this)->Handle();
}
void TCustomForm::ActivateControl(TWinControl* c) { SetActiveControl(c); }
void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // The window is activated before the focus is set, so that the last active control gets the
  // keyboard, or the form itself when there is none.
  SetActiveWindow(Handle());
  if (activeControl_) ::SetFocus(activeControl_->Handle());
  else ::SetFocus(Handle());
}
// Focus moved to control (or the form): exit and enter events, then every
// control hears which one has the focus now.
void TCustomForm::ControlFocused(TWinControl* c) {
  // Focus on the form itself is recorded as no active control.
  if (c == this) c = nullptr;
  // The screen's record is updated before the early return, because coming back to a form whose
  // active control is unchanged still changes which form is active.
  Screen().activeForm_ = this;
  Screen().activeControl_ = c;
  if (c == activeControl_) return;
  TWinControl* old = activeControl_;
  activeControl_ = c;
  if (old) old->Perform(CM_EXIT);
  // The CM_EXIT handler may move the focus again, which re-enters this method and changes
  // activeControl_. The comparison then keeps CM_ENTER from going to a control that is no longer
  // active, and the broadcast below sends the current member instead of c for the same reason.
  if (c && c == activeControl_) c->Perform(CM_ENTER);
  Perform(CM_FOCUSCHANGED, 0, LPARAM(activeControl_));
}
void TCustomForm::ControlRemoved(TControl* c) {
  auto* w = dynamic_cast<TWinControl*>(c);
  // The focused control may sit deep inside the one removed, hence the containment test. The
  // pointers are just cleared, with no CM_EXIT sent.
  if (activeControl_ && w && w->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (Screen().activeControl_ && w && w->ContainsControl(Screen().activeControl_)) Screen().activeControl_ = nullptr;
}
// Positions the form once, at its first showing; later showings keep wherever it was moved. When
// the main or owner form to centre on does not exist, the bounds stay as they are.
void TCustomForm::PlaceAtShow() {
  if (placed_) return;
  placed_ = true;
  TRect area = Screen().WorkAreaRect();
  auto* owner = dynamic_cast<TCustomForm*>(Owner());
  TCustomForm* center = Position == poMainFormCenter    ? Application().MainForm
                        : Position == poOwnerFormCenter ? owner
                                                        : nullptr;
  if (Position == poScreenCenter || Position == poDesktopCenter || center) {
    // A form told to centre on itself, such as the main form with poMainFormCenter, uses the work
    // area instead.
    TRect over = center && center != this ? center->BoundsRect() : area;
    int x = over.left + (over.right - over.left - Width()) / 2, y = over.top + (over.bottom - over.top - Height()) / 2;
    // In a work area of 1920 by 1040 at the origin, a 320 by 240 form lands at 800, 400. One 2000
    // wide would start at -40 and is moved to 0, so its top left corner stays reachable.
    SetBounds(std::max(area.left, x), std::max(area.top, y), Width(), Height());
  }
}
void TCustomForm::SetVisible(bool v) {
  // Asking to show goes on when the flag is already set but the window is missing or hidden, so
  // the flag and the real window can be brought together. Asking to hide a hidden form does
  // nothing.
  if (v == Visible() && (!v || (HandleAllocated() && IsWindowVisible(Handle())))) return;
  if (v) {
    // Placement comes before window creation, and OnShow before ShowWindow, so the form is in
    // position and the handler has run by the time it appears.
    PlaceAtShow();
    HandleNeeded();
    TControl::SetVisible(true);
    if (OnShow) OnShow(this);
    ShowWindow(Handle(), WindowState == wsMaximized   ? SW_SHOWMAXIMIZED
                         : WindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                      : SW_SHOW);
    // A form embedded in another's window shows without taking the focus.
    // Its first tab stop is the one it focuses when asked.
    if (Embedded()) {
      if (!activeControl_ || !activeControl_->CanFocus()) activeControl_ = FindNextControl(nullptr, true, true, false);
      return;
    }
    SetActiveWindow(Handle());
    // Focus the active control, else the first one in tab order.
    TWinControl* target = activeControl_;
    if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
    if (target) ::SetFocus(target->Handle());
    else ::SetFocus(Handle());
  } else {
    // OnHide runs while the form still counts as visible. The handle test below avoids touching a
    // window that was never created.
    if (OnHide) OnHide(this);
    TControl::SetVisible(false);
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
}
bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}
void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}
void TCustomForm::Close() {
  // A modal form is not closed here: the cancel result is picked up by the test in RunModal, which
  // asks CloseQuery and DoClose itself.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // Hiding is the default, and an OnClose handler may replace it; caNone leaves the form open.
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caHide) Hide();
  else if (action == caMinimize) ShowWindow(Handle(), SW_MINIMIZE);
  else if (action == caFree) Release();
}
// Deletion is posted, so a form can release itself from one of its own handlers and be deleted
// when CM_RELEASE is dispatched. Without a window there is nothing to post to and the form is
// deleted at once, so the caller must not use it afterwards.
void TCustomForm::Release() {
  if (HandleAllocated()) PostMessageA(Handle(), CM_RELEASE, 0, 0);
  else delete this;
}

namespace {
TShowModalHook& ShowModalHook() {
  static TShowModalHook h;
  return h;
}
}  // namespace
void SetShowModalHook(TShowModalHook hook) { ShowModalHook() = std::move(hook); }

int TCustomForm::ShowModal() {
  // The hook wraps the whole modal run: it gets the form and a function that performs the run, and
  // its return value becomes the result.
  if (ShowModalHook()) return ShowModalHook()(this, [this] { return RunModal(); });
  return RunModal();
}
int TCustomForm::RunModal() {
  if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  // A mouse capture held elsewhere would keep mouse input from the modal form.
  if (GetCapture()) ReleaseCapture();
  modal_ = true;
  modalResult_ = 0;
  TCustomForm* previous = Screen().ActiveForm();
  // Zero when there is no other active form with a window; the later steps then skip enabling and
  // refocusing.
  HWND disabled = previous && previous != this && previous->HandleAllocated() ? previous->Handle() : 0;
  if (disabled) EnableWindow(disabled, 0);
  std::string error;
  int loop = 1;
  try {
    Show();
    struct TState {
      TCustomForm* form;
    } state{this};
    // Done once a result is set and the form agrees to close.
    auto done = [](void* context) {
      // Captures nothing and finds the form through the context pointer. If a button sets a result
      // but CloseQuery refuses, the action becomes caNone, the result goes back to 0 and the loop
      // continues. An OnClose handler that sets caNone has the same effect.
      TCustomForm* f = static_cast<TState*>(context)->form;
      if (!f->modalResult_) return false;
      TCloseAction action = f->CloseQuery() ? caHide : caNone;
      if (action != caNone) f->DoClose(action);
      if (action == caNone) f->modalResult_ = 0;
      return f->modalResult_ != 0;
    };
    loop = RunModalLoop(Handle(), done, &state, &error);
    if (loop == 0) modalResult_ = mrCancel;
  } catch (...) {
    modal_ = false;
    if (disabled) EnableWindow(disabled, 1);
    throw;
  }
  modal_ = false;
  Hide();
  if (disabled) {
    // The previous form's window must be enabled before it is focused, since a disabled window
    // cannot take the keyboard.
    EnableWindow(disabled, 1);
    previous->SetFocus();
  }
  // A loop error is raised only now, after the modal flag, the form's visibility and the previous
  // window have been restored.
  if (loop < 0) throw EInvalidOperation(error);
  return modalResult_;
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}
void TCustomForm::PaintWindow(HDC dc) {
  // The canvas borrows the paint DC: any handle it held is given up first, and the DC is detached
  // after Paint because it is valid only for this painting.
  canvas_.FreeHandle();
  canvas_.SetHandle(dc);
  canvas_.Font()->Assign(Font());
  canvas_.Brush()->Assign(Brush());
  Paint();
  canvas_.SetHandle(0);
}
void TCustomForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE: Close(); return;
    // The object is gone after this, so nothing below may run or touch a member.
    case CM_RELEASE: delete this; return;
    case WM_NCCALCSIZE:
      TWinControl::Dispatch(m);
      // The base class first reduces the rectangle to the normal client area, then BorderWidth is
      // taken off each side: with 4, a 300 by 200 area becomes 292 by 192. The cast fits both
      // forms of the message, as NCCALCSIZE_PARAMS begins with the same rectangle.
      if (auto* r = reinterpret_cast<RECT*>(m.LParam))
        *r = {r->left + BorderWidth, r->top + BorderWidth, r->right - BorderWidth, r->bottom - BorderWidth};
      return;
    case WM_ACTIVATE:
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        Screen().activeForm_ = this;
        if (OnActivate) OnActivate(this);
        // The focus is set only when it is elsewhere, which avoids a needless round of focus
        // messages on activation.
        if (activeControl_ && activeControl_->HandleAllocated() && GetFocus() != activeControl_->Handle())
          ::SetFocus(activeControl_->Handle());
      } else if (OnDeactivate) OnDeactivate(this);
      break;
    case CM_DIALOGKEY: {
      const WPARAM key = m.WParam;
      const TShiftState shift = TShiftState(m.LParam);
      if (!(shift & ssAlt) && !(shift & ssCtrl)) {
        if (key == VK_TAB) {
          // A form placed in another module's window gives a Tab that would
          // wrap round to that window, so the focus leaves the page.
          if (Embedded() && AtTabEdge(!(shift & ssShift))) {
            m.Result = SendMessageA(ParentWindow, CM_DIALOGKEY, key, m.LParam);
            return;
          }
          SelectNext(activeControl_, !(shift & ssShift), true);
          m.Result = 1;
          return;
        }
        // The four arrow key codes are consecutive: left, up, right, down. The search starts from
        // the active control's parent, so arrows move within its group, and the key counts as
        // handled even when no other control is found.
        if (key >= VK_LEFT && key <= VK_DOWN) {
          TWinControl* base = activeControl_ && activeControl_->Parent() ? activeControl_->Parent() : this;
          bool forward = key == VK_RIGHT || key == VK_DOWN;
          if (TWinControl* next = base->FindNextControl(activeControl_, forward, false, true)) next->SetFocus();
          m.Result = 1;
          return;
        }
      }
      break;
    }
    default: break;
  }
  TWinControl::Dispatch(m);
}

// ---- Hint window.
THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(Application().HintColor);
  SetVisible(false);
}
// Makes an unowned popup that stays on top and never becomes active, so showing a hint does not
// take the focus from the form.
void THintWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style = WS_POPUP | WS_BORDER;
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  p.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
  p.WndParent = 0;
}
// Measures the text in a memory DC without drawing, wrapping at maxWidth. The margins match Paint:
// text of 100 by 13 gives 106 by 17, and a one-pixel border plus Paint's insets of 2 and 1 leave
// 100 by 13 again.
TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
  HDC dc = CreateCompatibleDC(0);
  Font()->Assign(Screen().HintFont());
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  RECT r{0, 0, maxWidth, 0};
  DrawTextA(dc, hint.c_str(), int(hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // The hint font is deselected before the DC is deleted, because it belongs to the Font object.
  SelectObject(dc, old);
  DeleteDC(dc);
  return Rect(0, 0, r.right + 6, r.bottom + 4);
}
// Expects screen coordinates. The window is shown with SWP_NOACTIVATE, so the active form keeps
// the keyboard.
void THintWindow::ActivateHint(TRect r, const std::string& hint) {
  SetCaption(hint);
  SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  HandleNeeded();
  TControl::SetVisible(true);
  SetWindowPos(Handle(), HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}
void THintWindow::ReleaseHandle() {
  TControl::SetVisible(false);
  DestroyHandle();
}
void THintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Font()->SetColor(clInfoText);
  // The brush turns clear after the fill, so the text is drawn without a background of its own.
  // The text flags repeat those used for measuring, which makes lines break at the same places.
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  TRect text{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
  c->TextRect(text, Caption(), DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---- Application.
namespace {
constexpr uintptr_t kHintShowTimer = 1, kHintHideTimer = 2;
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
  // The hidden window carries this object as its user data; HintTimerProc gets back to the
  // application through it.
  timerWindow_ = AllocateHWnd(HintTimerProc, LPARAM(this));
  TControl::SetMouseControlListener([this](TControl* c) { MouseControlChanged(c); });
  SetControlExceptionHandler([this](const std::exception& e) { HandleException(e); });
}
TApplication::~TApplication() {
  TControl::SetMouseControlListener(nullptr);
  SetControlExceptionHandler(nullptr);
  windowHooks_.clear();
  UnhookHandle();
  DestroyWindow(timerWindow_);
  if (icon_) DestroyIcon(icon_);
}
HICON TApplication::Icon() {
  if (!iconLoaded_) {
    // Set before loading, so a missing icon is looked for once and not at each call.
    iconLoaded_ = true;
    icon_ = HICON(LoadImageA(0, "MAINICON", IMAGE_ICON, 0, 0, 0));
  }
  return icon_;
}
// Swapping with an empty temporary gives the storage back, which clearing alone need not do. The
// hook list is kept while it still has entries.
void TApplication::ReleaseHeldMemory() {
  std::string().swap(Title);
  std::string().swap(HelpFile);
  std::string().swap(Hint);
  if (windowHooks_.empty()) std::vector<TWindowHook>().swap(windowHooks_);
}
void TApplication::HookMainWindow(TWindowHook hook) {
  windowHooks_.push_back(hook);
  HookHandle();
}
void TApplication::UnhookMainWindow(TWindowHook hook) {
  auto it = std::find(windowHooks_.rbegin(), windowHooks_.rend(), hook);
  // Removes the latest registration of the hook. In A, B, A, unhooking A finds the last entry, and
  // std::next(it).base() is the forward iterator to that same entry, leaving A, B.
  if (it != windowHooks_.rend()) windowHooks_.erase(std::next(it).base());
  if (windowHooks_.empty()) {
    // The application is never destroyed: give the list's storage back now,
    // or it is lost when the library holding it is unloaded.
    std::vector<TWindowHook>().swap(windowHooks_);
    UnhookHandle();
  }
}
// Hooks run newest first until one returns true, which marks the message as handled. Each is
// looked up again in the live list, so one removed by an earlier hook during this message is not
// called.
bool TApplication::RunWindowHooks(TMessage& m) {
  const std::vector<TWindowHook> hooks = windowHooks_;  // a hook may remove itself or others
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (std::find(windowHooks_.begin(), windowHooks_.end(), *it) != windowHooks_.end() && it->Code(it->Object, m))
      return true;
  return false;
}
void TApplication::HookHandle() {
  // Nothing to do when the current Handle is already hooked, or when there is neither a window nor
  // a hook. Otherwise Handle has changed, and the old window is released before the new one is
  // taken.
  if (hookedWindow_ == Handle && (hookInstance_ || !Handle)) return;
  UnhookHandle();
  if (!Handle || !IsWindow(Handle)) return;
  if (!hookInstance_)
    hookInstance_ = MakeObjectInstance([this](TMessage& m) {
      if (RunWindowHooks(m)) return;
      m.Result = CallWindowProcA(hookedProc_, hookedWindow_, m.Msg, m.WParam, m.LParam);
    });
  hookedWindow_ = Handle;
  // The call returns the procedure it replaces, which is kept to pass on unhandled messages and to
  // be put back later.
  hookedProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(Handle, GWLP_WNDPROC, LONG_PTR(hookInstance_)));
}
void TApplication::UnhookHandle() {
  if (!hookedWindow_) return;
  // Only while ours is on top: a procedure put over ours later passes to
  // ours, which then passes everything on.
  if (IsWindow(hookedWindow_) && WNDPROC(GetWindowLongPtrA(hookedWindow_, GWLP_WNDPROC)) != hookInstance_) return;
  // A window that no longer exists has nothing to restore; the bookkeeping below is still reset.
  if (IsWindow(hookedWindow_)) SetWindowLongPtrA(hookedWindow_, GWLP_WNDPROC, LONG_PTR(hookedProc_));
  hookedWindow_ = 0;
  hookedProc_ = nullptr;
  FreeObjectInstance(hookInstance_);
  hookInstance_ = nullptr;
}
bool TApplication::HelpContext(int context) {
  return WinHelpA(Handle, HelpFile.c_str(), HELP_CONTEXT, uintptr_t(context)) != 0;
}
bool TApplication::HelpKeyword(const std::string& keyword) {
  return WinHelpA(Handle, HelpFile.c_str(), HELP_KEY, reinterpret_cast<uintptr_t>(keyword.c_str())) != 0;
}
void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    // PeekMessage has taken WM_QUIT off the queue, so the flag must carry the request on to Run,
    // which would otherwise never see it.
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    Dispatch(msg);
  }
}
void TApplication::Dispatch(MSG& msg) {
  bool handled = false;
  if (OnMessage) OnMessage(msg, handled);
  if (handled) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}
// Handles one message and answers false when the loop should end. With an empty queue it runs the
// idle event once and then waits, so an idle application uses no processor time.
bool TApplication::HandleMessage() {
  MSG msg;
  if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    DoIdle();
    if (!WaitMessage()) return false;
    int got = GetMessageA(&msg, 0, 0, 0);
    // GetMessage returns 0 for WM_QUIT and -1 on an error; both end the loop, but only the first
    // marks the application as terminated.
    if (got <= 0) {
      if (got == 0) terminated_ = true;
      return false;
    }
  } else if (msg.message == WM_QUIT) {
    terminated_ = true;
    return false;
  }
  Dispatch(msg);
  return true;
}
void TApplication::Run() {
  if (MainForm) MainForm->Show();
  while (!terminated_ && HandleMessage()) {
  }
}
void TApplication::Terminate() {
  terminated_ = true;
  // The flag alone is seen between messages; the posted WM_QUIT also wakes a loop that is waiting
  // for one.
  PostQuitMessage(0);
}
void TApplication::DoIdle() {
  bool done = true;
  if (OnIdle) OnIdle(this, done);
}
std::string TApplication::ExeName() const { return GetModuleFileNameStr(nullptr); }
void TApplication::HandleException(const std::exception& e) {
  if (OnException) OnException(this, e);
  else ShowException(e);
}
void TApplication::ShowException(const std::exception& e) {
  std::string text = e.what();
  // Adds a full stop when the last character sorts after '.', as letters and digits do: "File not
  // found" gains one, while "Failed!" and "Error (5)" stay as they are.
  if (!text.empty() && text.back() > '.') text += '.';
  TMessageBoxRequest r;
  // Without a title, the program's file name stands in, less path and extension: C:\App\Setup.exe
  // gives "Setup".
  r.caption = Title.empty() ? ExtractFileName(ChangeFileExt(ExeName(), "")) : Title;
  r.text = text;
  r.kind = TMessageBoxKind::Error;
  ShowMessageBox(r);
}

void TApplication::MouseControlChanged(TControl* c) {
  // Moving within the same control must not restart the pause or remove a hint already on show.
  if (c == hintControl_) return;
  CancelHint();
  hintControl_ = c;
  hintSource_ = nullptr;
  // The nearest control up the chain with a hint to show.
  for (TControl* h = c; h; h = h->Parent())
    if (!h->Hint().empty()) {
      // The text is set and OnHint runs even where pop-up hints are switched off, so a handler can
      // still show it elsewhere. The search stops at the first non-empty hint, whatever that
      // control's ShowHint says.
      Hint = h->Hint();
      hintSource_ = h;
      if (OnHint) OnHint(this);
      if (ShowHint && h->ShowHint()) SetTimer(timerWindow_, kHintShowTimer, HintPause, nullptr);
      return;
    }
  Hint.clear();
}
void TApplication::CancelHint() {
  KillTimer(timerWindow_, kHintShowTimer);
  KillTimer(timerWindow_, kHintHideTimer);
  delete hintWindow_;
  hintWindow_ = nullptr;
}
void TApplication::ShowHintNow() {
  // Windows timers repeat until killed, and this one should fire once for each pause.
  KillTimer(timerWindow_, kHintShowTimer);
  if (!hintControl_ || Hint.empty()) return;
  if (hintSource_) {
    THintInfo info{hintSource_, Hint};
    // The control can veto with a non-zero result or change the text through info; OnShowHint then
    // gets the same chance. An empty text at either point means no hint.
    if (hintSource_->Perform(CM_HINTSHOW, 0, LPARAM(&info)) != 0 || info.HintStr.empty()) return;
    bool canShow = true;
    if (OnShowHint) OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty()) return;
    Hint = info.HintStr;
  }
  if (!hintWindow_) hintWindow_ = HintWindowClass ? HintWindowClass(nullptr) : new THintWindow(nullptr);
  POINT p;
  GetCursorPos(&p);
  TRect r = hintWindow_->CalcHintRect(Screen().Width(), Hint);
  // Puts the hint under the pointer: a cursor height of 32 gives 32 / 2 + 4 = 20 pixels below the
  // mouse position.
  const int below = GetSystemMetrics(SM_CYCURSOR) / 2 + 4;
  hintWindow_->ActivateHint(Bounds(p.x, p.y + below, r.right, r.bottom), Hint);
  SetTimer(timerWindow_, kHintHideTimer, HintHidePause, nullptr);
}
LRESULT TApplication::HintTimerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto* app = reinterpret_cast<TApplication*>(GetWindowUserData(h));
  if (msg != WM_TIMER) {
    // Without the host's window this one is the application window.
    TMessage m{msg, w, l, 0};
    if (app && !app->Handle && app->RunWindowHooks(m)) return m.Result;
    return DefWindowProcA(h, msg, w, l);
  }
  if (w == kHintShowTimer) app->ShowHintNow();
  else app->CancelHint();
  return 0;
}

// One per module, never destroyed: at the process's end the window manager
// may be gone before a module's static objects, so the application makes no
// calls there. It lives in the module's own storage and holds nothing on the
// heap while idle, so an unloaded module leaves nothing behind: the texts and
// lists it kept are given back when the module's statics go.
TApplication& Application() {
  alignas(TApplication) static unsigned char storage[sizeof(TApplication)];
  // Placement new into static storage means no destructor is registered for the application
  // itself; the release object below frees just its held memory when statics are destroyed.
  static TApplication* app = new (storage) TApplication;
  static struct TApplicationRelease {
    ~TApplicationRelease() { app->ReleaseHeldMemory(); }
  } release;
  return *app;
}

// ---- Screen.
void TScreen::SetCursor(TCursor v) {
  // The default cursor is stored as such, but the arrow is displayed for it straight away.
  cursor_ = v;
  SetScreenCursor(v);
  ::SetCursor(CursorHandle(v == crDefault ? crArrow : v));
}
TStringList* TScreen::Fonts() {
  // A fixed list, filled at the first call. The screen keeps ownership of the list it returns.
  if (!fonts_.Count()) {
    fonts_.Sorted = true;
    for (const char* f :
         {"Arial", "Courier New", "Lucida Console", "MS Shell Dlg", "Tahoma", "Times New Roman", "Verdana"})
      fonts_.Add(f);
  }
  return &fonts_;
}
int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
TRect TScreen::WorkAreaRect() const {
  // Starts as the full screen, so a failed system call still leaves a usable area.
  RECT r{0, 0, Width(), Height()};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// Its end makes no window-manager calls (the hint font never gets a handle).
TScreen& Screen() {
  static TScreen screen;
  return screen;
}
