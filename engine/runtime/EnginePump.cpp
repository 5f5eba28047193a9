#include "runtime/EnginePump.h"

#include "Forms.h"
#include "WinClock.h"
#include "runtime/EngineRunState.h"

namespace {
TEnginePumpState pumpState;
}  // namespace

void ResetEnginePump() {
  pumpState = TEnginePumpState{};
  pumpState.LastPumpMs = GetTickCount64();
}

bool EnginePump() {
  if (--pumpState.CallsLeft == 0) {
    pumpState.CallsLeft = kPumpCallsPerClockRead;
    const uint64_t now = GetTickCount64();
    if (now - pumpState.LastPumpMs >= kPumpIntervalMs) {
      pumpState.LastPumpMs = now;
      // The same dispatch the progress export runs: the host's queue lives
      // in the platform layer, one per process.
      Application().ProcessMessages();
    }
  }
  return EngineStopRequested();
}
