/*
 * Implements a combo box by layering a popup list over a button edit, as two cooperating class
 * templates. Opening runs from a click through DropDownRequest and SetDroppedDown to the list's
 * ShowPopup, which installs a mouse hook, an application hook and a subclass on the combo window.
 * Closing may start on either side: CloseUp and SetDroppedDown call each other, and the
 * droppedDown_ flag ends the recursion. Text and selected item are kept in step in both
 * directions, with changeLock_, notifyLock_ and textSyncLock_ held around updates made by the code
 * itself. Typed characters go through KeyPress, which looks for an item to complete.
 */
#pragma once
// The combo's behaviour, shared by the library's combo and the grid's combo:
// included by the two units that instantiate it, nowhere else.
#include <algorithm>
#include "Controls.h"
#include "Forms.h"
#include "RT_Hooks.h"
#include "SysUtils.h"
#include "WinClock.h"
#include "WinHooks.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinMetrics.h"
#include "WinWindows.h"
#include "XPCombo.h"

// Takes screen coordinates and counts the non-client area as inside. The right and bottom edges
// are exclusive: a window from 100 to 200 contains 199 but not 200.
inline bool XPComboInWindow(HWND h, POINT p) {
  RECT r;
  GetWindowRect(h, &r);
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// ---- The popup list.
template <class B, class C>
typename TXPPopupListOn<B, C>::TPopupState& TXPPopupListOn<B, C>::Popup() {
  // One list of this kind is open at a time, process-wide.
  static TPopupState state;
  return state;
}

// The owner is the combo making its list, still under construction: it is
// taken as the combo only once that is whole.
template <class B, class C>
TXPPopupListOn<B, C>::TXPPopupListOn(TComponent* owner) : B(owner), comboOwner_(owner) {
  this->BorderColor = clWindowFrame;
  this->ControlStyle |= csNoDesignVisible;
  this->SetVisible(false);
  this->SetTabStop(false);
  // Made once and reused at every opening. It has to last until the destructor, because the combo
  // window may still pass messages through it after the list has closed.
  instance_ = MakeObjectInstance([this](TMessage& m) { ComboMessage(m); });
}

// The hooks are released directly and not through CloseUp, which would call back into a combo that
// may already be partly destroyed.
template <class B, class C>
TXPPopupListOn<B, C>::~TXPPopupListOn() {
  UnhookControlWndProc();
  if (appHooked_) Application().UnhookMainWindow(TWindowHook::Of<&TXPPopupListOn::MainWindowHook>(this));
  if (Popup().open == this) {
    if (Popup().mouseHook) UnhookWindowsHookEx(Popup().mouseHook);
    Popup() = {};
  }
  // A freed instance answers DefWindowProc, never this list that is gone.
  FreeObjectInstance(instance_);
}

template <class B, class C>
void TXPPopupListOn<B, C>::CreateParams(TCreateParams& params) {
  // The base fills in its parameters first, then both style words are replaced whole. WS_VISIBLE
  // is absent, so the window stays hidden until ShowPopup shows it. CS_SAVEBITS asks the system to
  // keep the pixels underneath, which spares the windows below a repaint on closing.
  B::CreateParams(params);
  params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW;
  params.WindowClass.style |= CS_SAVEBITS;
}

template <class B, class C>
void TXPPopupListOn<B, C>::CreateWnd() {
  B::CreateWnd();
  // Floats over everything; the combo stays its parent for the class library.
  ::SetParent(this->Handle(), 0);
}

template <class B, class C>
void TXPPopupListOn<B, C>::DestroyWnd() {
  // The subclass sits on the combo's window, not on this one, so it has to be withdrawn explicitly
  // when this window goes.
  UnhookControlWndProc();
  B::DestroyWnd();
}

template <class B, class C>
void TXPPopupListOn<B, C>::HookControlWndProc() {
  if (hooked_ || !Combo() || !Combo()->HandleAllocated()) return;
  // Set before the early return below, since hooked_ alone decides whether ComboMessage intercepts
  // keys. Saving the current procedure again in that case would store one that leads back to
  // instance_, and CallComboProc would then recurse without end.
  hooked_ = true;
  // Still in the window's chain under another's procedure: ours takes the keys again.
  if (hookedWindow_ == Combo()->Handle() && savedProc_) return;
  hookedWindow_ = Combo()->Handle();
  savedProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hookedWindow_, GWLP_WNDPROC));
  SetWindowLongPtrA(hookedWindow_, GWLP_WNDPROC, LONG_PTR(instance_));
}

