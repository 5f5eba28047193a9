/*
 * Computes the time functions of a source and the corner times a transient should step onto.
 * Coefficients come from a source's function or from a plain array; two small readers give both
 * the same interface, so the templates hold one copy of each formula. The three entry points at
 * the end check for at least two coefficients, because the code behind them reads c[0] and c[1]
 * without asking. Nothing is kept between calls: results follow from the coefficients and from the
 * circuit's mode, times and break flag.
 */
#include "SourceWaveforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "math/Breakpoints.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Reads coefficient k of a source's function or of an array of numbers.
struct TListCoefficients {
  // Held by reference, so a reader must not outlive the function it reads.
  const TSourceFunction& Function;
  int32_t Count() const { return Function.Order(); }
  double operator[](int32_t k) const { return Function.Coefficient(k); }
};
struct TArrayCoefficients {
  const double* Values;
  int32_t N;
  // A null array counts as empty, which keeps Given and Present from indexing it.
  int32_t Count() const { return Values ? N : 0; }
  double operator[](int32_t k) const { return Values[k]; }
};

// ck when given (present and nonzero), else the default.
template <class C>
double Given(const C& c, int32_t k, double fallback) {
  if (c.Count() > k) {
    double value = c[k];
    if (value != 0.0) return value;
  }
  return fallback;
}
// ck when present (a zero counts), else the default.
template <class C>
double Present(const C& c, int32_t k, double fallback) {
  return c.Count() > k ? c[k] : fallback;
}

// Phase angle of f·t in radians. At t = 0 it is 0 even when the frequency
// defaults to 1/final time without a transient (an infinite frequency).
double Angle(double f, double t) { return t == 0 ? 0.0 : 2.0 * kPi * f * t; }

struct TPulse {
  double V1, V2, TD, TR, TF, PW, PER, Phase;
};

// One rule for the value and the breakpoints, so that the corners asked
// for are the corners of the waveform evaluated.
template <class C>
TPulse PulseParameters(const C& c, const TWaveformContext& x) {
  // Zero edge times, width or period take their defaults, but a zero delay stands. PULSE(0 5) with
  // a step of 1n and a final time of 100n gets TR = TF = 1n and PW = PER = 100n.
  return {c[0],
          c[1],
          Present(c, 2, 0.0),
          Given(c, 3, x.Step),
          Given(c, 4, x.Step),
          Given(c, 5, x.FinalTime),
          Given(c, 6, x.FinalTime),
          Given(c, 7, 0.0)};
}

// The position in the period at time t. Without a period (no transient to
// take it from) the train is one pulse.
double PulsePosition(const TPulse& p, double t) {
  double phi = p.Phase * kPi / 180.0;
  // Brings the phase into 0 to 2 pi, so -90 degrees becomes 270 and shifts the train by 0.75 of a
  // period.
  phi -= 2.0 * kPi * std::floor(phi / (2.0 * kPi));
  // Until the delay has passed only the phase shift counts. With PER = 10, TD = 2 and a phase of
  // 90 degrees, t = 11 gives 2.5 + 9 = 11.5, which wraps to 1.5.
  double u = (phi / (2.0 * kPi)) * p.PER + std::max(t - p.TD, 0.0);
  if (p.PER > 0) u -= p.PER * std::floor(u / p.PER);
  return u;
}

double PulseValue(const TPulse& p, double t) {
  double u = PulsePosition(p, t);
  if (u <= 0) return p.V1;
  // The strict comparisons here and on the falling edge keep a zero TR or TF from being a divisor.
  // For 0 to 5 with TR = 2, PW = 4 and TF = 2, both u = 1 and u = 7 give 2.5.
  if (u < p.TR) return p.V1 + (p.V2 - p.V1) * u / p.TR;
  if (u <= p.TR + p.PW) return p.V2;
  if (u < p.TR + p.PW + p.TF) return p.V2 + (p.V1 - p.V2) * (u - p.TR - p.PW) / p.TF;
  return p.V1;
}

template <class C>
double PwlValue(const C& c, double t) {
  const int32_t n = c.Count();
  // Coefficients alternate time and value; before the first time the first value holds.
  if (t < c[0]) return c[1];
  for (int32_t k = 0; k <= n / 2 - 2; ++k) {
    double tk = c[2 * k], tk1 = c[2 * k + 2];
    if (t == tk) return c[2 * k + 1];
    // Skipping any segment that does not contain t also skips those of zero length, so the
    // division below has a positive width. For points (0,0), (1,2), (1,8), (2,8), t = 1 gives 2,
    // the first of the two values, and later times start from 8.
    if (t < tk || t >= tk1) continue;
    double vk = c[2 * k + 1], vk1 = c[2 * k + 3];
    return vk + (t - tk) / (tk1 - tk) * (vk1 - vk);
  }
  return c[n - 1];
}

