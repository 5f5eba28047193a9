// Noise sweeps through the whole road: decks run by the engine library and
// the viewer's densities checked against the thermal and shot noise of the
// circuits worked out by hand.
#include <cmath>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

class NoiseRun : public TWholeRun {
protected:
  NoiseRun() : TWholeRun("noise-run", "Noise_Spectral_Density") {}
};

// Two 1k resistors: the output sees 500 ohm, and half the source voltage.
const char* const kDivider = "divider\nv1 in 0 dc 0 ac 1\nr1 in out 1k\nr2 out 0 1k\n";
// 1 mA forced through a junction diode.
const char* const kDiode = "diode\ni1 0 a dc 1m ac 1\nd1 a 0 dm\n.model dm d is=1e-14\n";

void ExpectAll(const std::vector<double>& values, double expected, double relative) {
  ASSERT_FALSE(values.empty());
  for (double v : values) EXPECT_NEAR(v, expected, relative * expected);
}

}  // namespace

TEST_F(NoiseRun, DividerOutputNoiseIsThermalNoiseOfTheParallelResistance) {
  ASSERT_EQ(Run(std::string(kDivider) + ".noise v(out) v1 dec 10 1 1k\n.end\n"), 14) << ErrorFile();
  TTable chart = Chart();
  const std::vector<double> f = chart.Values("frequency (Hz)");
  ASSERT_EQ(f.size(), 31u);
  for (std::size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], std::pow(10.0, i / 10.0), 1e-9 * f[i]);
  const double out = 4 * kBoltzmann * kTemp * 500.0;
  EXPECT_NEAR(out, 8.2878775e-18, 1e-8 * out);
  ExpectAll(chart.Values("NO(out)"), out, 1e-9);
  // Referred to the input through the gain of one half.
  ExpectAll(chart.Values("NI(out)"), out * 4.0, 1e-9);
}

TEST_F(NoiseRun, DiodeShotNoiseAtItsNode) {
  // The junction current is the one of the operating point's last Newton
  // step, within the iteration's tolerance of the forced 1 mA (some 5e-6 at
  // the default reltol); a tight reltol brings it to the closed form.
  struct TCase {
    const char* Options;
    double Relative;
  } cases[] = {{"", 1e-5}, {".options reltol=1e-6\n", 1e-7}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    ASSERT_EQ(Run(std::string(kDiode) + c.Options + ".noise v(a) i1 dec 1 10 1k\n.end\n"), 14) << ErrorFile();
    TTable chart = Chart();
    ASSERT_EQ(chart.Rows.size(), 3u);
    // 2qI across the small-signal resistance 1/gd, gd = I/vt (plus is and gmin).
    ExpectAll(chart.Values("NO(a)"), 2.1435921e-19, c.Relative);
    // Referred to the input current source: the shot noise current itself.
    ExpectAll(chart.Values("NI(a)"), 2 * kCharge * 1e-3, c.Relative);
  }
}

TEST_F(NoiseRun, SummaryPointsCarryEachDeviceSource) {
  struct TCase {
    std::string Deck;
    std::vector<std::pair<std::string, double>> Columns;  // name, density (nan: not checked)
    std::size_t Points;
  } cases[] = {
      // 31 frequencies, every fifth one a summary point.
      {std::string(kDivider) + ".noise v(out) v1 dec 10 1 1k 5\n",
       {{"r1[i]on", 2 * kBoltzmann * kTemp * 500.0}, {"r2[i]on", 2 * kBoltzmann * kTemp * 500.0}},
       7},
      {std::string(kDiode) + ".options reltol=1e-6\n.noise v(a) i1 dec 1 10 1k 1\n",
       {{"d1[rs]on", 0.0}, {"d1[id]on", 2.1435921e-19}, {"d1[1overf]on", 0.0}, {"d1[total]on", 2.1435921e-19}},
       3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Deck);
    ASSERT_EQ(Run(c.Deck + ".end\n"), 14) << ErrorFile();
    TTable chart = Chart();
    EXPECT_EQ(chart.Rows.size(), c.Points);
    for (const auto& [name, density] : c.Columns) {
      SCOPED_TRACE(name);
      const std::vector<double> values = chart.Values(name);
      ASSERT_EQ(values.size(), c.Points);
      for (double v : values) EXPECT_NEAR(v, density, 1e-7 * density);
    }
  }
  // Without a summary no device column is output.
  ASSERT_EQ(Run(std::string(kDivider) + ".noise v(out) v1 dec 10 1 1k\n.end\n"), 14);
  EXPECT_EQ(Chart().Header, (std::vector<std::string>{"frequency (Hz)", "NI(out)", "NO(out)"}));
}

