/*
 * Queues, retrieves and delivers window messages, and runs modal loops on top of that. Posted
 * messages wait in the queue of the thread that made the window, while sent ones go straight to
 * the window procedure through Deliver. GetMessageA and PeekMessageA share RetrieveHooked, which
 * runs the message hook and records the last message taken for GetMessageTime and GetMessagePos.
 * Dispatching is a separate step that the pumping code must take after retrieval.
 */
#include "WinMessages.h"
#include <deque>
#include <map>
#include "WinClock.h"
#include "WinConsole.h"
#include "WinInput.h"
#include "WinWindowState.h"
#include "WinWindows.h"
#include "WinX11.h"

namespace {
struct TThreadQueue {
  std::deque<MSG> posted;
  // Quit is a flag, not a queued message, so matching posted messages are retrieved before
  // WM_QUIT.
  bool quit = false;
  int quitCode = 0;
  MSG last{};
};

struct TQueueState {
  std::map<std::thread::id, TThreadQueue> queues;
  std::map<std::string, UINT> registered;  // upper-cased names
  UINT nextRegistered = 0xC000;
};

TQueueState& State() {
  static TQueueState s;
  return s;
}

// The first use by a thread creates its queue. Map references stay valid when other threads'
// queues are added, so callers may hold on to the result.
TThreadQueue& OwnQueue() { return State().queues[std::this_thread::get_id()]; }

// Posted messages go to the queue of the thread that made the window.
TThreadQueue* QueueOf(HWND window) {
  if (!window) return &OwnQueue();
  TWnd* w = FindWnd(window);
  return w ? &State().queues[w->thread] : nullptr;
}

// Stamps the time and pointer position at creation, so a posted message carries those of its
// posting, not of its retrieval.
MSG Make(HWND h, UINT m, WPARAM w, LPARAM l) {
  POINT p;
  GetCursorPos(&p);
  return {h, m, w, l, GetTickCount(), p};
}

// Scans from the oldest message and steps over those the filter rejects, which keep their places.
// Without remove the match stays queued and the next peek finds it again.
bool TakePosted(TThreadQueue& q, MSG& out, HWND window, UINT lo, UINT hi, bool remove) {
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!MessageMatches(it->hwnd, it->message, window, lo, hi)) continue;
    out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  return false;
}

// One pass over the stages; true with a message, false when nothing is there now.
bool Retrieve(MSG& msg, HWND window, UINT lo, UINT hi, bool remove) {
  // A signal's handlers get their turn wherever the thread pumps.
  DispatchConsoleEvents();
  TThreadQueue& q = OwnQueue();
  for (;;) {
    if (TakePosted(q, msg, window, lo, hi, remove)) return true;
    // WM_QUIT is matched as a message without a window, so a filter on one window leaves the quit
    // pending.
    if (q.quit && MessageMatches(0, WM_QUIT, window, lo, hi)) {
      msg = Make(0, WM_QUIT, WPARAM(q.quitCode), 0);
      if (remove) q.quit = false;
      return true;
    }
    if (InputNext(msg, window, lo, hi, remove)) return true;
    // PaintNext is given no remove flag; DispatchMessageA is what clears the window's update
    // region after WM_PAINT.
    if (PaintNext(msg, window, lo, hi)) return true;
    if (TimerNext(msg, window, lo, hi, remove)) return true;
    // Reached only when every stage is empty. A clock step or new display input restarts the
    // search from the posted messages, so the order of stages holds for whatever it brought.
    if (!ClockStep() && !TakeDisplayInput(false)) return false;
  }
}

bool RetrieveHooked(MSG* out, HWND window, UINT lo, UINT hi, UINT flags) {
  MSG m;
  if (!Retrieve(m, window, lo, hi, flags & PM_REMOVE)) return false;
  // The message hook may look at and change the message before anyone else.
  if (HasHooks(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, flags & PM_REMOVE, LPARAM(&m));
  // Recorded after the hook, so the time and position are those of the message as the hook left
  // it. A mere peek leaves the record alone.
  if (flags & PM_REMOVE) OwnQueue().last = m;
  if (TraceOn()) TraceLine("get", m.hwnd, m.message, m.wParam, m.lParam);
  if (out) *out = m;
  return true;
}
}  // namespace

// A null window accepts messages for any window, and HWND(-1) only those without one. The range is
// off when lo and hi are both 0; with lo 5 and hi 0 nothing matches.
bool MessageMatches(HWND msgWindow, UINT message, HWND window, UINT lo, UINT hi) {
  if (window == HWND(-1)) {
    if (msgWindow) return false;
  } else if (window && msgWindow != window) return false;
  if ((lo || hi) && (message < lo || message > hi)) return false;
  return true;
}

void QueueForgetWindow(HWND window) {
  // Messages for a gone window are dropped, as the window can no longer take them.
  for (auto& [id, q] : State().queues) std::erase_if(q.posted, [window](const MSG& m) { return m.hwnd == window; });
}

// Goes ahead of everything already posted to the calling thread and keeps the time and point the
// message already has.
void QueuePushFront(const MSG& msg) { OwnQueue().posted.push_front(msg); }

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TThreadQueue* q = QueueOf(window);
  if (!q) return 0;
  q->posted.push_back(Make(window, message, wParam, lParam));
  if (TraceOn()) TraceLine("post", window, message, wParam, lParam);
  return 1;
}

BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam) {
  if (thread != GetCurrentThreadId()) return 0;
  return PostMessageA(0, message, wParam, lParam);
}

// Repeated calls before retrieval yield a single WM_QUIT with the latest code.
void PostQuitMessage(int code) {
  OwnQueue().quit = true;
  OwnQueue().quitCode = code;
}

// Calls the procedure without the send hooks, which is why dispatched messages do not reach them.
// The window record is not touched after the call, since the procedure may destroy its window.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWnd* w = FindWnd(window);
  if (!w || !w->proc) return 0;
  if (TraceOn()) TraceLine("send", window, message, wParam, lParam);
  LRESULT r = w->proc(window, message, wParam, lParam);
  if (TraceOn()) TraceResult(window, message, r);
  return r;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWnd* w = FindWnd(window);
  if (!w || !w->proc) return 0;
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT c{lParam, wParam, message, window};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 0, LPARAM(&c));
    // The hook may change the message and its parameters but not the target. Deliver looks the
    // window up again, in case the hook destroyed it.
    wParam = c.wParam, lParam = c.lParam, message = c.message;
  }
  LRESULT r = Deliver(window, message, wParam, lParam);
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT c{r, lParam, wParam, message, window};
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 0, LPARAM(&c));
  }
  return r;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT lo, UINT hi, UINT remove) {
  return RetrieveHooked(msg, window, lo, hi, remove) ? 1 : 0;
}

// Returns 0 for WM_QUIT, 1 for other messages and -1 when the display has no input to give, so
// callers must not treat every nonzero result as a message.
BOOL GetMessageA(MSG* msg, HWND window, UINT lo, UINT hi) {
  MSG m;
  while (!RetrieveHooked(&m, window, lo, hi, PM_REMOVE))
    if (!TakeDisplayInput(true)) return -1;
  if (msg) *msg = m;
  return m.message == WM_QUIT ? 0 : 1;
}

BOOL WaitMessage() {
  MSG m;
  return PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE);
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  // A timer message with a callback in lParam goes to that callback instead of the window
  // procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  LRESULT r = Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that ignores WM_PAINT would be asked for ever: its update region goes.
  if (msg->message == WM_PAINT)
    if (TWnd* w = FindWnd(msg->hwnd)) {
      w->update.Clear();
      w->erase = w->frame = w->internalPaint = false;
    }
  return r;
}

DWORD GetQueueLength() { return DWORD(OwnQueue().posted.size()); }
DWORD GetMessageTime() { return OwnQueue().last.time; }
DWORD GetMessagePos() {
  POINT p = OwnQueue().last.pt;
  // Only the low 16 bits of each coordinate survive, x in the low word: (-1, 5) packs to
  // 0x0005FFFF.
  return DWORD(MAKELPARAM(p.x, p.y));
}

// Setting the lowest bit keeps the id from ever being 0: a hash of 6 becomes 7.
DWORD GetCurrentThreadId() { return DWORD(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7FFFFFFF) | 1; }

UINT RegisterWindowMessageA(const char* name) {
  if (!name || !*name) return 0;
  std::string key = name;
  for (char& c : key) c = char(std::toupper((unsigned char)c));
  auto& s = State();
  // An existing entry is left as it is, so a name in any letter case keeps its first number. The
  // first new name gets 0xC000, the next 0xC001.
  auto [it, added] = s.registered.try_emplace(key, s.nextRegistered);
  if (added) ++s.nextRegistered;
  return it->second;
}

namespace {
TInputProvider& InputProvider() {
  static TInputProvider p;
  return p;
}
}  // namespace

TInputProvider SetInputProvider(TInputProvider provider) {
  TInputProvider old = std::move(InputProvider());
  InputProvider() = std::move(provider);
  return old;
}

// False without a provider, and then failure is left untouched.
bool RequestMoreInput(const std::string& waiting, bool displayCanAnswer, std::string* failure) {
  return InputProvider() && InputProvider()(waiting, displayCanAnswer, failure);
}

// Returns 1 once done reports true, 0 on WM_QUIT and -1 when input has run out. done is asked
// before each message, so a condition already met pumps nothing; with a null done only the other
// two results end the loop.
int RunModalLoop(HWND window, TModalDone done, void* context, std::string* error) {
  MSG m;
  while (!done || !done(context)) {
    if (!PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      char name[256] = "", cls[256] = "";
      GetWindowTextA(window, name, sizeof name);
      GetClassNameA(window, cls, sizeof cls);
      const std::string waiting = std::string("window \"") + name + "\" (class " + cls + ")";
      std::string failure;
      if (RequestMoreInput(waiting, true, &failure)) continue;  // the script's next line
      if (TakeDisplayInput(true)) continue;                      // a person at the display answers
      if (error)
        *error = !failure.empty() ? failure
                                  : "the modal loop of " + waiting + " is idle and the scripted input has run out";
      return -1;
    }
    if (m.message == WM_QUIT) {
      // Retrieval has cleared the quit flag, so it is raised again for the enclosing loop;
      // otherwise only this loop would end.
      PostQuitMessage(int(m.wParam));
      return 0;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 1;
}
