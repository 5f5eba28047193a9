/*
 * Turns scripted raw events into window messages and holds the thread's focus, activation,
 * capture, cursor and key state. InputNext cooks a raw event only when no cooked message matches,
 * so hit testing and focus are judged by the state that handling the earlier messages left. A
 * clock span at the front of the script stops InputNext until ClockStep has used it up. Key state
 * is kept twice: one table changes as an event is cooked, the other as its message is taken. Many
 * steps send messages whose handlers can call back in here, hence the repeated checks that a
 * window still exists.
 */
#include "WinInput.h"
#include <cstdlib>
#include <deque>
#include "WinCaret.h"
#include "WinClock.h"
#include "WinIme.h"
#include "WinMetrics.h"
#include "WinWindowState.h"
#include "WinWindows.h"

namespace {
// Hit is kept because the WH_MOUSE hook reports it when the message is taken, long after the hit
// test.
struct TCooked {
  MSG Msg;
  LRESULT Hit = HTCLIENT;
  int Key = 0;  // the key or button whose thread state changes when taken
  bool Down = false;
};

struct TInputState {
  std::deque<TRawInput> script;
  std::deque<TCooked> cooked;
  HWND focus = 0, active = 0, capture = 0;
  BYTE keys[256] = {};   // as of the message being handled: 0x80 down, 0x01 toggled
  BYTE async[256] = {};  // as the input happened
  POINT cursorPos{0, 0};
  HCURSOR cursor = IDC_ARROW;
  int cursorCount = 0;
  // the last button press, for double clicks
  HWND clickWindow = 0;
  UINT clickMessage = 0;
  DWORD clickTime = 0;
  // Times of the two clocks cannot be compared, so a press of one kind never pairs with one of the
  // other.
  bool clickByDisplay = false;
  POINT clickPoint{0, 0};
  // TrackMouseEvent
  HWND track = 0;
  DWORD trackFlags = 0, hoverTime = 0;
  uint64_t hoverStart = 0;
  POINT hoverPoint{0, 0};
  bool appInactive = false;  // another application holds the activation
  HWND helpMode = 0;        // the window whose SC_CONTEXTHELP entered help mode
  int helpSwallowedUp = 0;  // the button whose release the help click leaves
};

TInputState& State() {
  static TInputState s;
  return s;
}

bool IsDown(int vk) { return State().async[vk & 0xFF] & 0x80; }

WPARAM MouseKeys() {
  WPARAM k = 0;
  if (IsDown(VK_LBUTTON)) k |= MK_LBUTTON;
  if (IsDown(VK_RBUTTON)) k |= MK_RBUTTON;
  if (IsDown(VK_MBUTTON)) k |= MK_MBUTTON;
  if (IsDown(VK_SHIFT)) k |= MK_SHIFT;
  if (IsDown(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

void Push(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT hit = HTCLIENT, int key = 0, bool down = false) {
  // Time and cursor place are those of the cooking, not of the later retrieval.
  State().cooked.push_back({{h, m, wp, lp, GetTickCount(), State().cursorPos}, hit, key, down});
}

// Each coordinate is packed into 16 bits. Under capture it can be negative (-5 becomes 0xFFFB), so
// readers must sign-extend it.
LPARAM ClientPoint(HWND h, POINT screen) {
  ScreenToClient(h, &screen);
  return MAKELPARAM(screen.x, screen.y);
}

// The toggle bit flips only when the key goes from up to down, so repeated downs leave it. From
// 0x00, press, release, press, release give 0x81, 0x01, 0x80, 0x00.
void SetKey(BYTE* table, int vk, bool down) {
  BYTE& k = table[vk & 0xFF];
  if (down && !(k & 0x80)) k ^= 0x01;
  k = BYTE((k & 0x01) | (down ? 0x80 : 0));
}

// A leave request is good for one message: it is cleared once posted and the window must ask
// again. With TME_NONCLIENT, being inside means any hit on the window other than HTCLIENT.
void CheckLeave(HWND target, LRESULT hit) {
  auto& s = State();
  if (!s.track || !(s.trackFlags & TME_LEAVE)) return;
  bool nonClient = s.trackFlags & TME_NONCLIENT;
  bool inside = target == s.track && (nonClient ? hit != HTCLIENT : hit == HTCLIENT);
  if (inside) return;
  Push(s.track, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
  s.trackFlags &= ~TME_LEAVE;
  if (!s.trackFlags) s.track = 0;
}

// Cursor place and button state are recorded first, so they hold even where a later step returns
// without a message. The activation comes before the press is queued, so the window is active by
// the time it handles the click.
void CookMouse(const TRawInput& e) {
  auto& s = State();
  s.cursorPos = e.Point;
  // Done before MouseKeys is read: a left press carries MK_LBUTTON, its release does not.
  if (e.Kind == TRawInput::Button) SetKey(s.async, e.Key, e.Down);
  // Small jitter does not restart the hover. With a width of 4, moves of up to 2 pixels from the
  // hover point are ignored.
  if (s.track && (s.trackFlags & TME_HOVER)) {
    int w = GetSystemMetrics(SM_CXDOUBLECLK);  // the hover rectangle is as wide as the double-click one
    if (std::abs(e.Point.x - s.hoverPoint.x) > w / 2 || std::abs(e.Point.y - s.hoverPoint.y) > w / 2)
      s.hoverStart = GetTickCount64(), s.hoverPoint = e.Point;
  }
  // The capturing window gets the mouse without a hit test, as client input, wherever the pointer
  // is. CheckLeave then finds it inside, so its client leave waits for the capture to end.
  HWND target = s.capture;
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(e.Point);
    hit = target ? SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(e.Point.x, e.Point.y)) : HTNOWHERE;
  }
  CheckLeave(target, hit);
  if (!target) return;
  UINT m = WM_MOUSEMOVE;
  if (e.Kind == TRawInput::Wheel) {
    // The wheel goes to the focus, not to the window under the pointer, and keeps screen
    // coordinates. The delta sits in the high word: -120 is stored as 0xFF88.
    HWND to = s.focus ? s.focus : target;
    Push(to, WM_MOUSEWHEEL, MouseKeys() | (WPARAM(WORD(short(e.Delta))) << 16), MAKELPARAM(e.Point.x, e.Point.y));
    return;
  }
  if (e.Kind == TRawInput::Button) {
    // The messages of each button run down, up, double click, three apart from the next button. A
    // right release is WM_LBUTTONDOWN + 3 + 1, which is WM_RBUTTONUP.
    int base = e.Key == VK_LBUTTON ? 0 : e.Key == VK_RBUTTON ? 3 : 6;
    m = WM_LBUTTONDOWN + UINT(base) + (e.Down ? 0 : 1);
  }
  // A disabled top-level window blocks its children too. WM_SETCURSOR still goes out, with HTERROR
  // as the hit, and its handler may destroy the target, hence the IsWindow check after it.
  bool enabled = IsWindowEnabled(target) && IsWindowEnabled(TopLevelOf(target) ? TopLevelOf(target) : target);
  if (!s.capture) SendMessageA(target, WM_SETCURSOR, target, MAKELPARAM(enabled ? int(hit) : int(HTERROR), int(m)));
  if (!enabled || !IsWindow(target)) return;  // a disabled window takes no mouse input
  if (e.Kind == TRawInput::Button && e.Down) {
    HWND top = TopLevelOf(target);
    // Asked only when the press falls in a top-level window that is not active. The two "eat"
    // answers end the press here, one after activating and one without.
    if (top && top != s.active) {
      LRESULT ma = SendMessageA(target, WM_MOUSEACTIVATE, top, MAKELPARAM(int(hit), int(m)));
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) SetActiveWindow(top);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !IsWindow(target)) return;
    }
  }
  bool client = s.capture || hit == HTCLIENT;
  if (e.Kind == TRawInput::Button && e.Down) {
    TWnd* w = FindWnd(target);
    int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // A person's clicks are timed by the display's clock, injected ones by ours.
    const bool byDisplay = e.DisplayTime != 0;
    const DWORD now = byDisplay ? e.DisplayTime : GetTickCount();
    // The same window and button, within the time and half the double-click size each way. The
    // unsigned difference survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    bool dbl = w && w->cls && (w->cls->style & CS_DBLCLKS) && s.clickWindow == target && s.clickMessage == m &&
               s.clickByDisplay == byDisplay && now - s.clickTime <= GetDoubleClickTime() &&
               std::abs(e.Point.x - s.clickPoint.x) <= dx && std::abs(e.Point.y - s.clickPoint.y) <= dy;
    dbl = dbl && client;
    // A double click clears the window, so a third quick press starts over as a single one. The
    // message is stored before 2 is added, to compare with the next plain press.
    s.clickWindow = dbl ? 0 : target, s.clickMessage = m, s.clickTime = now, s.clickPoint = e.Point;
    s.clickByDisplay = byDisplay;
    if (dbl) m += 2;
  }
  int key = e.Kind == TRawInput::Button ? e.Key : 0;
  // The release of a help click is dropped, or the window would see a button come up that never
  // went down. Neither half reaches the table GetKeyState reads.
  if (e.Kind == TRawInput::Button && s.helpSwallowedUp == e.Key && !e.Down) {
    s.helpSwallowedUp = 0;
    return;
  }
  if (e.Kind == TRawInput::Button && e.Down && s.helpMode) {
    // Left before WM_HELP is sent, so the handler may enter the mode again.
    s.helpMode = 0;
    s.helpSwallowedUp = e.Key;
    // Help is about the item under the pointer, even when another window holds the capture.
    HWND item = s.capture ? WindowFromPoint(e.Point) : target;
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(item), HANDLE(item), 0, e.Point};
    if (item) SendMessageA(item, WM_HELP, 0, LPARAM(&info));
    return;
  }
  // Client messages carry the key flags and client coordinates; non-client ones carry the hit code
  // and screen coordinates. The two ranges run in the same order, so shifting by the distance
  // between their move messages turns WM_LBUTTONDOWN into WM_NCLBUTTONDOWN.
  if (client) Push(target, m, MouseKeys(), ClientPoint(target, e.Point), hit, key, e.Down);
  else Push(target, m - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit), MAKELPARAM(e.Point.x, e.Point.y), hit, key, e.Down);
}

