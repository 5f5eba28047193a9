// The second short-channel device at one bias: the effective gate drive
// (subthreshold exponential, cubic transition, strong inversion), the
// saturation voltage with vertical-field and velocity degradation, the tanh
// mobility in vds, the hot-electron factor, the drain current by region,
// and the gate, bulk and drain charges with their nine capacitances. The
// value limits act on values only: every derivative is the formula's.
#include <cmath>

#include "Device_BSIM2.h"

namespace {

// A value with its derivatives by vgs, vds and vbs.
struct TDerived {
  // The order of the fields matters, because values are built from brace lists such as {vgst, 1.0,
  // -t.dVthDd, -t.dVthDb}.
  double v = 0, g = 0, d = 0, b = 0;
};

// The body effect, threshold and bulk-charge factor of one bias.
struct TThreshold {
  // phisb, t1s and aa depend on vbs alone, so one derivative is enough for each of them.
  // ThresholdAt fills every field, and the later steps only read them.
  double phisb, dPhisb, t1s, dT1s;
  double vth, dVthDd, dVthDb, vgst;
  double aa, dAa, invAa;
  double ua, ub, u1s;
};

TThreshold ThresholdAt(const TB2SizeDependParam& p, double vds, double vbs, double vgs) {
  TThreshold t;
  if (vbs <= 0.0) {
    t.phisb = p.phi - vbs;
    t.dPhisb = -1.0;
    t.t1s = std::sqrt(t.phisb);
    t.dT1s = -0.5 / t.t1s;
  } else {
    // Under forward bias the depth bends towards zero instead of crossing it, and value and slope
    // agree with the other branch at vbs = 0. With phi = 0.8 and vbs = 0.2, r = 0.8, so phisb =
    // 0.64 and its slope is -0.64.
    const double r = p.phi / (p.phi + vbs);
    t.phisb = p.phi * r;
    t.dPhisb = -r * r;
    t.t1s = p.phis3 / (p.phi + 0.5 * vbs);
    t.dT1s = -0.5 * t.t1s * t.t1s / p.phis3;
  }
  const double eta = p.eta0 + p.etaB * vbs;
  t.vth = p.vfb + p.phi + p.k1 * t.t1s - p.k2 * t.phisb - eta * vds;
  t.dVthDd = -eta;
  t.dVthDb = p.k1 * t.dT1s + p.k2 - p.etaB * vds;
  t.vgst = vgs - t.vth;
  const double t2 = 1.0 / (1.744 + 0.8364 * t.phisb);
  const double gg = 1.0 - t2, dGg = 0.8364 * t2 * t2 * t.dPhisb;
  t.aa = 1.0 + 0.5 * p.k1 * gg / t.t1s;
  // Logarithmic derivative of the product gg / t1s, scaled by aa - 1, which is the part of aa that
  // varies.
  t.dAa = (t.aa - 1.0) * (dGg / gg - t.dT1s / t.t1s);
  t.invAa = 1.0 / t.aa;
  t.ua = p.ua0 + p.uaB * vbs;
  t.ub = p.ub0 + p.ubB * vbs;
  t.u1s = p.u10 + p.u1B * vbs;
  return t;
}

// What the subthreshold side of the gate drive leaves for the current.
struct TSubthreshold {
  // When used is false, GateDrive returned Vgst itself and the other fields hold nothing useful.
  // exp0 carries half of the exponent, so the current squares it.
  bool used = false;
  double n = 0, nVt = 0, exp0 = 0, exp1 = 0, oneMinusExp1 = 0;
};

// The effective gate drive; sub gets the subthreshold quantities where the
// exponential side is in use.
TDerived GateDrive(const TB2SizeDependParam& p, const TB2model& model, const TThreshold& t, double vds, double vbs,
                   TSubthreshold& sub) {
  const double vgst = t.vgst;
  // A zero n0 switches the exponential off altogether. The returned drive can then be negative,
  // which is why the caller tests its sign before computing a current.
  if (vgst >= p.vghigh || p.n0 == 0.0) return {vgst, 1.0, -t.dVthDd, -t.dVthDb};
  const double vtm = model.vtm;
  const double vof = p.vof0 + p.vofB * vbs + p.vofD * vds;
  const double n = p.n0 + p.nB / t.t1s + p.nD * vds, nVt = n * vtm, tmp = 0.5 / nVt;
  const double exp1 = std::exp(std::fmax(-vds / vtm, -30.0));
  // The floor keeps the root and the division in dSqrtD finite at vds = 0. oneMinusExp1 stays
  // unfloored, so the subthreshold current itself vanishes there.
  const double tmp1 = std::fmax(1.0 - exp1, 1e-18);
  sub.used = true;
  sub.n = n;
  sub.nVt = nVt;
  sub.exp1 = exp1;
  sub.oneMinusExp1 = 1.0 - exp1;
  // Minus d ln n / dVbs, as the formulas carry it.
  const double dnB = t.dT1s * p.nB / (n * t.t1s * t.t1s);
  // The vds term of sqrt(1 - Exp1), over tmp.
  const double dSqrtD = n * exp1 / tmp1;
  TDerived g;
  if (vgst <= p.vglow) {
    sub.exp0 = std::exp(0.5 * vof + std::fmax(vgst * tmp, -30.0));
    // The shape is chosen to suit the square law: 0.5 * g.v * g.v / aa equals vtm * vtm * exp0 *
    // exp0 * (1 - exp1), the factor that multiplies beta in the subthreshold current.
    g.v = std::sqrt(2.0 * t.aa * tmp1) * vtm * sub.exp0;
    g.g = g.v * tmp;
    g.d = g.g * (dSqrtD - t.dVthDd - vgst * p.nD / n + p.vofD * nVt);
    g.b = g.g * (p.vofB * nVt - t.dVthDb + vgst * dnB + t.dAa * nVt / t.aa);
    return g;
  }
  // The cubic through the subthreshold value and slope at vglow and the
  // line Vgeff = Vgst at vghigh.
  const double hi = p.vghigh, lo = p.vglow;
  sub.exp0 = std::exp(0.5 * vof + std::fmax(lo * tmp, -30.0));
  const double con3 = std::sqrt(2.0 * t.aa * (1.0 - exp1)) * vtm * sub.exp0, con4 = tmp * con3;
  const double T0 = 2 * hi, T1 = 2 * lo, T2 = 3 * hi * hi, T3 = 3 * lo * lo, T4 = hi - lo;
  const double T5 = hi * hi - lo * lo, T6 = hi * hi * hi - lo * lo * lo, T7 = hi - con3;
  // delta is the inverse determinant of four conditions: value con3 and slope con4 at lo, value hi
  // and slope one at hi. It would be infinite for hi equal to lo, but then one of the returns
  // above has already been taken.
  const double delta = 1.0 / ((T1 - T0) * T6 + (T2 - T3) * T5 + (T0 * T3 - T1 * T2) * T4);
  const double cb = (T1 - con4 * T0) * T6 + (con4 * T2 - T3) * T5 + (T0 * T3 - T1 * T2) * T7;
  const double cc = (con4 - 1) * T6 + (T2 - T3) * T7 + (T3 - con4 * T2) * T4;
  const double cd = (1 - con4) * T5 + (T1 - T0) * T7 + (con4 * T0 - T1) * T4;
  // The two conditions at hi give ca without another determinant: eliminating cb from value hi and
  // slope one leaves hi * hi * (cc + 2 * hi * cd).
  const double ca = hi * hi * (cc + T0 * cd);
  g.v = delta * (ca + vgst * (cb + vgst * (cc + vgst * cd)));
  g.g = delta * (cb + vgst * (2 * cc + 3 * vgst * cd));
  // The joining point moves with vbs and vds.
  auto slope = [&](double dCon3, double dCon4, double dVth) {
    // T7 contains con3, so a change of con3 enters the coefficients with a minus sign. The first
    // term of the result moves Vgst along the cubic, so g.g must be set before this is called.
    const double dB = (T2 * T5 - T0 * T6) * dCon4 + (T1 * T2 - T0 * T3) * dCon3;
    const double dC = (T6 - T2 * T4) * dCon4 + (T3 - T2) * dCon3;
    const double dD = (T0 * T4 - T5) * dCon4 + (T0 - T1) * dCon3;
    const double dA = hi * hi * (dC + T0 * dD);
    return -dVth * g.g + delta * (dA + vgst * (dB + vgst * (dC + vgst * dD)));
  };
  // No threshold term appears here, because con3 is taken at the fixed drive lo; the shift of Vgst
  // enters through the third argument of slope.
  const double dCon3b = con4 * (nVt * p.vofB + t.dAa * nVt / t.aa + lo * dnB);
  const double dCon4b = tmp * dCon3b + con4 * dnB;
  const double dCon3d = con4 * (dSqrtD - lo * p.nD / n + p.vofD * nVt);
  const double dCon4d = tmp * dCon3d - con4 * p.nD / n;
  g.b = slope(dCon3b, dCon4b, t.dVthDb);
  g.d = slope(dCon3d, dCon4d, t.dVthDd);
  return g;
}

// The saturation voltage of a gate drive with the mobility degradation it
// implies, and the pieces the current reuses.
struct TSaturation {
  // vdsat, uvert and t1 carry derivatives because the current formulas differentiate through them;
  // t2v and t3v are needed as values only.
  TDerived vdsat, uvert, t1;
  double t2v = 0, t3v = 0;
};

TSaturation SaturationAt(const TB2SizeDependParam& p, const TThreshold& t, const TDerived& vg) {
  TSaturation s;
  const double vgeff = vg.v;
  // The floor keeps the degradation a positive divisor even when negative coefficients would pull
  // it to zero.
  s.uvert.v = std::fmax(1.0 + vgeff * (t.ua + vgeff * t.ub), 0.2);
  const double invUvert = 1.0 / s.uvert.v;
  const double u1 = t.u1s * t.invAa * invUvert, t1v = vgeff * u1;
  s.t2v = std::sqrt(1.0 + 2.0 * t1v);
  s.t3v = 0.5 * (1.0 + t1v + s.t2v);
  // BetaAt divides by this voltage, so it may not reach zero.
  s.vdsat.v = std::fmax(vgeff * t.invAa / std::sqrt(s.t3v), 1e-18);
  const double dUv = t.ua + 2.0 * vgeff * t.ub;
  s.uvert.g = dUv * vg.g;
  s.uvert.d = dUv * vg.d;
  s.uvert.b = vgeff * (p.uaB + vgeff * p.ubB) + dUv * vg.b;
  s.t1.v = t1v;
  s.t1.g = vg.g * u1 - t1v * invUvert * s.uvert.g;
  s.t1.d = vg.d * u1 - t1v * invUvert * s.uvert.d;
  s.t1.b = invUvert * t.invAa * vgeff * p.u1B + u1 * vg.b - t.dAa * t.invAa * t1v - t1v * invUvert * s.uvert.b;
  // f is the sensitivity of vdsat to t1 through the root of t3v, where d t3v / d t1 = 0.5 + 0.5 /
  // t2v.
  const double f = 0.5 * s.vdsat.v * (0.5 / s.t2v + 0.5) / s.t3v, k = t.invAa / std::sqrt(s.t3v);
  s.vdsat.g = vg.g * k - f * s.t1.g;
  s.vdsat.d = vg.d * k - f * s.t1.d;
  s.vdsat.b = vg.b * k - f * s.t1.b - t.dAa * t.invAa * s.vdsat.v;
  return s;
}

// Beta with its tanh interpolation in vds.
TDerived BetaAt(const TB2SizeDependParam& p, double vdd, double vds, double vbs, double vgs, const TDerived& vdsat) {
  const double beta0 = p.beta0 + p.beta0B * vbs, betas = p.betas0 + p.betasB * vbs;
  const double beta2 = p.beta20 + p.beta2B * vbs + p.beta2G * vgs;
  const double beta3 = p.beta30 + p.beta3B * vbs + p.beta3G * vgs;
  const double beta4 = p.beta40 + p.beta4B * vbs + p.beta4G * vgs;
  // beta1 is set so that beta reaches betas at vds = vdd once the tanh is saturated. With beta0 =
  // 40, betas = 50, beta3 = 1, beta4 = 0.1 and vdd = 5, the polynomial adds 2.5 and beta1 = 7.5.
  const double beta1 = betas - (beta0 + vdd * (beta3 - vdd * beta4));
  // The cap bounds the exponential; at 30 the tanh is already one to double precision.
  const double x = std::fmin(vds * beta2 / vdsat.v, 30.0);
  const double e2 = std::exp(x) * std::exp(x);
  const double th = (e2 - 1.0) / (e2 + 1.0);
  const double s = beta1 * (4.0 * e2 / ((e2 + 1.0) * (e2 + 1.0))) / vdsat.v;
  TDerived b;
  b.v = beta0 + beta1 * th + vds * (beta3 - vds * beta4);
  b.d = beta3 - 2.0 * vds * beta4 + s * (beta2 - x * vdsat.d);
  b.g = s * (vds * p.beta2G - x * vdsat.g) + p.beta3G * (vds - vdd * th) - p.beta4G * (vds * vds - vdd * vdd * th);
  // betaArg stands where the vbs slope of beta1 belongs, so it has to stay in step with the
  // formula of beta1 above.
  b.b = p.beta0B + p.betaArg * th + vds * (p.beta3B - vds * p.beta4B) + s * (vds * p.beta2B - x * vdsat.b);
  return b;
}

// The gate, bulk and drain charges and their capacitances.
void Charges(const TB2SizeDependParam& p, const TThreshold& t, double vds, double vbs, double vgs, TDerived vdsat,
             TBSIMdeviceOutputs& out) {
  // Forward bias is compressed in the same way as phisb: phi = 0.8 and vbs = 0.2 give 0.8 - 0.64 =
  // 0.16, so vbseff stays below phi.
  const double vbseff = vbs >= 0.0 ? p.phi - t.phisb : vbs, dVbseff = vbs >= 0.0 ? -t.dPhisb : 1.0;
  const double vgbfb = vgs - vbseff - p.vfb, vgst = t.vgst;
  const double cox = p.coxLW, cox3 = p.oneThirdCoxLW, cox23 = p.twoThirdCoxLW;
  const double dVthDd = t.dVthDd, dVthDb = t.dVthDb;
  TBSIMcapacitances& c = out.caps;
  if (vgbfb <= 0.0) {  // accumulation
    out.qg = cox * vgbfb;
    out.qb = -out.qg;
    out.qd = 0.0;
    c.cggb = cox;
    // The caller has cleared the capacitances, so unwritten entries are zero. This one is zero
    // under reverse bias and appears only when the compression makes dVbseff differ from one.
    c.cgsb = -(1.0 - dVbseff) * cox;
    c.cbgb = -cox;
    c.cbsb = -c.cgsb;
    return;
  }
  if (vgst <= 0.0) {  // depletion
    // Here vgbfb > 0 and vgst <= 0, so z lies above zero and at most at one. At vgst = 0, z = 1
    // and qg = cox * vgbfb / 3, which is the bulk charge the inversion part starts from.
    const double z = vgbfb / (vgbfb - vgst);
    out.qg = cox * vgbfb * (1.0 - z * (1.0 - z / 3.0));
    out.qb = -out.qg;
    out.qd = 0.0;
    c.cggb = cox * (1.0 - z * (2.0 - z));
    const double tt = (cox - cox23 * z) * z * z;
    c.cgdb = dVthDd * tt;
    c.cgsb = -(c.cggb + c.cgdb + dVthDb * tt - dVbseff * (tt + c.cggb));
    c.cbgb = -c.cggb;
    c.cbdb = -c.cgdb;
    c.cbsb = -c.cgsb;
    return;
  }
  // Inversion.
  const double qbulk = cox3 * (vgbfb - vgst);
  const double dQbulkDd = cox3 * dVthDd, dQbulkDb = cox3 * (dVthDb - dVbseff);
  if (vgst < p.vghigh) {
    // Below vghigh the charges take the saturation voltage of Vgst itself.
    const double uv = std::fmax(1.0 + vgst * (t.ua + vgst * t.ub), 0.2);
    const double u1g = t.u1s * t.invAa / uv, t1g = vgst * u1g;
    const double t2g = std::sqrt(1.0 + 2.0 * t1g), t3g = 0.5 * (1.0 + t1g + t2g);
    const double kg = t.invAa / std::sqrt(t3g);
    // vdsat is a by-value copy, so the current keeps its own. Vgst is positive here, which keeps
    // the later divisions by vdsat defined.
    vdsat.v = vgst * kg;
    const double fg = 0.5 * vdsat.v * (0.5 / t2g + 0.5) / t3g, dUg = t.ua + 2.0 * vgst * t.ub, w1 = t1g / uv;
    vdsat.g = kg - fg * (u1g - w1 * dUg);
    vdsat.d = -dVthDd * kg - fg * (-dVthDd * u1g + w1 * dVthDd * dUg);
    vdsat.b = -dVthDb * kg -
              fg * (vgst * p.u1B * t.invAa / uv - dVthDb * u1g - t.invAa * t1g * t.dAa -
                    w1 * (vgst * (p.uaB + vgst * p.ubB) - dVthDb * dUg)) -
              t.dAa * t.invAa * vdsat.v;
    // This replaces the value the caller stored, so the caller must write out.vdsat before the
    // call and not after it.
    out.vdsat = vdsat.v;
  }
  c.cbgb = 0.0;
  c.cbdb = -dQbulkDd;
  c.cbsb = dQbulkDd + dQbulkDb;
  out.qb = -qbulk;
  if (vds >= vdsat.v) {  // saturation
    c.cggb = cox23;
    c.cgdb = dQbulkDd - dVthDd * c.cggb;
    c.cgsb = -(c.cggb + c.cgdb + dQbulkDb - dVthDb * c.cggb);
    // The drain takes 40 percent of the channel charge, so its coefficient is 0.4 * 2/3 = 4/15 of
    // cox.
    c.cdgb = -0.4 * c.cggb;
    c.cddb = -dVthDd * c.cdgb;
    c.cdsb = -(c.cdgb + c.cddb - dVthDb * c.cdgb);
    out.qg = qbulk + vgst * cox23;
    out.qd = vgst * c.cdgb;
    return;
  }
  // t1c is the drive left at the drain end. At vds = 0 it equals vgst and qd is minus half of cox
  // * vgst; at vdsat it is zero and qd is -0.8 * cox3 * vgst, matching saturation.
  const double rv = vds / vdsat.v, t1c = vgst * (1.0 - rv);
  const double t2c = vgst / (vgst + t1c), t3c = t1c / (vgst + t1c), t4c = t2c * t3c;
  out.qg = qbulk + cox23 * (vgst + t1c - t1c * t2c);
  out.qd = -cox3 * (0.2 * t1c + 0.8 * vgst + t1c * t3c + 0.2 * t4c * (t1c - vgst));
  // t6c and t10c are the partial derivatives of the gate's channel part by t1c and by vgst, while
  // t9c, yd and yb are those of t1c by vgs, vds and vbs. The capacitances combine them by the
  // chain rule.
  const double t6c = t4c + 1.0 - t2c, t7c = vgst / vdsat.v, t8c = rv * t7c;
  const double t9c = (1.0 - rv) + t8c * vdsat.g, t10c = t4c + 1.0 - t3c;
  const double yd = t8c * vdsat.d - t7c - dVthDd * (1.0 - rv), yb = t8c * vdsat.b - dVthDb * (1.0 - rv);
  c.cggb = cox23 * (t6c * t9c + t10c);
  c.cgdb = dQbulkDd + cox23 * (t6c * yd - dVthDd * t10c);
  c.cgsb = -(c.cggb + c.cgdb + dQbulkDb + cox23 * (t6c * yb - dVthDb * t10c));
  const double a1 = t2c + 2.0 * t3c + t2c * (t3c - t2c), a3 = 1.0 - 0.4 * t2c * (t3c + 3.0 * t2c);
  const double s1 = t3c + 0.2 + t2c * a3, s2 = 0.8 - 0.4 * t3c * a1;
  c.cdgb = -cox3 * (t9c * s1 + s2);
  c.cddb = cox3 * (dVthDd * s2 - yd * s1);
  c.cdsb = -(c.cdgb + cox3 * (dVthDb * s2 - yb * s1) + c.cddb);
}

}  // namespace

