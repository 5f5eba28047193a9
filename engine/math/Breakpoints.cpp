/*
 * Adds times to the circuit's sorted breakpoint table and drops the first one. A change of count
 * builds a new table, frees the old one and hands the new one to the circuit, so pointers from an
 * earlier GetBreaks go stale. Allocation comes first, and a failure there leaves the old table in
 * place.
 */
#include "math/Breakpoints.h"

#include <cstddef>

#include "EngineHooks.h"
#include "ResultCodes.h"
#include "runtime/EngineHeap.h"

namespace {
double* NewTable(int32_t count) {
  return static_cast<double*>(EngineAlloc(static_cast<std::size_t>(count) * sizeof(double)));
}
}  // namespace

int32_t InsertBreakpoint(TAbstractCircuit* circuit, double time) {
  if (time < circuit->GetTime()) {
    EngineMessages().AddHostMessage(mkError, "breakpoint in the past - HELP! ", -1);
    return rcInternalFailure;
  }
  double* breaks = circuit->GetBreaks();
  const int32_t count = circuit->GetBreakCount();
  const double minBreak = circuit->GetMinBreak();
  int32_t i = 0;
  while (i < count && breaks[i] <= time) ++i;
  if (i < count) {
    // With minBreak 1 and table 0, 10, 20, time 9.5 pulls 10 down to 9.5. Order holds because
    // entry i - 1 is not later than time.
    if (breaks[i] - time <= minBreak) {
      breaks[i] = time;
      return rcOk;
    }
    // In that table 10.5 is dropped, as 10 is close enough, while 15 gets an entry of its own.
    if (i > 0 && time - breaks[i - 1] <= minBreak) return rcOk;
  } else if (count > 0 && time - breaks[count - 1] <= minBreak) {
    return rcOk;
  }
  double* table = NewTable(count + 1);
  if (!table) return rcOutOfMemory;
  for (int32_t j = 0; j < i; ++j) table[j] = breaks[j];
  table[i] = time;
  for (int32_t j = i; j < count; ++j) table[j + 1] = breaks[j];
  EngineFree(breaks);
  circuit->SetBreaks(table);
  circuit->SetBreakCount(count + 1);
  return rcOk;
}

int32_t ClearFirstBreakpoint(TAbstractCircuit* circuit) {
  double* breaks = circuit->GetBreaks();
  const int32_t count = circuit->GetBreakCount();
  if (count < 3) {
    // The table keeps two entries: the end of the run stays the last one.
    breaks[0] = breaks[1];
    // The count is left as it is, so both slots must already exist.
    breaks[1] = circuit->GetFinalTime();
    return rcOk;
  }
  double* table = NewTable(count - 1);
  if (!table) return rcOutOfMemory;
  for (int32_t j = 1; j < count; ++j) table[j - 1] = breaks[j];
  EngineFree(breaks);
  circuit->SetBreaks(table);
  circuit->SetBreakCount(count - 1);
  return rcOk;
}