bool Extended(int vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_RCONTROL ||
         vk == VK_RMENU || vk == VK_DIVIDE;
}

void CookKey(const TRawInput& e) {
  auto& s = State();
  // Read before the table changes: it becomes bit 30, the key's previous state.
  bool wasDown = IsDown(e.Key);
  SetKey(s.async, e.Key, e.Down);
  HWND target = s.focus ? s.focus : s.active;
  if (!target) return;
  if (s.helpMode && e.Key == VK_ESCAPE) {  // the help mode takes its Escape
    if (e.Down) s.helpMode = 0;
    return;
  }
  bool alt = IsDown(VK_MENU), ctrl = IsDown(VK_CONTROL);
  // Ctrl with Alt types ordinary characters, so it is no system key. Alt's own release is named
  // because Alt already counts as up by then. Without a focus the active window gets system keys.
  bool sys = (alt && !ctrl) || e.Key == VK_MENU || e.Key == VK_F10 || !s.focus;
  UINT m = e.Down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // The low bits hold a repeat count of 1, bit 24 the extended key, 29 Alt, 30 the previous state,
  // 31 the release. A repeated A gives 0x40000001, its release 0xC0000001.
  LPARAM lp = 1 | (Extended(e.Key) ? 1 << 24 : 0) | (alt ? 1 << 29 : 0) | (wasDown ? 1 << 30 : 0) |
              (e.Down ? 0 : LPARAM(1u << 31));
  Push(target, m, WPARAM(e.Key), lp, HTCLIENT, e.Key, e.Down);
  // As on the platform, F1 is followed by its help message whoever takes the key.
  if (e.Down && e.Key == VK_F1) Push(target, WM_KEYF1, 0, 0);
}

