#pragma once
// The floating-point control words (x87 and SSE): get and set, so a caller can
// mask exceptions for a run and restore its own state afterwards.
#include "WinTypes.h"

WINAPI_EXPORT unsigned Get8087CW();
WINAPI_EXPORT void Set8087CW(unsigned controlWord);
WINAPI_EXPORT unsigned GetMXCSR();
WINAPI_EXPORT void SetMXCSR(unsigned value);
