// The first short-channel device at one bias: the drain current with its
// conductances (strong inversion with a mobility interpolated in vds, and
// the subthreshold current), and the gate, bulk and drain charges of the
// intrinsic device with their nine capacitances.
#include <cmath>

#include "Device_BSIM1.h"

namespace {

// A single compile-time thermal voltage, so no instance or model temperature enters through it.
// Only the subthreshold part uses it.
constexpr double kVt = kJunctionVt;

// G and the bulk-charge factor A of a depletion depth Vpb.
void BulkChargeFactor(double vpb, double sqrtVpb, double k1, double& g, double& a, double& dAdVbs) {
  // With vpb = 0.7 and k1 = 0.5, g = 1 - 1 / 2.3295 = 0.571 and a = 1 + 0.5 * 0.571 * 0.5 / 0.837
  // = 1.171. vpb must be positive, since it and its root are divisors.
  g = 1.0 - 1.0 / (0.8364 * vpb + 1.744);
  // The floor keeps a at one or more even for a negative k1, because the saturation voltages
  // divide by it. dAdVbs is the slope of the unfloored expression.
  a = std::fmax(1.0, 1.0 + 0.5 * g * k1 / sqrtVpb);
  const double dGdVbs = -0.8364 * (1.0 - g) * (1.0 - g);
  dAdVbs = 0.25 * k1 / sqrtVpb * (2.0 * dGdVbs + g / vpb);
}

// The charges and capacitances of the four regions, written into out.
void Charges(double vds, double vbs, double vgs, double vpb, double sqrtVpb, const TB1instance& here,
             const TB1model& model, double wlcox, TBSIMdeviceOutputs& out) {
  const double vfb = here.vfb, k1 = here.k1;
  double g, a, dAdVbs;
  BulkChargeFactor(vpb, sqrtVpb, k1, g, a, dAdVbs);
  const double phi = std::fmax(here.phi, 0.1);
  // This threshold has no k2 or drain term, so it does not move with vds and differs from the vth
  // of the current. The charge regions split here, not at out.von.
  const double vth0 = vfb + phi + k1 * sqrtVpb;
  const double vgt = vgs - vth0;
  const double x1 = a * vds, x2 = vgt - 0.5 * x1, x3 = vds - x1, x5 = x1 * x1;
  const double dVt0 = -0.5 * k1 / sqrtVpb;
  const double dA = 0.5 * k1 * (0.5 * g / vpb - 0.8364 * (1.0 - g) * (1.0 - g)) / sqrtVpb;
  const double ent = std::fmax(x2, 1e-8);
  const double dEntdVds = -0.5 * a, dEntdVbs = -dVt0 - 0.5 * vds * dA;
  const double vcom = vgt * vgt / 6.0 - 0.125 * x1 * vgt + 0.025 * x5;
  // Saturation voltage of the charge model alone: it ignores mobility and velocity degradation, so
  // it is not the vdsat reported in out.
  const double vpo = std::fmax(vgt / a, 0.0);
  const double vgbf = vgs - vbs - vfb;
  const bool partitioned = model.P(b1Xpart) < 1.0;
  TBSIMcapacitances& c = out.caps;
  // Clearing first lets a region write just its nonzero entries. The early returns leave cgsb at
  // zero, which fits: there qg depends on vgs - vbs alone, so the bulk takes the whole opposite
  // capacitance.
  c = {};
  out.qd = 0.0;
  if (vgbf < 0.0) {
    // Accumulation.
    out.qg = wlcox * vgbf;
    out.qb = -out.qg;
    c.cggb = wlcox;
    c.cbgb = -wlcox;
    return;
  }
  if (vgs < vth0) {
    // Depletion; without a body effect there is no depletion charge.
    if (k1 > 0.0) {
      // With k1 = 0.5 and vgbf = 0.1875, r = sqrt(1 + 0.75 / 0.25) = 2, so qg = 0.125 * wlcox and
      // cggb = 0.5 * wlcox.
      const double r = std::sqrt(1.0 + 4.0 * vgbf / (k1 * k1));
      out.qg = 0.5 * wlcox * k1 * k1 * (r - 1.0);
      c.cggb = wlcox / r;
    } else {
      out.qg = 0.0;
    }
    out.qb = -out.qg;
    c.cbgb = -c.cggb;
    return;
  }
  double cgbb, cbbb, cdbb;
  if (vds < vpo) {
    // Triode.
    const double es = ent * ent, l1 = 12.0 * es, l2 = 1.0 - a, l3 = x1 * vds;
    // When ent sits on its floor the ratios would be meaningless, so they take their limits at the
    // edge of saturation. There x1 = vgt and ent = vgt / 2, giving l5 = 2 and l6 = (1/6 - 1/8 +
    // 1/40) / (1/4) = 4/15.
    const bool floor = !(ent > 1e-8);
    const double l5 = floor ? 2.0 : x1 / ent;
    const double l6 = floor ? 4.0 / 15.0 : vcom / es;
    const double l7 = l5 / 12.0, l8 = 6.0 * ent;
    out.qg = wlcox * (vgs - vfb - phi - 0.5 * vds + vds * l7);
    out.qb = wlcox * (-vth0 + vfb + phi + 0.5 * x3 - x3 * l7);
    c.cggb = wlcox * (1.0 - l3 / l1);
    c.cgdb = wlcox * (-0.5 + x1 / l8 - l3 * dEntdVds / l1);
    cgbb = wlcox * (vds * vds * dA * ent - l3 * dEntdVbs) / l1;
    c.cbgb = wlcox * l3 * l2 / l1;
    c.cbdb = wlcox * l2 * (0.5 - x1 / l8 + l3 * dEntdVds / l1);
    cbbb = -wlcox * (dVt0 + 0.5 * vds * dA + vds * vds * ((1.0 - 2.0 * a) * dA * ent - l2 * a * dEntdVbs) / l1);
    // Without partitioning the drain charge must fade to zero at saturation: x1 = vgt and l5 = 2
    // give 0.5 - 0.75 + 0.25 = 0. The other branch ends at -4/15 * wlcox * vgt, the value the
    // saturation branch uses.
    if (!partitioned) {
      const double l9 = 0.125 * l5 * l5;
      out.qd = -wlcox * (0.5 * vgt - 0.75 * x1 + 0.125 * x1 * l5);
      c.cdgb = -wlcox * (0.5 - l9);
      c.cddb = wlcox * (0.75 * a - 0.25 * a * x1 / ent + l9 * dEntdVds);
      cdbb = wlcox * (0.5 * dVt0 + vds * dA * (0.75 - 0.25 * l5) + l9 * dEntdVbs);
    } else {
      const double l4 = vcom / ent / es;
      out.qd = -wlcox * (0.5 * (vgt - x1) + x1 * l6);
      c.cdgb = -wlcox * (0.5 + x1 * (4.0 * vgt - 1.5 * x1) / l1 - 2.0 * x1 * l4);
      c.cddb = wlcox * (0.5 * a + 2.0 * x1 * dEntdVds * l4 - a * (2.0 * vgt * vgt - 3.0 * x1 * vgt + 0.9 * x5) / l1);
      cdbb = wlcox * (0.5 * dVt0 + 0.5 * vds * dA + 2.0 * x1 * dEntdVbs * l4 -
                      vds *
                          (2.0 * vgt * vgt * dA - 4.0 * a * vgt * dVt0 - 3.0 * x1 * vgt * dA + 1.5 * a * x1 * dVt0 +
                           0.9 * x5 * dA) /
                          l1);
    }
  } else {
    // Saturation.
    const double m = 1.0 / (3.0 * a);
    out.qg = wlcox * (vgs - vfb - phi - vgt * m);
    out.qb = wlcox * (vfb + phi - vth0 + (1.0 - a) * vgt * m);
    c.cggb = wlcox * (1.0 - m);
    cgbb = wlcox * m * (dVt0 + vgt * dA / a);
    c.cbgb = wlcox * (m - 1.0 / 3.0);
    cbbb = -wlcox * ((2.0 / 3.0 + m) * dVt0 + vgt * m * dA / a);
    cdbb = 0.0;
    if (partitioned) {
      out.qd = -(4.0 / 15.0) * wlcox * vgt;
      c.cdgb = -(4.0 / 15.0) * wlcox;
      cdbb = (4.0 / 15.0) * wlcox * dVt0;
    }
  }
  // Shifting all terminals together changes no charge, so each row sums to zero and the source
  // entry follows from the other three. This has to come after the region has filled its row.
  c.cgsb = -(c.cggb + c.cgdb + cgbb);
  c.cbsb = -(c.cbgb + c.cbdb + cbbb);
  c.cdsb = -(c.cdgb + c.cddb + cdbb);
}

}  // namespace

