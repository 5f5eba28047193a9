// The GaAs MESFET read from its cards and brought to an operating point
// in-process: the drain current by region, the gate charge against the
// central difference of its charge, the refused junction potential, and the
// answers of the set and ask routines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CKTop.h"
#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "Device_MES.h"
#include "TAbstractJob.h"
#include "TValue.h"

namespace {

// Drives one MESFET named z1 through parsing, setup, temperature step and operating point on a
// fresh circuit, then compares its answers with precomputed figures. Solve runs those stages in
// the order each depends on, and Fet, Info, Model and the two ask helpers then read the circuit it
// left in the fixture. Tests that expect a refusal run the stages themselves, and the gate-charge
// test calls its function directly, with no deck. Loops over cases rebuild the fixture each time.
class MesDeckTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // A failed ASSERT ends only this helper, so the calling test still runs its own checks
  // afterwards.
  void Solve(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
    ExpectNoCardErrors();
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
    ASSERT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 0);
  }
  TMESinstance* Fet(const char* name = "z1") {
    return FindInstance<TMESinstance>(circuit.get(), Simulator.FindDeviceType("MES"), name);
  }
  TMESinfo* Info() { return static_cast<TMESinfo*>(Simulator.GetDeviceInfo(Simulator.FindDeviceType("MES"))); }
  // The model is reached through z1, so a deck must hold an instance of that name before AskModel
  // can work.
  TMESmodel* Model() { return static_cast<TMESmodel*>(Fet()->GetModel()); }
  double Ask(int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Fet()->AskParam(circuit.get(), id, value, 0), 0) << id;
    // NAN equals nothing, so a missing value also fails the equality checks of the callers.
    return value ? value->AsReal() : NAN;
  }
  double AskModel(int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Model()->AskModelParam(circuit.get(), id, value), 0) << id;
    return value ? value->AsReal() : NAN;
  }
};

}  // namespace

TEST_F(MesDeckTest, DefaultModelDrainCurrentByRegion) {
  // Vgs = 0, vto = -2: saturation from 3/alpha = 1.5 V; below it the cubic
  // factor lfact = 1 - (1 - alpha vds / 3)^3, 19/27 at 0.5 V.
  struct TCase {
    const char* card;
    double vds, id, gm;
  } cases[] = {
      {"z1 d 0 0 zm", 3.0, 6.25e-3, 5.078125e-3},
      {"z1 d 0 0 zm", 0.5, 4.3981481e-3, 5.078125e-3 * 19 / 27},
      {"z1 0 0 d zm", 3.0, -6.25e-3, NAN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.card) + " " + std::to_string(c.vds));
    // The cases reuse the names vd, z1 and zm, so each needs an empty circuit.
    TearDown();
    SetUp();
    Solve({"vd d 0 dc " + std::to_string(c.vds), c.card, ".model zm nmf"});
    ExpectRelative(Ask(mesCd), c.id, 1e-7);
    if (!std::isnan(c.gm)) ExpectRelative(Ask(mesGm), c.gm, 1e-7);
  }
  // These read the circuit of the last case, which serves because the model card is the same in
  // all three.
  ExpectRelative(AskModel(mesVcrit), 0.7302681, 1e-7);
  ExpectRelative(AskModel(mesDeplCap), 0.5, 1e-12);
}

