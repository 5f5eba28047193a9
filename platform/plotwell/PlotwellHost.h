#pragma once
// The host stand-in's side of the viewer: it opens a window when a data
// document ("SimData") is created and closes it with the document. With the
// host's windows on a display, each chart is shown in a window of its own.
#include <cstdint>

#define PLOTWELL_HOST_EXPORT extern "C" __attribute__((visibility("default")))

// Window of that data document (.sdf path), created on first call; 0 for an
// empty path. Paths compare case-insensitively, '/' and '\' alike.
PLOTWELL_HOST_EXPORT int32_t PlotwellHost_OpenDocument(const char* sdfPath);
// Writes the document's outputs unless nothing changed since they were last
// written, then drops its window.
PLOTWELL_HOST_EXPORT void PlotwellHost_CloseDocument(const char* sdfPath);
// Closes every document as above and every chart window (the host calls it
// at exit).
PLOTWELL_HOST_EXPORT void PlotwellHost_CloseAll(void);
// From now on each chart of an open document is shown in a top-level window
// of the layer, on the calling thread, until the user or its document closes
// it (the host calls it when its windows are on a display).
PLOTWELL_HOST_EXPORT void PlotwellHost_ShowCharts(void);
// Brings the chart windows up to date and answers how many are open.
PLOTWELL_HOST_EXPORT int32_t PlotwellHost_ChartWindowCount(void);
// The host's text of a run's progress ("Transient Analysis 42% (1.3 s)"),
// shown after the caption of every chart window while it is not empty.
PLOTWELL_HOST_EXPORT void PlotwellHost_ShowProgress(const char* text);
