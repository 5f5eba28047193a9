// The chart collection a plug-in gets of a data document: drawing the current
// chart into a DC under its mapping, and fitting that chart's waveforms.
#include "ChartCollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ViewerModel.h"
#include "WinGdi.h"
#include "WinWindowDC.h"

namespace {
constexpr COLORREF kUntouched = RGB(255, 0, 255);

struct TChartCollectionFixture {
  TViewerWindow* window = nullptr;
  TViewerChart* chart = nullptr;
  TChartCollectionFixture() {
    window = TheViewer().OpenDocument("/tmp/chart-collection-probe.sdf");
    chart = TheViewer().CreateChart(*window, "Transient Analysis", TChartKind::Waveform, 0, false);
    chart->waveforms.push_back(TWaveform{});
    chart->waveforms.back().name = "V(out)";
    for (int i = 0; i <= 100; ++i) chart->AddPoint(chart->waveforms.back(), i * 1e-5, 0, std::sin(i * 0.12), 0);
    // A range narrower than the data, as a stored plot set-up may give.
    chart->xAxis.minimum = 0, chart->xAxis.maximum = 2e-4;
  }
  ~TChartCollectionFixture() { TheViewer().CloseAll(); }
};

TEST(ChartCollection, DrawsTheCurrentChartOverTheMappedArea) {
  TChartCollectionFixture f;
  TIntf<IPlotwellChartCollection> charts;
  ASSERT_EQ(NewChartCollection(f.window->id, charts.Put()), S_OK);
  const int w = 400, h = 300;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH fill = CreateSolidBrush(kUntouched);
  const RECT all{0, 0, w, h};
  FillRect(dc, &all, fill);
  // The preview's mapping: the logical area is the client size over 0.7.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, int(std::lround(w / 0.7)), int(std::lround(h / 0.7)), nullptr);
  SetViewportExtEx(dc, w, h, nullptr);
  ASSERT_EQ(charts->Draw(dc), S_OK);
  SetMapMode(dc, MM_TEXT);
  int untouched = 0, dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF p = GetPixel(dc, x, y);
      untouched += p == kUntouched;
      dark += GetRValue(p) + GetGValue(p) + GetBValue(p) < 300;
    }
  EXPECT_EQ(untouched, 0);  // the chart fills the view
  EXPECT_GT(dark, 200);     // axes, labels and the trace are there
  EXPECT_TRUE(WinGdi_WriteBitmapPng(bitmap, "chart_collection_preview.png"));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(fill);
}

TEST(ChartCollection, TheCurrentChartFitsItsWaveformsAndAClosedDocumentAnswersNothing) {
  TChartCollectionFixture f;
  TIntf<IPlotwellChartCollection> charts;
  ASSERT_EQ(NewChartCollection(f.window->id, charts.Put()), S_OK);
  TIntf<IPlotwellChart> current;
  ASSERT_EQ(charts->GetCurrentChart(current.Put()), S_OK);
  const uint64_t revision = f.chart->revision;
  ASSERT_EQ(current->FitWaveforms(), S_OK);
  EXPECT_GE(f.chart->xAxis.minimum, f.chart->xAxis.maximum);  // the viewer's "fit the data"
  EXPECT_GT(f.chart->revision, revision);
  // The active chart is the current one once a second chart is made active.
  TViewerChart* second = TheViewer().CreateChart(*f.window, "AC Analysis", TChartKind::Waveform, 0, false);
  second->xAxis.minimum = 1, second->xAxis.maximum = 2;
  f.window->activeChart = second->id;
  ASSERT_EQ(charts->GetCurrentChart(current.Put()), S_OK);
  ASSERT_EQ(current->FitWaveforms(), S_OK);
  EXPECT_EQ(second->xAxis.maximum, 0);

  TheViewer().CloseAll();
  EXPECT_EQ(current->FitWaveforms(), E_FAIL);
  EXPECT_EQ(charts->GetCurrentChart(current.Put()), E_FAIL);
  EXPECT_FALSE(current);
  const HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(charts->Draw(dc), E_FAIL);
  DeleteDC(dc);
  EXPECT_EQ(NewChartCollection(0, charts.Put()), E_FAIL);
  EXPECT_FALSE(charts);
}
}  // namespace
