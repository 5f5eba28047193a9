/*
 * Keeps one shared run state that the functions here change in place, without locking.
 */
#include "runtime/EngineRunState.h"

namespace {
TEngineRunState runState;
}

TEngineRunState& EngineRunState() { return runState; }

void ResetEngineRunFlags() {
  runState.StopFlag = 0;
  runState.UserStop = 0;
  runState.Listing = TListingOptions{};
  runState.HasPendingMessage = false;
  runState.PendingMessage.clear();
  runState.HasPendingRoutine = false;
  runState.PendingRoutine.clear();
}

// Leaves any routine name from an earlier error standing; SetPendingError replaces both.
void SetPendingMessage(const std::string& message) {
  runState.HasPendingMessage = true;
  runState.PendingMessage = message;
}

void SetPendingError(const std::string& routine, const std::string& message) {
  runState.HasPendingRoutine = true;
  runState.PendingRoutine = routine;
  SetPendingMessage(message);
}

void ReportFatal(const std::string& text) {
  // An installed report must set the stop flag itself, as this returns straight after it.
  if (runState.FatalReport) {
    runState.FatalReport(text);
    return;
  }
  runState.StopFlag = -1;
}
