#pragma once
// The waveform viewer's exports, bound by name with dlsym and called as plain
// C functions (the normal x86-64 calling convention).
//
// Wire types: window and chart ids are nonzero int32 values issued here (0
// names nothing); text is zero-terminated 8-bit, owned by the caller for the
// call. A flag is one byte, 0 or 1, in its own 32-bit argument slot: it is
// taken as uint8_t so that only the low byte of the slot counts, whichever
// width the caller wrote. Waveform indices start at 1 (0 means "no such
// waveform"); pole-zero root indices start at 0 (-1 means "no root").
//
// A call naming an unknown window, chart, waveform or root does nothing and
// answers 0 (-1 for PlotwellAPI_NewPoleZeroRoot).
#include <cstdint>

// The chart collection interface is the host one (HostCharts.h).
class IPlotwellChartCollection;

#define PLOTWELL_EXPORT extern "C" __attribute__((visibility("default")))

// Window of the last document opened or of the last chart made active; 0 if none.
PLOTWELL_EXPORT int32_t PlotwellAPI_GetCurrentWindow(void);
// Window that shows the data document of that path; 0 when it is not open.
PLOTWELL_EXPORT int32_t PlotwellAPI_GetWindowHandle(const char* documentPath);
// Gives the window another data document path (where its outputs go); refused
// when another open window shows that path.
PLOTWELL_EXPORT void PlotwellAPI_SetDocumentName(int32_t window, const char* documentPath);
PLOTWELL_EXPORT void PlotwellAPI_SetActiveChart(int32_t window, int32_t chart);
// First chart of the window with exactly that title; 0 if none.
PLOTWELL_EXPORT int32_t PlotwellAPI_GetChartByName(int32_t window, const char* title);
// Writes the window's outputs now if they changed since they were last written.
PLOTWELL_EXPORT void PlotwellAPI_FlushWindow(int32_t window);
// A chart of that kind (0 waveform, 1 table, 2 pole-zero), option 0, keep-last-setup on.
PLOTWELL_EXPORT int32_t PlotwellAPI_Chart_Create(int32_t window, const char* title, uint8_t kind);
// The chart option is kept with the chart; it changes nothing in the outputs.
PLOTWELL_EXPORT int32_t PlotwellAPI_Chart_Create_2(int32_t window, const char* title, uint8_t kind, int32_t option,
                                                   uint8_t keepLastSetup);
// A waveform chart with the Fourier flag set (drawn as spectral lines).
PLOTWELL_EXPORT int32_t PlotwellAPI_ChartFFT_Create(int32_t window, const char* title, uint8_t keepLastSetup);
PLOTWELL_EXPORT void PlotwellAPI_Chart_SetTitle(int32_t window, int32_t chart, const char* title);
// scale: 0 linear, 1 decade, 2 octave; minimum >= maximum means "fit the data".
PLOTWELL_EXPORT void PlotwellAPI_Chart_FormatXAxis(int32_t window, int32_t chart, const char* title, const char* unit,
                                                   int32_t scale, double minimum, double maximum);
// Y axis title of the waveform of that name, now or when it is created later.
PLOTWELL_EXPORT void PlotwellAPI_Chart_FormatYAxis(int32_t window, int32_t chart, const char* waveName,
                                                   const char* axisTitle);
// A waveform chart, option 0, keep-last-setup off.
PLOTWELL_EXPORT int32_t PlotwellAPI_NewChart(int32_t window, const char* title);
// Sets only the X range, keeping title, unit and scale.
PLOTWELL_EXPORT void PlotwellAPI_InitializeXAxis(int32_t window, int32_t chart, double minimum, double maximum);
// Index of the first waveform of that name.
PLOTWELL_EXPORT int32_t PlotwellAPI_GetWaveformIndex(int32_t window, int32_t chart, const char* name);
// Always adds a waveform; 'reserved' (the engine passes 0) is accepted and ignored.
PLOTWELL_EXPORT int32_t PlotwellAPI_NewWaveform(int32_t window, int32_t chart, const char* name, const char* group,
                                                uint8_t hidden, uint8_t reserved, uint8_t isComplex, const char* yUnit);
// There is no screen to repaint: checks its arguments and does nothing else.
PLOTWELL_EXPORT void PlotwellAPI_UpdateChart(int32_t window, int32_t chart);
PLOTWELL_EXPORT void PlotwellAPI_NewDataPoint(int32_t window, int32_t chart, int32_t wave, double xRe, double xIm,
                                              double yRe, double yIm);
// One point of a chart at one x: the values of count waveforms, waves[k]
// taking yRe[k] and yIm[k] (yIm may be null: every imaginary part 0). The
// same as one PlotwellAPI_NewDataPoint per value in that order, in one call;
// unknown indices are skipped.
PLOTWELL_EXPORT void PlotwellAPI_NewChartPoint(int32_t window, int32_t chart, double xRe, double xIm, int32_t count,
                                               const int32_t* waves, const double* yRe, const double* yIm);
// Only pole-zero charts (kind 2) take roots; elsewhere the answer is -1.
PLOTWELL_EXPORT int32_t PlotwellAPI_NewPoleZeroRoot(int32_t window, int32_t chart, const char* name, const char* series,
                                                    double re, double im, uint8_t isZero, const char* unit);
// index is a root index on a pole-zero chart, a waveform index elsewhere.
PLOTWELL_EXPORT void PlotwellAPI_Wave_SetHint(int32_t window, int32_t chart, int32_t index, const char* hint);
// Number of charts (plots) in the window.
PLOTWELL_EXPORT int32_t PlotwellAPI_GetPlotCount(int32_t window);
// Heading drawn over the chart's plot; the chart title when empty.
PLOTWELL_EXPORT void PlotwellAPI_SetPlotTitle(int32_t window, int32_t chart, const char* title);
// Writes every chart of the window; the title is kept as the window caption.
// The engine passes one fixed title for all analyses, so it is not drawn; the
// integer is accepted and ignored.
PLOTWELL_EXPORT void PlotwellAPI_DataComplete(int32_t window, int32_t option, const char* title);
// The three getters copy at most 255 characters and a zero into *buffer (the
// caller's buffer of at least 256 bytes) and leave the pointer unchanged.
PLOTWELL_EXPORT void PlotwellAPI_GetWaveYUnitStr(int32_t chart, int32_t wave, char** buffer);
PLOTWELL_EXPORT void PlotwellAPI_GetWaveName(int32_t chart, int32_t wave, char** buffer);
PLOTWELL_EXPORT void PlotwellAPI_GetChartName(int32_t chart, char** buffer);
// Nonzero sets the chart's Fourier flag, 0 clears it.
PLOTWELL_EXPORT void PlotwellAPI_SetFourierFlag(int32_t chart, int32_t flag);
// The charts of the current window, or of the window showing that data
// document: a new counted reference in *collection (null when there is none).
PLOTWELL_EXPORT void PlotwellAPI_GetCurrentChartCollection(IPlotwellChartCollection** collection);
PLOTWELL_EXPORT void PlotwellAPI_GetChartCollectionByFilename(IPlotwellChartCollection** collection,
                                                              const char* documentPath);
