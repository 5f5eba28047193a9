// The piecewise-linear controlled source and its table interpolation.
#include <algorithm>
#include <cmath>

#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"
#include "PwlTable.h"
#include "runtime/EngineHeap.h"

using namespace cmkit;

// Written as a negated comparison so that a NaN breakpoint is refused too. Equal neighbours would
// divide by zero in the segment slopes.
bool PwlStrictlyIncreasing(const double* x, int n) {
  for (int i = 1; i < n; ++i)
    if (!(x[i - 1] < x[i])) return false;
  return true;
}

// Midpoints between breakpoints decide which corner can matter. With x at 0, 1 and 3, the first
// line holds up to 0.5, the last from 2 on, and between them only the corner at 1 counts. Needs at
// least two points.
double PwlInterpolate(const TPwlTable& t, double d, double* slope) {
  const double* x = t.x;
  const double* y = t.y;
  const int n = t.n;
  auto segment = [&](int i) { return (y[i] - y[i - 1]) / (x[i] - x[i - 1]); };
  if (d <= 0.5 * (x[0] + x[1])) {
    *slope = segment(1);
    return y[0] + (d - x[0]) * *slope;
  }
  if (d >= 0.5 * (x[n - 2] + x[n - 1])) {
    *slope = segment(n - 1);
    return y[n - 1] + (d - x[n - 1]) * *slope;
  }
  int i = 1;
  while (i < n - 2 && d >= 0.5 * (x[i] + x[i + 1])) ++i;
  const double sl = segment(i), sh = segment(i + 1);
  // A fractional domain is taken of the shorter neighbouring segment: 0.1 with segments of 1 and 2
  // rounds from 0.9 to 1.1 around a breakpoint at 1. With a domain of zero, one of the two
  // straight cases below applies and the smoothing is not reached.
  const double dom = t.fraction ? t.domain * std::min(x[i] - x[i - 1], x[i + 1] - x[i]) : t.domain;
  if (d < x[i] - dom) {
    *slope = sl;
    return y[i] + (d - x[i]) * sl;
  }
  if (d >= x[i] + dom) {
    *slope = sh;
    return y[i] + (d - x[i]) * sh;
  }
  double value = 0.0;
  cm_corner_smoothing(d, x[i], y[i], dom, sl, sh, &value, slope);
  return value;
}

namespace {
// v, or at most m away from last with a non-convergence flagged.
double StepLimit(double v, double last, double m) {
  if (std::fabs(v - last) <= m) return v;
  cm_analog_flag_nonconvergence();
  return v >= last ? last + m : last - m;
}

// The input moved from last towards v by at most 30 % of the segment it
// starts in, never past the next breakpoint up, at most just below the one
// down.
double LimitInput(const double* x, int n, double last, double v) {
  double r;
  if (last < x[0]) {
    // Outside the table the step grows with the distance of the target: with x[0] = 0, a first
    // segment of 1, last = -10 and v = -20, the allowance is 6 and the result -16.
    r = StepLimit(v, last, 0.3 * std::max(x[1] - x[0], x[0] - v));
    if (r >= x[0]) r = x[0], cm_analog_flag_nonconvergence();
  } else if (last >= x[n - 1]) {
    r = StepLimit(v, last, 0.3 * std::max(x[n - 1] - x[n - 2], v - x[n - 1]));
    // Landing just below the last breakpoint makes the next call start inside the table; exactly
    // on it, the call would take this outer branch again.
    if (r < x[n - 1]) r = x[n - 1] - 1e-9, cm_analog_flag_nonconvergence();
  } else {
    // Here last lies within the table, so the search ends with x[i - 1] <= last < x[i]. Stopping
    // at x[i] puts the next call in the segment above, and stopping 1e-9 under x[i - 1] puts it in
    // the one below.
    int i = 1;
    while (last >= x[i]) ++i;
    r = StepLimit(v, last, 0.3 * (x[i] - x[i - 1]));
    if (r > x[i]) r = x[i], cm_analog_flag_nonconvergence();
    else if (r < x[i - 1]) r = x[i - 1] - 1e-9, cm_analog_flag_nonconvergence();
  }
  return r;
}

// A block of count doubles, or none (and the message) when the heap has none.
double* TableBlock(void*& slot, int count) {
  // The old block goes first, so a repeated init does not leak it, and a failed allocation leaves
  // the slot null for cm_pwl to test.
  EngineFreeAndNil(slot);
  slot = EngineRealloc(nullptr, static_cast<std::ptrdiff_t>(count) * static_cast<std::ptrdiff_t>(sizeof(double)));
  if (!slot) cm_report_message("\r***ERROR***\rPWL: Allocation calloc failed!\r");
  return static_cast<double*>(slot);
}
}  // namespace

void cm_pwl(TCodeModelPrivate* call) {
  enum { in, out };
  enum { x_array, y_array, input_domain, fraction };
  enum { last_x_value, x, y };
  const int n = Count(call, x_array);
  if (n < 2 || Count(call, y_array) < n) {
    if (call->init) cm_report_message("\r***ERROR***\rPWL: y_array has fewer elements than x_array!\r");
    return;
  }
  void*& lastSlot = call->instVar[last_x_value].element[0].pvalue;
  void*& xSlot = call->instVar[x].element[0].pvalue;
  void*& ySlot = call->instVar[y].element[0].pvalue;
  // The init call copies the table and seeds the last input with the present one, so its own step
  // limiting starts from no movement.
  if (call->init) {
    EngineFreeAndNil(lastSlot);
    lastSlot = EngineAlloc(sizeof(double));
    double* tx = TableBlock(xSlot, n);
    double* ty = TableBlock(ySlot, n);
    for (int i = 0; tx && ty && i < n; ++i) tx[i] = Real(call, x_array, i), ty[i] = Real(call, y_array, i);
    *static_cast<double*>(lastSlot) = In(call, in);
  }
  // After an allocation failure the tables are not there to be used.
  if (!lastSlot || !xSlot || !ySlot) return;
  if (!PwlStrictlyIncreasing(static_cast<const double*>(xSlot), n)) {
    if (call->init) cm_report_message("\r***ERROR***\rPWL: x_array is not strictly increasing!\r");
    return;
  }
  const TPwlTable table{static_cast<const double*>(xSlot), static_cast<const double*>(ySlot), n,
                        Real(call, input_domain), call->param[fraction].element[0].bvalue != 0};
  // Only segments with a rounded corner at both ends are checked, x[1] to x[n - 2]; the small
  // factor forgives rounding when the domain is exactly half a segment.
  if (!table.fraction && n > 3)
    for (int i = 1; i <= n - 3; ++i)
      if (!(table.x[i + 1] - table.x[i] >= 2.0 * table.domain * 0.999999999))
        cm_report_message("\r***ERROR***\rPWL: Violation of 50% rule in breakpoints!\r");
  double& last = *static_cast<double*>(lastSlot);
  // Updated on every call, so the step is measured from the previous evaluation and not from the
  // previous time point.
  last = LimitInput(table.x, n, last, In(call, in));
  // The framework linearises at the limited input.
  Port(call, in).input.rvalue = last;
  double slope = 0.0;
  const double value = PwlInterpolate(table, last, &slope);
  TCodeModelPort& o = Port(call, out);
  SetOutput(call, o, value);
  SetSlope(call, o, in, slope);
}
