// The stateless arithmetic blocks: gain, summer, multiplier, divider.
#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"

namespace {
using cmkit::IsAc;
using cmkit::Port;
using cmkit::Real;
// Computes an output from offset and scaled inputs, together with its slope for each input.
// SetInputSlope files that slope as an AC gain or as a partial derivative, depending on the
// analysis; the output value itself is written outside AC only. The local enums are the connection
// and parameter indices, so their order must match the order in which the call's arrays are laid
// out.
int ConnectionSize(const TCodeModelPrivate* call, int c) { return call->conn[c].size; }

// The output's derivative or AC gain with respect to input i of connection c.
void SetInputSlope(TCodeModelPrivate* call, TCodeModelPort& out, int c, int i, double slope) {
  if (IsAc(call)) out.acGain[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = {slope, 0.0};
  else out.partial[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = slope;
}
}  // namespace

void cm_gain(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_offset, gain, out_offset };
  TCodeModelPort& y = Port(call, out);
  if (!IsAc(call))
    y.output.rvalue = (Port(call, in).input.rvalue + Real(call, in_offset)) * Real(call, gain) + Real(call, out_offset);
  SetInputSlope(call, y, in, 0, Real(call, gain));
}

void cm_summer(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_offset, in_gain, out_gain, out_offset };
  TCodeModelPort& y = Port(call, out);
  double sum = 0.0;
  for (int i = 0; i < ConnectionSize(call, in); ++i) {
    // The offset is added before the gain: input 1, offset 0.5 and gain 2 contribute 3.
    sum += Real(call, in_gain, i) * (Port(call, in, i).input.rvalue + Real(call, in_offset, i));
    SetInputSlope(call, y, in, i, Real(call, in_gain, i) * Real(call, out_gain));
  }
  if (!IsAc(call)) y.output.rvalue = Real(call, out_gain) * sum + Real(call, out_offset);
}

void cm_mult(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_offset, in_gain, out_gain, out_offset };
  TCodeModelPort& y = Port(call, out);
  double gains = 1.0, product = 1.0;
  for (int i = 0; i < ConnectionSize(call, in); ++i) {
    gains *= Real(call, in_gain, i);
    product *= Port(call, in, i).input.rvalue + Real(call, in_offset, i);
  }
  const double scaled = Real(call, out_gain) * gains * product;
  // Needs the finished product, hence a second pass. For a nonzero product the slope is the whole
  // over the input's own factor: factors 2 and 3 with unit gains give 3 and 2.
  for (int i = 0; i < ConnectionSize(call, in); ++i)
    SetInputSlope(call, y, in, i,
             product != 0.0 ? scaled / (Port(call, in, i).input.rvalue + Real(call, in_offset, i)) : 0.0);
  if (!IsAc(call)) y.output.rvalue = scaled + Real(call, out_offset);
}

void cm_divide(TCodeModelPrivate* call) {
  enum { num, den, out };
  enum { num_offset, num_gain, den_offset, den_gain, den_lower_limit, den_domain, fraction, out_gain, out_offset };
  const double L = Real(call, den_lower_limit);
  // With fraction set, the domain is relative to the limit: 0.5 at a limit of 2 gives D = 1, so
  // smoothing runs from W = 1 to U = 3.
  const double D = call->param[fraction].element[0].bvalue ? Real(call, den_domain) * L : Real(call, den_domain);
  const double U = L + D, W = L - D;
  const double n = (Port(call, num).input.rvalue + Real(call, num_offset)) * Real(call, num_gain);
  const double d = (Port(call, den).input.rvalue + Real(call, den_offset)) * Real(call, den_gain);
  // e is the denominator actually used and s its slope against d; outside the limited band d
  // passes unchanged.
  double e = d, s = 1.0;
  if (d >= 0.0 && d < U) {
    if (d <= W) e = L, s = 0.0;
    else cm_corner_smoothing(d, L, L, D, 0.0, 1.0, &e, &s);
  } else if (d < 0.0 && d > -U) {
    // Mirrors the positive side, so the denominator keeps its sign; the corner's slopes swap
    // because the flat part now lies to the right.
    if (d >= -W) e = -L, s = 0.0;
    else cm_corner_smoothing(d, -L, -L, D, 1.0, 0.0, &e, &s);
  }
  TCodeModelPort& y = Port(call, out);
  const double g = Real(call, out_gain);
  if (!IsAc(call)) y.output.rvalue = g * n / e + Real(call, out_offset);
  SetInputSlope(call, y, num, 0, g * Real(call, num_gain) / e);
  // The quotient rule, with s carrying the limiter: where the denominator is held at the limit, s
  // = 0 and this slope vanishes.
  SetInputSlope(call, y, den, 0, -g * n * Real(call, den_gain) * s / (e * e));
}
