// The third type's load frame: the bias of each initialisation mode with
// prediction and limiting, the bulk junctions with their linear
// continuation, the orientation, the drain-current core, the convergence
// count, the state entries and the stamps of the linearised device.
#include <algorithm>
#include <cmath>

#include "B3Load.h"
#include "DeviceKit.h"
#include "ResultCodes.h"
#include "math/Limiting.h"
#include "runtime/EngineRunState.h"

using namespace devkit;

namespace {

// The bulk junction thermal voltage is fixed at 27 °C.
constexpr double kJunctionVt = (27.0 + kCelsiusOffset) * kKoverQ;

// Both fields already include the gmin shunt, so a caller that wants the diode part alone has to
// take gmin off again.
struct TJunction {
  double g = 0, i = 0;
};

// One bulk junction, continued linearly from its value at 0.5 V.
TJunction BulkJunction(double v, double area, double perimeter, const TBSIM3model& model, double gmin) {
  double isat = area * model.jctTempSatCurDensity + perimeter * model.jctSidewallTempSatCurDensity;
  // A diffusion given neither area nor perimeter still gets a small saturation current. If one is
  // given but the current densities are zero, isat stays 0 and the next test leaves only the gmin
  // shunt.
  if (area <= 0 && perimeter <= 0) isat = 1e-14;
  if (isat <= 0) return {gmin, gmin * v};
  const double nvtm = model.vtm * model.P(b3Nj);
  if (v < 0.5) {
    const double e = std::exp(v / nvtm);
    return {isat * e / nvtm + gmin, isat * (e - 1.0) + gmin * v};
  }
  // Above 0.5 V the exponential is frozen and followed along its tangent, which keeps a large
  // trial voltage from overflowing exp. At v = 0.5 the t0 term vanishes, so current and slope both
  // meet the branch above.
  const double e = std::exp(0.5 / nvtm);
  const double t0 = isat * e / nvtm;
  return {t0 + gmin, isat * (e - 1.0) + t0 * (v - 0.5) + gmin * v};
}

struct TBias {
  double vbs = 0, vgs = 0, vds = 0, qdef = 0;
  // Stays true only for extrapolated values and node voltages; the other sources are used exactly
  // as given.
  bool limit = true;
};

// The order of the tests sets the priority: stored states, start values, a device held off,
// prediction, and the node voltages when nothing else matches.
TBias IterationBias(const TBSIM3model& model, TBSIM3instance& m, TAbstractCircuit* circuit, double* s0,
                    const double* s1, const double* s2) {
  const uint32_t mode = circuit->GetMode();
  const double type = model.type;
  TBias b;
  if (mode & (MODEINITSMSIG | MODEINITTRAN)) {
    const double* s = (mode & MODEINITSMSIG) ? s0 : s1;
    b = {s[b3sVbs], s[b3sVgs], s[b3sVds], s[b3sQcdump], false};
  } else if ((mode & MODEINITJCT) && !m.off) {
    b = {type * m.icVBS.Real(), type * m.icVGS.Real(), type * m.icVDS.Real(), 0, false};
    // All-zero start values are replaced by a point just above threshold: with vth0 = 0.6 the
    // device starts at vgs 0.7 and vds 0.1. Zeros are kept only when MODEUIC is set and none of
    // the four analysis bits is.
    if (b.vds == 0 && b.vgs == 0 && b.vbs == 0 &&
        ((mode & (MODETRAN | MODEAC | MODEDCOP | MODEDCTRANCURVE)) || !(mode & MODEUIC)))
      b = {0, m.sizeParams->vth0 + 0.1, 0.1, 0, false};
  } else if ((mode & (MODEINITJCT | MODEINITFIX)) && m.off) {
    b = {0, 0, 0, 0, false};
  } else if (mode & MODEINITPRED) {
    // Linear extrapolation over the last two points: with a step ratio of 0.5, s1 = 1.0 and s2 =
    // 0.8 give 1.5 * 1.0 - 0.5 * 0.8 = 1.1.
    const double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
    auto predict = [&](int32_t k) {
      // The limiter in Load measures the predicted voltage against s0, so the last point has to be
      // copied there first.
      s0[k] = s1[k];
      return (1.0 + xfact) * s1[k] - xfact * s2[k];
    };
    b.vbs = predict(b3sVbs);
    b.vgs = predict(b3sVgs);
    b.vds = predict(b3sVds);
    s0[b3sVbd] = s0[b3sVbs] - s0[b3sVds];
    b.qdef = (1.0 + xfact) * s1[b3sQcdump] - xfact * s2[b3sQcdump];
  } else {
    const double* old = circuit->GetRhsOld();
    const double vsp = old[m.sourcePrimeNode];
    b.vbs = type * (old[m.Bulk()] - vsp);
    b.vgs = type * (old[m.Gate()] - vsp);
    b.vds = type * (old[m.drainPrimeNode] - vsp);
    b.qdef = type * old[m.chargeNode];
  }
  return b;
}

// Overlap charges, charge conductances, totals, integration and the
// equivalent charge currents (all n-channel polarity). Returns a result
// code of the integrator.
int32_t ChargeStep(const TBSIM3model& model, TBSIM3instance& m, TAbstractCircuit* circuit, double* s0,
                   const TB3Charges& q, double qcheq, double vgs, double vgd, double vgb, double vbs, double vbd,
                   double qdef, double* gc, double& drainPart, double& gqdef, double& cqdef, double& ceqqg,
                   double& ceqqb, double& ceqqd, double& cqcheq) {
  const TBsim3SizeDependParam& p = *m.sizeParams;
  const uint32_t mode = circuit->GetMode();
  const int32_t x = m.GetStateIndex();
  const bool tran = (mode & MODETRAN) != 0;
  double geq = 0, ceq = 0;
  // The geq and ceq returned here go unused; the equivalent currents at the end read the b3sCq*
  // state entries instead.
  if (m.nqsmod && model.capmod != 0) {
    s0[b3sQcheq] = qcheq;
    if (tran)
      if (int32_t code = IntegrateCharge(circuit, x + b3sQcheq, 0.0, geq, ceq)) return code;
  }
  // Overlap charges on each side.
  auto overlap = [&](double v, double c0, double cl, double& qo) {
    const double wl = p.weffCV * cl;
    if (model.capmod == 0) {
      qo = c0 * v;
      return c0;
    }
    if (model.capmod == 1) {
      if (v < 0) {
        // The bias-dependent part weakens for negative v. With ckappa = 0.6 and v = -0.45 the root
        // is 2, so the capacitance is c0 + wl / 2. At v = 0 the root is 1, and charge and
        // capacitance join the positive branch.
        const double t1 = std::sqrt(1.0 - 4.0 * v / p.ckappa);
        qo = c0 * v - wl * 0.5 * p.ckappa * (t1 - 1.0);
        return c0 + wl / t1;
      }
      qo = (wl + c0) * v;
      return c0 + wl;
    }
    // t2 is a smooth minimum of t0 and 0, so for a positive ckappa the root below does not fall
    // under 1. The capacitance tends to c0 + wl far above zero and to c0 + wl / t4 far below,
    // without a kink.
    const double t0 = v + 0.02, t1 = std::sqrt(t0 * t0 + 0.08), t2 = 0.5 * (t0 - t1);
    const double t4 = std::sqrt(1.0 - 4.0 * t2 / p.ckappa);
    qo = (c0 + wl) * v - wl * (t2 + 0.5 * p.ckappa * (t4 - 1.0));
    return c0 + wl - wl * (1.0 - 1.0 / t4) * (0.5 - 0.5 * t0 / t1);
  };
  double qgdo = 0, qgso = 0;
  const double cgdo = overlap(vgd, p.cgdo, p.cgdl, qgdo), cgso = overlap(vgs, p.cgso, p.cgsl, qgso);
  const double ag0 = circuit->GetAg(0), cgbo = p.cgbo;
  if (m.mode > 0) {
    // Rows for gate, drain, source, bulk and charge node, in the order Load unpacks them. The four
    // terminal rows sum to zero in each column, which conserves charge; a term added to one row
    // needs its counterpart in another.
    const double v[16] = {m.cggb + cgdo + cgso + cgbo,
                          m.cgdb - cgdo,
                          m.cgsb - cgso,
                          m.cdgb - cgdo,
                          m.cddb + m.capbd + cgdo,
                          m.cdsb,
                          -(m.cggb + m.cbgb + m.cdgb + cgso),
                          -(m.cgdb + m.cbdb + m.cddb),
                          m.capbs + cgso - (m.cgsb + m.cbsb + m.cdsb),
                          m.cbgb - cgbo,
                          m.cbdb - m.capbd,
                          m.cbsb - m.capbs,
                          m.cqgb,
                          m.cqdb,
                          m.cqsb,
                          m.cqbb};
    for (int k = 0; k < 16; ++k) gc[k] = v[k] * ag0;
    drainPart = 0.4;
  } else {
    // In reverse the intrinsic drain and source exchange rows and columns, while overlap and
    // junction capacitances stay with their physical terminals. The drain row now closes the sum.
    const double v[16] = {m.cggb + cgdo + cgso + cgbo,
                          m.cgsb - cgdo,
                          m.cgdb - cgso,
                          -(m.cggb + m.cbgb + m.cdgb + cgdo),
                          m.capbd + cgdo - (m.cgsb + m.cbsb + m.cdsb),
                          -(m.cgdb + m.cbdb + m.cddb),
                          m.cdgb - cgso,
                          m.cdsb,
                          m.cddb + m.capbs + cgso,
                          m.cbgb - cgbo,
                          m.cbsb - m.capbd,
                          m.cbdb - m.capbs,
                          m.cqgb,
                          m.cqsb,
                          m.cqdb,
                          m.cqbb};
    for (int k = 0; k < 16; ++k) gc[k] = v[k] * ag0;
    drainPart = 0.6;
  }
  const double t0 = m.tconst * qdef;
  m.gtg = t0 * m.cqgb;
  m.gtb = t0 * m.cqbb;
  m.gtd = t0 * m.cqdb;
  m.gts = t0 * m.cqsb;
  m.cgdo = cgdo;
  m.cgso = cgso;

  // Totals: the overlap charges join the intrinsic ones.
  double qgate = q.qg.v, qbulk = q.qb.v, qdrn = q.qd.v, qsrc = -(q.qg.v + q.qb.v + q.qd.v);
  const double qgb = cgbo * vgb;
  qgate += qgdo + qgso + qgb;
  qbulk -= qgb;
  if (m.mode > 0) {
    qdrn -= qgdo;
    qsrc = -(qgate + qbulk + qdrn);
  } else {
    // q.qd belongs to the end acting as drain, here the physical source. qsrc must be taken first,
    // since the next line overwrites qdrn.
    qsrc = qdrn - qgso;
    qdrn = -(qgate + qbulk + qsrc);
  }
  (void)qsrc;
  if (m.nqsmod) {
    s0[b3sQcdump] = qdef;
    if (tran)
      if (int32_t code = IntegrateCharge(circuit, x + b3sQcdump, 1.0, gqdef, cqdef)) return code;
  }
  s0[b3sQg] = qgate;
  // Load must have stored b3sQbd and b3sQbs before the call, as both are read here.
  s0[b3sQd] = qdrn - s0[b3sQbd];
  s0[b3sQb] = qbulk + s0[b3sQbd] + s0[b3sQbs];
  // The charges are stored by now, and these modes integrate no terminal current. Outside a
  // transient gc is cleared so that the stamps carry no capacitive conductance.
  if ((mode & MODEINITSMSIG) || !tran) {
    gqdef = cqdef = 0;
    if (!tran) std::fill(gc, gc + 16, 0.0);
    return rcOk;
  }
  for (int32_t k : {b3sQb, b3sQg, b3sQd})
    if (int32_t code = IntegrateCharge(circuit, x + k, 0.0, geq, ceq)) return code;
  const double Gt = m.gtg * vgb - m.gtd * vbd - m.gts * vbs;
  // Each equivalent source is the integrated current less what the conductances supply at this
  // bias, so the linearised branch gives the same current there.
  ceqqg = s0[b3sCqg] - gc[0] * vgb + gc[1] * vbd + gc[2] * vbs + Gt;
  ceqqb = s0[b3sCqb] - gc[9] * vgb + gc[10] * vbd + gc[11] * vbs;
  ceqqd = s0[b3sCqd] - gc[3] * vgb + gc[4] * vbd + gc[5] * vbs - drainPart * Gt;
  cqcheq = s0[b3sCqcheq] - (gc[12] * vgb - gc[13] * vbd - gc[14] * vbs) + Gt;
  if (mode & MODEINITTRAN) {
    // The first transient step has no earlier charge currents, so those just found also serve as
    // its history.
    double* s1 = circuit->GetState(1) + x;
    for (int32_t k : {b3sCqb, b3sCqg, b3sCqd, b3sCqcheq, b3sCqcdump}) s1[k] = s0[k];
  }
  return rcOk;
}

}  // namespace

