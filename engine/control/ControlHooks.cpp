#include "ControlHooks.h"

#include "CommandWords.h"
#include "EngineHooks.h"
#include "EngineReports.h"
#include "Variables.h"

namespace {
bool GetVar(const char* name, int kind, void* value, std::size_t bufferSize) {
  return cp_getvar(name, kind, value, bufferSize);
}
}  // namespace

void InstallControlHooks() {
  TControlHooks& hooks = ControlHooks();
  hooks.GetVar = GetVar;
  hooks.ExpandTildeWord = ExpandTildeWord;
  hooks.FreeCardList = FreeCardList;
}
