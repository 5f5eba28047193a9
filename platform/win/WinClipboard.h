#pragma once
// Global memory blocks and the clipboard (one per process here). CF_TEXT and
// CF_UNICODETEXT are made from each other on request; formats registered by
// name take ids from 0xC000, shared with registered window messages.
#include "WinUser.h"

using HGLOBAL = HANDLE;
constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GHND = 0x0042;
WINAPI_EXPORT HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
WINAPI_EXPORT HGLOBAL GlobalFree(HGLOBAL memory);
WINAPI_EXPORT void* GlobalLock(HGLOBAL memory);
WINAPI_EXPORT BOOL GlobalUnlock(HGLOBAL memory);
WINAPI_EXPORT size_t GlobalSize(HGLOBAL memory);

WINAPI_EXPORT UINT RegisterClipboardFormatA(const char* name);
WINAPI_EXPORT BOOL OpenClipboard(HWND owner);
WINAPI_EXPORT BOOL CloseClipboard();
WINAPI_EXPORT BOOL EmptyClipboard();
// The clipboard owns the block from then on.
WINAPI_EXPORT HANDLE SetClipboardData(UINT format, HANDLE data);
WINAPI_EXPORT HANDLE GetClipboardData(UINT format);
WINAPI_EXPORT BOOL IsClipboardFormatAvailable(UINT format);
WINAPI_EXPORT UINT EnumClipboardFormats(UINT format);
WINAPI_EXPORT int CountClipboardFormats();
WINAPI_EXPORT HWND GetClipboardOwner();
