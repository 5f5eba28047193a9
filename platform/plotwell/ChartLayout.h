#pragma once
// What a chart shows, decided before anything is drawn: the waveforms drawn
// and those left to the CSV, the panes stacked over one X axis with the
// quantity each plots, the headings, and for tables the rows.
//
// The waveforms drawn are those the deck asked for (the visible ones). When
// it asked for none, the chart's node voltages stand in, at most
// kMaxFallbackWaves of them in the order the engine sent them, and a
// subtitle says so. Complex data get a magnitude pane (dB on a decade or
// octave axis) over a phase pane in degrees: a Bode plot. Noise densities
// (V^2/Hz) are drawn as V/sqrt(Hz) on log-log axes. A Fourier chart draws
// magnitudes only, as spectral lines.
#include "ViewerModel.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

enum class TQuantity { Value, Magnitude, MagnitudeDb, PhaseDegrees, NoiseDensity };

struct TPaneLayout {
  TQuantity quantity = TQuantity::Value;
  std::string yTitle;
  bool logY = false;
};

struct TTableRow {
  std::string name, value;
};

struct TTableSection {
  std::string heading;
  std::vector<TTableRow> rows;
};

struct TChartLayout {
  std::string heading;
  std::string subtitle;  // under the heading; empty for none
  std::string xTitle;
  bool logX = false;
  std::vector<TPaneLayout> panes;       // top to bottom
  std::vector<const TWaveform*> drawn;  // legend order
  size_t leftToCsv = 0;                 // stand-in waveforms not drawn
  std::vector<TTableSection> table;     // table charts: every value the engine sent
};

constexpr size_t kMaxFallbackWaves = 8;

TChartLayout LayoutChart(const TViewerChart& chart);
// The points of a waveform that a picture draws: every stride-th one and the
// last, so that a picture of rows without end is drawn from a bounded number.
struct TPointSample {
  size_t Size = 0, Stride = 1;
  // A stride that keeps at most about `points` of size points.
  static TPointSample Of(size_t size, size_t points);
  size_t Count() const { return Size == 0 ? 0 : (Size - 1) / Stride + 1 + ((Size - 1) % Stride ? 1 : 0); }
  size_t At(size_t j) const { return std::min(j * Stride, Size - 1); }
};
// The quantity at each point of the sample of the waveform (NaN where it has
// none), phase unwrapped along the sweep.
std::vector<double> QuantityValues(TQuantity quantity, const TWaveform& wave, TPointSample sample);
inline std::vector<double> QuantityValues(TQuantity quantity, const TWaveform& wave) {
  return QuantityValues(quantity, wave, TPointSample{wave.Size(), 1});
}
// "Time (s)"; the title alone without a unit, the unit alone without a title.
std::string AxisTitle(const std::string& title, const std::string& unit);
// A value for a reader: six digits at most, with a scale letter before its
// unit ("-250 uA", "4.75 V"); plain ("0.0005") without a unit.
std::string FormatQuantity(double value, const std::string& unit);
