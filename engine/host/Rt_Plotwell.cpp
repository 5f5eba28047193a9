/*
 * Calls the waveform viewer through function pointers looked up by name in a module that is
 * already loaded. BindPlotwellApi fills one shared table, and the wrappers read their slot from it
 * at each call, so a new binding takes effect at once. Before the first binding the slots are
 * null, and the wrappers do nothing or return a default. The enum, the name table and the pointer
 * table share one index, which ties an export to its wrapper.
 */
#include "Rt_Plotwell.h"

#include <array>
#include <cstddef>
#include <string>

#include "EngineModules.h"
#include "ModuleNames.h"

namespace {

// The exports in binding order.
enum TPlotwellExport : std::size_t {
  pwGetCurrentWindow,
  pwGetWindowHandle,
  pwSetDocumentName,
  pwSetActiveChart,
  pwGetChartByName,
  pwFlushWindow,
  pwChartCreate,
  pwChartCreate2,
  pwChartFFTCreate,
  pwChartSetTitle,
  pwChartFormatXAxis,
  pwChartFormatYAxis,
  pwNewChart,
  pwInitializeXAxis,
  pwGetWaveformIndex,
  pwNewWaveform,
  pwUpdateChart,
  pwNewDataPoint,
  pwNewPoleZeroRoot,
  pwWaveSetHint,
  pwGetPlotCount,
  pwSetPlotTitle,
  pwDataComplete,
  pwGetWaveYUnitStr,
  pwGetWaveName,
  pwGetChartName,
  pwSetFourierFlag,
  // Not an export: its value is the number of entries above, 27, and sizes both tables.
  pwCount
};

// The order must match the enum. A swapped pair would still compile and bind, but its wrappers
// would call the wrong export; a name missing at the end would leave a null pointer.
constexpr std::array<const char*, pwCount> ExportNames = {
    "PlotwellAPI_GetCurrentWindow", "PlotwellAPI_GetWindowHandle",   "PlotwellAPI_SetDocumentName",
    "PlotwellAPI_SetActiveChart",   "PlotwellAPI_GetChartByName",    "PlotwellAPI_FlushWindow",
    "PlotwellAPI_Chart_Create",     "PlotwellAPI_Chart_Create_2",    "PlotwellAPI_ChartFFT_Create",
    "PlotwellAPI_Chart_SetTitle",   "PlotwellAPI_Chart_FormatXAxis", "PlotwellAPI_Chart_FormatYAxis",
    "PlotwellAPI_NewChart",         "PlotwellAPI_InitializeXAxis",   "PlotwellAPI_GetWaveformIndex",
    "PlotwellAPI_NewWaveform",      "PlotwellAPI_UpdateChart",       "PlotwellAPI_NewDataPoint",
    "PlotwellAPI_NewPoleZeroRoot",  "PlotwellAPI_Wave_SetHint",      "PlotwellAPI_GetPlotCount",
    "PlotwellAPI_SetPlotTitle",     "PlotwellAPI_DataComplete",      "PlotwellAPI_GetWaveYUnitStr",
    "PlotwellAPI_GetWaveName",      "PlotwellAPI_GetChartName",      "PlotwellAPI_SetFourierFlag"};

// The table lives as long as the library; a binding overwrites it.
struct TPlotwellBinding {
  TModuleHandle Module = 0;
  std::array<void*, pwCount> Procs{};
  void* ChartPoint = nullptr;  // PlotwellAPI_NewChartPoint, where the viewer has it
};
TPlotwellBinding plotwellBinding;

// The cast is unchecked: F must repeat the export's parameter types, widths and order exactly,
// since the table holds bare addresses. A null slot stays null, which the wrappers test before
// calling.
template <class F>
F Proc(TPlotwellExport e) {
  return reinterpret_cast<F>(plotwellBinding.Procs[e]);
}

}  // namespace

