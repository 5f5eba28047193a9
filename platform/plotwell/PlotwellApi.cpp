// The viewer's exports over the one viewer model of the process. No
// exception leaves an export: a failure answers the export's default and is
// reported, and data a chart could not keep marks its files incomplete.
#include "PlotwellApi.h"

#include "ChartCollection.h"
#include "ChartWindows.h"
#include "ViewerModel.h"
#include "ViewerReport.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Null text becomes an empty string, because building a std::string from a null pointer is
// undefined behaviour.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// Runs body on the viewer under its lock and returns what body answers, converted to the
// fallback's type. The lock is a std::mutex and not recursive, so a body must not call another
// export or Guarded again: it would wait for itself.
template <class R, class F>
R Guarded(R fallback, F&& body) {
  try {
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    return body(TheViewer());
  } catch (const std::exception& e) {
    // The lock is already released here: leaving the try block destroyed hold before the handler
    // runs.
    ReportViewerFailure("could not answer", "a call of the engine", e.what());
  } catch (...) {
    ReportViewerFailure("could not answer", "a call of the engine", "unknown failure");
  }
  return fallback;
}

// For bodies without an answer. The number of arguments picks the overload, and a dummy 0 goes
// through the form above, so locking and reporting stay in one place.
template <class F>
void Guarded(F&& body) {
  Guarded(0, [&](ViewerModel& viewer) {
    body(viewer);
    return 0;
  });
}

// Runs body on the chart of that window and marks the window changed; points
// that body added are streamed to the chart's files. Shown charts follow.
template <class F>
void ChangeChart(int32_t window, int32_t chart, F&& body, bool addsPoints = false) {
  // An unknown chart leaves before anything is marked, but the chart windows are still updated at
  // the end.
  Guarded([&](ViewerModel& viewer) {
    TViewerChart* c = viewer.FindChart(window, chart);
    if (!c) return;
    TViewerWindow& w = *viewer.FindWindow(window);
    // Marked before body runs, so a body that throws halfway still counts as a change.
    w.dirty = true;
    ++c->revision;
    // Catching here, not in Guarded, lets the code below still run: points stored before the
    // failure are streamed.
    try {
      body(*c);
    } catch (...) {
      // Reported once, when the chart is written: a long run may lose
      // thousands of points this way.
      c->lostData = true;
    }
    if (addsPoints) viewer.PointsAdded(w, *c);
  });
  // Called once Guarded has returned and the lock is free.
  TheChartWindows().Update(false);
}

// Shared by the exports that create charts. It answers the new chart's id, or 0 for an unknown
// kind, an unknown window or a failure.
int32_t CreateChart(int32_t window, const char* title, uint8_t kind, int32_t option, bool keep, bool fourier) {
  // Checked before the cast to TChartKind below. kind is unsigned, so only the upper end needs a
  // test.
  if (kind > 2) return 0;
  const int32_t id = Guarded(0, [&](ViewerModel& viewer) {
    TViewerWindow* w = viewer.FindWindow(window);
    if (!w) return 0;
    TViewerChart* chart = viewer.CreateChart(*w, Text(title), static_cast<TChartKind>(kind), option, keep);
    // Set under the same hold of the lock that created the chart, so no other holder of the lock
    // sees the chart without its flag.
    chart->fourier = fourier;
    return chart->id;
  });
  TheChartWindows().Update(false);
  return id;
}

// Leaves the buffer untouched when either pointer is null. Otherwise the result always ends in a
// zero, even for empty text.
void CopyOut(const std::string& text, char** buffer) {
  if (!buffer || !*buffer) return;
  // 255 leaves room for the zero in a 256-byte buffer: a text of 300 characters gives 255 of them
  // and the zero at index 255.
  const size_t n = std::min<size_t>(text.size(), 255);
  std::memcpy(*buffer, text.data(), n);
  (*buffer)[n] = '\0';
}

}  // namespace

