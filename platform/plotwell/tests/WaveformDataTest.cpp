// How a chart keeps its points: one x grid for the waveforms that share it,
// a branch for those that leave it, values of 8 bytes (16 when complex).
#include "ViewerModel.h"

#include <gtest/gtest.h>

namespace {

TWaveform& Add(TViewerChart& chart, const char* name, bool isComplex) {
  TWaveform wave;
  wave.name = name;
  wave.isComplex = isComplex;
  chart.waveforms.push_back(std::move(wave));
  return chart.waveforms.back();
}

TEST(WaveformData, ComplexAndRealWaveformsShareOneGrid) {
  TViewerChart chart;
  chart.waveforms.reserve(2);
  TWaveform& real = Add(chart, "mag", false);
  TWaveform& complex = Add(chart, "v", true);
  for (int i = 0; i < 300; ++i) {  // past a block
    chart.AddPoint(real, 10.0 * i, 0, i, 7);
    chart.AddPoint(complex, 10.0 * i, 0, i, -i);
  }
  EXPECT_EQ(real.grid, complex.grid);
  EXPECT_EQ(real.grid->Size(), 300u);
  EXPECT_EQ(real.values.Size(), 300u);  // the imaginary part of a real waveform is not kept
  EXPECT_EQ(complex.values.Size(), 600u);
  EXPECT_EQ(real.Size(), 300u);
  EXPECT_EQ(complex.Size(), 300u);
  const TDataPoint p = complex.Point(257);
  EXPECT_EQ(p.xRe, 2570);
  EXPECT_EQ(p.yRe, 257);
  EXPECT_EQ(p.yIm, -257);
  EXPECT_EQ(real.Im(257), 0);
}

// A sweep: each run's waveforms start on the grid of the last point and
// branch where their steps differ; the waveforms of one run share their
// branch, and the earlier runs keep their x.
TEST(WaveformData, SweepRunsBranchTheGridWhereTheirStepsDiffer) {
  const std::vector<double> steps[] = {{0, 1, 2, 3}, {0, 1, 1.5, 2.5}, {0, 1, 1.5, 2.5}, {0, 0.5}};
  TViewerChart chart;
  chart.waveforms.reserve(8);
  std::vector<std::pair<size_t, size_t>> runs;  // the run's two waveforms
  for (size_t r = 0; r < std::size(steps); ++r) {
    runs.emplace_back(chart.waveforms.size(), chart.waveforms.size() + 1);
    Add(chart, "a", false);
    Add(chart, "b", true);
    for (double x : steps[r])
      for (size_t w : {runs[r].first, runs[r].second}) chart.AddPoint(chart.waveforms[w], x, 0, x * (r + 1), 0);
  }
  auto grid = [&](size_t r) { return chart.waveforms[runs[r].first].grid; };
  for (size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(grid(r), chart.waveforms[runs[r].second].grid);
    for (size_t i = 0; i < steps[r].size(); ++i) {
      EXPECT_EQ(chart.waveforms[runs[r].first].X(i), steps[r][i]);
      EXPECT_EQ(chart.waveforms[runs[r].second].Re(i), steps[r][i] * (r + 1));
    }
  }
  EXPECT_NE(grid(0), grid(1));
  EXPECT_EQ(grid(1), grid(2));  // the same steps again: nothing new kept
  EXPECT_NE(grid(3), grid(2));
  EXPECT_EQ(grid(3)->Size(), 2u);
}

}  // namespace

// Past the viewer's memory budget full blocks go to its temporary file and
// read back exactly, in order and at random; a column given back frees its
// slots for the next.
TEST(WaveformData, ColumnsPastTheMemoryBudgetReadBackEveryValue) {
  constexpr size_t kValues = 3 * 128 * 1024;  // 3 MiB of doubles per column
  for (int round = 0; round < 2; ++round) {
    std::vector<TValueColumn> columns(2);
    for (size_t i = 0; i < kValues; ++i)
      for (size_t c = 0; c < columns.size(); ++c) columns[c].Append(static_cast<double>(i) * (c + 1) + round);
    for (size_t c = 0; c < columns.size(); ++c) {
      ASSERT_EQ(columns[c].Size(), kValues);
      for (size_t i = 0; i < kValues; i += 97) ASSERT_EQ(columns[c][i], static_cast<double>(i) * (c + 1) + round) << i;
      for (size_t i : {kValues - 1, size_t(0), kValues / 2, size_t(5)})
        ASSERT_EQ(columns[c][i], static_cast<double>(i) * (c + 1) + round) << i;
    }
    TValueColumn copy = columns[1];
    EXPECT_EQ(copy[kValues - 3], static_cast<double>(kValues - 3) * 2 + round);
  }
}

