// The third type's charge model: the intrinsic gate, bulk and drain charges
// of the three capacitance models with their partitions, the channel charge
// of the non-quasi-static node, and the bulk junction depletion charges.
// Every charge is a dual, so the capacitances are its exact derivatives.
#include <cmath>

#include "B3Load.h"

namespace {

// The first number is the drain's percentage of the channel charge in saturation, the second the
// source's.
enum class TPartition { k0_100, k40_60, k50_50 };

TPartition PartitionOf(double xpart) {
  // Only exactly 0.5 selects the equal split: 1 gives 0/100 and 0 gives 40/60.
  if (xpart > 0.5) return TPartition::k0_100;
  return xpart < 0.5 ? TPartition::k40_60 : TPartition::k50_50;
}

// The core's duals run along Vbseff; the charges want Vbs.
TB3Dual AlongVbs(TB3Dual x, double dVbseffdVb) { return {x.v, x.g, x.d, x.b * dVbseffdVb}; }

// Inversion charges of the linear region at drain drive x (models 1 and 2).
TB3Charges Inversion(TB3Dual vgsteff, TB3Dual abulkCV, TB3Dual x, double wlcox, TPartition part) {
  const TB3Dual T0 = abulkCV * x;
  // The tiny addend keeps T1 nonzero when both the drive and x are zero.
  const TB3Dual T1 = 12.0 * (vgsteff - 0.5 * T0 + 1e-20);
  const TB3Dual T3 = T0 * (x / T1);
  TB3Charges q;
  q.qg = wlcox * (vgsteff - 0.5 * x + T3);
  q.qb = wlcox * (1.0 - abulkCV) * (0.5 * x - T3);
  TB3Dual qs;
  if (part == TPartition::k0_100) {
    qs = -wlcox * (0.5 * vgsteff + 0.25 * T0 - T0 * T0 / (2.0 * T1));
  } else if (part == TPartition::k40_60) {
    const TB3Dual t1 = T1 / 12.0;
    // At x = 0 this gives half of -wlcox * vgsteff. At saturation T0 = vgsteff and t1 = vgsteff /
    // 2 give -0.4, which is 60 percent of the 2/3 in the channel.
    qs = -(0.5 * wlcox / (t1 * t1)) *
         (vgsteff * (2.0 * T0 * T0 / 3.0 + vgsteff * (vgsteff - 4.0 * T0 / 3.0)) - 2.0 * T0 * T0 * T0 / 15.0);
  } else {
    qs = -0.5 * (q.qg + q.qb);
  }
  // The drain takes what the other three leave, so the four charges sum to zero in value and in
  // derivatives.
  q.qd = -(q.qg + q.qb + qs);
  return q;
}

TB3Charges SimpleModel(const TBsim3SizeDependParam& p, const TB3CurrentCore& c, TB3Dual Vds, double vbs, double wlcox,
                       TPartition part) {
  // The conversion comes before any arithmetic, because mixing slopes by Vbseff with slopes by Vbs
  // would spoil the capacitances.
  const TB3Dual phis = AlongVbs(c.phis, c.dVbseffdVb), sqrtPhis = AlongVbs(c.sqrtPhis, c.dVbseffdVb);
  const TB3Dual vgsEff = AlongVbs(c.vgsEff, c.dVbseffdVb), abulk0 = AlongVbs(c.abulk0, c.dVbseffdVb);
  const TB3Dual vbseff = c.vbseff < 0 ? TB3Dual(vbs, 0, 0, 1) : p.phi - phis;
  const double vfb = p.vfbcv;
  const TB3Dual vth = vfb + p.phi + p.k1 * sqrtPhis;
  const TB3Dual vgst = vgsEff - vth, arg1 = vgsEff - vbseff - vfb;
  TB3Charges q;
  if (arg1.v <= 0) {
    q.qg = wlcox * arg1;
    q.qb = -q.qg;
    return q;
  }
  if (vgst.v <= 0) {
    const double t1 = 0.5 * p.k1;
    // With k1 = 0.5 and arg1 = 0.1875 the root is 0.5, so qg = wlcox * 0.5 * (0.5 - 0.25) = 0.125
    // * wlcox.
    q.qg = wlcox * p.k1 * (sqrt(t1 * t1 + arg1) - t1);
    q.qb = -q.qg;
    return q;
  }
  const TB3Dual abulkCV = abulk0 * p.abulkCVfactor, vdsat = vgst / abulkCV;
  if (vdsat.v <= Vds.v) {
    q.qg = wlcox * (vgsEff - vfb - p.phi - vdsat / 3.0);
    // t2 is the whole channel charge; the bulk balances it against the gate and the drain takes
    // its share.
    const TB3Dual t2 = -2.0 / 3.0 * wlcox * vgst;
    q.qb = -(q.qg + t2);
    q.qd = part == TPartition::k0_100 ? TB3Dual() : (part == TPartition::k40_60 ? 0.4 : 0.5) * t2;
    return q;
  }
  // Vds is below vdsat here, so T1 is positive. At Vds = vdsat, T3 = vdsat / 3 and qg meets the
  // saturation formula.
  const TB3Dual alphaz = vgst / vdsat, T1 = 2.0 * vdsat - Vds, T2 = Vds / (3.0 * T1), T3 = T2 * Vds;
  const TB3Dual T4 = 0.25 * wlcox * alphaz;
  q.qg = wlcox * (vgsEff - vfb - p.phi - 0.5 * (Vds - T3));
  if (part == TPartition::k0_100) {
    q.qd = T4 * (2.0 * Vds - T1 - 3.0 * T3);
    q.qb = -(q.qg + q.qd + T4 * (T3 - T1 - 2.0 * Vds));
  } else if (part == TPartition::k40_60) {
    const TB3Dual T6 = 8.0 * vdsat * vdsat - 6.0 * vdsat * Vds + 1.2 * Vds * Vds;
    q.qd = T4 * (Vds - T1 - (T2 / T1) * T6);
    q.qb = -(q.qg - T4 * 2.0 * (T1 + T3));
  } else {
    q.qd = -T4 * (T1 + T3);
    q.qb = -(q.qg + 2.0 * q.qd);
  }
  return q;
}

TB3Charges SmoothModel(const TBsim3SizeDependParam& p, const TB3CurrentCore& c, TB3Dual Vds, double wlcox,
                       TPartition part, bool depletionSmoothed) {
  const double f = c.dVbseffdVb;
  const TB3Dual phis = AlongVbs(c.phis, f), sqrtPhis = AlongVbs(c.sqrtPhis, f), vth = AlongVbs(c.vth, f);
  const TB3Dual vgsEff = AlongVbs(c.vgsEff, f), abulk0 = AlongVbs(c.abulk0, f), n = AlongVbs(c.n, f);
  const TB3Dual vbseffCV = c.vbseff < 0 ? TB3Dual(c.vbseff, 0, 0, f) : p.phi - phis;
  // The flat-band voltage is backed out of the core's threshold, so charge and current turn on
  // together.
  const TB3Dual vfb = vth - p.phi - p.k1 * sqrtPhis;
  TB3Dual vgsteff = AlongVbs(c.vgsteff, f);
  if (c.vgstNVt > -34.0 && c.vgstNVt < 34.0) {
    const TB3Dual e = AlongVbs(c.expVgstD, f);
    vgsteff = n * c.vtm * log(1.0 + e * e);
  }
  const TB3Dual abulkCV = abulk0 * p.abulkCVfactor, vdsatCV = vgsteff / abulkCV;
  if (!depletionSmoothed) {
    TB3Charges q;
    const TB3Dual arg1 = vgsEff - vbseffCV - vfb - vgsteff;
    if (arg1.v <= 0) {
      q.qg = wlcox * arg1;
    } else {
      const double t0 = 0.5 * p.k1;
      q.qg = wlcox * p.k1 * (sqrt(t0 * t0 + arg1) - t0);
    }
    q.qb = -q.qg;
    if (vdsatCV.v < Vds.v) {
      q.qg = q.qg + wlcox * (vgsteff - vdsatCV / 3.0);
      q.qb = q.qb + wlcox / 3.0 * (vdsatCV - vgsteff);
      // t0 * vgsteff is the source charge, so the factors 2/3, 0.4 and 1/3 are the source's
      // shares. For 0/100 the drain is left with nothing.
      const double t0 =
          part == TPartition::k0_100 ? -2.0 / 3.0 * wlcox : (part == TPartition::k40_60 ? -0.4 : -1.0 / 3.0) * wlcox;
      q.qd = -(q.qg + q.qb + t0 * vgsteff);
      return q;
    }
    const TB3Charges inv = Inversion(vgsteff, abulkCV, Vds, wlcox, part);
    q.qg = q.qg + inv.qg;
    q.qb = q.qb + inv.qb;
    q.qd = inv.qd;  // the depletion part adds nothing to the source or drain
    return q;
  }
  const TB3Dual v3 = vfb - vgsEff + vbseffCV - 0.02;
  // The sign choice keeps the addend from going negative, so the root stays real. vfbeff tends to
  // vfb in depletion and follows the gate-to-bulk voltage in accumulation.
  const TB3Dual t0 = sqrt(v3 * v3 + (vfb.v > 0 ? 0.08 * vfb : -0.08 * vfb));
  const TB3Dual vfbeff = vfb - 0.5 * (v3 + t0);
  const TB3Dual qac0 = wlcox * (vfbeff - vfb);
  TB3Dual qsub0;
  if (p.k1 != 0) {
    const double h = 0.5 * p.k1;
    const TB3Dual t3 = vgsEff - vfbeff - vbseffCV - vgsteff;
    // For negative t3 the root is replaced by its tangent at zero, which keeps value and slope
    // continuous and avoids a negative radicand. The test on k1 protects this division.
    qsub0 = wlcox * p.k1 * ((t3.v < 0 ? h + t3 / p.k1 : sqrt(h * h + t3)) - h);
  }
  const TB3Dual v4 = vdsatCV - Vds - 0.02;
  // A smooth minimum of Vds and vdsatCV, so one Inversion call covers both regions. At Vds = 0 the
  // root is vdsatCV + 0.02 and the result is exactly zero.
  const TB3Dual vdseffCV = vdsatCV - 0.5 * (v4 + sqrt(v4 * v4 + 0.08 * vdsatCV));
  TB3Charges q = Inversion(vgsteff, abulkCV, vdseffCV, wlcox, part);
  q.qg = q.qg + qac0 + qsub0;
  q.qb = q.qb - qac0 - qsub0;
  return q;
}

}  // namespace

