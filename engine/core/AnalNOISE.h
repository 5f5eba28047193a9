#pragma once
// .noise: at each frequency of a sweep the small-signal solution gives the
// gain from the input source to the output pair, one adjoint solve gives
// every noise source's transfer to the output, and every device adds its
// densities. The circuit's output and input-referred noise go to the output
// layer as one real point per frequency, with each device's densities on
// the summary points.
#include <cstdint>
#include <memory>

#include "AnalysisCharts.h"
#include "FrequencySweep.h"
#include "Job.h"
#include "TNoiseData.h"

class TNode;
class TRunDesc;

class TNoiseAnalysis : public TJobBase<TAbstractNoiseAnalysis>, public TChartedAnalysis {
public:
  TNoiseAnalysis();
  ~TNoiseAnalysis() override;
  const char* ClassName() const override { return "TNoiseAnalysis"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  // 0 done (also after a stop); -1 paused; 7 bad step type; 14 input source
  // not in the circuit; 114 input source without an AC value; else the
  // failing code.
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;
  void GetChartAxis(TChartAxis& axis) const override;

  int32_t GetPointsPerSummary() const override { return PointsPerSummary; }
  double GetStartFrequency() const override { return Frequencies.StartFrequency; }
  const char* GetOutputName() const override;

private:
  int32_t CheckInputSource(TAbstractCircuit* circuit) const;
  int32_t PrepareSmallSignal(TAbstractCircuit* circuit);
  // The record, the output names and the plot; 0 or the failing code.
  int32_t OpenSweep(TAbstractCircuit* circuit);
  int32_t Sweep(TAbstractCircuit* circuit, double frequency, int32_t index);
  // Ends the plot and frees the record; the code passes on.
  int32_t CloseSweep(TAbstractCircuit* circuit, int32_t code);
  // A failed sweep's plot is freed without ending it.
  int32_t Abandon(int32_t code);

  TNode* Output = nullptr;
  TNode* OutputRef = nullptr;   // ground when absent
  const char* Input = nullptr;  // interned
  TFrequencySweep Frequencies;
  double SavedStepIndex = 0.0;  // where a paused sweep continues; 0 none
  double SavedOutputNoise = 0.0, SavedInputNoise = 0.0;
  int32_t PointsPerSummary = 0;
  // The record and its plot, kept while a run lasts or is paused.
  std::unique_ptr<TNoiseData> Data;
};
