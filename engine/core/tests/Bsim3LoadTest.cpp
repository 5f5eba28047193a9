// The third short-channel type brought to an operating point in-process:
// the bulk junctions with their linear continuation, the drain current's
// conductances against central differences, and the reversed device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "B3Load.h"
#include "CKTop.h"
#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "Device_BSIM3.h"
#include "TAbstractJob.h"

namespace {


// Small decks are solved to an operating point, and the currents and conductances left in the
// instance are checked. Two tests read the solved state itself, against known figures or against
// the same device turned round. The slope test uses the solve only to prepare the instance, then
// calls the current function at biases of its own. Restart gives a test a second circuit, which
// invalidates instance pointers taken from the first.
class Bsim3LoadTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // A failed assertion leaves only this helper, not the calling test, which is why some callers
  // check the instance for null afterwards.
  void Solve(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
    ExpectNoCardErrors();
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
    ASSERT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 0);
  }
  void Restart() {
    TearDown();
    SetUp();
  }
  TBSIM3instance* Here(const char* name = "m1") {
    return FindInstance<TBSIM3instance>(circuit.get(), Simulator.FindDeviceType("BSIM3"), name);
  }
};

TEST_F(Bsim3LoadTest, BulkJunctionsContinueLinearlyAboveHalfAVolt) {
  // Both junctions see the same bias, so the figures are for two. Carrying the 0.4 V figure on
  // exponentially to 0.7 V would give about 1.1e-4 A; following the tangent from 0.5 V gives
  // 4.34e-7 A.
  const struct {
    const char* Bulk;
    double Current;
  } cases[] = {{"0.7", 4.3436264e-7}, {"0.4", 1.0420810e-9}};
  for (const auto& c : cases) {
    Restart();
    Solve({"vb b 0 dc " + std::string(c.Bulk), "m1 0 0 0 b n1 as=1p ad=1p", ".model n1 nmos level=7"});
    TBSIM3instance* m = Here();
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->cbs + m->cbd, c.Current, 1e-6 * c.Current) << c.Bulk;
    // At Vds = 0 the channel carries nothing, so the junction part must cancel exactly.
    EXPECT_EQ(m->id + m->cbd, 0.0) << c.Bulk;
  }
}

// The stored conductances are the slopes of the currents, in every region
// and along every direction, with the substrate current switched on.
TEST_F(Bsim3LoadTest, ConductancesAreTheSlopesOfTheCurrents) {
  Solve({"vd d 0 dc 1", "m1 d 0 0 0 n1 l=1u w=10u",
         ".model n1 nmos level=7 vth0=0.7 k1=0.53 k2=-0.0186 alpha0=1e-6 beta0=20 ngate=5e20"});
  TBSIM3instance* m = Here();
  ASSERT_NE(m, nullptr);
  const TBSIM3model& model = *m->B3Model();
  const double temp = circuit->GetTemp(), h = 1e-6;
  const struct {
    double Vds, Vgs, Vbs;
  } biases[] = {{0.05, 1.5, 0}, {2.0, 1.2, -0.5}, {3.0, 0.3, -1}, {0.5, 2.5, 0.2}, {1.5, 0.8, -2}};
  struct TSample {
    double ids, isub, gm, gds, gmbs, gbg, gbd, gbb;
  };
  auto at = [&](double vds, double vgs, double vbs) {
    const TB3CurrentCore core = B3DrainCurrent(model, *m, temp, vds, vgs, vbs);
    return TSample{core.ids, core.isub, m->gm, m->gds, m->gmbs, m->gbgs, m->gbds, m->gbbs};
  };
  for (const auto& b : biases) {
    // The conductances are copied out at once, since the shifted calls below overwrite them in the
    // instance.
    const TSample s = at(b.Vds, b.Vgs, b.Vbs);
    const TSample g1 = at(b.Vds, b.Vgs + h, b.Vbs), g0 = at(b.Vds, b.Vgs - h, b.Vbs);
    const TSample d1 = at(b.Vds + h, b.Vgs, b.Vbs), d0 = at(b.Vds - h, b.Vgs, b.Vbs);
    const TSample b1 = at(b.Vds, b.Vgs, b.Vbs + h), b0 = at(b.Vds, b.Vgs, b.Vbs - h);
    // Summed magnitudes set the tolerance, because a single conductance can be almost zero, as gds
    // is in saturation.
    const double scale = std::fabs(s.gm) + std::fabs(s.gds),
                 sub = std::fabs(s.gbg) + std::fabs(s.gbd) + std::fabs(s.gbb);
    const std::string where = std::to_string(b.Vds) + "," + std::to_string(b.Vgs) + "," + std::to_string(b.Vbs);
    EXPECT_NEAR(s.gm, (g1.ids - g0.ids) / (2 * h), 1e-4 * scale) << where;
    EXPECT_NEAR(s.gds, (d1.ids - d0.ids) / (2 * h), 1e-4 * scale) << where;
    EXPECT_NEAR(s.gmbs, (b1.ids - b0.ids) / (2 * h), 1e-4 * scale) << where;
    EXPECT_NEAR(s.gbg, (g1.isub - g0.isub) / (2 * h), 1e-4 * sub) << where;
    EXPECT_NEAR(s.gbd, (d1.isub - d0.isub) / (2 * h), 1e-4 * sub) << where;
    EXPECT_NEAR(s.gbb, (b1.isub - b0.isub) / (2 * h), 1e-4 * sub) << where;
  }
}

TEST_F(Bsim3LoadTest, ReversedDeviceNegatesItsCurrents) {
  Solve({"vd d 0 dc 1.5", "vg g 0 dc 1.2", "vb b 0 dc -0.5", "m1 d g 0 b n1 l=1u w=10u",
         ".model n1 nmos level=7 vth0=0.7 k1=0.53 k2=-0.0186 alpha0=1e-6 beta0=20"});
  // Plain numbers are kept, as Restart destroys this circuit. Adding cbd removes the junction's
  // share.
  const double forward = Here()->id + Here()->cbd, forwardSub = Here()->csub;
  Restart();
  Solve({"vd d 0 dc 1.5", "vg g 0 dc 1.2", "vb b 0 dc -0.5", "m1 0 g d b n1 l=1u w=10u",
         ".model n1 nmos level=7 vth0=0.7 k1=0.53 k2=-0.0186 alpha0=1e-6 beta0=20"});
  TBSIM3instance* m = Here();
  EXPECT_EQ(m->mode, -1);
  EXPECT_NEAR(m->id + m->cbd, -forward, 1e-9 * std::fabs(forward));
  // The substrate current keeps its sign when the device is turned round; the 1e-30 leaves a
  // margin even at zero.
  EXPECT_NEAR(m->csub, forwardSub, 1e-9 * std::fabs(forwardSub) + 1e-30);
  // Rules out agreement between two devices that are merely off.
  EXPECT_GT(forward, 1e-5);
}

}  // namespace