int32_t PlotwellAPI_GetCurrentWindow(void) {
  return Guarded(0, [](ViewerModel& viewer) { return viewer.currentWindow; });
}

int32_t PlotwellAPI_GetWindowHandle(const char* documentPath) {
  return Guarded(0, [&](ViewerModel& viewer) {
    TViewerWindow* w = documentPath ? viewer.FindDocument(documentPath) : nullptr;
    return w ? w->id : 0;
  });
}

void PlotwellAPI_SetDocumentName(int32_t window, const char* documentPath) {
  Guarded([&](ViewerModel& viewer) {
    TViewerWindow* w = viewer.FindWindow(window);
    const std::string path = Text(documentPath);
    if (!w || path.empty()) return;
    TViewerWindow* other = viewer.FindDocument(path);
    // The window itself may be the match, so giving it the path it already has is accepted.
    if (other && other != w) return;
    w->documentPath = path;
    // Paths are kept with forward slashes: runs\a.sdf is stored as runs/a.sdf.
    std::replace(w->documentPath.begin(), w->documentPath.end(), '\\', '/');
    w->dirty = true;
  });
  TheChartWindows().Update(false);
}

void PlotwellAPI_SetActiveChart(int32_t window, int32_t chart) {
  Guarded([&](ViewerModel& viewer) {
    // Both ids are checked first, so a wrong pair changes neither the active chart nor the current
    // window.
    if (!viewer.FindChart(window, chart)) return;
    viewer.FindWindow(window)->activeChart = chart;
    viewer.currentWindow = window;
  });
}

// Compares byte for byte in the order of the window's charts. A null title counts as empty and so
// finds a chart with an empty title.
int32_t PlotwellAPI_GetChartByName(int32_t window, const char* title) {
  return Guarded(0, [&](ViewerModel& viewer) {
    TViewerWindow* w = viewer.FindWindow(window);
    if (!w) return 0;
    for (const auto& chart : w->charts)
      if (chart->title == Text(title)) return chart->id;
    return 0;
  });
}

void PlotwellAPI_FlushWindow(int32_t window) {
  Guarded([&](ViewerModel& viewer) {
    TViewerWindow* w = viewer.FindWindow(window);
    // A window without changes is skipped here, while PlotwellAPI_DataComplete writes in either
    // case.
    if (w && w->dirty) viewer.WriteOutputs(*w);
  });
}

int32_t PlotwellAPI_Chart_Create(int32_t window, const char* title, uint8_t kind) {
  return CreateChart(window, title, kind, 0, true, false);
}

int32_t PlotwellAPI_Chart_Create_2(int32_t window, const char* title, uint8_t kind, int32_t option,
                                   uint8_t keepLastSetup) {
  return CreateChart(window, title, kind, option, keepLastSetup != 0, false);
}

int32_t PlotwellAPI_ChartFFT_Create(int32_t window, const char* title, uint8_t keepLastSetup) {
  return CreateChart(window, title, 0, 0, keepLastSetup != 0, true);
}

void PlotwellAPI_Chart_SetTitle(int32_t window, int32_t chart, const char* title) {
  ChangeChart(window, chart, [&](TViewerChart& c) { c.title = Text(title); });
}

void PlotwellAPI_Chart_FormatXAxis(int32_t window, int32_t chart, const char* title, const char* unit, int32_t scale,
                                   double minimum, double maximum) {
  if (scale < 0 || scale > 2) scale = 0;  // an unknown scale is drawn linear
  ChangeChart(window, chart, [&](TViewerChart& c) {
    // Replaces the whole axis, so a null title or unit clears the earlier one.
    c.xAxis = {Text(title), Text(unit), static_cast<TAxisScale>(scale), minimum, maximum};
  });
}

