// The independent voltage and current sources: their cards, their branch
// equation, what they load in each mode and what they answer when asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "Device_ISRC.h"
#include "Device_VSRC.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "ModelCards.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractMessageSink.h"
#include "TConvergenceAidData.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
constexpr int32_t kIsource = 24, kVsource = 37;

class SourcesTest : public TDeckFixture<TCircuit, TSimulator, TDeckMessageLog> {
protected:
  void Read(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
  }
  TVSRCinstance* V(const char* name) { return FindInstance<TVSRCinstance>(circuit.get(), kVsource, name); }
  TISRCinstance* I(const char* name) { return FindInstance<TISRCinstance>(circuit.get(), kIsource, name); }
  double Ask(TAbstractDeviceInstance* instance, int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(instance->AskParam(circuit.get(), id, value, 0), 0) << id;
    return value ? value->AsReal() : NAN;
  }
  int AskInteger(TAbstractDeviceInstance* instance, int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(instance->AskParam(circuit.get(), id, value, 0), 0) << id;
    return value ? value->AsInteger() : -1;
  }
  // One DC load and solve in the given mode; the solution becomes the
  // previous solution the asks read.
  std::vector<double> Solve(uint32_t mode) {
    circuit->SetMode(mode);
    EXPECT_EQ(circuit->Load(), 0);
    TAbstractMatrixFrame* matrix = circuit->GetMatrix();
    EXPECT_EQ(matrix->OrderAndFactorGmin(1e-13, 1e-3, 0.0), 0);
    matrix->Solve(circuit->GetRhs(), circuit->GetRhsSpare());
    circuit->GetRhs()[0] = 0.0;  // ground, as the Newton iteration leaves it
    int32_t size = matrix->GetSize();
    std::memcpy(circuit->GetRhsOld(), circuit->GetRhs(), sizeof(double) * static_cast<std::size_t>(size + 1));
    return std::vector<double>(circuit->GetRhs(), circuit->GetRhs() + size + 1);
  }
};
}  // namespace

