// The load every classic MOSFET level runs around its drain current: the
// terminal voltages with their step limits, the bulk junctions, the device
// mode, the junction and Meyer gate charges with their integration, and the
// companion model's stamps.
#include <cmath>

#include "DeviceKit.h"
#include "MOSCommon.h"
#include "ResultCodes.h"
#include "math/Limiting.h"

using namespace devkit;

namespace {

// The junction current and conductance; the exponent is capped so that a
// forward voltage of an initial guess cannot overflow.
void BulkJunction(double v, double isat, double vt, double gmin, double& g, double& i) {
  if (v <= 0.0) {
    g = isat / vt;
    i = g * v;
    g += gmin;
  } else {
    const double e = std::exp(Fmin(v / vt, 709.0));
    g = isat * e / vt + gmin;
    i = isat * (e - 1.0);
  }
}

// The trapezoidal rule inline, as the load integrates five charges an
// instance; the circuit's own routine for the other methods.
[[gnu::always_inline]] inline int32_t IntegrateCharge(TAbstractCircuit* circuit, double& geq, double& ceq,
                                                      int32_t stateIndex, double capacitance) {
  if (circuit->IntegrateState(geq, ceq, stateIndex, capacitance)) return rcOk;
  return circuit->Integrate(geq, ceq, stateIndex, capacitance);
}

// a^(-m), without the logarithm for the common grading of 0.5.
double GradedPower(double a, double m) { return m == 0.5 ? 1.0 / std::sqrt(a) : std::exp(-m * std::log(a)); }

// The depletion charge and capacitance of one bulk junction.
void DepletionCharge(double v, double c0, double csw0, double mj, double mjsw, double pb, double depletionCap,
                     double f2, double f3, double f4, double& q, double& c) {
  if (c0 == 0.0 && csw0 == 0.0) {
    q = c = 0.0;
    return;
  }
  if (v < depletionCap) {
    const double a = 1.0 - v / pb;
    const double sarg = GradedPower(a, mj), sargsw = GradedPower(a, mjsw);
    q = pb * (c0 * mos::GradedChargeFactor(a, sarg, mj) + csw0 * mos::GradedChargeFactor(a, sargsw, mjsw));
    c = c0 * sarg + csw0 * sargsw;
  } else {
    q = f4 + v * (f2 + v * f3 / 2.0);
    c = f2 + f3 * v;
  }
}

}  // namespace

TMOSgeometry TMOSinfo::Geometry(TMOSmodel* model, TMOSinstance* m) {
  TMOSgeometry g;
  const double w = m->w.Real();
  g.leff = m->l.Real() - 2.0 * model->ld.Real();
  const double ad = m->ad.Real(), as = m->as.Real();
  g.isd = g.iss = m->tempSatCurrent;
  if (m->tempSatCurrentDensity != 0.0 && ad != 0.0 && as != 0.0) {
    g.isd = m->tempSatCurrentDensity * ad;
    g.iss = m->tempSatCurrentDensity * as;
  }
  g.cgso = model->cgso.Real() * w;
  g.cgdo = model->cgdo.Real() * w;
  g.cgbo = model->cgbo.Real() * g.leff;
  g.beta = m->tempTransconductance * w / g.leff;
  g.oxideCap = model->coxPerArea * g.leff * w;
  return g;
}

void TMOSinfo::GateCapacitances(TMOSmodel*, TMOSinstance* m, const TMOSbias& b, const TMOSchannel& channel,
                                const TMOSgeometry& g, double* s) {
  const double vgb = b.vgs - b.vbs;
  const bool forward = b.mode > 0;
  // In the device's own frame: the source is the lower end of the channel.
  double& sourceSide = s[forward ? mosCapgs : mosCapgd];
  double& drainSide = s[forward ? mosCapgd : mosCapgs];
  const double vgst = (forward ? b.vgs : b.vgd) - channel.von;
  MeyerCapacitance(forward ? b.vgs : b.vgd, forward ? b.vgd : b.vgs, vgb, channel.von, channel.vdsat, sourceSide,
                   drainSide, s[mosCapgb], m->tempPhi, g.oxideCap);
  // Below threshold Meyer gives the whole channel capacitance to the source
  // end, which swaps with the sign of vds: at vds = 0 a floating node
  // between two off devices would see it jump from one end to the other
  // with every Newton iteration, and no point would converge. The weak
  // inversion charge at each end goes as exp(-V/Vt) of that end's voltage,
  // so the ends share it by 1 : exp(-|vds|/Vt): evenly at vds = 0, and
  // within exp(-|vds|/Vt) of Meyer's split a few Vt away.
  if (vgst <= 0.0 && sourceSide > 0.0) {
    const double drainShare = 1.0 / (1.0 + std::exp(std::fabs(b.vds) / m->tempVt));
    drainSide = sourceSide * drainShare;
    sourceSide -= drainSide;
  }
}

