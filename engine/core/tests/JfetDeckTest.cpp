// The junction FET and its PSpice form read from their cards and brought to
// an operating point in-process: the drain current by region against its
// closed forms, the hooks' conductances and capacitances against central
// differences of their currents and charges, the temperature rules, and the
// answers of the set and ask routines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CKTop.h"
#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "DevicePSpice_JFET.h"
#include "Device_JFET.h"
#include "TAbstractJob.h"
#include "TValue.h"

namespace {

class JfetDeckTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  void Prepare(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
    ExpectNoCardErrors();
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
  }
  void Solve(const std::vector<std::string>& lines) {
    Prepare(lines);
    ASSERT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 0);
  }
  // The instance j1 of whichever of the two types its model chose.
  TJFETinstance* Fet(const char* name = "j1") {
    for (const char* type : {"JFET", "PSpice JFET"})
      if (auto* j = FindInstance<TJFETinstance>(circuit.get(), Simulator.FindDeviceType(type), name)) return j;
    ADD_FAILURE() << "no " << name;
    return nullptr;
  }
  std::string TypeOf(const char* name = "j1") {
    std::string type;
    Simulator.GetDeviceInfo(Fet(name)->GetModel()->GetTypeIndex())->GetName(type);
    return type;
  }
  TJFETinfo* Info() { return static_cast<TJFETinfo*>(Simulator.GetDeviceInfo(Fet()->GetModel()->GetTypeIndex())); }
  TJFETmodel* Model() { return static_cast<TJFETmodel*>(Fet()->GetModel()); }
  double Ask(int32_t id, const char* name = "j1") {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Fet(name)->AskParam(circuit.get(), id, value, 0), 0) << id;
    return value ? value->AsReal() : NAN;
  }
};

std::vector<std::string> Biased(double vds, const std::string& model, const std::string& card = "j1 d 0 0 jm") {
  return {"vd d 0 dc " + std::to_string(vds), card, ".model jm njf " + model};
}

}  // namespace

// Vgs = 0 with vto = -2: vgst = 2, saturation at 5 V, linear at 1 V. The
// gate-drain leakage and gmin carry about 5e-12 A.
TEST_F(JfetDeckTest, DrainCurrentByRegionAndInReverse) {
  struct TCase {
    const char* model;
    double vds, id;
  } cases[] = {
      {"vto=-2 beta=1e-4 lambda=0.02 b=0.5", 5, 3.6666667e-4},
      {"vto=-2 beta=1e-4 lambda=0.02 b=0.5", 1, 2.7200000e-4},
      {"vto=-2 beta=1e-4 b=1 lambda=0", 5, 4.0e-4},
      {"vto=-2 beta=1e-4 b=1 lambda=0", 1, 3.0e-4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " vds=" + std::to_string(c.vds));
    TearDown();
    SetUp();
    Solve(Biased(c.vds, c.model));
    ExpectRelative(Ask(jfetId), c.id, 1e-6);
    ExpectRelative(Ask(jfetIs), -c.id, 1e-6);
    // Drain and source exchanged on the card: the same device seen from
    // the other end, with the gate now tied to the card's drain.
    TearDown();
    SetUp();
    Solve(Biased(c.vds, c.model, "j1 0 0 d jm"));
    ExpectRelative(Ask(jfetId), -c.id, 1e-6);
  }
}

TEST_F(JfetDeckTest, CurrentAndConductancesAreContinuousAndMatchTheirDifferences) {
  Prepare(Biased(5, "vto=-2 beta=1e-4 lambda=0.02 b=0.5"));
  TFETbias bias = Info()->Bias(Model(), Fet());
  const double h = 1e-7, vgs = 0.0;
  for (double vds : {2.0, 1.0, 3.5, -1.0, -2.0, -3.5}) {
    SCOPED_TRACE(vds);
    // At the region boundary vds = vgst both sides agree.
    const TDrainCurrent below = Info()->DrainCurrent(Model(), bias, vgs, vgs - vds + 1e-12);
    const TDrainCurrent above = Info()->DrainCurrent(Model(), bias, vgs, vgs - vds - 1e-12);
    EXPECT_NEAR(below.cdrain, above.cdrain, 1e-14);
    EXPECT_NEAR(below.gds, above.gds, 1e-9 * std::fabs(above.gds) + 1e-14);
    // gm by vgs at fixed vds, gds by vds at fixed vgs.
    auto at = [&](double gs, double ds) { return Info()->DrainCurrent(Model(), bias, gs, gs - ds).cdrain; };
    const TDrainCurrent i = Info()->DrainCurrent(Model(), bias, vgs, vgs - vds);
    EXPECT_NEAR(i.gm, (at(vgs + h, vds) - at(vgs - h, vds)) / (2 * h), 1e-6 * std::fabs(i.gm) + 1e-12);
    EXPECT_NEAR(i.gds, (at(vgs, vds + h) - at(vgs, vds - h)) / (2 * h), 1e-6 * std::fabs(i.gds) + 1e-12);
  }
}

