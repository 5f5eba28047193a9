// Transient runs through the whole road: decks run by the engine library,
// loaded beside the viewer and the front end as the host loads them, and
// the viewer's data checked against the closed forms of the circuits.
#include <cmath>
#include <numbers>

#include "WholeRunFixture.h"
#include "runtime/tests/QueuedHostCommand.h"

namespace {

class TransientRun : public TWholeRun {
protected:
  TransientRun() : TWholeRun("transient-run", "Transient") {}
};

const char* const kTight = ".options reltol=1e-6 abstol=1e-15 vntol=1e-9 chgtol=1e-20";

// Upward and downward zero crossings, linearly interpolated.
std::vector<double> ZeroCrossings(const std::vector<double>& t, const std::vector<double>& v) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < t.size(); ++i)
    if ((v[i - 1] < 0 && v[i] >= 0) || (v[i - 1] > 0 && v[i] <= 0))
      crossings.push_back(t[i - 1] + (t[i] - t[i - 1]) * (-v[i - 1]) / (v[i] - v[i - 1]));
  return crossings;
}
}  // namespace

TEST_F(TransientRun, RcDischargeFollowsTheExponentialWithEitherMethod) {
  for (const char* method : {"trapezoidal", "gear"}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(Run(std::string("rc discharge\nr1 1 0 1k\nc1 1 0 1u\n.ic v(1)=1\n") + kTight + " method=" + method +
                  "\n.tran 1u 5m 0 1u uic\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    std::vector<double> t = chart.Values("time (s)"), v = chart.Values("V(1)");
    ASSERT_GT(t.size(), 5000u);  // the step never exceeds tmax
    EXPECT_EQ(t.front(), 0.0);
    EXPECT_EQ(v.front(), 1.0);
    EXPECT_NEAR(t.back(), 5e-3, 1e-15);
    for (std::size_t i = 0; i < t.size(); ++i) {
      double expected = std::exp(-t[i] / 1e-3);
      ASSERT_NEAR(v[i], expected, 1e-5 * expected) << "t = " << t[i];
    }
    for (std::size_t i = 1; i < t.size(); ++i) ASSERT_GT(t[i], t[i - 1]);
  }
}

TEST_F(TransientRun, PwlCornersAreOutputTimes) {
  // Corners at binary fractions of a second, which the step arithmetic
  // reaches exactly.
  const double corners[] = {0.0009765625, 0.001953125, 0.0029296875};
  const double levels[] = {1.0, -1.0, 0.5};
  ASSERT_EQ(Run("pwl divider\nv1 1 0 pwl(0 0 0.0009765625 1 0.001953125 -1 0.0029296875 0.5)\n"
                "r1 1 2 1k\nr2 2 0 1k\n.tran 0.00006103515625 0.00390625\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), v2 = chart.Values("V(2)");
  for (int k = 0; k < 3; ++k) {
    auto at = std::find(t.begin(), t.end(), corners[k]);
    ASSERT_NE(at, t.end()) << corners[k];
    EXPECT_NEAR(v2[static_cast<std::size_t>(at - t.begin())], levels[k] / 2, 1e-12);
  }
  // Between corners the divider follows the ramp.
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] < corners[0]) {
      ASSERT_NEAR(v2[i], t[i] / corners[0] / 2, 1e-9) << t[i];
    }
}

TEST_F(TransientRun, InductorCurrentsDecayFromTheirInitialConditions) {
  struct TCase {
    const char* what;
    std::string deck;
  } cases[] = {
      {"rl", "rl decay\nr1 1 0 1k\nl1 1 0 1 ic=1m\n"},
      // In series aiding with k = 0.5 the two inductors act as 3 mH.
      {"coupled", "coupled series\nr1 1 0 3\nl1 1 2 1m ic=1m\nl2 2 0 1m ic=1m\nk1 l1 l2 0.5\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(c.deck + kTight + "\n.tran 1u 5m 0 1u uic\n.end\n"), 14) << ErrorFile();
    TTable chart = Chart();
    std::vector<double> t = chart.Values("time (s)"), i = chart.Values("l1#branch");
    ASSERT_GT(t.size(), 5000u);
    // The operating point of uic solves nothing: the first point after it
    // is the first to carry the inductor's current.
    for (std::size_t k = 1; k < t.size(); ++k) {
      double expected = 1e-3 * std::exp(-t[k] / 1e-3);
      ASSERT_NEAR(i[k], expected, 1e-5 * expected) << "t = " << t[k];
    }
  }
}

TEST_F(TransientRun, LcTankKeepsItsPeriodAndAmplitude) {
  ASSERT_EQ(Run(std::string("lc tank\nl1 1 0 1m ic=1m\nc1 1 0 1u\n") + kTight +
                " method=trapezoidal\n.tran 0.5u 2.2m 0 0.5u uic\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), v = chart.Values("V(1)");
  std::vector<double> crossings = ZeroCrossings(t, v);
  ASSERT_GE(crossings.size(), 21u);
  const double period = 2 * std::numbers::pi * std::sqrt(1e-3 * 1e-6);
  EXPECT_NEAR((crossings[20] - crossings[0]) / 10, period, 1e-4 * period);
  // Trapezoidal integration loses no energy: the last swing is as high as
  // the first, I·sqrt(L/C).
  double last = 0;
  for (std::size_t k = 0; k < t.size(); ++k)
    if (t[k] > crossings[18]) last = std::max(last, std::fabs(v[k]));
  EXPECT_NEAR(last, 1e-3 * std::sqrt(1e-3 / 1e-6), 1e-3 * 1e-3 * std::sqrt(1e3));
}

TEST_F(TransientRun, StopDuringTheRunEndsItWithNoLaterPoint) {
  // The host runs a queued stop command while the engine reports progress.
  int32_t stopAnswer = -1;
  onPercentUpdate = [&] {
    if (percentUpdates == 10) stopAnswer = Stop();
  };
  ASSERT_EQ(Run("rc\nv1 1 0 pulse(0 1 0 1u 1u 1m 2m)\nr1 1 2 1k\nc1 2 0 1u\n.tran 1u 10m\n.end\n"), 13);
  EXPECT_EQ(stopAnswer, 1);
  EXPECT_EQ(percentUpdates, 10);
  TTable chart = Chart();
  ASSERT_FALSE(chart.Rows.empty());
  // The point that reported 10 % (of 10 ms, rounded) was the last.
  const double last = chart.Values("time (s)").back();
  EXPECT_GE(last, 0.095 * 10e-3);
  EXPECT_LT(last, 0.105 * 10e-3);
}

TEST_F(TransientRun, QueuedStopLandsInARunWithoutProgressSteps) {
  // A 1 fs maximum step makes no progress step in any time a test has (1 %
  // is 10^13 steps): the host's queued stop must land all the same, once run
  // time has passed.
  TVirtualClockScope clock;
  TQueuedHostCommand stop([this] { Stop(); });
  onStatus = [](const char* text) {
    if (std::string(text) == "Transient Analysis") AdvanceVirtualClock(1000);
  };
  ASSERT_EQ(Run("rc\nv1 1 0 1\nr1 1 2 1k\nc1 2 0 1u\n.tran 1f 1\n.end\n"), 13);
  EXPECT_EQ(stop.Runs, 1);
  EXPECT_EQ(percentUpdates, 0);
  TTable chart = Chart();
  ASSERT_FALSE(chart.Rows.empty());
  EXPECT_LT(chart.Values("time (s)").back(), 1e-12);
}

TEST_F(TransientRun, DiodeWithChargeStorageSettlesAtItsOperatingPoint) {
  // A 1 V step through 1k into a diode with depletion and diffusion charge:
  // the junction lags the step, then settles where the junction law and the
  // resistor meet.
  ASSERT_EQ(Run("diode step\nv1 1 0 pulse(0 1 0 10n 10n 10u 20u)\nr1 1 2 1k\nd1 2 0 dm\n"
                ".model dm d is=1e-14 cjo=10p tt=20n\n.tran 10n 3u\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), v = chart.Values("V(2)"), in = chart.Values("V(1)");
  ASSERT_GT(t.size(), 20u);
  EXPECT_NEAR(t.back(), 3e-6, 1e-15);
  bool lagged = false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] > 1e-8 && t[i] < 3e-8 && v[i] < in[i] - 0.3) lagged = true;
  EXPECT_TRUE(lagged);
  // (1 - v)/1k = 1e-14 (exp(v/vt) - 1) by bisection.
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    double mid = (lo + hi) / 2;
    ((1 - mid) / 1e3 > 1e-14 * (std::exp(mid / 0.0258641864) - 1) + 1e-12 * mid ? lo : hi) = mid;
  }
  EXPECT_NEAR(v.back(), lo, 1e-4);
}

TEST_F(TransientRun, CollapsedStepEndsTheRunAsTimestepTooSmall) {
  // One iteration never confirms convergence: every trial fails, the step
  // shrinks to the minimum, and the last try there fails too.
  ListenToPanel();
  EXPECT_EQ(Run("collapse\nv1 1 0 pulse(0 1 0 1u 1u 1m 2m)\nr1 1 2 1k\nc1 2 0 1u\n.options itl4=1\n"
                ".tran 1u 1m\n.end\n"),
            12);
  EXPECT_TRUE(PanelHasText("doAnalyses: Timestep too small")) << ::testing::PrintToString(panel);
  // Nothing after the operating point reached the viewer.
  EXPECT_EQ(Chart().Values("time (s)"), std::vector<double>{0.0});
}

TEST_F(TransientRun, StopTimeBeforeTheStartEndsTheRunAsTimestepTooSmall) {
  // ".tran 2m 0 1u": the stop time lies before the start, so every step
  // points backwards. With uic no operating point is solved first; a node
  // that nothing holds made each trial fail and the step shrink towards 0
  // from below without ever reaching the minimum.
  ListenToPanel();
  for (const char* circuit :
       {"v1 1 0 1\nr1 1 0 1k\nr2 3 4 1k\n", "v1 1 0 1\nr1 1 0 1k\ni1 2 0 1m\n", "v1 1 0 1\nr1 1 2 1k\nc1 2 0 1u\n"}) {
    SCOPED_TRACE(circuit);
    panel.clear();
    EXPECT_EQ(Run(std::string("backwards\n") + circuit + ".tran 2m 0 1u uic\n.end\n"), 12);
    EXPECT_TRUE(PanelHasText("doAnalyses: Timestep too small")) << ::testing::PrintToString(panel);
  }
}
