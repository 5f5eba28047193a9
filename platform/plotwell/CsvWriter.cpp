/*
 * Turns a chart into CSV text: pole-zero charts go straight to rows, and other charts go through a
 * TCsvLayout built once from the data and then asked for each row. Its constructor settles shared
 * or separate x columns, marks the waveforms that are the sweep, and fixes the cell count and
 * header. The row methods address waveforms by position, so the chart given to them must keep the
 * order the constructor saw. The Keeps methods test whether a later point still fits those
 * decisions, and two of them collect its numbers in cell order on the way.
 */
#include "CsvWriter.h"

#include <algorithm>
#include <set>

namespace {

void AppendNumber(std::string& out, double value) {
  char text[kCsvCellBytes];
  out.append(text, PutCsvNumber(text, value));
}

// Quotes a text only when it needs it, doubling the quotes inside: a"b becomes "a""b". A space at
// either end also counts, so that readers which trim bare fields keep it.
std::string Field(const std::string& text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Writes the cells as they stand, so the caller passes free text through Field first.
void Row(std::FILE* out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) std::fputc(',', out);
    std::fputs(cells[i].c_str(), out);
  }
  std::fputc('\n', out);
}

// Both waveforms are cut to the first points before they are compared. With 3 and 5 points they
// differ in full, but at points = 3 they can match.
bool SameGrid(const TWaveform& a, const TWaveform& b, size_t points) {
  const size_t n = std::min(a.Size(), points);
  if (n != std::min(b.Size(), points)) return false;
  if (a.grid == b.grid) return true;  // one grid holds one x per point
  for (size_t i = 0; i < n; ++i)
    if (a.X(i) != b.X(i)) return false;
  return true;
}

// Must give the same number of columns, in the same order, as ValueCells gives cells. Each column
// brings its comma before it, so an x column has to stand first.
void ValueHeader(std::string& header, const TWaveform& wave, const std::string& name) {
  auto column = [&](const std::string& text) {
    header += ',';
    header += Field(text);
  };
  if (wave.isComplex) {
    column(name + ".re");
    column(name + ".im");
  } else {
    column(name);
  }
}

// The waveforms' names as column names: an analysis the control block
// repeats brings waveforms of names the chart already has, and the later
// ones are told apart by a number (V(2), V(2) 2, V(2) 3). A real and a
// complex waveform of one name (an operating point before its AC sweep)
// have their columns apart already (V(2), V(2).re).
std::vector<std::string> ColumnNames(const std::vector<TWaveform>& waves) {
  using TKey = std::pair<bool, std::string>;
  // Gathered before any name is made, so that a later waveform's own name is avoided too: V(2),
  // V(2), V(2) 2 become V(2), V(2) 3, V(2) 2.
  std::set<TKey> taken;
  for (const TWaveform& wave : waves) taken.insert({wave.isComplex, wave.name});
  std::set<TKey> used;
  std::vector<std::string> names;
  for (const TWaveform& wave : waves) {
    std::string name = wave.name;
    // A made name never takes the name another waveform has of its own.
    for (int n = 2; used.count({wave.isComplex, name}) || (n > 2 && taken.count({wave.isComplex, name})); ++n)
      name = wave.name + " " + std::to_string(n);
    used.insert({wave.isComplex, name});
    names.push_back(name);
  }
  return names;
}

// Past the waveform's end the commas are still written, one for real and two for complex data, so
// the cells after them stay in their columns.
char* ValueCells(char* at, const TWaveform& wave, size_t i) {
  const bool have = i < wave.Size();
  *at++ = ',';
  if (have) at = PutCsvNumber(at, wave.Re(i));
  if (!wave.isComplex) return at;
  *at++ = ',';
  if (have) at = PutCsvNumber(at, wave.Im(i));
  return at;
}

void PoleZeroCsv(const TViewerChart& chart, std::FILE* out) {
  Row(out, {"name", "series", "type", "re", "im", "unit", "hint"});
  for (const TPoleZeroRoot& root : chart.roots)
    Row(out, {Field(root.name), Field(root.series), root.isZero ? "zero" : "pole", FormatCsvNumber(root.re),
              FormatCsvNumber(root.im), Field(root.unit), Field(root.hint)});
}

}  // namespace

