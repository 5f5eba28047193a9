#pragma once
// The charts of one data document as the host's plug-ins see them (HostCharts.h):
// objects that name a window and a chart by id and look them up on every
// call, so a document closed meanwhile only makes them answer E_FAIL.
#include <cstdint>

#include "HostCharts.h"

// A new collection for the window (0: none), counted reference taken.
HRESULT NewChartCollection(int32_t window, IPlotwellChartCollection** out);
