// The PSpice transistor with quasi-saturation through the whole road: its
// inner circuit in the AC sweep against the slope of its DC sweep, and in a
// transient that settles where the DC solution lies.
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WholeRunFixture.h"

namespace {
class PSpiceBjtRun : public TWholeRun {
protected:
  PSpiceBjtRun() : TWholeRun("pbjt-run", "Analysis") {}
  // The chart of the analysis whose file name has the part.
  TTable ChartOf(const std::string& part) const {
    TTable table;
    for (const auto& entry : fs::directory_iterator(Dir))
      if (entry.path().extension() == ".csv" && entry.path().filename().string().find(part) != std::string::npos)
        ReadChart(entry.path(), table);
    return table;
  }
};

const std::string kNpnModel =
    ".model mod npn is=1e-16 bf=100 rco=1k rb=20 gamma=1e-11 qco=1p vo=5 cje=1p cjc=0.5p tf=0.1n";
}  // namespace

// The small-signal gain of a common-emitter stage at 1 Hz is the slope of
// its DC transfer: the epitaxial source and charges linearise as the
// transistor does.
TEST_F(PSpiceBjtRun, AcGainIsTheSlopeOfTheDcTransfer) {
  const double dv = 2e-4;
  ASSERT_EQ(Run(std::string("ce stage\n.options reltol=1e-6 vntol=1e-12 abstol=1e-15\nvb b 0 dc 0.78 ac 1\n"
                            "vcc vcc 0 dc 5\nrl vcc c 1k\nq1 c b 0 mod\n") +
                kNpnModel + " rc=5\n.dc vb 0.7798 0.7802 2e-4\n.ac dec 1 1 10\n.end\n"),
            14)
      << ErrorFile();
  const std::vector<double> vc = ChartOf("DC").Values("c");
  ASSERT_EQ(vc.size(), 3u);
  const double slope = (vc[2] - vc[0]) / (2 * dv);
  EXPECT_LT(slope, -10.0);
  const std::complex<double> gain = Complex(ChartOf("AC"), "c").front();
  EXPECT_NEAR(gain.real(), slope, 1e-3 * std::fabs(slope));
  EXPECT_LT(std::fabs(gain.imag()), 1e-3 * std::fabs(slope));
}

// A base step settles the collector where the twin held at the final base
// voltage stands all along. (The base current rings, as the trapezoidal
// rule leaves it, so the voltages are compared.)
TEST_F(PSpiceBjtRun, TransientSettlesAtTheDcSolution) {
  ASSERT_EQ(Run(std::string("step\nvb1 b1 0 pulse(0.7 0.78 1u 10n 10n 1 2)\nvb2 b2 0 dc 0.78\nvcc vcc 0 dc 5\n"
                            "rl1 vcc c1 1k\nrl2 vcc c2 1k\nq1 c1 b1 0 mod\nq2 c2 b2 0 mod\n") +
                kNpnModel + "\n.tran 0.1u 20u\n.end\n"),
            14)
      << ErrorFile();
  const TTable chart = ChartOf("Transient");
  const std::vector<double> c1 = chart.Values("c1"), c2 = chart.Values("c2");
  ASSERT_GT(c1.size(), 10u);
  EXPECT_GT(c1.front() - c2.front(), 0.5);
  EXPECT_NEAR(c1.back(), c2.back(), 1e-4 * std::fabs(c2.back()));
}

