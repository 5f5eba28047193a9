/*
 * Carries the host's document and display events to the viewer model and the chart windows. Calls
 * that touch the model hold its lock, and the chart windows are updated only after that lock is
 * released. Every export catches all exceptions, reports them and answers 0 where it has an
 * answer.
 */
#include "PlotwellHost.h"

#include "ChartWindows.h"
#include "ViewerModel.h"
#include "ViewerReport.h"

#include <exception>

namespace {

// Must be called from inside a catch handler: the bare throw raises the current exception again to
// read its message, and without one it would end the process.
void ReportHostCallFailure(const char* path) {
  try {
    throw;
  } catch (const std::exception& e) {
    ReportViewerFailure("could not handle the data document", path ? path : "", e.what());
  } catch (...) {
    ReportViewerFailure("could not handle the data document", path ? path : "", "unknown failure");
  }
}

}  // namespace

int32_t PlotwellHost_OpenDocument(const char* sdfPath) {
  try {
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    TViewerWindow* window = sdfPath ? TheViewer().OpenDocument(sdfPath) : nullptr;
    return window ? window->id : 0;
  } catch (...) {
    ReportHostCallFailure(sdfPath);
    return 0;
  }
}

void PlotwellHost_CloseDocument(const char* sdfPath) {
  try {
    {
      std::lock_guard<std::mutex> hold(TheViewer().lock);
      if (sdfPath) TheViewer().CloseDocument(sdfPath);
    }
    TheChartWindows().Update(true);
  } catch (...) {
    ReportHostCallFailure(sdfPath);
  }
}

void PlotwellHost_CloseAll(void) {
  try {
    {
      std::lock_guard<std::mutex> hold(TheViewer().lock);
      TheViewer().CloseAll();
    }
    TheChartWindows().CloseAll();
  } catch (...) {
    ReportHostCallFailure("(all)");
  }
}

void PlotwellHost_ShowCharts(void) {
  try {
    TheChartWindows().Show();
    TheChartWindows().Update(true);
  } catch (...) {
    ReportHostCallFailure("(all)");
  }
}

int32_t PlotwellHost_ChartWindowCount(void) {
  try {
    TheChartWindows().Update(true);
    return TheChartWindows().OpenCount();
  } catch (...) {
    ReportHostCallFailure("(all)");
    return 0;
  }
}

void PlotwellHost_ShowProgress(const char* text) {
  try {
    // Null counts as empty text, which ends the progress display.
    TheChartWindows().SetProgress(text ? text : "");
    // The run's end brings the captions back at once; a step waits for the next update.
    TheChartWindows().Update(!text || !*text);
  } catch (...) {
    ReportHostCallFailure("(all)");
  }
}
