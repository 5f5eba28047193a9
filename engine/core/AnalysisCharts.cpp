/*
 * Prepares the viewer chart for a job and answers lookups by name for device types and instance
 * parameters. CreateAnalysisChart finds the job's type in a fixed table and uses the same position
 * in chartsState for the chart, so later jobs of that type draw into it until ResetAnalysisCharts
 * clears it. The numbers of the special code models sit in the same state: they are -1 until
 * FindSpecialCodeModels has run, and do not follow later changes to the device list.
 */
#include "AnalysisCharts.h"

#include "EngineReferences.h"
#include "ResultCodes.h"
#include "Simulation.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulator.h"
#include "TEvtCircuitData.h"
#include "runtime/EngineRunState.h"

namespace {
struct TChartKind {
  int32_t TypeIndex;
  const char* Name;
  uint8_t Kind;
  int32_t Option;
  int32_t EventOption;  // the option when the circuit has event-driven instances
  bool HasAxis;
};

// Only the transient row changes its option when there are event-driven instances, from 4 to 0.
// The order of the rows fixes the order of Charts.
const TChartKind kChartKinds[] = {
    {jtAC, "AC Analysis", 0, 4, 4, true},
    {jtDCTransfer, "DC Sweep", 0, 4, 4, true},
    {jtOperatingPoint, "Operating Point", 1, 0, 0, false},
    {jtTransient, "Transient Analysis", 0, 4, 0, true},
    {jtTransferFunction, "Transfer Function", 1, 0, 0, false},
    {jtNoise, "Noise Spectral Density", 0, 4, 4, true},
};
constexpr int kChartCount = static_cast<int>(std::size(kChartKinds));

struct TAnalysisChartsState {
  // Zero means that the chart has not been made yet.
  TPlotwellChart Charts[kChartCount] = {};
  int32_t Cmeter = -1, Lmeter = -1, PrintParamTypes = -1;
};
TAnalysisChartsState chartsState;
}  // namespace

void ResetAnalysisCharts() {
  for (TPlotwellChart& chart : chartsState.Charts) chart = 0;
}

void CreateAnalysisChart(TAbstractCircuit* circuit, TAbstractJob* job) {
  auto* sim = dynamic_cast<TSimulation*>(CurrentSimulation());
  if (!sim || !sim->GetViewerActive() || !job) return;
  int index = 0;
  while (index < kChartCount && kChartKinds[index].TypeIndex != job->GetTypeIndex()) ++index;
  // A job type without a row leaves the active chart as it was.
  if (index == kChartCount) return;
  const TChartKind& kind = kChartKinds[index];
  TPlotwellChart& chart = chartsState.Charts[index];
  // The axis is set only when the chart is made; a second job of the same type in that engine run
  // keeps the first one's range.
  if (!chart) {
    const bool events = circuit && circuit->GetEventData() && circuit->GetEventData()->InstanceCount > 0;
    chart = sim->ViewerNewChart(kind.Name, kind.Kind, events ? kind.EventOption : kind.Option);
    auto* charted = dynamic_cast<TChartedAnalysis*>(job);
    // Both are needed: the row must want an axis and the job must be able to describe one.
    if (kind.HasAxis && charted) {
      TChartAxis axis;
      charted->GetChartAxis(axis);
      sim->ViewerInitializeXAxis(chart, axis.Name.c_str(), axis.Minimum, axis.Maximum, axis.Scale, axis.Unit.c_str());
    }
  }
  sim->ViewerSetActiveChart(chart);
  sim->SetCurrentChart(chart);
}

int32_t FindDeviceTypeNoCase(const std::string& name) {
  TAbstractSimulator* simulator = CurrentSimulator();
  if (!simulator) return -1;
  // Empty entries are skipped but still counted, so the result is the position in the simulator's
  // own list.
  TAbstractDeviceInfoList* types = simulator->GetDeviceInfoList();
  for (int32_t i = 0; i < types->Count(); ++i)
    if (types->Get(i) && CiEqual(types->Get(i)->NameText(), name)) return i;
  return -1;
}

void FindSpecialCodeModels() {
  chartsState.Cmeter = FindDeviceTypeNoCase("cmeter");
  chartsState.Lmeter = FindDeviceTypeNoCase("lmeter");
  chartsState.PrintParamTypes = FindDeviceTypeNoCase("print_param_types");
}
int32_t CmeterType() { return chartsState.Cmeter; }
int32_t LmeterType() { return chartsState.Lmeter; }
int32_t PrintParamTypesType() { return chartsState.PrintParamTypes; }

int32_t AskInstanceParamByName(TAbstractCircuit* circuit, const char* instanceName, const char* keyword,
                               std::unique_ptr<TAbstractValue>& value, uint32_t& typeFlags) {
  if (!circuit || !keyword) return rcBadParameter;
  int32_t type = -1;
  TAbstractDeviceInstance* instance = nullptr;
  if (int32_t code = circuit->FindInstance(type, instance, nullptr, nullptr, instanceName)) return code;
  TAbstractDeviceInfo* info = CurrentSimulator() ? CurrentSimulator()->GetDeviceInfo(type) : nullptr;
  if (!info) return rcBadParameter;
  TParameterDescriptor row;
  for (int32_t i = 0; i < info->GetInstanceParamCount(); ++i) {
    info->GetInstanceParam(i, row);
    // A row that can only be set is passed over and the search goes on, so a later askable row
    // with the same keyword is still found. typeFlags is written only on a match.
    if (row.Keyword && (row.TypeFlags & ptAsk) && CiEqual(row.Keyword, keyword)) {
      typeFlags = row.TypeFlags;
      return circuit->AskInstanceParam(instance, row.Id, value, 0);
    }
  }
  return rcBadParameter;
}