template <class C>
double Value(int32_t kind, const C& c, const TWaveformContext& x) {
  const double t = x.Time;
  switch (kind) {
    case sfPulse: return PulseValue(PulseParameters(c, x), t);
    case sfSin: {
      double vo = c[0], va = c[1];
      double freq = Given(c, 2, 1.0 / x.FinalTime), td = Present(c, 3, 0.0);
      double theta = Present(c, 4, 0.0), phase = Present(c, 5, 0.0);
      // Before the delay tt stays 0, so the output rests at vo plus va times the sine of the
      // phase, undamped.
      double tt = std::max(t - td, 0.0);
      return vo + va * std::sin(Angle(freq, tt) + phase * kPi / 180.0) * std::exp(-theta * tt);
    }
    case sfExp: {
      double v1 = c[0], v2 = c[1];
      double td1 = Present(c, 2, x.Step), tau1 = Given(c, 3, x.Step);
      double td2 = Given(c, 4, td1 + x.Step), tau2 = Given(c, 5, x.Step);
      if (t <= td1) return v1;
      double value = v1 + (v2 - v1) * (1.0 - std::exp(-(t - td1) / tau1));
      // The return towards v1 is added on top of the first exponential, which keeps running. With
      // v1 = 0, v2 = 1, td1 = 0, td2 = 2 and both time constants 1, t = 3 gives 0.950 - 0.632 =
      // 0.318.
      if (t > td2) value += (v1 - v2) * (1.0 - std::exp(-(t - td2) / tau2));
      return value;
    }
    case sfSffm: {
      double vo = c[0], va = c[1];
      double fc = Given(c, 2, 1.0 / x.FinalTime), mdi = Present(c, 3, 0.0), fs = Given(c, 4, 1.0 / x.FinalTime);
      double phc = Present(c, 5, 0.0) * kPi / 180.0, phs = Present(c, 6, 0.0) * kPi / 180.0;
      return vo + va * std::sin(Angle(fc, t) + phc + mdi * std::sin(Angle(fs, t) + phs));
    }
    case sfPwl: return PwlValue(c, t);
    default: return 0.0;
  }
}

// The time is passed separately because a DC evaluation uses 0 whatever the circuit's time is.
TWaveformContext ContextOf(TAbstractCircuit* circuit, double time) {
  return {time, circuit->GetStep(), circuit->GetFinalTime()};
}

int32_t PulseBreakpoints(const TListCoefficients& c, TAbstractCircuit* circuit) {
  const double T = circuit->GetTime();
  const TPulse p = PulseParameters(c, ContextOf(circuit, T));
  // The end of the delay is asked for once, at time zero; until it is reached no other corner is
  // due.
  if (T == 0 && p.TD > 0)
    if (int32_t code = InsertBreakpoint(circuit, p.TD)) return code;
  if (p.TD > T) return rcOk;
  const double b = PulsePosition(p, T);
  double first, second;
  // Each branch picks the next two corners after position b: top, falling edge, rest of the
  // period, rising edge. With TR = 2, PW = 4, TF = 2, PER = 10 and no delay, T = 3 asks for 6 and
  // 8.
  if (b >= p.TR && p.TR + p.PW > b) {
    first = T + (p.TR + p.PW - b);
    second = T + (p.TR + p.PW + p.TF - b);
  } else if (b >= p.TR && b < p.TR + p.PW + p.TF) {
    first = T + (p.TR + p.PW + p.TF - b);
    second = T + (p.PER - b);
  } else if (b >= p.TR + p.PW + p.TF) {
    first = T + (p.PER - b);
    second = T + (p.PER + p.TR - b);
  } else {
    first = T + (p.TR - b);
    second = T + (p.TR + p.PW - b);
  }
  // A period that is not positive has no further corners to come.
  for (double time : {first, second})
    if (time >= T)
      if (int32_t code = InsertBreakpoint(circuit, time)) return code;
  return rcOk;
}

int32_t PwlBreakpoints(const TListCoefficients& c, TAbstractCircuit* circuit, bool everyCorner) {
  const double T = circuit->GetTime();
  const bool flag = circuit->GetBreakFlag() != 0;
  if (T < c[0]) return flag ? InsertBreakpoint(circuit, c[0]) : 0;
  const int32_t n = c.Count();
  for (int32_t k = 0; k <= n / 2 - 2; ++k) {
    // The time must equal the corner exactly and the break flag must be set. The loop ends at the
    // last pair but one, since the last corner has no successor to ask for.
    if (T == c[2 * k] && flag) {
      if (int32_t code = InsertBreakpoint(circuit, c[2 * k + 2])) return code;
      if (!everyCorner) break;
    }
  }
  return rcOk;
}
}  // namespace

double WaveformValue(int32_t kind, const double* c, int32_t n, const TWaveformContext& context) {
  if (!c || n < 2) return 0.0;
  return Value(kind, TArrayCoefficients{c, n}, context);
}

double EvaluateSourceFunction(const TSourceFunction& function, TAbstractValue* dcValue, TAbstractCircuit* circuit) {
  const TListCoefficients c{function};
  // Too few coefficients count as no function at all.
  if (function.Type == sfNone || c.Count() < 2) return dcValue ? dcValue->AsReal() : 0.0;
  const double t = (circuit->GetMode() & (MODEDCOP | MODETRANOP | MODEDCTRANCURVE)) ? 0.0 : circuit->GetTime();
  return Value(function.Type, c, ContextOf(circuit, t));
}

int32_t SourceFunctionBreakpoints(const TSourceFunction& function, TAbstractCircuit* circuit, bool everyPwlCorner) {
  // Outside a transient there is no time step to steer.
  if (!(circuit->GetMode() & (MODETRAN | MODETRANOP))) return rcOk;
  const TListCoefficients c{function};
  if (c.Count() < 2) return rcOk;
  switch (function.Type) {
    case sfPulse: return PulseBreakpoints(c, circuit);
    case sfPwl: return PwlBreakpoints(c, circuit, everyPwlCorner);
    default: return rcOk;
  }
}
