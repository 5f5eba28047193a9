#pragma once
// The engine's binding of the front end's six progress exports. The front end
// is found among the loaded modules (it is what loaded the engine) and never
// loaded here. A wrapper whose export is missing does nothing.
#include <cstdint>

// 0 when the front end is loaded and all six exports were found, else 1.
int32_t BindSimApi();
void* GetSimApiProc(const char* name);

void SimApiPercentInit(int32_t total);
void SimApiPercentUpdate(int32_t step);
void SimApiPercentFinish();
void SimApiPushStatus();
void SimApiSetState(const char* text);
void SimApiPopStatus();

// The progress of one analysis run: begun with the total, finished on every
// way out of the run.
class TPercentScope {
public:
  explicit TPercentScope(int32_t total) { SimApiPercentInit(total); }
  ~TPercentScope() { SimApiPercentFinish(); }
  TPercentScope(const TPercentScope&) = delete;
  TPercentScope& operator=(const TPercentScope&) = delete;
};
