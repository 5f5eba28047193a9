#pragma once
// The thread's message queue. Posted messages wait until someone pumps
// (PeekMessage or GetMessage, then DispatchMessage); retrieval takes, in
// Windows' order, posted messages, WM_QUIT, input (scripted through the
// injection interface), WM_PAINT and WM_TIMER. Time passes, on the virtual
// clock, only by scripted steps and only when nothing else is waiting. A
// plug-in pumping inside a long call thereby runs what the host posted.
#include <functional>
#include <string>
#include "WinTypes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// A message-only window with its procedure and one user-data word.
WINAPI_EXPORT HWND AllocateHWnd(WNDPROC proc, LPARAM userData = 0);
WINAPI_EXPORT BOOL DestroyWindow(HWND window);
WINAPI_EXPORT BOOL IsWindow(HWND window);
WINAPI_EXPORT LPARAM GetWindowUserData(HWND window);
// A zero window posts a thread message.
WINAPI_EXPORT BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT void PostQuitMessage(int exitCode);
// Calls the window procedure at once (through the call-window-procedure hooks).
WINAPI_EXPORT LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Filters: a zero window takes every window, (HWND)-1 thread messages only;
// min = max = 0 takes every message.
WINAPI_EXPORT BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// 1 for a message, 0 for WM_QUIT, -1 when nothing can come any more: the
// queue is empty and the scripted input has run out (nothing here blocks).
WINAPI_EXPORT BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// True when a message is waiting or scripted input can still make one.
WINAPI_EXPORT BOOL WaitMessage();
WINAPI_EXPORT LRESULT DispatchMessageA(const MSG* msg);
// Posts WM_CHAR (WM_SYSCHAR) for a key-down that makes a character, US layout.
WINAPI_EXPORT BOOL TranslateMessage(const MSG* msg);
WINAPI_EXPORT LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Number of messages waiting (for idle checks and tests).
WINAPI_EXPORT DWORD GetQueueLength();
WINAPI_EXPORT DWORD GetMessageTime();
WINAPI_EXPORT DWORD GetMessagePos();
WINAPI_EXPORT DWORD GetCurrentThreadId();
// Message ids from 0xC000 up, one per name (ignoring case), shared with the
// clipboard's registered formats.
WINAPI_EXPORT UINT RegisterWindowMessageA(const char* name);

// More input for something modal that waits (a modal loop, a common dialog):
// the host's script runs its next line. `waiting` names what waits, as in
// 'window "Settings" (class TForm)'; displayCanAnswer says a person at the
// display could go on instead. True when the provider did something (look
// again), false when it has nothing more, with the failure it reported.
using TInputProvider =
    std::function<bool(const std::string& waiting, bool displayCanAnswer, std::string* failure)>;
// Null removes it; the previous provider is answered (a nested script's host restores it).
WINAPI_EXPORT TInputProvider SetInputProvider(TInputProvider provider);
// Asks the provider; false without one.
WINAPI_EXPORT bool RequestMoreInput(const std::string& waiting, bool displayCanAnswer, std::string* failure);

// A dialog-style modal loop: pumps until done(context) answers true (1), or
// WM_QUIT arrives (0; the quit is posted again for the outer loop). When the
// loop falls idle it asks the input provider, then a display, for more; with
// none it ends with -1 and an error naming its window, never waiting.
using TModalDone = bool (*)(void* context);
WINAPI_EXPORT int RunModalLoop(HWND window, TModalDone done, void* context, std::string* error);
