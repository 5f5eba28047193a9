#pragma once
// GDI: device contexts, objects, drawing, blits and text, with Windows'
// numbers and integer pixel rules.
#include "WinTypes.h"

// A brush handle or a system colour index + 1, as Windows takes it.
WINAPI_EXPORT int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
WINAPI_EXPORT BOOL InvertRect(HDC dc, const RECT* rect);
WINAPI_EXPORT DWORD GetSysColor(int index);
WINAPI_EXPORT HBRUSH GetSysColorBrush(int index);
