#include "ControlSession.h"

#include "ControlHooks.h"
#include "EngineRandom.h"
#include "RunClock.h"
#include "RunReports.h"
#include "Variables.h"

void ResetControlLanguage() {
  ResetRunClock();
  ResetVariableFlags();
  SetRandomSeed(0);
  InstallControlHooks();
  InstallEngineReports();
}
