#pragma once
// Windows-shaped basic types of the platform stand-in. Handles that were
// 32-bit there are pointer-sized here.
#include <cstdint>

#define WINAPI_EXPORT __attribute__((visibility("default")))

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HWND = uintptr_t;
using HKEY = uintptr_t;
using HMODULE = void*;
using HANDLE = void*;
using FARPROC = void*;

// GDI and user objects: opaque pointer-sized handles, 0 names nothing.
using HDC = uintptr_t;
using HGDIOBJ = uintptr_t;
using HBRUSH = uintptr_t;
using HPEN = uintptr_t;
using HFONT = uintptr_t;
using HBITMAP = uintptr_t;
using HRGN = uintptr_t;
using HICON = uintptr_t;
using HCURSOR = uintptr_t;
using HMENU = uintptr_t;
using HINSTANCE = HMODULE;
using COLORREF = DWORD;  // 0x00BBGGRR

struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
// Right and bottom edges are outside the rectangle.
struct RECT {
  LONG left, top, right, bottom;
};

// A font's description; the drawing layer makes fonts from it, the window
// side answers the system's fonts with it (non-client metrics).
constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

constexpr BOOL TRUE_ = 1;
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_FILES = 18;

// Modal results and message-box answers share their numbers.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDALL = 8,
              IDNOTOALL = 9, IDYESTOALL = 10;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
