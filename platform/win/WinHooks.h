#pragma once
// Hooks: chains per kind, the newest called first; each hook passes on with
// CallNextHookEx. Thread hooks (the thread's id) and global ones (0) share a
// chain: there is one thread of input here.
// Message hooks see a retrieved message before anyone dispatches it; the
// call-window-procedure hooks see sent messages before (and after) the
// procedure; mouse and keyboard hooks may throw input away by answering
// non-zero; the low-level ones see scripted input as it is taken.
#include "WinUser.h"

WINAPI_EXPORT HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
WINAPI_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook);
WINAPI_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Writing the process's own memory, code included: the pages are made
// writable for the copy and get their protection back. False (nothing
// written) where the range is not mapped or cannot be made writable.
WINAPI_EXPORT HANDLE GetCurrentProcess();
WINAPI_EXPORT BOOL WriteProcessMemory(HANDLE process, void* address, const void* data, size_t size, size_t* written);
WINAPI_EXPORT BOOL ReadProcessMemory(HANDLE process, const void* address, void* data, size_t size, size_t* read);
WINAPI_EXPORT BOOL FlushInstructionCache(HANDLE process, const void* address, size_t size);
