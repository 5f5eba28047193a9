#pragma once
// The engine's binding of the waveform viewer. The viewer library is looked
// up among the loaded modules (never loaded, so its load count is unchanged)
// and its 27 exports, with the whole-point export beyond them, are bound by
// name at the start of every run. Each wrapper passes its arguments unchanged
// and, when the viewer or the export is missing, does nothing and answers its
// default.
//
// Wire types: window and chart ids are 32-bit values issued by the viewer; a
// flag is one byte in its own argument slot; reals are doubles; texts are
// zero-terminated 8-bit strings owned by the caller for the call.
#include <cstdint>

using TPlotwellWindow = int32_t;
using TPlotwellChart = int32_t;

// Binds (again) and answers whether the viewer library is loaded.
bool BindPlotwellApi();
bool PlotwellLoaded();
void* GetPlotwellProc(const char* name);
// How many of the 27 exports the last binding found.
int PlotwellBoundCount();

TPlotwellWindow Plotwell_GetWindowHandle(const char* documentPath);
void Plotwell_SetActiveChart(TPlotwellWindow window, TPlotwellChart chart);
TPlotwellChart Plotwell_ChartCreate(TPlotwellWindow window, const char* title, uint8_t kind, int32_t option,
                                    uint8_t keepLastSetup);
void Plotwell_ChartSetTitle(TPlotwellWindow window, TPlotwellChart chart, const char* title);
void Plotwell_ChartFormatXAxis(TPlotwellWindow window, TPlotwellChart chart, const char* title, const char* unit,
                               int32_t scale, double minimum, double maximum);
void Plotwell_ChartFormatYAxis(TPlotwellWindow window, TPlotwellChart chart, const char* waveName,
                               const char* axisTitle);
int32_t Plotwell_GetWaveformIndex(TPlotwellWindow window, TPlotwellChart chart, const char* name);
int32_t Plotwell_NewWaveform(TPlotwellWindow window, TPlotwellChart chart, const char* name, const char* group,
                             uint8_t hidden, uint8_t reserved, uint8_t isComplex, const char* yUnit);
void Plotwell_UpdateChart(TPlotwellWindow window, TPlotwellChart chart);
void Plotwell_NewDataPoint(TPlotwellWindow window, TPlotwellChart chart, int32_t wave, double xRe, double xIm,
                           double yRe, double yIm);
// One point at one x with the values of count waveforms: one call where the
// viewer takes whole points (an export beyond the 27, bound by name too),
// else one Plotwell_NewDataPoint per value.
void Plotwell_NewChartPoint(TPlotwellWindow window, TPlotwellChart chart, double xRe, double xIm, int32_t count,
                            const int32_t* waves, const double* yRe, const double* yIm);
int32_t Plotwell_NewPoleZeroRoot(TPlotwellWindow window, TPlotwellChart chart, const char* name, const char* series,
                                 double re, double im, uint8_t isZero, const char* unit);
void Plotwell_WaveSetHint(TPlotwellWindow window, TPlotwellChart chart, int32_t index, const char* hint);
void Plotwell_DataComplete(TPlotwellWindow window, int32_t option, const char* title);
// The getters fill the caller's buffer of at least 256 bytes.
void Plotwell_GetWaveYUnitStr(TPlotwellChart chart, int32_t wave, char** buffer);
void Plotwell_GetWaveName(TPlotwellChart chart, int32_t wave, char** buffer);
void Plotwell_GetChartName(TPlotwellChart chart, char** buffer);
void Plotwell_SetFourierFlag(TPlotwellChart chart, int32_t flag);