// 10 V through 1k into a node that a 1 mA source also feeds, 1k to ground
// through a 0 V current sense: V(out) = (10 / 1k + 1m) / (2 / 1k) = 5.5 V.
// A branch current flows into V+ from the circuit: -(10 - 5.5) / 1k for v1,
// 5.5 / 1k for the sense.
TEST_F(SourcesTest, SourceDeckBuildsItsEquationsAndSolvesTheDivider) {
  Read({"v1 in 0 10", "r1 in out 1k", "r2 out x 1k", "i1 0 out 1m", "vsense x 0 0"});
  for (int card = 0; card < 5; ++card) EXPECT_EQ(Errors(card), "") << card;
  // Node equations in card order; branches are made at setup, in type order.
  ASSERT_EQ(circuit->Setup(), 0);
  EXPECT_EQ(V("v1")->GetNode1(), 1);
  EXPECT_EQ(V("v1")->GetNode2(), 0);
  EXPECT_EQ(I("i1")->GetNode2(), 2);
  EXPECT_EQ(V("vsense")->GetNode3() + V("v1")->GetNode3(), 4 + 5);  // after in, out, x
  EXPECT_EQ(circuit->FindBranch("v1"), V("v1")->GetNode3());
  EXPECT_EQ(circuit->FindBranch("vsense"), V("vsense")->GetNode3());
  EXPECT_EQ(circuit->FindBranch("r1"), 0);
  EXPECT_EQ(circuit->GetNodeName(V("v1")->GetNode3()), "v1#branch");
  ASSERT_EQ(circuit->Temperature(), 0);

  std::vector<double> x = Solve(MODEDCOP | MODEINITFLOAT);
  EXPECT_NEAR(x[1], 10.0, 1e-9);
  EXPECT_NEAR(x[2], 5.5, 1e-6);
  EXPECT_NEAR(x[V("v1")->GetNode3()], -4.5e-3, 1e-9);
  EXPECT_NEAR(Ask(V("v1"), 18), -4.5e-3, 1e-9);      // i
  EXPECT_NEAR(Ask(V("v1"), 19), 10 * 4.5e-3, 1e-9);  // p = -(dV)(i)
  EXPECT_NEAR(Ask(V("v1"), 22), 10 / 4.5e-3, 1e-3);  // z
  EXPECT_NEAR(Ask(V("vsense"), 18), 5.5e-3, 1e-9);
  EXPECT_NEAR(Ask(I("i1"), 20), 5.5, 1e-6);      // v = V(I-) - V(I+)
  EXPECT_NEAR(Ask(I("i1"), 17), -5.5e-3, 1e-9);  // p with the DC value
  EXPECT_NEAR(Ask(I("i1"), 18), 1e-3, 1e-15);    // the current loaded
  EXPECT_EQ(AskInteger(I("i1"), 10), 2);         // neg_node
  EXPECT_EQ(AskInteger(I("i1"), 11), 0);         // pos_node
  EXPECT_EQ(AskInteger(V("v1"), 16), 1);         // pos_node
  EXPECT_EQ(AskInteger(V("v1"), 17), 0);         // neg_node

  // Source stepping scales every source alike.
  circuit->SetSrcFact(0.5);
  x = Solve(MODEDCOP | MODEINITFLOAT);
  EXPECT_NEAR(x[2], 2.75, 1e-6);
  circuit->SetSrcFact(1.0);

  // With a ramp time every source starts from 0 and rises linearly.
  circuit->GetEnhancementData()->RampTime = 1e-3;
  circuit->SetTime(0.0);
  x = Solve(MODETRANOP | MODEINITJCT);
  EXPECT_NEAR(x[1], 0.0, 1e-12);
  circuit->SetTime(0.25e-3);
  x = Solve(MODETRAN | MODEINITFLOAT);
  EXPECT_NEAR(x[2], 5.5 / 4, 1e-6);
  circuit->SetTime(2e-3);
  x = Solve(MODETRAN | MODEINITFLOAT);
  EXPECT_NEAR(x[2], 5.5, 1e-6);
  circuit->GetEnhancementData()->RampTime = 0.0;
  circuit->SetTime(0.0);
  // The DC operating point has no ramp.
  circuit->GetEnhancementData()->RampTime = 1e-3;
  x = Solve(MODEDCOP | MODEINITFLOAT);
  EXPECT_NEAR(x[2], 5.5, 1e-6);
}

