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

static void Row(std::FILE* out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) std::fputc(',', out);
    std::fputs(cells[i].c_str(), out);
  }
  std::fputc('\n', out);
}

std::string ScaleColumnTitle(const TViewerChart& chart) {
  std::string title = chart.xAxis.title;
  if (title.empty())
    for (const TWaveform& wave : chart.waveforms)
      if (chart.IsScale(wave)) title = wave.name;
  if (title.empty()) return "x";
  // "Time" reads as the engine's own vector name "time"; a source's name
  // stays as the deck wrote it.
  if (IsScaleName(title)) title = DocumentKey(title);
  return chart.xAxis.unit.empty() ? title : title + " (" + chart.xAxis.unit + ")";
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

static void WaveformCsv(const TViewerChart& chart, std::FILE* out) {
  const std::string xTitle = ScaleColumnTitle(chart);
  const TWaveform* reference = nullptr;
  bool shared = true;
  size_t rows = 0;
  for (const TWaveform& wave : chart.waveforms) {
    rows = std::max(rows, wave.points.size());
    if (wave.points.empty()) continue;
    if (!reference) reference = &wave;
    else if (!SameGrid(*reference, wave)) shared = false;
  }
  std::vector<bool> scale;  // asked once: the answer reads every point
  for (const TWaveform& wave : chart.waveforms) scale.push_back(chart.IsScale(wave));
  std::vector<std::string> cells;
  if (shared) {
    cells.push_back(Field(xTitle));
    for (size_t w = 0; w < chart.waveforms.size(); ++w)
      if (!scale[w]) ValueHeader(cells, chart.waveforms[w]);
    Row(out, cells);
    for (size_t i = 0; i < rows; ++i) {
      cells.clear();
      cells.push_back(FormatCsvNumber(reference->points[i].xRe));
      for (size_t w = 0; w < chart.waveforms.size(); ++w)
        if (!scale[w]) ValueCells(cells, chart.waveforms[w], i);
      Row(out, cells);
    }
    return;
  }
  // Each waveform brings its x column; the sweep's own column is that alone.
  for (size_t w = 0; w < chart.waveforms.size(); ++w) {
    cells.push_back(Field(xTitle + ":" + chart.waveforms[w].name));
    if (!scale[w]) ValueHeader(cells, chart.waveforms[w]);
  }
  Row(out, cells);
  for (size_t i = 0; i < rows; ++i) {
    cells.clear();
    for (size_t w = 0; w < chart.waveforms.size(); ++w) {
      const TWaveform& wave = chart.waveforms[w];
      cells.push_back(i < wave.points.size() ? FormatCsvNumber(wave.points[i].xRe) : std::string());
      if (!scale[w]) ValueCells(cells, wave, i);
    }
    Row(out, cells);
  }
}

static void PoleZeroCsv(const TViewerChart& chart, std::FILE* out) {
  Row(out, {"name", "series", "type", "re", "im", "unit", "hint"});
  for (const TPoleZeroRoot& root : chart.roots)
    Row(out, {Field(root.name), Field(root.series), root.isZero ? "zero" : "pole", FormatCsvNumber(root.re),
              FormatCsvNumber(root.im), Field(root.unit), Field(root.hint)});
}

void WriteChartCsv(const TViewerChart& chart, std::FILE* out) {
  if (chart.kind == TChartKind::PoleZero) PoleZeroCsv(chart, out);
  else WaveformCsv(chart, out);
}
