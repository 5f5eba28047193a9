// Switches through the whole road: a switch in series with a load resistor,
// its control swept or stepped, and the load voltage checked against the
// divider of the switch's resistance and the load.
#include <cmath>
#include <complex>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {
using SwitchTransientRun = TNamedRun<"switch-tran", "Transient">;
using SwitchSweepRun = TNamedRun<"switch-dc", "DC_Sweep">;
using SwitchAcRun = TNamedRun<"switch-ac", "AC_Analysis">;
using SwitchOpRun = TNamedRun<"switch-op", "Operating_Point">;
using SwitchNoiseRun = TNamedRun<"switch-noise", "Noise_Spectral_Density">;
using SwitchPoleZeroRun = TNamedRun<"switch-pz", "">;

}  // namespace

// Open and closed, the load voltage of 1 V across the switch and 1k.
constexpr double kOpen = 1e3 / (1e3 + 1e6), kClosed = 1e3 / (1e3 + 1);

TEST_F(SwitchTransientRun, HysteresisKeepsTheStateInsideTheBand) {
  // The control rises 0 to 2 V and falls back: the switch closes above
  // vt + vh = 1.5 V and opens below vt - vh = 0.5 V.
  ASSERT_EQ(Run("* switch\nv1 1 0 1\nvc c 0 pwl(0 0 1m 2 2m 0)\ns1 1 load c 0 sm\nr1 load 0 1k\n"
                ".model sm sw vt=1 vh=0.5 ron=1 roff=1meg\n.tran 10u 2m\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), c = chart.Values("c"), load = chart.Values("load");
  ASSERT_GT(t.size(), 100u);
  // The load at the first point past each named control value, rising then falling.
  struct Case {
    double control;
    bool rising, closed;
  } cases[] = {{1.4, true, false}, {1.6, true, true}, {0.6, false, true}, {0.4, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    std::size_t i = 0;
    while (i < t.size() && ((t[i] < 1e-3) != k.rising || (k.rising ? c[i] < k.control : c[i] > k.control))) ++i;
    ASSERT_LT(i, t.size());
    ASSERT_NEAR(c[i], k.control, 0.05);
    ExpectRelative(load[i], k.closed ? kClosed : kOpen, 1e-9);
  }
  // And at every point, the state the band gives from the one before.
  bool closed = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (c[i] > 1.5) closed = true;
    if (c[i] < 0.5) closed = false;
    ASSERT_NEAR(load[i], closed ? kClosed : kOpen, 1e-9 * kClosed) << "t = " << t[i];
  }
}

TEST_F(SwitchSweepRun, PSpiceFormsMoveSmoothlyBetweenTheirResistances) {
  // The switch alone across 1 V: its resistance is 1 / the source's current.
  struct Case {
    const char* name;
    const char* deck;
    double ohms[5];  // at a control of 0, 0.25, 0.5, 0.75 and 1
  } cases[] = {
      {"voltage, on above off",
       "vc c 0 0\ns1 1 0 c 0 pm\n.model pm vswitch von=1 voff=0 ron=1 roff=1e6\n.dc vc 0 1 0.25\n",
       {1e6, 115478.1985, 1000, 8.659643234, 1}},
      {"current, on below off",
       "i1 0 a 0\nvs a 0 0\nw1 1 0 vs pm\n.model pm iswitch ion=0 ioff=1 ron=1 roff=1e6\n.dc i1 0 1 0.25\n",
       {1, 8.659643234, 1000, 115478.1985, 1e6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(Run(std::string("* pspice switch\nv1 1 0 1\n") + k.deck + ".end\n"), 14) << ErrorFile();
    std::vector<double> current = Chart().Values("v1#branch");
    ASSERT_EQ(current.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) ExpectRelative(-1.0 / current[i], k.ohms[i], 1e-9);
  }
}

TEST_F(SwitchAcRun, PSpiceSwitchTakesTheConductanceOfTheOperatingPoint) {
  ASSERT_EQ(Run("* pspice switch ac\nv1 1 0 dc 0 ac 1\nvc c 0 0.25\ns1 1 0 c 0 pm\n"
                ".model pm vswitch von=1 voff=0 ron=1 roff=1e6\n.ac lin 1 1k 1k\n.end\n"),
            14)
      << ErrorFile();
  std::vector<std::complex<double>> current = Complex(Chart(), "v1#branch");
  ASSERT_EQ(current.size(), 1u);
  ExpectRelative(-current[0].real(), 1 / 115478.1985, 1e-9);
  EXPECT_EQ(current[0].imag(), 0.0);
}

TEST_F(SwitchOpRun, OperatingPointStartsFromTheInitialStateAndLeavesItOutsideTheBand) {
  // The band is 0.4 A to 0.6 A; inside it the switch keeps the state it starts with.
  struct Case {
    const char* current;
    const char* flag;
    double ohms;
  } cases[] = {{"0.75", "", 1}, {"0.25", "on", 1e6}, {"0.55", "", 1e6}, {"0.55", "on", 1}, {"0.55", "off", 1e6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.current) + " " + k.flag);
    ASSERT_EQ(Run(std::string("* cswitch\nv1 1 0 1\ni1 0 a ") + k.current + "\nvs a 0 0\nw1 1 0 vs cm " + k.flag +
                  "\n.model cm csw it=0.5 ih=0.1 ron=1 roff=1e6\n.op\n.end\n"),
              14)
        << ErrorFile();
    std::vector<double> current = Chart().Values("v1#branch");
    ASSERT_EQ(current.size(), 1u);
    ExpectRelative(-1.0 / current[0], k.ohms, 1e-9);
  }
}

TEST_F(SwitchNoiseRun, ClosedSwitchHasTheThermalNoiseOfItsOnResistance) {
  // 1k in series, the switch's 1k to ground: the output sees 500 ohm, and
  // each of the two gives half of its noise.
  ASSERT_EQ(Run("* switch noise\nv1 in 0 dc 0 ac 1\nr1 in out 1k\ns1 out 0 c 0 sm on\nvc c 0 0\n"
                ".model sm sw ron=1k\n.noise v(out) v1 dec 1 1 100 1\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  const double kT = 1.3806226e-23 * 300.15;
  for (const char* column : {"NO(out)", "s1[i]on"}) {
    std::vector<double> density = chart.Values(column);
    ASSERT_EQ(density.size(), 3u) << column;
    const double expected = (std::string(column) == "NO(out)" ? 4 : 2) * kT * 500.0;
    for (double d : density) ExpectRelative(d, expected, 1e-9);
  }
}

TEST_F(SwitchPoleZeroRun, ClosedSwitchIsItsOnResistance) {
  ASSERT_EQ(Run("* switch pz\nv1 1 0 dc 0 ac 1\nvc c 0 2\ns1 1 2 c 0 sm\nc1 2 0 1u\n"
                ".model sm sw vt=1 ron=1k\n.pz 1 0 2 0 vol pol\n.end\n"),
            14)
      << ErrorFile();
  std::vector<TViewerRoot> poles = ViewerRoots("pole");
  ASSERT_EQ(poles.size(), 1u);
  EXPECT_NEAR(poles[0].Re, -1000.0, 1e-6);
}
