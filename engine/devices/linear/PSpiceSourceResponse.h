#pragma once
// The frequency-domain forms of the PSpice sources (LAPLACE and FREQ) in
// the time domain: the tabulated frequency response, the span a transfer
// function is sampled over, the impulse response built from the samples by
// one inverse FFT, and the convolution of that response with the accepted
// input points of the transient analysis.
#include <cstddef>
#include <functional>
#include <vector>

#include "TAbstractValue.h"
#include "TComplex.h"

// How the rows of a FREQ table are written; nonzero bytes mean yes.
struct TFreqRowFlags {
  bool MagIsDb = true, PhaseIsDeg = true, Rectangular = false;
};

// A FREQ table, each row kept as (f, magnitude in dB, phase in degrees).
class TFreqResponse {
public:
  void Assign(const std::vector<TFreqTriple>& rows, const TFreqRowFlags& flags);
  bool Empty() const { return Rows.empty(); }
  // dB interpolated in log f, degrees in f; the end rows hold beyond the ends.
  TComplex At(double f) const;
  double LastFrequency() const { return Rows.empty() ? 0.0 : Rows.back().freq; }

private:
  std::vector<TFreqTriple> Rows;  // a = dB, b = degrees
};

// The gain a FREQ source has at DC: the first row's magnitude, its phase
// ignored.
double FreqDcGain(const TFreqTriple& first, const TFreqRowFlags& flags);

// What the span search of a transfer function reads from the transient.
struct TSpanLimits {
  double StopTime = 0.0, Step = 0.0, MaxStep = 0.0, RelTol = 1e-3, MaxSourceFrequency = 0.0;
};
// The frequency span over which |H| stays above reltol times its largest
// value, searched at up to 8192 points; a search that keeps finding the
// response inside its first interval zooms in a bounded number of times.
double LaplaceSpan(const std::function<double(double f)>& magnitude, const TSpanLimits& limits);

// The impulse response h(t) of a frequency response, its step response S
// and its ramp response R (the integrals of h and of S), on the uniform
// time grid of the inverse FFT; only the causal half of the period is kept.
class TImpulseResponse {
public:
  static constexpr int kIntervals = 8192;  // samples at 0 … kIntervals
  static constexpr int kLength = 16384;    // the FFT length
  // Samples the response at kIntervals + 1 frequencies over [0, span].
  void Build(const std::function<TComplex(double f)>& response, double span);
  bool Built() const { return !Impulse.empty(); }
  double Spacing() const { return Dt; }
  double ImpulseAt(double t) const;
  double StepAt(double t) const;
  double RampAt(double t) const;

private:
  double Dt = 0.0;
  std::vector<double> Impulse, Step, Ramp;
};

// The input of one transient analysis at its accepted time points, and the
// output the impulse response makes of it. Between points the input is
// taken as linear, before the first as constant at its first value (the
// operating point), so that y(t) = g0·x0 + Σ (m_k − m_{k−1})·R(t − t_k)
// with m_k the input's slope after t_k.
class TConvolution {
public:
  // Appends an accepted point; a time not after the last begins a new
  // history, as a new transient analysis does (answered true).
  bool Accept(double t, double x);
  bool Empty() const { return Times.empty(); }
  std::size_t Count() const { return Times.size(); }
  // The output at time t as a + b·x, x the input at t: a new point adds
  // one segment from the last accepted one. Work over the history is done
  // once per time.
  void OutputAt(const TImpulseResponse& response, double dcGain, double t, double& a, double& b);

private:
  std::vector<double> Times, Inputs;
  double CachedTime = -1.0, CachedA = 0.0, CachedB = 0.0, CachedGain = 0.0;
  std::size_t CachedCount = 0;
};
