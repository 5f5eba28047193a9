// Junction FETs and MESFETs through the whole road: decks run by the engine
// library in DC, AC, noise, pole-zero and transient analyses, and the
// viewer's figures checked against the closed forms of the devices.
#include <cmath>
#include <complex>
#include <numbers>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

using FetAcRun = TNamedRun<"fet-ac", "AC_Analysis">;
using FetNoiseRun = TNamedRun<"fet-noise", "Noise_Spectral_Density">;
using FetTranRun = TNamedRun<"fet-tran", "Transient_Analysis">;
using FetOpRun = TNamedRun<"fet-op", "Operating_Point">;

class FetPoleZeroRun : public TWholeRun {
protected:
  FetPoleZeroRun() : TWholeRun("fet-pz", "") {}
};

}  // namespace

// The gate at -1 V (MESFET) or -3 V (JFET), drain and source grounded: the
// gate current at 1 MHz is jω times both gate capacitances.
TEST_F(FetAcRun, GateCurrentIsJOmegaTimesTheGateCapacitances) {
  struct TCase {
    const char* deck;
    double current;
  } cases[] = {
      {"z1 0 g 0 zm\n.model zm nmf cgs=1p cgd=1p\nvg g 0 dc -1 ac 1\n", 1.1013757e-5},
      {"j1 0 g 0 jm\n.model jm njf cgs=1p cgd=1p\nvg g 0 dc -3 ac 1\n", 6.2831853e-6},
      {"j1 0 g 0 jm\n.model jm pjf cgs=1p cgd=1p\nvg g 0 dc 3 ac 1\n", 6.2831853e-6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.deck);
    ASSERT_EQ(Run(std::string("* gate charge\n") + c.deck + ".ac lin 1 1meg 1meg\n.end\n"), 14) << ErrorFile();
    TTable chart = Chart();
    const std::vector<double> re = chart.Values("vg#branch.re"), im = chart.Values("vg#branch.im");
    ASSERT_EQ(im.size(), 1u);
    ExpectRelative(std::abs(std::complex<double>(re[0], im[0])), c.current, 1e-6);
    EXPECT_LT(std::fabs(re[0]), 1e-4 * std::fabs(im[0]));
  }
}

// A common-source stage with a 1k load at Vgs = 0 in saturation (gds = 0):
// the load's thermal noise and the channel's 4kT (2/3) gm, both across 1k.
TEST_F(FetNoiseRun, OutputNoiseIsTheLoadAndTheChannelThermalNoise) {
  struct TCase {
    const char* device;
    double gm;
  } cases[] = {
      {"j1 d g 0 jm\n.model jm njf vto=-2 beta=1e-4\n", 4e-4},
      {"z1 d g 0 zm\n.model zm nmf b=0\n", 1e-2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.device);
    ASSERT_EQ(Run(std::string("* cs stage\nvdd dd 0 dc 30\nrl dd d 1k\nvg g 0 dc 0 ac 1\n") + c.device +
                  ".noise v(d) vg dec 1 10 100\n.end\n"),
              14)
        << ErrorFile();
    const double r = 1e3, expected = 4 * kBoltzmann * kTemp * (r + 2.0 / 3.0 * c.gm * r * r);
    for (double v : Chart().Values("NO(d)")) ExpectRelative(v, expected, 1e-6);
  }
}

TEST_F(FetPoleZeroRun, GateResistanceAndGateCapacitancesGiveOnePole) {
  // 1k into the gate of a JFET at -3 V: 0.5 pF per side, both to ground.
  ASSERT_EQ(Run("jfet rc\nvg 1 0 dc -3 ac 1\nr1 1 2 1k\nj1 0 2 0 jm\n.model jm njf cgs=1p cgd=1p\n"
                ".pz 1 0 2 0 vol pz\n.end\n"),
            14)
      << ErrorFile();
  std::vector<TViewerRoot> poles = ViewerRoots("pole");
  ASSERT_EQ(poles.size(), 1u);
  EXPECT_NEAR(poles[0].Re, -1e9, 1e-6 * 1e9);
}

TEST_F(FetTranRun, GateStepSettlesAtTheOperatingPointOfTheNewBias) {
  // The gate charges through 1k; at the end the drain current is the
  // square law at the final Vgs = -1 (beta vgst^2 = 1e-4 A), in both devices
  // with their charges integrated.
  struct TCase {
    const char* device;
    double id;
  } cases[] = {
      {"j1 d 2 0 jm\n.model jm njf vto=-2 beta=1e-4 cgs=1p cgd=1p\n", 1e-4},
      {"z1 d 2 0 zm\n.model zm nmf b=0 cgs=1p cgd=1p\n", 2.5e-3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.device);
    ASSERT_EQ(Run(std::string("* gate step\nvd d 0 dc 5\nvg 1 0 pulse(0 -1 1n 1n 1n 1u 2u)\nr1 1 2 1k\n") + c.device +
                  ".tran 1n 100n\n.end\n"),
              14)
        << ErrorFile();
    const std::vector<double> supply = Chart().Values("vd#branch");
    ASSERT_GT(supply.size(), 2u);
    // The trapezoidal rule leaves the two gate charge currents ringing
    // against each other, undamped once the gate node has settled: the
    // mean of two steps is the settled value.
    ExpectRelative(-(supply.back() + supply[supply.size() - 2]) / 2, c.id, 1e-5);
  }
}

TEST_F(FetOpRun, AskedCurrentsAndPowerOfAJfet) {
  ASSERT_EQ(Run("* jfet asks\nvd d 0 dc 5\nj1 d 0 0 jm\n.model jm njf vto=-2 beta=1e-4\n"
                ".save all @j1[id] @j1[is] @j1[p]\n.op\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  ExpectRelative(-chart.Values("vd#branch")[0], 4e-4, 1e-6);
  ExpectRelative(chart.Values("j1[id]")[0], 4e-4, 1e-6);
  ExpectRelative(chart.Values("j1[is]")[0], -4e-4, 1e-6);
  ExpectRelative(chart.Values("j1[p]")[0], 2e-3, 1e-6);
}
