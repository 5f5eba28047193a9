// The second short-channel device evaluated directly: the drain current of
// known figures, its conductances against central differences in every
// region and with every bias term, the continuity of the gate drive's
// joins, and the nine capacitances against differences of the charges.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "BsimSlopes.h"
#include "Device_BSIM2.h"
#include "TValue.h"

namespace {

using TCard = std::initializer_list<std::pair<int32_t, double>>;

TB2instance& Adopt(TB2model& model) {
  auto here = std::make_unique<TB2instance>(&model, 2);
  TB2instance& ref = *here;
  model.GetInstances()->Add(std::move(here));
  return ref;
}

// A 10u/2u device of a card over the defaults, size-adjusted.
struct TB2Device {
  TB2model Model{1};
  TB2instance& Here = Adopt(Model);

  explicit TB2Device(TCard card = {}, TCard more = {}) {
    for (TCard c : {TCard{{b2Vfb, -0.5}}, card, more})
      for (auto [id, x] : c) {
        TRealValue v(x);
        EXPECT_EQ(Model.SetModelParam(id, &v), 0) << id;
      }
    TRealValue l(2e-6), w(10e-6);
    Here.SetParam(bsiL, &l, 0);
    Here.SetParam(bsiW, &w, 0);
    EXPECT_EQ(B2Temperature(Model), 0);
  }
  TBSIMdeviceOutputs At(double vds, double vbs, double vgs, bool charges = false) const {
    TBSIMdeviceOutputs out;
    EvaluateB2Device(vds, vbs, vgs, *Here.sizeParams, Model, charges, out);
    return out;
  }
};

// The bias terms the conductance checks switch on, one card each.
constexpr TCard kEta = {{b2Eta0, 0.02}, {b2EtaB, -0.01}};
constexpr TCard kMobilityTerms = {{b2Mu2B, 0.1}, {b2Mu2G, 0.05}, {b2Mu3B, 1},  {b2Mu3G, 0.5},
                                  {b2Mu40, 0.5}, {b2Mu4B, 0.1},  {b2Mu4G, 0.1}};
constexpr TCard kU1d = {{b2U1D, 0.5}};
constexpr TCard kHotElectron = {{b2Ai0, 2}, {b2Bi0, 5}};

struct TBias {
  const char* Region;
  double Vds, Vbs, Vgs;
};
// Subthreshold, the cubic transition, linear and saturation (Vth is some
// 1.31 V at Vbs = -1).
constexpr TBias kRegions[] = {
    {"subthreshold", 2, -1, 1.0}, {"transition", 2, -1, 1.35},           {"linear", 1, 0, 3},
    {"saturation", 5, 0, 3},      {"saturation, body bias", 4, -1, 2.5},
};

}  // namespace

// vbb not given is the reverse bound -5; given as 5 it raises every Vbs to
// 10 V.
TEST(B2EvaluateTest, DrainCurrentOfKnownFigures) {
  const TB2Device plain, forward({{b2Vbb, 5}});
  struct TCase {
    const TB2Device& Device;
    double Vds, Vbs, Vgs, Ids, Tolerance;
  };
  const TCase cases[] = {
      {plain, 5, 0, 3, 3.0614490e-4, 1e-7},     {plain, 1, 0, 3, 2.4259065e-4, 1e-7},
      {forward, 5, 0, 3, 2.4324067e-4, 1e-7},   {forward, 1, 0, 3, 2.2142938e-4, 1e-7},
      {plain, 2, -1, 1.35, 7.5975567e-7, 1e-7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Vds << " " << c.Vgs);
    EXPECT_NEAR(c.Device.At(c.Vds, c.Vbs, c.Vgs).ids, c.Ids, c.Tolerance * c.Ids);
  }
  EXPECT_NEAR(plain.At(5, 0, 3).vdsat, 1.5395662, 1e-7);
  EXPECT_NEAR(plain.At(2, -1, 1.35).von, 1.35 - 0.0417, 1e-4);
}

// gm, gds and gmbs are the derivatives of Ids in every region, with each
// bias term of the card switched on in turn.
TEST(B2EvaluateTest, ConductancesAreCentralDifferences) {
  const TB2Device cards[] = {TB2Device(), TB2Device(kEta), TB2Device(kMobilityTerms), TB2Device(kU1d), TB2Device(kHotElectron)};
  const char* const names[] = {"defaults", "eta", "mu2-mu4 terms", "u1d", "hot electrons"};
  for (std::size_t k = 0; k < std::size(cards); ++k)
    for (const TBias& b : kRegions) {
      SCOPED_TRACE(testing::Message() << names[k] << ", " << b.Region);
      ExpectConductancesAreSlopes(cards[k], b.Vds, b.Vbs, b.Vgs, 1e-6);
    }
}

