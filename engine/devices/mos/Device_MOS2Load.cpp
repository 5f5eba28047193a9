/*
 * Computes one operating point of the level-2 channel current together with its slopes for gate,
 * drain and bulk voltage. The stages hand values and slopes forward: the depletion roots feed the
 * body factor, that feeds the turn-on and saturation voltages, and these feed the channel
 * shortening and the current formulas. No state survives a call, but gamma and g are working
 * variables rewritten between stages, so the order of the stages matters.
 */
#include "Device_MOS2Load.h"

#include <cmath>

#include "Device_MOS2.h"

namespace {

using devkit::Fmax;
using devkit::Fmin;
using devkit::kCharge;
constexpr double kMOS2LoadSiliconPermittivity = 1.035943139907e-10;
constexpr double kPi = 3.14159265358979323846;

// A square root and its first two derivatives with respect to the bulk
// voltage: sqrt(psi) in depletion, its rational continuation forward.
struct TRoot {
  double s, ds, d2s;
};

// psi is read only when forward is zero or less. The continuation avoids the infinite slope at psi
// 0: with phi 0.64 and forward 0.64 it returns 0.8 / 1.5 = 0.533, where sqrt(psi) would be 0.
// Value and first derivative meet at forward 0; the second derivative jumps.
TRoot DepletionRoot(double psi, double forward, double phi, double sphi, double sphi3) {
  if (forward <= 0.0) {
    const double s = std::sqrt(psi);
    const double ds = -0.5 / s;
    return {s, ds, 0.5 * ds / psi};
  }
  const double s = sphi / (1.0 + 0.5 * forward / phi);
  const double t = s / sphi3;
  const double ds = -0.5 * s * t;
  return {s, ds, -ds * t};
}

// The cube root of |z|, never negative.
double CubeRootOfMagnitude(double z) { return std::exp(std::log(std::fabs(z)) / 3.0); }

// The smallest positive root of x⁴ + a1·x³ + b1·x² + c1·x + d1 found in
// closed form that leaves a residue of at most 1e-6; false when none does.
bool SmallestQuarticRoot(double a1, double b1, double c1, double d1, double& root) {
  // Ferrari's method: y3, from the resolvent cubic y³ + ka·y² + kb·y + kc, splits the quartic into
  // quadratics x² + a4·x + b4. For x⁴ - 2x² - 9x + 10, y3 is 7, a3 is 3 and b3 is 1.5; a4 = -3
  // with b4 = 2 yields 2 and 1, and 1 is returned.
  const double ka = -b1;
  const double kb = a1 * c1 - 4.0 * d1;
  const double kc = -d1 * (a1 * a1 - 4.0 * b1) - c1 * c1;
  const double r = -ka * ka / 3.0 + kb;
  const double s = 2.0 * ka * ka * ka / 27.0 - ka * kb / 3.0 + kc;
  const double p = s * s / 4.0 + r * r * r / 27.0;
  const double p2 = std::sqrt(std::fabs(p));
  double y3;
  if (p >= 0.0) {
    y3 = CubeRootOfMagnitude(-s / 2.0 + p2) + CubeRootOfMagnitude(-s / 2.0 - p2) - ka / 3.0;
  } else {
    const double rho = std::exp(std::log(std::sqrt(s * s / 4.0 + std::fabs(p))) / 3.0);
    const double theta = std::atan(-2.0 * p2 / s);
    y3 = 2.0 * rho * std::cos(theta / 3.0) - ka / 3.0;
  }
  // A negative argument here gives NaN. Each pairing below uses both a3 and b3, so a single NaN
  // leaves no candidate and the function returns false.
  const double a3 = std::sqrt(a1 * a1 / 4.0 - b1 + y3);
  const double b3 = std::sqrt(y3 * y3 / 4.0 - d1);
  bool found = false;
  // The square roots do not tell which a4 belongs to which b4, so the four pairings are all tried
  // and the residue rejects the false ones.
  const double signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const auto& sign : signs) {
    const double a4 = a1 / 2.0 + sign[0] * a3;
    const double b4 = y3 / 2.0 + sign[1] * b3;
    const double delta = a4 * a4 / 4.0 - b4;
    if (!(delta >= 0.0)) continue;  // a NaN adds nothing either
    for (const double x : {-a4 / 2.0 + std::sqrt(delta), -a4 / 2.0 - std::sqrt(delta)}) {
      const double residue = (((x + a1) * x + b1) * x + c1) * x + d1;
      if (x > 0.0 && std::fabs(residue) <= 1e-6 && (!found || x < root)) {
        root = x;
        found = true;
      }
    }
  }
  return found;
}

}  // namespace