// A temperature sweep updates the variables that the expressions found at
// their first evaluation: they keep their objects, so the sweep's last
// point is the operating point at that temperature.
TEST_F(PSpiceBjtRun, TemperatureSweepReachesTheExpressions) {
  const std::string deck =
      "sweep\n.options reltol=1e-6 vntol=1e-12 abstol=1e-15\nvb b 0 dc 0.75\nvc c 0 dc 0.6\nq1 c b 0 mod\n"
      ".model mod npn rco=2k vo=2 gamma=1e-10 qco=1p quasimod=1 cn=3 d=1\n";
  ASSERT_EQ(Run(deck + ".options temp=100\n.op\n.end\n"), 14) << ErrorFile();
  const double hot = ChartOf("Operating_Point").At(0, "vc#branch");
  ASSERT_EQ(Run(deck + ".dc Option[TEMP] 27 100 73\n.end\n"), 14) << ErrorFile();
  const std::vector<double> swept = ChartOf("DC").Values("vc#branch");
  ASSERT_EQ(swept.size(), 2u);
  // Well apart, so the sweep's last point shows the variables followed.
  EXPECT_GT(std::fabs(swept.front() - hot), 0.5 * std::fabs(hot));
  EXPECT_NEAR(swept.back(), hot, 1e-6 * std::fabs(hot));
}

// A deck's asks of the transistor through a base step are the currents and
// power its terminals carry. (The capacitor's type sets up first and holds
// the first states.)
TEST_F(PSpiceBjtRun, AskedTerminalCurrentsAndPowerThroughAStep) {
  ASSERT_EQ(Run(std::string("step\nvb b 0 pulse(0.7 0.75 100n 10n 10n 1 2)\nvcc vcc 0 dc 1.5\nrl vcc c 1k\n"
                            "rx x 0 1k\ncx x 0 cp 1p\n.model cp cap c=1\nq1 c b 0 mod\n") +
                kNpnModel + "\n.save all @q1[ic] @q1[ib] @q1[p]\n.tran 1n 300n\n.end\n"),
            14)
      << ErrorFile();
  const TTable chart = ChartOf("Transient");
  const std::vector<double> ic = chart.Values("q1[ic]"), ib = chart.Values("q1[ib]"), p = chart.Values("q1[p]"),
                            supply = chart.Values("vcc#branch"), base = chart.Values("vb#branch"),
                            vb = chart.Values("b"), vc = chart.Values("c");
  ASSERT_GT(ic.size(), 10u);
  ASSERT_EQ(supply.size(), ic.size());
  EXPECT_GT(ic.back(), 3e-4);
  // Within what the last Newton step still moves.
  auto near = [](double x) { return 2e-3 * std::fabs(x) + 1e-9; };
  for (std::size_t i = 0; i < ic.size(); ++i) {
    EXPECT_NEAR(ic[i], -supply[i], near(supply[i])) << i;
    EXPECT_NEAR(ib[i], -base[i], near(base[i])) << i;
    const double power = ic[i] * vc[i] + ib[i] * vb[i];
    EXPECT_NEAR(p[i], power, near(power)) << i;
  }
}

namespace {
// The capacitance of one epitaxial charge, gamma·QCO / (2·Vt·K) · e^(v/Vt),
// and the charge QCO·(K - K(0)) it is the slope of.
constexpr double kVt = 0.025864186385, kGamma = 1e-11, kQco = 1e-12;
double K(double v) { return std::sqrt(1 + kGamma * std::exp(v / kVt)); }
double EpitaxialCapacitance(double v) { return kGamma * kQco * std::exp(v / kVt) / (2 * kVt * K(v)); }
double EpitaxialCharge(double v) { return kQco * (K(v) - K(0)); }

// A transistor that carries no current of its own and an epitaxial region
// of next to no resistance: both charges see the base-collector voltage.
const std::string kChargeOnly = "vc c 0 dc 0\nq1 c b 0 mod\n.model mod npn is=1e-30 rco=1m gamma=1e-11 qco=1p\n";
}  // namespace

