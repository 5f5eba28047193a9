/*
 * Keeps the timers of all threads in one list and makes WM_TIMER messages on demand. SetTimer adds
 * or replaces an entry, TimersNextDue tells a thread its earliest due time, and TimerNext builds a
 * message for the longest-overdue match. Entries are served only to the thread that created them.
 */
#include "WinTimers.h"
#include <vector>
#include "WinClock.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinWindowState.h"

namespace {
struct TTimer {
  HWND window;
  uintptr_t id;
  UINT elapse;
  TIMERPROC proc;
  uint64_t due;
  std::thread::id thread;
};
struct TTimerState {
  std::vector<TTimer> timers;
  uintptr_t nextThreadId = 1;
};
TTimerState& State() {
  static TTimerState s;
  return s;
}
}  // namespace

uintptr_t SetTimer(HWND h, uintptr_t id, UINT elapse, TIMERPROC proc) {
  if (h && !FindWnd(h)) return 0;
  auto& s = State();
  // The passed id is ignored, so a thread timer is added, not replaced.
  if (!h) id = 0x7FFF0000 + s.nextThreadId++;  // thread timers get ids of their own
  elapse = std::max(elapse, USER_TIMER_MINIMUM);
  uint64_t due = GetTickCount64() + elapse;
  for (TTimer& t : s.timers)
    if (t.window == h && t.id == id) {
      // Restarts the period but keeps the creating thread.
      t = {h, id, elapse, proc, due, t.thread};
      return h ? 1 : id;
    }
  s.timers.push_back({h, id, elapse, proc, due, std::this_thread::get_id()});
  return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, uintptr_t id) {
  return std::erase_if(State().timers, [&](const TTimer& t) { return t.window == h && t.id == id; }) ? 1 : 0;
}

void TimersForgetWindow(HWND h) {
  std::erase_if(State().timers, [h](const TTimer& t) { return t.window == h; });
}

uint64_t TimersNextDue() {
  uint64_t next = UINT64_MAX;
  for (const TTimer& t : State().timers)
    if (t.thread == std::this_thread::get_id()) next = std::min(next, t.due);
  return next;
}

bool TimerNext(MSG& msg, HWND window, UINT lo, UINT hi, bool remove) {
  uint64_t now = GetTickCount64();
  TTimer* best = nullptr;
  for (TTimer& t : State().timers)
    if (t.thread == std::this_thread::get_id() && t.due <= now && MessageMatches(t.window, WM_TIMER, window, lo, hi) &&
        (!best || t.due < best->due))
      best = &t;
  if (!best) return false;
  POINT p;
  GetCursorPos(&p);
  msg = {best->window, WM_TIMER, best->id, LPARAM(best->proc), DWORD(now), p};
  // Counts from now, so missed periods merge: a 100 ms timer due at 1000 and taken at 1350 is next
  // due at 1450. Peeking leaves it due.
  if (remove) best->due = now + best->elapse;
  return true;
}
