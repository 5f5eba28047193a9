#include "CKTop.h"

#include <algorithm>
#include <cmath>

#include "ConvergedPoint.h"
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

// Both steppings walk their parameter in ticks: a whole step is
// kTicksPerStep of them, and a step that fails is retried from the last
// converged point at half the size, down to one tick. While every step
// converges the walk is the plain one of whole steps.
//
// A long cascade of gain stages needs the small end: where its stages pass
// through their active region together, the solution moves across a
// parameter range that narrows with the number of stages (a thousand
// inverters take a gmin step of a few 1e-4 of a decade), and only there;
// past it the steps grow back.
constexpr int64_t kTicksPerStep = int64_t(1) << 16;

// The size of the next step after one that converged: back towards a whole one.
int64_t Grown(int64_t ticks) { return std::min(2 * ticks, kTicksPerStep); }

// Starts with a large conductance on every diagonal and lowers it tenfold
// per converged step; the last attempt has none. 0 when that one converged.
int32_t GminStepping(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter) {
  const int32_t steps = circuit->GetNumGminSteps();
  circuit->SetMode(firstMode);
  double diagGmin = circuit->GetGmin();
  for (int32_t i = 0; i < steps; ++i) diagGmin *= 10.0;
  circuit->SetDiagGmin(diagGmin);
  TConvergedPoint good;
  double goodGmin = 0.0;
  int64_t remaining = steps * kTicksPerStep;  // decades still to go, in ticks
  int64_t stepTicks = kTicksPerStep;
  for (;;) {
    circuit->SetNonConvergence(1);
    if (NewtonIterate(circuit, maxIter) == 0) {
      good.Keep(circuit);
      goodGmin = circuit->GetDiagGmin();
      circuit->SetMode(continueMode);
      if (remaining == 0) break;
      stepTicks = std::min(Grown(stepTicks), remaining);
    } else {
      // A diverged attempt leaves nothing worth starting from: go back to the
      // last converged conductance, or give up when there is none or the step
      // is as small as it gets.
      if (!good.Restore(circuit) || stepTicks == 1) break;
      remaining += stepTicks;
      stepTicks /= 2;
    }
    remaining -= stepTicks;
    const double ratio = stepTicks == kTicksPerStep ? 10.0 : std::pow(10.0, double(stepTicks) / kTicksPerStep);
    circuit->SetDiagGmin(goodGmin / ratio);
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
  const int64_t total = steps * kTicksPerStep;
  circuit->SetMode(firstMode);
  TConvergedPoint good;
  int64_t goodTicks = 0, stepTicks = 0;
  for (;;) {
    const int64_t ticks = goodTicks + stepTicks;
    circuit->SetSrcFact(static_cast<double>(ticks) / total);
    SetLastAttempt(circuit, true);
    const int32_t code = NewtonIterate(circuit, maxIter);
    circuit->SetMode(continueMode);
    if (code == 0) {
      good.Keep(circuit);
      goodTicks = ticks;
      if (goodTicks == total) break;
      stepTicks = std::min(stepTicks == 0 ? kTicksPerStep : Grown(stepTicks), total - goodTicks);
      continue;
    }
    if (stepTicks <= 1 || !good.Restore(circuit)) {
      circuit->SetSrcFact(1.0);
      circuit->SetCurrentAnalysis(kTransientInProgress);
      Message(circuit, 3, "source stepping failed");
      SetLastAttempt(circuit, false);
      return code;
    }
    stepTicks /= 2;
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
