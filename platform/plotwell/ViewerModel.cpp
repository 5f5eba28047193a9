#include "ViewerModel.h"

#include "BlockSpill.h"
#include "ChartRenderer.h"
#include "CsvStream.h"
#include "CsvWriter.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "ViewerReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

const TWaveform* TViewerChart::Waveform(int32_t index) const {
  return const_cast<TViewerChart*>(this)->Waveform(index);
}

void TWaveform::Append(double xRe, double xIm, double yRe, double yIm, const std::shared_ptr<TXGrid>& start) {
  const size_t n = Size();
  if (!grid) grid = start ? start : std::make_shared<TXGrid>();
  TXGrid& next = grid->Follow(n, xRe, xIm);
  if (isComplex) values.Append(yRe, yIm);
  else values.Append(yRe);
  if (&next != grid.get()) grid = next.shared_from_this();
}

void TViewerChart::AppendPoint(TWaveform& wave, double xRe, double xIm, double yRe, double yIm) {
  wave.Append(xRe, xIm, yRe, yIm, lastGrid);
  if (wave.grid != lastGrid) lastGrid = wave.grid;
}

void TViewerChart::AddPoint(TWaveform& wave, double xRe, double xIm, double yRe, double yIm) {
  EndPendingRows();
  AppendPoint(wave, xRe, xIm, yRe, yIm);
}

void TViewerChart::AddPoints(double xRe, double xIm, int32_t count, const int32_t* waves, const double* yRe,
                             const double* yIm) {
  if (pendingRows_ && AddPendingRow(xRe, xIm, count, waves, yRe, yIm)) return;
  EndPendingRows();
  // Whole while every waveform comes once and only the first brings the x
  // to the grid (a waveform sent twice would be a second first).
  bool whole = count == static_cast<int64_t>(waveforms.size());
  for (int32_t k = 0; k < count; ++k) {
    TWaveform* wave = Waveform(waves[k]);
    if (!wave) {
      whole = false;
      continue;
    }
    const double im = yIm ? yIm[k] : 0;
    // The waveforms after the first find the x the first brought: their
    // values go straight into their columns.
    if (wave->grid && wave->grid == lastGrid && lastGrid->EndsAt(wave->Size(), xRe, xIm)) {
      if (wave->isComplex) wave->values.Append(yRe[k], im);
      else wave->values.Append(yRe[k]);
    } else {
      whole = whole && k == 0;
      AppendPoint(*wave, xRe, xIm, yRe[k], im);
    }
  }
  if (!whole || !lastGrid) return;
  cellOf_.resize(waveforms.size());
  size_t cells = 0;
  for (size_t w = 0; w < waveforms.size(); ++w) {
    cellOf_[w] = cells;
    cells += waveforms[w].isComplex ? 2 : 1;
  }
  // Each value's place in a row, settled once: a point then goes into its
  // row without a look at a thousand waveforms.
  rowCells_.resize(static_cast<size_t>(count));
  rowLayout_ = TRowLayout::Pairs;
  bool allReal = true;
  for (int32_t k = 0; k < count; ++k) {
    const size_t w = static_cast<size_t>(waves[k] - 1);
    const bool isComplex = waveforms[w].isComplex;
    rowCells_[static_cast<size_t>(k)] = cellOf_[w] << 1 | isComplex;
    if (!isComplex || cellOf_[w] != 2 * static_cast<size_t>(k)) rowLayout_ = TRowLayout::Cells;
    allReal = allReal && !isComplex && cellOf_[w] == static_cast<size_t>(k);
  }
  if (allReal) rowLayout_ = TRowLayout::Reals;
  firstWholeRow_.resize(cells);
  FillRow(firstWholeRow_.data(), yRe, yIm);
  wholeRow = firstWholeRow_.data();
  wholeRowCells = cells;
  wholeRowIndex = lastGrid->Size() - 1;
  wholeRowX = xRe;
  // Every waveform is on the last grid with a point at its end: the points
  // that come as this one did are rows from now on.
  pendingRows_ = std::make_unique<TPendingRows>(cells);
  pendingOrder_.assign(waves, waves + count);
  for (size_t w = 0; w < waveforms.size(); ++w) {
    waveforms[w].pending = pendingRows_.get();
    waveforms[w].pendingColumn = cellOf_[w];
  }
}