TEST_F(MesDeckTest, GateChargeCapacitancesAreItsDerivatives) {
  const double phib = 1.0, vcap = 0.5, vto = -2.0, c0 = 1e-12, h = 1e-6;
  // Both sides at -1 V: 0.87644696 pF each.
  const TMesGateCharge q = MesGateCharge(-1, -1, phib, vcap, vto, c0, c0);
  ExpectRelative(q.cgs, 0.87644696e-12, 1e-7);
  ExpectRelative(q.cgd, 0.87644696e-12, 1e-7);
  for (auto [vgs, vgd] : {std::pair{-1.0, -1.0}, std::pair{-0.5, -3.0}, std::pair{0.3, -1.0}, std::pair{0.6, 0.55}}) {
    SCOPED_TRACE(std::to_string(vgs) + " " + std::to_string(vgd));
    // The drain side gets twice the capacitance, so exchanging the two sides would show even at
    // equal voltages.
    const TMesGateCharge at = MesGateCharge(vgs, vgd, phib, vcap, vto, c0, 2 * c0);
    auto charge = [&](double gs, double gd) { return MesGateCharge(gs, gd, phib, vcap, vto, c0, 2 * c0).q; };
    ExpectRelative(at.cgs, (charge(vgs + h, vgd) - charge(vgs - h, vgd)) / (2 * h), 1e-6);
    ExpectRelative(at.cgd, (charge(vgs, vgd + h) - charge(vgs, vgd - h)) / (2 * h), 1e-6);
  }
}

TEST_F(MesDeckTest, JunctionPotentialAtOrBelowHalfAVoltIsRefused) {
  for (const char* pb : {"0.5", "0.3"}) {
    SCOPED_TRACE(pb);
    TearDown();
    SetUp();
    // Solve would not do here, as it asserts that the temperature step succeeds. Parsing and setup
    // still pass; 0.5 itself is refused along with 0.3.
    AddCards({"vd d 0 dc 1", "z1 d 0 0 zm", std::string(".model zm nmf pb=") + pb});
    ASSERT_EQ(ParseCards(), 0);
    ASSERT_EQ(circuit->Setup(), 0);
    EXPECT_EQ(circuit->Temperature(), rcBadParameter);
    EXPECT_TRUE(Log.Has("zm: gate junction potential pb must be above 0.5 V"));
  }
}

TEST_F(MesDeckTest, ParametersAsksAndRefusals) {
  Solve({"vd d 0 dc 1", "z1 d 0 0 zm ic=0.5,-1", ".model zm pmf rs=10"});
  EXPECT_DOUBLE_EQ(Ask(mesIcVds), 0.5);
  EXPECT_DOUBLE_EQ(Ask(mesIcVgs), -1.0);
  // The model answers with conductances: rs=10 gives 1/10 = 0.1, while the omitted drain
  // resistance reads as 0.
  EXPECT_DOUBLE_EQ(AskModel(mesGs), 0.1);
  EXPECT_EQ(AskModel(mesGd), 0.0);
  std::unique_ptr<TAbstractValue> value;
  ASSERT_EQ(Model()->AskModelParam(circuit.get(), mesType, value), 0);
  std::string text;
  value->AsString(text);
  EXPECT_EQ(text, "pmf");
  TRealValue zero(0);
  // Setting the nmf flag to zero is accepted but leaves the polarity at the card's pmf, -1.
  EXPECT_EQ(Model()->SetModelParam(mesNmf, &zero), 0);
  EXPECT_EQ(Model()->deviceType, -1);
  for (int32_t id : {mesKf, mesAf, mesNmf, mesPmf})
    EXPECT_EQ(Model()->AskModelParam(circuit.get(), id, value), rcBadParameter) << id;
  EXPECT_EQ(Fet()->AskParam(circuit.get(), mesIc, value, 0), rcBadParameter);
  // Only the source has an internal node.
  EXPECT_EQ(Fet()->drainPrimeNode, Fet()->drainNode());
  EXPECT_NE(Fet()->sourcePrimeNode, Fet()->sourceNode());
  TDeckAcJob ac;
  // The job lives on the stack, so the circuit's pointer to it is cleared before the test returns.
  circuit->SetCurrentJob(&ac);
  EXPECT_EQ(Fet()->AskParam(circuit.get(), mesIs, value, 0), 111);
  EXPECT_EQ(Fet()->AskParam(circuit.get(), mesP, value, 0), 112);
  EXPECT_EQ(Fet()->AskParam(circuit.get(), mesGm, value, 0), 0);
  circuit->SetCurrentJob(nullptr);
}
