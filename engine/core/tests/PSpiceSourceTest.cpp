// The PSpice forms of the E and G cards read in-process: what each card
// makes and reports, the setup refusals, and the frequency-domain helpers
// the transient side builds on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DevicePSpice_VCCS.h"
#include "DevicePSpice_VCVS.h"
#include "EFatalError.h"
#include "PSpiceSourceResponse.h"
#include "Simulation.h"
#include "TAbstractMatrixFrame.h"

namespace {
constexpr int32_t kPSpiceVCVS = 8, kPSpiceVCCS = 9;

class PSpiceSourceTest : public TDeckFixture<TCircuit, TSimulator, TDeckMessageLog> {
protected:
  void SetUp() override {
    TDeckFixture::SetUp();
    // The simulation installs the expression engine and holds the variables.
    circuit = std::make_unique<TCircuit>(&Sim, &Simulator);
  }
  TPSpiceSourceInstance* Source(int32_t type, const char* name) {
    return FindInstance<TPSpiceSourceInstance>(circuit.get(), type, name);
  }
  TNsxSimulation Sim;
};
}  // namespace

TEST_F(PSpiceSourceTest, CardsSetTheirFormsAndReportWhatTheyRefuse) {
  AddCards({"g1 1 0 value={2*v(3)}", "e1 1 0 table {v(2)} = (1,5) (0,0) (0.5,1)",
            "e2 2 0 freq {v(1)} mag db rad deg r_i (0, 3, 4) (1k, 1, 0) delay=1n", "e3 3 0 laplace {v(1)} = {1/s}",
            "g2 4 0 chebyshev {v(1)} = lp 1 2", "g3 4 0", "e4 5 0 freq {v(1)} mag (0, 0, 0)"});
  ASSERT_EQ(ParseCards(), 0);
  const std::vector<std::string> errors = CardErrors();
  const std::string expected[] = {
      "",
      "",
      "Magnitude of the frequency response cannot be interpreted as both MAG and DB. Default (DB) used.\r"
      "\rPhase of the frequency response cannot be interpreted as both RAD and DEG. Default (DEG) used.\r",
      "",
      "Unsupported pspice device: [chebyshev voltage-controlled current source]",
      "Expression not enclosed in braces.\r",
      "",
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(errors[i], expected[i]) << i;
  EXPECT_EQ(Source(kPSpiceVCCS, "g1")->Form, psValue);
  EXPECT_STREQ(Source(kPSpiceVCCS, "g1")->GetModel()->GetName(), "G_PSpice");
  const TPSpiceSourceInstance* e1 = Source(kPSpiceVCVS, "e1");
  ASSERT_EQ(e1->Form, psTable);
  ASSERT_EQ(e1->Table.size(), 3u);  // sorted by x
  EXPECT_EQ(e1->Table[1].x, 0.5);
  double y = 0, slope = 0;
  e1->TableAt(0.75, y, slope);
  EXPECT_DOUBLE_EQ(y, 3.0);
  EXPECT_DOUBLE_EQ(slope, 8.0);
  const TPSpiceSourceInstance* e2 = Source(kPSpiceVCVS, "e2");
  EXPECT_EQ(e2->Form, psFreq);
  EXPECT_EQ(e2->MagIsDb, 1);
  EXPECT_EQ(e2->PhaseIsDeg, 1);
  EXPECT_EQ(e2->CmplxIsRect, 1);
  EXPECT_TRUE(e2->DelayGiven);
  EXPECT_NEAR(std::abs(e2->Freq.At(0).Real), 3.0, 1e-12);  // |3 + 4j| = 5 at phase 53.13 degrees
  EXPECT_NEAR(e2->Freq.At(0).Imag, 4.0, 1e-12);
  EXPECT_EQ(Source(kPSpiceVCVS, "e3")->Form, psLaplace);
  // "s" is a plain complex variable of the simulation.
  bool found = false;
  TComplex s;
  circuit->GetComplexVariableValue("s", found, s);
  EXPECT_TRUE(found);
  EXPECT_EQ(Source(kPSpiceVCCS, "g2")->Form, psValue);
  // A linear magnitude of 0 is floored at -600 dB.
  const TPSpiceSourceInstance* e4 = Source(kPSpiceVCVS, "e4");
  EXPECT_EQ(e4->Form, psFreq);
  EXPECT_NEAR(std::abs(e4->Freq.At(100).Real), 1e-30, 1e-40);
  // g3 has no expression: setup refuses it by name.
  EXPECT_EQ(circuit->Setup(), 14);
  EXPECT_TRUE(Log.Has("Cannot find expression for g3."));
}

TEST_F(PSpiceSourceTest, UnknownVariableEndsTheRun) {
  Read({"g1 1 0 value={2*nothing}", "r1 1 0 1k"});
  ASSERT_EQ(circuit->Setup(), 0);
  circuit->SetMode(MODEDCOP | MODEINITFLOAT);
  try {
    circuit->Load();
    FAIL() << "no fatal error";
  } catch (const EFatalError& e) {
    EXPECT_STREQ(e.what(), "Cannot evaluate device equation for g1");
  }
  EXPECT_TRUE(Log.Has("Error: Unknown variable nothing"));
}

// A flat response is a pure feedthrough: its step response is the gain
// from the first table interval on, and the convolution passes the input
// through unchanged.
TEST(PSpiceSourceResponse, FlatResponseFeedsThrough) {
  TImpulseResponse response;
  response.Build([](double) { return TComplex{2.0, 0.0}; }, 1e8);
  const double dt = response.Spacing();
  EXPECT_NEAR(response.StepAt(dt), 2.0, 1e-9);
  EXPECT_NEAR(response.StepAt(100 * dt), 2.0, 1e-9);
  TConvolution history;
  EXPECT_TRUE(history.Accept(0.0, 1.0));
  EXPECT_FALSE(history.Accept(1e-3, 3.0));
  double a = 0, b = 0;
  history.OutputAt(response, 2.0, 2e-3, a, b);
  EXPECT_NEAR(a + b * 5.0, 10.0, 1e-4);  // the feedthrough is spread over one table step
  // A time not after the last begins a new analysis.
  EXPECT_TRUE(history.Accept(0.0, 1.0));
  EXPECT_EQ(history.Count(), 1u);
}

// The span of a lowpass ends where |H| falls to reltol of its peak; one
// that never falls takes the flat span; the source frequency raises it.
TEST(PSpiceSourceResponse, LaplaceSpanFollowsTheMagnitude) {
  const TSpanLimits limits{5e-3, 10e-6, 10e-6, 1e-3, 0.0};
  auto lowpass = [](double f) { return 1.0 / std::hypot(1.0, 2 * 3.141592653589793 * f * 1e-3); };
  const double span = LaplaceSpan(lowpass, limits);
  EXPECT_GE(lowpass(span * 0.9), 0.9e-3);
  EXPECT_LT(lowpass(span * 1.2), 1e-3);
  EXPECT_DOUBLE_EQ(LaplaceSpan([](double) { return 1.0; }, limits), 10.0 / (5e-3 * 1e-3));
  TSpanLimits fast = limits;
  fast.MaxSourceFrequency = 1e7;
  EXPECT_DOUBLE_EQ(LaplaceSpan(lowpass, fast), 4e7);
}
