#pragma once
// The output requests of the deck's "*PLOT" comment cards, for all
// analyses: the viewer shows these waveforms and hides the others.
#include <string>
#include <vector>

// Appends the name when it is not yet present.
void AddPlotRequest(const std::string& name);
const std::vector<std::string>& PlotRequestNames();
void ResetPlotRequests();
