// The two-terminal conductances: the controlled analog switch and the zener
// diode.
#include <algorithm>
#include <cmath>

#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"
#include "runtime/EngineHeap.h"

using namespace cmkit;

// The out port is sensed and driven: its voltage over r is the current through it. Both laws give
// rOn at cntl_on and rOff at cntl_off, and delta keeps its sign, so cntl_on may lie below
// cntl_off.
void cm_aswitch(TCodeModelPrivate* call) {
  enum { cntl_in, out };
  enum { cntl_off, cntl_on, log, r_off, r_on };
  const double x = In(call, cntl_in), v = In(call, out);
  const double on = Real(call, cntl_on), off = Real(call, cntl_off), delta = on - off;
  if (std::fabs(delta) < 1e-12) {
    cm_report_message("\n*****ERROR*****\nASWITCH: CONTROL voltage delta less than 1.0e-12\n");
    return;
  }
  const double rOn = std::max(Real(call, r_on), 0.001), rOff = Real(call, r_off);
  double r, pc;
  if (call->param[log].element[0].bvalue) {
    // The logarithm needs a positive off resistance.
    if (!(rOff > 0.0)) {
      cm_report_message("\n*****ERROR*****\nASWITCH: r_off must be above 0 with the log law\n");
      return;
    }
    // ln r is linear in the control: for 1 ohm at 1 V and 1e6 ohm at 0 V, 0.5 V gives 1000 ohm. As
    // dr/dx is -lambda * r, the slope of v / r is lambda * v / r.
    const double lambda = std::log(rOff / rOn) / delta;
    r = rOn * std::exp((on - x) * lambda);
    pc = lambda * v / r;
  } else {
    // For 1 ohm at 1 V and 101 ohm at 0 V, 0.5 V gives 51 ohm; 1.5 V would give -49 and takes the
    // floor, where the control no longer has any effect.
    const double m = (rOn - rOff) / delta;
    r = x * m + (on * rOff - off * rOn) / delta;
    pc = -v * m / (r * r);
    // Driven far past its ends the line would reach 0 or turn negative.
    if (r < 0.001) r = 0.001, pc = 0.0;
  }
  TCodeModelPort& o = Port(call, out);
  SetOutput(call, o, v / r);
  SetSlope(call, o, out, 1.0 / r);
  SetSlope(call, o, cntl_in, pc);
}

namespace {
struct TZenerCurrent {
  double i, g;
};

// The diode's current and conductance: forward exponential, a linear piece
// and the breakdown exponential joined with continuous slope, or two
// exponentials meeting at 0 V; the leakage in parallel.
TZenerCurrent ZenerCurrent(double v, double vbd, double ibd, double rbd, double irev, double is, double n) {
  // vf and vr are where the forward and breakdown exponentials have the slope is / 10 of the
  // linear piece. For n = 1, vf is about -0.155 V. ibd, rbd, is and n must be above 0, as they
  // enter divisors or logarithms.
  const double vt = 0.026, nvt = n * vt, vf = nvt * std::log(nvt / 10.0), k = 1.0 / (ibd * rbd);
  const double vr = std::log(10.0 / (is * rbd)) / k - vbd;
  TZenerCurrent c{};
  // The linear piece needs vr below vf; otherwise the two exponentials are joined directly.
  if (vr < vf) {
    const double v0 = std::log(ibd / 1e-6) / k - vbd;
    const double iF = is * (std::exp(vf / nvt) - 1.0), c1 = iF - (is / 10.0) * vf;
    // c1 puts the line through the forward curve at vf, and c2 shifts the breakdown curve to meet
    // the line at vr, so the current has no jump.
    const double c2 = 1e-6 * std::exp(-k * (vr - v0)) + (is / 10.0) * vr + c1;
    if (v >= vf) {
      c = {is * (std::exp(v / nvt) - 1.0), (is / nvt) * std::exp(v / nvt)};
    } else if (v >= vr) {
      c = {(is / 10.0) * v + c1, is / 10.0};
    } else {
      const double e = std::exp(-k * (v - v0));
      c = {-1e-6 * e + c2, k * 1e-6 * e};
    }
  } else {
    // i0 is chosen so that the reverse exponential gives -ibd at -vbd. gf and gr are the two
    // slopes at 0 V; the flatter side gets a linear term that raises its slope to the other's.
    const double i0 = ibd / (std::exp(k * vbd) - 1.0), gf = is / nvt, gr = k * i0;
    if (v >= 0.0) {
      c = {is * (std::exp(v / nvt) - 1.0), gf * std::exp(v / nvt)};
      if (gr > gf) c.i += (gr - gf) * v, c.g += gr - gf;
    } else {
      const double e = std::exp(-k * v);
      c = {-i0 * (e - 1.0), k * i0 * e};
      if (gf > gr) c.i += (gf - gr) * v, c.g += gf - gr;
    }
  }
  const double gl = irev / vbd;
  c.i += gl * v;
  c.g += gl;
  return c;
}
}  // namespace

void cm_zener(TCodeModelPrivate* call) {
  enum { z };
  enum { v_breakdown, i_breakdown, r_breakdown, i_rev, i_sat, n_forward, limit_switch };
  enum { previous_voltage };
  void*& slot = call->instVar[previous_voltage].element[0].pvalue;
  if (call->init) {
    // Freed first, so a repeated first call does not leak the earlier block.
    EngineFreeAndNil(slot);
    slot = EngineAlloc(sizeof(double));
  }
  if (!slot) return;
  double v = In(call, z);
  if (call->param[limit_switch].element[0].bvalue) {
    // One Newton step moves the voltage used by 0.1 V, or 10 % beyond 1 V.
    double& previous = *static_cast<double*>(slot);
    // From 2 V with 3 V asked, 2.2 V is used. A magnitude within reach is taken unchanged.
    const double step = std::fabs(previous) >= 1.0 ? 0.1 * previous : v >= 0.0 ? 0.1 : -0.1;
    if (std::fabs(previous + step) >= std::fabs(v)) {
      previous = v;
    } else {
      v = previous = previous + step;
      // The current belongs to the limited voltage, not the one at the port, so this iteration
      // must not count as converged.
      cm_analog_flag_nonconvergence();
    }
  }
  const TZenerCurrent c = ZenerCurrent(v, Real(call, v_breakdown), Real(call, i_breakdown), Real(call, r_breakdown),
                                       Real(call, i_rev), Real(call, i_sat), Real(call, n_forward));
  TCodeModelPort& o = Port(call, z);
  SetOutput(call, o, c.i);
  SetSlope(call, o, z, c.g);
}
