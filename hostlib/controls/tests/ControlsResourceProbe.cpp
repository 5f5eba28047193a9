// A deliverable-like module linking the control library, for the resource
// tests: it looks the library's artwork up through its own module handle.
#include "Graphics.h"
#include "ResourceStreams.h"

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
