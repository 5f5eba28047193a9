// The drain-current core of the third type: threshold, effective gate
// drive, mobility, saturation and output resistance, drain and substrate
// currents with their conductances. Derivatives ride on TB3Dual; the few
// clamps that keep a derivative on purpose set the value alone.
#include <cmath>

#include "B3Load.h"

namespace {

// The three constants belong together: kMinExp is exp(-34) and kMaxExp is exp(34). Changing the
// threshold alone would open jumps where the exponentials are cut off.
constexpr double kExpThreshold = 34.0;
constexpr double kMinExp = 1.713908431e-15;
constexpr double kMaxExp = 5.834617425e14;
constexpr double kB3CurrentEpsSi = 1.03594e-10;

// (1 + x) above the bound, else the rational continuation (a + x) / (c + k·x)
// that meets it smoothly.
TB3Dual Continued(TB3Dual x, double bound, double a, double c, double k) {
  // With the bound -0.9 and 0.8, 17, 20, both forms give 0.1 at x = -0.9 and both have slope 1
  // there. Other constants must keep this match of value and slope.
  if (x.v >= bound) return 1.0 + x;
  return (a + x) / (c + k * x);
}

// The short-channel characteristic length of one dvt2 coefficient.
TB3Dual CharacteristicLength(double factor1, TB3Dual sqrtXdep, double dvt2, TB3Dual vbseff) {
  const TB3Dual t0 = dvt2 * vbseff;
  // At -0.5 both forms give 0.5. Far below, the second tends to 3/8, so the length stays positive
  // however large the negative product grows.
  const TB3Dual t1 = t0.v >= -0.5 ? 1.0 + t0 : (1.0 + 3.0 * t0) / (3.0 + 8.0 * t0);
  return factor1 * sqrtXdep * t1;
}

TB3Dual ThetaOf(TB3Dual t0) {
  // At an exponent of -34 or less a constant takes over, so the result stops following the bias.
  const TB3Dual t1 = t0.v > -kExpThreshold ? exp(t0) : TB3Dual(kMinExp);
  return t1 * (1.0 + 2.0 * t1);
}

// Abulk below 0.1 is continued; the gate derivative stays as it was.
TB3Dual ClampAbulk(TB3Dual x) {
  if (x.v >= 0.1) return x;
  const double t = 1.0 / (3.0 - 20.0 * x.v);
  // At x = 0.1 this gives 0.1 again, at x = 0 about 0.067, and it never falls below 0.05. The
  // factor t * t is the exact slope of the fraction.
  return {(0.2 - x.v) * t, x.g, x.d * t * t, x.b * t * t};
}

}  // namespace