void TViewerChart::FillRow(double* row, const double* yRe, const double* yIm) const {
  const size_t count = rowCells_.size();
  switch (rowLayout_) {
    case TRowLayout::Reals: std::copy(yRe, yRe + count, row); return;
    case TRowLayout::Pairs:
      for (size_t k = 0; k < count; ++k) {
        row[2 * k] = yRe[k];
        row[2 * k + 1] = yIm ? yIm[k] : 0;
      }
      return;
    case TRowLayout::Cells:
      for (size_t k = 0; k < count; ++k) {
        const size_t at = rowCells_[k];
        double* cell = row + (at >> 1);
        cell[0] = yRe[k];
        // A real waveform keeps no imaginary part.
        if (at & 1) cell[1] = yIm ? yIm[k] : 0;
      }
      return;
  }
}

bool TViewerChart::AddPendingRow(double xRe, double xIm, int32_t count, const int32_t* waves, const double* yRe,
                                 const double* yIm) {
  if (static_cast<size_t>(count) != pendingOrder_.size() || !std::equal(waves, waves + count, pendingOrder_.begin()))
    return false;
  if (pendingRows_->Full()) FlushPendingRows();
  lastGrid->Follow(lastGrid->Size(), xRe, xIm);  // at its end: appends the x
  double* row = pendingRows_->NextRow();
  FillRow(row, yRe, yIm);
  wholeRow = row;
  wholeRowIndex = lastGrid->Size() - 1;
  wholeRowX = xRe;
  return true;
}

void TViewerChart::FlushPendingRows() {
  const TPendingRows& rows = *pendingRows_;
  // A waveform's values of the rows at once: the rows stay in cache while
  // the columns take them one after the other. Only the waveforms the rows
  // began with: one made since has none of them.
  for (size_t w = 0; w < cellOf_.size(); ++w) {
    TValueColumn& column = waveforms[w].values;
    const double* first = rows.Row(0) + cellOf_[w];
    if (waveforms[w].isComplex) column.AppendStridedPairs(first, rows.Count(), rows.Width());
    else column.AppendStrided(first, rows.Count(), rows.Width());
  }
  pendingRows_->Clear();
}

void TViewerChart::EndPendingRows() {
  // The point that comes next is not whole, or not yet known to be.
  wholeRow = nullptr;  // it may have been one of the rows
  wholeRowIndex = SIZE_MAX;
  if (!pendingRows_) return;
  FlushPendingRows();
  for (TWaveform& wave : waveforms) wave.pending = nullptr;
  pendingRows_.reset();
  pendingOrder_.clear();
}

bool IsScaleName(const std::string& name) {
  static const char* const ScaleNames[] = {"time", "frequency", "sweep"};
  const std::string key = DocumentKey(name);
  return std::any_of(std::begin(ScaleNames), std::end(ScaleNames), [&](const char* n) { return key == n; });
}

bool TViewerChart::IsScale(const TWaveform& wave, size_t points) const {
  if (!IsScaleName(wave.name)) return false;
  for (size_t i = 0; i < std::min(wave.Size(), points); ++i)
    if (wave.Re(i) != wave.X(i) || wave.Im(i) != 0) return false;
  return true;
}

bool TViewerChart::HasData() const {
  return !roots.empty() ||
         std::any_of(waveforms.begin(), waveforms.end(), [](const TWaveform& w) { return w.Size() > 0; });
}

