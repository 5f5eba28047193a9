#pragma once
// The waveform viewer's chart collections, bound at run time: the viewer is
// looked up among the loaded modules by handle only and never loaded here.
#include <string>

#include "HostBase.h"
#include "HostCharts.h"

// Binds the viewer's two chart-collection exports when the viewer is loaded.
void BindPlotwellChartApi();
// The charts of the data document fileName; out is cleared first and stays
// empty when the viewer or the document is not there.
void GetChartCollectionByFilename(const std::string& fileName, TIntf<IPlotwellChartCollection>& out);
