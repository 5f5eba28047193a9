// The magnetic core and the winding that couples it to the circuit: on the
// magnetic side a node voltage is mmf (ampere-turns) and a branch current
// flux.
#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"
#include "PwlTable.h"

using namespace cmkit;

void cm_core(TCodeModelPrivate* call) {
  enum { mc };
  enum {
    H_array,
    B_array,
    area,
    length,
    input_domain,
    fraction,
    mode,
    in_low,
    in_high,
    hyst,
    out_lower_limit,
    out_upper_limit
  };
  TCodeModelPort& o = Port(call, mc);
  const bool fractional = call->param[fraction].element[0].bvalue != 0;
  if (call->param[mode].element[0].ivalue == 2) {
    THysteresisCurve c{Real(call, in_low),          Real(call, in_high),         Real(call, hyst),
                       Real(call, out_lower_limit), Real(call, out_upper_limit), Real(call, input_domain)};
    if (c.inHigh == c.inLow) {
      if (call->init) cm_report_message("ERROR - core - in_high must differ from in_low");
      return;
    }
    if (fractional) c.domain *= c.inHigh - c.inLow;
    double y = 0.0, s = 0.0;
    if (!HysteresisStep(call, c, In(call, mc), &y, &s)) return;
    SetOutput(call, o, y);
    SetSlope(call, o, mc, s);
    return;
  }
  const int n = Count(call, H_array);
  if (n < 2 || Count(call, B_array) < n) {
    if (call->init) cm_report_message("\r***ERROR***\rCORE: B_array has fewer elements than H_array!\r");
    return;
  }
  const double len = Real(call, length), a = Real(call, area), domain = Real(call, input_domain);
  if (len == 0.0) {
    if (call->init) cm_report_message("\r***ERROR***\rCORE: length must not be 0!\r");
    return;
  }
  // The B-H table is copied once per setup and kept with the instance.
  double* h = CodeModelWorkTable(2 * n);
  if (!h) return;
  double* b = h + n;
  if (call->init)
    for (int i = 0; i < n; ++i) h[i] = Real(call, H_array, i), b[i] = Real(call, B_array, i);
  if (!PwlStrictlyIncreasing(h, n)) {
    if (call->init) cm_report_message("\r***ERROR***\rCORE: H_array is not strictly increasing!\r");
    return;
  }
  if (!fractional)
    for (int j = 0; j < n - 1; ++j)
      if (2.0 * domain > h[j + 1] - h[j]) {
        // Said once, at the instance's first call, as for the other refusals.
        if (call->init) cm_report_message("\r***ERROR***\rCORE: Violation of 50% rule in breakpoints!\r");
        return;
      }
  double slope = 0.0;
  const double flux = a * PwlInterpolate({h, b, n, domain, fractional}, In(call, mc) / len, &slope);
  SetOutput(call, o, flux);
  SetSlope(call, o, mc, a * slope / len);
}

void cm_lcouple(TCodeModelPrivate* call) {
  enum { l, mmf_out };
  enum { num_turns };
  enum { flux = 1, voltage_integral, voltage };
  const double N = Real(call, num_turns);
  TCodeModelPort& winding = Port(call, l);
  TCodeModelPort& mmf = Port(call, mmf_out);
  if (IsAc(call)) {
    SetGain(winding, mmf_out, {0.0, -N * call->frequency});
    SetGain(mmf, l, {N, 0.0});
    return;
  }
  for (int tag = flux; call->init && tag <= voltage; ++tag)
    if (!cm_analog_alloc(tag, sizeof(double))) return;
  // Fetched after the last allocation: the state vectors move as they grow.
  auto* flux0 = static_cast<double*>(cm_analog_get_ptr(flux, 0));
  auto* flux1 = static_cast<double*>(cm_analog_get_ptr(flux, 1));
  auto* integral = static_cast<double*>(cm_analog_get_ptr(voltage_integral, 0));
  auto* v = static_cast<double*>(cm_analog_get_ptr(voltage, 0));
  if (!flux0 || !flux1 || !integral || !v) return;
  *flux0 = -In(call, mmf_out);
  mmf.output.rvalue = N * In(call, l);
  mmf.partial[l][0] = N;
  const double delta = call->time - call->t[1];
  if (call->time != 0.0 && delta > 0.0) {
    *v = N * (*flux0 - *flux1) / delta;
    winding.output.rvalue = *v;
    winding.partial[mmf_out][0] = -N / delta;
    // Integrated only so that the truncation error of the voltage counts.
    double unused = 0.0;
    cm_analog_integrate(*v, integral, &unused);
  } else {
    // A short circuit that still drives N times its current into the loop.
    *flux1 = *flux0;
    *v = 0.0;
  }
}
