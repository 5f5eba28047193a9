#pragma once
// The input method, as far as an edit needs it: one context per window,
// made on first ask, holding the last composition result, the composition
// window and font the edit sets. A test injects a finished composition;
// the default handling then types it as characters of the ANSI page.
#include "WinGdi.h"
#include "WinUser.h"

using HIMC = HANDLE;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D, WM_IME_ENDCOMPOSITION = 0x010E, WM_IME_COMPOSITION = 0x010F,
               WM_IME_NOTIFY = 0x0282, WM_IME_CHAR = 0x0286;
constexpr DWORD GCS_COMPSTR = 0x0008, GCS_RESULTSTR = 0x0800;
constexpr WPARAM IMN_SETOPENSTATUS = 8, IMN_SETCOMPOSITIONWINDOW = 11;
constexpr DWORD CFS_DEFAULT = 0, CFS_POINT = 2;
constexpr LONG IMM_ERROR_NODATA = -1, IMM_ERROR_GENERAL = -2;

struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};

WINAPI_EXPORT HIMC ImmGetContext(HWND window);
WINAPI_EXPORT BOOL ImmReleaseContext(HWND window, HIMC context);
// GCS_RESULTSTR: the result's length in bytes; with a buffer, as much of it
// as fits. IMM_ERROR_NODATA when there is no result, IMM_ERROR_GENERAL for
// an unknown context or index.
WINAPI_EXPORT LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes);
WINAPI_EXPORT BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
WINAPI_EXPORT BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA* font);
// What an edit set last, for tests.
WINAPI_EXPORT bool ImeCompositionWindow(HWND window, COMPOSITIONFORM* form);
WINAPI_EXPORT bool ImeCompositionFont(HWND window, LOGFONTA* font);

// A finished composition for the focused window: WM_IME_COMPOSITION with
// GCS_RESULTSTR is posted to it.
WINAPI_EXPORT void InjectImeResult(const char16_t* text);
// The default handling of WM_IME_COMPOSITION: the result's characters,
// in the ANSI page, posted as WM_CHAR one byte each.
LRESULT ImeDefaultComposition(HWND window, LPARAM flags);
void ImeForgetWindow(HWND window);
