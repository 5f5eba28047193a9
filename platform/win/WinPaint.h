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
WINAPI_EXPORT HWND WindowFromDC(HDC dc);

// Paints what is pending (WM_PAINT for every window with an update region, in
// tree order) and writes the window with its children as a PNG file, cut from
// its top-level window's surface. False for unknown or hidden windows.
WINAPI_EXPORT bool WriteWindowPng(HWND window, const char* path);
