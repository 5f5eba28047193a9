// The s-domain transfer function and the slew-rate follower.
#include <cmath>
#include <complex>

#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"

using namespace cmkit;

namespace {
// One block of states, in order: the stages y0..yN, the denominator a0..aN,
// the numerator b0..b(M-1) (ascending powers), the output, the scaled input
// and the effective gain. One allocation keeps every pointer one offset.
struct TXferLayout {
  // With D = 3 and M = 2 the stages take 0..2, a 3..5, b 6..7, then the output is at 8, the input
  // at 9 and the gain at 10: 11 doubles.
  int D, M;
  int A() const { return D; }
  int B() const { return 2 * D; }
  int Out() const { return 2 * D + M; }
  int U() const { return Out() + 1; }
  int K() const { return Out() + 2; }
  int Size() const { return Out() + 3; }
};
}  // namespace

// Solved as a chain of N integrators: the top stage is the scaled input less the weighted lower
// stages, each lower stage integrates the one above it, and the output is the sum of the stages
// weighted by b. The coefficients are worked out at time 0 and copied from point to point after
// that.
void cm_s_xfer(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_offset, gain, num_coeff, den_coeff, int_ic, denormalized_freq };
  const TXferLayout l{Count(call, den_coeff), Count(call, num_coeff)};
  const int N = l.D - 1;
  if (l.M > l.D) {
    cm_report_message(
        "\r***ERROR***\rS_XFER: Numerator coefficient array size greater than\rdenominator coefficiant array size.\r");
    return;
  }
  if (l.D < 1 || Real(call, den_coeff, 0) == 0.0) {
    if (call->init) cm_report_message("ERROR - s_xfer - the leading denominator coefficient must not be 0");
    return;
  }
  if (call->init && !cm_analog_alloc(0, static_cast<int32_t>(sizeof(double)) * l.Size())) return;
  // Fetched after the allocation: the state vectors move as they grow.
  auto* s0 = static_cast<double*>(cm_analog_get_ptr(0, 0));
  auto* s1 = call->init ? s0 : static_cast<double*>(cm_analog_get_ptr(0, 1));
  if (!s0 || !s1) return;
  if (!call->init)
    for (int i = l.A(); i < l.Out(); ++i) s0[i] = s1[i];
  if (!call->init) s0[l.K()] = s1[l.K()];
  if (call->time == 0.0) {
    const double w0 = Given(call, denormalized_freq) ? Real(call, denormalized_freq) : 1.0;
    const int ics = Count(call, int_ic);
    // Initial conditions run from the highest stage down: with N = 2, int_ic[0] sets y1 and
    // int_ic[1] sets y0. s1 is filled too because the feedback sum reads it.
    for (int i = 0; i < N; ++i) s0[i] = s1[i] = N - 1 - i < ics ? Real(call, int_ic, N - 1 - i) : 0.0;
    // The parameters list the highest power first: num_coeff {1, 5} with w0 = 10 gives b0 = 5 and
    // b1 = 0.1.
    for (int b = 0; b < l.M; ++b) s0[l.B() + b] = Real(call, num_coeff, l.M - 1 - b) / std::pow(w0, b);
    for (int a = 0; a <= N; ++a) s0[l.A() + a] = Real(call, den_coeff, N - a) / std::pow(w0, a);
    // Dividing by the leading coefficient makes a[N] 1, so the feedback sum can leave it out. b
    // stays undivided; the gain takes the 1/lead instead.
    const double lead = s0[l.A() + N];
    for (int a = 0; a <= N; ++a) s0[l.A() + a] /= lead;
    s0[l.K()] = Real(call, gain) / lead;
  }
  const double* a = s0 + l.A();
  const double* b = s0 + l.B();
  const double k = s0[l.K()];
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) {
    const std::complex<double> s(0.0, call->frequency);
    std::complex<double> num, den, power = 1.0;
    for (int i = 0; i <= N; ++i, power *= s) {
      if (i < l.M) num += b[i] * k * power;
      den += a[i] * power;
    }
    const std::complex<double> g = num / den;
    SetGain(o, in, {g.real(), g.imag()});
    return;
  }
  double* y = s0;
  const double u = s0[l.U()] = (In(call, in) + Real(call, in_offset)) * k;
  y[N] = u;
  // The feedback uses the stages of the previous time point, so y[N] is known before any stage is
  // integrated.
  for (int i = 0; i < N; ++i) y[N] -= s1[i] * a[i];
  // The partial of each stage with respect to the next; 0 outside a step.
  double p = 0.0;
  if (IsTran(call) && call->time != 0.0)
    for (int j = N; j >= 1; --j) cm_analog_integrate(y[j], &y[j - 1], &p);
  double sum = 0.0, slope = 0.0;
  for (int i = 0; i < l.M; ++i) {
    sum += y[i] * b[i];
    // Stage i lies N - i integrations below the input, hence the power of p. With p = 0 only i = N
    // counts, since pow(0, 0) is 1: the direct path, present only when M equals D.
    slope += b[i] * std::pow(p, N - i);
  }
  o.output.rvalue = s0[l.Out()] = sum;
  SetSlope(call, o, in, k * slope);
}

void cm_slew(TCodeModelPrivate* call) {
  enum { in, out };
  enum { rise_slope, fall_slope };
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) {
    SetGain(o, in, {1.0, 0.0});
    return;
  }
  if (call->init && (!cm_analog_alloc(1, sizeof(double)) || !cm_analog_alloc(4, sizeof(double)))) return;
  auto* in0 = static_cast<double*>(cm_analog_get_ptr(1, 0));
  auto* in1 = static_cast<double*>(cm_analog_get_ptr(1, 1));
  auto* out0 = static_cast<double*>(cm_analog_get_ptr(4, 0));
  auto* out1 = static_cast<double*>(cm_analog_get_ptr(4, 1));
  if (!in0 || !in1 || !out0 || !out1) return;
  const double x = In(call, in);
  double y = x, d = 1.0;
  if (!IsTran(call)) {
    *in0 = *out0 = x;
  } else if (call->time == 0.0) {
    *in0 = *in1 = *out0 = *out1 = x;
  } else {
    // up and down are the furthest the output can move in this step; fall_slope is a positive
    // number.
    const double delta = call->time - call->t[1], rise = Real(call, rise_slope), fall = Real(call, fall_slope);
    *in0 = x;
    const double slope = (x - *in1) / delta, up = *out1 + rise * delta, down = *out1 - fall * delta;
    if (slope >= 0.0) {
      // An output still far above a rising input keeps falling: from 5, with x = 1 and a fall of 2
      // per step, y is 3. A limited output does not depend on x, so d is 0.
      if (down > x) y = down, d = 0.0;
      else if (slope > rise) y = up, d = 0.0;
      else if (slope == rise || up > x) y = x, d = 1.0;
      else y = up, d = 0.0;
    } else {
      if (up < x) y = up, d = 0.0;
      else if (-slope > fall) y = down, d = 0.0;
      else if (-slope == fall || down <= x) y = x, d = 1.0;
      else y = down, d = 0.0;
    }
    *out0 = y;
  }
  o.output.rvalue = y;
  SetSlope(call, o, in, d);
}
