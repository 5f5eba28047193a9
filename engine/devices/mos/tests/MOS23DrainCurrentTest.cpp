// The level-2 and level-3 drain currents: their conductances against
// central differences of the current (level 3 over every region and every
// term of the model), the continuity of the current across vdsat and von,
// and the current of a device with drain and source exchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Device_MOS2Load.h"
#include "Device_MOS3Load.h"

namespace {

// The current at a bias (normal or inverse mode by the sign of vds).
using TCurrent = std::function<TMOSchannel(double vgs, double vds, double vbs)>;

template <class TInputs>
TInputs Biased(TInputs in, double vgs, double vds, double vbs) {
  in.vgs = vgs;
  in.vds = vds;
  in.vbs = vbs;
  in.vgd = vgs - vds;
  in.vbd = vbs - vds;
  in.mode = vds >= 0 ? 1 : -1;
  return in;
}

// A device of W/L = 10u/2u at 300.15 K with an oxide of 1e-7 m.
template <class TInputs>
TInputs Device() {
  TInputs in;
  in.vt = 300.15 * 1.3806226e-23 / 1.6021918e-19;
  in.leff = 2e-6;
  in.w = 10e-6;
  in.coxPerArea = 3.45314379969e-4;
  in.cox = in.coxPerArea * in.leff * in.w;
  in.beta = 1e-4 * in.w / in.leff;
  in.phi = 0.7;
  in.vbi = 0.5;
  in.gamma = 0.5;
  in.xd = std::sqrt(2.0 * 1.035943139907e-10 / (1.6021918e-19 * 1e21));  // nsub = 1e15
  return in;
}

TMos2DrainInputs Level2() {
  TMos2DrainInputs in = Device<TMos2DrainInputs>();
  in.phib = 0.8;
  in.nsub = 1e15;
  in.u0 = 600;
  in.delta = 0.5;
  return in;
}

TMos3DrainInputs Level3() {
  TMos3DrainInputs in = Device<TMos3DrainInputs>();
  in.mobility = 600;
  in.alpha = in.xd * in.xd;
  in.narrowFactor = 0.5 * 0.5 * 3.14159265358979 * 1.035943139907e-10 / in.coxPerArea;  // delta = 0.5
  return in;
}

TCurrent Of(const TMos2DrainInputs& card) {
  return [card](double vgs, double vds, double vbs) { return Mos2DrainCurrent(Biased(card, vgs, vds, vbs)); };
}
TCurrent Of(const TMos3DrainInputs& card) {
  return [card](double vgs, double vds, double vbs) { return Mos3DrainCurrent(Biased(card, vgs, vds, vbs)); };
}

struct TNamedCurrent {
  const char* name;
  TCurrent current;
};

TMos2DrainInputs With(TMos2DrainInputs in, const std::function<void(TMos2DrainInputs&)>& change) {
  change(in);
  return in;
}
TMos3DrainInputs With(TMos3DrainInputs in, const std::function<void(TMos3DrainInputs&)>& change) {
  change(in);
  return in;
}

void ExpectNear(double value, double expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(value, expected, tolerance * std::fmax(std::fabs(expected), 1e-12)) << what;
}

}  // namespace

TEST(Mos23DrainCurrent, ConductancesAreTheDerivativesOfTheCurrent) {
  const TNamedCurrent cards[] = {
      {"level 2 lambda", Of(With(Level2(), [](auto& in) { in.lambda = 0.02; }))},
      {"level 2 uexp", Of(With(Level2(), [](auto& in) { in.uexp = 0.2; }))},
      {"level 2 depletion modulation", Of(Level2())},
      {"level 3 xj", Of(With(Level3(), [](auto& in) { in.xj = 0.5e-6; }))},
      {"level 3", Of(Level3())},
  };
  const double h = 1e-5;
  for (const TNamedCurrent& card : cards) {
    for (const double vds : {0.4, 5.0}) {
      const std::string what = std::string(card.name) + " vds=" + std::to_string(vds);
      const double vgs = 3.0, vbs = -1.0;
      const TMOSchannel at = card.current(vgs, vds, vbs);
      ASSERT_GT(at.cdrain, 0.0) << what;
      // Both biases lie on their side of vdsat.
      EXPECT_EQ(vds > at.vdsat, vds > 1.0) << what;
      auto slope = [&](double dg, double dd, double db) {
        return (card.current(vgs + dg, vds + dd, vbs + db).cdrain - card.current(vgs - dg, vds - dd, vbs - db).cdrain) /
               (2.0 * h);
      };
      ExpectNear(at.gm, slope(h, 0, 0), 1e-6, what + " gm");
      ExpectNear(at.gds, slope(0, h, 0), 1e-6, what + " gds");
      ExpectNear(at.gmbs, slope(0, 0, h), 1e-6, what + " gmbs");
    }
  }
}

