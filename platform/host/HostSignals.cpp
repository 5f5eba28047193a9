#include "HostSignals.h"
#include <signal.h>
#include <vector>
#include "HalvardHost.h"
#include "HostTrace.h"
#include "WinConsole.h"
#include "WinMessages.h"
#include "WinWindows.h"

namespace {
struct TSignalState {
  int exitCode = 0;
  bool caught = false, running = false, closeWindows = false;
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
  // On the display the person's windows close as their close buttons close
  // them (a form may still ask first); with the last one halvard ends.
  if (State().closeWindows) {
    std::vector<HWND> shown;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT))
      if (IsWindowVisible(h)) shown.push_back(h);
    for (HWND h : shown) PostMessageA(h, WM_CLOSE, 0, 0);
  }
  return 1;
}
}  // namespace

void CatchStopSignals() {
  if (State().caught) return;
  State().caught = true;
  SetConsoleCtrlHandler(StopRun, 1);
}

void SetRunInProgress(bool running) { State().running = running; }

void CloseWindowsOnStop() { State().closeWindows = true; }

int StopSignalExitCode() {
  DispatchConsoleEvents();
  return State().exitCode;
}