template <class B, class C>
void TXPPopupListOn<B, C>::UnhookControlWndProc() {
  if (!hooked_) return;
  // A procedure put over ours later still passes to ours, which then passes
  // everything on; ours is taken out only while it is on top.
  if (IsWindow(hookedWindow_) && WNDPROC(GetWindowLongPtrA(hookedWindow_, GWLP_WNDPROC)) != instance_) {
    // hookedWindow_ and savedProc_ are kept on purpose: ComboMessage still needs savedProc_ to
    // pass messages on, and HookControlWndProc recognises by the pair that it is already in the
    // chain.
    hooked_ = false;
    return;
  }
  if (IsWindow(hookedWindow_)) SetWindowLongPtrA(hookedWindow_, GWLP_WNDPROC, LONG_PTR(savedProc_));
  hookedWindow_ = 0;
  savedProc_ = nullptr;
  hooked_ = false;
}

template <class B, class C>
void TXPPopupListOn<B, C>::CallComboProc(TMessage& m) {
  m.Result = savedProc_ ? CallWindowProcA(savedProc_, hookedWindow_, m.Msg, m.WParam, m.LParam) : 0;
}

template <class B, class C>
bool TXPPopupListOn<B, C>::MainWindowHook(TMessage& m) {
  // WM_ACTIVATEAPP arrives on activation as well as deactivation, and either one closes the list
  // without accepting. The false result leaves the message unclaimed.
  if (m.Msg == WM_ACTIVATEAPP && this->Visible()) CloseUp(false);
  return false;
}

template <class B, class C>
void TXPPopupListOn<B, C>::ComboMessage(TMessage& m) {
  // With hooked_ down this is a plain pass-through, which is the state left behind when another
  // procedure lies on top of ours.
  if (!hooked_ || m.Msg < WM_KEYFIRST || m.Msg > WM_KEYLAST) return CallComboProc(m);
  const WORD key = WORD(m.WParam);
  switch (m.Msg) {
    case WM_KEYDOWN: {
      // Left and Right are not among these keys, so they still move the caret in the edit. A key
      // that is listed goes to the list alone: passing it on as well would let the combo's own
      // KeyDown step the item a second time.
      static constexpr WORD kListKeys[] = {VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN};
      if (std::find(std::begin(kListKeys), std::end(kListKeys), key) == std::end(kListKeys)) return CallComboProc(m);
      WORD k = key;
      KeyDown(k, KeyboardShiftState());
      m.Result = 0;
      return;
    }
    case WM_SYSKEYDOWN:
      // Alt with an arrow is the same gesture that opens the list in KeyDown. Here it closes it
      // and accepts.
      if (key == VK_UP || key == VK_DOWN) {
        CloseUp(true);
        m.Result = 0;
        return;
      }
      return CallComboProc(m);
    default:
      // Characters and key releases: typing goes on in the edit.
      return CallComboProc(m);
  }
}

template <class B, class C>
void TXPPopupListOn<B, C>::KeyDown(WORD& key, TShiftState shift) {
  // Only the bare keys close the list; with Shift, Ctrl or Alt held they go on to the base. The
  // key is zeroed before CloseUp so that the caller sees it as used.
  if ((key == VK_RETURN || key == VK_ESCAPE) && !(shift & (ssShift | ssCtrl | ssAlt))) {
    const bool accept = key == VK_RETURN;
    key = 0;
    CloseUp(accept);
    return;
  }
  B::KeyDown(key, shift);
}

template <class B, class C>
void TXPPopupListOn<B, C>::Click() {
  B::Click();
  if (!Combo()) return;
  // The text is assigned under changeLock_, then Change is called by hand once the lock is down.
  // DoSelect comes last, so an OnSelect handler already finds the new text in the combo.
  ++Combo()->changeLock_;
  Combo()->SetTextW(Utf8ToWide(this->GetText()));
  --Combo()->changeLock_;
  Combo()->Change();
  Combo()->DoSelect();
}

template <class B, class C>
void TXPPopupListOn<B, C>::ItemAdded() {
  if (!Combo()) return;
  // Same text update as in Click, but without Change or DoSelect, because an added item is not a
  // choice by the user.
  ++Combo()->changeLock_;
  Combo()->SetTextW(Utf8ToWide(this->GetText()));
  --Combo()->changeLock_;
}

template <class B, class C>
bool TXPPopupListOn<B, C>::OverItems(TPoint p) const {
  return p.x >= 0 && p.y >= 0 && p.x < this->ItemsWidth() && p.y < this->ItemsHeight();
}

