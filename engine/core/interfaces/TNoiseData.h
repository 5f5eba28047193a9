#pragma once
// The record the noise analysis hands to the circuit's noise pass and from
// there to every device's noise routine, and the noise job as the devices
// see it.
#include <cstdint>

#include "TAbstractJob.h"

class TRunDesc;

// Modes and operations of the noise passes.
enum : int32_t { NoiseDensityMode = 1, NoiseIntegratedMode = 2 };
enum : int32_t { NoiseOpen = 1, NoiseCalculate = 2, NoiseClose = 3 };
// Kinds of a noise source (EvalNoiseSource).
enum : int32_t { NoiseShot = 1, NoiseThermal = 2, NoiseGain = 3 };

struct TNoiseData {
  double Frequency = 0;
  double LastFrequency = 0;
  double FrequencyStep = 0;  // 0 on the first point
  double OutputNoise = 0;    // integrated so far
  double InputNoise = 0;
  double InverseGainSquared = 0;
  double LnInverseGain = 0;
  double LnFrequency = 0;
  double LnLastFrequency = 0;
  double LnFrequencyStep = 0;
  int32_t OutputNumber = 0;  // next index in OutputVector
  int32_t PlotCount = 0;     // number of names in NameList
  uint32_t SummaryFlag = 0;  // all bits set on a summary point
  double* OutputVector = nullptr;
  TRunDesc* Plot = nullptr;
  char** NameList = nullptr;  // engine heap; the names are interned
};

// The noise job: what the circuit and the devices read of it.
class TAbstractNoiseAnalysis : public TAbstractJob {
public:
  const char* ClassName() const override { return "TAbstractNoiseAnalysis"; }
  // 0 when no per-device summary is wanted.
  virtual int32_t GetPointsPerSummary() const = 0;
  virtual double GetStartFrequency() const = 0;
  // The name of the output node, for "NO(%s)" and "NI(%s)".
  virtual const char* GetOutputName() const = 0;
};
