// The bipolar transistor read from its cards and brought to an operating
// point in-process: the Gummel-Poon currents against their closed forms,
// the temperature pass, and the answers of the set and ask routines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CKTop.h"
#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "Device_BJT.h"
#include "TAbstractJob.h"
#include "TValue.h"

namespace {
// The thermal voltage at the default 27 degrees.
const double kVt = 300.15 * 1.3806226e-23 / 1.6021918e-19;

class BjtDeckTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // Reads the cards, sets the circuit up and solves its operating point.
  void Solve(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
    ExpectNoCardErrors();
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
    ASSERT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 0);
  }
  TBJTinstance* Transistor(const char* name = "q1") {
    return FindInstance<TBJTinstance>(circuit.get(), Simulator.FindDeviceType("BJT"), name);
  }
  double Ask(const char* name, int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    TBJTinstance* q = Transistor(name);
    if (!q) {
      ADD_FAILURE() << "no " << name;
      return NAN;
    }
    EXPECT_EQ(q->AskParam(circuit.get(), id, value, 0), 0) << id;
    return value ? value->AsReal() : NAN;
  }
  double Ask(int32_t id) { return Ask("q1", id); }
  double AskModel(int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Transistor()->GetModel()->AskModelParam(circuit.get(), id, value), 0) << id;
    return value ? value->AsReal() : NAN;
  }
};

// Ids of the asks.
enum : int32_t {
  askIcvbe = 3,
  askIcvce = 4,
  askIc = 211,
  askIb = 212,
  askIe = 236,
  askVbe = 209,
  askVbc = 210,
  askGpi = 213,
  askGm = 215,
  askGo = 216,
  askGx = 225,
  askP = 238
};

const std::vector<std::string> kBias = {"vbe b 0 dc 0.7", "vce c 0 dc 5", "q1 c b 0 mod"};

std::vector<std::string> WithModel(const std::string& model) {
  std::vector<std::string> lines = kBias;
  lines.push_back(".model mod npn " + model);
  return lines;
}
}  // namespace

TEST_F(BjtDeckTest, ForwardActiveCurrentsAndTransconductance) {
  Solve(WithModel("is=1e-16 bf=100"));
  EXPECT_NEAR(Ask(askIc), 5.6746834e-5, 1e-6 * 5.6746834e-5);
  EXPECT_NEAR(Ask(askGm), 2.1940313e-3, 1e-6 * 2.1940313e-3);
  EXPECT_NEAR(Ask(askIb), 5.6746834e-7, 1e-5 * 5.6746834e-7);
  EXPECT_NEAR(Ask(askIe), -Ask(askIc) - Ask(askIb), 1e-18);
  EXPECT_NEAR(Ask(askGpi), Ask(askGm) / 100, 1e-5 * Ask(askGm) / 100);
  EXPECT_DOUBLE_EQ(Ask(askVbe), 0.7);
  EXPECT_DOUBLE_EQ(Ask(askVbc), -4.3);
  EXPECT_NEAR(Ask(askP), 5 * Ask(askIc) + 0.7 * Ask(askIb), 1e-15);
}

// The base charge qb = q1 (1 + (1 + 4 q2)^nk) / 2 with q1 = 1 / (1 - vbc/vaf)
// and q2 = Ibe / ikf divides the transport current; the leakage and gmin
// terms are below 1e-6 of it here.
TEST_F(BjtDeckTest, EarlyEffectAndHighInjectionFollowTheBaseCharge) {
  struct TCase {
    const char* model;
    double vaf, ikf, nk;
  } cases[] = {
      {"is=1e-16 bf=100 vaf=50", 50, 0, 0.5},
      {"is=1e-16 bf=100 ikf=1e-4", 0, 1e-4, 0.5},
      {"is=1e-16 bf=100 ikf=1e-4 nk=1", 0, 1e-4, 1},
      {"is=1e-16 bf=100 vaf=20 ikf=1e-3", 20, 1e-3, 0.5},
  };
  const double ibe = 1e-16 * (std::exp(0.7 / kVt) - 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.model);
    TearDown();
    SetUp();
    Solve(WithModel(c.model));
    const double q1 = c.vaf != 0 ? 1 / (1 + 4.3 / c.vaf) : 1.0;
    const double q2 = c.ikf != 0 ? ibe / c.ikf : 0.0;
    const double qb = q1 * (1 + std::pow(1 + 4 * q2, c.nk)) / 2;
    EXPECT_NEAR(Ask(askIc), ibe / qb, 2e-6 * ibe / qb);
    // The output conductance is the Early slope d(Ibe/qb)/dvce, plus the
    // collector junction's gmin through qb.
    if (c.vaf != 0 && c.ikf == 0) {
      const double go = ibe / c.vaf + 1e-12 / q1;
      EXPECT_NEAR(Ask(askGo), go, 1e-6 * go);
    }
  }
}

