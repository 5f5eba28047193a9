// The models on real-valued event nodes: a bridge in from digital, a ramped
// bridge out to an analog voltage, a gain and a clocked delay.
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "EventNodeTypes.h"
#include "ModelKit.h"
#include "TCodeModelRunInfo.h"
#include "DigitalKit.h"

namespace {
using cmkit::Port;
using cmkit::Real;

using dkit::kOne;
using dkit::kUnknown;
using dkit::kZero;

double RealInput(TCodeModelPort& port) {
  const auto* value = static_cast<const double*>(port.input.pvalue);
  return value ? *value : 0.0;
}
int32_t DigitalInput(TCodeModelPort& port) {
  const auto* value = static_cast<const TDigitalValue*>(port.input.pvalue);
  return value ? value->state : kUnknown;
}
void SetReal(TCodeModelPort& port, double value) {
  if (auto* out = static_cast<double*>(port.output.pvalue)) *out = value;
}
}  // namespace

void ucm_d_to_real(TCodeModelPrivate* call) {
  enum { in, enable, out };
  enum { zero, one, delay };
  const double e = cmkit::ConnNull(call, enable) || DigitalInput(Port(call, enable)) == kOne ? 1.0 : 0.0;
  const int32_t state = DigitalInput(Port(call, in));
  const double value = state == kZero      ? Real(call, zero)
                       : state == kUnknown ? (Real(call, zero) + Real(call, one)) / 2.0
                                           : Real(call, one);
  TCodeModelPort& y = Port(call, out);
  SetReal(y, e * value);
  if (call->time > 0.0) y.delay = Real(call, delay);
}

void ucm_real_to_v(TCodeModelPrivate* call) {
  enum { in, out };
  enum { gain, transition_time };
  double* times = nullptr;   // start and end of the ramp
  double* levels = nullptr;  // its two ends
  const double input = RealInput(Port(call, in));
  if (call->init) {
    times = static_cast<double*>(cm_event_alloc(0, 2 * sizeof(double)));
    levels = static_cast<double*>(cm_event_alloc(1, 2 * sizeof(double)));
    if (!times || !levels) return;
    times[0] = -2.0;
    times[1] = -1.0;
    levels[0] = levels[1] = input;
  } else {
    times = static_cast<double*>(cm_event_get_ptr(0, 0));
    levels = static_cast<double*>(cm_event_get_ptr(1, 0));
    if (!times || !levels) return;
  }
  const double t = call->time;
  auto reached = [&] {
    if (t <= times[0]) return levels[0];
    if (t >= times[1]) return levels[1];
    return levels[0] + (levels[1] - levels[0]) * (t - times[0]) / (times[1] - times[0]);
  };
  if (call->callType == 0) {
    if (t == 0.0) levels[0] = levels[1] = input;
    Port(call, out).output.rvalue = t == 0.0 ? input : reached();
    return;
  }
  // A hybrid is event-called after every analog step too; only a new input
  // value starts a ramp.
  if (t <= 0.0 || input == levels[1]) return;
  levels[0] = reached();
  levels[1] = input;
  times[0] = t;
  times[1] = t + Real(call, transition_time);
}

void ucm_real_gain(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_offset, gain, out_offset, delay, ic };
  TCodeModelPort& y = Port(call, out);
  if (call->analysisType == cmAnalysisDC) {
    // Every operating point asks, not only the first call: the event state
    // outlives the analysis, and the queue drops a repeat for the same time.
    SetReal(y, Real(call, ic));
    cm_event_queue(Real(call, delay));
    return;
  }
  SetReal(y, Real(call, gain) * (RealInput(Port(call, in)) + Real(call, in_offset)) + Real(call, out_offset));
  y.delay = Real(call, delay);
}

void ucm_real_delay(TCodeModelPrivate* call) {
  enum { in, clk, out };
  enum { delay };
  int32_t *present = nullptr, *previous = nullptr;
  if (call->init) {
    present = previous = static_cast<int32_t*>(cm_event_alloc(0, sizeof(int32_t)));
    if (present) *present = DigitalInput(Port(call, clk));
  } else {
    present = static_cast<int32_t*>(cm_event_get_ptr(0, 0));
    previous = static_cast<int32_t*>(cm_event_get_ptr(0, 1));
  }
  TCodeModelPort& y = Port(call, out);
  if (present && previous && call->analysisType == cmAnalysisTransient) {
    *present = DigitalInput(Port(call, clk));
    if (*present != *previous && *present == kOne) {
      SetReal(y, RealInput(Port(call, in)));
      y.delay = Real(call, delay);
      return;
    }
  }
  y.changed = 0;
}
