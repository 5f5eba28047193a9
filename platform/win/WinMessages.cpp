#include "WinMessages.h"
#include <deque>
#include <map>
#include "WinClock.h"

namespace {
struct Window {
  WNDPROC proc;
  LPARAM data;
};
struct QueueState {
  std::map<HWND, Window> windows;
  std::deque<MSG> queue;
  HWND next = 0x10000;
};
QueueState& State() {
  static QueueState s;
  return s;
}

bool Accepts(const MSG& m, HWND w, UINT lo, UINT hi) {
  if (w && m.hwnd != w) return false;
  if ((lo || hi) && (m.message < lo || m.message > hi)) return false;
  return true;
}
}  // namespace

HWND AllocateHWnd(WNDPROC proc, LPARAM userData) {
  HWND h = State().next++;
  State().windows[h] = {proc, userData};
  return h;
}

BOOL DestroyWindow(HWND window) {
  auto& s = State();
  if (!s.windows.erase(window)) return 0;
  // Messages for a gone window are dropped, as the window can no longer take them.
  std::erase_if(s.queue, [window](const MSG& m) { return m.hwnd == window; });
  return 1;
}

BOOL IsWindow(HWND window) { return State().windows.count(window) ? 1 : 0; }

LPARAM GetWindowUserData(HWND window) {
  auto it = State().windows.find(window);
  return it == State().windows.end() ? 0 : it->second.data;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsWindow(window)) return 0;
  State().queue.push_back({window, message, wParam, lParam, GetTickCount()});
  return 1;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = State().windows.find(window);
  if (it == State().windows.end() || !it->second.proc) return 0;
  return it->second.proc(window, message, wParam, lParam);
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT lo, UINT hi, UINT remove) {
  auto& q = State().queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Accepts(*it, window, lo, hi)) continue;
    if (msg) *msg = *it;
    if (remove & PM_REMOVE) q.erase(it);
    return 1;
  }
  return 0;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*) { return 0; }
LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }
DWORD GetQueueLength() { return DWORD(State().queue.size()); }
