#include "HostSignals.h"
#include <signal.h>
#include "HalvardHost.h"
#include "HostTrace.h"
#include "WinConsole.h"

namespace {
struct TSignalState {
  int exitCode = 0;
  bool running = false;
};
TSignalState& State() {
  static TSignalState s;
  return s;
}

BOOL StopRun(DWORD event) {
  const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  Trace(std::string("signal ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
  if (!State().exitCode) State().exitCode = 128 + signal;
  if (State().running) Host().RunProcess("SIM:StopSimulator", "");
  return 1;
}
}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(StopRun, 1); }

void SetRunInProgress(bool running) { State().running = running; }

int StopSignalExitCode() {
  DispatchConsoleEvents();
  return State().exitCode;
}