// The three level-3 conductances are the slopes of the current in vgs, vds
// and vbs at biases inside each region, for cards that switch on each term
// of the model. In inverse mode the device answers in its own frame (gate
// and bulk against the drain), so the slopes are mapped back to the
// source-referenced terminal voltages.
TEST(Mos23DrainCurrent, Level3ConductancesAreTheSlopesInEveryRegion) {
  enum TRegion { kLinear, kSaturated, kWeakLinear, kWeakSaturated, kCutOff };
  struct TBias {
    const char* name;
    double vgs, vds, vbs;
    TRegion region;
  };
  const TBias biases[] = {
      {"linear", 3.0, 0.3, -1.0, kLinear},
      {"saturated", 3.0, 4.0, -1.0, kSaturated},
      {"saturated near threshold", 1.5, 2.0, 0.0, kSaturated},
      {"bulk forward-biased", 1.5, 2.0, 0.3, kSaturated},
      {"bulk forward-biased linear", 2.5, 0.2, 0.35, kLinear},
      {"inverse linear", 2.0, -0.3, 0.0, kLinear},
      {"inverse saturated", 1.5, -3.0, -0.5, kSaturated},
      {"below threshold saturated", 0.6, 1.0, -0.5, kWeakSaturated},
      {"below threshold linear", 0.6, 0.01, -0.5, kWeakLinear},
  };
  const auto level3 = [](const std::function<void(TMos3DrainInputs&)>& change) { return With(Level3(), change); };
  const double nsub14 = 2.0 * 1.035943139907e-10 / (1.6021918e-19 * 1e20);  // alpha at nsub = 1e14
  const struct {
    const char* name;
    TMos3DrainInputs card;
  } cards[] = {
      {"plain", Level3()},
      {"theta", level3([](auto& in) { in.theta = 0.1; })},
      {"eta", level3([](auto& in) { in.eta = 0.5; })},
      {"nfs", level3([](auto& in) { in.nfs = 1e11; })},
      {"vmax", level3([](auto& in) { in.vmax = 1e5; })},
      {"vmax without nsub", level3([](auto& in) {
         in.vmax = 1e5;
         in.alpha = in.xd = 0.0;
       })},
      {"xj", level3([](auto& in) { in.xj = 0.3e-6; })},
      {"punch-through", level3([&](auto& in) {
         in.alpha = nsub14;
         in.kappa = 1.0;
       })},
      {"punch-through vmax", level3([&](auto& in) {
         in.alpha = nsub14;
         in.kappa = 1.0;
         in.vmax = 1e5;
       })},
      {"every term", level3([](auto& in) {
         in.theta = 0.1;
         in.eta = 0.5;
         in.nfs = 1e11;
         in.vmax = 1e5;
         in.xj = 0.3e-6;
         in.kappa = 0.5;
       })},
  };
  const double h = 1e-6;
  for (const auto& card : cards) {
    const TCurrent device = Of(card.card);
    // The terminal current into the drain, whatever the mode.
    const auto current = [&](double vgs, double vds, double vbs) {
      return (vds >= 0 ? 1.0 : -1.0) * device(vgs, vds, vbs).cdrain;
    };
    for (const TBias& b : biases) {
      const std::string what = std::string(card.name) + ", " + b.name;
      const TMOSchannel at = device(b.vgs, b.vds, b.vbs);
      const bool inverse = b.vds < 0;
      const double vg = inverse ? b.vgs - b.vds : b.vgs;
      const bool weak = vg < at.von, saturated = std::fabs(b.vds) > at.vdsat;
      const bool cutOff = weak && card.card.nfs == 0.0;
      const TRegion region = cutOff ? kCutOff
                             : weak ? (saturated ? kWeakSaturated : kWeakLinear)
                                    : (saturated ? kSaturated : kLinear);
      // Below threshold without nfs the device is cut off: nothing to compare.
      const TRegion expected = (card.card.nfs == 0.0 && b.region >= kWeakLinear) ? kCutOff : b.region;
      EXPECT_EQ(region, expected) << what;
      const double gm = inverse ? -at.gm : at.gm;
      const double gmbs = inverse ? -at.gmbs : at.gmbs;
      const double gds = inverse ? at.gm + at.gmbs + at.gds : at.gds;
      auto slope = [&](double dg, double dd, double db) {
        return (current(b.vgs + dg, b.vds + dd, b.vbs + db) - current(b.vgs - dg, b.vds - dd, b.vbs - db)) / (2.0 * h);
      };
      const double sg = slope(h, 0, 0), sd = slope(0, h, 0), sb = slope(0, 0, h);
      const double scale = std::fmax(std::fmax(std::fabs(sg), std::fabs(sd)), std::fmax(std::fabs(sb), 1e-15));
      EXPECT_NEAR(gm, sg, 1e-5 * scale) << what << " gm";
      EXPECT_NEAR(gds, sd, 1e-5 * scale) << what << " gds";
      EXPECT_NEAR(gmbs, sb, 1e-5 * scale) << what << " gmbs";
    }
  }
}