// A zero means infinite for each of the four: no inverse is taken of it,
// whether the zero is a default or given.
TEST_F(BjtDeckTest, ZeroEarlyVoltagesAndCornerCurrentsMeanInfinite) {
  Solve(WithModel("is=1e-16 bf=100 vaf=0 var=0 ikf=0 ikr=0"));
  for (int32_t id : {bjtInvEarlyF, bjtInvEarlyR, bjtInvRollOffF, bjtInvRollOffR}) EXPECT_EQ(AskModel(id), 0.0) << id;
  EXPECT_NEAR(Ask(askIc), 5.6746834e-5, 1e-6 * 5.6746834e-5);
  for (int32_t id : {askGo, askGm, askGpi}) EXPECT_TRUE(std::isfinite(Ask(id))) << id;
  // A reverse-biased emitter junction reads var: still finite without it.
  TearDown();
  SetUp();
  Solve({"vbe b 0 dc -1", "vce c 0 dc 0.7", "q1 c b 0 mod", ".model mod npn var=0 ikr=0"});
  for (int32_t id : {askIc, askIb, askGo, askGm}) EXPECT_TRUE(std::isfinite(Ask(id))) << id;
}

TEST_F(BjtDeckTest, InitialConditionVectorTakesOneOrTwoItems) {
  AddCards({"q1 c b 0 mod ic=0.6,4", "q2 c b 0 mod ic=0.65", "q3 c b 0 mod ic=0.6,4,1", ".model mod npn"});
  ASSERT_EQ(ParseCards(), 0);
  EXPECT_EQ(Errors(0), "");
  EXPECT_EQ(Errors(1), "");
  EXPECT_NE(Errors(2).find("parameter value out of range or the wrong type"), std::string::npos) << Errors(2);
  EXPECT_DOUBLE_EQ(Ask("q1", askIcvbe), 0.6);
  EXPECT_DOUBLE_EQ(Ask("q1", askIcvce), 4.0);
  EXPECT_DOUBLE_EQ(Ask("q2", askIcvbe), 0.65);
  EXPECT_EQ(Ask("q2", askIcvce), 0.0);
  EXPECT_EQ(Ask("q3", askIcvbe), 0.0);  // the refused vector changed nothing

  TRealVectorValue three;
  for (double x : {1.0, 2.0, 3.0}) three.AppendReal(x);
  EXPECT_EQ(Transistor("q3")->SetParam(5, &three, 0), 11);
}

TEST_F(BjtDeckTest, CurrentsAndPowerAreRefusedDuringAnAcAnalysis) {
  Solve(WithModel("is=1e-16"));
  TDeckAcJob ac;
  circuit->SetCurrentJob(&ac);
  std::unique_ptr<TAbstractValue> value;
  for (int32_t id : {int32_t{askIc}, int32_t{askIb}, int32_t{askIe}, int32_t{237}}) {
    EXPECT_EQ(Transistor()->AskParam(circuit.get(), id, value, 0), 111) << id;
  }
  EXPECT_EQ(Transistor()->AskParam(circuit.get(), askP, value, 0), 112);
  EXPECT_EQ(Transistor()->AskParam(circuit.get(), askGm, value, 0), 0);
  circuit->SetCurrentJob(nullptr);
}