TMOSchannel Mos2DrainCurrent(const TMos2DrainInputs& in) {
  TMOSchannel out;
  const bool normal = in.mode > 0;
  // With mode -1 the drain takes the part of the source, so vgd and vbd are read and a vds of -2
  // becomes a vd of 2.
  const double vg = normal ? in.vgs : in.vgd;
  const double vb = normal ? in.vbs : in.vbd;
  const double vd = in.mode * in.vds;
  const double L = in.leff, phi = in.phi;
  const double sphi = std::sqrt(phi), sphi3 = phi * sphi;
  double lambda = in.lambda;
  const double psi = phi - vb;

  // 2./3. Depletion roots at the source and at the drain.
  const TRoot src = DepletionRoot(psi, vb, phi, sphi, sphi3);
  const TRoot drn =
      vb <= vd ? DepletionRoot(psi + vd, 0.0, phi, sphi, sphi3) : DepletionRoot(psi, vb - vd, phi, sphi, sphi3);
  const double ss = src.s, ss1 = src.ds, ss2 = src.d2s;
  const double sd = drn.s, sd1 = drn.ds, sd2 = drn.d2s;

  // 4. Narrow width.
  const double fw = 0.125 * in.delta * 2.0 * kPi * kMOS2LoadSiliconPermittivity / in.cox * L;
  const double eta = 1.0 + fw;
  // vbin contains fw·psi and so falls by fw per volt of vb; the fw terms in vonb and in the gmbs
  // formulas come from this.
  const double vbin = in.type * in.vbi + fw * psi;

  // 5. Short-channel body factor and its derivatives.
  double gammas = in.gamma, gb = 0.0, gdd = 0.0, gbb = 0.0;
  if (in.gamma > 0.0 || in.nsub > 0.0) {
    const double xwd = in.xd * sd, xws = in.xd * ss;
    double as = 0.0, ad = 0.0, as1 = 0.0, ad1 = 0.0, rs = 0.0, rd = 0.0, axs = 0.0, axd = 0.0;
    if (in.xj > 0.0) {
      const double t = 2.0 / in.xj;
      axs = 1.0 + xws * t;
      axd = 1.0 + xwd * t;
      rs = std::sqrt(axs);
      rd = std::sqrt(axd);
      const double u = 0.5 * in.xj / L;
      as = u * (rs - 1.0);
      ad = u * (rd - 1.0);
    }
    // With xj / L at 0.2, xws at 1.5·xj and xwd at 4·xj, rs is 2 and rd is 3, so as is 0.1, ad is
    // 0.2 and gammas is 0.7·gamma. With xj 0 both shares stay 0.
    gammas = in.gamma * (1.0 - as - ad);
    const double xwd1 = in.xd * sd1, xws1 = in.xd * ss1;
    if (in.xj > 0.0) {
      const double t = 0.5 / L;
      as1 = t * xws1 / rs;
      ad1 = t * xwd1 / rd;
      const double ass = -in.xd * (ss2 + ss1 * ss1 * in.xd / (in.xj * axs)) / (L * rs);
      const double add = -in.xd * (sd2 + sd1 * sd1 * in.xd / (in.xj * axd)) / (L * rd);
      gbb = -0.5 * in.gamma * (ass + add);
    }
    gb = -in.gamma * (as1 + ad1);
    // The drain root depends on vb - vd, so this slope has the opposite sign to the drain's part
    // of gb.
    if (in.xj > 0.0) gdd = 0.5 * in.gamma * xwd1 / (L * rd);
  }

  // 6. Threshold and turn-on voltage.
  const bool weak = in.nfs != 0.0 && in.cox != 0.0;
  double von = vbin + gammas * ss;
  double xn = 1.0, ag = 0.0;
  if (weak) {
    const double cfs = kCharge * in.nfs * 1e4;
    const double cd = -(gammas * ss1 + gb * ss) + fw;
    // cfs is per unit area while cox covers the whole gate, hence the product w·L.
    xn = 1.0 + cfs / in.cox * in.w * L + cd;
    const double t = in.vt * xn;
    von += t;
    ag = 1.0 / t;
  }
  out.von = von;
  const double vgst = vg - von;
  if (!weak && vg <= von) return out;

  // 7. Body charge.
  const double ss3 = ss * ss * ss;
  const double spb = std::sqrt(in.phib);
  double gamma = gammas, g = gb;
  const double bq = sd * sd * sd - ss3;
  // bq1 already includes gamma and the division by 1.5, bq includes neither; the gmbs formulas
  // rely on that difference.
  const double bq1 = 2.0 * gamma * (sd * sd * sd1 - ss * ss * ss1);
  double vonb = -fw + g * ss + gamma * ss1, vond = 0.0, xnb = 0.0, xnd = 0.0;
  if (weak) {
    xnb = 2.0 * g * ss1 + gamma * ss2 + gbb * ss;
    vonb += in.vt * xnb;
    xnd = gdd * ss1;
    vond = gdd * ss + in.vt * xnd;
  }

  // 8. Mobility degraded by the gate field.
  const double uc = in.ucrit * 100.0 * kMOS2LoadSiliconPermittivity / in.coxPerArea;
  double uf = 1.0, mu = in.u0 * 1e-4, ug = 0.0, ub = 0.0;
  const double ud = 0.0;
  // With uc 1, vgst 4 and uexp 0.5, uf is 0.5 and ug is -0.0625. At or below uc the mobility is
  // not degraded and the slopes stay 0.
  if (in.cox > 0.0 && vgst > uc) {
    uf = std::exp(in.uexp * std::log(uc / vgst));
    mu = in.u0 * 1e-4 * uf;
    ug = -uf * in.uexp / vgst;
    ub = in.uexp * uf * vonb / vgst;
  }

  // 9. Saturation voltage from the bulk charge.
  const double vgx = weak ? Fmax(vg, von) : vg;
  // From here until it is reset to gammas, gamma means the body factor divided by eta.
  gamma = gammas / eta;
  g = gb;
  double vdsat = 0.0, sg = 0.0, sb = 0.0;
  if (gamma > 0.0) {
    const double g2 = gamma * gamma;
    const double av = (vgx - vbin) / eta + psi;
    if (av > 0.0) {
      const double r = std::sqrt(1.0 + 4.0 * av / g2);
      // Solves (vgx - vbin) / eta = vdsat + gamma·sqrt(vdsat + psi). With eta 1, gamma 1, psi 0.5
      // and vgx - vbin 1.5, av is 2 and r is 3, which gives vdsat 0.5.
      vdsat = Fmax((vgx - vbin) / eta + g2 * (1.0 - r) / 2.0, 0.0);
      sg = (1.0 - 1.0 / r) / eta;
      sb = (gamma * (1.0 - r) + 2.0 * av / (gamma * r)) / eta * g + 1.0 / r + fw * sg;
    }
  } else {
    vdsat = Fmax((vgx - vbin) / eta, 0.0);
    sg = 1.0;
  }

  // 10. Velocity saturation: the saturation point is a root of a quartic.
  if (in.vmax > 0.0) {
    const double v1 = (vgx - vbin) / eta + psi, v2 = psi;
    const double xv = in.vmax * L / mu;
    const double a1 = gamma / 0.75, b1 = -2.0 * (v1 + xv), c1 = -2.0 * gamma * xv;
    const double d1 = 2.0 * v1 * (v2 + xv) - v2 * v2 - 4.0 / 3.0 * gamma * ss3;
    double x = 0.0;
    // The unknown x is sqrt(vdsat + psi). When no root passes the residue test, the bulk-charge
    // vdsat stays.
    if (SmallestQuarticRoot(a1, b1, c1, d1, x)) vdsat = x * x - psi;
  }

  // 11. Channel-length modulation.
  double lg = 0.0, ld = 0.0, lb = 0.0;
  double sv = 0.0, bs = 0.0, bs1 = 0.0;
  if (vd != 0.0) {
    gamma = gammas;
    double sv1;
    if (vb - vdsat > 0.0) {
      sv = sphi / (1.0 + 0.5 * (vb - vdsat) / phi);
      sv1 = -0.5 * sv * sv / sphi3;
    } else {
      sv = std::sqrt(vdsat + psi);
      sv1 = -0.5 / sv;
    }
    bs = sv * sv * sv - ss3;
    bs1 = 2.0 * gamma * (sv * sv * sv1 - ss * ss * ss1);
    // A positive lambda is used as given, and then lg and lb stay 0.
    const bool fromDepletion = in.nsub != 0.0 && lambda <= 0.0;
    double ls = 0.0;
    if (in.vmax <= 0.0) {
      if (fromDepletion) {
        const double av = (vd - vdsat) / 4.0;
        const double s = std::sqrt(1.0 + av * av);
        lambda = in.xd / (L * vd) * std::sqrt(av + s);
        // ls is the slope of lambda·vd, not of lambda, against vd - vdsat. At vd = vdsat, av is 0
        // and s is 1, so the channel is already shorter by xd.
        ls = vd * lambda / (8.0 * s);
      }
    } else {
      const double av = (vgx - vbin) / eta - vdsat;
      const double xdv = in.xd / std::sqrt(in.neff);
      const double xlv = in.vmax * xdv / (2.0 * mu);
      const double vq = av - gamma * sv;
      const double qs = -1.0 + gamma * sv1;
      const double vl = in.vmax * L;
      const double fs = vl * qs - mu * vq;
      const double fg = (vl - mu * vdsat) / eta;
      const double fb = -vl * (1.0 + qs - fw / eta) + mu * (bs1 - g * bs / 1.5) / eta;
      sg = -fg / fs;
      sb = -fb / fs;
      if (fromDepletion) {
        const double xls = std::sqrt(xlv * xlv + Fmax(vd - vdsat, 0.0));
        lambda = xdv / (L * vd) * (xls - xlv);
        ls = xdv / (2.0 * xls) / L;
      }
    }
    if (fromDepletion) {
      lg = ls * sg;
      ld = ls - lambda;
      lb = ls * sb;
    }
  }

  // 12. Punch-through limit on the shortened channel.
  double xwb = in.xd * spb;
  const double xld = L - xwb;
  double cl = 1.0 - lambda * vd;
  // From here ld is the slope of cl with drain voltage: -ls for a computed lambda, -lambda for a
  // given one.
  ld = -lambda - ld;
  double lx = L * cl;
  const double dl = lambda * vd * L;
  if (in.nsub == 0.0) xwb = 2.5e-7;
  if (lx < xwb) {
    // With nonzero nsub, xwb 1 and a shortened length of 0.5, this gives 1 / 1.5 = 0.667. The
    // length therefore stays above zero, and it meets the unlimited one at xwb. The factor scale
    // below is the slope between the two lengths, here 0.444.
    lx = xwb / (1.0 + (dl - xld) / xwb);
    cl = lx / L;
    const double scale = lx * lx / (xwb * xwb);
    lg *= scale;
    ld *= scale;
    lb *= scale;
  }

  // 13./14. The regions.
  const double beta1 = in.beta * uf / cl;
  gamma = gammas;
  g = gb;
  out.vdsat = vdsat;
  if (vd <= 1e-10) {
    // Only gds is assigned for a vd this small, besides von and vdsat. In the weak case the
    // bracket equals vt·xn.
    if (vg > von) out.gds = beta1 * (vg - vbin - gamma * ss);
    else if (weak) out.gds = beta1 * (von - vbin - gamma * ss) * std::exp(ag * (vg - von));
    return out;
  }
  if (vg > von) {
    if (vd <= vdsat) {
      const double id = beta1 * ((vg - vbin - eta * vd / 2.0) * vd - gamma * bq / 1.5);
      out.cdrain = id;
      // The first bracket is the product rule applied to uf / cl; the other term is the slope of
      // the charge expression.
      out.gm = id * (ug / uf - lg / cl) + beta1 * vd;
      out.gds = id * (ud / uf - ld / cl) + beta1 * (vg - vbin - eta * vd - gamma * sd - gdd * bq / 1.5);
      out.gmbs = id * (ub / uf - lb / cl) - beta1 * (bq1 + g * bq / 1.5 - fw * vd);
    } else {
      const double id = beta1 * ((vg - vbin - eta * vdsat / 2.0) * vdsat - gamma * bs / 1.5);
      // The slope of id with vdsat, carried into gm and gmbs through sg and sb; vdsat is treated
      // as independent of vd.
      const double k = beta1 * (vg - vbin - eta * vdsat - gamma * sv);
      out.cdrain = id;
      out.gm = id * (ug / uf - lg / cl) + beta1 * vdsat + k * sg;
      out.gds = -id * ld / cl - beta1 * gdd * bs / 1.5;
      out.gmbs = id * (ub / uf - lb / cl) - beta1 * (bs1 + g * bs / 1.5 - fw * vdsat) + k * sb;
    }
    return out;
  }
  // Weak inversion; with no saturation voltage there is no current at all.
  if (vdsat <= 0.0) return out;
  const bool sat = vd > vdsat;
  const double vdo = Fmin(vdsat, vd);
  const double sx = sat ? sv : sd, bx = sat ? bs : bq, bx1 = sat ? bs1 : bq1;
  // The current at vg = von. The factor e is 1 there, so the weak branch starts from the
  // strong-inversion value and decays below it.
  const double io = beta1 * ((von - vbin - 0.5 * eta * vdo) * vdo - gamma * bx / 1.5);
  const double dio = beta1 * (von - vbin - eta * vdo - gamma * sx);
  double go = -io * ld / cl - beta1 * gdd * bx / 1.5;
  if (vd < vdsat) go += dio;
  double bo = -io * lb / cl + beta1 * (vonb * vdo + fw * vdo - g * bx / 1.5 - bx1);
  if (sat) bo += dio * sb;
  const double e = std::exp(ag * (vg - von));
  out.cdrain = io * e;
  const double gw = out.cdrain * ag;
  out.gm = gw;
  if (sat) out.gm += dio * sg * e;
  // xn sits in the exponent (vg - von) / (vt·xn), so a change in xn moves the current by -t. It
  // needs gw, because gm may already hold the saturation term.
  const double t = gw * (vg - von) / xn;
  out.gds = go * e - out.gm * vond - t * xnd;
  out.gmbs = bo * e - out.gm * vonb - t * xnb;
  return out;
}
