// Lossless and lossy lines through the whole road: matched lines whose
// AC response is the delay's phase and whose transient response is the
// source's wave arriving one delay later, and the lines the engine refuses.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "WholeRunFixture.h"

namespace {

using AcLineRun = TNamedRun<"line-ac-run", "AC_Analysis">;
using TranLineRun = TNamedRun<"line-tran-run", "Transient">;
using RefusedLineRun = TNamedRun<"line-refused-run", "Transient">;

// Each line between 50 ohm from the source and a 50 ohm load.
const char* const kLossless = "t1 in 0 out 0 z0=50 td=1n\n";
const char* const kLossyLc = "o1 in 0 out 0 lc\n.model lc ltra l=250n c=100p len=1\n";

std::string Matched(const char* line, const char* source) {
  return std::string("matched line\nv1 src 0 ") + source + "\nr1 src in 50\n" + line + "r2 out 0 50\n";
}

// The waveform's value at t, by linear interpolation between its points.
double ValueAt(const std::vector<double>& time, const std::vector<double>& v, double t) {
  for (std::size_t i = 1; i < time.size(); ++i)
    if (time[i] >= t) return v[i - 1] + (v[i] - v[i - 1]) * (t - time[i - 1]) / (time[i] - time[i - 1]);
  return NAN;
}
}  // namespace

TEST_F(AcLineRun, MatchedLinesShiftTheWaveByTheirDelay) {
  struct TCase {
    const char* line;
    double frequency;  // a quarter period is the delay
  } cases[] = {{kLossless, 250e6}, {kLossyLc, 50e6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    char card[64];
    std::snprintf(card, sizeof card, ".ac lin 1 %g %g\n.end\n", c.frequency, c.frequency);
    ASSERT_EQ(Run(Matched(c.line, "dc 0 ac 1") + card), 14) << ErrorFile();
    TTable chart = Chart();
    std::vector<std::complex<double>> in = Complex(chart, "in"), out = Complex(chart, "out");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LE(std::abs(in[0] - std::complex<double>(0.5, 0.0)), 1e-9);
    EXPECT_LE(std::abs(out[0] - std::complex<double>(0.0, -0.5)), 1e-9);
  }
}

TEST_F(AcLineRun, RcLineDividesAtDcAndLagsInAc) {
  const std::string deck =
      "rc line\nv1 in 0 dc 1 ac 1\no1 in 0 out 0 rc\n.model rc ltra r=100 c=1p len=1\nr2 out 0 100\n";
  ASSERT_EQ(Run(deck + ".ac lin 1 1meg 1meg\n.end\n"), 14) << ErrorFile();
  std::vector<std::complex<double>> out = Complex(Chart(), "out");
  ASSERT_EQ(out.size(), 1u);
  const std::complex<double> expected(0.49999998, -1.0471975e-4);
  EXPECT_LE(std::abs(out[0] - expected), 1e-7 * std::abs(expected)) << out[0];
}

TEST_F(TranLineRun, MatchedLinesDeliverThePulseOneDelayLater) {
  struct TCase {
    const char* line;
    double td;
  } cases[] = {{kLossless, 1e-9}, {kLossyLc, 5e-9}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Run(Matched(c.line, "pulse(0 1 0 1n 1n 10n 20n)") + ".tran 10p " + std::to_string((c.td + 14e-9) * 1e9) +
                  "n\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    std::vector<double> t = chart.Values("time (s)"), out = chart.Values("out");
    ASSERT_GT(t.size(), 10u);
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] < c.td) {
        ASSERT_NEAR(out[i], 0.0, 1e-6) << t[i];
      } else if (t[i] >= c.td + 1.1e-9 && t[i] <= c.td + 9e-9) {
        ASSERT_NEAR(out[i], 0.5, 1e-6) << t[i];
      }
    }
    EXPECT_NEAR(ValueAt(t, out, c.td + 0.5e-9), 0.25, 1e-6);
  }
}

