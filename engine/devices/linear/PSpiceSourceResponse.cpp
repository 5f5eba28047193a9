/*
 * Turns a frequency response into a time-domain output that stays linear in the present input. A
 * table is normalised to dB and degrees before it can be looked up at any frequency, while a
 * transfer function first needs a frequency span, found by searching its magnitude. Build samples
 * either kind over a span and integrates the transformed samples twice. Accepted points then
 * collect in a history, and OutputAt weighs their slope changes with the ramp response, so Build
 * has to come before OutputAt.
 */
#include "PSpiceSourceResponse.h"

#include <algorithm>
#include <cmath>

#include "math/ComplexMath.h"
#include "math/FFT.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// The floors keep log10 finite at zero: a zero magnitude becomes -600 dB, a zero frequency counts
// as -300 decades.
constexpr double kMagnitudeFloor = 1e-30, kFrequencyFloor = 1e-300;
constexpr int kSpanSamples = 8192;
// Each zoom divides the interval by up to 8192; a few reach any scale a
// double can hold.
constexpr int kMaxZooms = 8;

double Db(double magnitude) { return 20.0 * std::log10(std::max(magnitude, kMagnitudeFloor)); }

TFreqTriple Normalise(const TFreqTriple& row, const TFreqRowFlags& flags) {
  if (flags.Rectangular) {
    const TComplex z{row.a, row.b};
    return {row.freq, Db(ComplexAbs(z)), ComplexArg(z) * 180.0 / kPi};
  }
  return {row.freq, flags.MagIsDb ? row.a : Db(row.a), flags.PhaseIsDeg ? row.b : row.b * 180.0 / kPi};
}

double Fraction(double x, double x0, double x1) { return x1 == x0 ? 0.0 : (x - x0) / (x1 - x0); }
}  // namespace

void TFreqResponse::Assign(const std::vector<TFreqTriple>& rows, const TFreqRowFlags& flags) {
  Rows.clear();
  for (const TFreqTriple& row : rows) Rows.push_back(Normalise(row, flags));
}

// Needs rows in ascending frequency. At a frequency listed twice the first interval that matches
// wins: with rows at 1, 10, 10 and 100, f = 10 yields the first row at 10.
TComplex TFreqResponse::At(double f) const {
  if (Rows.empty()) return {};
  double db = Rows.front().a, deg = Rows.front().b;
  if (f >= Rows.back().freq) {
    db = Rows.back().a;
    deg = Rows.back().b;
  } else if (f > Rows.front().freq) {
    for (std::size_t i = 0; i + 1 < Rows.size(); ++i) {
      const TFreqTriple &lo = Rows[i], &hi = Rows[i + 1];
      if (f < lo.freq || f > hi.freq) continue;
      auto logf = [](double x) { return std::log10(std::max(x, kFrequencyFloor)); };
      db = lo.a + (hi.a - lo.a) * Fraction(logf(f), logf(lo.freq), logf(hi.freq));
      deg = lo.b + (hi.b - lo.b) * Fraction(f, lo.freq, hi.freq);
      break;
    }
  }
  TComplex h;
  ComplexPolar(deg * kPi / 180.0, std::pow(10.0, db / 20.0), h);
  return h;
}

double FreqDcGain(const TFreqTriple& first, const TFreqRowFlags& flags) {
  if (flags.Rectangular) return ComplexAbs(TComplex{first.a, first.b});
  return flags.MagIsDb ? std::pow(10.0, first.a / 20.0) : first.a;
}

double LaplaceSpan(const std::function<double(double f)>& magnitude, const TSpanLimits& limits) {
  const double dfMin = 0.25 / limits.StopTime;
  // For a stop time of 1 ms, a largest step of 1 us and reltol 1e-3, dfMin is 250 Hz and fMax 1e9
  // Hz. Their ratio of 4e6 exceeds the cap, so n is 8192.
  const double fMax = 1.0 / (limits.RelTol * (limits.MaxStep > 0.0 ? limits.MaxStep : limits.Step));
  int n = 1;
  while (n < kSpanSamples && n < fMax / dfMin) n *= 2;
  double span = fMax;
  std::vector<double> m(static_cast<std::size_t>(n));
  for (int zoom = 0;; ++zoom) {
    const double df = span / n;
    for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(i)] = magnitude(i * df);
    const auto [lo, hi] = std::minmax_element(m.begin(), m.end());
    const double threshold = limits.RelTol * *hi;
    // No sample falls to the threshold, so the magnitude sets no edge and the span comes from the
    // stop time: 1e7 Hz in the example above.
    if (*lo > threshold) {
      span = 10.0 / (limits.StopTime * limits.RelTol);
      break;
    }
    int top = n - 1;
    while (top > 0 && !(m[static_cast<std::size_t>(top)] >= threshold)) --top;
    // Only the sample at 0 Hz reaches the threshold, so the edge lies inside the first interval,
    // which becomes the next span.
    if (top == 0 && zoom < kMaxZooms) {
      span = df;
      continue;
    }
    // An edge in the last two samples gives no usable cutoff. With n = 8192 the fallback makes
    // Build's spacing exactly dfMin, hence a period of four stop times, of which the kept half
    // covers two.
    span = top < n - 2 ? (top + 1) * df : (n + 1) * dfMin;
    break;
  }
  if (span < limits.MaxSourceFrequency) span = 4.0 * limits.MaxSourceFrequency;
  return span;
}