// The low-level hooks see input as it is taken from the script; non-zero drops it.
bool LowLevelDrops(const TRawInput& e) {
  DWORD now = GetTickCount();
  if (e.Kind == TRawInput::KeyStroke && HasHooks(WH_KEYBOARD_LL)) {
    KBDLLHOOKSTRUCT k{DWORD(e.Key), 0, e.Down ? 0u : 0x80u, now, 0};
    return CallHooks(WH_KEYBOARD_LL, HC_ACTION, e.Down ? WM_KEYDOWN : WM_KEYUP, LPARAM(&k)) != 0;
  }
  if (e.Kind != TRawInput::KeyStroke && e.Kind != TRawInput::Character && e.Kind != TRawInput::Clock &&
      HasHooks(WH_MOUSE_LL)) {
    UINT m = e.Kind == TRawInput::Wheel  ? WM_MOUSEWHEEL
             : e.Kind == TRawInput::Move ? WM_MOUSEMOVE
             : e.Key == VK_LBUTTON       ? (e.Down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
             : e.Key == VK_RBUTTON       ? (e.Down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                         : (e.Down ? WM_MBUTTONDOWN : WM_MBUTTONUP);
    MSLLHOOKSTRUCT ms{e.Point, DWORD(e.Delta) << 16, 0, now, 0};
    return CallHooks(WH_MOUSE_LL, HC_ACTION, m, LPARAM(&ms)) != 0;
  }
  return false;
}

// The thread's windows hear that the application lost or regained the
// activation (lParam: the other side's thread, none here).
void TellActivateApp(bool active) { BroadcastSystemChange(WM_ACTIVATEAPP, active ? 1 : 0, 0, false); }

void DeactivateApp() {
  // The active window is cleared before the sends, so a handler asking for it gets 0. A second
  // call in a row does nothing, and the next activation through SetActiveWindow ends the state.
  auto& s = State();
  if (s.appInactive) return;
  HWND old = s.active;
  s.active = 0;
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, 0, 0);
    SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  s.appInactive = true;
  TellActivateApp(false);
  if (s.focus) SetFocus(0);
}

void Cook(const TRawInput& e) {
  // Dropped before cooking, so neither the cursor place nor the key state changes.
  if (LowLevelDrops(e)) return;
  switch (e.Kind) {
    case TRawInput::Move:
    case TRawInput::Button:
    case TRawInput::Wheel: CookMouse(e); break;
    case TRawInput::KeyStroke: CookKey(e); break;
    case TRawInput::Character:
      if (HWND t = State().focus ? State().focus : State().active) Push(t, WM_CHAR, e.Char, 1);
      break;
    // Not reached from InputNext, which stops at a clock event and leaves it to ClockStep.
    case TRawInput::Clock: break;
    case TRawInput::Deactivate: DeactivateApp(); break;
  }
}

bool IsMouse(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
// WM_CHAR lies inside the numeric range but is a character, not a stroke, so the keyboard hook
// must not see it.
bool IsKey(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSKEYUP && m != WM_CHAR && m != WM_SYSCHAR; }

// A hook that answers non-zero throws the message away.
bool HookDiscards(const TCooked& c, bool remove) {
  // A peeked message that stays queued is shown to the hook again when it is taken; the code tells
  // the two apart.
  int code = remove ? HC_ACTION : HC_NOREMOVE;
  if (IsMouse(c.Msg.message) && HasHooks(WH_MOUSE)) {
    MOUSEHOOKSTRUCT mh{c.Msg.pt, c.Msg.hwnd, UINT(c.Hit), 0};
    return CallHooks(WH_MOUSE, code, c.Msg.message, LPARAM(&mh)) != 0;
  }
  if (IsKey(c.Msg.message) && HasHooks(WH_KEYBOARD))
    return CallHooks(WH_KEYBOARD, code, c.Msg.wParam, c.Msg.lParam) != 0;
  return false;
}

// Losing a window that holds focus or activation moves them on.
void MoveFocusAndActivation(HWND h) {
  auto& s = State();
  // The focus may be on a descendant of the lost window. It goes to the parent of a child window,
  // and to none for a top-level one.
  if (s.focus && (s.focus == h || IsChild(h, s.focus))) {
    TWnd* w = FindWnd(h);
    SetFocus(w && (w->style & WS_CHILD) ? w->parent : 0);
  }
  if (s.active == h) {
    HWND next = 0;
    TWnd* w = FindWnd(h);
    // A visible owner comes first, then the first other top-level window that is visible and
    // enabled.
    if (w && w->owner && IsWindowVisible(w->owner)) next = w->owner;
    else
      for (HWND t : FindWnd(DesktopHandle())->children)
        if (t != h && IsWindowVisible(t) && IsWindowEnabled(t)) {
          next = t;
          break;
        }
    // SetActiveWindow tells the old window itself; with no successor the same messages are sent
    // here.
    if (next) SetActiveWindow(next);
    else {
      SendMessageA(h, WM_NCACTIVATE, 0, 0);
      SendMessageA(h, WM_ACTIVATE, WA_INACTIVE, 0);
      s.active = 0;
      if (s.focus) SetFocus(0);
    }
  }
}
}  // namespace

// ---- the queue's input stage ----
void InputScript(const TRawInput& e, bool front) {
  if (front) State().script.push_front(e);
  else State().script.push_back(e);
}
size_t InputScriptLength() { return State().script.size(); }
void InputScriptClear() {
  State().script.clear();
  HoldRealClock(false);  // a span cut short ends with it
}
bool InputPending() { return !State().script.empty() || !State().cooked.empty(); }

// The largest value stands for "no hover", so callers can compare or take the minimum without a
// special case.
uint64_t InputHoverDue() {
  auto& s = State();
  return s.track && (s.trackFlags & TME_HOVER) ? s.hoverStart + s.hoverTime : UINT64_MAX;
}

// False means that no cooked message matches and the script is empty or waits at a clock span.
// Messages outside the filter stay queued in their order.
bool InputNext(MSG& msg, HWND window, UINT lo, UINT hi, bool remove) {
  auto& s = State();
  if (InputHoverDue() <= GetTickCount64() && IsWindow(s.track)) {
    Push(s.track, WM_MOUSEHOVER, MouseKeys(), ClientPoint(s.track, s.cursorPos));
    // Like the leave, a hover is reported once per request.
    s.trackFlags &= ~TME_HOVER;
    if (!s.trackFlags) s.track = 0;
  }
  for (;;) {
    for (auto it = s.cooked.begin(); it != s.cooked.end(); ++it) {
      if (!MessageMatches(it->Msg.hwnd, it->Msg.message, window, lo, hi)) continue;
      TCooked c = *it;
      if (HookDiscards(c, remove)) {
        // Thrown away even on a peek. The key table still follows, since the key did move.
        s.cooked.erase(it);
        if (c.Key) SetKey(s.keys, c.Key, c.Down);
        break;
      }
      if (remove) {
        // Only taking a message changes this table, so GetKeyState answers for the message in hand
        // and a peek leaves it alone.
        s.cooked.erase(it);
        if (c.Key) SetKey(s.keys, c.Key, c.Down);
      }
      msg = c.Msg;
      return true;
    }
    // Events behind a clock span must not be cooked before its time has passed.
    if (s.script.empty() || s.script.front().Kind == TRawInput::Clock) return false;
    TRawInput e = s.script.front();
    // Removed before cooking: a handler run by Cook may pump messages and come back here, and
    // would otherwise cook the same event twice.
    s.script.pop_front();
    Cook(e);
  }
}

// Passes at most the time to the next timer or hover, so the caller can let it fire. A span of 300
// ms with a timer due in 100 steps by 100 and leaves 200 at the front of the script.
bool ClockStep() {
  auto& s = State();
  if (s.script.empty() || s.script.front().Kind != TRawInput::Clock) return false;
  TRawInput& e = s.script.front();
  // The span passes on the clock alone, whatever the timers it runs cost.
  HoldRealClock(true);
  uint64_t now = GetTickCount64(), next = std::min(TimersNextDue(), InputHoverDue());
  uint64_t step = e.Millis;
  // A due time already reached is no limit; subtracting it would wrap around.
  if (next > now && next - now < step) step = next - now;
  AdvanceVirtualClock(step);
  e.Millis -= step;
  if (!e.Millis) {
    s.script.pop_front();
    HoldRealClock(false);
  }
  return true;
}

void InputForgetWindow(HWND h) {
  auto& s = State();
  // Needs the window's record still in place: parent and owner are read from it to choose where
  // focus and activation go.
  MoveFocusAndActivation(h);
  if (s.capture == h) ReleaseCapture();
  if (s.track == h) s.track = 0, s.trackFlags = 0;
  if (s.clickWindow == h) s.clickWindow = 0;
  if (s.helpMode == h) s.helpMode = 0;
  // Comes after the steps that send messages, so input their handlers cook for this window is
  // removed too.
  std::erase_if(s.cooked, [h](const TCooked& c) { return c.Msg.hwnd == h; });
  CaretForgetWindow(h);
  ImeForgetWindow(h);
}

void InputWindowHidden(HWND h) { MoveFocusAndActivation(h); }

void InputWindowDisabled(HWND h) {
  auto& s = State();
  // The focus goes to no window, but activation stays. A capture inside the window is not taken
  // away here; its holder is sent WM_CANCELMODE.
  if (s.focus && (s.focus == h || IsChild(h, s.focus))) SetFocus(0);
  if (s.capture && (s.capture == h || IsChild(h, s.capture))) SendMessageA(s.capture, WM_CANCELMODE, 0, 0);
}

// ---- focus and activation ----
void EnterContextHelpMode(HWND h) { State().helpMode = IsWindow(h) ? h : 0; }
HWND ContextHelpModeWindow() { return State().helpMode; }

HWND GetFocus() { return State().focus; }
HWND GetActiveWindow() { return State().active; }
HWND GetForegroundWindow() { return State().active; }
BOOL SetForegroundWindow(HWND h) { return IsWindow(h) && (SetActiveWindow(h), 1); }

// The old window hears first, while it is still the active one; then the state changes, the new
// window is raised and hears last. A child stands for its root.
HWND SetActiveWindow(HWND h) {
  auto& s = State();
  HWND old = s.active;
  if (h) h = GetAncestor(h, GA_ROOT);
  if (h && !IsWindow(h)) return 0;
  // A child window floating on the desktop (a drop-down list) is never active.
  if (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) return 0;
  if (h == old) return old;
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, 0, LPARAM(h));
    SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(h));
  }
  s.active = h;
  if (TWnd* w = FindWnd(h)) w->shownInactive = false;
  if (h && s.appInactive) {
    s.appInactive = false;
    TellActivateApp(true);
    if (s.active != h) return old;  // a receiver moved the activation on
  }
  if (!h) {
    if (s.focus) SetFocus(0);
    return old;
  }
  // SWP_NOACTIVATE, because the activation is already under way here.
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(h, WM_NCACTIVATE, 1, LPARAM(old));
  // CookMouse records the button before it activates, so an activation by click is seen as one.
  bool click = IsDown(VK_LBUTTON) || IsDown(VK_RBUTTON) || IsDown(VK_MBUTTON);
  SendMessageA(h, WM_ACTIVATE, MAKELPARAM(click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(h)), LPARAM(old));
  return old;
}

