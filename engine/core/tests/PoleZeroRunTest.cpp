// Pole-zero decks through the whole road: the engine library loaded beside
// the viewer and the front end as the host loads them; the roots the viewer
// received and the listing checked against the closed forms of the circuits.
#include <algorithm>
#include <cmath>
#include <complex>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

class PoleZeroRun : public TWholeRun {
protected:
  PoleZeroRun() : TWholeRun("pz-run", "") {}

  void SetUp() override {
    TWholeRun::SetUp();
    ListenToPanel();
  }

  std::vector<TViewerRoot> OfType(const std::string& type) const { return ViewerRoots(type); }
  std::string Listing() const {
    std::ifstream in(fs::path(Netlist).replace_extension(".sim"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

const char* const kSeriesRlc = "series rlc\nv1 1 0 ac 1\nr1 1 2 10\nl1 2 3 1m\nc1 3 0 1u\n";

}  // namespace

TEST_F(PoleZeroRun, RcLowPassHasOnePoleAtMinusOneOverRc) {
  ASSERT_EQ(Run(std::string(kRcLowPass) + ".pz 1 0 2 0 vol pz\n.end\n"), 14) << ErrorFile();
  std::vector<TViewerRoot> poles = OfType("pole");
  ASSERT_EQ(poles.size(), 1u);
  EXPECT_EQ(poles[0].Name, "pole_1");
  EXPECT_NEAR(poles[0].Re, -1000.0, 1e-6);
  EXPECT_EQ(poles[0].Im, 0.0);
  // A low-pass has no finite zero.
  EXPECT_TRUE(OfType("zero").empty());

  const std::string listing = Listing();
  EXPECT_NE(listing.find("\n*** Pole-Zero Analysis ***\n\n"
                         "Transfer Function of (V(2) - V(0)) / (V(1) - V(0)) in Volts / Volt\n\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(std::string(21, ' ') + "Real                 Imag                \n" + std::string(21, ' ') +
                         "------               ------              \n" +
                         "pole_1               -1.0000000E+03       0.0000000E+00       \n"),
            std::string::npos)
      << listing;
}

TEST_F(PoleZeroRun, SeriesRlcHasAComplexPairListedWithItsConjugate) {
  // s^2 + (R/L) s + 1/(LC) = 0: -5000 +/- j sqrt(1e9 - 2.5e7).
  ASSERT_EQ(Run(std::string(kSeriesRlc) + ".pz 1 0 3 0 vol pol\n.end\n"), 14) << ErrorFile();
  std::vector<TViewerRoot> poles = OfType("pole");
  ASSERT_EQ(poles.size(), 2u) << Listing();
  const double im = std::sqrt(1e9 - 2.5e7);
  EXPECT_NEAR(im, 31224.990, 1e-3);
  std::sort(poles.begin(), poles.end(), [](const auto& a, const auto& b) { return a.Im < b.Im; });
  EXPECT_NEAR(poles[0].Re, -5000.0, 1e-6 * 5000);
  EXPECT_NEAR(poles[1].Re, -5000.0, 1e-6 * 5000);
  EXPECT_NEAR(poles[0].Im, -im, 1e-6 * im);
  EXPECT_NEAR(poles[1].Im, im, 1e-6 * im);
  EXPECT_EQ(poles[0].Re, poles[1].Re);
  EXPECT_NE(Listing().find("pole_2"), std::string::npos);
}

TEST_F(PoleZeroRun, LeadNetworkHasItsZeroAndItsPole) {
  // R1 || C1 in series, R2 to ground: zero at -1/(R1 C1), pole at
  // -(R1 + R2)/(R1 R2 C1).
  ASSERT_EQ(Run("lead network\nv1 1 0 ac 1\nr1 1 2 1k\nc1 1 2 1u\nr2 2 0 1k\n.pz 1 0 2 0 vol pz\n.end\n"), 14)
      << ErrorFile();
  std::vector<TViewerRoot> poles = OfType("pole"), zeros = OfType("zero");
  ASSERT_EQ(poles.size(), 1u);
  ASSERT_EQ(zeros.size(), 1u);
  EXPECT_NEAR(poles[0].Re, -2000.0, 1e-6 * 2000);
  EXPECT_NEAR(zeros[0].Re, -1000.0, 1e-6 * 1000);
  EXPECT_EQ(zeros[0].Name, "zero_1");
}

TEST_F(PoleZeroRun, CurrentDriveOfAParallelRc) {
  // A current into R || C: Z(s) = R / (1 + sRC), one pole, no zero.
  ASSERT_EQ(Run("parallel rc\ni1 0 1 dc 0 ac 1\nr1 1 0 1k\nc1 1 0 1u\n.pz 1 0 1 0 cur pz\n.end\n"), 14) << ErrorFile();
  std::vector<TViewerRoot> poles = OfType("pole");
  ASSERT_EQ(poles.size(), 1u);
  EXPECT_NEAR(poles[0].Re, -1000.0, 1e-6 * 1000);
  EXPECT_TRUE(OfType("zero").empty());
  EXPECT_NE(Listing().find("Transfer Function of (V(1) - V(0)) / I[node(1) to node(0)] in Volts / Amp"),
            std::string::npos);
}

TEST_F(PoleZeroRun, ReverseBiasedDiodeAddsItsDepletionCapacitance) {
  // cjo / sqrt(1 + 3/vj) = 0.5 pF behind 1k: one pole at -1/(R C) = -2e9
  // (the junction's own conductance is near gmin and far below 1/R).
  ASSERT_EQ(Run("diode rc\nv1 1 0 dc -3 ac 1\nr1 1 2 1k\nd1 2 0 dm\n.model dm d cjo=1p vj=1 m=0.5\n"
                ".pz 1 0 2 0 vol pz\n.end\n"),
            14)
      << ErrorFile();
  std::vector<TViewerRoot> poles = OfType("pole");
  ASSERT_EQ(poles.size(), 1u) << Listing();
  EXPECT_NEAR(poles[0].Re, -2e9, 1e-6 * 2e9);
  EXPECT_TRUE(OfType("zero").empty());
}

TEST_F(PoleZeroRun, NodePairsThatLeaveNothingToSearchAreRefused) {
  // A shorted input or output, and a voltage drive whose output is its own
  // input (a transfer function of 1 or -1): refused before any solution.
  struct TCase {
    const char* card;
    const char* message;
  } cases[] = {
      {".pz 1 1 2 0 vol pz", "doAnalyses: input or output shorted"},
      {".pz 1 0 2 2 vol pz", "doAnalyses: input or output shorted"},
      {".pz 1 0 1 0 vol pz", "doAnalyses: transfer function is 1"},
      {".pz 1 0 0 1 vol pz", "doAnalyses: transfer function is 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.card);
    panel.clear();
    EXPECT_EQ(Run(std::string(kRcLowPass) + c.card + "\n.end\n"), 12);
    EXPECT_TRUE(PanelHasText(c.message)) << (panel.empty() ? "" : panel.back().Text);
    EXPECT_TRUE(ViewerRoots().empty());
  }
}

TEST_F(PoleZeroRun, StopEndsTheSearch) {
  // The stop comes as the job begins; the operating point does not look at
  // it, so the search itself must, after its first trial.
  int32_t stopAnswer = -1;
  onStatus = [&](const char* text) {
    if (std::string(text) == "Pole-Zero Analysis") stopAnswer = Stop();
  };
  EXPECT_EQ(Run(std::string(kSeriesRlc) + ".pz 1 0 3 0 vol pz\n.end\n"), 13);
  EXPECT_EQ(stopAnswer, 1);
  EXPECT_TRUE(PanelHasText("Pole-Zero analysis interrupted; 1 trials, 0 roots"));
  EXPECT_TRUE(ViewerRoots().empty());
}
