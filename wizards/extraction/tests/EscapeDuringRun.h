#pragma once
// Holds Escape down from inside the message loop once a condition holds, as
// a user pressing it while a computation polls. Each poll drains the queue up
// to its WM_QUIT; the message hook re-arms one check message and one WM_QUIT
// as that WM_QUIT leaves, so every poll sees exactly one check. Released when
// it goes.
#include <functional>

#include "Forms.h"
#include "WinHooks.h"
#include "WinMessages.h"
#include "WinSystem.h"

class TEscapeWhen {
public:
  explicit TEscapeWhen(std::function<bool()> when) : when_(std::move(when)) {
    active_ = this;
    hook_ = SetWindowsHookExA(WH_GETMESSAGE, &Rearm, 0, GetCurrentThreadId());
    Application().OnMessage = [this](MSG& msg, bool& handled) {
      if (msg.message != kCheck) return;
      handled = true;
      if (when_()) SetKeyDownForTest(VK_ESCAPE, true);
    };
    PostThreadMessageA(GetCurrentThreadId(), kCheck, 0, 0);
    PostQuitMessage(0);
  }
  ~TEscapeWhen() {
    UnhookWindowsHookEx(hook_);
    active_ = nullptr;
    Application().OnMessage = nullptr;
    SetKeyDownForTest(VK_ESCAPE, false);
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    }
  }

private:
  static constexpr UINT kCheck = WM_USER + 77;
  static LRESULT Rearm(int code, WPARAM removed, LPARAM message) {
    const MSG* m = reinterpret_cast<const MSG*>(message);
    if (active_ && code == HC_ACTION && removed && m->message == WM_QUIT) {
      PostThreadMessageA(GetCurrentThreadId(), kCheck, 0, 0);
      PostQuitMessage(0);
    }
    return CallNextHookEx(0, code, removed, message);
  }
  static inline TEscapeWhen* active_ = nullptr;
  HHOOK hook_ = 0;
  std::function<bool()> when_;
};