TEST_F(SourcesTest, SourceCardsSetValuesFunctionsAndPhasors) {
  Read({"v1 1 0 5 ac 2 90", "v2 1 0 ac", "v3 1 0 pulse(0 1 2n)", "v4 1 0 pulse(0)", "v5 1 0 sine(0 1 1k)",
        "i1 1 0 dc 1m sin(0 1 1k) ac 1", "i2 1 0 pwl 0 0 1 1", "v6 1 0 5 foo 1", "v7 1 0 ac 1 2 3",
        "i3 1 0 distof1 0.5 45"});
  EXPECT_EQ(Errors(0), "");
  EXPECT_EQ(Errors(3), "No such parameter on this device\rerror in parameter (pulse)");
  EXPECT_EQ(Errors(7), "unknown parameter (foo)\r");
  EXPECT_EQ(Errors(8), "No such parameter on this device\rerror in parameter (ac)");
  ASSERT_EQ(circuit->Temperature(), 0);

  EXPECT_DOUBLE_EQ(V("v1")->GetDc()->AsReal(), 5.0);
  EXPECT_NEAR(Ask(V("v1"), 14), 0.0, 1e-12);  // acreal
  EXPECT_NEAR(Ask(V("v1"), 15), 2.0, 1e-12);  // acimag
  // "ac" with no value: magnitude 1, phase 0.
  EXPECT_TRUE(V("v2")->GetAcGiven());
  EXPECT_DOUBLE_EQ(Ask(V("v2"), 3), 1.0);
  EXPECT_DOUBLE_EQ(Ask(V("v2"), 4), 0.0);
  EXPECT_DOUBLE_EQ(Ask(V("v2"), 14), 1.0);

  std::unique_ptr<TAbstractValue> coeffs;
  ASSERT_EQ(V("v3")->AskParam(circuit.get(), 13, coeffs, 0), 0);
  ASSERT_EQ(coeffs->Count(), 3);
  EXPECT_DOUBLE_EQ(coeffs->GetRealItem(2), 2e-9);
  EXPECT_EQ(V("v3")->GetFunctionType(), sfPulse);
  EXPECT_DOUBLE_EQ(Ask(V("v3"), 12), 3.0);  // order
  EXPECT_EQ(V("v4")->GetFunctionType(), sfNone);
  // "sine" and "sin" are one function on both source types.
  EXPECT_EQ(V("v5")->GetFunctionType(), sfSin);
  EXPECT_EQ(I("i1")->GetFunctionType(), sfSin);
  EXPECT_DOUBLE_EQ(Ask(V("v5"), 10000), 1000.0);  // the sine frequency
  EXPECT_EQ(I("i2")->GetFunctionType(), sfPwl);
  EXPECT_DOUBLE_EQ(Ask(I("i2"), 15), 4.0);
  EXPECT_DOUBLE_EQ(I("i1")->GetDc()->AsReal(), 1e-3);
  EXPECT_TRUE(I("i1")->GetAcGiven());

  std::unique_ptr<TAbstractValue> none;
  EXPECT_EQ(V("v1")->AskParam(circuit.get(), 10000, none, 0), 7);
  EXPECT_EQ(V("v1")->AskParam(circuit.get(), 99, none, 0), 7);
}

TEST_F(SourcesTest, MissingValuesAreWarnedAboutAtEachTemperaturePass) {
  Read({"v1 1 0", "v2 1 0 pulse(0 1)", "i1 1 0", "i2 1 0 exp(0 1)", "r1 1 0 1k"});
  Log.Lines.clear();
  ASSERT_EQ(circuit->Temperature(), 0);
  std::vector<std::string> expected = {
      "Source i2 has no DC value, transient time 0 value used", "Source i1 has no value, DC 0 assumed",
      "v2: no DC value, transient time 0 value used", "v1: has no value, DC 0 assumed"};
  EXPECT_EQ(Log.Texts(), expected);  // types in table order, newest instance first
}

TEST_F(SourcesTest, AcAndPoleZeroLoadsStampThePhasorAndTheExcitation) {
  Read({"v1 1 0 5 ac 1 0", "v2 1 2 3", "i1 0 2 ac 2", "r1 2 0 1k"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  ASSERT_EQ(circuit->AcLoad(), 0);
  int32_t b1 = V("v1")->GetNode3(), b2 = V("v2")->GetNode3();
  EXPECT_DOUBLE_EQ(circuit->GetRhs()[b1], 1.0);  // the phasor, without the DC value
  EXPECT_DOUBLE_EQ(circuit->GetRhs()[b2], 0.0);
  EXPECT_DOUBLE_EQ(circuit->GetRhs()[2], 2.0);  // into I-
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  EXPECT_DOUBLE_EQ(matrix->FindElement(1, b1, false)->Real, 1.0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(b2, 2, false)->Real, -1.0);

  // Pole-zero: the source with an AC value is the excitation and is opened,
  // every other source is a short.
  int32_t states = 0;
  TAbstractDeviceInfo* vsource = Simulator.GetDeviceInfo(kVsource);
  ASSERT_EQ(vsource->PzSetup(matrix, circuit->GetModelList(kVsource), states, circuit.get()), 0);
  matrix->Clear();
  ASSERT_EQ(vsource->PzLoad(circuit->GetModelList(kVsource), circuit.get(), TComplex{}), 0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(b1, b1, false)->Real, 1.0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(b1, 1, false)->Real, 0.0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(1, b1, false)->Real, 1.0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(b2, b2, false)->Real, 0.0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(b2, 1, false)->Real, 1.0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(b2, 2, false)->Real, -1.0);
}