void* GetPlotwellProc(const char* name) {
  if (!plotwellBinding.Module) return nullptr;
  return GetModuleProc(plotwellBinding.Module, name);
}

bool BindPlotwellApi() {
  // Looked up again at each binding, so a viewer loaded or unloaded since the last one is noticed.
  // Module has to be set before the lookups below, which read it.
  plotwellBinding.Module = FindLoadedModule(std::string(kPlotwellModule).c_str());
  // Without a module each lookup gives null, so this loop also clears the pointers of an earlier
  // binding, which could otherwise point into a library that is gone.
  for (std::size_t i = 0; i < pwCount; ++i) plotwellBinding.Procs[i] = GetPlotwellProc(ExportNames[i]);
  // Kept outside Procs, so its absence does not lower PlotwellBoundCount; Plotwell_NewChartPoint
  // has a fallback for it.
  plotwellBinding.ChartPoint = GetPlotwellProc("PlotwellAPI_NewChartPoint");
  return plotwellBinding.Module != 0;
}

// Tells what the last binding found, not whether the module is loaded at this moment.
bool PlotwellLoaded() { return plotwellBinding.Module != 0; }

// Can be below 27 with the viewer loaded, when it lacks some exports; only the wrappers of those
// exports then fall back to their defaults.
int PlotwellBoundCount() {
  int n = 0;
  for (void* p : plotwellBinding.Procs) n += p != nullptr;
  return n;
}

TPlotwellWindow Plotwell_GetWindowHandle(const char* documentPath) {
  auto f = Proc<int32_t (*)(const char*)>(pwGetWindowHandle);
  return f ? f(documentPath) : 0;
}

void Plotwell_SetActiveChart(TPlotwellWindow window, TPlotwellChart chart) {
  if (auto f = Proc<void (*)(int32_t, int32_t)>(pwSetActiveChart)) f(window, chart);
}

TPlotwellChart Plotwell_ChartCreate(TPlotwellWindow window, const char* title, uint8_t kind, int32_t option,
                                    uint8_t keepLastSetup) {
  // Uses PlotwellAPI_Chart_Create_2, not PlotwellAPI_Chart_Create, so the five parameter types
  // here have to follow that export.
  auto f = Proc<int32_t (*)(int32_t, const char*, uint8_t, int32_t, uint8_t)>(pwChartCreate2);
  return f ? f(window, title, kind, option, keepLastSetup) : 0;
}

void Plotwell_ChartSetTitle(TPlotwellWindow window, TPlotwellChart chart, const char* title) {
  if (auto f = Proc<void (*)(int32_t, int32_t, const char*)>(pwChartSetTitle)) f(window, chart, title);
}

void Plotwell_ChartFormatXAxis(TPlotwellWindow window, TPlotwellChart chart, const char* title, const char* unit,
                               int32_t scale, double minimum, double maximum) {
  if (auto f = Proc<void (*)(int32_t, int32_t, const char*, const char*, int32_t, double, double)>(pwChartFormatXAxis))
    f(window, chart, title, unit, scale, minimum, maximum);
}

void Plotwell_ChartFormatYAxis(TPlotwellWindow window, TPlotwellChart chart, const char* waveName,
                               const char* axisTitle) {
  if (auto f = Proc<void (*)(int32_t, int32_t, const char*, const char*)>(pwChartFormatYAxis))
    f(window, chart, waveName, axisTitle);
}

int32_t Plotwell_GetWaveformIndex(TPlotwellWindow window, TPlotwellChart chart, const char* name) {
  auto f = Proc<int32_t (*)(int32_t, int32_t, const char*)>(pwGetWaveformIndex);
  return f ? f(window, chart, name) : 0;
}

int32_t Plotwell_NewWaveform(TPlotwellWindow window, TPlotwellChart chart, const char* name, const char* group,
                             uint8_t hidden, uint8_t reserved, uint8_t isComplex, const char* yUnit) {
  auto f = Proc<int32_t (*)(int32_t, int32_t, const char*, const char*, uint8_t, uint8_t, uint8_t, const char*)>(
      pwNewWaveform);
  return f ? f(window, chart, name, group, hidden, reserved, isComplex, yUnit) : 0;
}

