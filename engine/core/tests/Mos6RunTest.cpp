// The level-6 MOSFET through the whole road: operating points against the
// n-th power law in each region and in both orientations, the small-signal
// gain of a common-source stage, and the failures of the temperature step.
#include <cmath>
#include <string>
#include <vector>

#include "WholeRunFixture.h"

namespace {

// A card with every effect of the drain current switched on.
struct TLevel6Card {
  double vto = 0.8, kc = 4e-5, nc = 1.3, nv = 0.7, kv = 1.4, gamma = 0.45, gamma1 = 0.05, lambda0 = 0.03,
         lambda1 = 0.01, phi = 0.6;

  std::string Model(const char* name, const char* type) const {
    return ".model " + std::string(name) + " " + type + " level=6 vto=" + std::to_string(vto) +
           " kc=" + std::to_string(kc) + " nc=" + std::to_string(nc) + " nv=" + std::to_string(nv) +
           " kv=" + std::to_string(kv) + " gamma=" + std::to_string(gamma) + " gamma1=" + std::to_string(gamma1) +
           " lambda0=" + std::to_string(lambda0) + " lambda1=" + std::to_string(lambda1) +
           " phi=" + std::to_string(phi) + "\n";
  }

  // The channel current of a normal-mode n-channel device at the nominal
  // temperature, with the gain factor beta = kc·W/L.
  double Current(double beta, double vgs, double vds, double vbs) const {
    const double sarg = vbs <= 0 ? std::sqrt(phi - vbs) : std::fmax(std::sqrt(phi) - vbs / (2 * std::sqrt(phi)), 0);
    const double von = vto + gamma * (sarg - std::sqrt(phi)) - gamma1 * vbs;
    const double vgon = vgs - von;
    if (vgon <= 0) return 0;
    const double vdsat = kv * std::pow(vgon, nv);
    const double saturated = beta * std::pow(vgon, nc) * (1 + (lambda0 - lambda1 * vbs) * vds);
    if (vds >= vdsat) return saturated;
    const double r = vds / vdsat;
    return saturated * r * (2 - r);
  }
};

constexpr double kBeta = 4e-5 * 10.0 / 2.0;  // kc·W/L of the decks' 10u/2u device

class Mos6OpRun : public TWholeRun {
protected:
  Mos6OpRun() : TWholeRun("mos6-op", "Operating_Point") {}

  void SetUp() override {
    TWholeRun::SetUp();
    ListenToPanel();
  }

  // The operating point of one transistor with every terminal on a source;
  // the drain source's branch current and the asked drain current.
  void RunBias(const std::string& device, const std::string& model, double vd, double vg, double vs, double vb) {
    const std::string deck = "* level 6 bias\nvd d 0 dc " + std::to_string(vd) + "\nvg g 0 dc " + std::to_string(vg) +
                             "\nvs s 0 dc " + std::to_string(vs) + "\nvb b 0 dc " + std::to_string(vb) + "\n" + device +
                             "\n" + model + ".save all @m1[id]\n.op\n.end\n";
    ASSERT_EQ(Run(deck), 14) << ErrorFile();
    const TTable chart = Chart();
    ASSERT_EQ(chart.Rows.size(), 1u);
    DrainSupply = -chart.Values("vd#branch")[0];
    AskedId = chart.Values("m1[id]")[0];
  }

