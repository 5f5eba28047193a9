// The third short-channel type's charges: the stored capacitances are the
// slopes of the intrinsic charges for every capacitance model and partition.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "B3Load.h"
#include "CKTop.h"
#include "DeckFixture.h"
#include "Device_BSIM3.h"
#include "TAbstractJob.h"

namespace {

// Each capacitance model and partition is checked by evaluating the charges directly, without
// solving the circuit. A card is parsed, set up and given its temperature pass, and its instance
// is then driven by hand: the current function supplies the core that the charge function takes,
// and the charge function returns the charges and leaves the capacitances in the instance. Central
// differences of the returned charges are compared with those stored values. Every evaluation
// overwrites the instance, so the order of calls decides which bias the stored values belong to.
class Bsim3ChargeTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // The stages short-circuit, so the first that fails yields null. The temperature pass must come
  // last and succeed, since the test reads sizeParams.
  TBSIM3instance* Prepare(const std::string& model) {
    AddCards({"vd d 0 dc 1", "m1 d 0 0 0 n1 l=1u w=10u", model});
    if (ParseCards() != 0 || circuit->Setup() != 0 || circuit->Temperature() != 0) return nullptr;
    return FindInstance<TBSIM3instance>(circuit.get(), Simulator.FindDeviceType("BSIM3"), "m1");
  }
};

TEST_F(Bsim3ChargeTest, CapacitancesAreTheSlopesOfTheCharges) {
  // capmod 3 stands for any value outside 0-2: it takes the smooth model.
  for (const char* capmod : {"0", "1", "2", "3"})
    for (const char* xpart : {"0", "0.4", "1"}) {
      // The framework has already run SetUp once, so the old circuit is torn down before each of
      // the twelve combinations builds its own.
      TearDown();
      SetUp();
      TBSIM3instance* m = Prepare(std::string(".model n1 nmos level=7 vth0=0.7 k1=0.53 k2=-0.0186 capmod=") + capmod +
                                  " xpart=" + xpart);
      ASSERT_NE(m, nullptr);
      const TBSIM3model& model = *m->B3Model();
      const double temp = circuit->GetTemp(), h = 1e-6;
      const double wlcox = model.cox * m->sizeParams->weffCV * m->sizeParams->leffCV;
      // Accumulation, depletion, linear, saturation.
      const struct {
        double Vds, Vgs, Vbs;
      } biases[] = {{0.5, -1.0, 0}, {0.5, 0.3, -0.5}, {0.1, 2.0, 0}, {2.5, 1.5, -0.5}};
      struct TSample {
        double qg, qb, qd;
      };
      auto at = [&](double vds, double vgs, double vbs) {
        const TB3CurrentCore core = B3DrainCurrent(model, *m, temp, vds, vgs, vbs);
        double qcheq = 0;
        const TB3Charges q = B3IntrinsicCharges(model, *m, core, vds, vbs, qcheq);
        return TSample{q.qg.v, q.qb.v, q.qd.v};
      };
      for (const auto& b : biases) {
        const TSample g1 = at(b.Vds, b.Vgs + h, b.Vbs), g0 = at(b.Vds, b.Vgs - h, b.Vbs);
        const TSample d1 = at(b.Vds + h, b.Vgs, b.Vbs), d0 = at(b.Vds - h, b.Vgs, b.Vbs);
        const TSample b1 = at(b.Vds, b.Vgs, b.Vbs + h), b0 = at(b.Vds, b.Vgs, b.Vbs - h);
        // Called for its side effect: the last shifted sample left the capacitances of Vbs - h in
        // the instance, and this puts back those of the bias itself.
        at(b.Vds, b.Vgs, b.Vbs);
        const std::string where = std::string("capmod ") + capmod + " xpart " + xpart + " at " + std::to_string(b.Vds) +
                                  "," + std::to_string(b.Vgs);
        auto slope = [&](double TSample::*q, const TSample& x1, const TSample& x0) {
          return (x1.*q - x0.*q) / (2 * h);
        };
        // Source derivative: the terminal voltages move together.
        auto sourceSlope = [&](double TSample::*q) {
          // Raising the source by h lowers Vds, Vgs and Vbs by h at once, hence minus the sum of
          // the three slopes.
          return -(slope(q, g1, g0) + slope(q, d1, d0) + slope(q, b1, b0));
        };
        // Scaled by the whole oxide capacitance, so a capacitance near zero does not shrink its
        // own tolerance to nothing.
        const double tol = 1e-4 * wlcox;
        const struct {
          double stored;
          double TSample::*q;
        } rows[] = {{m->cggb, &TSample::qg}, {m->cbgb, &TSample::qb}, {m->cdgb, &TSample::qd}};
        const struct {
          double stored;
          double TSample::*q;
        } drains[] = {{m->cgdb, &TSample::qg}, {m->cbdb, &TSample::qb}, {m->cddb, &TSample::qd}};
        const struct {
          double stored;
          double TSample::*q;
        } sources[] = {{m->cgsb, &TSample::qg}, {m->cbsb, &TSample::qb}, {m->cdsb, &TSample::qd}};
        for (const auto& r : rows) EXPECT_NEAR(r.stored, slope(r.q, g1, g0), tol) << where;
        for (const auto& r : drains) EXPECT_NEAR(r.stored, slope(r.q, d1, d0), tol) << where;
        for (const auto& r : sources) EXPECT_NEAR(r.stored, sourceSlope(r.q), tol) << where;
      }
    }
}

}  // namespace
