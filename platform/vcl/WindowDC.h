#pragma once
// This module's own entry for GetWindowDC. The class library is linked into
// every module as its own copy; its code asks for window DCs through this
// entry, which stays a real function of at least 5 bytes at an aligned
// address, so a module can patch it with a code hook (a jump at its start)
// and see every such call made by its own copy.
#include "WinTypes.h"

HDC VclGetWindowDC(HWND window);
// The entry's first byte, for the code hook.
void* VclGetWindowDCEntry();
