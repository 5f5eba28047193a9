#pragma once
// Status codes answered by Pellar_Start; the front end reads them too.
#include <cstdint>

// No step has failed so far; never answered.
constexpr int32_t rsNone = 0;
// The front end's progress exports were not all bound.
constexpr int32_t rsExportsMissing = 1;
constexpr int32_t rsNoEngineHeap = 5;
// A run is active already; nothing was done.
constexpr int32_t rsAlreadyRunning = 7;
constexpr int32_t rsNoNetlist = 8;
constexpr int32_t rsNetlistNotOpened = 9;
constexpr int32_t rsListingNotOpened = 10;
constexpr int32_t rsErrorFileNotOpened = 11;
// The netlist was not parsed, the run failed, or the post-run output failed.
constexpr int32_t rsIncomplete = 12;
constexpr int32_t rsInterrupted = 13;
constexpr int32_t rsSuccess = 14;
constexpr int32_t rsWarnings = 15;
// The waveform viewer is not loaded or has no window for the run's data.
constexpr int32_t rsNoViewer = 16;
constexpr int32_t rsErrors = 17;
