#include "CsvWriter.h"

#include <algorithm>
#include <charconv>

std::string FormatCsvNumber(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

static std::string Field(const std::string& text) {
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

static void Row(std::string& out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    out += cells[i];
  }
  out += "\n";
}

static bool SameGrid(const TWaveform& a, const TWaveform& b) {
  return a.points.size() == b.points.size() &&
         std::equal(a.points.begin(), a.points.end(), b.points.begin(),
                    [](const TDataPoint& p, const TDataPoint& q) { return p.xRe == q.xRe; });
}

static void ValueHeader(std::vector<std::string>& header, const TWaveform& wave) {
  if (wave.isComplex) {
    header.push_back(Field(wave.name + ".re"));
    header.push_back(Field(wave.name + ".im"));
  } else {
    header.push_back(Field(wave.name));
  }
}

static void ValueCells(std::vector<std::string>& row, const TWaveform& wave, size_t i) {
  const bool have = i < wave.points.size();
  row.push_back(have ? FormatCsvNumber(wave.points[i].yRe) : std::string());
  if (wave.isComplex) row.push_back(have ? FormatCsvNumber(wave.points[i].yIm) : std::string());
}

static std::string WaveformCsv(const TViewerChart& chart) {
  const std::string xTitle = chart.xAxis.title.empty() ? "x" : chart.xAxis.title;
  const TWaveform* reference = nullptr;
  bool shared = true;
  size_t rows = 0;
  for (const TWaveform& wave : chart.waveforms) {
    rows = std::max(rows, wave.points.size());
    if (wave.points.empty()) continue;
    if (!reference) reference = &wave;
    else if (!SameGrid(*reference, wave)) shared = false;
  }
  std::string out;
  std::vector<std::string> cells;
  if (shared) {
    cells.push_back(Field(xTitle));
    for (const TWaveform& wave : chart.waveforms) ValueHeader(cells, wave);
    Row(out, cells);
    for (size_t i = 0; i < rows; ++i) {
      cells.clear();
      cells.push_back(FormatCsvNumber(reference->points[i].xRe));
      for (const TWaveform& wave : chart.waveforms) ValueCells(cells, wave, i);
      Row(out, cells);
    }
    return out;
  }
  for (const TWaveform& wave : chart.waveforms) {
    cells.push_back(Field(xTitle + ":" + wave.name));
    ValueHeader(cells, wave);
  }
  Row(out, cells);
  for (size_t i = 0; i < rows; ++i) {
    cells.clear();
    for (const TWaveform& wave : chart.waveforms) {
      cells.push_back(i < wave.points.size() ? FormatCsvNumber(wave.points[i].xRe) : std::string());
      ValueCells(cells, wave, i);
    }
    Row(out, cells);
  }
  return out;
}

static std::string PoleZeroCsv(const TViewerChart& chart) {
  std::string out;
  Row(out, {"name", "series", "type", "re", "im", "unit", "hint"});
  for (const TPoleZeroRoot& root : chart.roots)
    Row(out, {Field(root.name), Field(root.series), root.isZero ? "zero" : "pole", FormatCsvNumber(root.re),
              FormatCsvNumber(root.im), Field(root.unit), Field(root.hint)});
  return out;
}

std::string FormatChartCsv(const TViewerChart& chart) {
  return chart.kind == TChartKind::PoleZero ? PoleZeroCsv(chart) : WaveformCsv(chart);
}
