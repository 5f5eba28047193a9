#include "XPCombo.h"
#include <algorithm>
#include "FormStreams.h"
#include "RT_Hooks.h"
#include "ScriptQueries.h"
#include "SysUtils.h"
#include "Themes.h"
#include "WinClock.h"
#include "WinHooks.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinMetrics.h"
#include "WinWindows.h"

namespace {
// The popup mechanism is process-wide: one list is open at a time.
struct TXPComboPopupState {
  TXPPopupListBox* open = nullptr;
  HHOOK mouseHook = 0;
};
TXPComboPopupState& XPComboPopup() {
  static TXPComboPopupState state;
  return state;
}

constexpr int kXPComboMaxListWidth = 400;

bool XPComboInWindow(HWND h, POINT p) {
  RECT r;
  GetWindowRect(h, &r);
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
}  // namespace

// ---- The popup list.
TXPPopupListBox::TXPPopupListBox(TComponent* owner)
    : TCustomXPListBox(owner), combo_(dynamic_cast<TXPCustomComboBox*>(owner)) {
  BorderColor = clWindowFrame;
  ControlStyle |= csNoDesignVisible;
  SetVisible(false);
  SetTabStop(false);
}

TXPPopupListBox::~TXPPopupListBox() {
  if (XPComboPopup().open == this) {
    UnhookControlWndProc();
    if (XPComboPopup().mouseHook) UnhookWindowsHookEx(XPComboPopup().mouseHook);
    XPComboPopup() = {};
  }
}

void TXPPopupListBox::CreateParams(TCreateParams& params) {
  TCustomXPListBox::CreateParams(params);
  params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW;
  params.WindowClass.style |= CS_SAVEBITS;
}

void TXPPopupListBox::CreateWnd() {
  TCustomXPListBox::CreateWnd();
  // Floats over everything; the combo stays its parent for the class library.
  ::SetParent(Handle(), 0);
}

void TXPPopupListBox::DestroyWnd() {
  UnhookControlWndProc();
  TCustomXPListBox::DestroyWnd();
}

void TXPPopupListBox::HookControlWndProc() {
  if (hooked_ || !combo_) return;
  savedProc_ = combo_->WindowProc;
  combo_->WindowProc = [this](TMessage& m) { ComboMessage(m); };
  hooked_ = true;
}

void TXPPopupListBox::UnhookControlWndProc() {
  if (!hooked_) return;
  combo_->WindowProc = savedProc_;
  savedProc_ = nullptr;
  hooked_ = false;
}

void TXPPopupListBox::CallComboProc(TMessage& m) {
  if (savedProc_) savedProc_(m);
  else combo_->WndProc(m);
}

void TXPPopupListBox::ComboMessage(TMessage& m) {
  if (m.Msg < WM_KEYFIRST || m.Msg > WM_KEYLAST) return CallComboProc(m);
  const WORD key = WORD(m.WParam);
  switch (m.Msg) {
    case WM_KEYDOWN: {
      static constexpr WORD kListKeys[] = {VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN};
      if (std::find(std::begin(kListKeys), std::end(kListKeys), key) == std::end(kListKeys)) return CallComboProc(m);
      WORD k = key;
      KeyDown(k, KeyboardShiftState());
      m.Result = 0;
      return;
    }
    case WM_SYSKEYDOWN:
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

void TXPPopupListBox::KeyDown(WORD& key, TShiftState shift) {
  if ((key == VK_RETURN || key == VK_ESCAPE) && !(shift & (ssShift | ssCtrl | ssAlt))) {
    const bool accept = key == VK_RETURN;
    key = 0;
    CloseUp(accept);
    return;
  }
  TCustomXPListBox::KeyDown(key, shift);
}

void TXPPopupListBox::Click() {
  TCustomXPListBox::Click();
  if (!combo_) return;
  ++combo_->changeLock_;
  combo_->SetTextW(Utf8ToWide(GetText()));
  --combo_->changeLock_;
  combo_->Change();
  combo_->DoSelect();
}

void TXPPopupListBox::ItemAdded() {
  if (!combo_) return;
  ++combo_->changeLock_;
  combo_->SetTextW(Utf8ToWide(GetText()));
  --combo_->changeLock_;
}

bool TXPPopupListBox::OverItems(TPoint p) const {
  return p.x >= 0 && p.y >= 0 && p.x < ItemsWidth() && p.y < ItemsHeight();
}

void TXPPopupListBox::ShowPopup(int x, int y) {
  if (!combo_) return;
  savedShowHint_ = combo_->ShowHint();
  savedParentShowHint_ = combo_->ParentShowHint();
  combo_->SetShowHint(false);
  SetParentFont(true);
  if (combo_->HotTrack()) Font()->SetStyle(Font()->Style() & ~fsUnderline);
  HandleNeeded();
  RecalcItemHeight();

  const int level = GetXPLookLevel();
  const int count = Count();
  int width = combo_->Width();
  if (combo_->AutoDropWidth) {
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, combo_->GetItemWidth(i));
    if (count > combo_->DropDownCount()) widest += XPColors().XPScrollButtonSize;
    widest += 2 * (GetSystemMetrics(SM_CXBORDER) + 2 + (level != 0 ? 1 : 0));
    width = std::max(std::min(widest, kXPComboMaxListWidth), combo_->Width());
  }
  const int frame = GetSystemMetrics(SM_CYBORDER) + (level != 0 ? 1 : 0);
  int height = 2 * frame + GetRowHeight(0) * std::max(1, std::min(count, combo_->DropDownCount()));
  if (HorizontalBar()->Visible()) height += HorizontalBar()->Height();

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoAtPoint(TPoint{x, y}, monitor);
  if (x + width > monitor.rcMonitor.right) x -= x + width - monitor.rcMonitor.right;
  if (y + height > monitor.rcMonitor.bottom) y -= y + height - monitor.rcMonitor.bottom;

  // The window lies on the desktop, so its bounds are screen coordinates.
  SetBounds(x, y, width, height);
  SetWindowPos(Handle(), HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetTopIndex(ItemIndex());
  SetVisible(true);
  ++notifyLock_;
  SetText(combo_->GetText());
  --notifyLock_;

  auto& popup = XPComboPopup();
  if (popup.open && popup.open != this) popup.open->CloseUp(false);
  popup.open = this;
  if (!popup.mouseHook)
    popup.mouseHook = SetWindowsHookExA(WH_MOUSE, &TXPPopupListBox::MouseHook, 0, GetCurrentThreadId());
  HookControlWndProc();
}

void TXPPopupListBox::CloseUp(bool accept) {
  UnhookControlWndProc();
  auto& popup = XPComboPopup();
  if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
  if (popup.open == this) {
    if (popup.mouseHook) UnhookWindowsHookEx(popup.mouseHook);
    popup = {};
  }
  if (HandleAllocated())
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetVisible(false);
  if (!combo_) return;
  combo_->SetDroppedDown(false);
  if (accept) {
    if (ItemIndex() >= 0) combo_->SetTextW(Utf8ToWide(GetText()));
    combo_->CreateEditCaret();
    if (combo_->Style() == csDropDown) combo_->SelectAll();
  } else {
    // The list follows what the text says.
    ++combo_->changeLock_;
    ++notifyLock_;
    SetItemIndex(Items()->IndexOf(combo_->GetText()));
    --notifyLock_;
    --combo_->changeLock_;
  }
  combo_->SetShowHint(savedShowHint_);
  combo_->SetParentShowHint(savedParentShowHint_);
}

LRESULT TXPPopupListBox::MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  auto& popup = XPComboPopup();
  const HHOOK hook = popup.mouseHook;
  TXPPopupListBox* list = popup.open;
  if (code < 0 || code == HC_NOREMOVE || !list || !lParam) return CallNextHookEx(hook, code, wParam, lParam);
  const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  const bool inside = list->HandleAllocated() && XPComboInWindow(list->Handle(), info->pt);
  switch (UINT(wParam)) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
      if (!inside) {
        TXPCustomComboBox* combo = list->combo_;
        list->CloseUp(false);
        if (combo) {
          combo->closedByComboClick_ = combo->HandleAllocated() && XPComboInWindow(combo->Handle(), info->pt);
          combo->suppressNextDrop_ = false;
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (!inside) return 0;
      break;
    default: break;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

void TXPPopupListBox::Dispatch(TMessage& m) {
  const TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  switch (m.Msg) {
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_MOVE:
    case WM_SIZE: {
      // The bounds follow the window's place in its own parent window (on
      // the desktop: the screen), not in the combo the class library knows
      // as its parent.
      if (!HandleAllocated()) return DefaultHandler(m);
      RECT r;
      GetWindowRect(Handle(), &r);
      POINT p{r.left, r.top};
      if (HWND parent = GetParent(Handle())) ::ScreenToClient(parent, &p);
      if (p.x != Left() || p.y != Top() || r.right - r.left != Width() || r.bottom - r.top != Height())
        TControl::SetBounds(p.x, p.y, r.right - r.left, r.bottom - r.top);
      if (m.Msg == WM_SIZE) {
        RecalcItemHeight();
        UpdateScrollBars();
      }
      DefaultHandler(m);
      return;
    }
    case WM_MOUSEMOVE:
      if (OverItems(p)) {
        const int i = ItemAtPos(p, false);
        if (i >= 0 && i < Count() && i != ItemIndex()) {
          SetSilentSelection();
          SetItemIndex(i);
        }
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (OverItems(p)) {
        const int i = ItemAtPos(p, false);
        if (i >= 0 && i < Count()) SetItemIndex(i);
      }
      return;
    case WM_LBUTTONUP:
      // A click on an item is a choice: its text goes into the combo.
      if (OverItems(p)) {
        if (ItemIndex() >= 0) Click();
        CloseUp(true);
      }
      return;
    case CM_WANTSPECIALKEY: m.Result = m.WParam == VK_RETURN || m.WParam == VK_ESCAPE; return;
    case CM_FONTCHANGED:
      TCustomXPListBox::Dispatch(m);
      if (HandleAllocated()) RecreateWnd();
      return;
    default: break;
  }
  TCustomXPListBox::Dispatch(m);
}

// ---- The combo box.
TXPCustomComboBox::TXPCustomComboBox(TComponent* owner) : TXPCustomButtonEdit(owner) {
  list_ = new TXPPopupListBox(this);
  list_->SetItemIndex(-1);
  list_->SetParent(this);
  // The strings compare without case until CaseSensitive is assigned.
  list_->Items()->CaseSensitive = false;
  button2_ = new TXPEditButton(this);
  button2_->SetLeft(Width());
  button2_->SetAlign(alRight);
  button2_->SetParent(this);
  button2_->OnClick = [this](TObject*) {
    if (OnButton2Click) OnButton2Click(button2_);
    else DoButton2Click();
  };
  UpdateButtonVisibility();
}

void TXPCustomComboBox::SetShowButton2(bool v) {
  if (v == showButton2_) return;
  showButton2_ = v;
  UpdateButtonVisibility();
  Invalidate();
}

void TXPCustomComboBox::UpdateButtonVisibility() {
  const bool show = CanShowButton(button2_, showButton2_);
  if (show != button2_->Visible()) {
    button2_->SetLeft(Width());
    button2_->SetVisible(show);
  }
  TXPCustomButtonEdit::UpdateButtonVisibility();
}

// Ctrl+Enter clicks the second button, shown or not.
void TXPCustomComboBox::ClickButton() { button2_->Click(); }

void TXPCustomComboBox::GetButtonRect(TRect& r) {
  TXPCustomButtonEdit::GetButtonRect(r);
  if (!showButton2_) return;
  const TRect second{button2_->Left(), button2_->Top(), button2_->Left() + button2_->Width(),
                     button2_->Top() + button2_->Height()};
  if (r.right <= r.left) r = second;
  else
    r = {std::min(r.left, second.left), std::min(r.top, second.top), std::max(r.right, second.right),
         std::max(r.bottom, second.bottom)};
}

void TXPCustomComboBox::GetTextRect(TRect& r) {
  TXPCustomButtonEdit::GetTextRect(r);
  if (showButton2_) r.right -= button2_->Width();
}

int TXPCustomComboBox::GetContentWidth() {
  return TXPCustomButtonEdit::GetContentWidth() + (button2_->Visible() ? button2_->Width() : 0);
}

TXPCustomComboBox::~TXPCustomComboBox() {
  if (droppedDown_) list_->CloseUp(false);
}

void TXPCustomComboBox::SetItemIndex(int v) {
  ++list_->notifyLock_;
  list_->SetItemIndex(v);
  --list_->notifyLock_;
  SetTextW(Utf8ToWide(list_->GetText()));
}

void TXPCustomComboBox::SetStyle(TXPComboBoxStyle v) {
  if (v == csSimple || v == csOwnerDrawVariable) v = csDropDown;
  if (v == style_) return;
  style_ = v;
  list_->SetStyle(v == csOwnerDrawFixed ? lbOwnerDrawFixed : lbStandard);
  if (ListStyle()) {
    SetItemIndex(Items()->IndexOf(GetText()));
    if (ItemIndex() < 0) SetTextW(u"");
  }
  Invalidate();
}

void TXPCustomComboBox::SetCaseSensitive(bool v) {
  if (v == caseSensitive_) return;
  caseSensitive_ = v;
  Items()->CaseSensitive = v;
}

void TXPCustomComboBox::DoDropDown() {
  if (OnDropDown) OnDropDown(this);
}
void TXPCustomComboBox::DoCloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}
void TXPCustomComboBox::DoSelect() {
  if (OnSelect) OnSelect(this);
}

void TXPCustomComboBox::SetDroppedDown(bool v) {
  HotTrackChanged(false);
  if (suppressNextDrop_) {
    suppressNextDrop_ = false;
    v = false;
  }
  if (v == droppedDown_) return;
  droppedDown_ = v;
  if (v) {
    DoDropDown();
    if (CanFocus()) SetFocus();
    // The combo's (0, Height) on the screen: under the whole control.
    RECT window;
    GetWindowRect(Handle(), &window);
    TPoint at{window.left, window.top + Height()};
    if (GetXPLookLevel() == 0) at = {at.x - GetSystemMetrics(SM_CXEDGE), at.y - GetSystemMetrics(SM_CYEDGE)};
    list_->ShowPopup(at.x, at.y);
  } else {
    list_->CloseUp(false);
    list_->SetTabStop(false);
    if (CanFocus()) SetFocus();
  }
  Invalidate();
  if (!v) DoCloseUp();
}

void TXPCustomComboBox::DropDownRequest() {
  if ((ComponentState() & csLoading) || ReadOnly()) return;
  if (closedByComboClick_) {
    closedByComboClick_ = false;
    suppressNextDrop_ = true;
  }
  SetDroppedDown(true);
}

void TXPCustomComboBox::ButtonClick() { DropDownRequest(); }

void TXPCustomComboBox::Click() {
  TXPCustomButtonEdit::Click();
  if (ListStyle()) DropDownRequest();
}

void TXPCustomComboBox::DblClick() {
  if (style_ == csDropDown) TXPCustomButtonEdit::DblClick();
}

int TXPCustomComboBox::GetItemWidth(int i) {
  if (i < 0 || i >= Items()->Count() || !HandleAllocated() || Items()->Strings(i).empty()) return 0;
  const std::u16string text = Utf8ToWide(Items()->Strings(i));
  HDC dc = Canvas()->Handle();
  Canvas()->Font()->Assign(Font());
  SelectObject(dc, Canvas()->Font()->Handle());
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.data(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return int(r.right - r.left);
}

// ---- Keys.
void TXPCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
  if (ReadOnly()) {
    static constexpr WORD kReadOnlyKeys[] = {VK_END, VK_HOME, VK_LEFT, VK_RIGHT, VK_INSERT};
    if (style_ == csDropDown &&
        std::find(std::begin(kReadOnlyKeys), std::end(kReadOnlyKeys), key) != std::end(kReadOnlyKeys))
      TXPCustomButtonEdit::KeyDown(key, shift);
    else key = 0;
    return;
  }
  const bool alt = shift & ssAlt;
  if (style_ == csDropDown) {
    TXPCustomButtonEdit::KeyDown(key, shift);
    if ((key == VK_UP || key == VK_DOWN) && alt) return Button()->Click();
    if (key == VK_UP) SetItemIndex(std::max(ItemIndex() - 1, 0)), SelectAll();
    else if (key == VK_DOWN) SetItemIndex(ItemIndex() + 1), SelectAll();
    return;
  }
  switch (key) {
    case VK_END: SetItemIndex(Items()->Count() - 1); break;
    case VK_HOME: SetItemIndex(0); break;
    case VK_LEFT: SetItemIndex(std::max(ItemIndex() - 1, 0)); break;
    case VK_RIGHT: SetItemIndex(ItemIndex() + 1); break;
    case VK_UP:
    case VK_DOWN:
      if (alt) Button()->Click();
      else SetItemIndex(key == VK_UP ? std::max(ItemIndex() - 1, 0) : ItemIndex() + 1);
      break;
    default: break;
  }
}

bool TXPCustomComboBox::SelectItem(const std::string& s) {
  if (s.empty()) {
    SetItemIndex(-1);
    Change();
    return false;
  }
  int start = ItemIndex();
  if (start == 0 && GetText() != Items()->Strings(0)) start = -1;
  const int found = list_->FindItemByPrefix(s, false, start);
  if (found < 0) return false;
  const bool differs = found != ItemIndex();
  SetItemIndex(found);
  if (ListStyle()) filter_ = s;
  if (style_ == csDropDown) {
    const std::string item = Items()->Strings(found);
    const std::u16string typed = Utf8ToWide(s), rest = Utf8ToWide(item.substr(std::min(s.size(), item.size())));
    SetTextW(typed + rest);
    SetSelStart(int(typed.size()));
    SetSelLength(int(rest.size()));
  }
  if (differs) Click();
  return true;
}

void TXPCustomComboBox::KeyPress(char& key) {
  if (ReadOnly()) {
    key = 0;
    return;
  }
  if (!AutoComplete) return TXPCustomButtonEdit::KeyPress(key);
  ++keyLock_;
  TXPCustomButtonEdit::KeyPress(key);
  --keyLock_;
  if (key == 0) return;
  const DWORD now = GetTickCount();
  if (ListStyle()) {
    if (now - lastKeyTime_ >= AutoCompleteDelay) filter_.clear();
  } else {
    filter_ = GetText();
  }
  lastKeyTime_ = now;
  const std::u16string text = GetTextW();
  if (style_ != csDropDownList && SelStart() + SelLength() < int(text.size())) return ProcessChar(key);
  if (key == '\b') {
    if (SelLength() > 0) {
      const int at = SelStart();
      const std::u16string kept = text.substr(0, size_t(at)) + text.substr(size_t(at + SelLength()));
      SetItemIndex(-1);
      SetTextW(kept);
      SetSelStart(at);
      SetSelLength(0);
    } else if (ListStyle() || text.empty()) {
      while (!filter_.empty() && (uint8_t(filter_.back()) & 0xC0) == 0x80) filter_.pop_back();
      if (!filter_.empty()) filter_.pop_back();
    } else {
      ++changeLock_;
      const int at = std::max(0, SelStart() - 1);
      const std::u16string kept = text.substr(0, size_t(at)) + text.substr(size_t(SelStart() + SelLength()));
      SetItemIndex(-1);
      SetTextW(kept);
      SetSelStart(at);
      SetSelLength(0);
      filter_ = GetText();
      --changeLock_;
      Change();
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
  const std::string candidate =
      (SelLength() > 0 ? WideToUtf8(filterW.substr(0, size_t(std::min<int>(SelStart(), int(filterW.size())))))
                       : filter_) +
      key;
  if (SelectItem(candidate)) key = 0;
  else if (style_ == csDropDownList) key = 0;
  else ProcessChar(key);
}

void TXPCustomComboBox::Wheel(TMessage& m) {
  if (ReadOnly()) return TXPCustomButtonEdit::Dispatch(m);
  if (droppedDown_) {
    list_->Perform(m.Msg, m.WParam, m.LParam);
    m.Result = 1;
    return;
  }
  const int delta = int(int16_t(HIWORD(m.WParam)));
  if (delta > 0) SetItemIndex(std::max(ItemIndex() - 1, 0));
  else if (delta < 0) SetItemIndex(ItemIndex() + 1);
  if (style_ == csDropDown) SelectAll();
  m.Result = 1;
}

// ---- Text and list in step.
void TXPCustomComboBox::SetText(const std::string& value) {
  if (style_ == csDropDownList) return SetItemIndex(Items()->IndexOf(value));
  TXPCustomButtonEdit::SetText(value);
  if (changeLock_ == 0 && textSyncLock_ == 0) {
    ++textSyncLock_;
    ++list_->notifyLock_;
    list_->SetItemIndex(Items()->IndexOf(GetText()));
    --list_->notifyLock_;
    --textSyncLock_;
  }
}

void TXPCustomComboBox::Clear() {
  TXPCustomButtonEdit::Clear();
  Items()->Clear();
}

void TXPCustomComboBox::PasteFromClipboard() {
  SetItemIndex(-1);
  TXPCustomButtonEdit::PasteFromClipboard();
}

void TXPCustomComboBox::SelectAll() {
  if (style_ == csDropDown) TXPCustomButtonEdit::SelectAll();
}
void TXPCustomComboBox::MoveCaret(int p) { TXPCustomButtonEdit::MoveCaret(style_ == csDropDownList ? 0 : p); }
void TXPCustomComboBox::CreateEditCaret() {
  if (style_ == csDropDown) TXPCustomButtonEdit::CreateEditCaret();
}
void TXPCustomComboBox::DestroyEditCaret() {
  if (style_ == csDropDown) TXPCustomButtonEdit::DestroyEditCaret();
}
void TXPCustomComboBox::UpdateCursor() {
  if (style_ == csDropDown) TXPCustomButtonEdit::UpdateCursor();
}
void TXPCustomComboBox::HotTrackChanged(bool hot) {
  if (!droppedDown_) TXPCustomButtonEdit::HotTrackChanged(hot);
}

// ---- Painting.
void TXPCustomComboBox::DrawEditText(const TRect& r, TColor backColor, TColor borderColor, TColor selTextColor,
                                     TColor selBackColor, TColor textColor) {
  if (!ListStyle() || !Focused() || droppedDown_)
    return TXPCustomButtonEdit::DrawEditText(r, backColor, borderColor, selTextColor, selBackColor, textColor);
  TRect grown = r;
  grown.bottom += 2;
  if (Transparent())
    TXPCustomButtonEdit::DrawEditText(grown, backColor, borderColor, selTextColor, selBackColor, textColor);
  else
    TXPCustomButtonEdit::DrawEditText(grown, XPColors().XPSelectionColor, borderColor, XPColors().XPSelectionTextColor,
                                      XPColors().XPSelectionColor, XPColors().XPSelectionTextColor);
  const RECT focus{grown.left - 1, grown.top - 1, grown.right + 1, grown.bottom + 1};
  SetTextColor(Canvas()->Handle(), 0);
  SetBkColor(Canvas()->Handle(), 0xFFFFFF);
  DrawFocusRect(Canvas()->Handle(), &focus);
}

void TXPCustomComboBox::DrawButtonFace(TXPEditButton* button) {
  if (GetXPLookLevel() != 2 || button == button2_) return TXPCustomButtonEdit::DrawButtonFace(button);
  // The theme's drop-down part carries its own arrow.
  TCanvas* c = button->Canvas();
  const TRect r{0, 0, button->Width(), button->Height()};
  c->Brush()->SetColor(Enabled() ? Color() : XPColors().XPDisabledColor);
  c->FillRect(r);
  ThemeServices().DrawElement(
      c->Handle(),
      TThemeServices::GetElementDetails(TThemedElement::teComboBox, CP_DROPDOWNBUTTON, button->GetButtonStateIndex()),
      r);
}

void TXPCustomComboBox::DrawButtonGlyph(TXPEditButton* button, const TRect& r) {
  if (GetXPLookLevel() == 2 && button != button2_) return;
  glyphOf_ = button;
  TXPCustomButtonEdit::DrawButtonGlyph(button, r);
  glyphOf_ = nullptr;
}

void TXPCustomComboBox::CreateWnd() {
  TXPCustomButtonEdit::CreateWnd();
  int width = XPColors().XPScrollButtonSize;
  if (GetXPLookLevel() == 2) {
    SIZE size{};
    if (ThemeServices().GetPartSize(TThemeServices::GetElementDetails(TThemedElement::teScrollBar, 1, 1), TS_TRUE,
                                    size) &&
        size.cx > 0)
      width = int(size.cx);
  }
  Button()->SetWidth(width);
  button2_->SetWidth(width);
}

// ---- Messages.
void TXPCustomComboBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEWHEEL: return Wheel(m);
    case CM_WANTSPECIALKEY:
      if (droppedDown_ && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
        m.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      TXPCustomButtonEdit::Dispatch(m);
      if (droppedDown_) list_->CloseUp(false);
      if (ListStyle()) Invalidate();
      return;
    case WM_SETFOCUS:
      TXPCustomButtonEdit::Dispatch(m);
      if (ListStyle()) Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      if (droppedDown_) list_->CloseUp(false);
      TXPCustomButtonEdit::Dispatch(m);
      button2_->SetEnabled(Button()->Enabled());
      return;
    default: break;
  }
  TXPCustomButtonEdit::Dispatch(m);
}

// ---- Forms and scripts.
namespace {
TXPCustomComboBox* XPComboAs(TPersistent* p) { return dynamic_cast<TXPCustomComboBox*>(p); }
}  // namespace

void RegisterXPComboFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPComboBox", [](TComponent* owner) { return new TXPComboBox(owner); });
  using P = TPersistent*;
  using R = TReader&;
  RegisterPropertyTable(
      {IsInstanceOf<TXPCustomComboBox>,
       {{"DropDownCount", [](P p, R r) { XPComboAs(p)->SetDropDownCount(r.ReadInteger()); }},
        {"AutoComplete", [](P p, R r) { XPComboAs(p)->AutoComplete = r.ReadBoolean(); }},
        {"AutoDropDown", [](P p, R r) { XPComboAs(p)->AutoDropDown = r.ReadBoolean(); }},
        {"ShowButton2", [](P p, R r) { XPComboAs(p)->SetShowButton2(r.ReadBoolean()); }},
        {"ItemIndex", [](P p, R r) { XPComboAs(p)->SetItemIndex(r.ReadInteger()); }}},
       {{"ItemIndex", [](P p) { return IntToStr(XPComboAs(p)->ItemIndex()); }},
        {"DroppedDown", [](P p) -> std::string { return XPComboAs(p)->DroppedDown() ? "True" : "False"; }},
        {"ListItemIndex", [](P p) { return IntToStr(XPComboAs(p)->PopupList()->ItemIndex()); }}}});
}
