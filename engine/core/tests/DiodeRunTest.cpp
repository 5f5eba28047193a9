// Diodes through the whole road: decks with junction diodes and PSpice
// diodes run by the engine library, and the viewer's figures checked against
// the closed forms of the junction.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

// The thermal voltage at the nominal temperature, from the engine's constants.
constexpr double kGmin = 1e-12;

std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

class DiodeOpRun : public TWholeRun {
protected:
  DiodeOpRun() : TWholeRun("diode-op", "Operating_Point") {}

  // The current into the anode of a diode across the source v1.
  double DiodeCurrent(const std::string& deck) {
    EXPECT_EQ(Run(deck), 14) << ErrorFile();
    TTable chart = Chart();
    if (chart.Rows.empty()) {
      ADD_FAILURE() << "no operating point";
      return NAN;
    }
    return -chart.Values("v1#branch").at(0);
  }
};

using DiodeSweepRun = TNamedRun<"diode-dc", "DC_Sweep">;
using DiodeAcRun = TNamedRun<"diode-ac", "AC_Analysis">;

// The diffusion current of the junction law, without gmin.
double Diffusion(double v, double is, double n = 1) { return is * (std::exp(v / (n * kVt)) - 1); }

std::string OneDiode(double v, const std::string& model, const std::string& instance = "") {
  return "* diode\nv1 a 0 " + Number(v) + "\nd1 a 0 dm" + instance + "\n.model dm d " + model + "\n.op\n.end\n";
}
}  // namespace

