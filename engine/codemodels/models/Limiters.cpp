// The limiters and the hysteresis block: limit, climit, ilimit, hyst.
#include <cstdint>

#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"

using namespace cmkit;

// The curve is a ramp from outLow to outHigh, moved up by hyst on the rising branch and down by
// hyst on the falling one. With inLow 0, inHigh 1, hyst 0.1 and domain 0.01 the rising ramp runs
// from 0.1 to 1.1 and the branch changes above 1.11; the falling ramp spans 0.9 to -0.1 and
// changes back below -0.11. inHigh must differ from inLow, as the slope divides by their
// difference.
bool HysteresisCurve(const THysteresisCurve& c, double x, int32_t& rising, double* y, double* s) {
  const double slope = (c.outHigh - c.outLow) / (c.inHigh - c.inLow);
  bool turned = false;
  if (rising) {
    const double lo = c.inLow + c.hyst, hi = c.inHigh + c.hyst;
    if (x <= lo - c.domain) *y = c.outLow, *s = 0.0;
    else if (x <= lo + c.domain) cm_corner_smoothing(x, lo, c.outLow, c.domain, 0.0, slope, y, s);
    else if (x <= hi - c.domain) *y = c.outLow + slope * (x - lo), *s = slope;
    else if (x <= hi + c.domain) cm_corner_smoothing(x, hi, c.outHigh, c.domain, slope, 0.0, y, s);
    else *y = c.outHigh, *s = 0.0, turned = true;
    // The branch flips only past the far flat end, so an input that reverses partway along the
    // ramp goes back on the same ramp.
    if (turned) rising = 0;
  } else {
    const double lo = c.inLow - c.hyst, hi = c.inHigh - c.hyst;
    if (x >= hi + c.domain) *y = c.outHigh, *s = 0.0;
    else if (x >= hi - c.domain) cm_corner_smoothing(x, hi, c.outHigh, c.domain, slope, 0.0, y, s);
    else if (x >= lo + c.domain) *y = c.outLow + slope * (x - lo), *s = slope;
    else if (x >= lo - c.domain) cm_corner_smoothing(x, lo, c.outLow, c.domain, 0.0, slope, y, s);
    else *y = c.outLow, *s = 0.0, turned = true;
    if (turned) rising = 1;
  }
  return turned;
}

// Keeps the branch as one state under tag 1. Returns false, with y and s unwritten, when that
// state cannot be had.
bool HysteresisStep(TCodeModelPrivate* call, const THysteresisCurve& c, double x, double* y, double* s) {
  if (call->init) {
    if (!cm_analog_alloc(1, sizeof(int32_t))) return false;
    auto* first = static_cast<int32_t*>(cm_analog_get_ptr(1, 1));
    // The first call seeds the previous time point, which is the one read below: rising, unless x
    // already lies beyond the top corner of the rising ramp.
    if (first) *first = x < c.inHigh + c.hyst + c.domain ? 1 : 0;
  }
  // Fetched after the allocation: the state vectors move when they grow.
  auto* now = static_cast<int32_t*>(cm_analog_get_ptr(1, 0));
  auto* last = static_cast<int32_t*>(cm_analog_get_ptr(1, 1));
  if (!now || !last) return false;
  *now = *last;
  // Each call starts from the branch of the previous time point and works on a copy, so a flip
  // made in one iteration does not carry into the next iteration at the same time point.
  int32_t branch = *last;
  if (HysteresisCurve(c, x, branch, y, s)) *now = branch;
  return true;
}

