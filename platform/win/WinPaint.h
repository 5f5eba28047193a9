#pragma once
// Painting: update regions, WM_PAINT, BeginPaint/EndPaint and window DCs.
// A window's update region is the union of what was invalidated since it last
// painted; WM_PAINT comes once for it, when nothing else is waiting.
#include <vector>
#include "WinUser.h"

WINAPI_EXPORT BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
WINAPI_EXPORT BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
WINAPI_EXPORT BOOL ValidateRect(HWND window, const RECT* rect);
WINAPI_EXPORT BOOL ValidateRgn(HWND window, HRGN region);
WINAPI_EXPORT BOOL UpdateWindow(HWND window);
WINAPI_EXPORT BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
WINAPI_EXPORT BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Copies the update region into an existing region (client coordinates).
WINAPI_EXPORT int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// The update region as disjoint rectangles, client coordinates.
WINAPI_EXPORT std::vector<RECT> GetUpdateRects(HWND window);

WINAPI_EXPORT HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
WINAPI_EXPORT BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Client-area DC (children clipped with WS_CLIPCHILDREN) and whole-window DC.
WINAPI_EXPORT HDC GetDC(HWND window);
WINAPI_EXPORT HDC GetWindowDC(HWND window);
WINAPI_EXPORT int ReleaseDC(HWND window, HDC dc);
// A DC as the flags ask: the whole window (DCX_WINDOW) or its client area,
// children and siblings clipped by the flags alone (by the window's style with
// DCX_USESTYLE), the region (screen coordinates) taken out of it or cut to it.
// Every DC here comes from the cache; DCX_CACHE is accepted as such.
// DCX_LOCKWINDOWUPDATE draws even in a window that LockWindowUpdate locked.
constexpr DWORD DCX_WINDOW = 0x1, DCX_CACHE = 0x2, DCX_CLIPCHILDREN = 0x8, DCX_CLIPSIBLINGS = 0x10,
                DCX_EXCLUDERGN = 0x40, DCX_INTERSECTRGN = 0x80, DCX_LOCKWINDOWUPDATE = 0x400, DCX_USESTYLE = 0x10000;
WINAPI_EXPORT HDC GetDCEx(HWND window, HRGN region, DWORD flags);
// Locks one window at a time: DCs of it and its children draw nothing and
// BeginPaint paints nothing until the lock is lifted (a null window), which
// invalidates the window whole, with its frame and children. A second lock
// while one holds is refused.
WINAPI_EXPORT BOOL LockWindowUpdate(HWND window);
WINAPI_EXPORT HWND WindowFromDC(HDC dc);

// Paints what is pending (WM_PAINT for every window with an update region, in
// tree order) and writes the window with its children as a PNG file, cut from
// its top-level window's surface. False for unknown or hidden windows.
WINAPI_EXPORT bool WriteWindowPng(HWND window, const char* path);
