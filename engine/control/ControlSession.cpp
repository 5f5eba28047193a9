#include "ControlSession.h"

#include "CommandWords.h"
#include "ControlHooks.h"
#include "EngineRandom.h"
#include "RunClock.h"
#include "RunReports.h"
#include "Variables.h"
#include "VectorParser.h"

void ResetControlLanguage() {
  ResetRunClock();
  ResetVariableFlags();
  ResetHistory();
  vexpr::ResetVectorParser();
  SetRandomSeed(0);
  InstallControlHooks();
  InstallEngineReports();
}
