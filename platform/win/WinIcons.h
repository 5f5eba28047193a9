#pragma once
// Icons: a picture with its transparency, made from a colour bitmap and a
// mask, drawn at any size; and the icons a window carries (WM_SETICON).
#include "WinGdi.h"
#include "WinUser.h"

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot, yHotspot;
  HBITMAP hbmMask, hbmColor;
};
constexpr UINT WM_GETICON = 0x007F, WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0, ICON_BIG = 1, ICON_SMALL2 = 2;
constexpr UINT DI_MASK = 0x0001, DI_IMAGE = 0x0002, DI_NORMAL = 0x0003;

// The icon keeps copies of the bitmaps. A 32-bit colour bitmap with alpha
// keeps its alpha; otherwise set mask pixels are transparent.
WINAPI_EXPORT HICON CreateIconIndirect(const ICONINFO* info);
// Drawn at (x, y), cx x cy (0: the icon's own size), blended over the DC.
WINAPI_EXPORT BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background,
                              UINT flags);
WINAPI_EXPORT BOOL DestroyIcon(HICON icon);
// Copies of the icon's pictures, which the caller deletes: the colour as a
// 32-bit top-down DIB of straight (not premultiplied) pixels with their
// alpha, and a monochrome mask, white where the icon is clear.
WINAPI_EXPORT BOOL GetIconInfo(HICON icon, ICONINFO* info);
// The icon's size, for callers that draw it at its own size; false for unknown handles.
WINAPI_EXPORT BOOL GetIconSize(HICON icon, SIZE* size);

// The system's icons (LoadIconA with no module): ids as the platform numbers
// them. They are shared: the layer draws each once, and DestroyIcon leaves it.
constexpr uintptr_t IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_QUESTION = 32514, IDI_EXCLAMATION = 32515,
                    IDI_ASTERISK = 32516, IDI_ERROR = IDI_HAND, IDI_WARNING = IDI_EXCLAMATION,
                    IDI_INFORMATION = IDI_ASTERISK;
// With a module, its icon resource of that name as a new icon that the
// caller destroys; 0 for ids the layer does not draw and unknown names.
WINAPI_EXPORT HICON LoadIconA(HINSTANCE instance, const char* name);
// A new square icon of that size drawn pixel by pixel (straight-alpha
// 0xAARRGGBB), which the caller destroys; 0 when it cannot be made.
WINAPI_EXPORT HICON CreateDrawnIcon(int size, uint32_t (*pixel)(int x, int y));
