// The PSpice forms of the E and G cards through the whole road: VALUE and
// TABLE outputs, the DC gains of FREQ and LAPLACE, their small-signal gains
// in AC and the LAPLACE step response in the transient analysis.
#include <cmath>
#include <complex>
#include <numbers>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {
using PSpiceSourceDcRun = TNamedRun<"pspice-source-dc", "DC_Sweep">;
using PSpiceSourceAcRun = TNamedRun<"pspice-source-ac", "AC_Analysis">;
using PSpiceSourceTranRun = TNamedRun<"pspice-source-tran", "Transient">;

// One source of each form, all reading V(2).
const char* const kSources =
    "e1 1 0 table {v(2)} = (1,5) (0,0)\nr1 1 0 1k\n"
    "g1 3 0 value={2*v(2)}\nr3 3 0 1\n"
    "e2 4 0 freq {v(2)} = (0,6,0) (1k,0,-90)\nr4 4 0 1k\n"
    "e3 5 0 laplace {v(2)} = {1/(1+s*1e-3)}\nr5 5 0 1k\n";

std::complex<double> Lowpass(double f) { return 1.0 / std::complex<double>(1.0, 2 * kPi * f * 1e-3); }
// The FREQ table at f inside its rows: dB by log f, degrees by f.
std::complex<double> FreqRows(double f) {
  const double db = 6.0 + (0.0 - 6.0) * (std::log10(f) + 300.0) / (3.0 + 300.0), deg = -90.0 * f / 1000.0;
  return std::polar(std::pow(10.0, db / 20.0), deg * kPi / 180.0);
}
}  // namespace

TEST_F(PSpiceSourceDcRun, EachFormFollowsItsInput) {
  ASSERT_EQ(Run(std::string("pspice sources\nv1 2 0 0\n") + kSources + ".dc v1 -0.5 1.5 0.5\n.end\n"), 14)
      << ErrorFile();
  TTable chart = Chart();
  const std::vector<double> in = chart.Values("V(2)"), table = chart.Values("V(1)"), value = chart.Values("V(3)"),
                            freq = chart.Values("V(4)"), laplace = chart.Values("V(5)");
  ASSERT_EQ(in.size(), 5u);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double x = in[i];
    // The table holds its end values beyond its ends.
    EXPECT_NEAR(table[i], x <= 0 ? 0.0 : x >= 1 ? 5.0 : 5.0 * x, 1e-9) << x;
    EXPECT_NEAR(value[i], -2.0 * x, 1e-9) << x;       // the current leaves V+ through the source
    EXPECT_NEAR(freq[i], 1.99526231 * x, 1e-8) << x;  // 6 dB, the phase not applied
    EXPECT_NEAR(laplace[i], x, 1e-9) << x;
  }
  EXPECT_NEAR(table[2], 2.5, 1e-9);
  EXPECT_NEAR(freq[2], 0.99763116, 1e-8);
}

// The small-signal gain times the input's small-signal value, whatever the
// bias; the table's gain is its slope at the operating point.
TEST_F(PSpiceSourceAcRun, GainsAreSmallSignal) {
  for (const auto& [bias, slope] : {std::pair{"0", 0.0}, {"0.5", 5.0}}) {
    ASSERT_EQ(
        Run(std::string("pspice sources ac\nv1 2 0 dc ") + bias + " ac 1\n" + kSources + ".ac dec 5 10 100k\n.end\n"),
        14)
        << ErrorFile();
    TTable chart = Chart();
    const std::vector<double> f = chart.Values("frequency (Hz)");
    const auto table = Complex(chart, "V(1)"), value = Complex(chart, "V(3)"), freq = Complex(chart, "V(4)"),
               laplace = Complex(chart, "V(5)");
    ASSERT_EQ(f.size(), 21u);
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_LE(std::abs(laplace[i] - Lowpass(f[i])), 1e-6) << f[i];
      EXPECT_LE(std::abs(value[i] - std::complex<double>(-2.0, 0.0)), 1e-9) << f[i];
      // At the table's first x the end value holds: no slope.
      EXPECT_LE(std::abs(table[i] - std::complex<double>(slope, 0.0)), 1e-9) << bias;
      const std::complex<double> expected = f[i] >= 1000 ? std::polar(1.0, -kPi / 2) : FreqRows(f[i]);
      EXPECT_LE(std::abs(freq[i] - expected), 1e-6) << f[i];
    }
  }
}

// The LAPLACE step response against 1 − exp(−t/τ), with the operating
// point before the step and with uic.
TEST_F(PSpiceSourceTranRun, LaplaceStepResponseFollowsTheLowpass) {
  for (const char* uic : {"", " uic"}) {
    ASSERT_EQ(Run(std::string("laplace step\nv1 2 0 pulse(0 1 0 1n 1n 1 2)\nr2 2 0 1k\n"
                              "e3 5 0 laplace {v(2)} = {1/(1+s*1e-3)}\nr5 5 0 1k\n.tran 10u 5m") +
                  uic + "\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    const std::vector<double> t = chart.Values("time (s)"), v = chart.Values("V(5)");
    ASSERT_GT(t.size(), 50u);
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(v[i], 1.0 - std::exp(-t[i] / 1e-3), 1e-2) << t[i] << uic;
  }
}