TEST_F(TranLineRun, RampCornersReachTheFarEndAsTimePoints) {
  // A matched line's far end is half the source one delay earlier: where
  // the ramp starts or stops there, a point must sit, or the corner is read
  // between points. The corners fall where no source breakpoint lies.
  struct TCorner {
    double time, out;
  };
  struct TCase {
    const char* line;
    const char* source;
    std::vector<TCorner> corners;
  } cases[] = {
      {"t1 in 0 out 0 z0=50 td=2.5n\n", "pwl(0 0 1n 0 3n 1 20n 1)", {{3.5e-9, 0.0}, {5.5e-9, 0.5}}},
      {"t1 in 0 out 0 z0=50 td=2.5n\n",
       "pulse(0 1 0.5n 2n 2n 3n 20n)",
       {{3e-9, 0.0}, {5e-9, 0.5}, {8e-9, 0.5}, {10e-9, 0.0}}},
      // The lossy line lets through only bends whose three waves spread by
      // 50 times the tolerance of their level: the start from 0 does.
      {kLossyLc, "pwl(0 0 1n 0 3n 1 20n 1)", {{6e-9, 0.0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + c.source);
    ASSERT_EQ(Run(Matched(c.line, c.source) + ".tran 0.1n 12n\n.end\n"), 14) << ErrorFile();
    TTable chart = Chart();
    std::vector<double> t = chart.Values("time (s)"), out = chart.Values("out");
    for (const TCorner& corner : c.corners) {
      auto at = std::find_if(t.begin(), t.end(), [&](double x) { return std::fabs(x - corner.time) <= 1e-12; });
      ASSERT_NE(at, t.end()) << "no point at " << corner.time;
      EXPECT_NEAR(out[at - t.begin()], corner.out, 1e-9) << corner.time;
    }
  }
}

TEST_F(TranLineRun, BendsThatArriveWithinAStepCostNoBreakpoint) {
  // A 1 ps line under 10 ps steps: the peak's arrival is behind the run by
  // the time the bend is seen, and there is nothing left to land on.
  ASSERT_EQ(Run(Matched("t1 in 0 out 0 z0=50 td=1p\n", "pwl(0 0 1n 0 3n 1 5n 0 20n 0)") + ".tran 0.1n 10n\n.end\n"), 14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), out = chart.Values("out");
  EXPECT_NEAR(ValueAt(t, out, 2e-9 + 1e-12), 0.25, 1e-6);
  EXPECT_NEAR(t.back(), 10e-9, 1e-12);
}

TEST_F(TranLineRun, NoStepOfAnLcLineExceedsItsDelay) {
  ASSERT_EQ(Run(Matched(kLossyLc, "pulse(0 1 0 1n 1n 10n 20n)") + ".tran 10n 1u\n.end\n"), 14) << ErrorFile();
  std::vector<double> t = Chart().Values("time (s)");
  ASSERT_GT(t.size(), 200u);
  for (std::size_t i = 1; i < t.size(); ++i) ASSERT_LE(t[i] - t[i - 1], 5e-9 * (1 + 1e-12)) << t[i];
}

TEST_F(TranLineRun, LongRlcLineSettlesToItsDcDivider) {
  // beta = 2e8 /s: past 3.5 us the Bessel products alone would overflow. The
  // convolution's cost grows with the square of the steps, so the run ends
  // soon after that.
  ASSERT_EQ(Run("rlc line\nv1 src 0 pulse(0 1 0 1n 1n 1 2)\nr1 src in 50\no1 in 0 out 0 rlc\n"
                ".model rlc ltra r=100 l=250n c=100p len=1\nr2 out 0 50\n.tran 100n 5u\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), out = chart.Values("out");
  ASSERT_GT(t.size(), 100u);
  for (std::size_t i = 0; i < t.size(); ++i) ASSERT_TRUE(std::isfinite(out[i])) << t[i];
  EXPECT_NEAR(t.back(), 5e-6, 1e-12);
  // Any fixed error in h2's integral would drift the level with sqrt(t): a
  // run a quarter as long sees half the drift, so the bound is tighter.
  EXPECT_NEAR(out.back(), 0.25, 2e-4);
}

TEST_F(RefusedLineRun, LinesWithoutTheirDefiningValuesAreRefusedByName) {
  ListenToPanel();
  struct TCase {
    const char* cards;
    const char* message;
  } cases[] = {
      {"o1 1 0 2 0 m\n.model m ltra r=1 l=1n c=1p\n", "m: lossy line length must be given"},
      {"o1 1 0 2 0 m\n.model m ltra r=1 l=1n c=1p len=0\n", "m: lossy line length must be given"},
      {"o1 1 0 2 0 m\n.model m ltra r=1 l=1n len=1\n", "m: RL line not supported yet"},
      {"o1 1 0 2 0 m\n.model m ltra g=1 c=1p len=1\n", "m: Nonzero G (except RG) line not supported yet"},
      {"o1 1 0 2 0 m\n.model m ltra l=1n len=1\n", "m: At least two of R,L,G,C must be specified and nonzero"},
      {"t1 1 0 2 0 td=1n\n", "t1: transmission line z0 must be given"},
      {"t1 1 0 2 0 z0=50 td=0\n", "t1: transmission line delay must be above 0"},
      {"t1 1 0 2 0 z0=50 nl=0.5 f=0\n", "t1: transmission line delay must be above 0"},
      {"t1 1 0 2 0 z0=-50 td=1n\n", "t1: transmission line z0 must be above 0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cards);
    panel.clear();
    EXPECT_NE(Run(std::string("refused line\nv1 1 0 1\nr2 2 0 50\n") + c.cards + ".tran 1n 10n\n.end\n"), 14);
    EXPECT_TRUE(PanelHasText(c.message)) << ::testing::PrintToString(panel);
  }
}

TEST_F(TranLineRun, LinesConductAtDc) {
  // The RC line is its series resistance; the lossless line a wire pair.
  struct TCase {
    const char* line;
    double out;
  } cases[] = {{"o1 in 0 out 0 rc\n.model rc ltra r=100 c=1p len=1\n", 0.5}, {"t1 in 0 out 0 z0=50 td=1n\n", 1.0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Run(std::string("dc line\nv1 in 0 1\n") + c.line + "r2 out 0 100\n.tran 1n 2n\n.end\n"), 14)
        << ErrorFile();
    EXPECT_NEAR(Chart().Values("out").at(0), c.out, 1e-9);
  }
}
