#include "CKTop.h"

#include "EngineHooks.h"
#include "NIiter.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TConvergenceAidData.h"

namespace {

// Kinds 3 (warning) and 5 (information), without a line number.
void Message(TAbstractCircuit* circuit, int kind, const char* text) {
  if (TAbstractSimulation* simulation = circuit->GetSimulation()) simulation->AddFormattedMessage(kind, -1, "%s", text);
  else EngineMessages().AddHostMessage(kind, text, -1);
}

void SetLastAttempt(TAbstractCircuit* circuit, bool last) {
  if (TConvergenceAidData* aid = circuit->GetEnhancementData()) aid->LastAttempt = last ? 1 : 0;
}

// Starts with a large conductance on every diagonal and lowers it tenfold
// per converged step; the last attempt has none. 0 when that one converged.
int32_t GminStepping(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter) {
  const int32_t steps = circuit->GetNumGminSteps();
  circuit->SetMode(firstMode);
  double diagGmin = circuit->GetGmin();
  for (int32_t i = 0; i < steps; ++i) diagGmin *= 10.0;
  circuit->SetDiagGmin(diagGmin);
  for (int32_t i = 0; i <= steps; ++i) {
    circuit->SetNonConvergence(1);
    if (NewtonIterate(circuit, maxIter) != 0) {
      circuit->SetDiagGmin(0.0);
      break;
    }
    circuit->SetDiagGmin(circuit->GetDiagGmin() / 10.0);
    circuit->SetMode(continueMode);
  }
  circuit->SetDiagGmin(0.0);
  SetLastAttempt(circuit, circuit->GetNumSrcSteps() < 1);
  const int32_t code = NewtonIterate(circuit, maxIter);
  if (code == 0) {
    Message(circuit, 5, "Gmin stepping completed");
    SetLastAttempt(circuit, false);
    return rcOk;
  }
  Message(circuit, 3, "Gmin stepping failed");
  return code;
}

// Raises every independent source from 0 to its full value in srcsteps steps.
int32_t SourceStepping(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter) {
  const int32_t steps = circuit->GetNumSrcSteps();
  circuit->SetMode(firstMode);
  for (int32_t i = 0; i <= steps; ++i) {
    circuit->SetSrcFact(static_cast<double>(i) / steps);
    SetLastAttempt(circuit, true);
    const int32_t code = NewtonIterate(circuit, maxIter);
    circuit->SetMode(continueMode);
    if (code != 0) {
      circuit->SetSrcFact(1.0);
      circuit->SetCurrentAnalysis(kTransientInProgress);
      Message(circuit, 3, "source stepping failed");
      SetLastAttempt(circuit, false);
      return code;
    }
  }
  Message(circuit, 5, "Source stepping completed");
  circuit->SetSrcFact(1.0);
  SetLastAttempt(circuit, false);
  return rcOk;
}
}  // namespace

int32_t SolveOperatingPoint(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter) {
  circuit->SetMode(firstMode);
  int32_t code = 1;  // the direct attempt, when skipped, counts as failed
  if (!circuit->GetNoOpIter()) {
    SetLastAttempt(circuit, circuit->GetNumGminSteps() <= 0 && circuit->GetNumSrcSteps() <= 0);
    code = NewtonIterate(circuit, maxIter);
    if (code == 0) {
      SetLastAttempt(circuit, false);
      return rcOk;
    }
  }
  // A count of 1 disables a stepping like 0.
  if (circuit->GetNumGminSteps() >= 2) {
    code = GminStepping(circuit, firstMode, continueMode, maxIter);
    if (code == 0) return rcOk;
  }
  if (circuit->GetNumSrcSteps() < 2) {
    SetLastAttempt(circuit, false);
    return code;
  }
  return SourceStepping(circuit, firstMode, continueMode, maxIter);
}
