#pragma once
// .ac: the DC operating point, every device linearised around it, then the
// complex small-signal solution at each frequency of a sweep by decades,
// octaves or linear steps, handed to the output layer over the frequency.
#include <cstdint>

#include "AnalysisCharts.h"
#include "FrequencySweep.h"
#include "Job.h"

class TRunDesc;

class TAcAnalysis : public TJob, public TChartedAnalysis {
public:
  TAcAnalysis();
  ~TAcAnalysis() override;
  const char* ClassName() const override { return "TAcAnalysis"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  // 0 done (also after a stop); -1 paused; 7 for no step type; else the
  // failing code.
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;
  void GetChartAxis(TChartAxis& axis) const override;

private:
  // The operating point, the devices' small-signal parameters and the
  // optional operating-point plot; 0 or the failing code.
  int32_t PrepareSmallSignal(TAbstractCircuit* circuit);
  // A failed run's plot is freed without ending it; the code passes on.
  int32_t Abandon(int32_t code);

  TFrequencySweep Frequencies;
  double SavedFrequency = 0.0;  // where a paused sweep continues; 0 none
  TRunDesc* Plot = nullptr;     // owned while the run lasts or is paused
};
