// A chart's CSV text: every value in its shortest form that reads back to the
// same double, the widest forms included, complex values as two cells and
// the cells of a shorter waveform left empty.
#include "CsvWriter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

TWaveform& AddWave(TViewerChart& chart, const char* name, bool isComplex) {
  TWaveform wave;
  wave.name = name;
  wave.isComplex = isComplex;
  chart.waveforms.push_back(std::move(wave));
  return chart.waveforms.back();
}

std::string ShortestText(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string CsvText(const TViewerChart& chart) {
  std::FILE* file = std::tmpfile();
  WriteChartCsv(chart, file);
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

TEST(CsvWriter, RowsHoldTheShortestFormOfEveryValueTheWidestIncluded) {
  const std::vector<double> values = {-2.2250738585072014e-308,
                                      -1.7976931348623157e308,
                                      -4.9406564584124654e-324,
                                      -2.0328790734103208e-20,
                                      0.1,
                                      -0.0,
                                      1e22,
                                      std::numeric_limits<double>::infinity(),
                                      std::nan("")};
  TViewerChart chart;
  chart.xAxis.title = "time";
  chart.xAxis.unit = "s";
  chart.waveforms.reserve(3);
  TWaveform& a = AddWave(chart, "a", false);
  TWaveform& b = AddWave(chart, "b", true);
  TWaveform& c = AddWave(chart, "c", false);
  std::string expected = "time (s),a,b.re,b.im,c\n";
  for (size_t i = 0; i < values.size(); ++i) {
    const double x = -1.2345678901234567e-300 * static_cast<double>(i + 1), v = values[i];
    chart.AddPoint(a, x, 0, v, 0);
    chart.AddPoint(b, x, 0, -v, v);
    chart.AddPoint(c, x, 0, v, 0);
    const std::string s = ShortestText(v), minus = ShortestText(-v);
    expected += ShortestText(x) + "," + s + "," + minus + "," + s + "," + s + "\n";
  }
  EXPECT_EQ(CsvText(chart), expected);
}

TEST(CsvWriter, WaveformsOnTheirOwnGridsLeaveTheCellsOfMissingPointsEmpty) {
  TViewerChart chart;
  chart.waveforms.reserve(2);
  TWaveform& a = AddWave(chart, "a", true);
  TWaveform& b = AddWave(chart, "b", false);
  chart.AddPoint(a, 0, 0, 1.5, -2.5e-300);
  chart.AddPoint(a, 1, 0, 2, 3);
  b.Append(0.5, 0, -1e-310, 0);
  EXPECT_EQ(CsvText(chart), "x:a,a.re,a.im,x:b,b\n0,1.5,-2.5e-300,0.5,-1e-310\n1,2,3,,\n");
}

// A chart of many waveforms has its rows streamed to its file while the
// points come, turned into text on threads of their own: the file a run
// leaves is the one its whole data give, whether the columns held to the end
// (the sweep sent as a waveform, complex values, the values of a point sent
// in another order than the columns) or a waveform left the shared grid part
// way.
TEST(CsvWriter, StreamedWideChartsLeaveTheFileTheirWholeDataGive) {
  struct TCase {
    const char* name;
    bool sweepSent, complexWave;
    int leaveAt;  // the row where the last waveform takes another x; -1 for none
    bool reversed = false;  // the values sent last waveform first (the engine sends its sweep first)
    bool allComplex = false;  // an AC sweep's: the sweep sent complex too
  };
  const TCase cases[] = {{"plain", false, false, -1},           {"sweep", true, false, -1},
                         {"complex", true, true, -1},          {"leaves", true, false, 7},
                         {"reversed", false, false, -1, true}, {"ac", true, true, -1, false, true},
                         {"ac leaves", true, true, 7, false, true}};
  constexpr int kWaves = 80, kRows = 40;
  std::string pattern = (std::filesystem::temp_directory_path() / "csvstream-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerModel viewer;
    TViewerWindow* window = viewer.OpenDocument((folder / (std::string(c.name) + ".sdf")).string());
    TViewerChart* chart = viewer.CreateChart(*window, "Transient Analysis", TChartKind::Waveform, 0, true);
    if (c.sweepSent) AddWave(*chart, "time", c.allComplex);
    for (int n = 0; n < kWaves; ++n)
      AddWave(*chart, ("n" + std::to_string(n)).c_str(), c.allComplex || (c.complexWave && n == 5));
    const int32_t count = static_cast<int32_t>(chart->waveforms.size());
    std::vector<int32_t> waves;
    for (int32_t w = 1; w <= count; ++w) waves.push_back(c.reversed ? count + 1 - w : w);
    std::vector<double> re(static_cast<size_t>(count)), im(static_cast<size_t>(count));
    for (int row = 0; row < kRows; ++row) {
      const double x = 1e-9 * row * (1 + 1e-3 * row);
      for (int32_t k = 0; k < count; ++k) {
        const int32_t w = waves[k] - 1;
        re[k] = c.sweepSent && w == 0 ? x : std::sin(0.3 * row + w) * std::pow(10.0, w % 30 - 15);
        im[k] = c.sweepSent && w == 0 ? 0 : std::cos(0.7 * row - w);
      }
      const bool leaves = row >= c.leaveAt && c.leaveAt >= 0;
      chart->AddPoints(x, 0, leaves ? count - 1 : count, waves.data(), re.data(), im.data());
      if (leaves) chart->AddPoint(chart->waveforms.back(), x * 1.5 + 1e-12, 0, re.back(), 0);
      viewer.PointsAdded(*window, *chart);
    }
    ASSERT_TRUE(viewer.WriteOutputs(*window));
    std::ifstream file(ChartOutputBase(window->documentPath, *chart) + ".csv", std::ios::binary);
    std::ostringstream written;
    written << file.rdbuf();
    const std::string whole = CsvText(*chart);
    EXPECT_EQ(written.str(), whole);
    // Each waveform with its own x column once the last one left the grid.
    EXPECT_EQ(whole.find(":n0,") != std::string::npos, c.leaveAt >= 0);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), kRows + 1);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