std::string DocumentKey(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    if (c == '\\') c = '/';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::string ChartOutputBase(const std::string& documentPath, const TViewerChart& chart) {
  std::string base = documentPath;
  const size_t slash = base.find_last_of('/');
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  std::string title = chart.title;
  for (char& c : title) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return base + "_" + std::to_string(chart.number) + "_" + title;
}

// The spill holds the waveforms' blocks: made first, it is gone only after
// the last viewer.
ViewerModel::ViewerModel() { ViewerSpill(); }
ViewerModel::~ViewerModel() = default;

TViewerWindow* ViewerModel::FindDocument(const std::string& path) {
  const std::string key = DocumentKey(path);
  for (auto& [id, window] : windows_)
    if (DocumentKey(window->documentPath) == key) return window.get();
  return nullptr;
}

TViewerWindow* ViewerModel::OpenDocument(const std::string& path) {
  if (path.empty()) return nullptr;
  if (TViewerWindow* found = FindDocument(path)) return found;
  auto window = std::make_unique<TViewerWindow>();
  window->id = nextWindowId_++;
  window->documentPath = path;
  std::replace(window->documentPath.begin(), window->documentPath.end(), '\\', '/');
  // What a viewer that died while writing this document's charts left.
  const std::filesystem::path document(window->documentPath);
  TOutputFile::RemoveAbandoned(document.parent_path().string(), document.stem().string());
  TViewerWindow* result = window.get();
  windows_[result->id] = std::move(window);
  currentWindow = result->id;
  return result;
}

TViewerWindow* ViewerModel::FindWindow(int32_t id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

TViewerWindow* ViewerModel::OwnerOf(int32_t chart) {
  auto it = chartOwner_.find(chart);
  return it == chartOwner_.end() ? nullptr : FindWindow(it->second);
}

TViewerChart* ViewerModel::FindChart(int32_t chart) {
  TViewerWindow* window = OwnerOf(chart);
  if (!window) return nullptr;
  for (auto& c : window->charts)
    if (c->id == chart) return c.get();
  return nullptr;
}

TViewerChart* ViewerModel::FindChart(int32_t window, int32_t chart) {
  auto it = chartOwner_.find(chart);
  if (it == chartOwner_.end() || it->second != window) return nullptr;
  return FindChart(chart);
}

TViewerChart* ViewerModel::CreateChart(TViewerWindow& window, const std::string& title, TChartKind kind, int32_t option,
                                       bool keepLastSetup) {
  auto chart = std::make_unique<TViewerChart>();
  chart->id = nextChartId_++;
  chart->number = window.nextChartNumber++;
  chart->title = title;
  chart->kind = kind;
  chart->option = option;
  chart->keepLastSetup = keepLastSetup;
  TViewerChart* result = chart.get();
  window.charts.push_back(std::move(chart));
  chartOwner_[result->id] = window.id;
  window.activeChart = result->id;
  window.dirty = true;
  return result;
}

namespace {

void WriteCsv(const ViewerModel&, const TViewerChart& chart, bool, std::FILE* out) { WriteChartCsv(chart, out); }

// The points of a chart drawn at most when its data did not come complete
// (the run was stopped or failed): a stop ends in a moment whatever the
// rows, and the plot still shows their course; the CSV has them all.
constexpr size_t kStoppedPicturePoints = 24000, kStoppedWaveformPoints = 1000;

void WritePicture(const ViewerModel& viewer, const TViewerChart& chart, bool complete, std::FILE* out) {
  const size_t points =
      complete ? SIZE_MAX
               : std::max(kStoppedWaveformPoints, kStoppedPicturePoints / std::max<size_t>(chart.waveforms.size(), 1));
  const RasterImage picture = RenderChart(chart, points);
  if (!WritePng(picture, out)) throw std::runtime_error(std::strerror(errno));
  if (viewer.pictureDrawn) viewer.pictureDrawn(chart, picture);
}

struct TChartOutput {
  const char* Extension;
  void (*Write)(const ViewerModel&, const TViewerChart&, bool complete, std::FILE*);
  bool Streamed;  // written while the points come
};
constexpr TChartOutput kChartOutputs[] = {{".csv", WriteCsv, true}, {".png", WritePicture, false}};

// One output file of a chart, written and complete but not yet in place of
// the old one; null after a failure, which is reported.
std::unique_ptr<TOutputFile> MakeResultFile(const ViewerModel& viewer, const std::string& path,
                                            const TViewerChart& chart, bool complete, const TChartOutput& output) {
  try {
    auto file = std::make_unique<TOutputFile>(path);
    if (file->Stream()) {
      output.Write(viewer, chart, complete, file->Stream());
      if (file->Complete()) return file;
    }
    ReportViewerFailure("could not write", path, file->Error().c_str());
  } catch (const std::bad_alloc&) {
    ReportViewerFailure("could not write", path, "out of memory");
  } catch (const std::exception& e) {
    ReportViewerFailure("could not write", path, e.what());
  }
  return nullptr;
}

// The streamed file's last rows and its completion on a thread of its own,
// so that the wait for the formatter and for the disk overlaps what comes
// next (the picture); here and now when no thread can be had. Null when it
// failed.
std::future<std::unique_ptr<TOutputFile>> CloseAside(TCsvStream& stream, const std::string& base) {
  // A thread of the stream's own when it has them: no other to make. It
  // holds the chart's other old files too.
  std::vector<std::string> others;
  for (const TChartOutput& output : kChartOutputs)
    if (!output.Streamed) others.push_back(base + output.Extension);
  auto closed = std::make_shared<std::promise<std::unique_ptr<TOutputFile>>>();
  if (stream.CloseOnItsThreads([closed](std::unique_ptr<TOutputFile> file) { closed->set_value(std::move(file)); },
                               std::move(others)))
    return closed->get_future();
  auto close = [&stream] { return stream.Close(); };
  try {
    return std::async(std::launch::async, close);
  } catch (const std::system_error&) {
    std::promise<std::unique_ptr<TOutputFile>> done;
    done.set_value(close());
    return done.get_future();
  }
}

}  // namespace

bool ViewerModel::WriteOutputs(TViewerWindow& window, bool complete) {
  constexpr size_t kOutputs = std::size(kChartOutputs);
  finished_.clear();
  bool ok = true;
  for (const auto& chart : window.charts) {
    const std::string base = ChartOutputBase(window.documentPath, *chart);
    if (chart->lostData) ReportViewerFailure("could not keep every point of", base, "its files are incomplete");
    std::unique_ptr<TCsvStream> stream;
    if (auto it = csvStreams_.find(chart->id); it != csvStreams_.end()) {
      stream = std::move(it->second);
      csvStreams_.erase(it);
    }
    // The streamed file is ended and synced to the disk while the others
    // are made.
    std::unique_ptr<TOutputFile> files[kOutputs];
    std::future<std::unique_ptr<TOutputFile>> streamedDone;
    size_t streamedAt = kOutputs;
    bool failed = false;
    for (size_t i = 0; i < kOutputs; ++i) {
      const TChartOutput& output = kChartOutputs[i];
      const std::string path = base + output.Extension;
      // A run that ended before its data keeps the previous run's chart.
      std::error_code ec;
      if (!chart->HasData() && std::filesystem::exists(path, ec)) continue;
      if (output.Streamed && stream && stream->Finish(path, *chart, complete)) {
        streamedDone = CloseAside(*stream, base);
        streamedAt = i;
        continue;
      }
      failed = !(files[i] = MakeResultFile(*this, path, *chart, complete, output)) || failed;
    }
    if (streamedDone.valid() && !(files[streamedAt] = streamedDone.get())) {
      // Written again whole; the stream's temporary file is gone already.
      const TChartOutput& output = kChartOutputs[streamedAt];
      failed =
          !(files[streamedAt] = MakeResultFile(*this, base + output.Extension, *chart, complete, output)) || failed;
    }
    // A chart's files replace the old ones together or not at all when one
    // could not be written (a full disk): the data of one run beside the plot
    // of another would mislead. Both written, each takes its place on its
    // own: a name that cannot be taken is no reason to lose the other.
    ok = !failed && ok;
    for (size_t i = 0; i < kOutputs; ++i) {
      if (!files[i]) continue;
      if (failed) {
        ReportViewerFailure("kept the previous", files[i]->Path(), "its chart's other file could not be written");
      } else if (!files[i]->Replace()) {
        ReportViewerFailure("could not write", files[i]->Path(), files[i]->Error().c_str());
        ok = false;
      }
    }
    if (stream) {
      // Its thread lets the file it replaced go now; a stream that gave its
      // file (and its threads) stays until the next outputs, so that nothing
      // here waits for the old file's blocks to be freed. One that did not
      // give it goes here, its temporary file with it.
      stream->Replaced();
      if (streamedAt != kOutputs) finished_.push_back(std::move(stream));
    }
  }
  window.dirty = false;
  return ok;
}

void ViewerModel::PointsAdded(const TViewerWindow& window, const TViewerChart& chart) {
  if (chart.kind == TChartKind::PoleZero) return;
  std::unique_ptr<TCsvStream>& stream = csvStreams_[chart.id];
  if (!stream) {
    // The picture's pages are put in place while the points come, by a
    // thread of the CSV's that has the time: drawing would wait for them.
    std::function<void()> aside;
    if (chart.kind == TChartKind::Waveform) aside = [] { PreparePictureBytes(ChartPictureBytes()); };
    stream = std::make_unique<TCsvStream>(ChartOutputBase(window.documentPath, chart) + ".csv", std::move(aside));
  }
  stream->Advance(chart);
}

void ViewerModel::Drop(int32_t windowId) {
  for (auto it = chartOwner_.begin(); it != chartOwner_.end();) {
    if (it->second != windowId) {
      ++it;
      continue;
    }
    csvStreams_.erase(it->first);
    it = chartOwner_.erase(it);
  }
  windows_.erase(windowId);
  if (currentWindow == windowId) currentWindow = 0;
}

void ViewerModel::CloseDocument(const std::string& path) {
  TViewerWindow* window = FindDocument(path);
  if (!window) return;
  if (window->dirty) WriteOutputs(*window, false);
  Drop(window->id);
}

void ViewerModel::CloseAll() {
  while (!windows_.empty()) {
    TViewerWindow& window = *windows_.begin()->second;
    if (window.dirty) WriteOutputs(window, false);
    Drop(window.id);
  }
}

ViewerModel& TheViewer() {
  static ViewerModel viewer;
  return viewer;
}