// eta, theta, vmax and nfs (and xj at level 2) change how the regions
// meet: the current itself must be continuous there.
TEST(Mos23DrainCurrent, CurrentIsContinuousAcrossVdsatAndVon) {
  const TNamedCurrent cards[] = {
      {"level 2 vmax xj", Of(With(Level2(),
                                  [](auto& in) {
                                    in.vmax = 5e4;
                                    in.neff = 2;
                                    in.xj = 0.5e-6;
                                  }))},
      {"level 2 nfs", Of(With(Level2(), [](auto& in) { in.nfs = 1e11; }))},
      {"level 3 eta theta vmax", Of(With(Level3(),
                                         [](auto& in) {
                                           in.eta = 1;
                                           in.theta = 0.05;
                                           in.vmax = 5e4;
                                         }))},
      {"level 3 nfs", Of(With(Level3(), [](auto& in) { in.nfs = 1e11; }))},
  };
  // The depletion-width modulation grows with the root of vds - vdsat: a
  // step of 1e-14 leaves a jump far below the tolerance.
  const double vbs = -1.0, eps = 1e-14;
  for (const TNamedCurrent& card : cards) {
    const std::string what = card.name;
    const double vdsat = card.current(3.0, 5.0, vbs).vdsat;
    ASSERT_GT(vdsat, 0.0) << what;
    const double below = card.current(3.0, vdsat * (1 - eps), vbs).cdrain;
    const double above = card.current(3.0, vdsat * (1 + eps), vbs).cdrain;
    ExpectNear(above, below, 1e-6, what + " across vdsat");
    const double von = card.current(3.0, 0.5, vbs).von;
    const double under = card.current(von - eps, 0.5, vbs).cdrain;
    const double over = card.current(von + eps, 0.5, vbs).cdrain;
    ExpectNear(under, over, 1e-6, what + " across von");
  }
}

TEST(Mos23DrainCurrent, ExchangedDrainAndSourceNegateTheCurrent) {
  const TNamedCurrent cards[] = {{"level 2", Of(With(Level2(), [](auto& in) { in.nfs = 1e11; }))},
                         {"level 3", Of(With(Level3(), [](auto& in) { in.eta = 1; }))}};
  for (const TNamedCurrent& card : cards) {
    for (const double vds : {0.4, 5.0}) {
      const double vgs = 3.0, vbs = -1.0;
      const TMOSchannel forward = card.current(vgs, vds, vbs);
      // The same terminals with the roles exchanged: inverse mode.
      const TMOSchannel reverse = card.current(vgs - vds, -vds, vbs - vds);
      EXPECT_DOUBLE_EQ(-1.0 * reverse.cdrain, -forward.cdrain) << card.name << " " << vds;
      EXPECT_GT(forward.cdrain, 0.0);
    }
  }
}

// Weak inversion with no saturation voltage (here a negative nfs puts von
// below the threshold) carries no current and no transconductance.
TEST(Mos23DrainCurrent, WeakInversionWithoutSaturationVoltageCarriesNothing) {
  const TMos2DrainInputs card = With(Level2(), [](auto& in) {
    in.gamma = 0;
    in.nsub = 0;
    in.delta = 0;
    in.nfs = -1e13;
  });
  const TMOSchannel out = Of(card)(-1.0, 0.5, 0.0);
  EXPECT_LT(-1.0, out.von);  // below the turn-on voltage
  EXPECT_EQ(out.vdsat, 0.0);
  EXPECT_EQ(out.cdrain, 0.0);
  EXPECT_EQ(out.gm, 0.0);
  EXPECT_EQ(out.gds, 0.0);
  EXPECT_EQ(out.gmbs, 0.0);
}
