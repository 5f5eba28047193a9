/*
 * Shows a form inside a window that another module may own. TExternalForm wraps a form as an
 * IExternalForm; TExternalFormComponent is the panel that holds one and serves as its
 * IExternalFormHolder. The panel's window drives the link: when it is created the form is shown in
 * it, and before it is destroyed the form is detached. The form asks its holder for the parent
 * handle each time it is shown, so the holder must be set before the panel's window is made.
 */
#include "ExternalForms.h"
#include "ClientHolder.h"
#include "ServerModule.h"
#include "WinPaint.h"
#include "WinWindows.h"

TExternalForm::TExternalForm(std::unique_ptr<TCustomForm> form, bool ownedByModule)
    : form_(std::move(form)), ownedByModule_(ownedByModule) {
  if (!form_) return;
  form_->SetBorderStyle(bsNone);
  // An embedded form has its own activation handler replaced with one that does nothing.
  form_->OnActivate = [](TObject*) {};
}

TExternalForm::~TExternalForm() {
  holder_.Reset();
  if (!form_) return;
  bool atOnce = true;
  if (auto client = GetClient()) {
    bool freeNow = false;
    // If the host cannot answer, the form is freed later rather than at once. Without a client, or
    // for the module's own page, it is freed here.
    if (!Succeeded(client->GetFreeFormsAtOnce(freeNow))) freeNow = false;
    atOnce = freeNow || ownedByModule_;
  }
  if (atOnce) form_.reset();
  // The form may be inside the message being handled: free it after.
  else if (form_->HandleAllocated()) form_.release()->Release();
  else DelayedFree(std::move(form_));
}

HRESULT TExternalForm::SetHolder(IExternalFormHolder* holder) {
  return HostCall([&] {
    holder_ = TIntf<IExternalFormHolder>(holder);
    // Taking the holder away also takes the form out of its window.
    if (form_ && !holder_) Detach();
  });
}

HRESULT TExternalForm::ShowInHolder() {
  return HostCall([&] {
    if (!form_) return;
    // The position is noted before the window is remade and shown, and put back at the end.
    const int left = form_->Left(), top = form_->Top();
    if (holder_) {
      THostWindow parent = 0;
      CheckHost(holder_->GetParentHandle(parent), "GetParentHandle");
      if (form_->ParentWindow != HWND(parent)) {
        // The old window goes before the parent changes, so that Show creates a new one under the
        // new parent. With the same parent the window is kept.
        form_->DestroyHandle();
        form_->ParentWindow = HWND(parent);
      }
      form_->Show();
    } else form_->Hide();
    form_->SetBounds(left, top, form_->Width(), form_->Height());
  });
}

HRESULT TExternalForm::Detach() {
  return HostCall([&] {
    if (!form_) return;
    if (form_->OnHide) form_->OnHide(form_.get());
    // The flag marks the teardown as a recreation, so that controls can tell it from their final
    // destruction.
    form_->ControlState |= csRecreating;
    form_->DestroyHandle();
    form_->ControlState &= ~csRecreating;
    form_->Hide();
    form_->ParentWindow = 0;
  });
}

HRESULT TExternalForm::GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  left = top = width = height = 0;
  if (form_) left = form_->Left(), top = form_->Top(), width = form_->Width(), height = form_->Height();
  return S_OK;
}

HRESULT TExternalForm::GetCaption(WideString& caption) {
  caption = form_ ? Utf8ToWide(form_->Caption()) : WideString();
  return S_OK;
}

HRESULT TExternalForm::GetHandle(THostWindow& handle) {
  // Asking for Handle would create the window, so a form without one answers 0.
  handle = form_ && form_->HandleAllocated() ? THostWindow(form_->Handle()) : 0;
  return S_OK;
}

HRESULT TExternalForm::Hide() {
  return HostCall([&] {
    if (form_) form_->Hide();
  });
}

HRESULT TExternalForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return HostCall([&] {
    if (form_) form_->SetBounds(left, top, width, height);
  });
}

HRESULT TExternalForm::SetFocus() {
  return HostCall([&] {
    if (form_ && form_->Visible() && form_->Enabled() && form_->CanFocus()) form_->SetFocus();
  });
}

HRESULT TExternalForm::Show() {
  return HostCall([&] {
    if (form_) form_->Show();
  });
}

HRESULT TExternalForm::FocusFirstControl() {
  return HostCall([&] {
    if (!form_) return;
    // Searching forward from null, with tab stops required and nested controls included, gives the
    // form's first tab stop.
    if (TWinControl* first = form_->FindNextControl(nullptr, true, true, false)) first->SetFocus();
  });
}

// ---- The holder panel.
TExternalFormComponent::TExternalFormComponent(TComponent* owner) : TPanel(owner) {
  BevelOuter = bvNone;
  SetTabStop(true);
}

TExternalFormComponent::~TExternalFormComponent() {
  if (!form_) return;
  // The form is taken out here because the DestroyWnd override no longer applies once the base
  // destructors run. The holder is cleared before the reference goes, so the form is not left
  // pointing at this panel.
  form_->Hide();
  form_->Detach();
  form_->SetHolder(nullptr);
  form_.Reset();
}

