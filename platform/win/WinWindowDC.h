#pragma once
// The seam between the window manager and GDI. The window manager knows where
// each window lies and what of it is visible or invalid; GDI owns the pixels:
// one surface per top-level window, as large as its window rectangle.
#include <vector>

#include "WinTypes.h"

struct TWindowDCTarget {
  HWND topLevel = 0;          // whose surface is drawn on
  LONG surfaceWidth = 0;      // the top-level window's size; the surface
  LONG surfaceHeight = 0;     // is (re)made at this size, keeping pixels
  POINT origin{0, 0};         // the DC's (0,0) in surface pixels
  std::vector<RECT> visible;  // drawable area in surface pixels (a union);
                              // empty draws nothing
};

// A device context that draws onto the target (GetDC, GetWindowDC, BeginPaint).
WINAPI_EXPORT HDC WinGdi_CreateWindowDC(HWND window, const TWindowDCTarget& target);
// Ends a DC made above (ReleaseDC, EndPaint); 1 when it was one.
WINAPI_EXPORT int WinGdi_DeleteWindowDC(HDC dc);
// The window whose DC this is; 0 for memory DCs and unknown handles (WindowFromDC).
WINAPI_EXPORT HWND WinGdi_WindowOfDC(HDC dc);
// Forgets a top-level window's surface when the window is destroyed.
WINAPI_EXPORT void WinGdi_DropWindowSurface(HWND topLevel);
// Writes a part of a top-level window's surface (surface pixels) as a PNG file;
// false when there is no such surface or the file failed.
WINAPI_EXPORT bool WinGdi_WriteSurfacePng(HWND topLevel, const RECT& part, const char* path);

// Regions cross the seam as disjoint rectangles (InvalidateRgn, GetUpdateRgn):
// the rectangles of a region, and a region set to the union of rectangles.
WINAPI_EXPORT std::vector<RECT> WinGdi_RegionRects(HRGN region);
WINAPI_EXPORT bool WinGdi_SetRegionRects(HRGN region, const std::vector<RECT>& rects);
// Writes a bitmap's pixels as a PNG file.
WINAPI_EXPORT bool WinGdi_WriteBitmapPng(HBITMAP bitmap, const char* path);
