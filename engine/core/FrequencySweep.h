#pragma once
// The frequency sweep of the small-signal analyses (.ac, .noise): the bounds,
// the step kind and count as the job's parameters set them, the factor or
// increment made from them, the stop test with its tolerance, the progress
// percentage and the chart axis.
#include <cstdint>

struct TChartAxis;

class TFrequencySweep {
public:
  enum : int32_t { stNone, stDecade, stOctave, stLinear };

  // A bound that is not a finite positive frequency becomes 1 Hz and answers
  // 11 with the pending message; else 0.
  int32_t SetStart(double frequency) { return SetBound(StartFrequency, frequency); }
  int32_t SetStop(double frequency) { return SetBound(StopFrequency, frequency); }

  // The factor per point (decades, octaves: NumSteps per decade or octave,
  // fewer than one taken as one) or the increment (linear: the span over
  // linearIntervals, 0 for none, which ends the sweep after the start), the
  // stop tolerance from relTol, and the progress from 0. 7 when no step kind
  // is set, 11 as SetStart gives for a bound never set, else 0.
  int32_t Begin(double linearIntervals, double relTol);

  bool Logarithmic() const { return StepType != stLinear; }
  // Whether the frequency is still within the sweep.
  bool Covers(double frequency) const { return frequency <= StopFrequency + Tolerance; }
  // The next frequency; false when there is none: a zero increment (start
  // equal to stop) or a factor that rounds to 1 would never leave the start
  // frequency.
  bool Advance(double& frequency) const;
  // The frequency of the point of that index, where a paused sweep continues.
  double FrequencyAt(int32_t index) const;
  // Reports the progress up to this frequency to the front end.
  void ReportProgress(double frequency);

  void GetChartAxis(TChartAxis& axis) const;

  double StartFrequency = 0.0;
  double StopFrequency = 0.0;
  int32_t StepType = stNone;
  int32_t NumSteps = 0;

private:
  static int32_t SetBound(double& bound, double frequency);
  int32_t Percent(double frequency) const;

  double FrequencyStep = 0.0;  // the factor or the increment
  double Tolerance = 0.0;
  int32_t LastPercent = 0;
};