TEST_F(BjtDeckTest, TemperatureScalesResistancesAndClampsFc) {
  Solve({"vbe b 0 dc 0.7", "vce c 0 dc 5", "q1 c b 0 mod temp=37", "q2 c b 0 mod", "q3 c b 0 pmod",
         ".model mod npn rb=100 trb1=0.01 fc=1", ".model pmod pnp"});
  // rbm follows rb with its own coefficients (none here); at low current
  // the base charge is 1, so gx is 1/rbm.
  EXPECT_NEAR(Transistor("q1")->tRb, 110.0, 1e-9);
  EXPECT_NEAR(Transistor("q2")->tRb, 100.0, 1e-9);
  EXPECT_NEAR(Ask("q2", askGx), 1 / 100.0, 1e-12);
  EXPECT_NEAR(Ask("q1", 7), 37.0, 1e-12);
  EXPECT_NEAR(AskModel(bjtFc), 0.9999, 0.0);
  ASSERT_EQ(Log.Texts().size(), 1u);
  EXPECT_EQ(Log.Texts()[0], "BJT model mod, parameter fc limited to 0.9999");
  ASSERT_EQ(circuit->Temperature(), 0);
  EXPECT_EQ(Log.Texts().size(), 1u);  // the clamped value is silent
  // Internal base node only: no rc, no re.
  EXPECT_NE(Transistor()->basePrimeNode, Transistor()->baseNode());
  EXPECT_EQ(Transistor()->colPrimeNode, Transistor()->colNode());
  EXPECT_EQ(Transistor()->emitPrimeNode, Transistor()->emitNode());

  TAbstractDeviceModel* pnp = Transistor("q3")->GetModel();
  std::unique_ptr<TAbstractValue> value;
  ASSERT_EQ(pnp->AskModelParam(circuit.get(), bjtNpn, value), 0);
  EXPECT_EQ(value->AsInteger(), 0);
  ASSERT_EQ(pnp->AskModelParam(circuit.get(), bjtPnp, value), 0);
  EXPECT_EQ(value->AsInteger(), -1);
  ASSERT_EQ(pnp->AskModelParam(circuit.get(), bjtType, value), 0);
  std::string text;
  value->AsString(text);
  EXPECT_EQ(text, "pnp");
}

TEST_F(BjtDeckTest, InitialConditionsTakeTheTerminalVoltagesNotGiven) {
  Solve({"vbe b 0 dc 0.7", "vce c 0 dc 5", "r1 e 0 1", "q1 c b e mod icvbe=0.6", ".model mod npn"});
  double* rhs = circuit->GetRhs();
  rhs[NodeEquation(circuit.get(), "b")] = 0.8;
  rhs[NodeEquation(circuit.get(), "c")] = 3.0;
  rhs[NodeEquation(circuit.get(), "e")] = 0.5;
  const int32_t type = Simulator.FindDeviceType("BJT");
  ASSERT_EQ(Simulator.GetDeviceInfo(type)->SetIC(circuit->GetModelList(type), circuit.get()), 0);
  EXPECT_DOUBLE_EQ(Ask(askIcvbe), 0.6);
  EXPECT_DOUBLE_EQ(Ask(askIcvce), 2.5);
  EXPECT_EQ(Transistor()->icvce.Given, 0);  // taken again at the next initial conditions
}

TEST_F(BjtDeckTest, LeakageCurrentsDefaultToMultiplesOfIs) {
  AddCards({"q1 c b 0 mod", ".model mod npn is=1e-15 isc=3e-14"});
  ASSERT_EQ(ParseCards(), 0);
  TAbstractDeviceModel* model = Transistor()->GetModel();
  TRealValue two(2.0), five(5.0);
  ASSERT_EQ(model->SetModelParam(bjtC2, &two), 0);
  ASSERT_EQ(model->SetModelParam(bjtC4, &five), 0);
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  EXPECT_DOUBLE_EQ(AskModel(bjtIse), 2e-15);
  EXPECT_DOUBLE_EQ(AskModel(bjtIsc), 3e-14);  // given: the multiple is not used
  // tnom not given: the circuit's nominal temperature in kelvin.
  EXPECT_DOUBLE_EQ(AskModel(bjtTnom), 300.15);
  // No resistances: no internal nodes, every element still requested.
  TBJTinstance* q = Transistor();
  EXPECT_EQ(q->colPrimeNode, q->colNode());
  EXPECT_EQ(q->basePrimeNode, q->baseNode());
  for (TMatrixElement* element : q->Elements) EXPECT_NE(element, nullptr);
}

// An earlier transient leaves its last charge currents in the states; a DC
// solution that follows takes none of them for a current.
TEST_F(BjtDeckTest, StaleChargeCurrentsDoNotReachADcSolution) {
  Solve({"vbe b 0 dc 0.7", "vcc vcc 0 dc 5", "rc vcc c 1k", "q1 c b 0 mod", ".model mod npn cjs=1p cjc=1p xcjc=0.5"});
  const int32_t c = NodeEquation(circuit.get(), "c");
  const double before = circuit->GetRhs()[c];
  double* s0 = circuit->GetState(0);
  s0[Transistor()->GetStateIndex() + bjtCqcs] = 1e-3;
  s0[Transistor()->GetStateIndex() + bjtCqbx] = 1e-3;
  ASSERT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 0);
  EXPECT_NEAR(circuit->GetRhs()[c], before, 1e-9);
}
