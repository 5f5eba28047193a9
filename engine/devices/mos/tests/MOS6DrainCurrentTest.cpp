// The level-6 drain current against its closed forms by region, and its
// conductances against difference quotients of the current.
#include <gtest/gtest.h>

#include <cmath>

#include "MOS6Load.h"

namespace {

TMos6DrainInputs Defaults(double vgs, double vds, double vbs = 0.0) {
  TMos6DrainInputs in;
  in.vgs = vgs;
  in.vds = vds;
  in.vbs = vbs;
  in.vgd = vgs - vds;
  in.vbd = vbs - vds;
  in.mode = vds >= 0 ? 1 : -1;
  in.beta = 2e-4;
  in.tempPhi = 0.6;
  in.tempVbi = 0.8;  // von = 0.8 with no body effect
  return in;
}

// A card with every effect switched on except the static feedback, which
// is not a derivative of the current.
TMos6DrainInputs Shaped(double vgs, double vds, double vbs) {
  TMos6DrainInputs in = Defaults(vgs, vds, vbs);
  in.kv = 1.4;
  in.nv = 0.7;
  in.nc = 1.3;
  in.gamma = 0.45;
  in.gamma1 = 0.05;
  in.lambda0 = 0.03;
  in.lambda1 = 0.01;
  return in;
}

TEST(Mos6DrainCurrent, DefaultCardByRegion) {
  const double beta = 2e-4, von = 0.8;
  struct TCase {
    const char* Region;
    double Vgs, Vds;
  };
  const TCase cases[] = {
      {"cut-off", 0.5, 2.0}, {"at threshold", von, 2.0}, {"saturation", 3.0, 4.0},
      {"linear", 3.0, 0.7},  {"edge", 1.8, 2.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Region);
    const TMos6DrainResult r = Mos6DrainCurrent(Defaults(c.Vgs, c.Vds));
    EXPECT_DOUBLE_EQ(r.von, von);
    const double vgon = c.Vgs - von;
    if (vgon <= 0) {
      EXPECT_EQ(r.cdrain, 0.0);
      EXPECT_EQ(r.vdsat, 0.0);
      EXPECT_EQ(r.gm, 0.0);
      EXPECT_EQ(r.gds, 0.0);
      EXPECT_EQ(r.gmbs, 0.0);
      continue;
    }
    const double vdsat = 2.0 * std::sqrt(vgon);
    EXPECT_NEAR(r.vdsat, vdsat, 1e-14);
    if (c.Vds >= vdsat) {
      EXPECT_NEAR(r.cdrain, beta * vgon, 1e-18);
      EXPECT_NEAR(r.gm, beta, 1e-18);
      EXPECT_EQ(r.gds, 0.0);
    } else {
      const double x = c.Vds / vdsat;
      EXPECT_NEAR(r.cdrain, beta * vgon * x * (2 - x), 1e-18);
    }
  }
}

TEST(Mos6DrainCurrent, ExactlyAtSaturationVoltageKeepsSaturationValues) {
  // vgon = 1 makes vdsat = kv exactly.
  TMos6DrainInputs in = Shaped(0.0, 1.4, 0.0);
  in.gamma = in.gamma1 = 0.0;
  in.vgs = in.tempVbi + 1.0;
  in.vgd = in.vgs - in.vds;
  const TMos6DrainResult r = Mos6DrainCurrent(in);
  ASSERT_EQ(r.vdsat, 1.4);
  const double lambda = in.lambda0;
  EXPECT_DOUBLE_EQ(r.cdrain, in.beta * (1 + lambda * 1.4));
  EXPECT_DOUBLE_EQ(r.gds, in.beta * lambda);
}

TEST(Mos6DrainCurrent, ShapedCardSaturationClosedForm) {
  const double vgs = 3.0, vds = 4.0, vbs = -1.0;
  const TMos6DrainInputs in = Shaped(vgs, vds, vbs);
  const TMos6DrainResult r = Mos6DrainCurrent(in);
  const double von = 0.8 + 0.45 * std::sqrt(0.6 - vbs) - 0.05 * vbs;
  const double vgon = vgs - von;
  const double lambda = 0.03 - 0.01 * vbs;
  EXPECT_DOUBLE_EQ(r.von, von);
  EXPECT_DOUBLE_EQ(r.vdsat, 1.4 * std::pow(vgon, 0.7));
  ASSERT_GT(vds, r.vdsat);
  EXPECT_DOUBLE_EQ(r.cdrain, 2e-4 * std::pow(vgon, 1.3) * (1 + lambda * vds));
}

// The three conductances are the derivatives of the current by vgs, vds
// and vbs, in both regions and on both sides of zero body bias.
TEST(Mos6DrainCurrent, ConductancesAreDerivatives) {
  struct TBias {
    double Vgs, Vds, Vbs;
  };
  const TBias biases[] = {{3.0, 4.0, -1.0}, {3.0, 0.6, -1.0}, {2.5, 3.5, 0.2}, {2.5, 0.4, 0.2}};
  const double h = 1e-6;
  for (const TBias& b : biases) {
    SCOPED_TRACE(testing::Message() << "vgs " << b.Vgs << " vds " << b.Vds << " vbs " << b.Vbs);
    const TMos6DrainResult r = Mos6DrainCurrent(Shaped(b.Vgs, b.Vds, b.Vbs));
    ASSERT_GT(r.cdrain, 0.0);
    auto current = [](double vgs, double vds, double vbs) { return Mos6DrainCurrent(Shaped(vgs, vds, vbs)).cdrain; };
    const double gm = (current(b.Vgs + h, b.Vds, b.Vbs) - current(b.Vgs - h, b.Vds, b.Vbs)) / (2 * h);
    const double gds = (current(b.Vgs, b.Vds + h, b.Vbs) - current(b.Vgs, b.Vds - h, b.Vbs)) / (2 * h);
    const double gmbs = (current(b.Vgs, b.Vds, b.Vbs + h) - current(b.Vgs, b.Vds, b.Vbs - h)) / (2 * h);
    EXPECT_NEAR(r.gm, gm, 1e-6 * std::fabs(gm) + 1e-12);
    EXPECT_NEAR(r.gds, gds, 1e-6 * std::fabs(gds) + 1e-12);
    EXPECT_NEAR(r.gmbs, gmbs, 1e-6 * std::fabs(gmbs) + 1e-12);
  }
}

TEST(Mos6DrainCurrent, StaticFeedbackAddsToOutputConductance) {
  TMos6DrainInputs in = Shaped(3.0, 4.0, 0.0);
  const TMos6DrainResult plain = Mos6DrainCurrent(in);
  in.sigma = 0.02;
  const TMos6DrainResult fed = Mos6DrainCurrent(in);
  EXPECT_DOUBLE_EQ(fed.cdrain, plain.cdrain);
  EXPECT_DOUBLE_EQ(fed.gds, plain.gds + 0.02 * plain.gm);
}

// Drain and source swapped: the evaluation takes the drain side's
// voltages and answers the same current as the mirrored normal device.
TEST(Mos6DrainCurrent, ReverseModeMirrorsNormal) {
  for (double vds : {4.0, 0.5}) {
    SCOPED_TRACE(vds);
    const double vgs = 3.0, vbs = -1.0;
    const TMos6DrainResult normal = Mos6DrainCurrent(Shaped(vgs, vds, vbs));
    // Terminal voltages referred to the old drain: vgs' = vgd, vbs' = vbd.
    const TMos6DrainResult reverse = Mos6DrainCurrent(Shaped(vgs - vds, -vds, vbs - vds));
    EXPECT_DOUBLE_EQ(reverse.cdrain, normal.cdrain);
    EXPECT_DOUBLE_EQ(reverse.von, normal.von);
    EXPECT_DOUBLE_EQ(reverse.gds, normal.gds);
  }
}

TEST(Mos6DrainCurrent, StrongForwardBodyBiasClampsBodyTerm) {
  // sqrt(0.6) - vb / (2 sqrt(0.6)) < 0 for vb > 1.2.
  TMos6DrainInputs in = Shaped(3.0, 4.0, 1.5);
  const TMos6DrainResult r = Mos6DrainCurrent(in);
  EXPECT_DOUBLE_EQ(r.von, 0.8 - 0.05 * 1.5);
  const double vgon = 3.0 - r.von;
  const double idsat = in.beta * std::pow(vgon, in.nc);
  EXPECT_NEAR(r.gmbs, -idsat * in.lambda1 * 4.0, 1e-15);
}

TEST(Mos6DrainCurrent, PChannelThresholdTakesPolarity) {
  TMos6DrainInputs in = Defaults(3.0, 4.0);
  in.type = -1;
  in.tempVbi = -0.8;  // a p-channel card's vbi is negative
  EXPECT_DOUBLE_EQ(Mos6DrainCurrent(in).von, 0.8);
}

}  // namespace
