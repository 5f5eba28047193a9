/*
 * Puts the control language's state back to its start, then installs hooks and reports; the random
 * seed becomes 0, so another seed must be set afterwards.
 */
#include "ControlSession.h"

#include "CommandWords.h"
#include "ControlHooks.h"
#include "ControlInterpreter.h"
#include "EngineRandom.h"
#include "MonteCarlo.h"
#include "MonteCarloRandom.h"
#include "RunClock.h"
#include "RunReports.h"
#include "Variables.h"
#include "VectorParser.h"

void ResetControlLanguage() {
  ResetRunClock();
  ResetVariableFlags();
  ResetHistory();
  ResetControlStack();
  vexpr::ResetVectorParser();
  SetRandomSeed(0);
  ResetMonteCarloState();
  ResetRandomState();
  InstallControlHooks();
  InstallEngineReports();
}