// Voltages stay in n-channel polarity from the bias to the state entries. `type` turns node
// voltages on the way in and equivalent currents on the way out; conductances need no sign because
// the two turns cancel. An integrator error leaves the instance before anything is stamped.
int32_t TBSIM3info::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance<TBSIM3instance>(models, [&](TAbstractDeviceModel* md, TBSIM3instance* m) -> int32_t {
    const TBSIM3model& model = *static_cast<TBSIM3model*>(md);
    const uint32_t mode = circuit->GetMode();
    double* s0 = circuit->GetState(0) + m->GetStateIndex();
    double* s1 = circuit->GetState(1) + m->GetStateIndex();
    const double* s2 = circuit->GetState(2) + m->GetStateIndex();
    const double type = model.type, gmin = circuit->GetGmin();
    // Only the junction limiter can change check. A bias with limit false leaves it at 1, so that
    // pass counts as not converged, save for an off device in MODEINITFIX.
    int check = 1;

    // 2./3. The bias, limited unless it came from a state or the start values.
    TBias bias = IterationBias(model, *m, circuit, s0, s1, s2);
    double vbs = bias.vbs, vgs = bias.vgs, vds = bias.vds;
    if (bias.limit) {
      double vbd = vbs - vds, vgd = vgs - vds;
      const double vgdo = s0[b3sVgs] - s0[b3sVds], von = m->vth;
      if (s0[b3sVds] >= 0) {
        vgs = LimitFetVoltage(vgs, s0[b3sVgs], von);
        // vds is rebuilt from the limited vgs with vgd held. A proposal of vgs 5 and vds 3 has vgd
        // 2; if vgs is cut to 4, LimitVds is offered 2.
        vds = LimitVds(vgs - vgd, s0[b3sVds]);
      } else {
        vgd = LimitFetVoltage(vgd, vgdo, von);
        vds = -LimitVds(-(vgs - vgd), -s0[b3sVds]);
        vgs = vgd + vds;
      }
      // The new sign of vds picks the junction at the end acting as source; the other one follows
      // through vds.
      if (vds >= 0) {
        vbs = LimitJunctionVoltage(vbs, s0[b3sVbs], kJunctionVt, model.vcrit, check);
      } else {
        vbd = LimitJunctionVoltage(vbd, s0[b3sVbd], kJunctionVt, model.vcrit, check);
        vbs = vbd + vds;
      }
    }
    const double vbd = vbs - vds, vgd = vgs - vds, vgb = vgs - vbs;

    // 5. Bulk junctions.
    const TJunction js = BulkJunction(vbs, m->as.Real(), m->ps.Real(), model, gmin);
    const TJunction jd = BulkJunction(vbd, m->ad.Real(), m->pd.Real(), model, gmin);
    m->gbs = js.g;
    m->cbs = js.i;
    m->gbd = jd.g;
    m->cbd = jd.i;

    // 6./7. Orientation and the drain current.
    m->mode = vds >= 0 ? 1 : -1;
    const bool normal = m->mode > 0;
    // B3DrainCurrent needs vds >= 0, so a reversed device is passed with drain and source
    // exchanged: vds = -1, vgs = 0.5, vbs = 0 becomes 1, 1.5 and 1.
    const TB3CurrentCore core = normal ? B3DrainCurrent(model, *m, circuit->GetTemp(), vds, vgs, vbs)
                                       : B3DrainCurrent(model, *m, circuit->GetTemp(), -vds, vgd, vbd);
    m->id = m->mode * core.ids - m->cbd;

    // 8./10. Intrinsic and junction charges, when a charge is asked for.
    const bool charges = (mode & (MODETRAN | MODEAC | MODEINITSMSIG)) || ((mode & MODETRANOP) && (mode & MODEUIC));
    const TBsim3SizeDependParam& p = *m->sizeParams;
    TB3Charges q;
    double qcheq = 0;
    // A negative xpart switches the intrinsic charges off; ChargeStep still adds the overlap and
    // junction parts.
    if (charges && model.P(b3Xpart) >= 0) {
      q = B3IntrinsicCharges(model, *m, core, normal ? vds : -vds, normal ? vbs : vbd, qcheq);
    } else {
      m->cggb = m->cgdb = m->cgsb = m->cbgb = m->cbdb = m->cbsb = m->cdgb = m->cddb = m->cdsb = 0;
      m->cqgb = m->cqdb = m->cqsb = m->cqbb = 0;
      m->gtau = m->nqsmod ? 16.0 * p.u0temp * model.vtm / (p.leff * p.leff) : 0.0;
    }
    if (charges) {
      const TB3JunctionCharge qs = B3JunctionCharge(model, vbs, m->as.Real(), m->ps.Real(), p.weff);
      const TB3JunctionCharge qd = B3JunctionCharge(model, vbd, m->ad.Real(), m->pd.Real(), p.weff);
      s0[b3sQbs] = qs.q;
      m->capbs = qs.c;
      s0[b3sQbd] = qd.q;
      m->capbd = qd.c;
    }

    // 11. A bias the limiter left alone has not converged yet.
    if ((!m->off || !(mode & MODEINITFIX)) && check == 1) MarkNonConvergence(circuit, m);
    // Saved only now, because the limiter compares with the earlier values in these same entries.
    s0[b3sVbs] = vbs;
    s0[b3sVbd] = vbd;
    s0[b3sVgs] = vgs;
    s0[b3sVds] = vds;
    double gc[16] = {}, gqdef = 0, cqdef = 0, ceqqg = 0, ceqqb = 0, ceqqd = 0, cqcheq = 0;
    double drainPart = normal ? 0.4 : 0.6;
    m->gtg = m->gtd = m->gts = m->gtb = 0;
    if (charges) {
      if (int32_t code = ChargeStep(model, *m, circuit, s0, q, qcheq, vgs, vgd, vgb, vbs, vbd, bias.qdef, gc, drainPart,
                                    gqdef, cqdef, ceqqg, ceqqb, ceqqd, cqcheq))
        return code;
      // The small-signal set-up needs just the stored state and capacitances, so nothing is
      // stamped.
      if (mode & MODEINITSMSIG) return rcOk;
    } else if (mode & MODEINITSMSIG) {
      return rcOk;
    }
    const double sourcePart = 1.0 - drainPart;
    const double gcggb = gc[0], gcgdb = gc[1], gcgsb = gc[2], gcdgb = gc[3], gcddb = gc[4], gcdsb = gc[5],
                 gcsgb = gc[6], gcsdb = gc[7], gcssb = gc[8], gcbgb = gc[9], gcbdb = gc[10], gcbsb = gc[11],
                 gcqgb = gc[12], gcqdb = gc[13], gcqsb = gc[14], gcqbb = gc[15];

    // 14. Right-hand side and matrix.
    double Gm, Gmbs, FwdSum, RevSum, cdreq, ceqbs, ceqbd;
    double gbspsp = 0, gbspg = 0, gbspb = 0, gbspdp = 0, gbbdp, gbbsp, gbdpdp = 0, gbdpg = 0, gbdpb = 0, gbdpsp = 0;
    const double gbsum = m->gbds + m->gbgs + m->gbbs;
    if (normal) {
      Gm = m->gm;
      Gmbs = m->gmbs;
      // FwdSum and RevSum let one stamp table serve both orientations: the sum for the end acting
      // as source holds gm + gmbs, the other is 0.
      FwdSum = Gm + Gmbs;
      RevSum = 0;
      cdreq = type * (core.ids - m->gds * vds - Gm * vgs - Gmbs * vbs);
      ceqbs = -m->csub;
      ceqbd = 0;
      gbspsp = -gbsum;
      gbbdp = -m->gbds;
      gbbsp = gbsum;
      gbspg = m->gbgs;
      gbspb = m->gbbs;
      gbspdp = m->gbds;
    } else {
      Gm = -m->gm;
      Gmbs = -m->gmbs;
      FwdSum = 0;
      RevSum = -(Gm + Gmbs);
      // The exchanged device sees -vds, vgd and vbd. With Gm and Gmbs negated, the bracket is
      // still ids less its linear part, and the leading minus turns the current back to the
      // physical terminals.
      cdreq = -type * (core.ids + m->gds * vds + Gm * vgd + Gmbs * vbd);
      ceqbs = 0;
      ceqbd = -m->csub;
      gbbdp = gbsum;
      gbbsp = -m->gbds;
      gbdpdp = -gbsum;
      gbdpg = m->gbgs;
      gbdpb = m->gbbs;
      gbdpsp = m->gbds;
    }
    const double junctionS = m->cbs - (m->gbs - gmin) * vbs, junctionD = m->cbd - (m->gbd - gmin) * vbd;
    if (type > 0) {
      ceqbs += junctionS;
      ceqbd += junctionD;
    } else {
      // cdreq already carries type and is therefore not turned with the others.
      ceqbs = -ceqbs - junctionS;
      ceqbd = -ceqbd - junctionD;
      ceqqg = -ceqqg;
      ceqqb = -ceqqb;
      ceqqd = -ceqqd;
      cqcheq = -cqcheq;
      cqdef = -cqdef;
    }
    double* rhs = circuit->GetRhs();
    // The gate, bulk, drain and source contributions sum to zero, so a term added to one line must
    // be taken from another.
    rhs[m->Gate()] -= ceqqg;
    rhs[m->Bulk()] -= ceqbs + ceqbd + ceqqb;
    rhs[m->drainPrimeNode] += ceqbd - cdreq - ceqqd;
    rhs[m->sourcePrimeNode] += cdreq + ceqbs + ceqqg + ceqqb + ceqqd;
    rhs[m->chargeNode] += cqcheq - cqdef;

    const double gdpr = m->drainConductance, gspr = m->sourceConductance, gds = m->gds, gtau = m->gtau;
    const double gtg = m->gtg, gtd = m->gtd, gts = m->gts, gtb = m->gtb;
    // Matched to Elements by position, so the order must follow the b3e indices.
    const double entry[b3eElementCount] = {
        gdpr,
        gcggb - gtg,
        gspr,
        m->gbd + m->gbs - gcbgb - gcbdb - gcbsb - m->gbbs,
        gdpr + gds + m->gbd + RevSum + gcddb + drainPart * gtd + gbdpdp,
        gspr + gds + m->gbs + FwdSum + gcssb + sourcePart * gts + gbspsp,
        -gdpr,
        -(gcggb + gcgdb + gcgsb + gtb),
        gcgdb - gtd,
        gcgsb - gts,
        -gspr,
        gcbdb - m->gbd + gbbdp,
        gcbsb - m->gbs + gbbsp,
        -(gds + FwdSum - gcdsb - drainPart * gts - gbdpsp),
        -gdpr,
        gcbgb - m->gbgs,
        Gm + gcdgb + drainPart * gtg + gbdpg,
        gcsgb - Gm + sourcePart * gtg + gbspg,
        -gspr,
        -(m->gbd - Gmbs + gcdgb + gcddb + gcdsb - drainPart * gtb - gbdpb),
        -(m->gbs + Gmbs + gcsgb + gcsdb + gcssb - sourcePart * gtb - gbspb),
        -(gds + RevSum - gcsdb - sourcePart * gtd - gbspdp),
        gqdef + gtau,
        gtd - gcqdb,
        gts - gcqsb,
        gtg - gcqgb,
        gtb - gcqbb,
        drainPart * gtau,
        sourcePart * gtau,
        -gtau,
        0,
    };
    for (int32_t k = 0; k < b3eElementCount; ++k)
      if (entry[k] != 0) m->Elements[k]->Real += entry[k];
    return rcOk;
  });
}
