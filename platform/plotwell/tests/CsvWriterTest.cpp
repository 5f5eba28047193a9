// A chart's CSV text: every value in its shortest form that reads back to the
// same double, the widest forms included, complex values as two cells and
// the cells of a shorter waveform left empty.
#include "CsvWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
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

}  // namespace
