#pragma once
// System metrics and parameters of a classic desktop at 96 dpi: one
// 1280 x 1024 screen.
#include "WinThemes.h"  // IsThemeActive, IsAppThemed
#include "WinUser.h"

struct NONCLIENTMETRICSA {
  UINT cbSize;
  int iBorderWidth, iScrollWidth, iScrollHeight, iCaptionWidth, iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth, iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth, iMenuHeight;
  LOGFONTA lfMenuFont, lfStatusFont, lfMessageFont;
  int iPaddedBorderWidth;  // absent from the older, shorter record
};

// Unknown indexes answer 0.
WINAPI_EXPORT int GetSystemMetrics(int index);
// The work area is the screen less a 30-pixel task bar at its bottom.
// Answers False for actions it does not know; settings are not written.
WINAPI_EXPORT BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);
WINAPI_EXPORT UINT GetDoubleClickTime();
WINAPI_EXPORT UINT GetCaretBlinkTime();