// The cubic meets the subthreshold drive at vglow and the line at vghigh;
// the linear and the saturation current meet at vdsat. At vglow the gate
// drive and its slope join exactly, but the subthreshold current leaves out
// the vertical-field and velocity factors Uvert·T3v of the strong-inversion
// one: a step of some 0.5% with the defaults.
TEST(B2EvaluateTest, CurrentAndGmAreContinuousAtTheJoins) {
  for (const TB2Device& d : {TB2Device(), TB2Device(kU1d)}) {
    const TB2SizeDependParam& p = *d.Here.sizeParams;
    const double vth = d.At(2, -1, 1.0).von;
    const double e = 1e-9;
    struct TJoin {
      const char* Where;
      double Vds, Vgs, Tolerance;
    };
    const double vdsat = d.At(1, 0, 3).vdsat;
    const TJoin joins[] = {{"vglow", 2, vth + p.vglow, 1e-2}, {"vghigh", 2, vth + p.vghigh, 1e-6}};
    for (const TJoin& j : joins) {
      SCOPED_TRACE(j.Where);
      const TBSIMdeviceOutputs below = d.At(j.Vds, -1, j.Vgs - e), above = d.At(j.Vds, -1, j.Vgs + e);
      EXPECT_NEAR(below.ids, above.ids, j.Tolerance * above.ids);
      EXPECT_NEAR(below.gm, above.gm, j.Tolerance * above.gm);
    }
    SCOPED_TRACE("vdsat");
    const TBSIMdeviceOutputs linear = d.At(vdsat - e, 0, 3), saturated = d.At(vdsat + e, 0, 3);
    EXPECT_NEAR(linear.ids, saturated.ids, 1e-6 * saturated.ids);
    EXPECT_NEAR(linear.gm, saturated.gm, 1e-6 * saturated.gm);
  }
}

// The nine capacitances are the derivatives of qg, qb and qd by the gate,
// drain and source voltages with the bulk held, in every charge region.
TEST(B2EvaluateTest, CapacitancesAreBulkReferencedDifferences) {
  const TBias biases[] = {
      {"accumulation", 0.5, -1, -2.0},         {"depletion", 0.5, -1, 0.5},
      {"inversion, linear", 0.3, -1, 2.5},     {"inversion, saturation", 3, -1, 2.5},
      {"below vghigh, linear", 0.02, -1, 1.4}, {"below vghigh, saturation", 2, -1, 1.4},
  };
  const TB2Device d(kEta);
  for (const TBias& b : biases) {
    SCOPED_TRACE(b.Region);
    ExpectCapacitancesAreChargeSlopes(d, b.Vds, b.Vbs, b.Vgs, 1e-6, d.Here.sizeParams->coxLW);
  }
}

// Without a subthreshold slope a positive drive below a positive vglow is
// strong inversion (its conductances the differences of its current), a
// negative one carries no current; no channel keeps the saturation voltage
// given; a drain above 2·vdd is evaluated at 2·vdd.
TEST(B2EvaluateTest, EdgesOfTheDriveAndTheBounds) {
  const TB2Device d({{b2N0, 0}, {b2Vglow, 0.1}});
  const double vth = d.At(2, -1, 1.0).von, h = 1e-6;
  const TBSIMdeviceOutputs weak = d.At(2, -1, vth + 0.05);
  EXPECT_GT(weak.ids, 1e-9);
  EXPECT_TRUE(std::isfinite(weak.gm) && std::isfinite(weak.gds) && std::isfinite(weak.gmbs));
  const double gm = (d.At(2, -1, vth + 0.05 + h).ids - d.At(2, -1, vth + 0.05 - h).ids) / (2 * h);
  EXPECT_NEAR(weak.gm, gm, 1e-6 * weak.gm);
  TBSIMdeviceOutputs off;
  off.vdsat = 0.25;
  EvaluateB2Device(2, -1, vth - 0.05, *d.Here.sizeParams, d.Model, false, off);
  EXPECT_EQ(off.ids, 1e-50);
  EXPECT_EQ(off.gds, 1e-20);
  EXPECT_EQ(off.gm, 0.0);
  EXPECT_EQ(off.vdsat, 0.25);
  const TB2Device plain;
  EXPECT_EQ(plain.At(12, 0, 3).ids, plain.At(10, 0, 3).ids);
  EXPECT_LT(plain.At(9, 0, 3).ids, plain.At(10, 0, 3).ids);
}