// The root window is activated first, and its handlers may move the focus themselves. The focus is
// therefore compared and read again afterwards, so that WM_KILLFOCUS goes to its present holder.
HWND SetFocus(HWND h) {
  auto& s = State();
  HWND old = s.focus;
  if (h && !IsWindow(h)) return 0;
  if (h == old) return old;
  if (h) {
    HWND top = GetAncestor(h, GA_ROOT);
    if (top != s.active) SetActiveWindow(top);
    if (s.focus == h) return old;  // the activation focused it already
    old = s.focus;
  }
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, h, 0);
  // Handling WM_KILLFOCUS may have destroyed the new window; then nothing has the focus.
  s.focus = h && IsWindow(h) ? h : 0;
  if (s.focus) SendMessageA(s.focus, WM_SETFOCUS, old, 0);
  return old;
}

// ---- capture ----
HWND GetCapture() { return State().capture; }

HWND SetCapture(HWND h) {
  auto& s = State();
  HWND old = s.capture;
  if (h && !IsWindow(h)) return 0;
  // Changed before the loser is told, so GetCapture in its handler names the new holder. Setting
  // the same window again sends nothing.
  s.capture = h;
  if (old && old != h) SendMessageA(old, WM_CAPTURECHANGED, 0, LPARAM(h));
  return old;
}

