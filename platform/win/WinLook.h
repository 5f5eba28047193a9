#pragma once
// The inputs from which the controls choose their look, set together: the
// reported version, visual styles and the host's look preference. The
// preference belongs to the host; it is kept here, process-wide, so that one
// call sets every input (the host answers its preference from it).
#include "WinTypes.h"

// 0: version 5.1, visual styles off (the classic look; as at start).
// 1: version 5.0, visual styles off, the host's look preference on.
// 2: version 5.1, visual styles on.
// The preference is on at start and stays on at every level. False, nothing
// changed, for another level.
WINAPI_EXPORT BOOL SetSystemLook(int level);
WINAPI_EXPORT void SetHostLookPreference(BOOL on);
WINAPI_EXPORT BOOL GetHostLookPreference();
