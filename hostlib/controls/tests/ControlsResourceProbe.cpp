// A deliverable-like module linking the control library, for the resource
// tests: it looks the library's artwork up through its own module handle.
#include "Graphics.h"
#include "ResourceStreams.h"
#include "WindowDC.h"
#include "XPControls.h"

extern "C" WINAPI_EXPORT HMODULE ControlsProbeModule() { return HInstance(); }
extern "C" WINAPI_EXPORT int ControlsProbeBitmapWidth(const char* name) {
  try {
    TBitmap b;
    b.LoadFromResourceName(HInstance(), name);
    return b.Width();
  } catch (const Exception&) {
    return -1;
  }
}
// The module's own control units, as its load set them up.
extern "C" WINAPI_EXPORT HWND ControlsProbeMessageWindow() { return XPMessageWindow(); }
extern "C" WINAPI_EXPORT int ControlsProbeWindowDCHooked() {
  return WindowDCHook().Address == VclGetWindowDCEntry() ? 1 : 0;
}
