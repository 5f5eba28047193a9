/*
 * Runs a circuit's netlist through the simulation engine and paints what comes of it, a chart or a
 * message. A run first drops the former result, takes the shared running flag, opens the .sdf
 * beside the netlist as a SimData document, starts the engine and then fetches the charts by that
 * file's name. The document and the charts stay with the run object until the next run, a Release
 * or its destruction.
 */
#include "SimModelPreview.h"

#include <cmath>
#include <vector>

#include "CharacteristicCircuitRuns.h"
#include "ClientHolder.h"
#include "ParameterList.h"
#include "PlotwellCharts.h"
#include "SimCommands.h"
#include "Simulator.h"
#include "SysUtils.h"
#include "WinGdi.h"

void TSimModelPreviewRun::Release() {
  charts_.Reset();
  if (!simData_) return;
  // Forgotten before the host is asked, so that a failed close is raised once.
  TIntf<IServerDocument> document = std::move(simData_);
  if (auto client = GetClient()) CheckHost(client->CloseDocument(document.Get()), "CloseDocument");
}

TSimModelPreviewRun::~TSimModelPreviewRun() {
  charts_.Reset();
  // Nothing may leave a destructor: a document the host no longer holds is
  // gone either way.
  if (auto client = simData_ ? GetClient() : TIntf<IClient>()) client->CloseDocument(simData_.Get());
}

bool TSimModelPreviewRun::Run(const std::string& netlist, std::string& message) {
  // An earlier result is dropped even when the flag then refuses this run, so old charts never
  // stand beside a new message.
  Release();
  if (RunFlags().IsSimulationRunning) {
    message = "A simulation is running";
    return false;
  }
  // The flag is cleared by a destructor, so an early return or a throw from CheckHost cannot leave
  // later simulations refused.
  struct TRunning {
    TRunning() { RunFlags().IsSimulationRunning = true; }
    ~TRunning() { RunFlags().IsSimulationRunning = false; }
  } running;
  message.clear();
  std::vector<char> block(kEngineBlockSize, 0);
  SetParameterValue(block.data(), block.size(), "NetlistFilename", netlist);
  const std::string sdf = ChangeFileExt(netlist, ".sdf");
  if (auto client = GetClient())
    CheckHost(client->OpenDocument(u"SimData", Utf8ToWide(sdf), false, simData_.Put()), "OpenDocument");
  message = CharacteristicRunError(CallEngineStart(block.data()));
  if (!message.empty()) {
    Release();
    return false;
  }
  GetChartCollectionByFilename(sdf, charts_);
  return true;
}

void TSimModelPreviewRun::FitWaveforms() {
  TIntf<IPlotwellChart> chart;
  if (charts_ && Succeeded(charts_->GetCurrentChart(chart.Put())) && chart) chart->FitWaveforms();
}

std::string PreviewText(const std::string& message, bool hasCharts) {
  return !message.empty() ? message : hasCharts ? std::string() : std::string("Simulating...");
}

void PaintPreviewMessage(TCanvas& canvas, const TRect& r, const std::string& text) {
  canvas.Brush()->SetColor(clWindow);
  canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas.FillRect(r);
  canvas.Font()->SetColor(clWindowText);
  canvas.Brush()->SetStyle(TBrushStyle::bsClear);
  const int w = r.right - r.left, h = r.bottom - r.top, textHeight = canvas.TextHeight(text);
  const bool neutral = text == kNoPreviewAvailable;
  // The two lines stand 6 apart around the middle: with h 100 and text 14 high they start 33 and
  // 53 below r.top, while the neutral line alone starts at 43.
  const int top = r.top + (neutral ? (h - textHeight) / 2 : h / 2 - textHeight - 3);
  canvas.TextOut(r.left + (w - canvas.TextWidth(text)) / 2, top, text);
  if (!neutral)
    canvas.TextOut(r.left + (w - canvas.TextWidth(kNoPreviewAvailable)) / 2, top + textHeight + 6, kNoPreviewAvailable);
}

void PaintPreviewChart(TCanvas& canvas, const TRect& r, IPlotwellChartCollection* charts, double scale) {
  if (!charts) return;
  const HDC dc = canvas.Handle();
  const int saved = SaveDC(dc);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // A smaller window extent enlarges the drawing: with scale 2 a width of 300 becomes 150 logical
  // units spread over 300 device units.
  SetWindowExtEx(dc, int(std::lround(w / scale)), int(std::lround(h / scale)), nullptr);
  SetViewportOrgEx(dc, r.left, r.top, nullptr);
  SetViewportExtEx(dc, w, h, nullptr);
  charts->Draw(dc);
  RestoreDC(dc, saved);
}
