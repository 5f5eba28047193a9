// The first two short-channel MOSFETs through the whole road, one table of
// cases over both where the check is alike: operating points against known
// figures in both orientations, the p-channel mirror, the refusals of the
// temperature step, the PSpice-only instance keywords, the AC admittance of
// a device turned round on its card and a loaded transient; then the gate
// admittance of the first type's depletion and accumulation charges and the
// second type's pole-zero roots.
#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "WholeRunFixture.h"

namespace {

// Each type's level on the card, with what every card of the type carries.
const char* const kB1 = "level=4";
const char* const kB2 = "level=5 vfb=-0.5";

const std::string kPlain = "vfb=0 phi=0.7 muz=600 mus=600 n0=200 tox=0.02 vdd=5";
const std::string kShortChannel =
    "vfb=-0.8 phi=0.7 k1=0.6 k2=0.05 eta=0.02 x3e=-0.002 muz=600 mus=700 x3ms=5 u0=0.05 u1=0.1 x3u1=0.01 n0=1.5 "
    "nb=0.1 nd=0.05 tox=0.02 vdd=5";
const std::string kJunctions =
    "cgso=2e-10 cgdo=2e-10 cgbo=1e-10 cj=1e-4 cjsw=1e-10 mj=0.5 mjsw=0.33 pb=0.8 pbsw=0.8 js=1e-4";
const std::string kInverterCharges = "cgso=1e-10 cgdo=1e-10 cj=1e-4 mj=1 cjsw=1e-10 mjsw=1";

std::string Model(const char* level, const std::string& params = "", const char* type = "nmos") {
  return std::string(".model mn ") + type + " " + level + " " + params + "\n";
}

using Bsim12AcRun = TNamedRun<"bsim12-ac", "AC_Analysis">;
using Bsim12Transient = TNamedRun<"bsim12-tran", "Transient">;
using Bsim12PoleZero = TNamedRun<"bsim12-pz", "AC_Analysis">;

class Bsim12OpRun : public TNamedRun<"bsim12-op", "Operating_Point"> {
protected:
  // The drain supply's current of one transistor with every terminal on a
  // source; the drain and source of the card as given.
  double DrainSupply(const std::string& device, const std::string& model, double vd, double vg, double vb) {
    const std::string deck = "* short-channel bias\nvd d 0 dc " + std::to_string(vd) + "\nvg g 0 dc " +
                             std::to_string(vg) + "\nvb b 0 dc " + std::to_string(vb) + "\n" + device + "\n" + model +
                             ".op\n.end\n";
    EXPECT_EQ(Run(deck), 14) << ErrorFile();
    const TTable chart = Chart();
    EXPECT_EQ(chart.Rows.size(), 1u);
    return chart.Rows.empty() ? NAN : -chart.Values("vd#branch")[0];
  }
};

}  // namespace

// The junction floor of 1e-15 A and gmin carry some 5e-12 A beside the
// channel, within the tolerance. The second type's cases cover saturation,
// linear and the cubic transition; with vbb = 5 given every bias is raised
// to Vbs = 10. Drain and source exchanged on the card, the same physical
// circuit carries the same current: the device turns round.
TEST_F(Bsim12OpRun, DrainCurrentOfKnownCardsInBothOrientations) {
  struct TCase {
    std::string Model;
    double Vds, Vbs, Vgs, Ids, Tolerance;
  };
  const TCase cases[] = {
      {Model(kB1, kPlain), 5, 0, 3, 1.3699777e-3, 1e-6},
      {Model(kB1, kPlain), 1, 0, 3, 9.3231000e-4, 1e-6},
      {Model(kB1, kShortChannel), 0.3, -1, 2.5, 2.5027062e-4, 1e-6},
      {Model(kB1, kShortChannel), 3, -1, 2.5, 8.4242905e-4, 1e-6},
      {Model(kB1, kShortChannel), 6, -1, 2.5, 8.8482953e-4, 1e-6},
      {Model(kB2), 5, 0, 3, 3.0614490e-4, 1e-6},
      {Model(kB2), 1, 0, 3, 2.4259065e-4, 1e-6},
      {Model(kB2), 2, -1, 1.35, 7.5975567e-7, 1e-5},
      {Model(kB2, "vbb=5"), 5, 0, 3, 2.4324067e-4, 1e-6},
      {Model(kB2, "vbb=5"), 1, 0, 3, 2.2142938e-4, 1e-6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Model << c.Vds << " " << c.Vgs);
    const double normal = DrainSupply("m1 d g 0 b mn l=2u w=10u", c.Model, c.Vds, c.Vgs, c.Vbs);
    EXPECT_NEAR(normal, c.Ids, c.Tolerance * c.Ids);
    const double reversed = DrainSupply("m1 0 g d b mn l=2u w=10u", c.Model, c.Vds, c.Vgs, c.Vbs);
    EXPECT_NEAR(reversed, normal, 1e-9 * c.Ids);
  }
}

