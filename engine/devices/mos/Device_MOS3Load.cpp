#include "Device_MOS3Load.h"

#include <cmath>

#include "Device_MOS3.h"

using devkit::Fmax;
using devkit::Fmin;

namespace {

constexpr double kMOS3LoadCharge = 1.6021918e-19;
// Fit of the depletion-width correction.
constexpr double kC0 = 0.0631353, kC1 = 0.8013292, kC2 = -0.01110777;

}  // namespace

TMOSchannel Mos3DrainCurrent(const TMos3DrainInputs& in) {
  TMOSchannel out;
  const bool normal = in.mode > 0;
  const double vg = normal ? in.vgs : in.vgd;
  const double vb = normal ? in.vbs : in.vbd;
  const double vdm = in.mode * in.vds;
  const double L = in.leff, phi = in.phi;
  const double oL = 1.0 / L;
  const double etaS = in.eta * 8.15e-22 / (in.coxPerArea * L * L * L);

  // 2. Body term.
  double phibs, s, s1;
  if (vb <= 0.0) {
    phibs = phi - vb;
    s = std::sqrt(phibs);
    s1 = -0.5 / s;
  } else {
    const double s0 = std::sqrt(phi);
    s = s0 / (1.0 + vb / (phi + phi));
    phibs = s * s;
    s1 = -phibs / (2.0 * phi * s0);
  }

  // 3. Short-channel factor.
  double fs = 1.0, fs1 = 0.0;
  if (in.xj != 0.0 && in.xd != 0.0) {
    const double wp = in.xd * s, oj = 1.0 / in.xj;
    const double xl = in.xj * oL, dj = in.ld * oj, u = wp * oj;
    const double wc = kC0 + kC1 * u + kC2 * u * u;
    const double a = wc + dj;
    const double v = u / (1.0 + u);
    const double b = std::sqrt(1.0 - v * v);
    fs = 1.0 - xl * (a * b - dj);
    const double wp1 = in.xd * s1;
    const double a1 = (kC1 + kC2 * (u + u)) * wp1 * oj;
    const double b1 = -v * v * (1.0 - v) * wp1 / (b * wp);
    fs1 = -xl * (a1 * b + a * b1);
  }

  // 4. Body factor and bulk charge.
  const double gs = in.gamma * fs;
  const double fbs = 0.5 * gs / (s + s);
  const double fb = fbs + in.narrowFactor / in.w;
  const double ofb = 1.0 / (1.0 + fb);
  const double fb1 = -fbs * s1 / s + fbs * fs1 / fs;
  const double qb = gs * s + in.narrowFactor * phibs / in.w;
  // dphibs/dvb is 2·s·s' on both sides of vb = 0 (-1 where vb <= 0).
  const double qb1 = gs * s1 + in.gamma * fs1 * s + in.narrowFactor * 2.0 * s * s1 / in.w;

  // 5./6. Threshold and turn-on voltage.
  const double vth = in.type * in.vbi - etaS * vdm + qb;
  const double dvthd = -etaS, dvthb = qb1;
  double von = vth, xn = 1.0, xn1 = 0.0, dvond = 0.0, dvonb = 0.0;
  if (in.nfs != 0.0) {
    const double cs = kMOS3LoadCharge * in.nfs * 1e4 * L * in.w / in.cox;
    const double cd = qb / (phibs + phibs);
    xn = 1.0 + cs + cd;
    von = vth + in.vt * xn;
    xn1 = qb1 / (phibs + phibs) - qb * s1 / (phibs * s);
    dvond = dvthd;
    dvonb = dvthb + in.vt * xn1;
  } else if (vg <= von) {
    out.von = von;
    return out;
  }
  out.von = von;

  // 7. Mobility.
  const double vgx = Fmax(vg, von);
  const double ofg = 1.0 + in.theta * (vgx - vth);
  const double fg = 1.0 / ofg;
  const double mu = in.mobility * 1e-4 * fg;
  const double fgg = -in.theta * fg * fg, fgd = -fgg * dvthd, fgb = -fgg * dvthb;

  // 8. Saturation voltage; a drift-velocity limit only when vmax > 0.
  const bool velocity = in.vmax > 0.0;
  double vdsat = (vgx - vth) * ofb, sg, sd, sb, odsc = 0.0;
  if (!velocity) {
    sg = ofb;
    sd = -sg * dvthd;
    sb = -sg * dvthb - vdsat * fb1 * ofb;
  } else {
    const double vdsc = L * in.vmax / mu;
    odsc = 1.0 / vdsc;
    const double a = (vgx - vth) * ofb;
    const double b = std::sqrt(a * a + vdsc * vdsc);
    vdsat = a + vdsc - b;
    const double s0 = (1.0 - a / b) * ofb;
    sg = s0 - (1.0 - vdsc / b) * vdsc * fgg * ofg;
    sd = -sg * dvthd;
    sb = -sg * dvthb - a * s0 * fb1;
  }
  out.vdsat = vdsat;

  double beta = in.beta;
  const double vdx = Fmin(vdm, vdsat);
  if (vdx == 0.0) {
    // 14. No drain voltage: only the output conductance.
    beta *= fg;
    out.gds = beta * (vgx - vth);
    if (in.nfs != 0.0 && vg < von) out.gds *= std::exp((vg - von) / (in.vt * xn));
    return out;
  }

  // 10. Linear-region current. The conductances are kept as partials in
  // vg, in vd where it enters explicitly (through eta), in vdx and in vb; in
  // saturation vdx is vdsat, and the chain through vdsat comes at the end.
  const double co = vgx - vth - 0.5 * (1.0 + fb) * vdx;
  const double cob = -dvthb - 0.5 * fb1 * vdx;
  const double cn = co * vdx;
  const double c1 = beta * cn;
  beta *= fg;
  double cdrain = beta * cn;
  double gm = beta * vdx + fgg * c1;
  double gd = -beta * dvthd * vdx + fgd * c1;
  double gx = beta * (vgx - vth - (1.0 + fb) * vdx);
  double gmbs = beta * cob * vdx + fgb * c1;

  // 11. Velocity saturation.
  double fd = 0.0, fdg = 0.0, fdd = 0.0, fdx = 0.0, fdb = 0.0;
  if (velocity) {
    fd = 1.0 / (1.0 + vdx * odsc);
    const double fd2 = fd * fd;
    const double a = fd2 * vdx * odsc * ofg;
    fdg = -fgg * a;
    fdd = -fgd * a;
    fdx = -fd2 * odsc;
    fdb = -fgb * a;
    gm = fd * gm + fdg * cdrain;
    gd = fd * gd + fdd * cdrain;
    gx = fd * gx + fdx * cdrain;
    gmbs = fd * gmbs + fdb * cdrain;
    cdrain *= fd;
  }

  // 12. Channel-length modulation in saturation.
  const bool saturated = vdm > vdsat;
  if (saturated && !(velocity && in.alpha == 0.0)) {
    double dl, dlg, dld, dlx, dlb;
    if (velocity) {
      const double csat = cdrain;
      const double rawGsat = csat * (1.0 - fd) * odsc;
      const double gsat = Fmax(rawGsat, 1e-12);
      // The floor is a constant: no slope of its own.
      const double live = rawGsat > 1e-12 ? 1.0 : 0.0;
      const double kc = live * gsat / csat, kf = live * gsat / (1.0 - fd), kg = live * gsat * ofg;
      const double Gg = kc * gm - kf * fdg + kg * fgg;
      const double Gd = kc * gd - kf * fdd + kg * fgd;
      const double Gx = kc * gx - kf * fdx;
      const double Gb = kc * gmbs - kf * fdb + kg * fgb;
      const double e = (in.badMos3 ? 1.0 : in.kappa) * csat * oL / gsat;
      const double ec = e / csat, eg = e / gsat;
      const double a = 0.5 * e * in.alpha;
      const double ka = in.kappa * in.alpha;
      const double b = std::sqrt(a * a + ka * (vdm - vdsat));
      dl = b - a;
      const double ldd = ka / (b + b);
      const double le = 0.5 * (a / b - 1.0) * in.alpha;
      dlg = le * (ec * gm - eg * Gg);
      dld = le * (ec * gd - eg * Gd) + ldd;
      dlx = le * (ec * gx - eg * Gx) - ldd;
      dlb = le * (ec * gmbs - eg * Gb);
    } else {
      dl = std::sqrt(in.kappa * (vdm - vdsat) * in.alpha);
      const double ldd = 0.5 * dl / (vdm - vdsat);
      dlg = 0.0;
      dld = ldd;
      dlx = -ldd;
      dlb = 0.0;
    }
    if (dl > 0.5 * L) {
      // Punch-through: the shortening stays below the channel length.
      dl = L - L * L / (4.0 * dl);
      const double a = 4.0 * (L - dl) * (L - dl) / (L * L);
      dlg *= a;
      dld *= a;
      dlx *= a;
      dlb *= a;
    }
    const double xf = 1.0 / (1.0 - dl * oL);
    cdrain *= xf;
    const double di = cdrain / (L - dl);
    gm = gm * xf + di * dlg;
    gd = gd * xf + di * dld;
    gx = gx * xf + di * dlx;
    gmbs = gmbs * xf + di * dlb;
  }
  // vdx follows vdm below vdsat and vdsat above it.
  double gds;
  if (saturated) {
    gm += gx * sg;
    gmbs += gx * sb;
    gds = gd + gx * sd;
  } else {
    gds = gd + gx;
  }

  // 13. Weak inversion: vgx is held at von, so the gate acts only through
  // the exponential, and von's own slopes carry the strong-inversion
  // transconductance.
  if (vg < von) {
    const double oxn = 1.0 / xn, ovt = oxn / in.vt;
    const double wf = std::exp((vg - von) * ovt);
    cdrain *= wf;
    const double gsw = gm * wf;
    const double gw = cdrain * ovt;
    gm = gw;
    gds = gds * wf + (gsw - gw) * dvond;
    gmbs = gmbs * wf + (gsw - gw) * dvonb - gw * (vg - von) * oxn * xn1;
  }
  out.cdrain = cdrain;
  out.gm = gm;
  out.gds = gds;
  out.gmbs = gmbs;
  return out;
}