void cm_limit(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_offset, gain, out_lower_limit, out_upper_limit, limit_range, fraction };
  const double lo = Real(call, out_lower_limit), hi = Real(call, out_upper_limit), g = Real(call, gain);
  // r is half the width of each rounded corner. With limits 0 and 10 and a fractional limit_range
  // of 0.1 it is 1: the output is linear from 1 to 9, rounded out to -1 and 11, and flat beyond.
  const double r =
      call->param[fraction].element[0].bvalue ? Real(call, limit_range) * (hi - lo) : Real(call, limit_range);
  const double x = (In(call, in) + Real(call, in_offset)) * g;
  double y = x, s = g;
  if (x >= lo + r) {
    if (x <= hi - r) y = x, s = g;
    else if (x >= hi + r) y = hi, s = 0.0;
    else cm_corner_smoothing(x, hi, hi, r, 1.0, 0.0, &y, &s), s *= g;
  } else if (x <= lo - r) {
    y = lo, s = 0.0;
  } else {
    // The smoothing gives the slope against x, which already includes the gain; the factor g turns
    // it into the slope against the input.
    cm_corner_smoothing(x, lo, lo, r, 0.0, 1.0, &y, &s), s *= g;
  }
  TCodeModelPort& o = Port(call, out);
  SetOutput(call, o, y);
  SetSlope(call, o, in, s);
}

void cm_climit(TCodeModelPrivate* call) {
  enum { in, cntl_upper, cntl_lower, out };
  enum { in_offset, gain, upper_delta, lower_delta, limit_range, fraction };
  const double hi = In(call, cntl_upper) - Real(call, upper_delta);
  const double lo = In(call, cntl_lower) + Real(call, lower_delta);
  const double r =
      call->param[fraction].element[0].bvalue ? Real(call, limit_range) * (hi - lo) : Real(call, limit_range);
  const double tu = hi - r, tl = lo + r;
  // The two corners must leave a linear part between them. With controls at 5 and 0, no deltas and
  // a fractional range of 0.6, r is 3, so tu is 2 and tl is 3: the call ends with output and
  // partials unwritten.
  if (tu - tl < 0.0) {
    if (!call->init && call->time != 0.0)
      cm_report_message("\r**** ERROR ****\r* CLIMIT function linear range less than zero. *\r");
    return;
  }
  double y = 0.0, pin = 0.0, pl = 0.0, pu = 0.0;
  // The limiter takes the control voltages as they are, with the deltas apart, and hands back the
  // partial for the lower control before that for the upper.
  cm_smooth_limiter(In(call, in), Real(call, in_offset), In(call, cntl_upper), In(call, cntl_lower),
                    Real(call, lower_delta), Real(call, upper_delta), Real(call, limit_range), Real(call, gain),
                    call->param[fraction].element[0].bvalue, &y, &pin, &pl, &pu);
  TCodeModelPort& o = Port(call, out);
  SetOutput(call, o, y);
  SetSlope(call, o, in, pin);
  SetSlope(call, o, cntl_upper, pu);
  SetSlope(call, o, cntl_lower, pl);
}

