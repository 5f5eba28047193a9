#pragma once
// Showing the top-level windows on a real display (halvard --show). Headless
// is the default and needs nothing of X: the display side is a library of
// its own (libplatform_winx11.so beside this one), loaded only when asked for.
// It hears of every finished paint and feeds the display's input into the
// queue through the same path scripted input takes.
#include <string>
#include "WinTypes.h"

struct TDisplayHooks {
  // A top-level window's surface changed (EndPaint, ReleaseDC).
  void (*SurfacePainted)(HWND topLevel);
  // The queue is idle: take the display's input, waiting for some when
  // asked to, at most waitMilliseconds (when the next timer is due); true
  // when input was queued or the wait ended.
  bool (*TakeInput)(bool wait, int waitMilliseconds);
};
// Whether a top-level window shows as a popup: unmanaged, at its own place,
// never taking the display's focus. Windows with a caption never do; others
// do when they are WS_POPUP, tool windows, WS_EX_NOACTIVATE, children
// floating on the desktop, or shown without activation (and not active since).
WINAPI_EXPORT bool ShowsAsPopup(HWND topLevel);
// Null detaches.
WINAPI_EXPORT void SetDisplayHooks(const TDisplayHooks* hooks);
// Loads the display library and opens $DISPLAY; false with the reason when
// there is no display or the library is missing.
WINAPI_EXPORT bool ShowOnDisplay(std::string* error);

// The window manager's calls into the hooks.
void NotifySurfacePainted(HWND topLevel);
bool TakeDisplayInput(bool wait);
