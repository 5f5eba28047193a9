// The first short-channel device evaluated directly: the drain current of
// known cards, its conductances and the nine capacitances against central
// differences, and the guards of the degenerate cards.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "BsimSlopes.h"
#include "Device_BSIM1.h"
#include "TValue.h"

namespace {

using TCard = std::initializer_list<std::pair<int32_t, double>>;

// The first card of the figures; every other parameter 0.
constexpr TCard kPlain = {{b1Vfb, 0}, {b1Phi, 0.7}, {b1Muz, 600}, {b1Mus, 600}, {b1N0, 200}, {b1Tox, 0.02}, {b1Vdd, 5}};
// The second: body effect, drain-induced lowering, velocity saturation,
// mobility degradation and a subthreshold slope.
constexpr TCard kShortChannel = {{b1Vfb, -0.8},   {b1Phi, 0.7},   {b1K1, 0.6},  {b1K2, 0.05}, {b1Eta, 0.02},
                                 {b1X3e, -0.002}, {b1Muz, 600},   {b1Mus, 700}, {b1X3ms, 5},  {b1U0, 0.05},
                                 {b1U1, 0.1},     {b1X3u1, 0.01}, {b1N0, 1.5},  {b1Nb, 0.1},  {b1Nd, 0.05},
                                 {b1Tox, 0.02},   {b1Vdd, 5}};

// A 10u/2u device of a card, size-adjusted.
struct TB1Device {
  TB1model Model{1};
  TB1instance Here{&Model, 2};

  explicit TB1Device(TCard card, TCard more = {}) {
    for (TCard c : {card, more})
      for (auto [id, x] : c) {
        TRealValue v(x);
        EXPECT_EQ(Model.SetModelParam(id, &v), 0) << id;
      }
    TRealValue l(2e-6), w(10e-6);
    Here.SetParam(bsiL, &l, 0);
    Here.SetParam(bsiW, &w, 0);
    EXPECT_EQ(B1ModelTemperature(Model), 0);
    EXPECT_EQ(B1InstanceTemperature(Model, Here), 0);
  }
  TBSIMdeviceOutputs At(double vds, double vbs, double vgs, bool charges = false) const {
    TBSIMdeviceOutputs out;
    EvaluateB1Device(vds, vbs, vgs, Here, Model, charges, out);
    return out;
  }
  double WLCox() const { return Model.cox * 2e-6 * 10e-6 * 1e4; }
};

}  // namespace

// The figures of the two cards at Vds below, at and above the saturation
// voltage; the second card also above vdd, where beta grows linearly.
TEST(B1EvaluateTest, DrainCurrentOfKnownCards) {
  const TB1Device plain(kPlain);
  EXPECT_NEAR(plain.Model.cox, 1.7265e-7, 1e-13);
  EXPECT_NEAR(plain.Here.betaZero, 5.1795e-4, 1e-10);
  const TB1Device shortChannel(kShortChannel);
  struct TCase {
    const TB1Device& Device;
    double Vds, Vbs, Vgs, Ids;
  };
  const TCase cases[] = {
      {plain, 5, 0, 3, 1.3699777e-3},
      {plain, 1, 0, 3, 9.3231000e-4},
      {shortChannel, 0.3, -1, 2.5, 2.5027062e-4},
      {shortChannel, 3, -1, 2.5, 8.4242905e-4},
      {shortChannel, 6, -1, 2.5, 8.8482953e-4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Vds);
    EXPECT_NEAR(c.Device.At(c.Vds, c.Vbs, c.Vgs).ids, c.Ids, 1e-6 * c.Ids);
  }
}

// gm, gds and gmbs are the derivatives of Ids in strong inversion and in
// subthreshold (with a reverse body bias, where Vpb follows vbs).
TEST(B1EvaluateTest, ConductancesAreCentralDifferences) {
  const TB1Device d(kShortChannel);
  struct TBias {
    const char* Region;
    double Vds, Vbs, Vgs;
  };
  const TBias biases[] = {
      {"triode", 0.3, -1, 2.5},     {"saturation", 3, -1, 2.5},        {"above vdd", 6, -1, 2.5},
      {"subthreshold", 3, -1, 0.4}, {"deep subthreshold", 2, -2, 0.3},
  };
  for (const TBias& b : biases) {
    SCOPED_TRACE(b.Region);
    ASSERT_GT(d.At(b.Vds, b.Vbs, b.Vgs).ids, 0.0);
    ExpectConductancesAreSlopes(d, b.Vds, b.Vbs, b.Vgs, 1e-6);
  }
}