void EvaluateB1Device(double vds, double vbs, double vgs, const TB1instance& here, const TB1model& model, bool charges,
                      TBSIMdeviceOutputs& out) {
  const double vfb = here.vfb, phi = here.phi, k1 = here.k1, k2 = here.k2;
  const double vdd = model.P(b1Vdd);

  // Mobility degradation by the gate field.
  double ugs = here.ugs + here.ugsB * vbs, dUgsdVbs = here.ugsB;
  // The slope is cleared together with the value, so a clamped ugs contributes nothing to gmbs.
  if (!(ugs > 0.0)) ugs = dUgsdVbs = 0.0;

  // Velocity saturation.
  double uds = here.uds + here.udsB * vbs + here.udsD * (vds - vdd), dUdsdVbs = 0.0, dUdsdVds = 0.0;
  if (uds > 0.0) {
    // The length is in micrometres here, matching b1Dl, and must come out nonzero. Value and
    // slopes are divided by the same length.
    const double lu = here.l.Real() * 1e6 - model.P(b1Dl);
    uds /= lu;
    dUdsdVbs = here.udsB / lu;
    dUdsdVds = here.udsD / lu;
  } else {
    uds = 0.0;
  }

  // Drain and bulk dependence of the threshold.
  double eta = here.eta + here.etaB * vbs + here.etaD * (vds - vdd), dEtadVds = 0.0, dEtadVbs = 0.0;
  if (!(eta > 0.0)) eta = 0.0;
  else if (eta > 1.0) eta = 1.0;
  else {
    dEtadVds = here.etaD;
    dEtadVbs = here.etaB;
  }

  // Forward body bias leaves the depletion depth at phi, which keeps the square root real.
  const double vpb = vbs < 0.0 ? phi - vbs : phi, sqrtVpb = std::sqrt(vpb);
  const double vth = vfb + phi + k1 * sqrtVpb - k2 * vpb - eta * vds;
  const double dVthdVds = -eta - dEtadVds * vds;
  const double dVthdVbs = k2 - 0.5 * k1 / sqrtVpb - dEtadVbs * vds;
  const double vgst = vgs - vth;

  double g, a, dAdVbs;
  BulkChargeFactor(vpb, sqrtVpb, k1, g, a, dAdVbs);
  const double arg = std::fmax(1.0, 1.0 + ugs * vgst);

  double ids = 0.0, gm = 0.0, gds = 0.0, gmbs = 0.0, vdsat = 0.0;
  if (vgst >= 0.0) {
    // Strong inversion: beta interpolated between vds = 0 and vds = vdd.
    const double bz = here.betaZero + here.betaZeroB * vbs;
    const double bv = here.betaVdd + here.betaVddB * vbs;
    const double bd = std::fmax(here.betaVddD, 0.0);
    double beta0, dBeta0dVds, dBeta0dVbs;
    // Without a vdd the quadratic has no span: the linear branch holds.
    if (vds > vdd || vdd == 0.0) {
      beta0 = bv + bd * (vds - vdd);
      dBeta0dVds = bd;
      dBeta0dVbs = here.betaVddB;
    } else {
      // The parabola passes through bz at zero and reaches bv with slope bd at vdd, so it joins
      // the linear branch smoothly. With bz = 1, bv = 1.2, bd = 0.02 and vdd = 5, c1 = -0.004 and
      // c2 = 0.06, so beta0(5) = -0.1 + 0.3 + 1 = 1.2.
      const double c1 = (-bv + bz + bd * vdd) / (vdd * vdd);
      const double c2 = 2.0 * (bv - bz) / vdd - bd;
      const double dC1dVbs = (here.betaZeroB - here.betaVddB) / (vdd * vdd);
      const double dC2dVbs = -2.0 * vdd * dC1dVbs;
      beta0 = (c1 * vds + c2) * vds + bz;
      dBeta0dVds = 2.0 * c1 * vds + c2;
      dBeta0dVbs = dC1dVbs * vds * vds + dC2dVbs * vds + here.betaZeroB;
    }
    const double beta = beta0 / arg;
    const double dBetadVgs = -beta * ugs / arg;
    const double dBetadVds = dBeta0dVds / arg - dBetadVgs * dVthdVds;
    const double dBetadVbs = dBeta0dVbs / arg + beta * ugs * dVthdVbs / arg - beta * vgst * dUgsdVbs / arg;

    const double vc = std::fmax(uds * vgst / a, 0.0);
    const double t1 = std::sqrt(1.0 + 2.0 * vc);
    // Without velocity saturation vc = 0 and k = 1, so vdsat = vgst / a. With vc = 1.5, t1 = 2 and
    // k = 2.25, which lowers vdsat to vgst / (1.5 * a).
    const double k = 0.5 * (1.0 + vc + t1);
    vdsat = std::fmax(vgst / (a * std::sqrt(k)), 0.0);

    if (vds < vdsat) {
      const double d1 = std::fmax(1.0 + uds * vds, 1.0);
      const double d2 = vgst - 0.5 * a * vds;
      ids = beta * d2 * vds / d1;
      gm = (dBetadVgs * d2 * vds + beta * vds) / d1;
      gds = (dBetadVds * d2 * vds + beta * (vgst - vds * dVthdVds - a * vds) - ids * (vds * dUdsdVds + uds)) / d1;
      gmbs = (dBetadVbs * d2 * vds + beta * vds * (-dVthdVbs - 0.5 * vds * dAdVbs) - ids * vds * dUdsdVbs) / d1;
    } else {
      const double dVcdVgs = uds / a;
      const double dVcdVds = vgst * dUdsdVds / a - dVcdVgs * dVthdVds;
      const double dVcdVbs = (vgst * dUdsdVbs - uds * (dVthdVbs + vgst * dAdVbs / a)) / a;
      const double dKdVc = 0.5 * (1.0 + 1.0 / t1);
      const double dKdVgs = dKdVc * dVcdVgs, dKdVds = dKdVc * dVcdVds, dKdVbs = dKdVc * dVcdVbs;
      // The current meets the linear branch at vdsat. For beta = a = vgst = 1 and uds = 1.5, k =
      // 2.25 gives 0.5 / 2.25 = 0.222, and the linear formula at vds = 2/3 gives the same.
      const double r2 = vgst / a / k, r3 = r2 * vgst;
      ids = 0.5 * beta * r3;
      gm = 0.5 * r3 * dBetadVgs + beta * r2 - ids * dKdVgs / k;
      gds = 0.5 * r3 * dBetadVds - beta * r2 * dVthdVds - ids * dKdVds / k;
      gmbs = 0.5 * dBetadVbs * r3 - beta * r2 * dVthdVbs - ids * (dAdVbs / a + dKdVbs / k);
    }
  }

  // Subthreshold current, in every region; a device without a mobility
  // has none (it would add 0/0).
  if (here.subthSlope < 200.0 && here.betaZero > 0.0) {
    const double n = std::fmax(here.subthSlope + here.subthSlopeB * vbs + here.subthSlopeD * vds, 0.5);
    const double w1 = std::exp(-vds / kVt), wds = 1.0 - w1;
    const double wgs = std::exp(vgst / (n * kVt));
    const double wa = 6.04965 * kVt * kVt * here.betaZero;
    // ilim caps the exponential through ilim * iexp / (ilim + iexp): far below threshold the
    // result is nearly iexp, at iexp = ilim it is half of ilim, and it never passes ilim. The part
    // can therefore be added above threshold too.
    const double ilim = 4.5 * kVt * kVt * here.betaZero;
    const double iexp = wa * wgs * wds;
    ids += ilim * iexp / (ilim + iexp);
    const double q1 = (ilim / (ilim + iexp)) * (ilim / (ilim + iexp));
    const double q3 = (ilim / (ilim + wgs * wa)) * (ilim / (ilim + wgs * wa)) * wa * wgs;
    gm += q1 * iexp / (n * kVt);
    gds += q3 * (-wds / n / kVt * (dVthdVds + vgst * here.subthSlopeD / n) + w1 / kVt);
    gmbs -= q1 * iexp * (dVthdVbs + vgst * here.subthSlopeB / n) / (n * kVt);
  }

  // The limits come after both current parts are summed; a value cut here is no longer the
  // derivative of ids.
  out.ids = std::fmax(ids, 0.0);
  out.gm = std::fmax(gm, 0.0);
  out.gds = std::fmax(gds, 0.0);
  out.gmbs = std::fmax(gmbs, 0.0);
  out.von = vth;
  out.vdsat = vdsat;
  if (!charges) {
    out.qg = out.qb = out.qd = 0.0;
    out.caps = {};
    return;
  }
  // Square metres times 1e4 are square centimetres, so model.cox enters per square centimetre.
  const double wlcox =
      model.cox * (here.l.Real() - model.P(b1Dl) * 1e-6) * (here.w.Real() - model.P(b1Dw) * 1e-6) * 1e4;
  Charges(vds, vbs, vgs, vpb, sqrtVpb, here, model, wlcox, out);
}
