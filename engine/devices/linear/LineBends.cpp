#include "LineBends.h"

#include <algorithm>
#include <cmath>

#include "ResultCodes.h"
#include "math/Breakpoints.h"

bool SlopeBends(double d1, double d2, double rel, double abs) {
  const double change = std::fabs(d1 - d2);
  // The larger slope counts only above the floor abs: against its whole
  // magnitude a start from flat would fall short of rel = 1 by abs.
  const double steeper = std::max(std::fabs(d1), std::fabs(d2)) - abs;
  return change > abs && change >= rel * steeper;
}

int32_t InsertArrival(TAbstractCircuit* circuit, double arrival) {
  if (arrival < circuit->GetTime()) return rcOk;
  return InsertBreakpoint(circuit, arrival);
}