// The nine capacitances are the derivatives of qg, qb and qd by the gate,
// drain and source voltages with the bulk held, in every charge region and
// for both partitions.
TEST(B1EvaluateTest, CapacitancesAreBulkReferencedDifferences) {
  struct TBias {
    const char* Region;
    double Vds, Vbs, Vgs;
  };
  const TBias biases[] = {
      {"accumulation", 0.5, -1, -2.0},
      {"depletion", 0.5, -1, 0.3},
      {"triode", 0.3, -1, 2.5},
      {"saturation", 3, -1, 2.5},
  };
  for (double xpart : {0.99, 1.0}) {
    const TB1Device d(kShortChannel, {{b1Xpart, xpart}});
    for (const TBias& b : biases) {
      SCOPED_TRACE(testing::Message() << b.Region << " xpart=" << xpart);
      ExpectCapacitancesAreChargeSlopes(d, b.Vds, b.Vbs, b.Vgs, 1e-5, d.WLCox());
    }
  }
  // Saturation: the drain takes 4/15 of the channel charge below xpart 1,
  // none at 1.
  const double vgt = 2.5 - (-0.8 + 0.7 + 0.6 * std::sqrt(1.7));
  const TB1Device split(kShortChannel, {{b1Xpart, 0.99}}), whole(kShortChannel, {{b1Xpart, 1.0}});
  EXPECT_NEAR(split.At(3, -1, 2.5, true).qd, -4.0 / 15.0 * split.WLCox() * vgt, 1e-9 * split.WLCox());
  EXPECT_EQ(whole.At(3, -1, 2.5, true).qd, 0.0);
}

// Cards at the defaults of their parameters stay finite where the plain
// formulas give 0·inf or 0/0.
TEST(B1EvaluateTest, DegenerateCardsStayFinite) {
  struct TCase {
    const char* What;
    TCard Card;
    double Vds, Vbs, Vgs;
  };
  const TCase cases[] = {
      {"no body effect, depletion",
       {{b1Vfb, -1}, {b1Phi, 0.7}, {b1Muz, 600}, {b1N0, 200}, {b1Tox, 0.02}, {b1Vdd, 5}},
       0.5,
       0,
       -0.5},
      {"no mobility, subthreshold slope", {{b1Phi, 0.7}, {b1N0, 1.5}, {b1Tox, 0.02}, {b1Vdd, 5}}, 1, 0, 0.2},
      {"no vdd, vds = 0", {{b1Phi, 0.7}, {b1Muz, 600}, {b1Mus, 600}, {b1N0, 200}, {b1Tox, 0.02}}, 0, 0, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TB1Device d(c.Card);
    const TBSIMdeviceOutputs o = d.At(c.Vds, c.Vbs, c.Vgs, true);
    for (double x : {o.ids, o.gm, o.gds, o.gmbs, o.qg, o.qb, o.qd, o.caps.cggb, o.caps.cbgb, o.caps.cgsb})
      EXPECT_TRUE(std::isfinite(x));
  }
  // Without k1 the depletion charge is its limit, 0.
  const TB1Device flat(cases[0].Card);
  const TBSIMdeviceOutputs o = flat.At(0.5, 0, -0.5, true);
  EXPECT_EQ(o.qg, 0.0);
  EXPECT_EQ(o.caps.cggb, 0.0);
  // Without a mobility there is no current at all.
  EXPECT_EQ(TB1Device(cases[1].Card).At(1, 0, 0.2).ids, 0.0);
  // Without vdd beta is the linear branch from vds = 0 on: Ids at vds = 0 is 0.
  EXPECT_EQ(TB1Device(cases[2].Card).At(0, 0, 3).ids, 0.0);
}

// The quadratic and the linear mobility branches meet at vds = vdd.
TEST(B1EvaluateTest, MobilityBranchesMeetAtVdd) {
  const TB1Device d(kShortChannel);
  const double below = d.At(5 - 1e-9, -1, 2.5).ids, at = d.At(5, -1, 2.5).ids, above = d.At(5 + 1e-9, -1, 2.5).ids;
  EXPECT_NEAR(at, below, 1e-9 * at);
  EXPECT_NEAR(at, above, 1e-9 * at);
}
