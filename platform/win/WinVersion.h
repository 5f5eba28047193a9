#pragma once
// The operating system's version as the system asks for it. What it reports
// is a setting of the layer (the look the controls choose depends on it).
#include "WinTypes.h"

struct OSVERSIONINFOA {  // 148 bytes
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformId;
  char szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2;

// False, the record untouched beyond its size field, unless
// dwOSVersionInfoSize is the record's size.
WINAPI_EXPORT BOOL GetVersionExA(OSVERSIONINFOA* info);
// From now on GetVersionExA reports this version (at start: 5.1, build 2600,
// the NT platform).
WINAPI_EXPORT void SetReportedVersion(DWORD major, DWORD minor, DWORD build);
