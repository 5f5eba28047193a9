// The PSpice transistor with quasi-saturation through the whole road: its
// inner circuit in the AC sweep against the slope of its DC sweep, and in a
// transient that settles where the DC solution lies.
#include <cmath>
#include <complex>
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
