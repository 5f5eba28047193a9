#pragma once
// A chart as CSV text. Waveform and table charts: a header row, then x and one
// column per waveform (complex data as name.re and name.im). When the
// waveforms do not share one x grid (sweeps, Monte Carlo runs) each waveform
// gets its own x column, headed "<x title>:<name>", and shorter columns end in
// empty cells. Pole-zero charts: one row per root. Numbers are the shortest
// text that reads back to the same double, with '.' whatever the locale.
#include "ViewerModel.h"

#include <string>

std::string FormatChartCsv(const TViewerChart& chart);
std::string FormatCsvNumber(double value);
