// The storage elements with a ramped initial condition, capacitor and
// inductor, and the meters of the capacitance or inductance on a node.
#include <cstdint>

#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"

using namespace cmkit;

namespace {
// A value of 0 would divide the integrand.
const char* const kZeroValue[] = {"ERROR - capacitor - c must not be 0", "ERROR - inductor - l must not be 0"};
}  // namespace

// The capacitor's voltage is the integral of its current over c, the
// inductor's current that of its voltage over l; each starts from its
// initial condition ramped in with the sources.
template <int32_t Row>
void cm_storage(TCodeModelPrivate* call) {
  enum { port };
  enum { value, ic };
  const double rho = cm_analog_source_ramp(), x = Real(call, value), start = rho * Real(call, ic);
  if (x == 0.0) {
    if (call->init) cm_report_message(kZeroValue[Row]);
    return;
  }
  if (call->init) {
    auto* first = static_cast<double*>(cm_analog_alloc(0, sizeof(double)));
    if (!first) return;
    *first = start;
  }
  auto* state = static_cast<double*>(cm_analog_get_ptr(0, 0));
  if (!state) return;
  TCodeModelPort& o = Port(call, port);
  if (IsAc(call)) {
    SetGain(o, port, {0.0, -1.0 / (call->frequency * x)});
    return;
  }
  // The first time point is the initial condition, as the operating point.
  if (IsTran(call) && call->time != 0.0 && rho >= 1.0) {
    double p = 0.0;
    cm_analog_integrate(In(call, port) / x, state, &p);
    o.partial[port][0] = p / x;
  } else {
    *state = start;
  }
  o.output.rvalue = *state;
}
template void cm_storage<kStorageCapacitor>(TCodeModelPrivate*);
template void cm_storage<kStorageInductor>(TCodeModelPrivate*);

// Measured once, on the first call; the output is a fixed source.
template <int32_t Row>
void cm_meter(TCodeModelPrivate* call) {
  enum { in, out };
  enum { gain };
  enum { measured };
  double& value = call->instVar[measured].element[0].rvalue;
  if (call->init) value = Row == kStorageCapacitor ? cm_node_capacitance() : cm_node_inductance();
  Port(call, out).output.rvalue = Real(call, gain) * value;
}
template void cm_meter<kStorageCapacitor>(TCodeModelPrivate*);
template void cm_meter<kStorageInductor>(TCodeModelPrivate*);