void EvaluateB2Device(double vds, double vbs, double vgs, const TB2SizeDependParam& p, const TB2model& model,
                      bool charges, TBSIMdeviceOutputs& out) {
  // The bias bounds of the model.
  if (model.vbb2 > vbs) vbs = model.vbb2;
  // The limits change local copies, so the current, the derivatives and the charges all use the
  // bounded bias.
  if (vgs > model.vgg2) vgs = model.vgg2;
  if (vds > model.vdd2) vds = model.vdd2;

  const TThreshold t = ThresholdAt(p, vds, vbs, vgs);
  TSubthreshold sub;
  const TDerived vg = GateDrive(p, model, t, vds, vbs, sub);
  const double vgst = t.vgst;
  // Without a subthreshold slope every positive drive is strong inversion.
  const bool subthreshold = sub.used && vgst <= p.vglow;

  double ids = 0.0, gm = 0.0, gds = 0.0, gmbs = 0.0;
  // With no positive drive the incoming out.vdsat is passed through unchanged, so the caller must
  // have initialised it.
  TDerived vdsat{out.vdsat, 0, 0, 0};
  if (vg.v > 0.0) {
    const TSaturation s = SaturationAt(p, t, vg);
    vdsat = s.vdsat;
    const TDerived beta = BetaAt(p, model.P(b2Vdd), vds, vbs, vgs, vdsat);
    // The hot-electron factor beyond the saturation voltage.
    TDerived fr{1.0, 0, 0, 0};
    if (vds > vdsat.v && p.ai0 != 0.0) {
      const double ai = p.ai0 + p.aiB * vbs, bi = p.bi0 + p.biB * vbs, over = vds - vdsat.v;
      // The cap on y leaves a factor of practically one just beyond vdsat, where over tends to
      // zero. With ai = 10, bi = 20 and over = 2, y = 10 and fr.v = 1.00045.
      const double y = std::fmin(bi / over, 30.0), e = std::exp(-y);
      fr.v = 1.0 + ai * e;
      const double dFR = (1.0 - fr.v) * y / over;
      fr.d = (vdsat.d - 1.0) * dFR;
      fr.g = vdsat.g * dFR;
      fr.b = e * (p.aiB - ai * p.biB / over) + vdsat.b * dFR;
    }
    auto heat = [&] {
      // Product rule: the conductances need the unscaled ids, so the current is multiplied last.
      gds = fr.v * gds + ids * fr.d;
      gm = fr.v * gm + ids * fr.g;
      gmbs = fr.v * gmbs + ids * fr.b;
      ids *= fr.v;
    };
    const double vgeff = vg.v, aa = t.aa, invAa = t.invAa;
    if (subthreshold) {
      const double vtm = model.vtm, n = sub.n, nVt = sub.nVt, e0 = sub.exp0 * sub.exp0;
      ids = beta.v * vtm * vtm * e0 * sub.oneMinusExp1;
      const double r = ids / beta.v, i1 = ids / nVt;
      gds = (nVt * p.vofD - t.dVthDd - vgst * p.nD / n) * i1 + r * beta.d + sub.exp1 * e0 * beta.v * vtm;
      gm = i1 + r * beta.g;
      gmbs = i1 * (nVt * p.vofB - t.dVthDb + t.dT1s * vgst * p.nB / (n * t.t1s * t.t1s)) + r * beta.b;
      heat();
    } else if (vds > vdsat.v) {
      const double betaeff = beta.v / s.uvert.v;
      ids = 0.5 * betaeff * vgeff * vgeff * invAa / s.t3v;
      const double r = ids / beta.v;
      const double g1 = betaeff * vgeff * invAa / s.t3v, g2 = ids * (0.5 / s.t2v + 0.5) / s.t3v;
      gds = r * (beta.d - betaeff * s.uvert.d) + vg.d * g1 - g2 * s.t1.d;
      gm = r * (beta.g - betaeff * s.uvert.g) + vg.g * g1 - g2 * s.t1.g;
      gmbs = r * (beta.b - betaeff * s.uvert.b) + vg.b * g1 - g2 * s.t1.b - t.dAa * invAa * ids;
      heat();
    } else {
      // At vds = vdsat rd = 1 and h = 1, so the full u1s applies at the edge of saturation; at vds
      // = 0 it is reduced by the factor 1 - u1D.
      const double rd = vds / vdsat.v, h = 1.0 - p.u1D * (rd - 1.0) * (rd - 1.0), u1d = t.u1s * h;
      const double utot = std::fmax(s.uvert.v + u1d * vds, 0.5);
      const double betaeff = beta.v / utot;
      ids = betaeff * vds * (vgeff - 0.5 * aa * vds);
      const double r = ids / beta.v;
      const double z2 = 2.0 * t.u1s * p.u1D * (rd - 1.0) / vdsat.v, p1 = vdsat.d * rd - 1.0;
      gds = betaeff * (vgeff - 0.5 * aa * vds + vds * (vg.d - 0.5 * aa)) +
            r * (beta.d - betaeff * (s.uvert.d + u1d + vds * p1 * z2));
      gm = betaeff * vds * vg.g + r * (beta.g - betaeff * (s.uvert.g + vds * vdsat.g * rd * z2));
      gmbs = betaeff * vds * (vg.b - 0.5 * t.dAa * vds) +
             r * (beta.b - betaeff * (s.uvert.b + vds * (h * p.u1B + vdsat.b * rd * z2)));
    }
  }
  out.gm = gm;
  // Only gds has a floor; gm and gmbs keep their sign.
  out.gds = std::fmax(gds, 1e-20);
  out.gmbs = gmbs;
  out.vdsat = vdsat.v;

  out.qg = out.qb = out.qd = 0.0;
  out.caps = {};
  if (charges) Charges(p, t, vds, vbs, vgs, vdsat, out);
  out.ids = std::fmax(ids, 1e-50);
  out.von = t.vth;
}