BOOL ReleaseCapture() {
  auto& s = State();
  HWND old = s.capture;
  // Cleared first, so a handler that releases again finds nothing and no second message follows.
  s.capture = 0;
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

// ---- keys ----
short GetKeyState(int vk) {
  BYTE k = State().keys[vk & 0xFF];
  // Down sets the sign bit, so callers can test for a negative value; a key down and toggled gives
  // 0x8001.
  return short((k & 0x80 ? 0x8000 : 0) | (k & 0x01));
}
short GetAsyncKeyState(int vk) { return IsDown(vk) ? short(0x8000) : 0; }
BOOL GetKeyboardState(BYTE* out) {
  if (!out) return 0;
  for (int i = 0; i < 256; ++i) out[i] = State().keys[i];
  return 1;
}
void SetKeyDownForTest(int vk, bool down) {
  SetKey(State().keys, vk, down);
  SetKey(State().async, vk, down);
}

// ---- cursors ----
HCURSOR LoadCursorA(HINSTANCE, const char* name) {
  // The name is read as a number, one of the predefined cursor ids; outside their range the answer
  // is 0.
  uintptr_t id = uintptr_t(name);
  return id >= IDC_ARROW && id <= IDC_HELP ? HCURSOR(id) : 0;
}
HCURSOR SetCursor(HCURSOR c) {
  HCURSOR old = State().cursor;
  State().cursor = c;
  return old;
}
HCURSOR GetCursor() { return State().cursor; }
int ShowCursor(BOOL show) { return State().cursorCount += show ? 1 : -1; }
BOOL GetCursorPos(POINT* p) {
  if (!p) return 0;
  *p = State().cursorPos;
  return 1;
}
BOOL SetCursorPos(int x, int y) {
  // The position holds at once. The move goes to the front of the script, so windows hear of it
  // before the input already waiting.
  State().cursorPos = {x, y};
  TRawInput e;
  e.Kind = TRawInput::Move;
  e.Point = {x, y};
  InputScript(e, true);
  return 1;
}

// ---- tracking ----
BOOL TrackMouseEvent(TRACKMOUSEEVENT* t) {
  auto& s = State();
  if (!t || t->cbSize < sizeof(TRACKMOUSEEVENT)) return 0;
  if (t->dwFlags & TME_QUERY) {
    t->hwndTrack = s.track;
    t->dwFlags = s.trackFlags;
    t->dwHoverTime = s.hoverTime;
    return 1;
  }
  if (!IsWindow(t->hwndTrack)) return 0;
  DWORD kinds = t->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (t->dwFlags & TME_CANCEL) {
    // Only the kinds named are cancelled, and the rest keeps its non-client setting. When neither
    // hover nor leave remains, tracking ends.
    if (s.track == t->hwndTrack) s.trackFlags &= ~(kinds & ~TME_NONCLIENT);
    if (!(s.trackFlags & (TME_HOVER | TME_LEAVE))) s.track = 0, s.trackFlags = 0;
    return 1;
  }
  // One window is tracked at a time. Requests for the same window add up, so hover and leave may
  // be asked for separately.
  if (s.track != t->hwndTrack) s.trackFlags = 0;
  s.track = t->hwndTrack;
  s.trackFlags = (s.trackFlags & ~TME_NONCLIENT) | kinds;
  if (t->dwFlags & TME_HOVER) {
    UINT def = 400;
    SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &def, 0);
    s.hoverTime = t->dwHoverTime == HOVER_DEFAULT ? def : t->dwHoverTime;
    s.hoverStart = GetTickCount64();
    s.hoverPoint = s.cursorPos;
  }
  // Asked while the pointer is already elsewhere: the leave comes at once.
  HWND under = WindowFromPoint(s.cursorPos);
  LRESULT hit = under ? SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(s.cursorPos.x, s.cursorPos.y)) : HTNOWHERE;
  CheckLeave(under, hit);
  return 1;
}

