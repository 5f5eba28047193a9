// A command waiting in the host's queue, as the host stand-in's "queue"
// posts it: it runs only when someone dispatches the queue. With the clock
// virtual, a test decides when run time has passed.
#pragma once

#include <functional>
#include <utility>

#include "WinClock.h"
#include "WinMessages.h"

class TQueuedHostCommand {
public:
  explicit TQueuedHostCommand(std::function<void()> command)
      : Command(std::move(command)), Window(AllocateHWnd(&Proc, reinterpret_cast<LPARAM>(this))) {
    PostMessageA(Window, kMessage, 0, 0);
  }
  ~TQueuedHostCommand() { DestroyWindow(Window); }  // drops it when it never ran
  TQueuedHostCommand(const TQueuedHostCommand&) = delete;
  TQueuedHostCommand& operator=(const TQueuedHostCommand&) = delete;
  int Runs = 0;

private:
  static constexpr UINT kMessage = WM_USER + 1;
  static LRESULT Proc(HWND window, UINT message, WPARAM, LPARAM) {
    auto* self = reinterpret_cast<TQueuedHostCommand*>(GetWindowUserData(window));
    if (message == kMessage && self) {
      ++self->Runs;
      self->Command();
    }
    return 0;
  }
  std::function<void()> Command;
  HWND Window;
};

// The platform clock, virtual and standing at 0 for the scope's life.
struct TVirtualClockScope {
  TVirtualClockScope() { UseVirtualClock(true, 0); }
  ~TVirtualClockScope() { UseVirtualClock(false); }
};
