#pragma once
// Windows: classes, creation and destruction, the tree of parents, children
// and owners, z-order, showing, enabling, geometry, window longs, properties,
// text, the desktop and its one monitor.
#include <string>
#include "WinMessages.h"
#include "WinUser.h"

// A class name given as an atom (MAKEINTATOM) rather than a string.
inline const char* MAKEINTATOM(ATOM atom) { return reinterpret_cast<const char*>(uintptr_t(atom)); }

WINAPI_EXPORT ATOM RegisterClassA(const WNDCLASSA* cls);
WINAPI_EXPORT ATOM RegisterClassExA(const WNDCLASSEXA* cls);
WINAPI_EXPORT BOOL UnregisterClassA(const char* name, HINSTANCE instance);
WINAPI_EXPORT BOOL GetClassInfoA(HINSTANCE instance, const char* name, WNDCLASSA* cls);
WINAPI_EXPORT BOOL GetClassInfoExA(HINSTANCE instance, const char* name, WNDCLASSEXA* cls);
WINAPI_EXPORT int GetClassNameA(HWND window, char* name, int size);
WINAPI_EXPORT uintptr_t GetClassLongPtrA(HWND window, int index);
WINAPI_EXPORT uintptr_t SetClassLongPtrA(HWND window, int index, LONG_PTR value);

WINAPI_EXPORT HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                                   int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                   void* param);
inline HWND CreateWindowA(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

WINAPI_EXPORT HWND GetDesktopWindow();
WINAPI_EXPORT HWND GetParent(HWND window);
WINAPI_EXPORT HWND SetParent(HWND window, HWND parent);
WINAPI_EXPORT HWND GetAncestor(HWND window, UINT flags);
WINAPI_EXPORT HWND GetWindow(HWND window, UINT command);
WINAPI_EXPORT HWND GetTopWindow(HWND window);
WINAPI_EXPORT BOOL IsChild(HWND parent, HWND window);
WINAPI_EXPORT HWND FindWindowA(const char* className, const char* windowName);
WINAPI_EXPORT HWND GetDlgItem(HWND dialog, int id);
WINAPI_EXPORT int GetDlgCtrlID(HWND window);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
WINAPI_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data);

WINAPI_EXPORT BOOL ShowWindow(HWND window, int command);
WINAPI_EXPORT BOOL IsWindowVisible(HWND window);
WINAPI_EXPORT BOOL IsIconic(HWND window);
WINAPI_EXPORT BOOL IsZoomed(HWND window);
WINAPI_EXPORT BOOL EnableWindow(HWND window, BOOL enable);
WINAPI_EXPORT BOOL IsWindowEnabled(HWND window);
WINAPI_EXPORT BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
WINAPI_EXPORT BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
WINAPI_EXPORT BOOL BringWindowToTop(HWND window);

// Window rectangle in screen coordinates; client rectangle at (0,0).
WINAPI_EXPORT BOOL GetWindowRect(HWND window, RECT* rect);
// The window's shape, in window coordinates: painting and hit testing keep
// inside it. The window owns the region from then on (0 removes it); redraw
// repaints what changed. GetWindowRgn copies it into region and answers its
// kind, or ERROR when the window has none.
WINAPI_EXPORT int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
WINAPI_EXPORT int GetWindowRgn(HWND window, HRGN region);
// How often the default procedure took SC_CONTEXTHELP for the window (each
// time entering the help mode of WinInput.h).
WINAPI_EXPORT int ContextHelpRequests(HWND window);
WINAPI_EXPORT BOOL GetClientRect(HWND window, RECT* rect);
WINAPI_EXPORT BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
// Zero windows stand for the screen. Answers the offset (dy << 16 | dx).
WINAPI_EXPORT int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
WINAPI_EXPORT BOOL ScreenToClient(HWND window, POINT* point);
WINAPI_EXPORT BOOL ClientToScreen(HWND window, POINT* point);
// The deepest visible, enabled-or-not window under a screen point whose
// WM_NCHITTEST is not HTTRANSPARENT.
WINAPI_EXPORT HWND WindowFromPoint(POINT point);
WINAPI_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);

WINAPI_EXPORT LONG GetWindowLongA(HWND window, int index);
WINAPI_EXPORT LONG SetWindowLongA(HWND window, int index, LONG value);
WINAPI_EXPORT LONG_PTR GetWindowLongPtrA(HWND window, int index);
// GWLP_WNDPROC replaces the procedure (subclassing); the old one is answered.
WINAPI_EXPORT LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
WINAPI_EXPORT LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Property names may be atoms (MAKEINTATOM).
WINAPI_EXPORT BOOL SetPropA(HWND window, const char* name, HANDLE data);
WINAPI_EXPORT HANDLE GetPropA(HWND window, const char* name);
WINAPI_EXPORT HANDLE RemovePropA(HWND window, const char* name);

WINAPI_EXPORT BOOL SetWindowTextA(HWND window, const char* text);
WINAPI_EXPORT int GetWindowTextA(HWND window, char* text, int size);
WINAPI_EXPORT int GetWindowTextLengthA(HWND window);

// One monitor, the screen.
WINAPI_EXPORT HMONITOR MonitorFromPoint(POINT point, DWORD flags);
WINAPI_EXPORT HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
WINAPI_EXPORT HMONITOR MonitorFromWindow(HWND window, DWORD flags);
WINAPI_EXPORT BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

// Deferred positions: a batch of SetWindowPos calls gathered and applied
// together by EndDeferWindowPos. A position for a window that is not there
// ends the batch (it is freed) and answers 0.
struct TDeferredPositions;
using HDWP = TDeferredPositions*;
WINAPI_EXPORT HDWP BeginDeferWindowPos(int count);
WINAPI_EXPORT HDWP DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height,
                                  UINT flags);
WINAPI_EXPORT BOOL EndDeferWindowPos(HDWP batch);

// The system's window animation: the window shows (or with AW_HIDE hides)
// once the duration has passed on the clock; the sliding itself is not drawn.
constexpr DWORD AW_HOR_POSITIVE = 0x1, AW_HOR_NEGATIVE = 0x2, AW_VER_POSITIVE = 0x4, AW_VER_NEGATIVE = 0x8,
                AW_CENTER = 0x10, AW_HIDE = 0x10000, AW_ACTIVATE = 0x20000, AW_SLIDE = 0x40000, AW_BLEND = 0x80000;
WINAPI_EXPORT BOOL AnimateWindow(HWND window, DWORD milliseconds, DWORD flags);
