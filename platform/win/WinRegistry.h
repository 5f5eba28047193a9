#pragma once
// The registry, kept in memory and persisted as one text file in the run
// folder ("registry.txt"), so child processes of a run see the same keys.
// Key and value names compare ignoring case, as Windows does.
#include <string>
#include <vector>
#include "WinTypes.h"

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4;
constexpr DWORD KEY_QUERY_VALUE = 0x0001, KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F;

WINAPI_EXPORT LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, DWORD access, HKEY* result);
// Opens the key, creating it and its parents when missing.
WINAPI_EXPORT LONG RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result);
WINAPI_EXPORT LONG RegCloseKey(HKEY key);
// A null or empty name is the key's default value.
WINAPI_EXPORT LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
WINAPI_EXPORT LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
WINAPI_EXPORT LONG RegDeleteValueA(HKEY key, const char* name);
// Deletes the sub-key with everything below it.
WINAPI_EXPORT LONG RegDeleteKeyA(HKEY key, const char* subKey);
WINAPI_EXPORT LONG RegGetSubKeyNames(HKEY key, std::vector<std::string>& names);
WINAPI_EXPORT LONG RegGetValueNames(HKEY key, std::vector<std::string>& names);
// Drops the keys in memory and reads them again from the run folder.
WINAPI_EXPORT void RegReloadFromRunFolder();
