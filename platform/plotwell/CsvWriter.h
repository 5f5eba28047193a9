#pragma once
// A chart as CSV text. Waveform and table charts: a header row, then x and one
// column per waveform (complex data as name.re and name.im). The X column is
// named by the sweep and its unit ("time (s)"); the engine's copy of the sweep
// as a waveform is not repeated. When the waveforms do not share one x grid
// (sweeps, Monte Carlo runs) each waveform gets its own x column, headed
// "<x column>:<name>", and shorter columns end in empty cells. A waveform
// whose name an earlier one of its kind has (an analysis run again) is
// headed by its name and a number ("V(2) 2"). Pole-zero
// charts: one row per root. Numbers are the shortest text that reads back to
// the same double, with '.' whatever the locale.
#include "ShortestDouble.h"
#include "ViewerModel.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The longest shortest form of a double and a separator.
constexpr size_t kCsvCellBytes = kShortestDoubleBytes + 1;
// Writes the shortest form of value at `at`, which has room for a cell;
// answers its end. Rows are formatted straight into the text they end up in.
inline char* PutCsvNumber(char* at, double value) { return PutShortestDouble(at, value); }

// The columns of a waveform or table chart, decided from the data it holds.
class TCsvLayout {
public:
  // From the first `points` points of each waveform.
  explicit TCsvLayout(const TViewerChart& chart, size_t points = SIZE_MAX);
  // Same columns and header: the rows of one are the rows of the other.
  bool SameColumns(const TCsvLayout& other) const;
  bool Shared() const { return shared_; }
  size_t Rows() const { return rows_; }
  const std::string& Header() const { return header_; }
  // Row i (0 is the first after the header) with its line end, appended.
  void AppendRow(const TViewerChart& chart, size_t i, std::string& out) const;
  // Cells of a row, x columns included.
  size_t Cells() const { return cells_; }
  // Whether row i of data that came later keeps these columns.
  bool Keeps(const TViewerChart& chart, size_t i) const;
  // Keeps, and the numbers of row i written to out on the way (Cells() of
  // them, in the order of the cells), every waveform having its point there:
  // one pass over the waveforms of a wide row instead of two.
  bool KeepsRow(const TViewerChart& chart, size_t i, double* out) const;
  // KeepsRow for the chart's whole last point, from the values it came with.
  bool KeepsWholeRow(const TViewerChart& chart, double* out) const;

private:
  bool shared_ = true;
  size_t reference_ = 0;  // the waveform whose x the shared column shows
  size_t rows_ = 0;
  size_t cells_ = 0;            // cells of a row, x columns included
  std::vector<bool> scale_;     // asked once: the answer reads every point
  std::vector<size_t> scales_;  // the waveforms that are the sweep
  std::string header_;
};

// Written row by row, so that a long run needs no copy of its data as text.
void WriteChartCsv(const TViewerChart& chart, std::FILE* out);
std::string FormatCsvNumber(double value);
// Header of the X column: "time (s)", "frequency (Hz)", "v1 (V)"; "x" when
// the engine named no sweep.
std::string ScaleColumnTitle(const TViewerChart& chart, size_t points = SIZE_MAX);