template <class B, class C>
void TXPPopupListOn<B, C>::ShowPopup(int x, int y) {
  if (!Combo()) return;
  if (Combo()->SuspendsHint()) {
    // Both hint settings are saved, and CloseUp puts them back in the same order, ShowHint before
    // ParentShowHint.
    savedShowHint_ = Combo()->ShowHint();
    savedParentShowHint_ = Combo()->ParentShowHint();
    Combo()->SetShowHint(false);
  }
  this->SetParentFont(true);
  if (Combo()->HotTrack()) this->Font()->SetStyle(this->Font()->Style() & ~fsUnderline);
  // The window and the item height are brought up to date before the combo is asked for the size,
  // so a height reckoned in items uses the current font.
  this->HandleNeeded();
  this->RecalcItemHeight();
  const int width = Combo()->DropWidth(), height = Combo()->DropHeight();

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoAtPoint(TPoint{x, y}, monitor);
  // The list is slid back onto the monitor that holds its corner. With x = 1800, width 200 and a
  // right edge at 1920, the overhang is 80 and x becomes 1720. The same is done vertically, so the
  // list moves up and may cover the combo.
  if (x + width > monitor.rcMonitor.right) x -= x + width - monitor.rcMonitor.right;
  if (y + height > monitor.rcMonitor.bottom) y -= y + height - monitor.rcMonitor.bottom;

  // The window lies on the desktop, so its bounds are screen coordinates.
  this->SetBounds(x, y, width, height);
  SetWindowPos(this->Handle(), HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  this->SetTopIndex(this->ItemIndex());
  this->SetVisible(true);
  ++this->notifyLock_;
  this->SetText(Combo()->GetText());
  --this->notifyLock_;

  auto& popup = Popup();
  // Closing the other list also removes the mouse hook and clears the shared state that popup
  // refers to. That is why open is set, and mouseHook tested, only afterwards.
  if (popup.open && popup.open != this) popup.open->CloseUp(false);
  popup.open = this;
  if (!popup.mouseHook)
    popup.mouseHook = SetWindowsHookExA(WH_MOUSE, &TXPPopupListOn::MouseHook, 0, GetCurrentThreadId());
  if (!appHooked_) Application().HookMainWindow(TWindowHook::Of<&TXPPopupListOn::MainWindowHook>(this));
  appHooked_ = true;
  HookControlWndProc();
}

template <class B, class C>
void TXPPopupListOn<B, C>::CloseUp(bool accept) {
  // All hooks go before the combo is told, so nothing the combo does while closing can be
  // intercepted by this list. Every step tolerates being run twice, which is needed because
  // SetDroppedDown calls back into this method.
  UnhookControlWndProc();
  if (appHooked_) Application().UnhookMainWindow(TWindowHook::Of<&TXPPopupListOn::MainWindowHook>(this));
  appHooked_ = false;
  auto& popup = Popup();
  // Whatever holds the mouse capture is made to give it up, so that no drag goes on after the list
  // has vanished.
  if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
  if (popup.open == this) {
    if (popup.mouseHook) UnhookWindowsHookEx(popup.mouseHook);
    popup = {};
  }
  if (this->HandleAllocated())
    SetWindowPos(this->Handle(), 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  this->SetVisible(false);
  if (!Combo()) return;
  // If the combo still counts as open, this call clears droppedDown_ and enters CloseUp(false)
  // again. The inner call finds the flag already down, sets the item from the combo's text and
  // returns. The accept branch below therefore sees the item that matches the text, which is why a
  // choice must reach the combo's text before CloseUp(true).
  Combo()->SetDroppedDown(false);
  if (accept) {
    if (this->ItemIndex() >= 0) Combo()->SetTextW(Utf8ToWide(this->GetText()));
    Combo()->CreateEditCaret();
    if (Combo()->Style() == csDropDown) Combo()->SelectAll();
  } else {
    // The list follows what the text says.
    ++Combo()->changeLock_;
    ++this->notifyLock_;
    // Text that matches no item gives -1, so the list is left without a selection. This also
    // undoes an item that was merely highlighted by the mouse passing over it.
    this->SetItemIndex(this->Items()->IndexOf(Combo()->GetText()));
    --this->notifyLock_;
    --Combo()->changeLock_;
  }
  if (Combo()->SuspendsHint()) {
    Combo()->SetShowHint(savedShowHint_);
    Combo()->SetParentShowHint(savedParentShowHint_);
  }
}

template <class B, class C>
LRESULT TXPPopupListOn<B, C>::MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  auto& popup = Popup();
  // Hook and list are copied first because CloseUp empties the shared state, while the hook handle
  // is still needed for CallNextHookEx at the end.
  const HHOOK hook = popup.mouseHook;
  TXPPopupListOn* list = popup.open;
  // HC_NOREMOVE means the message was only peeked at and stays in the queue, so acting on it now
  // would handle the same press twice.
  if (code < 0 || code == HC_NOREMOVE || !list || !lParam) return CallNextHookEx(hook, code, wParam, lParam);
  const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  const bool inside = list->HandleAllocated() && XPComboInWindow(list->Handle(), info->pt);
  switch (UINT(wParam)) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
      if (!inside) {
        C* combo = list->Combo();
        list->CloseUp(false);
        if (combo) {
          // Written after CloseUp and read by DropDownRequest. A press on the drop-down button of
          // an open combo closes the list here, and the flag keeps the click that follows from
          // opening it again.
          combo->closedByComboClick_ = combo->HandleAllocated() && XPComboInWindow(combo->Handle(), info->pt);
          combo->suppressNextDrop_ = false;
        }
      }
      break;
    case WM_MOUSEMOVE:
      // Zero lets the move through to its window, but hooks further along the chain are not called
      // for it.
      if (!inside) return 0;
      break;
    default: break;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

template <class B, class C>
void TXPPopupListOn<B, C>::Dispatch(TMessage& m) {
  const TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  switch (m.Msg) {
    // A press on the list must not activate it, or the combo would lose the focus and close the
    // list through WM_KILLFOCUS.
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_MOVE:
    case WM_SIZE: {
      // The bounds follow the window's place in its own parent window (on
      // the desktop: the screen), not in the combo the class library knows
      // as its parent.
      if (!this->HandleAllocated()) return this->DefaultHandler(m);
      RECT r;
      GetWindowRect(this->Handle(), &r);
      POINT at{r.left, r.top};
      if (HWND parent = GetParent(this->Handle())) ::ScreenToClient(parent, &at);
      // The qualified call bypasses any override of SetBounds, as the window is already in place
      // and only the recorded bounds have to catch up.
      if (at.x != this->Left() || at.y != this->Top() || r.right - r.left != this->Width() ||
          r.bottom - r.top != this->Height())
        this->TControl::SetBounds(at.x, at.y, r.right - r.left, r.bottom - r.top);
      if (m.Msg == WM_SIZE) {
        this->RecalcItemHeight();
        this->UpdateScrollBars();
      }
      this->DefaultHandler(m);
      return;
    }
    case WM_MOUSEMOVE:
      // Moving over an item highlights it without touching the combo's text. The index is checked
      // against Count as well, since the item area can extend past the last item.
      if (OverItems(p)) {
        const int i = this->ItemAtPos(p, false);
        if (i >= 0 && i < this->Count() && i != this->ItemIndex()) {
          this->SetSilentSelection();
          this->SetItemIndex(i);
        }
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (OverItems(p)) {
        const int i = this->ItemAtPos(p, false);
        if (i >= 0 && i < this->Count()) this->SetItemIndex(i);
      }
      return;
    case WM_LBUTTONUP:
      // A click on an item is a choice: its text goes into the combo.
      if (OverItems(p)) {
        // Click has to come before CloseUp: it puts the item's text into the combo, and the
        // closing steps look the item up again from that text.
        if (this->ItemIndex() >= 0) Click();
        CloseUp(true);
      }
      return;
    // Claims Enter and Escape, which a form would otherwise use for its default and cancel
    // buttons.
    case CM_WANTSPECIALKEY: m.Result = m.WParam == VK_RETURN || m.WParam == VK_ESCAPE; return;
    case CM_FONTCHANGED:
      B::Dispatch(m);
      if (this->HandleAllocated()) this->RecreateWnd();
      return;
    default: break;
  }
  B::Dispatch(m);
}

// ---- The combo box.
template <class E, class L>
TXPComboOn<E, L>::TXPComboOn(TComponent* owner, TXPEditButton* (*makeButton2)(TComponent* edit)) : E(owner) {
  list_ = new L(this);
  list_->SetItemIndex(-1);
  list_->SetParent(this);
  // The strings compare without case until CaseSensitive is assigned.
  list_->Items()->CaseSensitive = false;
  button2_ = makeButton2(this);
  // Controls aligned to the same side are ordered by position, so the button is first placed
  // beyond the right edge to end up to the right of the drop-down button. UpdateButtonVisibility
  // repeats this before each change of visibility.
  button2_->SetLeft(this->Width());
  button2_->SetAlign(alRight);
  button2_->SetParent(this);
  // An assigned OnButton2Click replaces the virtual DoButton2Click, and it receives the button,
  // not the combo, as its sender.
  button2_->OnClick = [this](TObject*) {
    if (OnButton2Click) OnButton2Click(button2_);
    else DoButton2Click();
  };
  UpdateButtonVisibility();
}

template <class E, class L>
void TXPComboOn<E, L>::CloseBeforeDestroy() {
  if (droppedDown_) list_->CloseUp(false);
}

template <class E, class L>
void TXPComboOn<E, L>::SetShowButton2(bool v) {
  if (v == showButton2_) return;
  showButton2_ = v;
  UpdateButtonVisibility();
  this->Invalidate();
}

template <class E, class L>
void TXPComboOn<E, L>::UpdateButtonVisibility() {
  const bool show = this->CanShowButton(button2_, showButton2_);
  if (show != button2_->Visible()) {
    button2_->SetLeft(this->Width());
    button2_->SetVisible(show);
  }
  E::UpdateButtonVisibility();
}

// Ctrl+Enter clicks the second button, shown or not.
template <class E, class L>
void TXPComboOn<E, L>::ClickButton() {
  button2_->Click();
}

template <class E, class L>
void TXPComboOn<E, L>::GetButtonRect(TRect& r) {
  E::GetButtonRect(r);
  if (!showButton2_) return;
  const TRect second{button2_->Left(), button2_->Top(), button2_->Left() + button2_->Width(),
                     button2_->Top() + button2_->Height()};
  // An empty rectangle must not enter the union. Joining {0,0,0,0} with a second button at 100 to
  // 117 would give 0 to 117 and so claim the text area too.
  if (r.right <= r.left) r = second;
  else
    r = {std::min(r.left, second.left), std::min(r.top, second.top), std::max(r.right, second.right),
         std::max(r.bottom, second.bottom)};
}

template <class E, class L>
void TXPComboOn<E, L>::GetTextRect(TRect& r) {
  E::GetTextRect(r);
  if (showButton2_) r.right -= button2_->Width();
}

template <class E, class L>
int TXPComboOn<E, L>::GetContentWidth() {
  return E::GetContentWidth() + (button2_->Visible() ? button2_->Width() : 0);
}

template <class E, class L>
void TXPComboOn<E, L>::SetItemIndex(int v) {
  // The text is overwritten with what the list reports for the new item, so a caller that wants
  // other text has to set it after this call, as KeyPress and SelectItem do.
  ++list_->notifyLock_;
  list_->SetItemIndex(v);
  --list_->notifyLock_;
  this->SetTextW(Utf8ToWide(list_->GetText()));
}

template <class E, class L>
void TXPComboOn<E, L>::SetStyle(TXPComboBoxStyle v) {
  // The two styles that are not supported fall back to csDropDown.
  if (v == csSimple || v == csOwnerDrawVariable) v = csDropDown;
  if (v == style_) return;
  style_ = v;
  list_->SetStyle(v == csOwnerDrawFixed ? lbOwnerDrawFixed : lbStandard);
  if (ListStyle()) {
    // A list style can only show an item, so the present text is looked up and, if it matches
    // none, cleared. style_ is already set by now, as ListStyle reads it.
    SetItemIndex(Items()->IndexOf(this->GetText()));
    if (ItemIndex() < 0) this->SetTextW(u"");
  }
  this->Invalidate();
}

template <class E, class L>
void TXPComboOn<E, L>::SetCaseSensitive(bool v) {
  if (v == caseSensitive_) return;
  caseSensitive_ = v;
  Items()->CaseSensitive = v;
}

template <class E, class L>
void TXPComboOn<E, L>::DoDropDown() {
  if (OnDropDown) OnDropDown(this);
}
template <class E, class L>
void TXPComboOn<E, L>::DoCloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}
template <class E, class L>
void TXPComboOn<E, L>::DoSelect() {
  if (OnSelect) OnSelect(this);
}

template <class E, class L>
void TXPComboOn<E, L>::SetDroppedDown(bool v) {
  // Must precede the change of droppedDown_: HotTrackChanged ignores calls while the list is open,
  // so the hot look could not be switched off later.
  HotTrackChanged(false);
  if (suppressNextDrop_) {
    suppressNextDrop_ = false;
    v = false;
  }
  if (v == droppedDown_) return;
  // Set before anything else is called, so that the CloseUp below, which calls this method again,
  // returns at the comparison above.
  droppedDown_ = v;
  if (v) {
    // OnDropDown runs before the list is placed and measured, so a handler can still fill the
    // items.
    DoDropDown();
    if (this->CanFocus()) this->SetFocus();
    const TPoint at = DropOrigin();
    list_->ShowPopup(at.x, at.y);
  } else {
    list_->CloseUp(false);
    list_->SetTabStop(false);
    if (this->CanFocus()) this->SetFocus();
  }
  this->Invalidate();
  // Comes after the list is hidden and the focus is back. When the close started in CloseUp(true),
  // this still runs before that method's accept branch.
  if (!v) DoCloseUp();
}

template <class E, class L>
void TXPComboOn<E, L>::DropDownRequest() {
  if ((this->ComponentState() & csLoading) || this->ReadOnly()) return;
  // Trace for a click that has just closed the list: closedByComboClick_ becomes
  // suppressNextDrop_, SetDroppedDown(true) turns its argument into false, finds the list already
  // closed and returns. The next click opens it normally.
  if (closedByComboClick_) {
    closedByComboClick_ = false;
    suppressNextDrop_ = true;
  }
  SetDroppedDown(true);
}

template <class E, class L>
void TXPComboOn<E, L>::ButtonClick() {
  DropDownRequest();
}

template <class E, class L>
void TXPComboOn<E, L>::Click() {
  E::Click();
  if (ListStyle()) DropDownRequest();
}

template <class E, class L>
void TXPComboOn<E, L>::DblClick() {
  if (style_ == csDropDown) E::DblClick();
}

// ---- Keys.
template <class E, class L>
void TXPComboOn<E, L>::KeyDown(WORD& key, TShiftState shift) {
  // A read-only combo lets through only the listed keys, and only in the editable style; any other
  // key is zeroed.
  if (this->ReadOnly()) {
    static constexpr WORD kReadOnlyKeys[] = {VK_END, VK_HOME, VK_LEFT, VK_RIGHT, VK_INSERT};
    if (style_ == csDropDown &&
        std::find(std::begin(kReadOnlyKeys), std::end(kReadOnlyKeys), key) != std::end(kReadOnlyKeys))
      E::KeyDown(key, shift);
    else key = 0;
    return;
  }
  const bool alt = shift & ssAlt;
  const bool altArrow = alt && (key == VK_UP || key == VK_DOWN);
  if (style_ == csDropDown) {
    if (!altArrow || AltArrowsReachEdit()) E::KeyDown(key, shift);
    if ((key == VK_UP || key == VK_DOWN) && alt) return this->Button()->Click();
    // Up is held at the first item: from 0 it stays at 0, and with nothing selected max(-2, 0)
    // picks item 0.
    if (key == VK_UP) SetItemIndex(std::max(ItemIndex() - 1, 0)), SelectAll();
    else if (key == VK_DOWN) SetItemIndex(ItemIndex() + 1), SelectAll();
    return;
  }
  // In the list styles the edit never sees these keys, so Left and Right step through the items as
  // well. End in an empty list gives index -1, that is, no item.
  switch (key) {
    case VK_END: SetItemIndex(Items()->Count() - 1); break;
    case VK_HOME: SetItemIndex(0); break;
    case VK_LEFT: SetItemIndex(std::max(ItemIndex() - 1, 0)); break;
    case VK_RIGHT: SetItemIndex(ItemIndex() + 1); break;
    case VK_UP:
    case VK_DOWN:
      if (alt) this->Button()->Click();
      else SetItemIndex(key == VK_UP ? std::max(ItemIndex() - 1, 0) : ItemIndex() + 1);
      break;
    default: break;
  }
}

template <class E, class L>
bool TXPComboOn<E, L>::SelectItem(const std::string& s) {
  if (s.empty()) {
    SetItemIndex(-1);
    this->Change();
    return false;
  }
  int start = ItemIndex();
  // Index 0 counts as the starting point only if the text really is the first item; otherwise the
  // search starts as if nothing were selected.
  if (start == 0 && this->GetText() != Items()->Strings(0)) start = -1;
  const int found = list_->FindItemByPrefix(s, false, start);
  if (found < 0) return false;
  const bool differs = found != ItemIndex();
  SetItemIndex(found);
  if (ListStyle()) filter_ = s;
  if (style_ == csDropDown) {
    const std::string item = Items()->Strings(found);
    // Typing "ap" with an item "Apple" gives typed "ap" and rest "ple". The edit then shows
    // "apple" with the last three characters selected, so the next key replaces them. The cut is
    // made in UTF-8 bytes, while the selection counts UTF-16 units, hence the conversions; min
    // keeps substr within the item.
    const std::u16string typed = Utf8ToWide(s), rest = Utf8ToWide(item.substr(std::min(s.size(), item.size())));
    this->SetTextW(typed + rest);
    this->SetSelStart(int(typed.size()));
    this->SetSelLength(int(rest.size()));
  }
  // Raised only when the item changed, so typing further into the same item does not repeat it.
  if (differs) Click();
  return true;
}

template <class E, class L>
void TXPComboOn<E, L>::KeyPress(char& key) {
  if (this->ReadOnly()) {
    key = 0;
    return;
  }
  if (!AutoComplete) return E::KeyPress(key);
  ++this->keyLock_;
  E::KeyPress(key);
  --this->keyLock_;
  // A zeroed key was consumed by the edit or its handlers. Otherwise the character still has to be
  // entered below, by SelectItem or ProcessChar.
  if (key == 0) return;
  const DWORD now = GetTickCount();
  if (ListStyle()) {
    // The subtraction is unsigned and so survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10
    // it gives 32 milliseconds.
    if (FilterExpired(now - lastKeyTime_)) filter_.clear();
  } else {
    filter_ = this->GetText();
  }
  lastKeyTime_ = now;
  const std::u16string text = this->GetTextW();
  // Completion applies only at the end of the text. In "apple" with the caret at 2 and no
  // selection, 2 < 5 and the key is simply typed; with "ple" selected, 2 + 3 is 5 and completion
  // goes on.
  if (style_ != csDropDownList && this->SelStart() + this->SelLength() < int(text.size()))
    return this->ProcessChar(key);
  if (key == '\b') {
    if (this->SelLength() > 0) {
      const int at = this->SelStart();
      // With "ple" selected in "apple", Backspace removes just the completed part and leaves "ap"
      // with the caret at 2.
      const std::u16string kept = text.substr(0, size_t(at)) + text.substr(size_t(at + this->SelLength()));
      SetItemIndex(-1);
      this->SetTextW(kept);
      this->SetSelStart(at);
      this->SetSelLength(0);
    } else if (ListStyle() || text.empty()) {
      while (!filter_.empty() && (uint8_t(filter_.back()) & 0xC0) == 0x80) filter_.pop_back();
      // Drops the lead byte after the loop has removed the UTF-8 continuation bytes: for "é",
      // stored as C3 A9, the loop takes A9 and this takes C3.
      if (!filter_.empty()) filter_.pop_back();
    } else {
      // The lock spans both text changes, as SetItemIndex(-1) writes the text too; Change then
      // reports the final text once.
      ++this->changeLock_;
      const int at = std::max(0, this->SelStart() - 1);
      const std::u16string kept =
          text.substr(0, size_t(at)) + text.substr(size_t(this->SelStart() + this->SelLength()));
      SetItemIndex(-1);
      this->SetTextW(kept);
      this->SetSelStart(at);
      this->SetSelLength(0);
      filter_ = this->GetText();
      --this->changeLock_;
      this->Change();
    }
    key = 0;
    return;
  }
  if (key == '\t') {
    if (AutoDropDown && droppedDown_) SetDroppedDown(false);
    return;
  }
  if (key == 27) return;
  if (AutoDropDown && !droppedDown_) SetDroppedDown(true);
  const std::u16string filterW = Utf8ToWide(filter_);
  // A selected completion is not part of what was typed. With "ple" selected in "apple", pressing
  // r yields "apr"; without a selection the key is added to the whole filter.
  const std::string candidate =
      (this->SelLength() > 0
           ? WideToUtf8(filterW.substr(0, size_t(std::min<int>(this->SelStart(), int(filterW.size())))))
           : filter_) +
      key;
  // In the list styles filter_ grows only inside SelectItem on a match, so a key that matches
  // nothing leaves it as it was. csDropDownList discards such a key, the other styles type it.
  if (SelectItem(candidate)) key = 0;
  else if (style_ == csDropDownList) key = 0;
  else this->ProcessChar(key);
}

template <class E, class L>
void TXPComboOn<E, L>::Wheel(TMessage& m) {
  if (this->ReadOnly()) return E::Dispatch(m);
  if (droppedDown_) {
    list_->Perform(m.Msg, m.WParam, m.LParam);
    m.Result = 1;
    return;
  }
  // The high word is signed: 0xFF88 is -120 and moves to the next item. Each message moves one
  // item, whatever the size of the delta.
  const int delta = int(int16_t(HIWORD(m.WParam)));
  if (delta > 0) SetItemIndex(std::max(ItemIndex() - 1, 0));
  else if (delta < 0) SetItemIndex(ItemIndex() + 1);
  if (style_ == csDropDown) SelectAll();
  m.Result = 1;
}

// ---- Text and list in step.
template <class E, class L>
void TXPComboOn<E, L>::SetText(const std::string& value) {
  // Here the text can only be an item's, so a value found nowhere in the list selects index -1.
  if (style_ == csDropDownList) return SetItemIndex(Items()->IndexOf(value));
  E::SetText(value);
  // Skipped while changeLock_ is held, as the code holding it looks after the list itself;
  // textSyncLock_ stops this update from starting another.
  if (this->changeLock_ == 0 && textSyncLock_ == 0) {
    ++textSyncLock_;
    ++list_->notifyLock_;
    list_->SetItemIndex(Items()->IndexOf(this->GetText()));
    --list_->notifyLock_;
    --textSyncLock_;
  }
}

template <class E, class L>
void TXPComboOn<E, L>::Clear() {
  E::Clear();
  // Clearing the combo empties its item list as well as its text.
  Items()->Clear();
}

template <class E, class L>
void TXPComboOn<E, L>::PasteFromClipboard() {
  // Has to precede the paste, because SetItemIndex writes the text and would overwrite what was
  // pasted.
  SetItemIndex(-1);
  E::PasteFromClipboard();
}

template <class E, class L>
void TXPComboOn<E, L>::SelectAll() {
  if (style_ == csDropDown) E::SelectAll();
}
template <class E, class L>
void TXPComboOn<E, L>::MoveCaret(int p) {
  E::MoveCaret(style_ == csDropDownList ? 0 : p);
}
template <class E, class L>
void TXPComboOn<E, L>::CreateEditCaret() {
  if (style_ == csDropDown) E::CreateEditCaret();
}
template <class E, class L>
void TXPComboOn<E, L>::DestroyEditCaret() {
  if (style_ == csDropDown) E::DestroyEditCaret();
}
template <class E, class L>
void TXPComboOn<E, L>::UpdateCursor() {
  if (style_ == csDropDown) E::UpdateCursor();
}
template <class E, class L>
void TXPComboOn<E, L>::HotTrackChanged(bool hot) {
  if (!droppedDown_) E::HotTrackChanged(hot);
}

// ---- Painting.
template <class E, class L>
void TXPComboOn<E, L>::DrawEditText(const TRect& r, TColor backColor, TColor borderColor, TColor selTextColor,
                                    TColor selBackColor, TColor textColor) {
  // The highlighted form is for a list style that has the focus and is closed; it stands in for
  // the caret, which CreateEditCaret makes only for csDropDown.
  if (!ListStyle() || !this->Focused() || droppedDown_)
    return E::DrawEditText(r, backColor, borderColor, selTextColor, selBackColor, textColor);
  TRect grown = r;
  grown.bottom += 2;
  if (this->Transparent()) E::DrawEditText(grown, backColor, borderColor, selTextColor, selBackColor, textColor);
  else
    E::DrawEditText(grown, XPColors().XPSelectionColor, borderColor, XPColors().XPSelectionTextColor,
                    XPColors().XPSelectionColor, XPColors().XPSelectionTextColor);
  const RECT focus{grown.left - 1, grown.top - 1, grown.right + 1, grown.bottom + 1};
  // DrawFocusRect draws its pattern with the device context's text and background colours, which
  // painting the text may have changed.
  SetTextColor(this->Canvas()->Handle(), 0);
  SetBkColor(this->Canvas()->Handle(), 0xFFFFFF);
  DrawFocusRect(this->Canvas()->Handle(), &focus);
}

template <class E, class L>
void TXPComboOn<E, L>::CreateWnd() {
  E::CreateWnd();
  // The width comes from a pure virtual step that the constructor could not call, so it is set
  // once the window is created.
  const int width = DropButtonWidth();
  this->Button()->SetWidth(width);
  button2_->SetWidth(width);
}

// ---- Messages.
template <class E, class L>
void TXPComboOn<E, L>::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEWHEEL: return Wheel(m);
    case CM_WANTSPECIALKEY:
      // The combo keeps the focus while the list is open, so it must claim these keys for the
      // list. When closed, they take their usual course.
      if (droppedDown_ && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
        m.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      E::Dispatch(m);
      if (droppedDown_) list_->CloseUp(false);
      // Focus decides how DrawEditText paints a list style, so both gaining and losing it need a
      // repaint.
      if (ListStyle()) this->Invalidate();
      return;
    case WM_SETFOCUS:
      E::Dispatch(m);
      if (ListStyle()) this->Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      // The list closes while the combo is still enabled. The second button is updated after the
      // base has run, as it copies the state of the first.
      if (droppedDown_) list_->CloseUp(false);
      E::Dispatch(m);
      button2_->SetEnabled(this->Button()->Enabled());
      return;
    default: break;
  }
  E::Dispatch(m);
}
