#pragma once
// Modules: a module name is its file name; "X.dll" means "X.so" here.
#include <string>
#include "WinTypes.h"

// "Kestra.dll" -> "Kestra.so"; names without a Windows extension get ".so".
WINAPI_EXPORT std::string ModuleFileForName(const std::string& name);
// Looks a loaded module up by name only (never loads it); matching ignores
// case. A null name answers the process executable.
WINAPI_EXPORT HMODULE GetModuleHandleA(const char* name);
// Loads a module from a path (or a bare name through the loader's search).
WINAPI_EXPORT HMODULE LoadLibraryA(const char* path);
// Gives a load back; once KeepModulesToExit was called, the module stays
// loaded and the call only answers success.
WINAPI_EXPORT BOOL FreeLibrary(HMODULE module);
// For a process about to end without its libraries' teardown (_exit): the
// modules given back from now on stay loaded, so that no library's
// destructors run or mappings are unmapped one by one; the system takes them
// with the process.
WINAPI_EXPORT void KeepModulesToExit();
WINAPI_EXPORT FARPROC GetProcAddress(HMODULE module, const char* name);
// Full path of the module's file; a null module answers the executable.
WINAPI_EXPORT DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
WINAPI_EXPORT std::string GetModuleFileNameStr(HMODULE module);
// Full path of the module file that holds the given code or data address.
WINAPI_EXPORT std::string ModuleFileOfAddress(const void* address);
// Last loader error text (dlerror), for reports.
WINAPI_EXPORT std::string GetLastModuleError();
