#pragma once
// What several analyses and the output layer share: the viewer chart each
// analysis type draws into (made on first use in an engine run), the lookup
// of a device type by name ignoring case, the type numbers of three special
// code models, and the ask of an instance parameter by its keyword.
#include <cstdint>
#include <memory>
#include <string>

class TAbstractCircuit;
class TAbstractJob;
class TAbstractValue;

// The x axis of an analysis' chart, as the job describes it.
struct TChartAxis {
  std::string Name;
  double Minimum = 0.0, Maximum = 0.0;
  int32_t Scale = 0;  // 0 linear, 1 decades, 2 octaves
  std::string Unit;
};

// Implemented by the jobs whose chart has an x axis (AC, DC, transient,
// noise).
class TChartedAnalysis {
public:
  virtual ~TChartedAnalysis() = default;
  virtual void GetChartAxis(TChartAxis& axis) const = 0;
};

// Called by the job dispatch before each job runs: the chart of the job's
// type exists and is the active one. Nothing while the viewer is inactive,
// and nothing for a type without a chart.
void CreateAnalysisChart(TAbstractCircuit* circuit, TAbstractJob* job);
// Forgets the charts (an engine run begins).
void ResetAnalysisCharts();

// Index of the first device type whose name equals the name ignoring case;
// -1 when none.
int32_t FindDeviceTypeNoCase(const std::string& name);

// Remembers the type numbers of "cmeter", "lmeter" and "print_param_types"
// (-1 when absent); called when a simulation object is created.
void FindSpecialCodeModels();
int32_t CmeterType();
int32_t LmeterType();
int32_t PrintParamTypesType();

// The first askable instance parameter of that keyword (ignoring case) of
// the named instance: the ask's code and the row's type flags; the code of
// the instance lookup when the instance is missing; 7 when no askable row
// has the keyword.
int32_t AskInstanceParamByName(TAbstractCircuit* circuit, const char* instanceName, const char* keyword,
                               std::unique_ptr<TAbstractValue>& value, uint32_t& typeFlags);
