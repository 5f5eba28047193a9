/*
 * Steps a frequency from start to stop by a factor or an increment and reports how far it has
 * come. Begin has to run after the bounds and the step settings are in place, since it derives the
 * step and the tolerance that the other methods use. The caller holds the current frequency; the
 * object keeps the settings and the last percentage reported.
 */
#include "FrequencySweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AnalysisCharts.h"
#include "AnalysisRun.h"
#include "KestraAPI.h"
#include "ResultCodes.h"
#include "runtime/EngineRunState.h"

// The comparison is negated so that NaN is refused as well.
int32_t TFrequencySweep::SetBound(double& bound, double frequency) {
  bound = frequency;
  // An infinite bound would be a sweep that never ends.
  if (!(frequency > 0.0) || !std::isfinite(frequency)) {
    SetPendingMessage("Frequency of 0 is invalid");
    bound = 1.0;
    return rcBadValue;
  }
  return rcOk;
}

int32_t TFrequencySweep::Begin(double linearIntervals, double relTol) {
  // A negative step count would sweep downwards for ever.
  const int32_t steps = std::max(NumSteps, 1);
  switch (StepType) {
    // Ten steps per decade give a factor of about 1.259, and ten multiplications by it make 10.
    case stDecade: FrequencyStep = std::exp(std::numbers::ln10 / steps); break;
    case stOctave: FrequencyStep = std::exp(std::numbers::ln2 / steps); break;
    case stLinear:
      FrequencyStep = linearIntervals > 0.0 ? (StopFrequency - StartFrequency) / linearIntervals : 0.0;
      break;
    default: return rcBadParameter;
  }
  // A job built without its bounds would sweep from 0 Hz until stopped.
  for (double* bound : {&StartFrequency, &StopFrequency})
    if (int32_t code = SetBound(*bound, *bound)) return code;
  // Repeated steps can land just above the stop frequency through rounding, and the tolerance
  // keeps that last point. A factor of 10, a stop of 1000 Hz and a relTol of 0.001 allow 10 Hz.
  Tolerance = Logarithmic() ? FrequencyStep * StopFrequency * relTol : relTol * FrequencyStep;
  LastPercent = 0;
  return rcOk;
}

bool TFrequencySweep::Advance(double& frequency) const {
  if (StepType == stLinear) {
    if (FrequencyStep == 0.0) return false;
    frequency += FrequencyStep;
  } else {
    if (FrequencyStep == 1.0) return false;
    frequency *= FrequencyStep;
  }
  return true;
}

// Index 3 from 1 Hz with a factor of 10 gives 1000 Hz.
double TFrequencySweep::FrequencyAt(int32_t index) const {
  return StepType == stLinear ? StartFrequency + index * FrequencyStep
                              : StartFrequency * std::exp(index * std::log(FrequencyStep));
}

int32_t TFrequencySweep::Percent(double frequency) const {
  const bool logarithmic = StepType == stDecade || (StepType == stOctave && StartFrequency != 0.0 && frequency != 0.0);
  const double percent = logarithmic
                             ? 100.0 * std::log(frequency / StartFrequency) / std::log(StopFrequency / StartFrequency)
                             : (frequency - StartFrequency) * 100.0 / (StopFrequency - StartFrequency);
  return std::min(RoundCount(percent), 100);
}

void TFrequencySweep::ReportProgress(double frequency) {
  const int32_t percent = Percent(frequency);
  // The front end receives differences: 33 and then 67 percent are sent as 33 and 34.
  if (percent > LastPercent && LastPercent != 100) {
    SimApiPercentUpdate(percent - LastPercent);
    LastPercent = percent;
  }
}

void TFrequencySweep::GetChartAxis(TChartAxis& axis) const {
  axis.Name = "Frequency";
  axis.Minimum = StartFrequency;
  axis.Maximum = StopFrequency;
  axis.Scale = StepType == stDecade ? 1 : StepType == stOctave ? 2 : 0;
  axis.Unit = "Hz";
}
