/*
 * Supplies steps that several analyses have in common: solving the operating point, opening and
 * discarding plots of the node values, moving state vectors and rounding counts.
 * SolveDcOperatingPoint chooses between the mixed-mode and the plain solver, and both plot
 * functions go through BeginTitledNodePlot. A plot that was begun must be closed with EndPlot or
 * freed with DiscardPlot.
 */
#include "AnalysisRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "CKTop.h"
#include "EVTop.h"
#include "Outitf.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TCodeModelRunInfo.h"

void BeginCodeModelDcAnalysis() {
  CodeModelRunInfo().AnalysisType = cmAnalysisDC;
  CodeModelRunInfo().AnalysisInit = true;
}

int32_t SolveDcOperatingPoint(TAbstractCircuit* circuit, uint32_t analysisBit, int32_t maxIter) {
  // Of the old mode only the UIC bit is carried over.
  const uint32_t base = (circuit->GetMode() & MODEUIC) | analysisBit;
  if (HasEventInstances(circuit)) {
    int32_t code = MixedModeOperatingPoint(circuit, base | MODEINITJCT, base | MODEINITFLOAT, maxIter, 1);
    // Event values are saved for time 0 only after a successful solve.
    if (code == 0) SaveEventNodeValues(circuit, 1, 0.0);
    return code;
  }
  return SolveOperatingPoint(circuit, base | MODEINITJCT, base | MODEINITFLOAT, maxIter);
}

namespace {
int32_t BeginTitledNodePlot(TAbstractCircuit* circuit, TAbstractJob* job, const char* plotName,
                            const char* referenceName, int dataType, TRunDesc*& run) {
  // Cleared first, so the caller holds no stale plot when collecting the names fails.
  run = nullptr;
  int32_t count = 0;
  std::vector<const char*> names;
  if (int code = GetNodeNames(circuit, count, names)) return code;
  char* reference = nullptr;
  if (referenceName)
    if (int code = NewUniqueName(circuit, reference, nullptr, nullptr, 32, referenceName)) return code;
  return BeginPlot(circuit, job, plotName, reference, OutputReal, count, names.data(), dataType, run);
}
}  // namespace

int32_t BeginNodePlot(TAbstractCircuit* circuit, TAbstractJob* job, const char* referenceName, TRunDesc*& run,
                      int dataType) {
  return BeginTitledNodePlot(circuit, job, job->GetName(), referenceName, dataType, run);
}

int32_t PlotOperatingPoint(TAbstractCircuit* circuit, TAbstractJob* job, const char* plotName) {
  TRunDesc* run = nullptr;
  if (int code = BeginTitledNodePlot(circuit, job, plotName, nullptr, OutputReal, run)) return code;
  OutputRealPoint(circuit, run, 0.0);
  EndPlot(run);
  return rcOk;
}

void RotateStates(TAbstractCircuit* circuit) {
  // With a maximum order of 2, vectors 0 to 3 take part: 0 becomes 1, 1 becomes 2, 2 becomes 3,
  // and the old 3 is reused as 0. Only pointers move, so vector 0 then holds old values until it
  // is written again.
  const int last = std::min(circuit->GetMaxOrder() + 1, CircuitStateVectors - 1);
  double* moved = circuit->GetState(last);
  for (int i = last; i > 0; --i) circuit->SetState(i, circuit->GetState(i - 1));
  circuit->SetState(0, moved);
}

void CopyState(TAbstractCircuit* circuit, int from, int to) {
  const double* source = circuit->GetState(from);
  double* target = circuit->GetState(to);
  if (source && target && circuit->GetNumStates() > 0)
    std::memcpy(target, source, static_cast<std::size_t>(circuit->GetNumStates()) * sizeof(double));
}

void DiscardPlot(TRunDesc* run) { std::unique_ptr<TRunDesc> discarded(run); }

int32_t RoundCount(double value) {
  // Tested before the clamp, which would turn NaN into the lower bound. Halves round away from
  // zero, so 2.5 gives 3, and 3e9 gives 2147483647.
  if (!std::isfinite(value)) return 0;
  constexpr double low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::lround(std::fmin(std::fmax(value, low), high)));
}