TB3Charges B3IntrinsicCharges(const TBSIM3model& model, TBSIM3instance& m, const TB3CurrentCore& core, double vds,
                              double vbs, double& qcheq) {
  const TBsim3SizeDependParam& p = *m.sizeParams;
  const double wlcox = model.cox * p.weffCV * p.leffCV;
  const TPartition part = PartitionOf(model.P(b3Xpart));
  const TB3Dual Vds(vds, 0, 1, 0);
  // A capmod outside 0 and 1 takes the smooth model, as its overlap does.
  TB3Charges q = model.capmod == 0 ? SimpleModel(p, core, Vds, vbs, wlcox, part)
                                   : SmoothModel(p, core, Vds, wlcox, part, model.capmod != 1);
  // A common shift of all terminals changes no charge, so the source slope is minus the sum of the
  // others.
  auto source = [](TB3Dual x) { return -(x.g + x.d + x.b); };
  m.cggb = q.qg.g;
  m.cgdb = q.qg.d;
  m.cgsb = source(q.qg);
  m.cbgb = q.qb.g;
  m.cbdb = q.qb.d;
  m.cbsb = source(q.qb);
  m.cdgb = q.qd.g;
  m.cddb = q.qd.d;
  m.cdsb = source(q.qd);
  m.cqgb = m.cqdb = m.cqsb = m.cqbb = m.tconst = 0;
  qcheq = 0;
  const double leff2 = p.leffCV * p.leffCV;
  m.gtau = m.nqsmod ? 16.0 * p.u0temp * model.vtm / leff2 : 0.0;
  if (!m.nqsmod || model.capmod == 0) return q;
  // The channel charge moves to the charge node.
  qcheq = -(q.qb.v + q.qg.v);
  // These must be read from the gate and bulk rows before those are zeroed below; the charge then
  // reaches the terminals only through the node.
  m.cqgb = -(m.cggb + m.cbgb);
  m.cqdb = -(m.cgdb + m.cbdb);
  m.cqsb = -(m.cgsb + m.cbsb);
  m.cqbb = -(m.cqgb + m.cqdb + m.cqsb);
  m.cggb = m.cgdb = m.cgsb = m.cbgb = m.cbdb = m.cbsb = m.cdgb = m.cddb = m.cdsb = 0;
  const double tconst = p.u0temp * p.elm / wlcox / leff2;
  // tconst takes the sign of qcheq, so their product is never negative.
  m.tconst = qcheq == 0 ? 0.0 : (qcheq < 0 ? -tconst : tconst);
  m.gtau = std::fabs(m.tconst * qcheq) + 16.0 * p.u0temp * model.vtm / leff2;
  return TB3Charges{};
}

