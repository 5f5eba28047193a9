#pragma once
// .tran: the circuit's response over time from an initial operating point,
// with a step that the devices' truncation error controls, the breakpoint
// table that lands the steps on waveform corners, and every accepted point
// handed to the output layer over the time scale.
#include <cstdint>
#include <optional>

#include "AnalysisCharts.h"
#include "Job.h"

class TRunDesc;

class TTransientAnalysis : public TJob, public TChartedAnalysis {
public:
  TTransientAnalysis();
  ~TTransientAnalysis() override;
  const char* ClassName() const override { return "TTransientAnalysis"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  int32_t Init(TAbstractCircuit* circuit) override;
  // 0 at the final time or after a stop; -1 paused; else the failing code.
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;
  void GetChartAxis(TChartAxis& axis) const override;

private:
  // A failed run's plot is freed without ending it; the code passes on.
  int32_t Abandon(int32_t code);

  // The steps of a run. Each answers the run's result when the run ends
  // there, and nothing when it goes on.
  struct TRun;
  // The operating point and the first step; 0 or the failing code.
  int32_t StartRun(TRun& run);
  // Hands the accepted point to the output; ends at the final time or a stop.
  std::optional<int32_t> AcceptPoint(TRun& run);
  // The next step, bounded by the maximum and landing on breakpoints.
  std::optional<int32_t> ChooseStep(TRun& run);
  double ProcessDueEvents(TRun& run, double delta);
  // Solves trials from that step, shrinking it, until one is accepted.
  std::optional<int32_t> SolveTrials(TRun& run);
  // The step collapsed: the run fails with "Timestep too small".
  int32_t StepTooSmall(TRun& run);

  double FinalTime = 0.0;
  double Step = 0.0;
  double MaxStep = 0.0;
  double StartTime = 0.0;
  uint32_t Mode = 0;
  TRunDesc* Plot = nullptr;  // owned while the run lasts or is paused
};

// The time of the last point handed to the output layer; a new engine run
// starts from 0.
void ResetLastOutputTime();

// Appends the circuit's time to the time-point list that the lossy lines
// read, when there is one. 0, or 8 when the full list cannot grow (it then
// keeps its points).
int32_t RecordTimePoint(TAbstractCircuit* circuit, double listStep);
