/*
 * Wraps the Windows-style module calls behind an untyped handle; GetModuleProc answers null for a
 * null handle, so a failed FindLoadedModule can be passed straight on.
 */
#include "EngineModules.h"

#include "WinModules.h"

TModuleHandle FindLoadedModule(const char* moduleName) {
  return reinterpret_cast<TModuleHandle>(GetModuleHandleA(moduleName));
}

void* GetModuleProc(TModuleHandle module, const char* exportName) {
  if (!module || !exportName) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), exportName));
}
