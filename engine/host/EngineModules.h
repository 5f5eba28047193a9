#pragma once
// Looking up the host's modules by handle only: a module is found when it is
// already loaded into the process, matched by its file name (the Windows name
// "Plotwell.dll" means Plotwell.so). Nothing is ever loaded or freed here, so
// load counts stay as they were.
using TModuleHandle = void*;

TModuleHandle FindLoadedModule(const char* moduleName);
void* GetModuleProc(TModuleHandle module, const char* exportName);
