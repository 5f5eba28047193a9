#include "WinModules.h"
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>
#include <cstring>

namespace {
struct ModuleState {
  std::string lastError;
  bool keepToExit = false;
};
ModuleState& State() {
  static ModuleState s;
  return s;
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}
std::string BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}
struct FindCtx {
  const std::string* wanted;
  std::string found;
};
int FindLoaded(dl_phdr_info* info, size_t, void* data) {
  auto* ctx = static_cast<FindCtx*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  if (strcasecmp(BaseName(info->dlpi_name).c_str(), ctx->wanted->c_str()) == 0) {
    ctx->found = info->dlpi_name;
    return 1;
  }
  return 0;
}
// System modules whose exports live in this library: msimg32's blits and
// gradients, the common controls' image lists and version.
bool IsBuiltInModule(const char* name) {
  static const char* const kBuiltIn[] = {"msimg32", "comctl32"};
  std::string base = BaseName(name);
  if (EndsWithNoCase(base, ".dll")) base.resize(base.size() - 4);
  for (const char* b : kBuiltIn)
    if (strcasecmp(base.c_str(), b) == 0) return true;
  return false;
}
HMODULE OpenThisLibrary() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&IsBuiltInModule), &info) || !info.dli_fname) return nullptr;
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}
}  // namespace

std::string ModuleFileForName(const std::string& name) {
  std::string base = name;
  if (EndsWithNoCase(base, ".dll") || EndsWithNoCase(base, ".exe")) base.resize(base.size() - 4);
  else if (EndsWithNoCase(base, ".so")) return base;
  return base + ".so";
}

HMODULE GetModuleHandleA(const char* name) {
  if (!name) return dlopen(nullptr, RTLD_NOW);
  if (IsBuiltInModule(name)) {
    HMODULE h = OpenThisLibrary();
    if (h) dlclose(h);
    return h;
  }
  std::string wanted = BaseName(ModuleFileForName(name).c_str());
  FindCtx ctx{&wanted, {}};
  dl_iterate_phdr(FindLoaded, &ctx);
  if (ctx.found.empty()) return nullptr;
  HMODULE h = dlopen(ctx.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // Lookup by handle only: give back the count the lookup took.
  if (h) dlclose(h);
  return h;
}

HMODULE LoadLibraryA(const char* path) {
  if (!path || !*path) return nullptr;
  // Calls bound on first use: a batch run calls a fraction of what a module
  // imports. Every module links with --no-undefined, so what it calls is
  // there; data references are still bound, and checked, at load.
  HMODULE h = IsBuiltInModule(path) ? OpenThisLibrary() : dlopen(path, RTLD_LAZY | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    State().lastError = e ? e : "load failed";
  }
  return h;
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) return 0;
  return State().keepToExit || dlclose(module) == 0;
}

void KeepModulesToExit() { State().keepToExit = true; }

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  // An export that is not there answers null, and nothing asks why: no
  // dlerror() here, which wrote out the message a missing export left (the
  // plug-ins bind host tables of which most names are missing) at every lookup.
  return dlsym(module, name);
}

namespace {
// Read once: the kernel answers the link by walking the path up from the
// file each time (a tenth of a millisecond and more here), modules and the
// host ask for the program folder again and again, and the link names the
// same file for the life of the process.
const std::string& ExecutablePath() {
  static const std::string path = [] {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
  }();
  return path;
}
}  // namespace

std::string GetModuleFileNameStr(HMODULE module) {
  if (!module) return ExecutablePath();
  // The program's own handle, asked for once: each dlopen takes the loader's lock.
  static HMODULE const self = dlopen(nullptr, RTLD_NOW);
  if (module == self) return ExecutablePath();
  link_map* lm = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_name) return {};
  return lm->l_name;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string path = GetModuleFileNameStr(module);
  size_t n = path.size() < size - 1 ? path.size() : size - 1;
  std::memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  return DWORD(n);
}

std::string ModuleFileOfAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::string name = info.dli_fname;
  if (name.find('/') == std::string::npos) return GetModuleFileNameStr(nullptr);
  return name;
}

std::string GetLastModuleError() { return State().lastError; }
