#include "ViewerModel.h"

#include "ChartRenderer.h"
#include "CsvWriter.h"
#include "PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

TWaveform* TViewerChart::Waveform(int32_t index) {
  if (index < 1 || index > static_cast<int64_t>(waveforms.size())) return nullptr;
  return &waveforms[static_cast<size_t>(index - 1)];
}

const TWaveform* TViewerChart::Waveform(int32_t index) const {
  return const_cast<TViewerChart*>(this)->Waveform(index);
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

static bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "Plotwell: could not write %s\n", path.c_str());
  return static_cast<bool>(out);
}

bool ViewerModel::WriteOutputs(TViewerWindow& window) {
  bool ok = true;
  for (const auto& chart : window.charts) {
    const std::string base = ChartOutputBase(window.documentPath, *chart);
    ok = WriteFile(base + ".csv", FormatChartCsv(*chart)) && ok;
    ok = WriteFile(base + ".png", EncodePng(RenderChart(*chart))) && ok;
  }
  window.dirty = false;
  return ok;
}

void ViewerModel::Drop(int32_t windowId) {
  for (auto it = chartOwner_.begin(); it != chartOwner_.end();)
    it = it->second == windowId ? chartOwner_.erase(it) : std::next(it);
  windows_.erase(windowId);
  if (currentWindow == windowId) currentWindow = 0;
}

void ViewerModel::CloseDocument(const std::string& path) {
  TViewerWindow* window = FindDocument(path);
  if (!window) return;
  if (window->dirty) WriteOutputs(*window);
  Drop(window->id);
}

void ViewerModel::CloseAll() {
  while (!windows_.empty()) {
    TViewerWindow& window = *windows_.begin()->second;
    if (window.dirty) WriteOutputs(window);
    Drop(window.id);
  }
}

ViewerModel& TheViewer() {
  static ViewerModel viewer;
  return viewer;
}
