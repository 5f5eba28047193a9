/*
 * Keeps one process-wide list of the requested plot names, in order of first request; names
 * compare exactly, so V(1) and v(1) are both kept.
 */
#include "PlotRequests.h"

#include <algorithm>

namespace {
struct TPlotRequestsState {
  std::vector<std::string> Names;
};
TPlotRequestsState plotRequests;
}  // namespace

void AddPlotRequest(const std::string& name) {
  auto& names = plotRequests.Names;
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

const std::vector<std::string>& PlotRequestNames() { return plotRequests.Names; }

void ResetPlotRequests() { plotRequests = TPlotRequestsState{}; }