void PlotwellAPI_Chart_FormatYAxis(int32_t window, int32_t chart, const char* waveName, const char* axisTitle) {
  // Stored by name in the chart, not in a waveform, which is why the waveform need not exist yet.
  // A second call for the same name replaces the title.
  ChangeChart(window, chart, [&](TViewerChart& c) { c.yAxisTitles[Text(waveName)] = Text(axisTitle); });
}

int32_t PlotwellAPI_NewChart(int32_t window, const char* title) {
  return CreateChart(window, title, 0, 0, false, false);
}

void PlotwellAPI_InitializeXAxis(int32_t window, int32_t chart, double minimum, double maximum) {
  ChangeChart(window, chart, [&](TViewerChart& c) {
    c.xAxis.minimum = minimum;
    c.xAxis.maximum = maximum;
  });
}

int32_t PlotwellAPI_GetWaveformIndex(int32_t window, int32_t chart, const char* name) {
  return Guarded(0, [&](ViewerModel& viewer) {
    TViewerChart* c = viewer.FindChart(window, chart);
    if (!c) return 0;
    // Positions count from 0 and indices from 1, so the first waveform answers 1 and 0 stays free
    // for "not found".
    for (size_t i = 0; i < c->waveforms.size(); ++i)
      if (c->waveforms[i].name == Text(name)) return static_cast<int32_t>(i + 1);
    return 0;
  });
}

int32_t PlotwellAPI_NewWaveform(int32_t window, int32_t chart, const char* name, const char* group, uint8_t hidden,
                                uint8_t /*reserved*/, uint8_t isComplex, const char* yUnit) {
  // Stays 0 when the chart is unknown or adding the waveform throws, since it is assigned last.
  int32_t index = 0;
  ChangeChart(window, chart, [&](TViewerChart& c) {
    TWaveform wave;
    wave.name = Text(name);
    wave.group = Text(group);
    wave.yUnit = Text(yUnit);
    wave.hidden = hidden != 0;
    wave.isComplex = isComplex != 0;
    c.waveforms.push_back(std::move(wave));
    // The size after the push is the 1-based index: the third waveform gets 3.
    index = static_cast<int32_t>(c.waveforms.size());
  });
  return index;
}

void PlotwellAPI_UpdateChart(int32_t window, int32_t chart) {
  Guarded([&](ViewerModel& viewer) { viewer.FindChart(window, chart); });
}

void PlotwellAPI_NewDataPoint(int32_t window, int32_t chart, int32_t wave, double xRe, double xIm, double yRe,
                              double yIm) {
  ChangeChart(
      window, chart,
      [&](TViewerChart& c) {
        // An unknown index adds no point, though ChangeChart has already marked the window as
        // changed.
        if (TWaveform* w = c.Waveform(wave)) c.AddPoint(*w, xRe, xIm, yRe, yIm);
      },
      true);
}

void PlotwellAPI_NewChartPoint(int32_t window, int32_t chart, double xRe, double xIm, int32_t count,
                               const int32_t* waves, const double* yRe, const double* yIm) {
  // yIm is left out of the test because null is a valid value for it.
  if (count <= 0 || !waves || !yRe) return;
  ChangeChart(
      window, chart, [&](TViewerChart& c) { c.AddPoints(xRe, xIm, count, waves, yRe, yIm); }, true);
}

int32_t PlotwellAPI_NewPoleZeroRoot(int32_t window, int32_t chart, const char* name, const char* series, double re,
                                    double im, uint8_t isZero, const char* unit) {
  // The failure value is -1 because 0 is the index of the first root.
  int32_t index = -1;
  ChangeChart(window, chart, [&](TViewerChart& c) {
    if (c.kind != TChartKind::PoleZero) return;
    c.roots.push_back({Text(name), Text(series), Text(unit), std::string(), re, im, isZero != 0});
    index = static_cast<int32_t>(c.roots.size() - 1);
  });
  return index;
}

