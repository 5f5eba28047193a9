#pragma once
// Scripted input for tests and scripts. Each call queues events behind those
// already queued; they become messages only as the thread pumps, through the
// same queue, hit testing and hooks as real input. Points are in the client
// coordinates of the given window (a zero window: the screen).
#include <cstdint>
#include "WinUser.h"

WINAPI_EXPORT void InjectMouseMove(HWND window, int x, int y);
// Buttons are VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, at the pointer's place.
WINAPI_EXPORT void InjectButton(int button, bool down);
// A button of the display, with the display's time of it (milliseconds).
WINAPI_EXPORT void InjectDisplayButton(int button, bool down, DWORD displayTime);
// Move there, press, release.
WINAPI_EXPORT void InjectClick(HWND window, int x, int y, int button = VK_LBUTTON);
WINAPI_EXPORT void InjectWheel(HWND window, int x, int y, int delta);
WINAPI_EXPORT void InjectKey(int virtualKey, bool down);
// Modifiers are MK_SHIFT, MK_CONTROL and kInjectAlt: held around one stroke.
constexpr DWORD kInjectAlt = 0x10000;
WINAPI_EXPORT void InjectKeyStroke(int virtualKey, DWORD modifiers = 0);
// Keys of the US layout where there are any (Shift as needed), the bare
// character otherwise; "\n" is Return.
WINAPI_EXPORT void InjectText(const char* text);
// Another application takes the activation, as a person switching to it:
// the active window is deactivated, every top-level window hears
// WM_ACTIVATEAPP (FALSE) and the focus goes; the next activation of one of
// ours sends WM_ACTIVATEAPP (TRUE).
WINAPI_EXPORT void InjectDeactivateApp();
// Time passes on the virtual clock, by steps that stop at each due timer.
WINAPI_EXPORT void InjectAdvanceClock(uint64_t milliseconds);
// Events not yet taken by the queue.
WINAPI_EXPORT size_t InjectedPending();
WINAPI_EXPORT void ClearInjected();