int32_t TMOSinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance<TMOSinstance>(models, [&](TAbstractDeviceModel* model, TMOSinstance* m) {
    return LoadInstance(static_cast<TMOSmodel*>(model), m, circuit);
  });
}

int32_t TMOSinfo::LoadInstance(TMOSmodel* model, TMOSinstance* m, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0);
  const double* s1 = circuit->GetState(1);
  const double* s2 = circuit->GetState(2);
  const int32_t x = m->GetStateIndex();
  const double type = model->deviceType;
  const double gmin = circuit->GetGmin();

  // 1. Preliminaries.
  const double vt = m->tempVt;
  int limited = 1;
  double xfact = 0.0;
  const TMOSgeometry& geometry = m->geometry;
  const double isd = geometry.isd, iss = geometry.iss;
  const double cgso = geometry.cgso, cgdo = geometry.cgdo, cgbo = geometry.cgbo;

  // 2./3. Terminal voltages.
  double vbs, vgs, vds;
  if ((mode & (MODEINITFLOAT | MODEINITSMSIG | MODEINITTRAN | MODEINITPRED)) || ((mode & MODEINITFIX) && !m->off)) {
    if (mode & (MODEINITPRED | MODEINITTRAN)) {
      xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
      auto predict = [&](int32_t k) {
        s0[x + k] = s1[x + k];
        return (1.0 + xfact) * s1[x + k] - xfact * s2[x + k];
      };
      vbs = predict(mosVbs);
      vgs = predict(mosVgs);
      vds = predict(mosVds);
      s0[x + mosVbd] = s0[x + mosVbs] - s0[x + mosVds];
    } else {
      const double* old = circuit->GetRhsOld();
      const double vsp = old[m->snodeprime];
      vbs = type * (old[m->Bulk()] - vsp);
      vgs = type * (old[m->Gate()] - vsp);
      vds = type * (old[m->dnodeprime] - vsp);
    }
    double vbd = vbs - vds;
    double vgd = vgs - vds;
    const double vgdo = s0[x + mosVgs] - s0[x + mosVds];
    const double von0 = type * m->von;
    if (s0[x + mosVds] >= 0.0) {
      vgs = LimitFetVoltage(vgs, s0[x + mosVgs], von0);
      vds = vgs - vgd;
      vds = LimitVds(vds, s0[x + mosVds]);
    } else {
      vgd = LimitFetVoltage(vgd, vgdo, von0);
      vds = vgs - vgd;
      if (!circuit->GetFixLimit()) vds = -LimitVds(-vds, -s0[x + mosVds]);
      vgs = vgd + vds;
    }
    if (vds >= 0.0) {
      vbs = LimitJunctionVoltage(vbs, s0[x + mosVbs], vt, m->sourcevcrit, limited);
    } else {
      vbd = LimitJunctionVoltage(vbd, s0[x + mosVbd], vt, m->drainvcrit, limited);
      vbs = vbd + vds;
    }
  } else if ((mode & MODEINITJCT) && !m->off) {
    vds = type * m->icvds.Real();
    vgs = type * m->icvgs.Real();
    vbs = type * m->icvbs.Real();
    if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
        ((mode & (MODETRAN | MODEDCOP | MODEDCTRANCURVE)) || !(mode & MODEUIC))) {
      vbs = -1.0;
      vgs = type * m->tempVto;
      vds = 0.0;
    }
  } else {
    vbs = vgs = vds = 0.0;
  }

  // 4. Derived voltages.
  const double vbd = vbs - vds, vgd = vgs - vds, vgb = vgs - vbs;

  // 5. Bulk junctions.
  BulkJunction(vbs, iss, vt, gmin, m->gbs, m->ibs);
  BulkJunction(vbd, isd, vt, gmin, m->gbd, m->ibd);

  // 6./7. Device mode and drain current.
  m->deviceMode = vds >= 0.0 ? 1 : -1;
  const TMOSbias bias{vgs, vgd, vbs, vbd, vds, m->deviceMode, geometry.beta, circuit};
  TMOSchannel channel;
  DrainCurrent(model, m, bias, channel);
  m->gm = channel.gm;
  m->gds = channel.gds;
  m->gmbs = channel.gmbs;
  m->von = type * channel.von;
  m->vdsat = type * channel.vdsat;
  const double cdrain = channel.cdrain;
  m->id = m->deviceMode * cdrain - m->ibd;

  const bool charges = (mode & (MODETRAN | MODETRANOP | MODEINITSMSIG)) != 0;
  // 8. Junction charges.
  if (charges) {
    const double pb = m->tempBulkPotential, mj = model->heldMj, mjsw = model->heldMjsw;
    DepletionCharge(vbs, m->cbs0, m->cbssw0, mj, mjsw, pb, m->tempDepletionCap, m->sourceCapF2, m->sourceCapF3,
                    m->sourceCapF4, s0[x + mosQbs], m->cbs);
    DepletionCharge(vbd, m->cbd0, m->cbdsw0, mj, mjsw, pb, m->tempDepletionCap, m->drainCapF2, m->drainCapF3,
                    m->drainCapF4, s0[x + mosQbd], m->cbd);
    if ((mode & MODETRAN) || ((mode & MODEINITTRAN) && !(mode & MODEUIC) && IntegratesJunctionsAtTransientStart())) {
      double geq = 0.0, ceq = 0.0;
      if (int32_t code = IntegrateCharge(circuit, geq, ceq, x + mosQbd, m->cbd)) return code;
      m->gbd += geq;
      m->ibd += s0[x + mosCqbd];
      m->id -= s0[x + mosCqbd];
      if (int32_t code = IntegrateCharge(circuit, geq, ceq, x + mosQbs, m->cbs)) return code;
      m->gbs += geq;
      m->ibs += s0[x + mosCqbs];
    }
  }

  // 9. A device whose voltages were not limited has not converged yet.
  if ((!m->off || !(mode & (MODEINITFIX | MODEINITSMSIG))) && limited == 1) MarkNonConvergence(circuit, m);

  // 10. Save the voltages.
  s0[x + mosVbs] = vbs;
  s0[x + mosVbd] = vbd;
  s0[x + mosVgs] = vgs;
  s0[x + mosVds] = vds;

  // 11. Meyer gate capacitances and charges.
  double capgs = 0.0, capgd = 0.0, capgb = 0.0;
  if (charges) {
    GateCapacitances(model, m, bias, channel, geometry, s0 + x);
    const double vgs1 = s1[x + mosVgs];
    const double vgd1 = vgs1 - s1[x + mosVds];
    const double vgb1 = vgs1 - s1[x + mosVbs];
    if (mode & (MODETRANOP | MODEINITSMSIG)) {
      capgs = 2.0 * s0[x + mosCapgs] + cgso;
      capgd = 2.0 * s0[x + mosCapgd] + cgdo;
      capgb = 2.0 * s0[x + mosCapgb] + cgbo;
    } else {
      capgs = s0[x + mosCapgs] + s1[x + mosCapgs] + cgso;
      capgd = s0[x + mosCapgd] + s1[x + mosCapgd] + cgdo;
      capgb = s0[x + mosCapgb] + s1[x + mosCapgb] + cgbo;
    }
    if (mode & (MODEINITPRED | MODEINITTRAN)) {
      for (int32_t k : {mosQgs, mosQgd, mosQgb}) s0[x + k] = (1.0 + xfact) * s1[x + k] - xfact * s2[x + k];
    } else if (mode & MODETRAN) {
      s0[x + mosQgs] = (vgs - vgs1) * capgs + s1[x + mosQgs];
      s0[x + mosQgd] = (vgd - vgd1) * capgd + s1[x + mosQgd];
      s0[x + mosQgb] = (vgb - vgb1) * capgb + s1[x + mosQgb];
    } else {
      s0[x + mosQgs] = vgs * capgs;
      s0[x + mosQgd] = vgd * capgd;
      s0[x + mosQgb] = vgb * capgb;
    }
  }

  // 12. Companion model of the gate charges.
  double gcgs = 0.0, gcgd = 0.0, gcgb = 0.0, ceqgs = 0.0, ceqgd = 0.0, ceqgb = 0.0;
  if (!(mode & MODEINITTRAN) && (mode & MODETRAN)) {
    if (capgs == 0.0) s0[x + mosCqgs] = 0.0;
    if (capgd == 0.0) s0[x + mosCqgd] = 0.0;
    if (capgb == 0.0) s0[x + mosCqgb] = 0.0;
    if (int32_t code = IntegrateCharge(circuit, gcgs, ceqgs, x + mosQgs, capgs)) return code;
    if (int32_t code = IntegrateCharge(circuit, gcgd, ceqgd, x + mosQgd, capgd)) return code;
    if (int32_t code = IntegrateCharge(circuit, gcgb, ceqgb, x + mosQgb, capgb)) return code;
    const double ag0 = circuit->GetAg(0);
    ceqgs = ceqgs - gcgs * vgs + ag0 * s0[x + mosQgs];
    ceqgd = ceqgd - gcgd * vgd + ag0 * s0[x + mosQgd];
    ceqgb = ceqgb - gcgb * vgb + ag0 * s0[x + mosQgb];
  }

  // 13. Right-hand side.
  const double gm = m->gm, gds = m->gds, gmbs = m->gmbs, gbd = m->gbd, gbs = m->gbs;
  // The substrate current returns from the channel through the bulk.
  double ceqbs = type * (m->ibs - (gbs - gmin) * vbs);
  double ceqbd = type * (m->ibd - (gbd - gmin) * vbd);
  double xnrm, xrev, cdreq;
  if (m->deviceMode >= 0) {
    xnrm = 1.0;
    xrev = 0.0;
    cdreq = type * (cdrain - gds * vds - gm * vgs - gmbs * vbs);
    ceqbs -= type * channel.isub;
  } else {
    xnrm = 0.0;
    xrev = 1.0;
    cdreq = -type * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
    ceqbd -= type * channel.isub;
  }
  double* rhs = circuit->GetRhs();
  rhs[m->Gate()] -= type * (ceqgs + ceqgb + ceqgd);
  rhs[m->Bulk()] -= ceqbs + ceqbd - type * ceqgb;
  rhs[m->dnodeprime] += ceqbd - cdreq + type * ceqgd;
  rhs[m->snodeprime] += cdreq + ceqbs + type * ceqgs;

  // 14. Matrix.
  const double gdr = m->drainconductance, gsr = m->sourceconductance;
  const double dir = xnrm - xrev;
  m->DdPtr->Real += gdr;
  m->GgPtr->Real += gcgd + gcgs + gcgb;
  m->SsPtr->Real += gsr;
  m->BbPtr->Real += gbd + gbs + gcgb;
  m->DPdpPtr->Real += gdr + gds + gbd + xrev * (gm + gmbs) + gcgd;
  m->SPspPtr->Real += gsr + gds + gbs + xnrm * (gm + gmbs) + gcgs;
  m->DdpPtr->Real -= gdr;
  m->GbPtr->Real -= gcgb;
  m->GdpPtr->Real -= gcgd;
  m->GspPtr->Real -= gcgs;
  m->SspPtr->Real -= gsr;
  m->BgPtr->Real -= gcgb;
  m->BdpPtr->Real -= gbd;
  m->BspPtr->Real -= gbs;
  m->DPdPtr->Real -= gdr;
  m->DPgPtr->Real += dir * gm - gcgd;
  m->DPbPtr->Real += -gbd + dir * gmbs;
  m->DPspPtr->Real -= gds + xnrm * (gm + gmbs);
  m->SPgPtr->Real -= dir * gm + gcgs;
  m->SPsPtr->Real -= gsr;
  m->SPbPtr->Real -= gbs + dir * gmbs;
  m->SPdpPtr->Real -= gds + xrev * (gm + gmbs);
  return rcOk;
}