TEST_F(JfetDeckTest, DopingTailWithoutAPotentialGapIsRefused) {
  // b = 1 needs no gap: pb = vto is fine and the factor is 0.
  Solve(Biased(5, "vto=1 pb=1 beta=1e-4"));
  EXPECT_EQ(Model()->bFactor, 0.0);
  TearDown();
  SetUp();
  AddCards(Biased(5, "vto=1 pb=1 b=0.5"));
  ASSERT_EQ(ParseCards(), 0);
  ASSERT_EQ(circuit->Setup(), 0);
  EXPECT_EQ(circuit->Temperature(), rcBadParameter);
  EXPECT_TRUE(Log.Has("jm: pb equal to vto leaves the doping tail b undefined"));
}

TEST_F(JfetDeckTest, GateChargesAndCapacitancesAgree) {
  struct TCase {
    const char* model;
  } cases[] = {{"cgs=1p cgd=2p"}, {"cgs=1p cgd=2p alpha=0"}, {"cgs=1p cgd=2p m=0.3 tnom=50"}, {"cgs=1p cgd=1p m=1"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.model);
    TearDown();
    SetUp();
    Prepare(Biased(5, c.model));
    TJFETinstance* j = Fet();
    double* s0 = circuit->GetState(0);
    auto charges = [&](double v, double& capgs, double& capgd) {
      Info()->GateJunctionCharges(Model(), j, circuit.get(), v, v, capgd, capgs);
      return std::pair{s0[j->GetStateIndex() + fetQgs], s0[j->GetStateIndex() + fetQgd]};
    };
    const double h = 1e-6, corner = j->tempDepletionCap;
    for (double v : {-3.0, 0.2, corner - 0.1, corner + 0.3}) {
      SCOPED_TRACE(v);
      double cgs, cgd, unused;
      charges(v, cgs, cgd);
      const auto up = charges(v + h, unused, unused), down = charges(v - h, unused, unused);
      EXPECT_NEAR(cgs, (up.first - down.first) / (2 * h), 1e-6 * cgs);
      EXPECT_NEAR(cgd, (up.second - down.second) / (2 * h), 1e-6 * cgd);
    }
    // The charge is continuous at the corner.
    double unused;
    const auto below = charges(corner - 1e-12, unused, unused), above = charges(corner + 1e-12, unused, unused);
    EXPECT_NEAR(below.first, above.first, 1e-22);
  }
}

TEST_F(JfetDeckTest, AddedKeywordsChooseThePSpiceFormAndItsTemperatureRules) {
  Solve(Biased(5, "vto=-2 beta=1e-4", "j1 d 0 0 jm temp=127"));
  EXPECT_EQ(TypeOf(), "JFET");
  TearDown();
  SetUp();
  // dT = 100 K: beta times 1.01^-50, and the gate-drain junction leaks the
  // saturation current at 127 degrees.
  Solve(Biased(5, "vto=-2 beta=1e-4 betatce=-0.5", "j1 d 0 0 jm temp=127"));
  EXPECT_EQ(TypeOf(), "PSpice JFET");
  auto* j = static_cast<TPSpiceJFETinstance*>(Fet());
  ExpectRelative(j->tempBeta, 1e-4 * 0.60803882, 1e-7);
  ExpectRelative(j->tempSatCurrent, 1.0777e-9, 1e-3);
  ExpectRelative(Ask(jfetId), 2.4321661e-4, 1e-6);
  TearDown();
  SetUp();
  // At T = tnom the PSpice values are the card's own.
  Solve(Biased(5, "vto=-1.5 beta=2e-4 cgs=1p vtotc=-2e-3 alpha=0"));
  j = static_cast<TPSpiceJFETinstance*>(Fet());
  EXPECT_DOUBLE_EQ(j->tempThreshold, -1.5);
  EXPECT_DOUBLE_EQ(j->tempBeta, 2e-4);
  EXPECT_NEAR(j->tempGatePotential, 1.0, 1e-12);
  EXPECT_NEAR(j->tempCgs, 1e-12, 1e-24);
}

