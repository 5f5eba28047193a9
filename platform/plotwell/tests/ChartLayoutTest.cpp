// What a chart shows, decided from its data: the waveforms drawn, the panes
// and their quantities, the operating-point table; and the line rasteriser.
#include "ChartLayout.h"
#include "ChartRenderer.h"
#include "RasterImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

TWaveform Wave(const std::string& name, const std::string& unit, bool hidden, bool isComplex = false) {
  TWaveform wave;
  wave.name = name;
  wave.yUnit = unit;
  wave.hidden = hidden;
  wave.isComplex = isComplex;
  for (double x : {1.0, 10.0, 100.0}) wave.Append(x, 0, name == "time" ? x : 0.5, name == "time" ? 0 : 0.25);
  return wave;
}

std::vector<std::string> Drawn(const TChartLayout& layout) {
  std::vector<std::string> names;
  for (const TWaveform* wave : layout.drawn) names.push_back(wave->name);
  return names;
}

TEST(ChartLayout, DrawsWhatTheDeckAskedForElseItsFirstNodeVoltages) {
  TViewerChart chart;
  chart.waveforms = {Wave("out", "V", false), Wave("in", "V", true), Wave("time", "V", false)};
  TChartLayout asked = LayoutChart(chart);
  EXPECT_EQ(Drawn(asked), std::vector<std::string>{"out"});  // the sweep is never drawn
  EXPECT_EQ(asked.subtitle, "");

  // Nothing asked for: ten nodes, a current, a device value and the sweep.
  chart.waveforms = {Wave("time", "V", true), Wave("v1#branch", "A", true), Wave("m1[gm]", "V", true)};
  for (int n = 1; n <= 10; ++n) chart.waveforms.push_back(Wave("n" + std::to_string(n), "V", true));
  TChartLayout standIn = LayoutChart(chart);
  EXPECT_EQ(Drawn(standIn), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}));
  EXPECT_EQ(standIn.leftToCsv, 2u);
  EXPECT_NE(standIn.subtitle.find("no waveform"), std::string::npos) << standIn.subtitle;
}

