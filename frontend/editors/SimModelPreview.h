#pragma once
// What the model preview's painters share: the preview run of a circuit's
// netlist under the front end's one simulation-running flag, fitting the
// run's chart, and the picture of a message in place of a chart.
#include <string>

#include "Graphics.h"
#include "HostCharts.h"
#include "HostServer.h"

// The neutral message: no other message to show.
inline constexpr const char* kNoPreviewAvailable = "No preview available";

class TSimModelPreviewRun {
public:
  ~TSimModelPreviewRun();
  // Drops the chart collection and has the host close the SimData document.
  void Release();
  // Runs the netlist; true with the SimData document kept open and its
  // charts fetched, else false with message saying why.
  bool Run(const std::string& netlist, std::string& message);
  IServerDocument* SimDataDocument() const { return simData_.Get(); }
  IPlotwellChartCollection* ChartCollection() const { return charts_.Get(); }
  // Has the chart collection's current chart fit its waveforms.
  void FitWaveforms();

private:
  TIntf<IServerDocument> simData_;
  TIntf<IPlotwellChartCollection> charts_;
};

// The text a preview shows instead of a chart: the message, or
// "Simulating..." while there is no chart and no message; empty for the chart.
std::string PreviewText(const std::string& message, bool hasCharts);
// Fills r with the window colour and writes text centred, above a second line
// "No preview available" unless text is that.
void PaintPreviewMessage(TCanvas& canvas, const TRect& r, const std::string& text);
// The chart collection draws over r with the logical extent (width / scale,
// height / scale), each to the nearest whole number.
void PaintPreviewChart(TCanvas& canvas, const TRect& r, IPlotwellChartCollection* charts, double scale);