// The card holds the n-channel values; the polarity is the voltages'.
TEST_F(Bsim12OpRun, PChannelMirrorsNChannel) {
  struct TCase {
    const char* Level;
    std::string Card;
    double Vd, Vg, Vb;
  };
  const TCase cases[] = {
      {kB1, kShortChannel, 3, 2.5, -1},
      {kB2, "", 5, 3, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    const double n = DrainSupply("m1 d g 0 b mn l=2u w=10u", Model(c.Level, c.Card), c.Vd, c.Vg, c.Vb);
    const double p = DrainSupply("m1 d g 0 b mn l=2u w=10u", Model(c.Level, c.Card, "pmos"), -c.Vd, -c.Vg, -c.Vb);
    EXPECT_NEAR(p, -n, 1e-9 * n);
  }
}

TEST_F(Bsim12OpRun, CardsTheTemperatureStepRefuses) {
  ListenToPanel();
  struct TCase {
    const char* Card;
    const char* Message;
  };
  const TCase cases[] = {
      {"m1 d g 0 0 mn l=5u w=10u\n.model mn nmos level=4 dl=5 tox=0.02 vdd=5\n",
       "[Fatal Error] B1: mosfet m1, Model mn: Effective channel length <=0"},
      {"m1 d g 0 0 mn l=5u w=10u\n.model mn nmos level=4 dw=10 tox=0.02 vdd=5\n",
       "[Fatal Error] B1: mosfet m1, Model mn: Effective channel width <=0"},
      {"m1 d g 0 0 mn l=5u w=10u\n.model mn nmos level=4 vdd=5\n",
       "[Fatal Error] B1: Model mn: Gate oxide thickness tox must be positive"},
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

TEST_F(Bsim12OpRun, PSpiceInstanceKeywordsWarnAndAreIgnored) {
  ListenToPanel();
  for (const std::string& model : {Model(kB1, kPlain), Model(kB2)}) {
    SCOPED_TRACE(model);
    panel.clear();
    const double plain = DrainSupply("m1 d g 0 b mn l=2u w=10u", model, 5, 3, 0);
    const double marked = DrainSupply("m1 d g 0 b mn l=2u w=10u m=4 nrg=2", model, 5, 3, 0);
    EXPECT_EQ(marked, plain);
    EXPECT_TRUE(PanelHas("[Warning] Unsupported pspice parameter m ignored.")) << ::testing::PrintToString(panel);
    EXPECT_TRUE(PanelHas("[Warning] Unsupported pspice parameter nrg ignored.")) << ::testing::PrintToString(panel);
  }
}

// With drain, source and bulk at 0 the gate sees the charge's cggb: in
// depletion WLCox/sqrt(1 + 4·Vgbf/k1²) = WLCox/sqrt(17), in accumulation
// WLCox (3.453e-14 F).
TEST_F(Bsim12AcRun, GateAdmittanceOfDepletionAndAccumulation) {
  struct TCase {
    const char* Region;
    std::string Card;
    double Vg, Current;
  };
  const TCase cases[] = {
      {"depletion", "vfb=-1 phi=0.7 k1=0.5 muz=600 n0=200 tox=0.02 vdd=5", 0.0, 5.2620138e-8},
      {"accumulation", "vfb=0 phi=0.7 k1=0.5 muz=600 n0=200 tox=0.02 vdd=5", -1.0, 2.1695839e-7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Region);
    ASSERT_EQ(Run("* gate admittance\nvg g 0 dc " + std::to_string(c.Vg) + " ac 1\nm1 0 g 0 0 mn l=2u w=10u\n" +
                  Model(kB1, c.Card) + ".ac lin 1 1meg 1meg\n.end\n"),
              14)
        << ErrorFile();
    const std::vector<std::complex<double>> i = Complex(Chart(), "vg#branch");
    ASSERT_EQ(i.size(), 1u);
    EXPECT_NEAR(std::abs(i[0].imag()), c.Current, 1e-6 * c.Current);
    EXPECT_NEAR(i[0].real(), 0.0, 1e-6 * c.Current);
  }
}

// The terminals' currents for a unit AC voltage on each terminal in turn:
// the admittance matrix of the physical circuit, whichever end of the card
// is its drain. The reverse-mode device stamps the drain row that charge
// conservation gives.
TEST_F(Bsim12AcRun, DeviceTurnedRoundOnItsCardHasTheMirroredAdmittance) {
  struct TCase {
    std::string Model;
    std::vector<double> DrainBiases;
  };
  const TCase cases[] = {
      {Model(kB1, kShortChannel + " xpart=0.99 " + kJunctions), {3.0}},
      {Model(kB2, "eta0=0.02 " + kJunctions), {3.0, 0.5}},
  };
  const char* const nodes[] = {"x", "g", "y", "b"};
  for (const TCase& c : cases)
    for (double vx : c.DrainBiases) {
      SCOPED_TRACE(testing::Message() << c.Model << vx);
      const double bias[] = {vx, 2.5, 0, -1};
      auto admittance = [&](const std::string& device) {
        std::array<std::array<std::complex<double>, 4>, 4> y{};
        for (int driven = 0; driven < 4; ++driven) {
          std::string deck = "* admittance\n";
          for (int k = 0; k < 4; ++k)
            deck += std::string("v") + nodes[k] + " " + nodes[k] + " 0 dc " + std::to_string(bias[k]) +
                    (k == driven ? " ac 1\n" : "\n");
          deck += device + " ad=20p as=20p pd=24u ps=24u\n" + c.Model + ".ac lin 1 1meg 1meg\n.end\n";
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
        for (int k = 0; k < 4; ++k) {
          SCOPED_TRACE(testing::Message() << nodes[r] << "," << nodes[k]);
          EXPECT_NEAR(turned[r][k].real(), normal[r][k].real(), 1e-7 * scale);
          EXPECT_NEAR(turned[r][k].imag(), normal[r][k].imag(), 1e-7 * scale);
        }
    }
}

// A common-source stage of the second type with its gate held: one pole at
// the drain, and one zero where the channel's drain charge couples the gate
// forward. The ratio of the AC response at two frequencies is the one the
// roots give.
TEST_F(Bsim12PoleZero, CommonSourceRootsAgreeWithTheAcResponse) {
  const std::string circuit =
      "vdd vdd 0 dc 5\nvg g 0 dc 2 ac 1\nrd vdd d 5k\nm1 d g 0 0 mn w=10u l=2u\n"
      "cl d 0 1p\n" +
      Model(kB2);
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
TEST_F(Bsim12Transient, LoadedInverterSwitches) {
  struct TCase {
    std::string Model;
    const char* Load;
  };
  const TCase cases[] = {
      {Model(kB1, kShortChannel + " " + kInverterCharges), "10k"},
      {Model(kB2, kInverterCharges), "20k"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Model);
    ASSERT_EQ(Run(std::string("* inverter\nvdd dd 0 dc 5\nvin in 0 pulse(0 5 1n 1n 1n 10n 40n)\nrl dd out ") + c.Load +
                  "\nm1 out in 0 0 mn w=10u l=2u ad=20p pd=24u\ncl out 0 50f\n" + c.Model + ".tran 0.1n 30n\n.end\n"),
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
}
