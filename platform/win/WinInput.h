#pragma once
// Input: focus and activation, mouse capture, key state, cursors (ids), mouse
// tracking. Scripted input (WinInject.h) becomes messages here, when the
// thread pumps: hit testing through WM_NCHITTEST, WM_SETCURSOR,
// WM_MOUSEACTIVATE, then the mouse or key message for the window under the
// point, the capture, or the focus.
#include "WinUser.h"

WINAPI_EXPORT HWND SetFocus(HWND window);
WINAPI_EXPORT HWND GetFocus();
WINAPI_EXPORT HWND SetActiveWindow(HWND window);
WINAPI_EXPORT HWND GetActiveWindow();
WINAPI_EXPORT HWND GetForegroundWindow();
WINAPI_EXPORT BOOL SetForegroundWindow(HWND window);

WINAPI_EXPORT HWND SetCapture(HWND window);
WINAPI_EXPORT BOOL ReleaseCapture();
WINAPI_EXPORT HWND GetCapture();

// High bit: down; low bit: toggled. The asynchronous state changes as input
// happens, GetKeyState's as its messages are taken from the queue.
WINAPI_EXPORT short GetAsyncKeyState(int virtualKey);
WINAPI_EXPORT BOOL GetKeyboardState(BYTE* state);

// Cursors are their ids (IDC_ARROW ...); LoadCursor answers the id.
WINAPI_EXPORT HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
WINAPI_EXPORT HCURSOR SetCursor(HCURSOR cursor);
WINAPI_EXPORT HCURSOR GetCursor();
WINAPI_EXPORT int ShowCursor(BOOL show);
WINAPI_EXPORT BOOL GetCursorPos(POINT* point);
// Moves the pointer as input would: a mouse move comes next.
WINAPI_EXPORT BOOL SetCursorPos(int x, int y);

// WM_MOUSELEAVE / WM_NCMOUSELEAVE and WM_MOUSEHOVER, once per request.
WINAPI_EXPORT BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
// Context-help mode (SC_CONTEXTHELP): the next button press anywhere goes to
// no window; instead the window under it is sent WM_HELP (HELPINFO_WINDOW, its
// id and handle, the point on the screen) and its release is dropped.
// Escape or another window's SC_CONTEXTHELP ends the mode without help.
WINAPI_EXPORT void EnterContextHelpMode(HWND window);
WINAPI_EXPORT HWND ContextHelpModeWindow();