// Points that come whole (every waveform, real values) are kept as rows
// for a while: every reader sees each waveform's points in order all along,
// through the rows' block filling and going into the columns, a point that
// is not whole, and a waveform added part way.
TEST(WaveformData, WholePointsReadTheSameWhileKeptAsRows) {
  struct TCase {
    const char* name;
    bool complex[3];  // time, a, b
    int32_t sent[3];  // the order the values come in
  };
  // An AC sweep sends every waveform complex, its frequency too. The engine
  // sends them in the columns' order or not; rows of values in order are
  // filled by a loop of their own.
  const TCase cases[] = {{"real", {false, false, false}, {3, 1, 2}},
                         {"one complex", {false, true, false}, {3, 1, 2}},
                         {"all complex", {true, true, true}, {3, 1, 2}},
                         {"real in order", {false, false, false}, {1, 2, 3}},
                         {"all complex in order", {true, true, true}, {1, 2, 3}},
                         {"one complex in order", {true, false, false}, {1, 2, 3}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TViewerChart chart;
    chart.waveforms.reserve(4);
    const char* names[] = {"time", "a", "b"};
    for (size_t w = 0; w < 3; ++w) Add(chart, names[w], c.complex[w]);
    auto value = [](size_t wave, size_t point) { return wave == 0 ? 1e-3 * point : 10.0 * wave + 0.5 * point; };
    auto imag = [&](size_t wave, size_t point) { return wave == 0 ? 0.0 : -3.0 * wave - 0.25 * point; };
    const int32_t* sent = c.sent;
    std::vector<std::vector<double>> expected(4), expectedIm(4);
    auto check = [&](size_t points) {
      for (size_t w = 0; w < chart.waveforms.size(); ++w) {
        const TWaveform& wave = chart.waveforms[w];
        ASSERT_EQ(wave.Size(), expected[w].size()) << w << " after " << points;
        for (size_t i = 0; i < expected[w].size(); ++i) {
          ASSERT_EQ(wave.Re(i), expected[w][i]) << w << " " << i;
          ASSERT_EQ(wave.Im(i), wave.isComplex ? expectedIm[w][i] : 0) << w << " " << i;
        }
      }
    };
    auto whole = [&](size_t point) {
      double y[3], yIm[3];
      for (int k = 0; k < 3; ++k) {
        const size_t w = static_cast<size_t>(sent[k] - 1);
        y[k] = value(w, point);
        yIm[k] = imag(w, point);
        expected[w].push_back(y[k]);
        expectedIm[w].push_back(yIm[k]);
      }
      chart.AddPoints(1e-3 * point, 0, 3, sent, y, yIm);
    };
    size_t point = 0;
    for (; point < 40; ++point) {  // rows past two blocks of them
      whole(point);
      check(point);
      // The first point puts the waveforms on their grid: the next are whole.
      EXPECT_EQ(chart.wholeRowIndex, point ? point : SIZE_MAX);
    }
    // The last row as it came, each waveform's cells in the waveforms' order.
    std::vector<double> row;
    for (size_t w = 0; w < 3; ++w) {
      row.push_back(expected[w].back());
      if (c.complex[w]) row.push_back(expectedIm[w].back());
    }
    ASSERT_EQ(chart.wholeRowCells, row.size());
    EXPECT_EQ(std::vector<double>(chart.wholeRow, chart.wholeRow + row.size()), row);
    // A waveform that joins while the rows wait has none of them.
    Add(chart, "c", false);
    check(point);
    // One waveform alone: the rows go into the columns first.
    chart.AddPoint(chart.waveforms[1], 1e-3 * point, 0, -1, 5);
    expected[1].push_back(-1);
    expectedIm[1].push_back(5);
    check(point);
    EXPECT_EQ(chart.wholeRowIndex, SIZE_MAX);
    // The joined waveform has its points from its first on.
    for (++point; point < 50; ++point) {
      double y[4], yIm[4];
      const int32_t all[] = {1, 2, 3, 4};
      for (size_t w = 0; w < 4; ++w) {
        y[w] = value(w, point);
        yIm[w] = imag(w, point);
        expected[w].push_back(y[w]);
        expectedIm[w].push_back(yIm[w]);
      }
      chart.AddPoints(1e-3 * point, 0, 4, all, y, yIm);
    }
    check(point);
    EXPECT_EQ(chart.waveforms[3].X(0), 1e-3 * 41);
    EXPECT_EQ(chart.waveforms[3].X(8), chart.waveforms[0].X(48));  // time missed the lone point
  }
}
