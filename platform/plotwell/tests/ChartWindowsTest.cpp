// The viewer's chart windows, headless: the layer's surfaces hold what a
// display would show.
#include "ChartWindows.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "ChartRenderer.h"
#include "ViewerModel.h"
#include "WinClock.h"
#include "WinGdi.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {

class ChartWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseVirtualClock(true, 1000);
    char pattern[] = "/tmp/chart-windows-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    document = TheViewer().OpenDocument(dir + "/filter.sdf");
    transient = AddChart("Transient Analysis", 1.0);
    ac = AddChart("AC Analysis", -1.0);
  }
  void TearDown() override {
    TheViewer().CloseAll();
    // PLOTWELL_KEEP_OUTPUT keeps the window's PNG for a person to look at.
    if (!std::getenv("PLOTWELL_KEEP_OUTPUT")) std::filesystem::remove_all(dir);
    else std::printf("outputs kept in %s\n", dir.c_str());
    UseVirtualClock(false);
  }

  TViewerChart* AddChart(const std::string& title, double slope) {
    TViewerChart* chart = TheViewer().CreateChart(*document, title, TChartKind::Waveform, 0, false);
    chart->waveforms.push_back(TWaveform{});
    chart->waveforms.back().name = "out";
    for (int i = 0; i < 20; ++i) chart->AddPoint(chart->waveforms.back(), i, 0, slope * i * i, 0);
    return chart;
  }
  void AddPoint(TViewerChart* chart, double x, double y) {
    chart->AddPoint(chart->waveforms.back(), x, 0, y, 0);
    ++chart->revision;
  }

  static HWND Find(const char* caption) { return FindWindowA(kChartWindowClass, caption); }

  // True when the window's client area shows the chart's picture pixel for pixel.
  static ::testing::AssertionResult ShowsPicture(HWND window, const TViewerChart& chart) {
    const RasterImage picture = RenderChart(chart);
    RECT client;
    GetClientRect(window, &client);
    if (client.right != picture.Width() || client.bottom != picture.Height())
      return ::testing::AssertionFailure() << "client " << client.right << " x " << client.bottom << ", picture "
                                           << picture.Width() << " x " << picture.Height();
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(0), from = GetDC(window);
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, client.right, client.bottom, from, 0, 0, SRCCOPY);
    ReleaseDC(window, from);
    size_t differ = 0;
    const uint8_t* shown = static_cast<const uint8_t*>(bits);
    const uint8_t* rgb = picture.Pixels().data();
    for (int i = 0; i < client.right * client.bottom; ++i, shown += 4, rgb += 3)
      differ += shown[0] != rgb[2] || shown[1] != rgb[1] || shown[2] != rgb[0];
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(copy);
    if (differ) return ::testing::AssertionFailure() << differ << " pixels differ from the chart's picture";
    return ::testing::AssertionSuccess();
  }

  std::string dir;
  TViewerWindow* document = nullptr;
  TViewerChart* transient = nullptr;
  TViewerChart* ac = nullptr;
};

TEST_F(ChartWindowsTest, HeadlessThereIsNoWindow) {
  TChartWindows windows;
  windows.Update(true);
  EXPECT_EQ(windows.OpenCount(), 0);
  EXPECT_EQ(Find(nullptr), 0u);
}

TEST_F(ChartWindowsTest, EachChartHasAWindowThatShowsItsPicture) {
  TChartWindows windows;
  windows.Show();
  windows.Update(true);
  EXPECT_EQ(windows.OpenCount(), 2);
  HWND first = Find("Transient Analysis - filter.sdf"), second = Find("AC Analysis - filter.sdf");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_TRUE(ShowsPicture(first, *transient));
  EXPECT_TRUE(ShowsPicture(second, *ac));
  // Cascaded, so that every caption (and its close button) stays in sight.
  RECT a, b;
  GetWindowRect(first, &a);
  GetWindowRect(second, &b);
  EXPECT_GT(b.left, a.left);
  EXPECT_GT(b.top, a.top);
  const std::string path = dir + "/shown.png";
  EXPECT_TRUE(WriteWindowPng(first, path.c_str()));
}

TEST_F(ChartWindowsTest, WhilePointsArriveTheWindowIsRepaintedAtMostFiveTimesASecond) {
  TChartWindows windows;
  windows.Show();
  windows.Update(true);
  HWND window = Find("Transient Analysis - filter.sdf");
  AddPoint(transient, 20, 800);
  windows.Update(false);
  EXPECT_FALSE(ShowsPicture(window, *transient)) << "repainted 0 ms after the last update";
  AdvanceVirtualClock(199);
  windows.Update(false);
  EXPECT_FALSE(ShowsPicture(window, *transient)) << "repainted 199 ms after the last update";
  AdvanceVirtualClock(1);
  windows.Update(false);
  EXPECT_TRUE(ShowsPicture(window, *transient));
  // However soon: an update asked for now (the data are complete) paints.
  AddPoint(transient, 21, 900);
  windows.Update(true);
  EXPECT_TRUE(ShowsPicture(window, *transient));
  // The picture drawn for the PNG is not shown once the chart has moved on.
  TheViewer().WriteOutputs(*document);
  AddPoint(transient, 22, 1000);
  windows.Update(true);
  EXPECT_TRUE(ShowsPicture(window, *transient));
}

TEST_F(ChartWindowsTest, ClosedWindowStaysClosedAndAClosedDocumentTakesTheRest) {
  TChartWindows windows;
  windows.Show();
  windows.Update(true);
  HWND first = Find("Transient Analysis - filter.sdf"), second = Find("AC Analysis - filter.sdf");
  SendMessageA(first, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(first));
  AddPoint(transient, 20, 500);
  windows.Update(true);
  EXPECT_EQ(windows.OpenCount(), 1);
  EXPECT_EQ(Find("Transient Analysis - filter.sdf"), 0u) << "a window the user closed came back";
  TheViewer().CloseDocument(document->documentPath);
  windows.Update(true);
  EXPECT_EQ(windows.OpenCount(), 0);
  EXPECT_FALSE(IsWindow(second));
}

}  // namespace

// A run's progress follows every caption while it goes, and goes with it.
TEST_F(ChartWindowsTest, ProgressFollowsTheCaptionsUntilItIsCleared) {
  TChartWindows windows;
  windows.Show();
  windows.Update(true);
  windows.SetProgress("Transient Analysis 42% (1.3 s)");
  windows.Update(true);
  EXPECT_NE(Find("Transient Analysis - filter.sdf - Transient Analysis 42% (1.3 s)"), 0u);
  EXPECT_NE(Find("AC Analysis - filter.sdf - Transient Analysis 42% (1.3 s)"), 0u);
  EXPECT_EQ(Find("Transient Analysis - filter.sdf"), 0u);
  windows.SetProgress("");
  windows.Update(true);
  EXPECT_NE(Find("Transient Analysis - filter.sdf"), 0u);
  EXPECT_NE(Find("AC Analysis - filter.sdf"), 0u);
}