void Plotwell_UpdateChart(TPlotwellWindow window, TPlotwellChart chart) {
  if (auto f = Proc<void (*)(int32_t, int32_t)>(pwUpdateChart)) f(window, chart);
}

void Plotwell_NewDataPoint(TPlotwellWindow window, TPlotwellChart chart, int32_t wave, double xRe, double xIm,
                           double yRe, double yIm) {
  if (auto f = Proc<void (*)(int32_t, int32_t, int32_t, double, double, double, double)>(pwNewDataPoint))
    f(window, chart, wave, xRe, xIm, yRe, yIm);
}

void Plotwell_NewChartPoint(TPlotwellWindow window, TPlotwellChart chart, double xRe, double xIm, int32_t count,
                            const int32_t* waves, const double* yRe, const double* yIm) {
  using TChartPoint = void (*)(int32_t, int32_t, double, double, int32_t, const int32_t*, const double*, const double*);
  // The arrays go over as they are, a null yIm included.
  if (auto f = reinterpret_cast<TChartPoint>(plotwellBinding.ChartPoint))
    return f(window, chart, xRe, xIm, count, waves, yRe, yIm);
  // Three waveforms at one x give three calls with the same xRe and xIm. waves and yRe need count
  // entries; a null yIm sends imaginary parts of 0. A count of 0 or less sends nothing.
  for (int32_t k = 0; k < count; ++k)
    Plotwell_NewDataPoint(window, chart, waves[k], xRe, xIm, yRe[k], yIm ? yIm[k] : 0);
}

int32_t Plotwell_NewPoleZeroRoot(TPlotwellWindow window, TPlotwellChart chart, const char* name, const char* series,
                                 double re, double im, uint8_t isZero, const char* unit) {
  auto f = Proc<int32_t (*)(int32_t, int32_t, const char*, const char*, double, double, uint8_t, const char*)>(
      pwNewPoleZeroRoot);
  // A missing export answers -1 here, unlike the 0 of the other wrappers that return a value.
  return f ? f(window, chart, name, series, re, im, isZero, unit) : -1;
}

void Plotwell_WaveSetHint(TPlotwellWindow window, TPlotwellChart chart, int32_t index, const char* hint) {
  if (auto f = Proc<void (*)(int32_t, int32_t, int32_t, const char*)>(pwWaveSetHint)) f(window, chart, index, hint);
}

void Plotwell_DataComplete(TPlotwellWindow window, int32_t option, const char* title) {
  if (auto f = Proc<void (*)(int32_t, int32_t, const char*)>(pwDataComplete)) f(window, option, title);
}

// With no export the buffer is left untouched, so a caller that reads it afterwards has to fill it
// beforehand. The same holds for the two name getters below.
void Plotwell_GetWaveYUnitStr(TPlotwellChart chart, int32_t wave, char** buffer) {
  if (auto f = Proc<void (*)(int32_t, int32_t, char**)>(pwGetWaveYUnitStr)) f(chart, wave, buffer);
}

void Plotwell_GetWaveName(TPlotwellChart chart, int32_t wave, char** buffer) {
  if (auto f = Proc<void (*)(int32_t, int32_t, char**)>(pwGetWaveName)) f(chart, wave, buffer);
}

void Plotwell_GetChartName(TPlotwellChart chart, char** buffer) {
  if (auto f = Proc<void (*)(int32_t, char**)>(pwGetChartName)) f(chart, buffer);
}

void Plotwell_SetFourierFlag(TPlotwellChart chart, int32_t flag) {
  if (auto f = Proc<void (*)(int32_t, int32_t)>(pwSetFourierFlag)) f(chart, flag);
}
