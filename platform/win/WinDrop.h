#pragma once
// File dropping, as far as a drop target needs it: a window registers
// (DragAcceptFiles, its WS_EX_ACCEPTFILES style) and is sent WM_DROPFILES
// with a drop it reads names from and finishes. A test injects a drop; it
// reaches a window only while that window accepts files.
#include <string>
#include <vector>
#include "WinUser.h"

using HDROP = HANDLE;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;

WINAPI_EXPORT void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of names; else the length of that name
// (without its terminator), copied into buffer as far as it fits.
WINAPI_EXPORT UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
WINAPI_EXPORT void DragFinish(HDROP drop);

// Posts WM_DROPFILES to the window when it accepts files; true when it did.
WINAPI_EXPORT bool InjectDropFiles(HWND window, const std::vector<std::string>& files);
// Drops posted and not yet finished, for tests.
WINAPI_EXPORT size_t PendingDrops();
