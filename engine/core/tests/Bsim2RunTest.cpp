// The second short-channel MOSFET through the whole road: operating points
// against known figures in both orientations, the refusal of a card
// without a channel, the AC admittance of a device turned round on its
// card, the common-source roots that pole-zero and AC agree on, and a loaded
// transient.
#include <array>
#include <cmath>
#include <complex>
#include <string>

#include "WholeRunFixture.h"

namespace {

std::string Model(const std::string& params = "", const char* type = "nmos") {
  return std::string(".model mn ") + type + " level=5 vfb=-0.5 " + params + "\n";
}

using Bsim2AcRun = TNamedRun<"bsim2-ac", "AC_Analysis">;
using Bsim2Transient = TNamedRun<"bsim2-tran", "Transient">;
using Bsim2PoleZero = TNamedRun<"bsim2-pz", "AC_Analysis">;

class Bsim2OpRun : public TNamedRun<"bsim2-op", "Operating_Point"> {
protected:
  // The drain supply's current of one transistor with every terminal on a
  // source; the drain and source of the card as given.
  double DrainSupply(const std::string& device, const std::string& model, double vd, double vg, double vb) {
    const std::string deck = "* bsim2 bias\nvd d 0 dc " + std::to_string(vd) + "\nvg g 0 dc " + std::to_string(vg) +
                             "\nvb b 0 dc " + std::to_string(vb) + "\n" + device + "\n" + model + ".op\n.end\n";
    EXPECT_EQ(Run(deck), 14) << ErrorFile();
    const TTable chart = Chart();
    EXPECT_EQ(chart.Rows.size(), 1u);
    return chart.Rows.empty() ? NAN : -chart.Values("vd#branch")[0];
  }
};

}  // namespace

// Saturation, linear and the cubic transition; with vbb = 5 given every
// bias is raised to Vbs = 10. The junction floor and gmin carry some
// 5e-12 A beside the channel. Drain and source exchanged on the card, the
// same physical circuit carries the same current.
TEST_F(Bsim2OpRun, DrainCurrentOfKnownFiguresInBothOrientations) {
  struct TCase {
    std::string Card;
    double Vds, Vbs, Vgs, Ids, Tolerance;
  };
  const TCase cases[] = {
      {"", 5, 0, 3, 3.0614490e-4, 1e-6},      {"", 1, 0, 3, 2.4259065e-4, 1e-6},
      {"", 2, -1, 1.35, 7.5975567e-7, 1e-5},  {"vbb=5", 5, 0, 3, 2.4324067e-4, 1e-6},
      {"vbb=5", 1, 0, 3, 2.2142938e-4, 1e-6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Card << " " << c.Vds << " " << c.Vgs);
    const double normal = DrainSupply("m1 d g 0 b mn l=2u w=10u", Model(c.Card), c.Vds, c.Vgs, c.Vbs);
    EXPECT_NEAR(normal, c.Ids, c.Tolerance * c.Ids);
    const double reversed = DrainSupply("m1 0 g d b mn l=2u w=10u", Model(c.Card), c.Vds, c.Vgs, c.Vbs);
    EXPECT_NEAR(reversed, normal, 1e-9 * c.Ids);
  }
  // The p-channel card mirrors the n-channel one.
  const double p = DrainSupply("m1 d g 0 b mn l=2u w=10u", Model("", "pmos"), -5, -3, 0);
  EXPECT_NEAR(p, -3.0614490e-4, 1e-6 * 3.0614490e-4);
}

