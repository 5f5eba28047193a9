#pragma once
// Timers on the thread's clock: WM_TIMER comes when a timer is due and nothing
// else is waiting; one message however many periods passed, as Windows does.
// Scripted clock steps stop at every due time, so each period is seen.
#include "WinUser.h"

constexpr UINT USER_TIMER_MINIMUM = 10;
// A zero window makes a thread timer with a new id.
WINAPI_EXPORT uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC proc);
WINAPI_EXPORT BOOL KillTimer(HWND window, uintptr_t id);