TEST(ChartLayout, PanesFollowTheKindOfData) {
  struct TCase {
    const char* what;
    TWaveform wave;
    TAxisScale scale;
    bool fourier;
    std::vector<TQuantity> panes;
    bool logX, logY;
  } cases[] = {
      {"transient", Wave("out", "V", false), TAxisScale::Linear, false, {TQuantity::Value}, false, false},
      {"AC by decades",
       Wave("out", "V", false, true),
       TAxisScale::Decade,
       false,
       {TQuantity::MagnitudeDb, TQuantity::PhaseDegrees},
       true,
       false},
      {"AC linear",
       Wave("out", "V", false, true),
       TAxisScale::Linear,
       false,
       {TQuantity::Magnitude, TQuantity::PhaseDegrees},
       false,
       false},
      {"noise", Wave("NO(out)", "V^2/Hz", false), TAxisScale::Linear, false, {TQuantity::NoiseDensity}, true, true},
      {"Fourier", Wave("out", "V", false, true), TAxisScale::Linear, true, {TQuantity::Magnitude}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TViewerChart chart;
    chart.xAxis.scale = c.scale;
    chart.fourier = c.fourier;
    chart.waveforms = {c.wave};
    const TChartLayout layout = LayoutChart(chart);
    std::vector<TQuantity> panes;
    for (const TPaneLayout& pane : layout.panes) panes.push_back(pane.quantity);
    EXPECT_EQ(panes, c.panes);
    EXPECT_EQ(layout.logX, c.logX);
    EXPECT_EQ(layout.panes.front().logY, c.logY);
  }
  TViewerChart noise;
  noise.waveforms = {Wave("NO(out)", "V^2/Hz", false)};
  EXPECT_EQ(LayoutChart(noise).panes.front().yTitle, "Noise density (V/sqrt(Hz))");
}

TEST(ChartLayout, PhaseIsUnwrappedAndNoiseIsTheRootOfThePower) {
  TWaveform wave;
  wave.isComplex = true;
  // 170, then -170 (a step of 20 degrees past -180), then -90.
  for (double degrees : {-170.0, 170.0, -90.0}) {
    const double r = degrees * std::acos(-1.0) / 180;
    wave.Append(0, 0, std::cos(r), std::sin(r));
  }
  const std::vector<double> phase = QuantityValues(TQuantity::PhaseDegrees, wave);
  ASSERT_EQ(phase.size(), 3u);
  EXPECT_NEAR(phase[0], -170, 1e-9);
  EXPECT_NEAR(phase[1], -190, 1e-9);
  EXPECT_NEAR(phase[2], -90, 1e-9);
  TWaveform noise;
  noise.Append(1, 0, 4e-18, 0);
  noise.Append(2, 0, -1, 0);
  const std::vector<double> density = QuantityValues(TQuantity::NoiseDensity, noise);
  EXPECT_DOUBLE_EQ(density[0], 2e-9);
  EXPECT_TRUE(std::isnan(density[1]));
}

TEST(ChartLayout, OperatingPointTableHoldsEveryValueSentAndIsSizedToItsRows) {
  TViewerChart chart;
  chart.kind = TChartKind::Table;
  chart.title = "Operating Point";
  auto value = [](const std::string& name, const std::string& unit, double v) {
    TWaveform wave;
    wave.name = name;
    wave.yUnit = unit;
    wave.hidden = true;  // asked for or not, the table lists it
    wave.Append(0, 0, v, 0);
    return wave;
  };
  chart.waveforms = {value("d", "V", 5), value("m1[gm]", "V", 5e-4), value("m1[id]", "A", 2.5e-4),
                     value("vdd#branch", "A", -2.5e-4), value("x", "V", 4.75)};
  const TChartLayout layout = LayoutChart(chart);
  ASSERT_EQ(layout.table.size(), 3u);
  EXPECT_EQ(layout.table[0].heading, "Node voltages");
  ASSERT_EQ(layout.table[0].rows.size(), 2u);
  EXPECT_EQ(layout.table[0].rows[1].value, "4.75 V");
  EXPECT_EQ(layout.table[1].heading, "Currents");
  EXPECT_EQ(layout.table[1].rows[0].value, "-250 uA");
  EXPECT_EQ(layout.table[2].heading, "Device values");
  EXPECT_EQ(layout.table[2].rows[0].value, "0.0005");  // no made-up volts for a conductance
  EXPECT_EQ(layout.table[2].rows[1].value, "250 uA");

  const RasterImage five = RenderChart(chart);
  for (int i = 0; i < 10; ++i) chart.waveforms.push_back(value("n" + std::to_string(i), "V", i));
  const RasterImage fifteen = RenderChart(chart);
  EXPECT_LT(five.Width(), 800);
  EXPECT_LT(five.Height(), fifteen.Height());
}

// A name of megabytes (a node of a generated deck) is cut to the room its
// label has: every chart keeps its usual size, and the legend is measured
// once, not once for every character it loses.
TEST(ChartLayout, LabelsOfMegabytesAreCutToTheirRoom) {
  const std::string huge(2'000'000, 'x');
  struct TCase {
    const char* what;
    TChartKind kind;
    std::string title, plotTitle, waveName, unit;
  } cases[] = {
      {"legend", TChartKind::Waveform, "Transient Analysis", "", huge, "V"},
      {"heading", TChartKind::Waveform, "Transient Analysis", huge, "out", "V"},
      {"axis titles", TChartKind::Waveform, "Transient Analysis", "", "out", huge},
      {"table row", TChartKind::Table, "Operating Point", "", huge, "V"},
      {"table heading", TChartKind::Table, "Operating Point", huge, "out", "V"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TViewerChart chart;
    chart.kind = c.kind;
    chart.title = c.title;
    chart.plotTitle = c.plotTitle;
    chart.xAxis.unit = c.unit;
    TWaveform wave = Wave(c.waveName, c.unit, false);
    chart.waveforms = {wave};
    const RasterImage image = RenderChart(chart);
    EXPECT_LE(image.Width(), 1200);
    EXPECT_LE(image.Height(), 800);
  }
}

// A diagonal line of 1.5 px covers pixels in part along its edges: more
// shades than the line's colour and the background.
// A picture of a stopped run's rows draws a bounded sample of them: evenly
// spread, always with the first and the last, every point when they are few.
TEST(ChartLayout, ASampleOfPointsIsBoundedAndKeepsTheEnds) {
  struct Case {
    size_t size, points, count;
  } cases[] = {{0, 10, 0},      {1, 10, 1}, {10, 10, 10}, {11, 10, 6}, {1000000, 1000, 1001}, {1000001, 1000, 1001},
               {5, SIZE_MAX, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " points, " + std::to_string(c.points) + " drawn");
    const TPointSample sample = TPointSample::Of(c.size, c.points);
    ASSERT_EQ(sample.Count(), c.count);
    if (!c.count) continue;
    EXPECT_EQ(sample.At(0), 0u);
    EXPECT_EQ(sample.At(sample.Count() - 1), c.size - 1);
    for (size_t j = 1; j < sample.Count(); ++j) EXPECT_LT(sample.At(j - 1), sample.At(j));
  }
  // The values of a sample are the waveform's at the sampled points.
  TWaveform wave;
  for (int i = 0; i < 100; ++i) wave.Append(i, 0, i * 2.0, 0);
  EXPECT_EQ(QuantityValues(TQuantity::Value, wave, TPointSample::Of(100, 40)),
            (std::vector<double>{0,   6,   12,  18,  24,  30,  36,  42,  48,  54,  60,  66,  72,  78,  84,  90,  96,
                                 102, 108, 114, 120, 126, 132, 138, 144, 150, 156, 162, 168, 174, 180, 186, 192, 198}));
}

TEST(RasterImage, DiagonalPathIsAntiAliased) {
  RasterImage image(40, 40, {255, 255, 255});
  image.StrokePath({{5.0, 5.0}, {35.0, 27.0}}, {0, 0, 0}, 1.5);
  std::set<int> shades;
  int partial = 0;
  for (size_t i = 0; i < image.Pixels().size(); i += 3) {
    const int shade = image.Pixels()[i];
    shades.insert(shade);
    if (shade > 20 && shade < 235) ++partial;
  }
  EXPECT_GT(shades.size(), 10u);
  // Both edges of the 30-pixel run are partly covered.
  EXPECT_GT(partial, 40);
  // Along a row the coverage rises and falls once: no gaps in the line.
  const auto shadeAt = [&](int x, int y) { return image.Pixels()[(static_cast<size_t>(y) * 40 + x) * 3]; };
  int darkest = 255;
  for (int y = 0; y < 40; ++y) darkest = std::min(darkest, static_cast<int>(shadeAt(20, y)));
  EXPECT_LT(darkest, 80);
}

// A path is blended once per pixel however often it passes there, and each
// path of a picture only where it lies: strokes that do not meet give the
// same picture in either order, whatever the one before left behind.
TEST(RasterImage, EachPathBlendsItsOwnPixelsOnce) {
  const std::vector<TPointF> there{{5.0, 5.0}, {35.0, 27.0}}, andBack{{5.0, 5.0}, {35.0, 27.0}, {5.0, 5.0}};
  const std::vector<TPointF> apart{{30.0, 4.0}, {36.0, 12.0}, {31.0, 14.0}};
  RasterImage once(40, 40, {255, 255, 255}), twice(40, 40, {255, 255, 255});
  once.StrokePath(there, {0, 0, 200}, 1.5);
  twice.StrokePath(andBack, {0, 0, 200}, 1.5);
  EXPECT_EQ(once.Pixels(), twice.Pixels());
  RasterImage first(40, 40, {255, 255, 255}), second(40, 40, {255, 255, 255});
  first.StrokePath(there, {200, 0, 0}, 1.5);
  first.StrokePath(apart, {0, 150, 0}, 2);
  second.StrokePath(apart, {0, 150, 0}, 2);
  second.StrokePath(there, {200, 0, 0}, 1.5);
  EXPECT_EQ(first.Pixels(), second.Pixels());
  EXPECT_NE(first.Pixels(), once.Pixels());
}

// Both kinds of room a picture gets, the heap's and a mapping of its own
// (this one nearly a whole large page): every pixel holds the background to
// the last byte, drawing reaches the far corner, and a copy keeps all of it.
TEST(RasterImage, SmallAndChartSizedPicturesHoldEveryPixel) {
  for (const auto& [w, h] : {std::pair{7, 3}, std::pair{1000, 699}}) {
    RasterImage image(w, h, {10, 20, 30});
    ASSERT_EQ(image.Pixels().size(), static_cast<size_t>(w) * h * 3);
    size_t wrong = 0;
    for (size_t i = 0; i < image.Pixels().size(); i += 3)
      wrong += image.Pixels()[i] != 10 || image.Pixels()[i + 1] != 20 || image.Pixels()[i + 2] != 30;
    EXPECT_EQ(wrong, 0u) << w << "x" << h;
    image.Plot(w - 1, h - 1, {200, 100, 50});
    const RasterImage copy = image;
    EXPECT_EQ(copy.Pixels(), image.Pixels());
    EXPECT_EQ(copy.Pixels().back(), 50);
    EXPECT_EQ(copy.Pixels()[copy.Pixels().size() - 3], 200);
  }
}

}  // namespace