TEST_F(JfetDeckTest, PSpiceGateConductancesAreTheDerivativesOfTheGateCurrents) {
  Prepare(Biased(5, "vto=-2 beta=1e-4 isr=1e-10 n=1.2 nr=2 m=0.4 alpha=0.1 vk=1 is=1e-12"));
  TJFETinstance* j = Fet();
  const TFETbias bias = Info()->Bias(Model(), j);
  auto gate = [&](double vgs, double vgd) {
    const TDrainCurrent drain = Info()->DrainCurrent(Model(), bias, vgs, vgd);
    return Info()->GateJunctionCurrents(circuit.get(), j, Model(), bias, vgd, vgs, drain);
  };
  const double h = 1e-5;
  // Forward, reverse, and in saturation where the ionisation current flows.
  for (auto [vgs, vgd] : {std::pair{0.4, 0.3}, std::pair{-0.5, -1.0}, std::pair{0.0, -5.0}}) {
    SCOPED_TRACE(std::to_string(vgs) + " " + std::to_string(vgd));
    const TGateCurrents g = gate(vgs, vgd);
    const double igs = g.cg - g.cgd;
    const double dgs =
        ((gate(vgs + h, vgd).cg - gate(vgs + h, vgd).cgd) - (gate(vgs - h, vgd).cg - gate(vgs - h, vgd).cgd)) / (2 * h);
    const double dgd = (gate(vgs, vgd + h).cgd - gate(vgs, vgd - h).cgd) / (2 * h);
    EXPECT_NEAR(g.ggs, dgs, 1e-5 * std::fabs(dgs) + 1e-18);
    EXPECT_NEAR(g.ggd, dgd, 1e-5 * std::fabs(dgd) + 1e-18);
    EXPECT_TRUE(std::isfinite(igs));
  }
  EXPECT_GT(gate(0.0, -5.0).cgd, 0.0);  // ionisation outweighs the leakage
}

TEST_F(JfetDeckTest, ParametersAsksAndRefusals) {
  Solve({"vd d 0 dc 5", "j1 d 0 0 jm ic=2", "j2 d 0 0 jp", ".model jm njf rd=100 rs=50 kf=1e-10", ".model jp pjf"});
  EXPECT_DOUBLE_EQ(Ask(jfetIcVds), 2.0);
  EXPECT_FALSE(Fet()->icVGS.Given);
  std::unique_ptr<TAbstractValue> value;
  ASSERT_EQ(Model()->AskModelParam(circuit.get(), jfetGd, value), 0);
  EXPECT_DOUBLE_EQ(value->AsReal(), 0.01);
  EXPECT_EQ(Model()->AskModelParam(circuit.get(), jfetKf, value), rcBadParameter);
  ASSERT_EQ(Model()->AskModelParam(circuit.get(), jfetType, value), 0);
  std::string text;
  value->AsString(text);
  EXPECT_EQ(text, "njf");
  ASSERT_EQ(Fet("j2")->GetModel()->AskModelParam(circuit.get(), jfetType, value), 0);
  value->AsString(text);
  EXPECT_EQ(text, "pjf");
  // Internal nodes behind rd and rs, kept by a second setup.
  const int32_t dp = Fet()->drainPrimeNode, sp = Fet()->sourcePrimeNode;
  EXPECT_NE(dp, Fet()->drainNode());
  EXPECT_NE(sp, Fet()->sourceNode());
  int32_t states = 0;
  ASSERT_EQ(Info()->PzSetup(circuit->GetMatrix(), circuit->GetModelList(Fet()->GetModel()->GetTypeIndex()), states,
                            circuit.get()),
            0);
  EXPECT_EQ(Fet()->drainPrimeNode, dp);
  EXPECT_EQ(Fet()->sourcePrimeNode, sp);
  // Currents and power are refused during an AC analysis.
  TDeckAcJob ac;
  circuit->SetCurrentJob(&ac);
  for (int32_t id : {jfetIg, jfetId, jfetIgd, jfetIs}) EXPECT_EQ(Fet()->AskParam(circuit.get(), id, value, 0), 111);
  EXPECT_EQ(Fet()->AskParam(circuit.get(), jfetP, value, 0), 112);
  EXPECT_EQ(Fet()->AskParam(circuit.get(), jfetGm, value, 0), 0);
  circuit->SetCurrentJob(nullptr);
}
