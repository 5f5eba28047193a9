#pragma once
// A chart as CSV text. Waveform and table charts: a header row, then x and one
// column per waveform (complex data as name.re and name.im). The X column is
// named by the sweep and its unit ("time (s)"); the engine's copy of the sweep
// as a waveform is not repeated. When the waveforms do not share one x grid
// (sweeps, Monte Carlo runs) each waveform gets its own x column, headed
// "<x column>:<name>", and shorter columns end in empty cells. Pole-zero
// charts: one row per root. Numbers are the shortest text that reads back to
// the same double, with '.' whatever the locale.
#include "ViewerModel.h"

#include <cstdio>
#include <string>

// Written row by row, so that a long run needs no copy of its data as text.
void WriteChartCsv(const TViewerChart& chart, std::FILE* out);
std::string FormatCsvNumber(double value);
// Header of the X column: "time (s)", "frequency (Hz)", "v1 (V)"; "x" when
// the engine named no sweep.
std::string ScaleColumnTitle(const TViewerChart& chart);
