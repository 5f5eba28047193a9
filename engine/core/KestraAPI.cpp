/*
 * Forwards progress and status bar calls to functions looked up by name in an already loaded
 * module. BindSimApi fills the shared table of function pointers, and each wrapper tests its own
 * pointer, so a call made before binding or for an absent export does nothing.
 */
#include "KestraAPI.h"

#include <string>

#include "EngineModules.h"
#include "ModuleNames.h"
#include "RunStatus.h"

namespace {

struct TKestraApiState {
  TModuleHandle Module = nullptr;
  void (*PercentInit)(int32_t) = nullptr;
  void (*PercentUpdate)(int32_t) = nullptr;
  void (*PercentFinish)() = nullptr;
  void (*PushStatus)() = nullptr;
  void (*SetState)(const char*) = nullptr;
  void (*PopStatus)() = nullptr;
};
TKestraApiState api;

// The cast is unchecked, so the slot's declared signature must match the exported function.
template <class F>
bool Bind(F& slot, const char* name) {
  slot = reinterpret_cast<F>(GetSimApiProc(name));
  return slot != nullptr;
}

}  // namespace

void* GetSimApiProc(const char* name) { return api.Module ? GetModuleProc(api.Module, name) : nullptr; }

int32_t BindSimApi() {
  api.Module = FindLoadedModule(std::string(kKestraModule).c_str());
  if (!api.Module) return rsExportsMissing;
  // Each call stands before the && so that it runs even after a failure. One missing export is
  // reported, yet the others are still bound and usable.
  bool all = Bind(api.PercentInit, "SimAPI_PercentInit");
  all = Bind(api.PercentUpdate, "SimAPI_PercentUpdate") && all;
  all = Bind(api.PercentFinish, "SimAPI_PercentFinish") && all;
  all = Bind(api.PushStatus, "SimAPI_StatusBar_PushStatus") && all;
  all = Bind(api.SetState, "SimAPI_StatusBar_SetState") && all;
  all = Bind(api.PopStatus, "SimAPI_StatusBar_PopStatus") && all;
  return all ? rsNone : rsExportsMissing;
}

void SimApiPercentInit(int32_t total) {
  if (api.PercentInit) api.PercentInit(total);
}
void SimApiPercentUpdate(int32_t step) {
  if (api.PercentUpdate) api.PercentUpdate(step);
}
void SimApiPercentFinish() {
  if (api.PercentFinish) api.PercentFinish();
}
void SimApiPushStatus() {
  if (api.PushStatus) api.PushStatus();
}
void SimApiSetState(const char* text) {
  if (!api.SetState) return;
  std::string copy = text ? text : "";  // the front end gets its own zero-terminated copy
  api.SetState(copy.c_str());
}
void SimApiPopStatus() {
  if (api.PopStatus) api.PopStatus();
}