// On a base ramp the charges' current is C(v)·dv/dt, the charge it moves is
// the integral of the capacitance, and the AC analysis at a bias on the
// ramp sees the capacitance the transient does; a PNP mirrors it.
TEST_F(PSpiceBjtRun, EpitaxialChargesCarryCapacitanceTimesSlope) {
  const double slope = 0.8 / 1e-6;
  // A PNP twin on the mirrored ramp carries the mirrored current.
  ASSERT_EQ(Run("ramp\nvb b 0 dc 0 pwl(0 0 1u 0.8)\n" + kChargeOnly +
                "vbp bp 0 dc 0 pwl(0 0 1u -0.8)\nq2 c bp 0 modp\n"
                ".model modp pnp is=1e-30 rco=1m gamma=1e-11 qco=1p\n.tran 1n 1u\n.end\n"),
            14)
      << ErrorFile();
  const TTable chart = ChartOf("Transient");
  const std::vector<double> t = chart.Values("time (s)"), vb = chart.Values("b"), ib = chart.Values("vb#branch"),
                            ibp = chart.Values("vbp#branch");
  ASSERT_GT(t.size(), 100u);
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(ibp[i], -ib[i], 1e-6 * std::fabs(ib[i]) + 1e-15) << i;
  double moved = 0.0, atBias = NAN;
  for (std::size_t i = 1; i < t.size(); ++i) {
    moved -= (ib[i] + ib[i - 1]) / 2 * (t[i] - t[i - 1]);
    if (vb[i] < 0.5) continue;
    const double expected = 2 * EpitaxialCapacitance(vb[i]) * slope;
    EXPECT_NEAR(-ib[i], expected, 5e-4 * expected) << "at " << vb[i] << " V";
    if (std::isnan(atBias) && vb[i] >= 0.7)
      atBias = -(ib[i - 1] + (ib[i] - ib[i - 1]) * (0.7 - vb[i - 1]) / (vb[i] - vb[i - 1])) / slope;
  }
  EXPECT_NEAR(moved, 2 * EpitaxialCharge(vb.back()), 1e-5 * moved);

  ASSERT_EQ(Run("bias\nvb b 0 dc 0.7 ac 1\n" + kChargeOnly + ".ac lin 1 1meg 1meg\n.end\n"), 14) << ErrorFile();
  const std::complex<double> admittance = -Complex(ChartOf("AC"), "vb#branch").front();
  const double ac = admittance.imag() / (2 * M_PI * 1e6);
  EXPECT_NEAR(ac, 2 * EpitaxialCapacitance(0.7), 1e-6 * ac);
  EXPECT_NEAR(ac, atBias, 5e-4 * ac);
}

// The sample decks of a power transistor switching a resistive load and of
// a differential pair driven into saturation run through their transients:
// the switch pulls its collector below a volt at over 2 A and lets it go
// back to the rail; each side of the pair saturates in turn.
TEST_F(PSpiceBjtRun, SampleSwitchAndSaturatingPairRun) {
  auto deck = [](const char* name) {
    std::ifstream file(std::string(SUITE_SOURCE) + "/examples/" + name);
    EXPECT_TRUE(file) << name;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  auto at = [](const TTable& chart, double time, const std::string& name) {
    const std::vector<double> t = chart.Values("time (s)"), v = chart.Values(name);
    std::size_t i = 0;
    while (i + 1 < t.size() && t[i + 1] <= time) ++i;
    return v[i];
  };
  ASSERT_EQ(Run(deck("power_switch.nsx")), 14) << ErrorFile();
  const TTable power = ChartOf("Transient");
  EXPECT_LT(at(power, 24e-6, "c"), 1.0);
  EXPECT_GT(-at(power, 24e-6, "vcc#branch"), 2.0);
  EXPECT_NEAR(at(power, 50e-6, "c"), 24.0, 1e-3);

  ASSERT_EQ(Run(deck("quasi_diff_pair.nsx")), 14) << ErrorFile();
  const TTable pair = ChartOf("Transient");
  // Driven up, q1 saturates: its collector falls below its base.
  EXPECT_LT(at(pair, 2.5e-6, "c1"), at(pair, 2.5e-6, "b1"));
  EXPECT_NEAR(at(pair, 2.5e-6, "c2"), 5.0, 1e-3);
  // Driven down, q2 takes the whole tail and its collector bottoms out.
  EXPECT_LT(at(pair, 7.5e-6, "c2"), 0.2);
  EXPECT_NEAR(at(pair, 7.5e-6, "c1"), 5.0, 1e-3);
}
