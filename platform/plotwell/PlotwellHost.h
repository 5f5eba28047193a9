#pragma once
// The host stand-in's side of the viewer: it opens a window when a data
// document ("SimData") is created and closes it with the document.
#include <cstdint>

#define PLOTWELL_HOST_EXPORT extern "C" __attribute__((visibility("default")))

// Window of that data document (.sdf path), created on first call; 0 for an
// empty path. Paths compare case-insensitively, '/' and '\' alike.
PLOTWELL_HOST_EXPORT int32_t PlotwellHost_OpenDocument(const char* sdfPath);
// Writes the document's outputs unless nothing changed since they were last
// written, then drops its window.
PLOTWELL_HOST_EXPORT void PlotwellHost_CloseDocument(const char* sdfPath);
// Closes every document as above (the host calls it at exit).
PLOTWELL_HOST_EXPORT void PlotwellHost_CloseAll(void);
