// The EKV equations: the static drain and substrate current with their
// conductances, the two interpolation functions, and the gate capacitances
// of the charge model. Every quantity carries its partial derivatives in the
// bulk-referenced VG, VS and VD, so the conductances and capacitances are
// exact and come out of the same pass as the values.
#include <cmath>

#include "Device_EKV.h"

using namespace devkit;

namespace {

// A value with its derivatives in VG, VS, VD.
struct TDual {
  double v = 0.0;
  double d[3] = {0.0, 0.0, 0.0};

  TDual() = default;
  TDual(double value) : v(value) {}  // NOLINT: constants mix in freely
  static TDual Variable(double value, int index) {
    TDual x(value);
    x.d[index] = 1.0;
    return x;
  }
  // f(v) with the slope f'(v).
  TDual Chain(double value, double slope) const {
    TDual r(value);
    for (int i = 0; i < 3; ++i) r.d[i] = slope * d[i];
    return r;
  }
};

TDual operator+(const TDual& a, const TDual& b) {
  TDual r(a.v + b.v);
  for (int i = 0; i < 3; ++i) r.d[i] = a.d[i] + b.d[i];
  return r;
}
TDual operator-(const TDual& a, const TDual& b) {
  TDual r(a.v - b.v);
  for (int i = 0; i < 3; ++i) r.d[i] = a.d[i] - b.d[i];
  return r;
}
TDual operator-(const TDual& a) { return a.Chain(-a.v, -1.0); }
TDual operator*(const TDual& a, const TDual& b) {
  TDual r(a.v * b.v);
  for (int i = 0; i < 3; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
  return r;
}
TDual operator/(const TDual& a, const TDual& b) {
  TDual r(a.v / b.v);
  for (int i = 0; i < 3; ++i) r.d[i] = (a.d[i] - r.v * b.d[i]) / b.v;
  return r;
}
TDual Sqrt(const TDual& a) {
  const double s = std::sqrt(a.v);
  return a.Chain(s, 0.5 / s);
}
TDual Log(const TDual& a) { return a.Chain(std::log(a.v), 1.0 / a.v); }
TDual Exp(const TDual& a) {
  const double e = std::exp(a.v);
  return a.Chain(e, e);
}

constexpr double kSiliconPermittivity = 1.03594314e-10;  // F/m

// A dual kept in an instance between the static and the charge model.
void Keep(const TDual& x, double (&to)[4]) {
  to[0] = x.v;
  for (int i = 0; i < 3; ++i) to[i + 1] = x.d[i];
}
TDual Kept(const double (&from)[4]) {
  TDual x(from[0]);
  for (int i = 0; i < 3; ++i) x.d[i] = from[i + 1];
  return x;
}

// F and sqrt(F) of the model's interpolation function at v.
void Interpolate(const TEkvHeld& c, const TDual& v, TDual& f, TDual& sqrtF) {
  const TEkvInterpolation x = c.simpleInterpolation ? EkvInterpolateSimple(v.v) : EkvInterpolateInverse(v.v);
  f = v.Chain(x.F, x.Slope);
  sqrtF = v.Chain(x.SqrtF, x.SqrtF > 0.0 ? 0.5 * x.Slope / x.SqrtF : 0.0);
}

// sqrt(0.5·(x + sqrt(x² + 16 vt²))): the smoothed junction potential.
TDual SmoothedPotential(const TDual& x, double vt) { return Sqrt(0.5 * (x + Sqrt(x * x + 16.0 * vt * vt))); }

// The body factor with the short and narrow channel effects, from VG' and
// the smoothed potentials of the source and drain sides.
TDual EffectiveGamma(const TEkvHeld& c, const TDual& vgPrime, const TDual& vs, const TDual& vd) {
  const TDual sS = SmoothedPotential(c.tphi + vs, c.vt), sD = SmoothedPotential(c.tphi + vd, c.vt);
  const TDual vp0 = vgPrime - c.tphi - c.gamma * (Sqrt(vgPrime + c.gamma * c.gamma / 4.0) - c.gamma / 2.0);
  const TDual gamma0 = c.gamma - c.shortGamma * (sS + sD) + c.narrowGamma * Sqrt(vp0 + c.tphi + 0.1 * c.vt);
  return 0.5 * (gamma0 + Sqrt(gamma0 * gamma0 + 0.1 * c.vt));
}

TDual PinchOff(double tphi, const TDual& vgPrime, const TDual& gammaPrime) {
  return vgPrime - tphi - gammaPrime * (Sqrt(vgPrime + gammaPrime * gammaPrime / 4.0) - gammaPrime / 2.0);
}

// VG' from VG*, smoothed at 0.
TDual GatePrime(const TDual& vgStar, double vt) { return 0.5 * (vgStar + Sqrt(vgStar * vgStar + 32.0 * vt * vt)); }

}  // namespace

TEkvInterpolation EkvInterpolateInverse(double v) {
  // y from v = 2y + ln(y).
  double y;
  if (v > -15.0) {
    const double z0 = v > -0.35 ? 2.0 / (v + 1.3 - std::log(v + 1.6)) : 1.55 + std::exp(-v);
    const double z1 = (2.0 + z0) / (1.0 + v + std::log(z0));
    y = (1.0 + v + std::log(z1)) / (2.0 + z1);
  } else if (v > -23.0) {
    y = 1.0 / (2.0 + std::exp(-v));
  } else {
    y = std::exp(v) + 1e-64;
  }
  const double f = y * (1.0 + y);
  return {f, std::sqrt(f), y};
}

TEkvInterpolation EkvInterpolateSimple(double v) {
  const double u = v / 2.0;
  if (u > 20.0) return {u * u, u, u};
  if (u > -18.0) {
    const double e = std::exp(u);
    const double a = std::log(1.0 + e);
    return {a * a, a, e * a / (1.0 + e)};
  }
  const double a = std::exp(u) + 1e-32;
  return {a * a, a, a * a};
}

void EkvHoldValues(TEKVinstance* m) {
  const TEKVmodel* model = m->Ekv();
  TEkvHeld& c = m->held;
  c.vt = m->tempVt;
  c.leff = m->Leff();
  c.weff = m->Weff();
  c.epsCox = kSiliconPermittivity / model->cox.Real();
  c.lc = std::sqrt(c.epsCox * model->xj.Real());
  c.gamma = model->gamma.Real();
  c.tphi = m->tempPhi;
  c.typeVto = model->deviceType * m->tempVto;
  // The reverse short channel effect.
  const double c0 = 2.0 * model->q0.Real() / model->cox.Real();
  c.rsce = 0.0;
  if (c0 != 0.0) {
    const double xi = 0.28 * (c.leff / model->lk.Real() - 0.1);
    const double den = 1.0 + 0.5 * (xi + std::sqrt(xi * xi + 0.001936));
    c.rsce = c0 / (den * den);
  }
  c.gammaRootPhi = c.gamma * std::sqrt(c.tphi);
  c.vc = m->tucrit * c.leff;
  c.vdssShift = c.vt * (std::log(c.vc / (2.0 * c.vt)) - 1.0);
  c.shortGamma = c.epsCox * (model->leta.Real() / c.leff);
  c.narrowGamma = 3.0 * c.epsCox * (model->weta.Real() / c.weff);
  c.lambda = model->lambda.Real();
  c.theta = model->theta.Real();
  c.eta = model->deviceType > 0 ? 0.5 : 1.0 / 3.0;
  c.e0 = model->e0.Real();
  c.betaScale = c.e0 == 0.0 ? m->tkp * c.weff : m->tkp * c.weff * (1.0 + c.gammaRootPhi / (c.epsCox * c.e0));
  c.iba = model->iba.Real();
  c.ibnTwice = 2.0 * model->ibn.Real();
  c.tibb = m->tibb;
  c.coxt = model->cox.Real() * c.weff * c.leff;
  c.simpleInterpolation = model->ekvint.Real() != 0.0;
}

void EkvStaticModel(TEKVinstance* m, double& vdss, double& von, double vgs, double vbs, double vds) {
  const TEkvHeld& c = m->held;
  const double vt = c.vt, leff = c.leff, tphi = c.tphi, gamma = c.gamma;
  const double vc = c.vc;
  const double lambda = c.lambda, theta = c.theta;
  const double eta = c.eta;

  // 1. Bulk-referenced voltages.
  const TDual vg = TDual::Variable(vgs - vbs, 0), vs = TDual::Variable(-vbs, 1), vd = TDual::Variable(vds - vbs, 2);
  // 2./3. Effective gate voltage, with the reverse short channel effect.
  const TDual vgStar = vg - c.typeVto - c.rsce + tphi + c.gammaRootPhi;
  const TDual vgPrime = GatePrime(vgStar, vt);
  // 4.-7. Pinch-off voltage with the effective body factor.
  const TDual gammaPrime = EffectiveGamma(c, vgPrime, vs, vd);
  const TDual vp = PinchOff(tphi, vgPrime, gammaPrime);
  // 8. Normalised forward and reverse currents.
  TDual iF, sqrtIf, iR, sqrtIr;
  Interpolate(c, (vp - vs) / vt, iF, sqrtIf);
  Interpolate(c, (vp - vd) / vt, iR, sqrtIr);
  // 9. Velocity saturation.
  const TDual vdss0 = vc * (Sqrt(0.25 + vt * sqrtIf / vc) - 0.5);
  // 10. Channel-length modulation.
  const TDual vds2 = (vd - vs) / 2.0;
  const TDual dv2 = 16.0 * vt * vt * (lambda * (sqrtIf - vdss0 / vt) + 0.015625);
  const TDual vip = Sqrt(vdss0 * vdss0 + dv2) - Sqrt((vds2 - vdss0) * (vds2 - vdss0) + dv2);
  // 11. The saturation voltage of the reverse current.
  const TDual vdssPrime = vc * (Sqrt(0.25 + vt * (sqrtIf - 0.75 * Log(iF)) / vc) - 0.5) + c.vdssShift;
  // 12. Reverse current with the saturation.
  TDual iRprime, sqrtIrPrime;
  Interpolate(
      c,
      (vp - vds2 - vs - Sqrt(vdssPrime * vdssPrime + dv2) + Sqrt((vds2 - vdssPrime) * (vds2 - vdssPrime) + dv2)) / vt,
      iRprime, sqrtIrPrime);
  // 13. Channel length.
  const double tucrit = m->tucrit;
  const TDual deltaL = lambda * c.lc * Log(1.0 + (vds2 - vip) / (c.lc * tucrit));
  const TDual lPrime = leff - deltaL + (vds2 + vip) / tucrit;
  const TDual leq = 0.5 * (lPrime + Sqrt(lPrime * lPrime + (0.1 * leff) * (0.1 * leff)));
  // 14. Mobility reduction.
  const TDual xf = Sqrt(0.25 + iF), xr = Sqrt(0.25 + iR);
  const TDual rootVp = Sqrt(vp + tphi + 1e-6);
  const TDual nq = 1.0 + gamma / (2.0 * rootVp);
  const TDual qI = -nq * vt * ((4.0 / 3.0) * (xf * xf + xf * xr + xr * xr) / (xf + xr) - 1.0);
  const TDual qB = -gamma * rootVp - ((nq - 1.0) / nq) * qI;
  TDual beta;
  const double e0 = c.e0;
  if (e0 == 0.0) {
    beta = c.betaScale / (leq * (1.0 + theta * 0.5 * (vp + Sqrt(vp * vp + 2.0 * vt * vt))));
  } else {
    // |qB + eta·qI| differentiated as -(qB + eta·qI): the charge is negative.
    const TDual q = qB + eta * qI;
    const TDual magnitude = (-q).Chain(std::fabs(q.v), 1.0);
    beta = c.betaScale / (leq * (1.0 + magnitude / (c.epsCox * e0)));
  }
  // 15. Slope factor and drain current.
  const TDual n = 1.0 + gamma / (2.0 * Sqrt(tphi + vp + 4.0 * vt));
  const TDual ispec = 2.0 * n * beta * vt * vt;
  const TDual ids = ispec * (iF - iRprime);
  // 16. Substrate current.
  const double iba = c.iba, tibb = c.tibb;
  const TDual vib = vd - vs - c.ibnTwice * vdss0;
  TDual isub;
  if (vib.v > 0.0 && iba / tibb > 0.0) isub = ids * (iba / tibb) * vib * Exp(-tibb * c.lc / vib);
  // 17. Operating point.
  const TDual total = ids + isub;
  m->id = total.v;
  m->isub = isub.v;
  m->iF = iF.v;
  m->iR = iR.v;
  m->iRprime = iRprime.v;
  m->vp = vp.v;
  m->nSlope = n.v;
  m->vgeff = n.v * (vp.v - vs.v);
  m->vgprime = vgPrime.v;
  m->vgstar = vgStar.v;
  vdss = vdss0.v;
  von = vgs - n.v * (vp.v - vs.v);
  const TDual* const kept[] = {&vgPrime, &gammaPrime, &vp, &xf, &xr, &rootVp};
  for (int i = 0; i < 6; ++i) Keep(*kept[i], m->staticDuals[i]);
  m->staticVbs = vbs;
  m->staticVds = vds;
  m->staticKept = true;
  // 18. Conductances.
  m->gm = total.d[0];
  m->gds = total.d[2];
  m->gms = -total.d[1];
  m->gmbs = m->gms - m->gm - m->gds;
}

void EkvIntrinsicCapacitances(const TEKVinstance* m, double& gateBulk, double& first, double& second, double vbs,
                              double vds, double* gateCharge) {
  const TEkvHeld& c = m->held;
  const double vt = c.vt, tphi = c.tphi;
  const TDual vs = TDual::Variable(-vbs, 1), vd = TDual::Variable(vds - vbs, 2);
  // VG* moves with VG alone; VG' and VP are those of the static model, taken
  // as it left them when it ran at this bias (the load runs both in turn).
  const TDual vgStar = TDual::Variable(m->vgstar, 0);
  TDual vgPrime, gammaPrime, vp, xf, xr, rootVp;
  if (m->staticKept && m->staticVbs == vbs && m->staticVds == vds) {
    vgPrime = Kept(m->staticDuals[0]);
    gammaPrime = Kept(m->staticDuals[1]);
    vp = Kept(m->staticDuals[2]);
    xf = Kept(m->staticDuals[3]);
    xr = Kept(m->staticDuals[4]);
    rootVp = Kept(m->staticDuals[5]);
  } else {
    vgPrime = GatePrime(vgStar, vt);
    gammaPrime = EffectiveGamma(c, vgPrime, vs, vd);
    vp = PinchOff(tphi, vgPrime, gammaPrime);
    TDual iF, sqrtIf, iR, sqrtIr;
    Interpolate(c, (vp - vs) / vt, iF, sqrtIf);
    Interpolate(c, (vp - vd) / vt, iR, sqrtIr);
    xf = Sqrt(0.25 + iF);
    xr = Sqrt(0.25 + iR);
    rootVp = Sqrt(vp + tphi + 1e-6);
  }
  const TDual rootHalf = Sqrt(tphi + vp / 2.0);
  const TDual nQ = 1.0 + gammaPrime / (2.0 * rootHalf);
  const double coxt = c.coxt;
  const TDual sum2 = (xf + xr) * (xf + xr);
  const TDual xf2 = xf * xf, xr2 = xr * xr;
  const TDual qD = -nQ * vt * coxt *
                   ((4.0 / 15.0) * (3.0 * xr2 * xr + 6.0 * xr2 * xf + 4.0 * xr * xf2 + 2.0 * xf2 * xf) / sum2 - 0.5);
  const TDual qS = -nQ * vt * coxt *
                   ((4.0 / 15.0) * (3.0 * xf2 * xf + 6.0 * xf2 * xr + 4.0 * xf * xr2 + 2.0 * xr2 * xr) / sum2 - 0.5);
  const TDual qI = qS + qD;
  const TDual qB = coxt * (-gammaPrime * rootVp + vgPrime - vgStar) - qI * gammaPrime / (gammaPrime + 2.0 * rootHalf);
  const TDual qG = -qI - qB;
  if (gateCharge) *gateCharge = qG.v;
  first = -qG.d[2];
  second = -qG.d[1];
  gateBulk = qG.d[0] + qG.d[1] + qG.d[2];
}