// The output acts as a voltage behind a resistance: the limited input less vout, divided by ro,
// gives a current that is held between the sink and source limits and charged to one supply pin by
// its sign.
void cm_ilimit(TCodeModelPrivate* call) {
  enum { in, pos_pwr, neg_pwr, out };
  enum {
    in_offset,
    gain,
    r_out_source,
    r_out_sink,
    i_limit_source,
    i_limit_sink,
    v_pwr_range,
    i_source_range,
    i_sink_range,
    r_out_domain
  };
  const bool hasPos = !ConnNull(call, pos_pwr), hasNeg = !ConnNull(call, neg_pwr);
  const double vout = In(call, out);
  const double vpos = hasPos ? In(call, pos_pwr) : 1e6, vneg = hasNeg ? In(call, neg_pwr) : -1e6;
  // On the init call the limiter is skipped: veq keeps this value and its partials stay zero, so
  // the current responds to vout alone.
  double veq = 0.5 * (vpos - vneg), ein = 0.0, epos = 0.0, eneg = 0.0;
  if (!call->init)
    cm_smooth_limiter(In(call, in), Real(call, in_offset), vpos, vneg, 0.0, 0.0, Real(call, v_pwr_range),
                      Real(call, gain), 0, &veq, &ein, &eneg, &epos);
  const double u = veq - vout;
  // ro passes from the sink value at u = -r_out_domain to the source value at +r_out_domain; its
  // slope dro enters the derivative of u / ro by the quotient rule.
  double ro = Real(call, r_out_source), dro = 0.0;
  if (Real(call, r_out_source) != Real(call, r_out_sink))
    cm_step_smoothing(u, -Real(call, r_out_domain), Real(call, r_out_sink), Real(call, r_out_domain),
                      Real(call, r_out_source), &ro, &dro);
  // The current is a function of u = veq - vout alone, ro included.
  const double didu = 1.0 / ro - u * dro / (ro * ro);
  double i = u / ro;
  // Derivatives by connection: in, pos_pwr, neg_pwr, out.
  double di[4] = {ein * didu, epos * didu, eneg * didu, -didu};
  double P = 0.0, N = 0.0, dP[4] = {}, dN[4] = {};
  auto scaled = [](double* to, const double* from, double s) {
    for (int k = 0; k < 4; ++k) to[k] = from[k] * s;
  };
  const double srcLimit = Real(call, i_limit_source), srcRange = Real(call, i_source_range);
  const double snkLimit = Real(call, i_limit_sink), snkRange = Real(call, i_sink_range);
  double s = 1.0;
  if (i >= 0.0) {
    if (i <= srcLimit - srcRange) {
      if (i >= 2.0 * srcRange) P = i, s = 1.0;
      else cm_corner_smoothing(i, srcRange, 0.0, srcRange, 0.0, 1.0, &P, &s);
      scaled(dP, di, s);
    } else if (i <= srcLimit + srcRange) {
      cm_corner_smoothing(i, srcLimit, srcLimit, srcRange, 1.0, 0.0, &i, &s);
      // di is scaled in place before it is copied, so the supply pin gets the partials of the
      // limited current.
      scaled(di, di, s);
      P = i, scaled(dP, di, 1.0);
    } else {
      i = srcLimit, scaled(di, di, 0.0);
      P = i;
    }
  } else {
    // The sinking side mirrors the limit with negative currents: with a limit of 10 mA and a range
    // of 1 mA the bend lies between -9 and -11 mA, and beyond it the current stays at -10 mA.
    if (i >= snkRange - snkLimit) {
      if (i <= -2.0 * snkRange) N = i, s = 1.0;
      else cm_corner_smoothing(i, -snkRange, 0.0, snkRange, 1.0, 0.0, &N, &s);
      scaled(dN, di, s);
    } else if (i >= -snkLimit - snkRange) {
      cm_corner_smoothing(i, -snkLimit, -snkLimit, snkRange, 0.0, 1.0, &i, &s);
      scaled(di, di, s);
      N = i, scaled(dN, di, 1.0);
    } else {
      i = -snkLimit, scaled(di, di, 0.0);
      N = i;
    }
  }
  // d is indexed by the connection enum, so di must keep the order in, pos_pwr, neg_pwr, out.
  auto write = [&](int c, double value, const double* d) {
    TCodeModelPort& o = Port(call, c);
    SetOutput(call, o, value);
    SetSlope(call, o, in, d[in]);
    SetSlope(call, o, out, d[out]);
    if (hasPos) SetSlope(call, o, pos_pwr, d[pos_pwr]);
    if (hasNeg) SetSlope(call, o, neg_pwr, d[neg_pwr]);
  };
  const double minus[4] = {-di[0], -di[1], -di[2], -di[3]};
  // A sourced current is negative at out and positive at pos_pwr; a sunk one is positive at out
  // and negative at neg_pwr.
  write(out, -i, minus);
  if (hasPos) write(pos_pwr, P, dP);
  if (hasNeg) write(neg_pwr, N, dN);
}

void cm_hyst(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_low, in_high, hyst, out_lower_limit, out_upper_limit, input_domain, fraction };
  THysteresisCurve c{Real(call, in_low),          Real(call, in_high),         Real(call, hyst),
                     Real(call, out_lower_limit), Real(call, out_upper_limit), Real(call, input_domain)};
  if (c.inHigh == c.inLow) {
    if (call->init) cm_report_message("ERROR - hyst - in_high must differ from in_low");
    return;
  }
  // Scaled before the step, because the first call also uses the domain to choose the starting
  // branch.
  if (call->param[fraction].element[0].bvalue) c.domain *= c.inHigh - c.inLow;
  double y = 0.0, s = 0.0;
  if (!HysteresisStep(call, c, In(call, in), &y, &s)) return;
  TCodeModelPort& o = Port(call, out);
  SetOutput(call, o, y);
  SetSlope(call, o, in, s);
}