std::string FormatCsvNumber(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

std::string ScaleColumnTitle(const TViewerChart& chart, size_t points) {
  std::string title = chart.xAxis.title;
  // The loop runs to the end, so of several sweep waveforms the last gives the name.
  if (title.empty())
    for (const TWaveform& wave : chart.waveforms)
      if (chart.IsScale(wave, points)) title = wave.name;
  if (title.empty()) return "x";
  // "Time" reads as the engine's own vector name "time"; a source's name
  // stays as the deck wrote it.
  if (IsScaleName(title)) title = DocumentKey(title);
  return chart.xAxis.unit.empty() ? title : title + " (" + chart.xAxis.unit + ")";
}

TCsvLayout::TCsvLayout(const TViewerChart& chart, size_t points) {
  const std::vector<TWaveform>& waves = chart.waveforms;
  const TWaveform* reference = nullptr;
  for (size_t w = 0; w < waves.size(); ++w) {
    const size_t size = std::min(waves[w].Size(), points);
    rows_ = std::max(rows_, size);
    // A waveform without points here neither becomes the reference nor ends the sharing; its cells
    // are empty while it has none.
    if (!size) continue;
    if (!reference) {
      reference = &waves[w];
      reference_ = w;
    } else if (!SameGrid(*reference, waves[w], points)) {
      shared_ = false;
    }
  }
  for (const TWaveform& wave : waves) scale_.push_back(chart.IsScale(wave, points));
  for (size_t w = 0; w < waves.size(); ++w)
    if (scale_[w]) scales_.push_back(w);
  cells_ = shared_ ? 1 : 0;
  // For a sweep, a real and a complex waveform this gives 1 + 0 + 1 + 2 = 4 cells when x is
  // shared, and 1 + 2 + 3 = 6 when it is not.
  for (size_t w = 0; w < waves.size(); ++w) cells_ += (shared_ ? 0 : 1) + (scale_[w] ? 0 : waves[w].isComplex ? 2 : 1);
  const std::string xTitle = ScaleColumnTitle(chart, points);
  const std::vector<std::string> names = ColumnNames(waves);
  if (shared_) {
    header_ = Field(xTitle);
    for (size_t w = 0; w < waves.size(); ++w)
      if (!scale_[w]) ValueHeader(header_, waves[w], names[w]);
  } else {
    // Each waveform brings its x column; the sweep's own column is that alone.
    for (size_t w = 0; w < waves.size(); ++w) {
      if (w) header_ += ',';
      header_ += Field(xTitle + ":" + names[w]);
      if (!scale_[w]) ValueHeader(header_, waves[w], names[w]);
    }
  }
  header_ += '\n';
}

// The row count is left out on purpose of the comparison's meaning: a layout of more points still
// matches. The reference counts, because the shared x is read from it.
bool TCsvLayout::SameColumns(const TCsvLayout& other) const {
  return shared_ == other.shared_ && reference_ == other.reference_ && scale_ == other.scale_ &&
         header_ == other.header_;
}

// With a shared x the reference is read at i unchecked, so i must be below its size; rows below
// Rows() satisfy that for the data the layout was built from.
void TCsvLayout::AppendRow(const TViewerChart& chart, size_t i, std::string& out) const {
  const std::vector<TWaveform>& waves = chart.waveforms;
  const size_t start = out.size();
  // Grown to the most the row can take, a number and a separator per cell plus the line end,
  // because the cells are written through a bare pointer.
  out.resize(start + cells_ * kCsvCellBytes + 1);
  char* at = out.data() + start;
  if (shared_) {
    at = PutCsvNumber(at, waves[reference_].X(i));
    for (size_t w = 0; w < waves.size(); ++w)
      if (!scale_[w]) at = ValueCells(at, waves[w], i);
  } else {
    for (size_t w = 0; w < waves.size(); ++w) {
      const TWaveform& wave = waves[w];
      if (w) *at++ = ',';
      if (i < wave.Size()) at = PutCsvNumber(at, wave.X(i));
      if (!scale_[w]) at = ValueCells(at, wave, i);
    }
  }
  *at++ = '\n';
  // Cuts the unused room off again; the text before start is untouched.
  out.resize(static_cast<size_t>(at - out.data()));
}

// A false answer may come after some numbers were written, so out counts only when the answer is
// true.
bool TCsvLayout::KeepsRow(const TViewerChart& chart, size_t i, double* out) const {
  const std::vector<TWaveform>& waves = chart.waveforms;
  if (!shared_ || waves.size() != scale_.size() || reference_ >= waves.size()) return false;
  const TWaveform& reference = waves[reference_];
  if (i >= reference.Size()) return false;
  const double x = reference.X(i);
  *out++ = x;
  for (size_t w = 0; w < waves.size(); ++w) {
    const TWaveform& wave = waves[w];
    if (wave.grid != reference.grid && wave.X(i) != x) return false;
    if (scale_[w]) {
      // The sweep waveform has no cell of its own, so a value other than x would be lost from the
      // file.
      if (wave.Re(i) != x || wave.Im(i) != 0) return false;
    } else if (wave.isComplex) {
      *out++ = wave.Re(i);
      *out++ = wave.Im(i);
    } else {
      *out++ = wave.Re(i);
    }
  }
  return true;
}

bool TCsvLayout::KeepsWholeRow(const TViewerChart& chart, double* out) const {
  // Every waveform is on the grid of the point, so its x is the point's.
  const double* values = chart.wholeRow;
  const std::vector<TWaveform>& waves = chart.waveforms;
  if (!shared_ || !values || waves.size() != scale_.size()) return false;
  const double x = chart.wholeRowX;
  double* const start = out;
  *out++ = x;
  size_t from = 0, cell = 0;
  // Goes only as far as the last sweep waveform, copying the cells between sweeps in blocks and
  // stepping over the sweeps. Values x, a, b with the sweep first leave from = 1, and the row
  // becomes x, a, b, which is 1 + 3 - 1 = 3 cells.
  for (size_t w = 0, next = 0; next < scales_.size(); ++w) {
    const size_t width = waves[w].isComplex ? 2 : 1;
    if (w == scales_[next]) {
      if (values[cell] != x || (width == 2 && values[cell + 1] != 0)) return false;
      out = std::copy(values + from, values + cell, out);
      from = cell + width;
      ++next;
    }
    cell += width;
  }
  // The row's cells are the layout's (no waveform changed its kind).
  if (chart.wholeRowCells < from || static_cast<size_t>(out - start) + chart.wholeRowCells - from != cells_)
    return false;
  // The count test above makes this last copy end exactly at cells_ numbers.
  std::copy(values + from, values + chart.wholeRowCells, out);
  return true;
}

// Unlike KeepsRow, this lets a waveform other than the reference lack point i, and passes over it.
bool TCsvLayout::Keeps(const TViewerChart& chart, size_t i) const {
  const std::vector<TWaveform>& waves = chart.waveforms;
  if (!shared_ || waves.size() != scale_.size() || reference_ >= waves.size()) return false;
  const TWaveform& reference = waves[reference_];
  if (i >= reference.Size()) return false;
  // Waveforms on the reference's grid have its x: only the others are read.
  for (const TWaveform& wave : waves)
    if (wave.grid != reference.grid && i < wave.Size() && wave.X(i) != reference.X(i)) return false;
  for (size_t w : scales_) {
    const TWaveform& wave = waves[w];
    if (i < wave.Size() && (wave.Re(i) != wave.X(i) || wave.Im(i) != 0)) return false;
  }
  return true;
}

void WriteChartCsv(const TViewerChart& chart, std::FILE* out) {
  if (chart.kind == TChartKind::PoleZero) return PoleZeroCsv(chart, out);
  const TCsvLayout layout(chart);
  std::fputs(layout.Header().c_str(), out);
  // One string serves every row, so its room is reused. A chart without points gets the header
  // alone.
  std::string row;
  for (size_t i = 0; i < layout.Rows(); ++i) {
    row.clear();
    layout.AppendRow(chart, i, row);
    std::fwrite(row.data(), 1, row.size(), out);
  }
}
