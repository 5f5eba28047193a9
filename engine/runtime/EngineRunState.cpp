#include "runtime/EngineRunState.h"

namespace {
TEngineRunState runState;
}

TEngineRunState& EngineRunState() { return runState; }

void ResetEngineRunFlags() {
  runState.StopFlag = 0;
  runState.UserStop = 0;
  runState.Listing = TListingOptions{};
}

void ReportFatal(const std::string& text) {
  if (runState.FatalReport) {
    runState.FatalReport(text);
    return;
  }
  runState.StopFlag = -1;
}