TEST_F(DiodeAcRun, ReverseBiasedJunctionIsItsDepletionCapacitance) {
  // At 3 V reverse with vj = 1 and m = 0.5 the junction holds cjo / 2.
  ASSERT_EQ(Run("* depletion\nv1 a 0 dc -3 ac 1\nd1 a 0 dm\n.model dm d cjo=1p vj=1 m=0.5\n"
                ".ac lin 1 1meg 1meg\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> re = chart.Values("v1#branch.re"), im = chart.Values("v1#branch.im");
  ASSERT_EQ(im.size(), 1u);
  ExpectRelative(std::abs(std::complex<double>(re[0], im[0])), 3.1415927e-6, 1e-7);
  EXPECT_LT(std::fabs(re[0]), 1e-6 * std::fabs(im[0]));
}

TEST_F(DiodeAcRun, ZeroJunctionPotentialIsLimited) {
  // The charge divides by vj: zero takes the smallest potential allowed
  // (the warning is checked with the other model warnings).
  ASSERT_EQ(Run("* vj zero\nv1 a 0 dc -3 ac 1\nd1 a 0 dm\n.model dm d cjo=1p vj=0 m=0.5\n"
                ".ac lin 1 1meg 1meg\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> im = chart.Values("v1#branch.im");
  ASSERT_EQ(im.size(), 1u);
  ExpectRelative(std::fabs(im[0]), 2 * std::numbers::pi * 1e6 * 1e-12 / std::sqrt(1 + 3 / 0.1), 1e-7);
}

TEST_F(DiodeOpRun, AnAddedKeywordMakesAPSpiceDiodeWithoutTheCubicReverseForm) {
  // Below -3 vte the diode's reverse current is cubic; the PSpice diode's
  // stays the junction law. isr = 0 adds nothing but chooses the variant.
  const double v = -0.1, is = 1e-9;
  ASSERT_LT(v, -3 * kVt);
  const double a = std::pow(3 * kVt / (std::exp(1.0) * v), 3);
  ExpectRelative(DiodeCurrent(OneDiode(v, "is=1e-9")), -is * (1 + a) + kGmin * v, 1e-7);
  ExpectRelative(DiodeCurrent(OneDiode(v, "is=1e-9 isr=0")), Diffusion(v, is) + kGmin * v, 1e-7);
  // Forward, the two agree.
  ExpectRelative(DiodeCurrent(OneDiode(0.7, "isr=0")), 5.6746834e-3, 1e-7);
}

TEST_F(DiodeOpRun, PSpiceRecombinationCurrentCarriesTheGenerationFactor) {
  const double v = 0.3, isr = 1e-10, m = 0.5;
  // At the nominal temperature the junction potential is vj = 1.
  const double kgen = std::pow((1 - v) * (1 - v) + 0.005, m / 2);
  ExpectRelative(DiodeCurrent(OneDiode(v, "isr=1e-10")), Diffusion(v, 1e-14) + Diffusion(v, isr, 2) * kgen + kGmin * v,
                 1e-7);
  ExpectRelative(
      DiodeCurrent(OneDiode(v, "isr=1e-10 nr=1.5 m=0.3 vj=0.8")),
      Diffusion(v, 1e-14) + Diffusion(v, isr, 1.5) * std::pow(std::pow(1 - v / 0.8, 2) + 0.005, 0.15) + kGmin * v,
      1e-7);
}

TEST_F(DiodeOpRun, PSpiceHighInjectionRollsOffAboveTheKnee) {
  const double v = 0.7, ifwd = Diffusion(v, 1e-14);
  // Three times the knee current halves the diffusion current.
  ExpectRelative(DiodeCurrent(OneDiode(v, "ikf=" + Number(ifwd / 3))), ifwd / 2 + kGmin * v, 1e-7);
  ExpectRelative(DiodeCurrent(OneDiode(v, "ikf=1e-3")), ifwd * std::sqrt(1e-3 / (1e-3 + ifwd)) + kGmin * v, 1e-7);
  // A knee scaled to nothing by its temperature coefficient is no knee.
  ExpectRelative(DiodeCurrent(OneDiode(v, "ikf=1e-3 tikf=-0.01 tnom=-73")), DiodeCurrent(OneDiode(v, "tnom=-73 isr=0")),
                 1e-9);
}

TEST_F(DiodeSweepRun, PSpiceKneeBelowTheSaturationCurrentStaysFinite) {
  // With ikf < is the factor's root would go negative under reverse bias;
  // high injection is a forward effect, so reverse currents are unrolled.
  const double is = 1e-14, ikf = 1e-16;
  ASSERT_EQ(Run("* knee below is\nv1 a 0 0\nd1 a 0 dm\n.model dm d is=1e-14 ikf=1e-16\n"
                ".dc v1 -1 0.7 0.05\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> sweep = chart.Values("v1 (V)"), branch = chart.Values("v1#branch");
  ASSERT_EQ(sweep.size(), 35u);
  for (std::size_t i = 0; i < sweep.size(); ++i) {
    const double v = sweep[i], ifwd = Diffusion(v, is);
    SCOPED_TRACE(v);
    ASSERT_TRUE(std::isfinite(branch[i]));
    const double expected = (ifwd > 0 ? ifwd * std::sqrt(ikf / (ikf + ifwd)) : ifwd) + kGmin * v;
    EXPECT_NEAR(-branch[i], expected, 1e-6 * std::fabs(expected) + 1e-20);
  }
}

TEST_F(DiodeOpRun, PSpiceBreakdownWithoutMatching) {
  // At -bv the two breakdown exponentials give ibv + ibvl; ibv is 1e-10 by
  // default.
  const double v = -5;
  const double reverse = Diffusion(v, 1e-14) + kGmin * v;
  ExpectRelative(DiodeCurrent(OneDiode(v, "bv=5 isr=0")), reverse - 1e-10, 1e-7);
  ExpectRelative(DiodeCurrent(OneDiode(v, "bv=5 ibv=1e-13 ibvl=1e-9 nbvl=2")), reverse - 1e-13 - 1e-9, 1e-7);
  ExpectRelative(DiodeCurrent(OneDiode(-5.1, "bv=5 ibv=1e-6 nbv=1.5 isr=0")),
                 Diffusion(-5.1, 1e-14) - 5.1 * kGmin - 1e-6 * std::exp(0.1 / (1.5 * kVt)), 1e-7);
  // Without bv there is no breakdown at any reverse voltage.
  ExpectRelative(DiodeCurrent(OneDiode(-50, "isr=0")), -1e-14 - 50 * kGmin, 1e-7);
}

TEST_F(DiodeOpRun, PSpiceTemperatureCoefficientsScaleBreakdownAndSeriesResistance) {
  // 100 K above the measurement temperature.
  const std::string hot = " temp=127";
  // tbv1 = 1e-3 raises bv = 5 to 5.5: the current at -5.5 V is ibv plus the
  // reverse junction current.
  // The hot saturation current is below 1e-5 of it.
  ExpectRelative(DiodeCurrent(OneDiode(-5.5, "bv=5 ibv=1e-3 tbv1=1e-3", hot)), -1e-3, 1e-5);
  // trs2 = 1e-4 doubles rs = 100: the drop across it is 200 ohm times the
  // current.
  ASSERT_EQ(Run(OneDiode(1, "rs=100 trs2=1e-4", hot)), 14) << ErrorFile();
  TTable chart = Chart();
  const double current = -chart.Values("v1#branch").at(0);
  ExpectRelative(current, (1 - chart.Values("d1#internal").at(0)) / 200, 1e-9);
}
