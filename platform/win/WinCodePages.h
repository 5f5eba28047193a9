#pragma once
// Code pages: the ANSI page is UTF-8 here (as the host's texts are), the
// OEM page is 437. No page has double-byte characters, so IsDBCSLeadByte
// answers false and the callers' double-byte paths stay idle.
#include "WinTypes.h"

constexpr UINT CP_ACP = 0, CP_OEMCP = 1, CP_UTF8 = 65001;

// Lengths of -1 take the source up to and with its terminating zero. A
// destination length of 0 asks for the length needed; a destination too
// short answers 0. An unknown page answers 0.
WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceLength, char16_t* dest,
                                      int destLength);
// Characters the page lacks become defaultChar ('?' when null) and set *usedDefault.
WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* source, int sourceLength, char* dest,
                                      int destLength, const char* defaultChar, BOOL* usedDefault);
WINAPI_EXPORT BOOL IsDBCSLeadByte(BYTE c);
