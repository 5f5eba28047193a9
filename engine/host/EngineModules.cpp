#include "EngineModules.h"

#include <dlfcn.h>

#include <string>

namespace {
// "Plotwell.dll" and "Quaystone.DLL" name Plotwell.so and Quaystone.so.
std::string SharedObjectName(const char* moduleName) {
  std::string name = moduleName ? moduleName : "";
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".dll") name.erase(dot);
  }
  return name + ".so";
}
}  // namespace

TModuleHandle FindLoadedModule(const char* moduleName) {
  std::string name = SharedObjectName(moduleName);
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);  // the lookup takes no reference of its own
  return handle;
}

void* GetModuleProc(TModuleHandle module, const char* exportName) {
  if (!module || !exportName) return nullptr;
  return dlsym(module, exportName);
}