TB3JunctionCharge B3JunctionCharge(const TBSIM3model& model, double v, double area, double perimeter, double weff) {
  struct TPart {
    double cz, pb, mj;
  };
  const double cj = model.P(b3Cj) * area;
  const bool gateSide = perimeter < weff;
  // The edge along the gate has its own parameters. Perimeter 10 with weff 4 splits into 6 and 4;
  // perimeter 3 gives 0 and 3.
  const TPart parts[3] = {
      {cj, model.P(b3Pb), model.P(b3Mj)},
      {gateSide ? 0.0 : model.P(b3Cjsw) * (perimeter - weff), model.P(b3Pbsw), model.P(b3Mjsw)},
      {model.P(b3Cjswg) * (gateSide ? perimeter : weff), model.P(b3Pbswg), model.P(b3Mjswg)},
  };
  TB3JunctionCharge r;
  for (const TPart& c : parts) {
    if (v == 0) {
      r.c += c.cz;
    } else if (v < 0) {
      if (c.cz <= 0) continue;
      const double arg = 1.0 - v / c.pb;
      const double sarg = c.mj == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-c.mj * std::log(arg));
      // Integral of the capacitance from zero bias; mj must not be one. With pb = 1, mj = 0.5 and
      // v = -3, arg = 4 and sarg = 0.5, so q = -2 * cz and c = 0.5 * cz.
      r.q += c.pb * c.cz * (1.0 - arg * sarg) / (1.0 - c.mj);
      r.c += c.cz * sarg;
    } else {
      // Forward bias uses the expansion about zero, since the power law diverges at v = pb. Value
      // and slope of the charge join at v = 0.
      r.q += v * c.cz + v * v * c.cz * c.mj * 0.5 / c.pb;
      r.c += c.cz + v * c.cz * c.mj / c.pb;
    }
  }
  return r;
}
