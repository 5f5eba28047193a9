#pragma once
// The circuit's event-driven data. Without code models it stays empty; the
// event tables, queues and histories join it with the code-model layer.
#include <cstdint>

struct TEvtCircuitData {
  int32_t InstanceCount = 0;  // 0: no event-driven part
  int32_t HybridCount = 0;
  int32_t NodeCount = 0;
  int32_t OutputCount = 0;
  int32_t PortCount = 0;
  int32_t OpAlternation = 1;  // off with the option "noopalter"
  int32_t MaxEventIterations = 0;
  int32_t MaxOpAlternations = 0;
};
