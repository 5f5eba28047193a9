#pragma once
// A trace of messages in and out, for tests: posted, retrieved, sent (with
// the answer). Off by default; switching it on starts an empty trace.
#include <string>
#include <vector>
#include "WinTypes.h"

WINAPI_EXPORT void SetMessageTrace(bool on);
// The lines so far, e.g. "send 0x10004 WM_PAINT 0 0" and "done 0x10004 WM_PAINT = 0"; taking clears them.
WINAPI_EXPORT std::vector<std::string> TakeMessageTrace();
// Windows' name of a message id ("WM_PAINT"), or its number in hex.
WINAPI_EXPORT std::string MessageName(UINT message);
