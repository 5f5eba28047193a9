// The integrator and the differentiator, and the output limiting they share.
#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"

using namespace cmkit;

void LimitOutput(const TOutputLimits& l, double* y, double* p) {
  double s = 1.0;
  if (l.hasLower && l.lower - l.range > *y) *y = l.lower, *p = 0.0;
  else if (l.hasLower && l.lower + l.range > *y)
    cm_corner_smoothing(*y, l.lower, l.lower, l.range, 0.0, 1.0, y, &s), *p *= s;
  else if (l.hasUpper && l.upper + l.range < *y) *y = l.upper, *p = 0.0;
  else if (l.hasUpper && l.upper - l.range < *y)
    cm_corner_smoothing(*y, l.upper, l.upper, l.range, 1.0, 0.0, y, &s), *p *= s;
}

namespace {
// A limit left off the card is no limit on that side.
TOutputLimits Limits(const TCodeModelPrivate* call, int lower, int upper, int range) {
  return {Given(call, lower), Real(call, lower), Given(call, upper), Real(call, upper), Real(call, range)};
}
}  // namespace

void cm_int(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_offset, gain, out_lower_limit, out_upper_limit, limit_range, out_ic };
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) {
    // Integration divides by j times the frequency, and 1 / j is -j: hence the zero real part and
    // the negative imaginary one.
    SetGain(o, in, {0.0, -Real(call, gain) / call->frequency});
    return;
  }
  if (call->init && (!cm_analog_alloc(1, sizeof(double)) || !cm_analog_alloc(2, sizeof(double)))) return;
  // Fetched after the last allocation: the state vectors move as they grow.
  auto* integrand = static_cast<double*>(cm_analog_get_ptr(1, 0));
  auto* integral = static_cast<double*>(cm_analog_get_ptr(2, 0));
  if (!integrand || !integral) return;
  *integrand = (In(call, in) + Real(call, in_offset)) * Real(call, gain);
  double p = 0.0;
  if (call->time == 0.0) *integral = Real(call, out_ic);
  else cm_analog_integrate(*integrand, integral, &p);
  // Limits the stored integral itself, not a copy, so that the state does not run on far beyond a
  // limit.
  LimitOutput(Limits(call, out_lower_limit, out_upper_limit, limit_range), integral, &p);
  o.output.rvalue = *integral;
  SetSlope(call, o, in, p);
}

void cm_d_dt(TCodeModelPrivate* call) {
  enum { in, out };
  enum { out_offset, gain, out_lower_limit, out_upper_limit, limit_range };
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) {
    SetGain(o, in, {0.0, Real(call, gain) * call->frequency});
    return;
  }
  if (call->init && !cm_analog_alloc(1, sizeof(double))) return;
  auto* now = static_cast<double*>(cm_analog_get_ptr(1, 0));
  auto* old = static_cast<double*>(cm_analog_get_ptr(1, 1));
  if (!now || !old) return;
  double y = 0.0, p = 0.0;
  // Time zero has no earlier sample: both values take the present input, and y and p stay 0.
  if (call->time == 0.0) {
    *old = *now = In(call, in);
  } else {
    const double delta = call->time - call->t[1];
    *now = In(call, in);
    // A backward difference over the last step: a rise of 0.2 in 1 ms at gain 0.01 gives 2 plus
    // the offset, with a slope p of 10.
    y = (*now - *old) * Real(call, gain) / delta + Real(call, out_offset);
    p = Real(call, gain) / delta;
  }
  LimitOutput(Limits(call, out_lower_limit, out_upper_limit, limit_range), &y, &p);
  o.output.rvalue = y;
  SetSlope(call, o, in, p);
}