  double DrainSupply = 0, AskedId = 0;
};

// The bulk-drain junction's saturation and gmin currents are below this.
constexpr double kJunctionTolerance = 1e-10;

TEST_F(Mos6OpRun, DrainCurrentFollowsThePowerLawInEachRegion) {
  const TLevel6Card card;
  struct TCase {
    const char* Region;
    double Vgs, Vds, Vbs;
  };
  const TCase cases[] = {
      {"cut-off", 0.5, 2.0, 0.0},
      {"cut-off by body bias", 1.0, 2.0, -3.0},
      {"linear", 3.0, 0.3, 0.0},
      {"linear with body bias", 3.0, 0.3, -1.0},
      {"saturation", 3.0, 4.0, 0.0},
      {"saturation with body bias", 3.0, 4.0, -1.0},
      {"forward body bias", 2.0, 4.0, 0.3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Region);
    RunBias("m1 d g s b mn l=2u w=10u", card.Model("mn", "nmos"), c.Vds, c.Vgs, 0.0, c.Vbs);
    const double expected = card.Current(kBeta, c.Vgs, c.Vds, c.Vbs);
    EXPECT_NEAR(DrainSupply, expected, 1e-9 * expected + kJunctionTolerance);
    EXPECT_NEAR(AskedId, expected, 1e-9 * expected + kJunctionTolerance);
  }
}

// Drain and source swapped on the card: the device turns round (vds < 0)
// and carries the same current the other way.
TEST_F(Mos6OpRun, ReverseModeCarriesTheMirroredCurrent) {
  const TLevel6Card card;
  for (double vds : {4.0, 0.3}) {
    SCOPED_TRACE(vds);
    const double expected = card.Current(kBeta, 3.0, vds, -1.0);
    RunBias("m1 d g s b mn l=2u w=10u", card.Model("mn", "nmos"), vds, 3.0, 0.0, -1.0);
    const double normal = DrainSupply;
    // The card's drain on the grounded side, its source at vds.
    RunBias("m1 s g d b mn l=2u w=10u", card.Model("mn", "nmos"), vds, 3.0, 0.0, -1.0);
    EXPECT_NEAR(DrainSupply, normal, 1e-9 * expected + kJunctionTolerance);
    EXPECT_NEAR(DrainSupply, expected, 1e-9 * expected + kJunctionTolerance);
    // The asked drain current is that of the card's drain terminal.
    EXPECT_NEAR(AskedId, -expected, 1e-9 * expected + kJunctionTolerance);
  }
}

TEST_F(Mos6OpRun, PChannelMirrorsNChannel) {
  TLevel6Card card;
  const double expected = card.Current(kBeta, 3.0, 4.0, -1.0);
  card.vto = -card.vto;
  RunBias("m1 d g s b mp l=2u w=10u", card.Model("mp", "pmos"), -4.0, -3.0, 0.0, 1.0);
  EXPECT_NEAR(DrainSupply, -expected, 1e-9 * expected + kJunctionTolerance);
}

TEST_F(Mos6OpRun, OxideThicknessGivesTheGainFactor) {
  // Without kc and u0: u0 = 600 and kc = 0.5·u0·(eps_ox/tox)·1e-4.
  const double kc = 0.5 * 600 * (3.45314379969e-11 / 1e-7) * 1e-4;
  RunBias("m1 d g s b mt l=2u w=2u", ".model mt nmos level=6 vto=1 tox=1e-7\n", 5.0, 3.0, 0.0, 0.0);
  EXPECT_NEAR(DrainSupply, kc * 2.0, 1e-9 * kc + kJunctionTolerance);
}

TEST_F(Mos6OpRun, TemperatureFailuresStopTheRun) {
  // A zero effective length is warned about as before, and the step then
  // fails as for the doping instead of dividing by the length.
  struct TCase {
    const char* Deck;
    const char* Message;
  };
  const TCase cases[] = {
      {"m1 d g 0 0 mx l=1u w=10u\n.model mx nmos level=6 ld=0.5u\n",
       "[Warning] mx: effective channel length less than zero"},
      {"m1 d g 0 0 mx l=2u w=10u\n.model mx nmos level=6 tox=1e-7 nsub=1e10\n", "[Fatal Error] mx: Nsub < Ni"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    panel.clear();
    EXPECT_NE(Run(std::string("* bad card\nvd d 0 dc 5\nvg g 0 dc 3\n") + c.Deck + ".op\n.end\n"), 14);
    EXPECT_TRUE(PanelHas(c.Message)) << ::testing::PrintToString(panel);
    EXPECT_TRUE(PanelHas("[Warning] run simulation(s) aborted")) << ::testing::PrintToString(panel);
  }
}

// A common-source stage in saturation, without body effect: the drain
// current, transconductance and output conductance of its operating point.
struct TCommonSource {
  TLevel6Card Card;
  double Vdd = 5, Rd = 10e3, Vgs = 1.8;
  double Id = 0, Gm = 0, Gds = 0;

  TCommonSource() {
    Card.gamma = Card.gamma1 = Card.lambda1 = 0;
    const double vgon = Vgs - Card.vto;
    const double a = kBeta * std::pow(vgon, Card.nc);
    // Saturation: Id = A·(1 + lambda·(Vdd - Id·Rd)).
    Id = a * (1 + Card.lambda0 * Vdd) / (1 + a * Card.lambda0 * Rd);
    Gm = Card.nc * Id / vgon;
    Gds = a * Card.lambda0;
  }
  bool Saturated() const { return Vdd - Id * Rd > Card.kv * std::pow(Vgs - Card.vto, Card.nv); }
  double Gain() const { return -Gm / (Gds + 1 / Rd); }
  std::string Deck(const std::string& analysis) const {
    return "* common source\nvdd vdd 0 dc 5\nvg g 0 dc 1.8 ac 1\nrd vdd out 10k\nm1 out g 0 0 mn l=2u w=10u\n" +
           Card.Model("mn", "nmos") + ".options reltol=1e-7\n" + analysis + "\n.end\n";
  }
};

class Mos6AcRun : public TWholeRun {
protected:
  Mos6AcRun() : TWholeRun("mos6-ac", "AC_Analysis") {}
};

// At low frequency the gain is -gm/(gds + 1/Rd).
TEST_F(Mos6AcRun, CommonSourceGainIsTransconductanceTimesLoad) {
  const TCommonSource stage;
  ASSERT_TRUE(stage.Saturated());
  ASSERT_EQ(Run(stage.Deck(".ac lin 1 10 10")), 14) << ErrorFile();
  const TTable chart = Chart();
  ASSERT_EQ(chart.Rows.size(), 1u);
  EXPECT_NEAR(chart.Values("out.re")[0], stage.Gain(), 1e-6 * std::fabs(stage.Gain()));
  EXPECT_NEAR(chart.Values("out.im")[0], 0.0, 1e-9);
}

class Mos6NoiseRun : public TWholeRun {
protected:
  Mos6NoiseRun() : TWholeRun("mos6-noise", "Noise_Spectral_Density") {}
};

// The output sees the load's thermal noise and the channel's, 4kT·(2/3)·gm,
// across the load in parallel with the output conductance.
TEST_F(Mos6NoiseRun, ChannelThermalNoiseReachesTheOutput) {
  const TCommonSource stage;
  const double fourKT = 4 * 1.3806226e-23 * 300.15;
  const double z = 1 / (1 / stage.Rd + stage.Gds);
  const double out = (fourKT / stage.Rd + fourKT * 2.0 / 3.0 * stage.Gm) * z * z;
  ASSERT_EQ(Run(stage.Deck(".noise v(out) vg dec 1 10 1k")), 14) << ErrorFile();
  const TTable chart = Chart();
  ASSERT_EQ(chart.Rows.size(), 3u);
  for (double no : chart.Values("NO(out)")) EXPECT_NEAR(no, out, 1e-5 * out);
  for (double ni : chart.Values("NI(out)")) EXPECT_NEAR(ni, out / (stage.Gain() * stage.Gain()), 1e-5 * ni);
}

class Mos6PoleZeroRun : public TWholeRun {
protected:
  Mos6PoleZeroRun() : TWholeRun("mos6-pz", "") {}

  // The real parts of the poles in the viewer's pole-zero table.
  std::vector<double> Poles() const {
    std::vector<double> poles;
    for (const TViewerRoot& root : ViewerRoots("pole")) poles.push_back(root.Re);
    return poles;
  }
};

// A load capacitance on the stage: one pole at -(1/Rd + gds)/C.
TEST_F(Mos6PoleZeroRun, CommonSourceWithLoadCapacitanceHasItsOutputPole) {
  const TCommonSource stage;
  const double c = 1e-9;
  ASSERT_EQ(Run(stage.Deck("cl out 0 1n\n.pz g 0 out 0 vol pol")), 14) << ErrorFile();
  const std::vector<double> poles = Poles();
  ASSERT_EQ(poles.size(), 1u);
  const double pole = -(1 / stage.Rd + stage.Gds) / c;
  EXPECT_NEAR(poles[0], pole, 1e-5 * std::fabs(pole));
}

}  // namespace
