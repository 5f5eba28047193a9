// The waveform, magnetic and storage code models through the whole road:
// the oscillators and the one-shot in transient, the winding on its core in
// AC, the ramped capacitor and the meters.
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"

namespace {
template <class Base>
class TListedRun : public Base {
protected:
  std::string Listing() const {
    std::ifstream in(fs::path(this->Netlist).replace_extension(".sim"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};
using WaveTranRun = TListedRun<TNamedRun<"cmodel2-tran", "Transient">>;
using WaveOpRun = TListedRun<TNamedRun<"cmodel2-op", "Operating_Point">>;
using WaveAcRun = TNamedRun<"cmodel2-ac", "AC_Analysis">;

// The time at which the column first crosses the level, linear between the
// two points around it.
double Crossing(const TTable& chart, const std::string& column, double level, double after = 0.0) {
  std::vector<double> time = chart.Values("time (s)"), v = chart.Values(column);
  for (std::size_t i = 1; i < time.size(); ++i)
    if (time[i - 1] >= after && (v[i - 1] - level) * (v[i] - level) <= 0.0 && v[i] != v[i - 1])
      return time[i - 1] + (level - v[i - 1]) * (time[i] - time[i - 1]) / (v[i] - v[i - 1]);
  ADD_FAILURE() << "no crossing of " << level;
  return NAN;
}

bool HasPoint(const std::vector<double>& time, double t) {
  for (double p : time)
    if (std::fabs(p - t) < 1e-15) return true;
  return false;
}
}  // namespace

TEST_F(WaveTranRun, SineRunsAtTheLookedUpFrequency) {
  ASSERT_EQ(Run("* sine\nv1 c 0 0.5\na1 c out s\n.model s sine(cntl_array=[0 1] freq_array=[1000 2000])\n"
                ".tran 1u 1m\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> time = chart.Values("time (s)"), out = chart.Values("out");
  ASSERT_GT(time.size(), 100u);
  for (std::size_t i = 0; i < time.size(); ++i)
    ASSERT_NEAR(out[i], std::sin(2 * 1500 * time[i] * 3.141592654), 1e-9) << "t = " << time[i];
  EXPECT_NEAR(std::sin(2 * 1500 * 1e-4 * 3.141592654), 0.80901699, 1e-8);
}

TEST_F(WaveOpRun, OscillatorsStartFromTheirRestLevels) {
  const struct {
    const char* model;
    double out;
  } cases[] = {
      {"sine(cntl_array=[0 1] freq_array=[1000 2000])", 0.0},
      {"sine(cntl_array=[0 1] freq_array=[1000 2000] out_low=1 out_high=3)", 2.0},
      {"square(cntl_array=[0 1] freq_array=[1000 1000] out_low=0.5)", 0.5},
      {"triangle(cntl_array=[0 1] freq_array=[1000 1000] out_low=-2)", -2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Run(std::string("* op\nv1 c 0 0.5\na1 c out s\n.model s ") + c.model + "\n.op\n.end\n"), rsSuccess)
        << ErrorFile();
    EXPECT_EQ(Chart().At(0, "out"), c.out);
  }
}

TEST_F(WaveTranRun, SquareLandsOnEveryCorner) {
  ASSERT_EQ(Run("* square\nv1 c 0 0\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[1000 1000])\n.tran 10u "
                "1.5m\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> time = chart.Values("time (s)"), out = chart.Values("out");
  for (double t : {0.5e-3, 0.5e-3 + 1e-9, 1e-3, 1e-3 + 1e-9}) EXPECT_TRUE(HasPoint(time, t)) << t;
  for (std::size_t i = 0; i < time.size() && time[i] <= 0.5e-3; ++i) ASSERT_EQ(out[i], -1.0) << time[i];
  EXPECT_NEAR(Crossing(chart, "out", 0.0), 0.5000005e-3, 1e-12);
  EXPECT_NEAR(Crossing(chart, "out", 0.0, 0.75e-3), 1.0000005e-3, 1e-12);
}

TEST_F(WaveTranRun, PairsSquareIsTheSquareOfItsPairs) {
  const char* decks[] = {
      "v1 c 0 0.5\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[1000 2000])\n",
      "v1 c 0 0.5\na1 c out s\n.model s square(cntl_freq_array=[0 1000 1 2000])\n",
      // A fifth element is not read; the slots left out hold their own
      // meaning's defaults.
      "v1 c 0 0.5\na1 c out s\n.model s square(cntl_freq_array=[0 1000 1 2000 7] out_high=1)\n",
  };
  std::vector<std::vector<double>> waves;
  for (const char* deck : decks) {
    SCOPED_TRACE(deck);
    ASSERT_EQ(Run(std::string("* square\n") + deck + ".tran 10u 1.5m\n.end\n"), rsSuccess) << ErrorFile();
    TTable chart = Chart();
    std::vector<double> wave = chart.Values("time (s)"), out = chart.Values("out");
    wave.insert(wave.end(), out.begin(), out.end());
    waves.push_back(wave);
    EXPECT_NEAR(Crossing(chart, "out", 0.0), 1.0 / 3000 + 0.5e-9, 1e-12);
  }
  EXPECT_EQ(waves[1], waves[0]);
  EXPECT_EQ(waves[2], waves[0]);
}

TEST_F(WaveTranRun, TriangleRisesForItsDutyCycle) {
  const struct {
    const char* cards;
    double time, out;
  } cases[] = {
      // A quarter period up, three quarters down.
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[1000 1000] duty_cycle=0.25)\n", 0.125e-3,
       0.0},
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[1000 1000] duty_cycle=0.25)\n", 0.25e-3,
       1.0},
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[1000 1000] duty_cycle=0.25)\n", 0.625e-3,
       0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run(std::string("* wave\n") + c.cards + ".tran 1u 1m\n.end\n"), rsSuccess) << ErrorFile();
    TTable chart = Chart();
    std::vector<double> time = chart.Values("time (s)"), out = chart.Values("out");
    std::size_t i = 1;
    while (i < time.size() && time[i] < c.time) ++i;
    ASSERT_LT(i, time.size());
    EXPECT_NEAR(out[i - 1] + (out[i] - out[i - 1]) * (c.time - time[i - 1]) / (time[i] - time[i - 1]), c.out, 1e-6)
        << "t = " << c.time;
  }
}

// The clock crosses 0.5 V at 1 us and again, rising, at 5 us after falling
// below it; the pulse begins 1 ns after the first point past each crossing.
TEST_F(WaveTranRun, OneshotFiresOnceForEachRisingCrossing) {
  const char* kClock = "v1 k 0 pwl(0 0 2u 1 3u 1 4u 0 6u 1)\n";
  const char* kModel = ".model o oneshot(cntl_array=[0 1] pw_array=[1u 1u])\n.tran 10n 8u\n.end\n";
  ASSERT_EQ(Run(std::string("* oneshot\n") + kClock + "a1 k null null out o\n" + kModel), rsSuccess) << ErrorFile();
  TTable chart = Chart();
  const double rise = Crossing(chart, "out", 0.5), fall = Crossing(chart, "out", 0.5, rise + 1e-9);
  EXPECT_GT(rise, 1.0e-6 + 0.5e-9);
  EXPECT_LT(rise, 1.0e-6 + 30e-9);
  // Rise 1 ns, width 1 us, fall delay 1 ns: the half-level points 1.002 us apart.
  EXPECT_NEAR(fall - rise, 1.002e-6, 1e-12);
  const double again = Crossing(chart, "out", 0.5, fall + 1e-9);
  EXPECT_GT(again, 5.0e-6);
  EXPECT_LT(again, 5.0e-6 + 30e-9);
  // Held low while clear is above the trigger level.
  ASSERT_EQ(Run(std::string("* oneshot\n") + kClock + "v2 r 0 1\na1 k null r out o\n" + kModel), rsSuccess)
      << ErrorFile();
  for (double v : Chart().Values("out")) ASSERT_EQ(v, 0.0);
}

TEST_F(WaveTranRun, LookupsBelowZeroTakeTheFloorWithAWarning) {
  const struct {
    const char* cards;
    const char* warning;
  } cases[] = {
      {"v1 c 0 -1\na1 c out s\n.model s sine(cntl_array=[0 1] freq_array=[1000 2000])\n",
       "WARNING: Extrapolated minimum SINE frequency set to 1e-16"},
      // Extrapolated above the table, and a zero the array's limit allows.
      {"v1 c 0 3\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[2000 1000])\n",
       "WARNING: Extrapolated minimum SQUARE frequency set to 1e-16"},
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[0 1000])\n",
       "WARNING: Extrapolated minimum TRIANGLE frequency set to 1e-16 Hz"},
      {"v1 k 0 pwl(0 0 2u 1)\nv2 c 0 3\na1 k c null out o\n.model o oneshot(cntl_array=[0 1] pw_array=[2u 1u])\n",
       "WARNING: Extrapolated ONESHOT Pulse-Width Limited to zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run(std::string("* floor\n") + c.cards + ".tran 10n 5u\n.end\n"), rsWarnings) << ErrorFile();
    EXPECT_NE(Listing().find(c.warning), std::string::npos) << Listing();
    for (double v : Chart().Values("out")) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST_F(WaveTranRun, ZeroEdgesAreRaisedToOnePicosecond) {
  ASSERT_EQ(Run("* square\nv1 c 0 0\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[1000 1000] rise_time=0 "
                "fall_time=0)\n.tran 10u 1.5m\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  for (double v : chart.Values("out")) ASSERT_TRUE(std::isfinite(v));
  EXPECT_TRUE(HasPoint(chart.Values("time (s)"), 0.5e-3 + 1e-12));
  EXPECT_NEAR(Crossing(chart, "out", 0.0), 0.5e-3 + 0.5e-12, 1e-13);
}

TEST_F(WaveOpRun, OscillatorTablesOfDifferentSizesAreRefused) {
  ASSERT_EQ(Run("* sizes\nv1 c 0 0\na1 c out s\n.model s sine(cntl_array=[0 1 2] freq_array=[1 2])\n.op\n.end\n"),
            rsErrors);
  EXPECT_NE(ErrorFile().find("ERROR: Size of SINE control array different than frequency array"), std::string::npos)
      << ErrorFile();
  EXPECT_EQ(Chart().At(0, "out"), 0.0);
}