TEST_F(Bsim2OpRun, CardsTheTemperatureStepRefuses) {
  ListenToPanel();
  struct TCase {
    const char* Card;
    const char* Message;
  };
  const TCase cases[] = {
      {"m1 d g 0 0 mn l=2u w=10u\n.model mn nmos level=5 dl=2\n",
       "[Fatal Error] B2: mosfet m1, Model mn: Effective channel length <=0"},
      {"m1 d g 0 0 mn l=2u w=10u\n.model mn nmos level=5 dw=10\n",
       "[Fatal Error] B2: mosfet m1, Model mn: Effective channel width <=0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    panel.clear();
    EXPECT_NE(Run(std::string("* bad card\nvd d 0 dc 5\nvg g 0 dc 3\n") + c.Card + ".op\n.end\n"), 14);
    EXPECT_TRUE(PanelHas(c.Message)) << ::testing::PrintToString(panel);
  }
}

// The terminals' currents for a unit AC voltage on each terminal in turn:
// the admittance matrix of the physical circuit, whichever end of the card
// is its drain. The reverse-mode device stamps the drain row that charge
// conservation gives.
TEST_F(Bsim2AcRun, DeviceTurnedRoundOnItsCardHasTheMirroredAdmittance) {
  const std::string model =
      Model("eta0=0.02 cgso=2e-10 cgdo=2e-10 cgbo=1e-10 cj=1e-4 cjsw=1e-10 mj=0.5 mjsw=0.33 pb=0.8 pbsw=0.8 js=1e-4");
  const char* const nodes[] = {"x", "g", "y", "b"};
  for (double vx : {3.0, 0.5}) {
    SCOPED_TRACE(vx);
    const double bias[] = {vx, 2.5, 0, -1};
    auto admittance = [&](const std::string& device) {
      std::array<std::array<std::complex<double>, 4>, 4> y{};
      for (int driven = 0; driven < 4; ++driven) {
        std::string deck = "* admittance\n";
        for (int k = 0; k < 4; ++k)
          deck += std::string("v") + nodes[k] + " " + nodes[k] + " 0 dc " + std::to_string(bias[k]) +
                  (k == driven ? " ac 1\n" : "\n");
        deck += device + " ad=20p as=20p pd=24u ps=24u\n" + model + ".ac lin 1 1meg 1meg\n.end\n";
        EXPECT_EQ(Run(deck), 14) << ErrorFile();
        const TTable chart = Chart();
        for (int k = 0; k < 4; ++k) {
          const std::vector<std::complex<double>> i = Complex(chart, std::string("v") + nodes[k] + "#branch");
          if (!i.empty()) y[k][driven] = i[0];
        }
      }
      return y;
    };
    const auto normal = admittance("m1 x g y b mn l=2u w=10u");
    const auto turned = admittance("m1 y g x b mn l=2u w=10u");
    double scale = 0;
    for (const auto& row : normal)
      for (const auto& v : row) scale = std::fmax(scale, std::abs(v));
    ASSERT_GT(scale, 0.0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(testing::Message() << nodes[r] << "," << nodes[c]);
        EXPECT_NEAR(turned[r][c].real(), normal[r][c].real(), 1e-7 * scale);
        EXPECT_NEAR(turned[r][c].imag(), normal[r][c].imag(), 1e-7 * scale);
      }
  }
}

// A common-source stage with its gate held: one pole at the drain, and one
// zero where the channel's drain charge couples the gate forward. The ratio
// of the AC response at two frequencies is the one the roots give.
TEST_F(Bsim2PoleZero, CommonSourceRootsAgreeWithTheAcResponse) {
  const std::string circuit =
      "vdd vdd 0 dc 5\nvg g 0 dc 2 ac 1\nrd vdd d 5k\nm1 d g 0 0 mn w=10u l=2u\n"
      "cl d 0 1p\n" +
      Model();
  ASSERT_EQ(Run("* cs pz\n" + circuit + ".pz g 0 d 0 vol pz\n.end\n"), 14) << ErrorFile();
  const std::vector<TViewerRoot> poles = ViewerRoots("pole"), zeros = ViewerRoots("zero");
  ASSERT_EQ(poles.size(), 1u);
  ASSERT_EQ(zeros.size(), 1u);
  const std::complex<double> p(poles[0].Re, poles[0].Im), z(zeros[0].Re, zeros[0].Im);
  EXPECT_LT(p.real(), 0.0);
  ASSERT_EQ(Run("* cs ac\n" + circuit + ".ac lin 2 1meg 10meg\n.end\n"), 14) << ErrorFile();
  const std::vector<std::complex<double>> h = Complex(Chart(), "d");
  ASSERT_EQ(h.size(), 2u);
  const std::complex<double> s1(0, 2 * M_PI * 1e6), s2(0, 2 * M_PI * 10e6);
  const std::complex<double> expected = (s1 - z) * (s2 - p) / ((s2 - z) * (s1 - p));
  EXPECT_NEAR(std::abs(h[0] / h[1] - expected), 0.0, 1e-6 * std::abs(expected));
}

// A resistor-loaded inverter with intrinsic, overlap and junction charges
// (grading 1 included) switches in a transient: the output swings between
// the rail and a low level, with every sample finite.
TEST_F(Bsim2Transient, LoadedInverterSwitches) {
  ASSERT_EQ(Run("* inverter\nvdd dd 0 dc 5\nvin in 0 pulse(0 5 1n 1n 1n 10n 40n)\nrl dd out 20k\n"
                "m1 out in 0 0 mn w=10u l=2u ad=20p pd=24u\ncl out 0 50f\n" +
                Model("cgso=1e-10 cgdo=1e-10 cj=1e-4 mj=1 cjsw=1e-10 mjsw=1") + ".tran 0.1n 30n\n.end\n"),
            14)
      << ErrorFile();
  const std::vector<double> out = Chart().Values("out");
  ASSERT_FALSE(out.empty());
  double low = out.front();
  for (double v : out) {
    ASSERT_TRUE(std::isfinite(v));
    low = std::fmin(low, v);
  }
  EXPECT_NEAR(out.front(), 5.0, 1e-3);
  EXPECT_LT(low, 0.5);
  EXPECT_NEAR(out.back(), 5.0, 0.05);
}
