#pragma once
// File find with masks ("*", "?"), matched ignoring case as Windows does.
#include <string>
#include "WinTypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01, FILE_ATTRIBUTE_DIRECTORY = 0x10, FILE_ATTRIBUTE_NORMAL = 0x80;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  uint64_t nFileSize;
  char cFileName[260];
};

WINAPI_EXPORT bool MatchesMask(const std::string& name, const std::string& mask);
// The pattern is a folder and a mask ("dir/Mq_*.so"); "\" also separates.
WINAPI_EXPORT HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
WINAPI_EXPORT BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
WINAPI_EXPORT BOOL FindClose(HANDLE find);