void PlotwellAPI_Wave_SetHint(int32_t window, int32_t chart, int32_t index, const char* hint) {
  ChangeChart(window, chart, [&](TViewerChart& c) {
    if (c.kind == TChartKind::PoleZero) {
      // Root indices count from 0: with two roots, 0 and 1 are accepted and 2 is ignored. The size
      // is cast to a signed type so that both comparisons are signed.
      if (index >= 0 && index < static_cast<int64_t>(c.roots.size()))
        c.roots[static_cast<size_t>(index)].hint = Text(hint);
    } else if (TWaveform* w = c.Waveform(index)) {
      w->hint = Text(hint);
    }
  });
}

int32_t PlotwellAPI_GetPlotCount(int32_t window) {
  return Guarded(0, [&](ViewerModel& viewer) {
    TViewerWindow* w = viewer.FindWindow(window);
    return w ? static_cast<int32_t>(w->charts.size()) : 0;
  });
}

void PlotwellAPI_SetPlotTitle(int32_t window, int32_t chart, const char* title) {
  ChangeChart(window, chart, [&](TViewerChart& c) { c.plotTitle = Text(title); });
}

void PlotwellAPI_DataComplete(int32_t window, int32_t /*option*/, const char* title) {
  Guarded([&](ViewerModel& viewer) {
    TViewerWindow* w = viewer.FindWindow(window);
    if (!w) return;
    w->caption = Text(title);
    // Written after the caption is set and without looking at dirty.
    viewer.WriteOutputs(*w);
  });
  TheChartWindows().Update(true);  // the whole picture, however soon after the last
}

void PlotwellAPI_GetWaveYUnitStr(int32_t chart, int32_t wave, char** buffer) {
  Guarded([&](ViewerModel& viewer) {
    TViewerChart* c = viewer.FindChart(chart);
    // An unknown chart or waveform leaves the caller's buffer as it was.
    if (const TWaveform* w = c ? c->Waveform(wave) : nullptr) CopyOut(w->yUnit, buffer);
  });
}

void PlotwellAPI_GetWaveName(int32_t chart, int32_t wave, char** buffer) {
  Guarded([&](ViewerModel& viewer) {
    TViewerChart* c = viewer.FindChart(chart);
    if (const TWaveform* w = c ? c->Waveform(wave) : nullptr) CopyOut(w->name, buffer);
  });
}

void PlotwellAPI_GetChartName(int32_t chart, char** buffer) {
  Guarded([&](ViewerModel& viewer) {
    if (TViewerChart* c = viewer.FindChart(chart)) CopyOut(c->title, buffer);
  });
}

// Has no window id to pass to ChangeChart, so it finds the window through the chart and sets the
// same marks itself.
void PlotwellAPI_SetFourierFlag(int32_t chart, int32_t flag) {
  Guarded([&](ViewerModel& viewer) {
    TViewerChart* c = viewer.FindChart(chart);
    if (!c) return;
    c->fourier = flag != 0;
    ++c->revision;
    viewer.OwnerOf(chart)->dirty = true;
  });
  TheChartWindows().Update(false);
}

void PlotwellAPI_GetCurrentChartCollection(IPlotwellChartCollection** collection) {
  if (!collection) return;
  *collection = nullptr;
  // The current window's id is used only if that window can still be found; otherwise it becomes 0
  // and the caller gets null.
  const int32_t window = Guarded(
      0, [&](ViewerModel& viewer) { return viewer.FindWindow(viewer.currentWindow) ? viewer.currentWindow : 0; });
  if (window) NewChartCollection(window, collection);
}

void PlotwellAPI_GetChartCollectionByFilename(IPlotwellChartCollection** collection, const char* documentPath) {
  if (!collection) return;
  *collection = nullptr;
  // This export takes the lock itself, so it must be called outside any Guarded body.
  const int32_t window = PlotwellAPI_GetWindowHandle(documentPath);
  if (window) NewChartCollection(window, collection);
}