void TExternalFormComponent::SetExternalForm(IExternalForm* form) {
  // Setting the same form again must not rebuild the window.
  if (form == form_.Get()) return;
  if (form_) form_->Detach();
  form_ = TIntf<IExternalForm>(form);
  if (!form_) return;
  WideString caption;
  form_->GetCaption(caption);
  SetCaption(WideToUtf8(caption));
  Hide();
  RebuildWindowInPlace();
  Show();
}

// The window is made anew where it stood: the panel keeps its place in the
// parent's tab order and z-order, and the new window goes back beneath the
// sibling window that was above it.
void TExternalFormComponent::RebuildWindowInPlace() {
  const bool hadWindow = HandleAllocated();
  HWND above = 0;
  if (hadWindow) above = GetWindow(Handle(), GW_HWNDPREV);
  DestroyHandle();
  // The holder is set while the panel has no window; HandleNeeded then runs CreateWnd, which shows
  // the form in the new one. A panel that had no window leaves this to its later creation.
  form_->SetHolder(this);
  if (!hadWindow) return;
  HandleNeeded();
  SetWindowPos(Handle(), above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HRESULT TExternalFormComponent::GetParentHandle(THostWindow& handle) {
  // No window is created for the answer. During CreateWnd the handle is already there, since the
  // base runs first.
  handle = HandleAllocated() ? THostWindow(Handle()) : 0;
  return S_OK;
}

HRESULT TExternalFormComponent::SetDialogHandle(THostWindow handle) {
  Application().DialogHandle = HWND(handle);
  return S_OK;
}

void TExternalFormComponent::Activated() {
  if (form_) form_->SetFocus();
  if (OnActivated) OnActivated(this);
}

// The panel takes the focus first, so that its form knows it as the active
// control; then the page inside it does.
void TExternalFormComponent::SetFocus() {
  TPanel::SetFocus();
  if (HandleAllocated() && Enabled()) Activated();
}

void TExternalFormComponent::CreateWnd() {
  TPanel::CreateWnd();
  if (form_) form_->ShowInHolder();
}

void TExternalFormComponent::DestroyWnd() {
  // Windows destroys child windows with their parent, so the form has to leave before the panel's
  // window goes.
  if (form_) form_->Detach();
  TPanel::DestroyWnd();
}

void TExternalFormComponent::BoundsChanged(bool sized) {
  TPanel::BoundsChanged(sized);
  if (form_) form_->SetBounds(0, 0, Width(), Height());
}

void TExternalFormComponent::Paint() {
  if (!transparent_) TPanel::Paint();
}

void TExternalFormComponent::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ACTIVATE:
      TPanel::Dispatch(m);
      Activated();
      return;
    case WM_GETDLGCODE:
      if (form_) {
        THostWindow window = 0;
        form_->GetHandle(window);
        // The embedded window decides which keys it wants, as if the panel were not between it and
        // the form.
        m.Result = window ? SendMessageA(HWND(window), WM_GETDLGCODE, m.WParam, m.LParam) : 0;
        return;
      }
      break;
    case CM_DIALOGKEY:
      // The parent form may send the key back to this panel while it is being forwarded; the flag
      // then lets it through to TPanel instead of looping.
      if (m.WParam == VK_TAB && !(TShiftState(m.LParam) & ssAlt) && !forwarding_) {
        if (TCustomForm* parentForm = GetParentForm(this)) {
          // The key comes from inside the panel: the form moves on from it.
          if (parentForm->ActiveControl() != this && CanFocus()) parentForm->SetActiveControl(this);
          forwarding_ = true;
          try {
            m.Result = SendMessageA(parentForm->Handle(), CM_DIALOGKEY, m.WParam, m.LParam);
          } catch (...) {
            // The flag is cleared on an error too, or Tab would no longer be forwarded.
            forwarding_ = false;
            throw;
          }
          forwarding_ = false;
          return;
        }
      }
      break;
    case CM_SETTRANSPARENT:
      transparent_ = m.WParam != 0;
      // A transparent panel is erased, so that the parent shows through.
      if (transparent_) ControlStyle &= ~csOpaque;
      else ControlStyle |= csOpaque;
      Invalidate();
      m.Result = 1;
      return;
    case WM_ERASEBKGND:
      if (transparent_) {
        PaintParentBackground(this, HDC(m.WParam));
        m.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TPanel::Dispatch(m);
}

void PaintParentBackground(TControl* control, HDC dc) {
  TWinControl* parent = control ? control->Parent() : nullptr;
  if (!parent || !parent->HandleAllocated()) return;
  const int saved = SaveDC(dc);
  POINT old{};
  // Moves the origin so that the parent draws in its own coordinates: for a control at (20, 30),
  // the parent's point (25, 40) lands at (5, 10) in the DC.
  OffsetWindowOrgEx(dc, control->Left(), control->Top(), &old);
  SendMessageA(parent->Handle(), WM_ERASEBKGND, WPARAM(dc), 0);
  SendMessageA(parent->Handle(), WM_PAINT, WPARAM(dc), 0);
  SetWindowOrgEx(dc, old.x, old.y, nullptr);
  RestoreDC(dc, saved);
}