// Results leave by two routes: conductances, vdsat, csub and the noise values are written into the
// instance, while the values with their derivatives are returned. sizeParams must be set
// beforehand.
TB3CurrentCore B3DrainCurrent(const TBSIM3model& model, TBSIM3instance& m, double temp, double Vds, double Vgs,
                              double Vbs) {
  const TBsim3SizeDependParam& p = *m.sizeParams;
  const double tox = model.P(b3Tox), cox = model.cox, Vtm = model.vtm, Leff = p.leff;
  TB3CurrentCore out;

  // 1. Effective body bias; its own slope against Vbs is kept apart.
  double T0 = Vbs - p.vbsc - 0.001;
  // The root bounds the body bias smoothly just above vbsc, which must be negative for the root to
  // be real at every bias. With vbsc = -3, a Vbs of -10 ends near -2.9996.
  double T1 = std::sqrt(T0 * T0 - 0.004 * p.vbsc);
  double vbseff = p.vbsc + 0.5 * (T0 + T1);
  const double dVbseffdVb = 0.5 * (1.0 + T0 / T1);
  // For a negative vbsc the smooth value lies below Vbs exactly when Vbs is positive, so forward
  // bias is passed through. The slope computed above stays that of the smooth form.
  if (vbseff < Vbs) vbseff = Vbs;
  // The dual's slots are value, gate, drain and body. Vbseff is seeded with slope 1 against
  // itself; fold multiplies by dVbseffdVb at the end.
  const TB3Dual Vbseff(vbseff, 0, 0, 1), VdsD(Vds, 0, 1, 0), VgsD(Vgs, 1, 0, 0);

  // 2. Surface potential and depletion width.
  TB3Dual Phis, sqrtPhis;
  if (vbseff > 0) {
    // In forward bias phi - Vbseff could reach zero, so a quotient takes its place. With phi 0.8
    // and a bias of 0.2 Phis is 0.64, and both branches give phi at zero bias.
    const TB3Dual t0 = p.phi / (p.phi + Vbseff);
    Phis = p.phi * t0;
    sqrtPhis = p.phis3 / (p.phi + 0.5 * Vbseff);
  } else {
    Phis = p.phi - Vbseff;
    sqrtPhis = sqrt(Phis);
  }
  const TB3Dual Xdep = p.Xdep0 * sqrtPhis / p.sqrtPhi;

  // 3.-5. Short-channel and narrow-width threshold shifts.
  const TB3Dual sqrtXdep = sqrt(Xdep);
  const double V0 = p.vbi - p.phi;
  const TB3Dual lt1 = CharacteristicLength(model.factor1, sqrtXdep, p.dvt2, Vbseff);
  const TB3Dual ltw = CharacteristicLength(model.factor1, sqrtXdep, p.dvt2w, Vbseff);
  const TB3Dual Theta0 = ThetaOf(-0.5 * p.dvt1 * Leff / lt1);
  const TB3Dual thetavth = p.dvt0 * Theta0;
  const TB3Dual DeltVth = thetavth * V0;
  const TB3Dual NarrowShift = p.dvt0w * ThetaOf(-0.5 * p.dvt1w * p.weff * Leff / ltw) * V0;

  // 6.-8. Temperature, DIBL and the threshold.
  const double TempRatio = temp / model.P(b3Tnom) - 1.0;
  const TB3Dual TempTerm =
      p.k1 * (std::sqrt(1.0 + p.nlx / Leff) - 1.0) * p.sqrtPhi + (p.kt1 + p.kt1l / Leff + p.kt2 * Vbseff) * TempRatio;
  const double widthTerm = tox * p.phi / (p.weff + p.w0);
  TB3Dual etaTerm = p.eta0 + p.etab * Vbseff;
  // Keeps the DIBL coefficient positive: the fraction equals 1e-4 at the bound and tends to 5e-5
  // far below it.
  if (etaTerm.v < 1e-4) etaTerm = (2e-4 - etaTerm) / (3.0 - 2e4 * etaTerm);
  const TB3Dual DIBLSft = etaTerm * p.theta0vb0 * VdsD;
  const TB3Dual Vth = model.type * p.vth0 + p.k1 * (sqrtPhis - p.sqrtPhi) - p.k2 * Vbseff - DeltVth - NarrowShift +
                      (p.k3 + p.k3b * Vbseff) * widthTerm + TempTerm - DIBLSft;

  // 9. Subthreshold swing.
  const TB3Dual tmp4 =
      (p.nfactor * kB3CurrentEpsSi / Xdep + (p.cdsc + p.cdscb * Vbseff + p.cdscd * VdsD) * Theta0 + p.cit) / cox;
  const TB3Dual n = tmp4.v >= -0.5 ? 1.0 + tmp4 : (1.0 + 3.0 * tmp4) / (3.0 + 8.0 * tmp4);

  // 10. Poly-gate depletion.
  TB3Dual VgsEff = VgsD;
  const double vfbPhi = p.vfb + p.phi;
  // Outside this doping window, or at a gate voltage up to vfb + phi, the gate voltage is used
  // without a poly drop.
  if (p.ngate > 1e18 && p.ngate < 1e25 && Vgs > vfbPhi) {
    const double t1 = 1.6597727086e-23 * p.ngate / (cox * cox);
    const TB3Dual t4 = sqrt(1.0 + 2.0 * (VgsD - vfbPhi) / t1);
    const TB3Dual t2 = t1 * (t4 - 1.0);
    const TB3Dual t7 = 1.12 - 0.5 * t2 * t2 / t1 - 0.05;
    // Limits the drop to less than 1.12 V. For t2 = 0, t7 is 1.07 and t6 is 1.17, so the drop is
    // exactly zero where the branch begins.
    const TB3Dual t6 = sqrt(t7 * t7 + 0.224);
    VgsEff = VgsD - (1.12 - 0.5 * (t7 + t6));
  }
  const TB3Dual Vgst = VgsEff - Vth;

  // 11. Effective gate drive.
  const TB3Dual T10 = 2.0 * n * Vtm;
  const TB3Dual VgstNVt = Vgst / T10;
  const TB3Dual ExpArg = (2.0 * p.voff - Vgst) / T10;
  TB3Dual Vgsteff1, ExpVgst;
  // Above 34 the logarithm equals its argument for practical purposes, so the drive is Vgst
  // itself. The second branch handles deep subthreshold, where exp(ExpArg) would grow too large,
  // and the last covers the range between.
  if (VgstNVt.v > kExpThreshold) {
    Vgsteff1 = Vgst;
  } else if (ExpArg.v > kExpThreshold) {
    ExpVgst = exp((Vgst - p.voff) / (n * Vtm));
    Vgsteff1 = Vtm * p.cdep0 / cox * ExpVgst;
  } else {
    ExpVgst = exp(VgstNVt);
    Vgsteff1 = T10 * log(1.0 + ExpVgst) / (1.0 + T10 * cox / (Vtm * p.cdep0) * exp(ExpArg));
  }

  // From here the gate direction is Vgsteff itself.
  const TB3Dual Vgsteff(Vgsteff1.v, 1, 0, 0);
  const TB3Dual sqrtPhisF = sqrtPhis.WithoutGate(), VthF = Vth.WithoutGate(), XdepF = Xdep.WithoutGate();

  // 12./13. Effective width and source-drain resistance.
  const TB3Dual T9w = sqrtPhisF - p.sqrtPhi;
  TB3Dual Weff = p.weff - 2.0 * (p.dwg * Vgsteff + p.dwb * T9w);
  // The fraction equals 2e-8 at the bound and tends to 1e-8, so the width never reaches zero.
  if (Weff.v < 2e-8) Weff = 2e-8 * (4e-8 - Weff) / (6e-8 - 2.0 * Weff);
  const TB3Dual Rds = p.rds0 * Continued(p.prwg * Vgsteff + p.prwb * T9w, -0.9, 0.8, 17.0, 20.0);

  // 14./15. Bulk charge factor.
  const TB3Dual t1a = 0.5 * p.k1 / sqrtPhisF;
  const TB3Dual t5 = Leff / (Leff + 2.0 * sqrt(p.xj * XdepF));
  const TB3Dual Abulk0raw = 1.0 + t1a * (p.a0 * t5 + p.b0 / (p.weff + p.b1));
  const TB3Dual dAbulkdVg = -t1a * (p.ags * p.a0 * t5 * t5 * t5);
  TB3Dual Abulk = ClampAbulk(Abulk0raw + dAbulkdVg * Vgsteff);
  TB3Dual Abulk0 = ClampAbulk(Abulk0raw);
  const TB3Dual ketaTerm = p.keta * Vbseff;
  // Both forms give 10 at -0.9, and the second tends to 20, which avoids the pole of 1 / (1 + x)
  // at -1.
  const TB3Dual ketaFactor = ketaTerm.v >= -0.9 ? 1.0 / (1.0 + ketaTerm) : (17.0 + 20.0 * ketaTerm) / (0.8 + ketaTerm);
  Abulk = Abulk * ketaFactor;
  Abulk0 = Abulk0 * ketaFactor;

  // 16. Mobility.
  TB3Dual T5;
  if (model.mobmod == 1) {
    const TB3Dual t3 = (Vgsteff + 2.0 * VthF) / tox;
    T5 = t3 * (p.ua + p.uc * Vbseff + p.ub * t3);
  } else if (model.mobmod == 2) {
    T5 = Vgsteff / tox * (p.ua + p.uc * Vbseff + p.ub * Vgsteff / tox);
  } else {
    const TB3Dual t3 = (Vgsteff + 2.0 * VthF) / tox;
    T5 = t3 * (p.ua + p.ub * t3) * (1.0 + p.uc * Vbseff);
  }
  const TB3Dual Denomi = T5.v >= -0.8 ? 1.0 + T5 : (0.6 + T5) / (7.0 + 10.0 * T5);
  const TB3Dual ueff = p.u0temp / Denomi;

  // 17.-20. Saturation.
  const TB3Dual WVCoxRds = Weff * p.vsattemp * cox * Rds;
  const TB3Dual EsatL = 2.0 * p.vsattemp / ueff * Leff;
  TB3Dual Lambda = p.a2;
  if (p.a1 > 0) {
    const double t0 = 1.0 - p.a2;
    const TB3Dual t1 = t0 - p.a1 * Vgsteff - 0.0001;
    // Lambda rises with the gate drive but bends off below 1. With a2 = 0.8, a1 = 0.1 and Vgsteff
    // = 1 it is about 0.8999.
    Lambda = p.a2 + t0 - 0.5 * (t1 + sqrt(t1 * t1 + 0.0004 * t0));
  } else if (p.a1 < 0) {
    const TB3Dual t1 = p.a2 + p.a1 * Vgsteff - 0.0001;
    Lambda = 0.5 * (t1 + sqrt(t1 * t1 + 0.0004 * p.a2));
  }
  const TB3Dual Vgst2Vtm = Vgsteff + 2.0 * Vtm;
  TB3Dual Vdsat;
  // With no resistance and Lambda at 1 the quadratic's leading term t0 is zero, and the general
  // formula would divide by it.
  if (Rds.v == 0 && Lambda.v == 1) {
    Vdsat = EsatL * Vgst2Vtm / (Abulk * EsatL + Vgst2Vtm);
  } else {
    const TB3Dual t9 = Abulk * WVCoxRds;
    const TB3Dual t0 = 2.0 * Abulk * (t9 - 1.0 + 1.0 / Lambda);
    const TB3Dual t1 = Vgst2Vtm * (2.0 / Lambda - 1.0) + Abulk * EsatL + 3.0 * Vgst2Vtm * t9;
    const TB3Dual t2 = Vgst2Vtm * (EsatL + 2.0 * Vgst2Vtm * WVCoxRds);
    Vdsat = (t1 - sqrt(t1 * t1 - 2.0 * t0 * t2)) / t0;
  }
  m.vdsat = Vdsat.v;

  // 21.-23. Effective drain voltage; its clamp keeps the derivatives.
  const TB3Dual VdsF(Vds, 0, 1, 0);
  const TB3Dual t1d = Vdsat - VdsF - p.delta;
  // A smooth minimum of Vds and Vdsat. At Vds = 0 the root equals Vdsat + delta, so the result is
  // exactly zero.
  TB3Dual Vdseff = Vdsat - 0.5 * (t1d + sqrt(t1d * t1d + 4.0 * p.delta * Vdsat));
  const TB3Dual Vasat = (EsatL + Vdsat + 2.0 * WVCoxRds * Vgsteff * (1.0 - 0.5 * Abulk * Vdsat / Vgst2Vtm)) /
                        (2.0 / Lambda - 1.0 + WVCoxRds * Abulk);
  if (Vdseff.v > Vds) Vdseff.v = Vds;
  const TB3Dual diffVds = VdsF - Vdseff;

  // 24.-27. Output resistance.
  TB3Dual VACLM = kMaxExp;
  if (p.pclm > 0 && diffVds.v > 1e-10)
    VACLM = 1.0 / (p.pclm * Abulk * p.litl) * (Leff * (Abulk + Vgsteff / EsatL)) * diffVds;
  TB3Dual VADIBL = kMaxExp;
  if (p.thetaRout > 0) {
    const TB3Dual t8 = Abulk * Vdsat;
    VADIBL = (Vgst2Vtm - Vgst2Vtm * t8 / (Vgst2Vtm + t8)) / p.thetaRout;
    const double t7 = p.pdiblcb * vbseff;
    const TB3Dual T7 = p.pdiblcb * Vbseff;
    VADIBL = t7 >= -0.9 ? VADIBL / (1.0 + T7) : VADIBL * (17.0 + 20.0 * T7) / (0.8 + T7);
  }
  const TB3Dual t9g = p.pvag / EsatL * Vgsteff;
  const TB3Dual gateFactor = t9g.v > -0.9 ? 1.0 + t9g : (0.8 + t9g) / (17.0 + 20.0 * t9g);
  // The two voltages combine like parallel resistors: 10 and 40 give 8, so the smaller one
  // dominates.
  const TB3Dual Va = Vasat + gateFactor * VACLM * VADIBL / (VACLM + VADIBL);
  TB3Dual VASCBE = kMaxExp;
  if (p.pscbe2 > 0) {
    // The test keeps the exponent below 34. At the limit both forms have the same value, since
    // kMaxExp is exp(34).
    if (diffVds.v > p.pscbe1 * p.litl / kExpThreshold) VASCBE = Leff * exp(p.pscbe1 * p.litl / diffVds) / p.pscbe2;
    else VASCBE = kMaxExp * Leff / p.pscbe2;
  }

  // 28./29. Drain current and its conductances through Vgsteff, Vbseff.
  const TB3Dual beta = ueff * (cox * Weff / Leff);
  const TB3Dual fgche1 = Vgsteff * (1.0 - 0.5 * Abulk * Vdseff / Vgst2Vtm);
  const TB3Dual gche = beta * fgche1 / (1.0 + Vdseff / EsatL);
  const TB3Dual Idl = gche * Vdseff / (1.0 + gche * Rds);
  const TB3Dual Idsa = Idl * (1.0 + diffVds / Va);
  const TB3Dual Ids = Idsa * (1.0 + diffVds / VASCBE);
  // Applies the chain rule back to the terminals: the slope against Vgsteff is spread over gate,
  // drain and body by Vgsteff1, and the body part also gets the slope of the effective bias.
  auto fold = [&](const TB3Dual& x, double& gg, double& gd, double& gb) {
    gd = x.d + x.g * Vgsteff1.d;
    gb = (x.b + x.g * Vgsteff1.b) * dVbseffdVb;
    gg = x.g * Vgsteff1.g;
  };
  fold(Ids, m.gm, m.gds, m.gmbs);

  // 30./31. Substrate current.
  const double tmp = p.alpha0 / Leff;
  TB3Dual Isub;
  if (tmp > 0 && p.beta0 > 0) {
    // At diffVds = beta0 / 34 the exponential has fallen to kMinExp, so the linear form joins
    // without a step and avoids dividing by a vanishing voltage.
    const TB3Dual t1 =
        diffVds.v > p.beta0 / kExpThreshold ? tmp * diffVds * exp(-p.beta0 / diffVds) : tmp * kMinExp * diffVds;
    Isub = t1 * Idsa;
  }
  fold(Isub, m.gbgs, m.gbds, m.gbbs);
  // The part of the current left after the linear terms, taken with vbseff rather than Vbs.
  m.csub = Isub.v - (m.gbbs * vbseff + m.gbds * Vds + m.gbgs * Vgs);

  // 32. Inversion charge for the noise.
  m.qinv = -cox * Weff.v * Leff * Vgsteff.v * (1.0 - 0.5 * Abulk.v * Vdseff.v / Vgst2Vtm.v);
  m.thetavth = thetavth.v;
  m.vth = Vth.v;
  m.ueff = ueff.v;

  out.ids = Ids.v;
  out.isub = Isub.v;
  out.vbseff = vbseff;
  out.dVbseffdVb = dVbseffdVb;
  out.phis = Phis;
  out.sqrtPhis = sqrtPhis;
  out.vth = Vth;
  out.n = n;
  out.vgsEff = VgsEff;
  // This is the drive with its real terminal slopes, not the copy whose gate slope was reset to 1.
  out.vgsteff = Vgsteff1;
  out.abulk0 = Abulk0;
  out.vgstNVt = VgstNVt.v;
  out.expVgst = ExpVgst.v;
  out.expVgstD = ExpVgst;
  out.vtm = Vtm;
  return out;
}
