#include "runtime/EnginePump.h"

#include "Forms.h"
#include "WinClock.h"
#include "runtime/EngineRunState.h"

namespace {
TEnginePumpState state;
}  // namespace

void ResetEnginePump() {
  state = TEnginePumpState{};
  state.LastPumpMs = GetTickCount64();
}

bool EnginePump() {
  if (--state.CallsLeft == 0) {
    state.CallsLeft = kPumpCallsPerClockRead;
    const uint64_t now = GetTickCount64();
    if (now - state.LastPumpMs >= kPumpIntervalMs) {
      state.LastPumpMs = now;
      // The same dispatch the progress export runs: the host's queue lives
      // in the platform layer, one per process.
      Application().ProcessMessages();
    }
  }
  return EngineStopRequested();
}
