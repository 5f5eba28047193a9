// A module with embedded artwork, for the resource tests.
#include "WinTypes.h"

extern "C" WINAPI_EXPORT int ResourceProbeLoaded() { return 1; }
