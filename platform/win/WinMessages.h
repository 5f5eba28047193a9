#pragma once
// The thread's message queue: windows are ids with a window procedure, posted
// messages wait until someone pumps (PeekMessage + DispatchMessage). A plug-in
// pumping inside a long call thereby runs what the host posted meanwhile.
#include "WinTypes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
};

// A message-only window with its procedure and one user-data word.
WINAPI_EXPORT HWND AllocateHWnd(WNDPROC proc, LPARAM userData = 0);
WINAPI_EXPORT BOOL DestroyWindow(HWND window);
WINAPI_EXPORT BOOL IsWindow(HWND window);
WINAPI_EXPORT LPARAM GetWindowUserData(HWND window);
WINAPI_EXPORT BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Filters: a zero window takes every window; min = max = 0 takes every message.
WINAPI_EXPORT BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
WINAPI_EXPORT LRESULT DispatchMessageA(const MSG* msg);
WINAPI_EXPORT BOOL TranslateMessage(const MSG* msg);
WINAPI_EXPORT LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Number of messages waiting (for idle checks and tests).
WINAPI_EXPORT DWORD GetQueueLength();