void TImpulseResponse::Build(const std::function<TComplex(double f)>& response, double span) {
  const double df = span / (kIntervals + 1);
  std::vector<double> re(kLength), im(kLength);
  // Bins 0 and kLength / 2 are their own mirror images, so they are written once.
  for (int k = 0; k <= kIntervals; ++k) {
    const TComplex h = response(k * df);
    re[static_cast<std::size_t>(k)] = h.Real;
    im[static_cast<std::size_t>(k)] = h.Imag;
    // The conjugate half makes the time signal real.
    if (k > 0 && k < kLength / 2) {
      re[static_cast<std::size_t>(kLength - k)] = h.Real;
      im[static_cast<std::size_t>(kLength - k)] = -h.Imag;
    }
  }
  InverseFFT(kLength, re.data(), im.data());
  Dt = 1.0 / (kLength * df);
  // h(t_j) = kLength·df·re_j: the inverse transform's 1/n undone, times df.
  const std::size_t half = kLength / 2;
  Impulse.assign(half + 1, 0.0);
  Step.assign(half + 1, 0.0);
  Ramp.assign(half + 1, 0.0);
  for (std::size_t j = 0; j <= half; ++j) Impulse[j] = kLength * df * re[j];
  // Each sample holds over the interval after it, so that a response
  // concentrated at t = 0 (a direct feedthrough) keeps its full weight, and
  // S at the end of the period is the sum the transform's DC bin gives.
  for (std::size_t j = 1; j <= half; ++j) {
    // For a response of 1 everywhere, Impulse[0] is kLength·df = 1/Dt, so Step[1] is already 1.
    Step[j] = Step[j - 1] + Dt * Impulse[j - 1];
    Ramp[j] = Ramp[j - 1] + 0.5 * Dt * (Step[j - 1] + Step[j]);
  }
}

double TImpulseResponse::ImpulseAt(double t) const {
  if (!Built() || t < 0.0) return 0.0;
  const double u = t / Dt;
  const std::size_t j = static_cast<std::size_t>(u);
  if (j + 1 >= Impulse.size()) return 0.0;
  return Impulse[j] + (Impulse[j + 1] - Impulse[j]) * (u - static_cast<double>(j));
}

double TImpulseResponse::StepAt(double t) const {
  if (!Built() || t <= 0.0) return 0.0;
  const double u = t / Dt;
  const std::size_t j = static_cast<std::size_t>(u);
  // The response counts as zero past the kept half period, so S stays at its last value and R goes
  // on as a straight line with that slope.
  if (j + 1 >= Step.size()) return Step.back();
  return Step[j] + (Step[j + 1] - Step[j]) * (u - static_cast<double>(j));
}

double TImpulseResponse::RampAt(double t) const {
  if (!Built() || t <= 0.0) return 0.0;
  const double u = t / Dt;
  const std::size_t j = static_cast<std::size_t>(u);
  if (j + 1 >= Ramp.size()) return Ramp.back() + Step.back() * (t - Dt * static_cast<double>(Ramp.size() - 1));
  // S is linear over the interval: R is its exact integral.
  const double s = (u - static_cast<double>(j)) * Dt;
  return Ramp[j] + Step[j] * s + 0.5 * (Step[j + 1] - Step[j]) / Dt * s * s;
}

bool TConvolution::Accept(double t, double x) {
  const bool restart = Times.empty() || t <= Times.back();
  if (restart) {
    Times.clear();
    Inputs.clear();
  }
  Times.push_back(t);
  Inputs.push_back(x);
  // The count alone could match again after a restart, so it is zeroed; a non-empty history never
  // has count 0.
  CachedCount = 0;
  return restart;
}

void TConvolution::OutputAt(const TImpulseResponse& response, double dcGain, double t, double& a, double& b) {
  if (Times.empty()) {
    a = 0.0;
    b = dcGain;
    return;
  }
  // The present input is not part of the key because a and b do not depend on it. Neither is the
  // response, so one history must be read with one response.
  if (CachedCount == Times.size() && CachedTime == t && CachedGain == dcGain) {
    a = CachedA;
    b = CachedB;
    return;
  }
  const std::size_t n = Times.size();
  double sum = dcGain * Inputs[0], previousSlope = 0.0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    // Accept keeps the times strictly increasing, so the divisor is never zero.
    const double slope = (Inputs[k + 1] - Inputs[k]) / (Times[k + 1] - Times[k]);
    sum += (slope - previousSlope) * response.RampAt(t - Times[k]);
    previousSlope = slope;
  }
  // The last segment, from the last accepted point to the present input x:
  // its slope (x − x_{n−1})/Δ enters through R(Δ).
  const double delta = t - Times[n - 1], ramp = response.RampAt(delta);
  b = delta > 0.0 ? ramp / delta : 0.0;
  // With points (0, 1) and (1, 3), gain 2 and t = 2, sum is 2 + 2·R(2), b is R(1) and a is 2 +
  // 2·R(2) − 5·R(1). An input still at 3 then gives 2 + 2·R(2) − 2·R(1): the old slope ends at t =
  // 1.
  a = sum - previousSlope * ramp - b * Inputs[n - 1];
  CachedTime = t;
  CachedCount = n;
  CachedGain = dcGain;
  CachedA = a;
  CachedB = b;
}