// ---- translation, US layout ----
namespace {
struct TCharKey {
  int Vk;
  char Plain, Shifted;
};
constexpr TCharKey kCharKeys[] = {{VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
                                  {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
                                  {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
                                  {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
                                  {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
                                  {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},    {VK_TAB, '\t', '\t'},
                                  {VK_RETURN, '\r', '\r'},  {VK_BACK, '\b', '\b'},    {VK_ESCAPE, '\x1b', '\x1b'}};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Answers 0 where the key types nothing. Ctrl turns letters into 1 to 26 (Ctrl+C is 3), and Shift
// with Caps Lock on gives the small letter again.
int CharOf(int vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    return (shift != caps) ? vk : vk - 'A' + 'a';
  }
  if (ctrl) {
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    return vk == VK_ESCAPE || vk == VK_SPACE ? (vk == VK_SPACE ? ' ' : 0x1B) : 0;
  }
  // The table is indexed by the digit: Shift+2 reads its third entry, '@'.
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + vk - VK_NUMPAD0;
  for (const TCharKey& k : kCharKeys)
    if (k.Vk == vk) return shift ? k.Shifted : k.Plain;
  return 0;
}
}  // namespace

// The key (and whether Shift is needed) that types a character; false for
// characters the layout has no key for.
bool KeyForChar(char c, int& vk, bool& shift) {
  // Searches CharOf backwards, unshifted first for each key. The keypad is left out, so '5' finds
  // the digit row and '+' finds VK_OEM_PLUS with Shift.
  for (int v = 0; v < 256; ++v)
    for (int sh = 0; sh < 2; ++sh)
      if (v != VK_NUMPAD0 && !(v > VK_NUMPAD0 && v <= VK_DIVIDE) && CharOf(v, sh, false, false) == (unsigned char)c) {
        vk = v, shift = sh;
        return true;
      }
  // Return alone types '\r', so the search above does not find '\n'.
  if (c == '\n') return vk = VK_RETURN, shift = false, true;
  return false;
}

BOOL TranslateMessage(const MSG* m) {
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return 0;
  BYTE* k = State().keys;
  // Uses the state as of the message, not the async one: Shift may already be up again by the time
  // its letter is translated. Ctrl is ignored while Alt is down.
  bool shift = k[VK_SHIFT] & 0x80, ctrl = k[VK_CONTROL] & 0x80, alt = k[VK_MENU] & 0x80, caps = k[VK_CAPITAL] & 1;
  int c = CharOf(int(m->wParam), shift, ctrl && !alt, caps);
  if (!c) return 0;
  UINT out = m->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // Put in front, so the character comes ahead of messages already posted.
  QueuePushFront({m->hwnd, out, WPARAM(c), m->lParam, m->time, m->pt});
  return 1;
}

// ---- moving and sizing with the mouse ----
void RunSizeMoveLoop(HWND h, WPARAM cmd, POINT start) {
  TWnd* w = FindWnd(h);
  if (!w) return;
  bool move = (cmd & 0xFFF0) == SC_MOVE;
  // The low four bits of the command name the edge: SC_SIZE + 8 drags the bottom right corner.
  int edge = int(cmd & 0x0F);  // WMSZ_LEFT (1) .. WMSZ_BOTTOMRIGHT (8)
  RECT origin = w->rect;
  SetCapture(h);
  SendMessageA(h, WM_ENTERSIZEMOVE, 0, 0);
  MSG m;
  while (GetCapture() == h && GetMessageA(&m, 0, 0, 0) > 0) {
    if (m.message == WM_LBUTTONUP) break;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      SetWindowPos(h, 0, origin.left, origin.top, origin.right - origin.left, origin.bottom - origin.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    // Other messages are dispatched as usual, so timers and painting go on during the drag.
    if (m.message != WM_MOUSEMOVE || m.hwnd != h) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      continue;
    }
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    // The client origin moves with the window, so the distance is measured on the screen.
    ClientToScreen(h, &p);
    LONG dx = p.x - start.x, dy = p.y - start.y;
    RECT r = origin;
    if (move) r = RectOffset(r, dx, dy);
    else {
      if (edge == 1 || edge == 4 || edge == 7) r.left += dx;
      if (edge == 2 || edge == 5 || edge == 8) r.right += dx;
      if (edge == 3 || edge == 4 || edge == 5) r.top += dy;
      if (edge == 6 || edge == 7 || edge == 8) r.bottom += dy;
      int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
      bool fromLeft = edge == 1 || edge == 4 || edge == 7, fromTop = edge >= 3 && edge <= 5;
      // The side not being dragged stays put. With a minimum of 120 and the right edge at 200, a
      // left edge dragged to 150 goes back to 80.
      if (r.right - r.left < minW) {
        if (fromLeft) r.left = r.right - minW;
        else r.right = r.left + minW;
      }
      if (r.bottom - r.top < minH) {
        if (fromTop) r.top = r.bottom - minH;
        else r.bottom = r.top + minH;
      }
    }
    // The handler may change the rectangle, which is applied afterwards. For a move only its
    // position counts.
    SendMessageA(h, move ? WM_MOVING : WM_SIZING, move ? 0 : WPARAM(edge), LPARAM(&r));
    SetWindowPos(h, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
  }
  // After a lost capture another window may hold it, so it is released only if still ours.
  if (GetCapture() == h) ReleaseCapture();
  SendMessageA(h, WM_EXITSIZEMOVE, 0, 0);
}
