#pragma once
// .dc: one or two nested sweeps, each over the DC value of an independent
// voltage or current source or over the circuit temperature, an operating
// point at every sweep point.
#include "AnalysisCharts.h"
#include "Job.h"

class TAbstractDeviceInstance;
class TRunDesc;

class TDcTransferAnalysis : public TJob, public TChartedAnalysis {
public:
  // Level 0 is the inner, faster sweep; level 1 the outer.
  struct TSweepLevel {
    double Start = 0.0, Stop = 0.0, Step = 0.0;
    double SavedValue = 0.0;  // the swept quantity before the run
    bool SavedGiven = false;  // the source's DC-given flag before the run
    const char* Name = nullptr;
    TAbstractDeviceInstance* Element = nullptr;  // none for the temperature
    int32_t Kind = 0;                            // device type of the source, -1 for the temperature
    bool Given = false;
  };
  static constexpr int32_t kLevels = 2;

  TDcTransferAnalysis();
  ~TDcTransferAnalysis() override;
  const char* ClassName() const override { return "TDcTransferAnalysis"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;

  // 0 one level, 1 two levels.
  int32_t GetNestLevel() const { return NestLevel; }
  const TSweepLevel& GetLevel(int32_t level) const { return Levels[level]; }
  // The swept quantity's present value: the temperature in degrees Celsius,
  // or the source's DC value.
  double PresentValue(TAbstractCircuit* circuit, int32_t level) const;
  // Named by the first swept source, from start1 to stop1.
  void GetChartAxis(TChartAxis& axis) const override;

private:
  // 0, or the code of a sweep that cannot run (a step of 0, a bound that is
  // not a finite number), reported first.
  int32_t CheckSweep() const;
  // Each level's source found and set to its start (the temperature for
  // "Option[TEMP]"): 0, or 3 for a source not in the circuit.
  int32_t StartLevels(TAbstractCircuit* circuit);
  void SetPresentValue(TAbstractCircuit* circuit, int32_t level, double value);
  void RestoreLevels(TAbstractCircuit* circuit);
  int32_t SolvePoint(TAbstractCircuit* circuit);
  void ReportProgress();

  TSweepLevel Levels[kLevels];
  int32_t NestLevel = 0;
  // Where a paused sweep continues; -1 when there is nothing to continue.
  int32_t SavedLevelIndex = -1;
  // The run in progress (kept over a pause).
  TRunDesc* Plot = nullptr;
  int32_t PointCounter = 0, PointTotal = 0, LastPercent = 0;
  bool FirstPoint = true;
};
