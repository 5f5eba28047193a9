// AC sweeps through the whole road: decks run by the engine library, loaded
// beside the viewer and the front end as the host loads them, and the
// viewer's complex data checked against the closed forms of the circuits.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

using AcRun = TNamedRun<"ac-run", "AC_Analysis">;

std::complex<double> RcResponse(double f) { return 1.0 / std::complex<double>(1.0, 2 * kPi * f * 1e-3); }
}  // namespace

TEST_F(AcRun, RcLowPassByDecadesFollowsTheClosedForm) {
  ASSERT_EQ(Run(std::string(kRcLowPass) + ".ac dec 10 10 10k\n.end\n"), 14) << ErrorFile();
  TTable chart = Chart();
  std::vector<double> f = chart.Values("frequency (Hz)");
  std::vector<std::complex<double>> v = Complex(chart, "V(2)");
  ASSERT_EQ(f.size(), 31u);
  ASSERT_EQ(v.size(), 31u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_NEAR(f[i], 10 * std::pow(10.0, i / 10.0), 1e-9 * f[i]) << i;
    const std::complex<double> expected = RcResponse(f[i]);
    EXPECT_LE(std::abs(v[i] - expected), 1e-9 * std::abs(expected)) << "f = " << f[i];
  }
  // The source node carries the excitation itself.
  for (const std::complex<double>& in : Complex(chart, "V(1)")) EXPECT_EQ(in, std::complex<double>(1.0, 0.0));
}

TEST_F(AcRun, OnePointLinearSweepAtTheCornerGivesHalfMinusHalfJ) {
  ASSERT_EQ(Run(std::string(kRcLowPass) + ".ac lin 1 159.1549431 159.1549431\n.end\n"), 14) << ErrorFile();
  TTable chart = Chart();
  std::vector<std::complex<double>> v = Complex(chart, "V(2)");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NEAR(v[0].real(), 0.5, 1e-7);
  EXPECT_NEAR(v[0].imag(), -0.5, 1e-7);
}

TEST_F(AcRun, SweepPointsOfEachStepType) {
  struct TCase {
    const char* card;
    std::vector<double> frequencies;
  } cases[] = {
      // A single linear step is the start alone; it never steps on.
      {".ac lin 1 100 200", {100}},
      {".ac lin 2 100 200", {100, 200}},
      {".ac lin 5 100 200", {100, 125, 150, 175, 200}},
      {".ac dec 1 100 100", {100}},
      // The last factor lands on the stop frequency within the tolerance.
      {".ac oct 2 100 400", {100, 100 * std::sqrt(2.0), 200, 200 * std::sqrt(2.0), 400}},
      {".ac dec 2 1 100", {1, std::sqrt(10.0), 10, 10 * std::sqrt(10.0), 100}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.card);
    ASSERT_EQ(Run(std::string(kRcLowPass) + c.card + "\n.end\n"), 14) << ErrorFile();
    TTable chart = Chart();
    std::vector<double> f = chart.Values("frequency (Hz)");
    std::vector<std::complex<double>> v = Complex(chart, "V(2)");
    ASSERT_EQ(f.size(), c.frequencies.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_NEAR(f[i], c.frequencies[i], 1e-9 * c.frequencies[i]);
      EXPECT_LE(std::abs(v[i] - RcResponse(f[i])), 1e-9 * std::abs(RcResponse(f[i])));
    }
  }
}

TEST_F(AcRun, SeriesRlcAtResonance) {
  // 10 ohm, 1 mH, 1 uF: at resonance the loop current is 1/R in phase with
  // the source, and the capacitor holds Q = sqrt(L/C)/R times the source,
  // lagging by 90 degrees.
  const double f0 = 1 / (2 * kPi * std::sqrt(1e-3 * 1e-6));
  char card[64];
  std::snprintf(card, sizeof card, ".ac lin 1 %.17g %.17g\n", f0, f0);
  ASSERT_EQ(Run(std::string("series rlc\nv1 1 0 ac 1\nr1 1 2 10\nl1 2 3 1m\nc1 3 0 1u\n") + card + ".end\n"), 14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<std::complex<double>> vc = Complex(chart, "V(3)"), current = Complex(chart, "l1#branch");
  ASSERT_EQ(vc.size(), 1u);
  ASSERT_EQ(current.size(), 1u);
  const double q = std::sqrt(1e-3 / 1e-6) / 10;
  EXPECT_NEAR(std::abs(vc[0]), q, 1e-9 * q);
  EXPECT_NEAR(std::arg(vc[0]), -kPi / 2, 1e-9);
  EXPECT_NEAR(std::abs(current[0]), 0.1, 1e-10);
  EXPECT_NEAR(std::arg(current[0]), 0.0, 1e-9);
  // Together the inductor and the capacitor are a short: the whole source
  // voltage drops across R.
  std::vector<std::complex<double>> v2 = Complex(chart, "V(2)");
  EXPECT_LE(std::abs(v2[0]), 1e-9);
}

TEST_F(AcRun, AcMagnitudeAndPhaseOfTheSourceScaleTheResponse) {
  ASSERT_EQ(Run("rc low-pass\nv1 1 0 dc 5 ac 2 45\nr1 1 2 1k\nc1 2 0 1u\n.ac lin 1 100 100\n.end\n"), 14)
      << ErrorFile();
  std::vector<std::complex<double>> v = Complex(Chart(), "V(2)");
  ASSERT_EQ(v.size(), 1u);
  const std::complex<double> expected = std::polar(2.0, kPi / 4) * RcResponse(100);
  EXPECT_LE(std::abs(v[0] - expected), 1e-9 * std::abs(expected));
}

TEST_F(AcRun, KeepOpInfoSendsTheOperatingPointBeforeTheSweep) {
  ASSERT_EQ(Run("rc low-pass\nv1 1 0 dc 3 ac 1\nr1 1 2 1k\nc1 2 0 1u\n.options keepopinfo\n.ac dec 1 10 100\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  // The operating point: one real point at 0, the DC value of the source.
  EXPECT_EQ(chart.Values("frequency (Hz):V(1)").front(), 0.0);
  EXPECT_EQ(chart.Values("V(1)").front(), 3.0);
  EXPECT_EQ(chart.Values("V(2)").front(), 3.0);
  std::vector<double> f = chart.Values("frequency (Hz):frequency");
  std::vector<std::complex<double>> v = Complex(chart, "V(2)");
  ASSERT_EQ(v.size(), 2u);
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_LE(std::abs(v[i] - RcResponse(f[i])), 1e-9);
}

TEST_F(AcRun, StopDuringTheSweepEndsItAfterThePresentFrequency) {
  // The host runs a queued stop command while the engine reports progress.
  int32_t stopAnswer = -1;
  onPercentUpdate = [&] {
    if (percentUpdates == 10) stopAnswer = Stop();
  };
  ASSERT_EQ(Run(std::string(kRcLowPass) + ".ac lin 100 1 100\n.end\n"), 13);
  EXPECT_EQ(stopAnswer, 1);
  std::vector<double> f = Chart().Values("frequency (Hz)");
  // Each point from the second on reports progress: the tenth report was
  // the point at 11 Hz, and the last.
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f.back(), 11.0);
}
