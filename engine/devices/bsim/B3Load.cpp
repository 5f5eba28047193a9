// The third type's load frame: the bias of each initialisation mode with
// prediction and limiting, the bulk junctions with their linear
// continuation, the orientation, the drain-current core, the convergence
// count, the state entries and the stamps of the linearised device.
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

struct TJunction {
  double g = 0, i = 0;
};

// One bulk junction, continued linearly from its value at 0.5 V.
TJunction BulkJunction(double v, double area, double perimeter, const TBSIM3model& model, double gmin) {
  double isat = area * model.jctTempSatCurDensity + perimeter * model.jctSidewallTempSatCurDensity;
  if (area <= 0 && perimeter <= 0) isat = 1e-14;
  if (isat <= 0) return {gmin, gmin * v};
  const double nvtm = model.vtm * model.P(b3Nj);
  if (v < 0.5) {
    const double e = std::exp(v / nvtm);
    return {isat * e / nvtm + gmin, isat * (e - 1.0) + gmin * v};
  }
  const double e = std::exp(0.5 / nvtm);
  const double t0 = isat * e / nvtm;
  return {t0 + gmin, isat * (e - 1.0) + t0 * (v - 0.5) + gmin * v};
}

struct TBias {
  double vbs = 0, vgs = 0, vds = 0, qdef = 0;
  bool limit = true;
};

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
    if (b.vds == 0 && b.vgs == 0 && b.vbs == 0 &&
        ((mode & (MODETRAN | MODEAC | MODEDCOP | MODEDCTRANCURVE)) || !(mode & MODEUIC)))
      b = {0, m.sizeParams->vth0 + 0.1, 0.1, 0, false};
  } else if ((mode & (MODEINITJCT | MODEINITFIX)) && m.off) {
    b = {0, 0, 0, 0, false};
  } else if (mode & MODEINITPRED) {
    const double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
    auto predict = [&](int32_t k) {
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

}  // namespace

int32_t TBSIM3info::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  // Without its charges a transient would run as a chain of DC solutions:
  // refused until they are built.
  if (circuit->GetMode() & MODETRAN) {
    bool any = false;
    ForEachInstance<TBSIM3instance>(models, [&](TAbstractDeviceModel*, TBSIM3instance*) {
      any = true;
      return 1;
    });
    if (any) {
      SetPendingError("BSIM3", "The BSIM3 charges are not part of this build");
      return rcPendingMessage;
    }
  }
  return ForEachInstance<TBSIM3instance>(models, [&](TAbstractDeviceModel* md, TBSIM3instance* m) -> int32_t {
    const TBSIM3model& model = *static_cast<TBSIM3model*>(md);
    const uint32_t mode = circuit->GetMode();
    double* s0 = circuit->GetState(0) + m->GetStateIndex();
    double* s1 = circuit->GetState(1) + m->GetStateIndex();
    const double* s2 = circuit->GetState(2) + m->GetStateIndex();
    const double type = model.type, gmin = circuit->GetGmin();
    int check = 1;

    // 2./3. The bias, limited unless it came from a state or the start values.
    TBias bias = IterationBias(model, *m, circuit, s0, s1, s2);
    double vbs = bias.vbs, vgs = bias.vgs, vds = bias.vds;
    if (bias.limit) {
      double vbd = vbs - vds, vgd = vgs - vds;
      const double vgdo = s0[b3sVgs] - s0[b3sVds], von = m->vth;
      if (s0[b3sVds] >= 0) {
        vgs = LimitFetVoltage(vgs, s0[b3sVgs], von);
        vds = LimitVds(vgs - vgd, s0[b3sVds]);
      } else {
        vgd = LimitFetVoltage(vgd, vgdo, von);
        vds = -LimitVds(-(vgs - vgd), -s0[b3sVds]);
        vgs = vgd + vds;
      }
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
    const TB3CurrentCore core = normal ? B3DrainCurrent(model, *m, circuit->GetTemp(), vds, vgs, vbs)
                                       : B3DrainCurrent(model, *m, circuit->GetTemp(), -vds, vgd, vbd);
    m->id = m->mode * core.ids - m->cbd;

    // 8.-13. Charges: not evaluated by this load yet.
    m->cggb = m->cgdb = m->cgsb = m->cbgb = m->cbdb = m->cbsb = m->cdgb = m->cddb = m->cdsb = 0;
    m->capbd = m->capbs = m->cqgb = m->cqdb = m->cqsb = m->cqbb = 0;
    m->gtg = m->gtd = m->gts = m->gtb = 0;
    const TBsim3SizeDependParam& p = *m->sizeParams;
    m->gtau = m->nqsmod ? 16.0 * p.u0temp * model.vtm / (p.leff * p.leff) : 0.0;
    const double drainPart = normal ? 0.4 : 0.6, sourcePart = 1.0 - drainPart;

    // 11. A bias the limiter left alone has not converged yet.
    if ((!m->off || !(mode & MODEINITFIX)) && check == 1) MarkNonConvergence(circuit, m);
    s0[b3sVbs] = vbs;
    s0[b3sVbd] = vbd;
    s0[b3sVgs] = vgs;
    s0[b3sVds] = vds;
    if (m->nqsmod) s0[b3sQcdump] = bias.qdef;
    if (mode & MODEINITSMSIG) return rcOk;

    // 14. Right-hand side and matrix.
    double Gm, Gmbs, FwdSum, RevSum, cdreq, ceqbs, ceqbd;
    double gbspsp = 0, gbspg = 0, gbspb = 0, gbspdp = 0, gbbdp, gbbsp, gbdpdp = 0, gbdpg = 0, gbdpb = 0, gbdpsp = 0;
    const double gbsum = m->gbds + m->gbgs + m->gbbs;
    if (normal) {
      Gm = m->gm;
      Gmbs = m->gmbs;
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
      ceqbs = -ceqbs - junctionS;
      ceqbd = -ceqbd - junctionD;
    }
    (void)vgb;
    double* rhs = circuit->GetRhs();
    rhs[m->Bulk()] -= ceqbs + ceqbd;
    rhs[m->drainPrimeNode] += ceqbd - cdreq;
    rhs[m->sourcePrimeNode] += cdreq + ceqbs;

    const double gdpr = m->drainConductance, gspr = m->sourceConductance, gds = m->gds, gtau = m->gtau;
    const double entry[b3eElementCount] = {
        gdpr,
        0,
        gspr,
        m->gbd + m->gbs - m->gbbs,
        gdpr + gds + m->gbd + RevSum + gbdpdp,
        gspr + gds + m->gbs + FwdSum + gbspsp,
        -gdpr,
        0,
        0,
        0,
        -gspr,
        -m->gbd + gbbdp,
        -m->gbs + gbbsp,
        -(gds + FwdSum - gbdpsp),
        -gdpr,
        -m->gbgs,
        Gm + gbdpg,
        -Gm + gbspg,
        -gspr,
        -(m->gbd - Gmbs - gbdpb),
        -(m->gbs + Gmbs - gbspb),
        -(gds + RevSum - gbspdp),
        gtau,
        0,
        0,
        0,
        0,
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