TEST_F(NoiseRun, FlickerNoiseFallsWithFrequency) {
  // kf * I^af / f through the same transfer as the shot noise.
  ASSERT_EQ(Run("diode\ni1 0 a dc 1m ac 1\nd1 a 0 dm\n.model dm d is=1e-14 kf=1e-12 af=1\n"
                ".noise v(a) i1 dec 1 10 1k 1\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  const std::vector<double> f = chart.Values("frequency (Hz)"), flicker = chart.Values("d1[1overf]on"),
                            shot = chart.Values("d1[id]on"), total = chart.Values("NO(a)");
  ASSERT_EQ(f.size(), 3u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Both sources see the same squared transfer, so their ratio is kf I / (2 q I f).
    EXPECT_NEAR(flicker[i] / shot[i], 1e-12 / (2 * kCharge * f[i]), 1e-9 * flicker[i] / shot[i]);
    EXPECT_NEAR(total[i], flicker[i] + shot[i], 1e-9 * total[i]);
  }
}

TEST_F(NoiseRun, LinearSweepsDivideTheRangeIntoStepsPlusOneIntervals) {
  struct TCase {
    const char* Card;
    std::vector<double> Frequencies;
  } cases[] = {
      {".noise v(out) v1 lin 3 100 200", {100, 125, 150, 175, 200}},
      {".noise v(out) v1 lin 1 100 200", {100, 150, 200}},
      // Start equal to stop: one point, where the increment of 0 never moved on.
      {".noise v(out) v1 lin 4 100 100", {100}},
      {".noise v(out) v1 lin 0 100 200", {100, 200}},
      {".noise v(out) v1 oct 1 100 400", {100, 200, 400}},
      // No step, or fewer, per decade: one per decade, never downwards.
      {".noise v(out) v1 dec -2 10 1k", {10, 100, 1000}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Card);
    ASSERT_EQ(Run(std::string(kDivider) + c.Card + "\n.end\n"), 14) << ErrorFile();
    const std::vector<double> f = Chart().Values("frequency (Hz)");
    ASSERT_EQ(f.size(), c.Frequencies.size());
    for (std::size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], c.Frequencies[i], 1e-9 * c.Frequencies[i]);
  }
}

TEST_F(NoiseRun, InputSourceProblemsEndTheRunWithoutPoints) {
  const char* const decks[] = {
      // Not in the circuit.
      "no source\nv1 in 0 dc 0 ac 1\nr1 in 0 1k\n.noise v(in) vx dec 1 1 10\n.end\n",
      // A voltage or a current source without an AC value.
      "no ac\nv1 in 0 dc 1\nr1 in 0 1k\n.noise v(in) v1 dec 1 1 10\n.end\n",
      "no ac\ni1 0 in dc 1m\nr1 in 0 1k\n.noise v(in) i1 dec 1 1 10\n.end\n",
  };
  for (const char* deck : decks) {
    SCOPED_TRACE(deck);
    EXPECT_EQ(Run(deck), 12);
    EXPECT_TRUE(Chart().Rows.empty());
  }
}

TEST_F(NoiseRun, StopDuringTheSweepEndsItAfterThePresentFrequency) {
  int32_t stopAnswer = -1;
  onPercentUpdate = [&] {
    if (percentUpdates == 10) stopAnswer = Stop();
  };
  // 99 intervals of 1 Hz; every point from the second on reports progress.
  ASSERT_EQ(Run(std::string(kDivider) + ".noise v(out) v1 lin 98 1 100\n.end\n"), 13);
  EXPECT_EQ(stopAnswer, 1);
  const std::vector<double> f = Chart().Values("frequency (Hz)");
  ASSERT_EQ(f.size(), 11u);
  EXPECT_NEAR(f.back(), 11.0, 1e-9);
}
