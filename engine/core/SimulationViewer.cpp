// The simulation's viewer operations: the only road from the engine to the
// waveform viewer. Each does nothing while the viewer is inactive (before
// Initialize, after Pellar_Stop) and writes its regression-dump line after
// the call.
#include <algorithm>

#include "Simulation.h"

TPlotwellChart TSimulation::ViewerNewChart(const char* name, uint8_t kind, int32_t option) {
  if (!ViewerActive) return 0;
  // KeepLastSetup is read at the moment of creation and passed as 0 or 1, so changing the option
  // later does not alter the flag this chart was created with.
  const TPlotwellChart chart = Plotwell_ChartCreate(ViewerWindow, name, kind, option, KeepLastSetup ? 1 : 0);
  // Only a nonzero handle is recorded, while the dump line below is written either way, with
  // handle 0 for a failed creation. A null name is stored as empty text because a std::string must
  // not be built from a null pointer.
  if (chart) CreatedCharts.emplace_back(chart, name ? name : "");
  DumpViewerCall(TDumpCall::NewChart, chart);
  return chart;
}

void TSimulation::ViewerInitializeXAxis(TPlotwellChart chart, const char* axisName, double minimum, double maximum,
                                        int32_t scale, const char* unit) {
  if (!ViewerActive) return;
  Plotwell_ChartFormatXAxis(ViewerWindow, chart, axisName, unit, scale, minimum, maximum);
  DumpViewerCall(TDumpCall::FormatXAxis, chart);
}

void TSimulation::ViewerFormatYAxis(TPlotwellChart chart, const char* axisName, const char* unit) {
  if (ViewerActive) Plotwell_ChartFormatYAxis(ViewerWindow, chart, axisName, unit);
}

void TSimulation::ViewerUpdateChart(TPlotwellChart chart) {
  if (!ViewerActive) return;
  Plotwell_UpdateChart(ViewerWindow, chart);
  DumpViewerCall(TDumpCall::UpdateChart, chart);
}

void TSimulation::ViewerSetActiveChart(TPlotwellChart chart) {
  if (ViewerActive) Plotwell_SetActiveChart(ViewerWindow, chart);
}

// Changes the title in the viewer, then overwrites the text that ViewerNewChart stored for the
// same handle, so that CreatedCharts keeps the current title and not the first one. A handle that
// was never recorded changes nothing in the list.
void TSimulation::ViewerSetChartTitle(TPlotwellChart chart, const char* title) {
  if (!ViewerActive) return;
  Plotwell_ChartSetTitle(ViewerWindow, chart, title);
  for (auto& created : CreatedCharts)
    if (created.first == chart) created.second = title ? title : "";
}

// The two switches become 0 or 1 for the viewer's call. The viewer's index is returned unchanged
// and also goes into the dump line; -1 is the answer while the viewer is inactive.
int32_t TSimulation::ViewerNewWaveform(TPlotwellChart chart, const char* name, const char* unit, bool ac, bool hidden,
                                       const char* group) {
  if (!ViewerActive) return -1;
  const int32_t wave = Plotwell_NewWaveform(ViewerWindow, chart, name, group, hidden ? 1 : 0, 0, ac ? 1 : 0, unit);
  DumpViewerCall(TDumpCall::NewWaveform, chart, wave);
  return wave;
}

int32_t TSimulation::ViewerNewPoleZeroRoot(TPlotwellChart chart, const char* name, const char* series, double re,
                                           double im, bool isZero, const char* unit) {
  if (!ViewerActive) return -1;
  return Plotwell_NewPoleZeroRoot(ViewerWindow, chart, name, series, re, im, isZero ? 1 : 0, unit);
}

// Sends one x value with count y values in a single call. The arrays run in parallel: yRe[k]
// belongs to waves[k], so each needs at least count entries. A null yIm is dumped as imaginary
// part 0.
void TSimulation::ViewerNewChartPoint(TPlotwellChart chart, double xRe, double xIm, int32_t count, const int32_t* waves,
                                      const double* yRe, const double* yIm) {
  if (!ViewerActive || count <= 0) return;
  Plotwell_NewChartPoint(ViewerWindow, chart, xRe, xIm, count, waves, yRe, yIm);
  // The dump keeps its line per value.
  if (DumpActive())
    for (int32_t k = 0; k < count; ++k)
      DumpViewerCall(TDumpCall::NewDataPoint, chart, waves[k], xRe, xIm, yRe[k], yIm ? yIm[k] : 0);
}

void TSimulation::ViewerSetWaveHint(TPlotwellChart chart, int32_t wave, const char* hint) {
  if (ViewerActive) Plotwell_WaveSetHint(ViewerWindow, chart, wave, hint);
}

int32_t TSimulation::ViewerGetWaveformIndex(TPlotwellChart chart, const char* name) {
  if (!ViewerActive) return -1;
  return Plotwell_GetWaveformIndex(ViewerWindow, chart, name);
}

void TSimulation::ViewerSetFourierFlag(TPlotwellChart chart, int32_t flag) {
  if (ViewerActive) Plotwell_SetFourierFlag(chart, flag);
}

void TSimulation::ViewerDataComplete() {
  if (ViewerActive) Plotwell_DataComplete(ViewerWindow, 0, "Transient Analysis");
}

// Makes name differ from the names already in ChartNames by adding a number, then records it. With
// "Tran" taken, the next "Tran" becomes "Tran 2" and the one after it "Tran 3".
void TSimulation::MakeUniqueChartName(std::string& name) {
  const std::string base = name;
  // Each try starts again from base, so numbers replace one another and never pile up as "Tran 2
  // 3".
  for (int n = 2; std::find(ChartNames.begin(), ChartNames.end(), name) != ChartNames.end(); ++n)
    name = base + " " + std::to_string(n);
  ChartNames.push_back(name);
}
