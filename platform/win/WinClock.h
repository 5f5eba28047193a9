#pragma once
// The clock. Tests switch to a virtual clock that moves only when told.
#include <cstdint>
#include "WinTypes.h"

WINAPI_EXPORT DWORD GetTickCount();
WINAPI_EXPORT uint64_t GetTickCount64();
WINAPI_EXPORT BOOL QueryPerformanceCounter(int64_t* count);
WINAPI_EXPORT BOOL QueryPerformanceFrequency(int64_t* frequency);
WINAPI_EXPORT void UseVirtualClock(bool on, uint64_t startMilliseconds = 0);
WINAPI_EXPORT bool VirtualClockOn();
// Time passes at once: on the virtual clock it moves on; on the real one it
// jumps ahead by as much and keeps running from there (a host script's wait).
WINAPI_EXPORT void AdvanceVirtualClock(uint64_t milliseconds);
// While held, the real clock moves only by the jumps ahead: a scripted span of
// time (a button held for 850 ms) lasts as long however slowly the machine
// runs its timers. Released, it runs on from where it stood.
WINAPI_EXPORT void HoldRealClock(bool held);
// Waits: on the virtual clock the time moves on at once; otherwise it sleeps.
WINAPI_EXPORT void Sleep(DWORD milliseconds);
