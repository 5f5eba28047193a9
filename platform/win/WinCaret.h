#pragma once
// The caret: one per thread, owned by a window, drawn by inverting its
// rectangle on the owner's client area. It does not blink, so pictures of a
// headless run do not depend on when they are taken.
#include "WinUser.h"

WINAPI_EXPORT BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
WINAPI_EXPORT BOOL DestroyCaret();
WINAPI_EXPORT BOOL SetCaretPos(int x, int y);
WINAPI_EXPORT BOOL GetCaretPos(POINT* point);
// Counted: a new caret is hidden until shown once more than it was hidden.
WINAPI_EXPORT BOOL ShowCaret(HWND window);
WINAPI_EXPORT BOOL HideCaret(HWND window);
WINAPI_EXPORT BOOL SetCaretBlinkTime(UINT milliseconds);
// Whether the caret is on screen now, and where (client coordinates of its owner).
WINAPI_EXPORT bool CaretVisible(RECT* rect);

void CaretForgetWindow(HWND window);
