// The load both short-channel types run around their device evaluation:
// the bias of the iteration with its limits, the bulk junctions at the
// fixed 27 °C thermal voltage, the orientation, the junction and intrinsic
// charges with their integration, and the companion model's stamps.
#include <cmath>

#include "BSIMCommon.h"
#include "DeviceKit.h"
#include "MOSCommon.h"
#include "ResultCodes.h"
#include "math/Limiting.h"

using namespace devkit;

namespace {

// With a junction area of zero the product with js vanishes. The floor keeps the saturation
// current above zero, so the logarithm in vcrit stays finite.
constexpr double kSaturationFloor = 1e-15;

// The junction current and conductance with gmin across it.
void BulkJunction(double v, double isat, double gmin, double& g, double& i) {
  // The reverse branch is a straight line through the origin with the slope of the exponential at
  // zero bias. Both branches give i = 0 and g = isat / kJunctionVt + gmin at v = 0, so current and
  // conductance have no step there.
  if (v <= 0.0) {
    g = isat / kJunctionVt + gmin;
    i = g * v;
  } else {
    const double e = std::exp(v / kJunctionVt);
    g = isat * e / kJunctionVt + gmin;
    i = isat * (e - 1.0) + gmin * v;
  }
}

// The depletion charge and capacitance of a bottom and a side junction.
void JunctionCharge(double v, double cz, double czsw, const TBSIMprocess& p, double& q, double& c) {
  // The power law is kept to reverse bias, where both arguments stay above 1 for positive pb and
  // pbsw. With pb = 0.8, mj = 0.5 and v = -2.4, arg is 4, sarg is 0.5 and the bottom capacitance
  // is half of cz.
  if (v < 0.0) {
    const double arg = 1.0 - v / p.pb, argsw = 1.0 - v / p.pbsw;
    const double sarg = std::exp(-p.mj * std::log(arg)), sargsw = std::exp(-p.mjsw * std::log(argsw));
    q = p.pb * cz * mos::GradedChargeFactor(arg, sarg, p.mj) +
        p.pbsw * czsw * mos::GradedChargeFactor(argsw, sargsw, p.mjsw);
    c = cz * sarg + czsw * sargsw;
  } else {
    // Forward bias continues with a capacitance linear in v, whose integral is this charge. That
    // avoids the pole at v = pb: with mj = 0.5 the bottom part there is 1.5·cz. At v = 0 both
    // branches give q = 0 and c = cz + czsw.
    q = v * (cz + czsw) + v * v * (cz * p.mj * 0.5 / p.pb + czsw * p.mjsw * 0.5 / p.pbsw);
    c = cz + czsw + v * (cz * p.mj / p.pb + czsw * p.mjsw / p.pbsw);
  }
}

// The offsets a predicted step copies from the last time point.
constexpr int32_t kPredictedCopies[] = {bsCd,   bsCbs,  bsCbd,  bsGm,   bsGds,  bsGmbs, bsGbd,  bsGbs, bsCggb,
                                        bsCbgb, bsCbsb, bsCgdb, bsCgsb, bsCbdb, bsCdgb, bsCddb, bsCdsb};

}  // namespace

int32_t TBSIMinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance<TBSIMinstance>(models, [&](TAbstractDeviceModel* model, TBSIMinstance* m) {
    return LoadInstance(static_cast<TBSIMmodel*>(model), m, circuit);
  });
}

// Voltages and currents are held with the channel polarity multiplied in, so a p-channel device
// runs through the same equations as an n-channel one. State 0 still holds the previous
// iteration's bias until step 11 overwrites it, and the limiters in step 2 depend on that.
int32_t TBSIMinfo::LoadInstance(TBSIMmodel* model, TBSIMinstance* m, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0) + m->GetStateIndex();
  double* s1 = circuit->GetState(1) + m->GetStateIndex();
  const double* s2 = circuit->GetState(2) + m->GetStateIndex();
  const double type = model->deviceType;
  const double gmin = circuit->GetGmin();
  const TBSIMprocess p = model->Process();

  // 1. Per-instance constants. The transient overlaps take the drawn width.
  const double w = m->w.Real(), leff = m->l.Real() - p.dl * 1e-6;
  // The process dl counts in units of 1e-6 against an l in plain units: l = 5e-6 with dl = 1 gives
  // leff = 4e-6.
  const double drainSat = std::fmax(m->ad.Real() * p.js, kSaturationFloor);
  const double sourceSat = std::fmax(m->as.Real() * p.js, kSaturationFloor);
  const double cgs = p.cgso * w, cgd = p.cgdo * w, cgb = p.cgbo * leff;
  // Only the junction limiter is handed this flag. The starting biases below bypass it and leave
  // the flag at 1, which asks for another iteration in step 10.
  int check = 1;

  // 2. The bias of this iteration.
  double vbs, vgs, vds;
  if (mode & MODEINITSMSIG) {
    vbs = s0[bsVbs];
    vgs = s0[bsVgs];
    vds = s0[bsVds];
  } else if (mode & MODEINITTRAN) {
    vbs = s1[bsVbs];
    vgs = s1[bsVgs];
    vds = s1[bsVds];
  } else if ((mode & MODEINITJCT) && !m->off) {
    vds = type * m->icvds.Real();
    vgs = type * m->icvgs.Real();
    vbs = type * m->icvbs.Real();
    // All-zero initial conditions are replaced by a start with a reverse-biased bulk and the gate
    // at the threshold value. A transient operating point with MODEUIC, and none of the four
    // listed modes, keeps the zeros as given.
    if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
        ((mode & (MODETRAN | MODEAC | MODEDCOP | MODEDCTRANCURVE)) || !(mode & MODEUIC))) {
      vbs = -1.0;
      vgs = type * m->ZeroBiasThreshold();
      vds = 0.0;
    }
  } else if ((mode & (MODEINITJCT | MODEINITFIX)) && m->off) {
    vbs = vgs = vds = 0.0;
  } else {
    if (mode & MODEINITPRED) {
      // Linear extrapolation through the last two time points. A step half as long as the previous
      // one gives xfact = 0.5, so values of 0.8 and then 1.0 predict 1.5·1.0 - 0.5·0.8 = 1.1.
      const double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
      auto predict = [&](int32_t k) {
        // State 0 takes the last point's value, not the prediction, so the limiters below measure
        // the predicted change from the last time point.
        s0[k] = s1[k];
        return (1.0 + xfact) * s1[k] - xfact * s2[k];
      };
      vbs = predict(bsVbs);
      vgs = predict(bsVgs);
      vds = predict(bsVds);
      s0[bsVbd] = s0[bsVbs] - s0[bsVds];
      for (int32_t k : kPredictedCopies) s0[k] = s1[k];
    } else {
      const double* old = circuit->GetRhsOld();
      const double vsp = old[m->sourcePrimeNode];
      vbs = type * (old[m->Bulk()] - vsp);
      vgs = type * (old[m->Gate()] - vsp);
      vds = type * (old[m->drainPrimeNode] - vsp);
    }
    double vbd = vbs - vds;
    double vgd = vgs - vds;
    const double vgdo = s0[bsVgs] - s0[bsVds];
    // The instance keeps von with the polarity multiplied in. A second multiplication by ±1 takes
    // it out again.
    const double von = type * m->von;
    // The previous iteration's orientation decides which gate voltage is limited. Here vgd is held
    // while vgs is limited, so vds must be rebuilt from the two before its own limit applies.
    if (s0[bsVds] >= 0.0) {
      vgs = LimitFetVoltage(vgs, s0[bsVgs], von);
      vds = vgs - vgd;
      vds = LimitVds(vds, s0[bsVds]);
    } else {
      // The mirror image for a reversed device: vgd is limited against its old value, and vds is
      // limited with its sign turned. Then vgs is rebuilt so that the three voltages agree.
      vgd = LimitFetVoltage(vgd, vgdo, von);
      vds = vgs - vgd;
      vds = -LimitVds(-vds, -s0[bsVds]);
      vgs = vgd + vds;
    }
    // The junction with the higher forward bias is the one limited. Since vbd = vbs - vds, that is
    // the source junction for vds ≥ 0 and the drain junction otherwise; the other follows from
    // vds. At the floor current of 1e-15, vcrit is about 0.79 V.
    if (vds >= 0.0) {
      const double vcrit = kJunctionVt * std::log(kJunctionVt / (std::sqrt(2.0) * sourceSat));
      vbs = LimitJunctionVoltage(vbs, s0[bsVbs], kJunctionVt, vcrit, check);
    } else {
      const double vcrit = kJunctionVt * std::log(kJunctionVt / (std::sqrt(2.0) * drainSat));
      vbd = LimitJunctionVoltage(vbd, s0[bsVbd], kJunctionVt, vcrit, check);
      vbs = vbd + vds;
    }
  }

  // 3./4. Derived voltages and the bulk junctions.
  const double vbd = vbs - vds, vgd = vgs - vds, vgb = vgs - vbs;
  double gbs, cbs, gbd, cbd;
  BulkJunction(vbs, sourceSat, gmin, gbs, cbs);
  BulkJunction(vbd, drainSat, gmin, gbd, cbd);

  // 5./6. Orientation and the device; in reverse mode the evaluation's
  // drain is the instance's source.
  m->mode = vds >= 0.0 ? 1 : -1;
  const bool normal = m->mode > 0;
  TBSIMdeviceOutputs dev;
  // Reversal measures every voltage from the drain. With vds = -2, vbs = -3 and vgs = 1 the
  // evaluation receives vds = 2, vbs = -1 and vgs = 3.
  if (normal) Evaluate(model, m, vds, vbs, vgs, circuit, dev);
  else Evaluate(model, m, -vds, vbd, vgd, circuit, dev);
  const TBSIMcapacitances caps = normal ? dev.caps : InstanceFrameOfReversed(dev.caps);
  m->von = type * dev.von;
  m->vdsat = type * dev.vdsat;
  // The channel current changes sign with the orientation, while the drain junction's current is
  // subtracted in both.
  const double cd = m->mode * dev.ids - cbd;

  // 9. Junction charges.
  const bool charges = NeedsCharges(mode);
  double capbs = 0.0, capbd = 0.0;
  if (charges) {
    const double ad = m->ad.Real(), as = m->as.Real(), pd = m->pd.Real(), ps = m->ps.Real();
    // The junction charges go straight into state 0, where step 12 reads them to complete the
    // drain and bulk charges.
    JunctionCharge(vbs, p.cj * as, p.cjsw * ps, p, s0[bsQbs], capbs);
    JunctionCharge(vbd, p.cj * ad, p.cjsw * pd, p, s0[bsQbd], capbd);
  }

  // 10. A bias the limiter left alone has not converged yet.
  if (check == 1 && !(m->off && (mode & MODEINITFIX))) MarkNonConvergence(circuit, m);

  // 11. The operating point.
  s0[bsVbs] = vbs;
  s0[bsVbd] = vbd;
  s0[bsVgs] = vgs;
  s0[bsVds] = vds;
  s0[bsCd] = cd;
  s0[bsCbs] = cbs;
  s0[bsCbd] = cbd;
  s0[bsGm] = dev.gm;
  s0[bsGds] = dev.gds;
  s0[bsGmbs] = dev.gmbs;
  s0[bsGbd] = gbd;
  s0[bsGbs] = gbs;
  auto storeCapacitances = [&] {
    s0[bsCggb] = caps.cggb;
    s0[bsCgdb] = caps.cgdb;
    s0[bsCgsb] = caps.cgsb;
    s0[bsCbgb] = caps.cbgb;
    s0[bsCbdb] = caps.cbdb;
    s0[bsCbsb] = caps.cbsb;
    s0[bsCdgb] = caps.cdgb;
    s0[bsCddb] = caps.cddb;
    s0[bsCdsb] = caps.cdsb;
    s0[bsCapbs] = capbs;
    s0[bsCapbd] = capbd;
  };
  storeCapacitances();

  // 12. The intrinsic charges and their companion model.
  TBSIMchargeConductances gc;
  double ceqqg = 0.0, ceqqb = 0.0, ceqqd = 0.0;
  if (charges) {
    const double ag0 = circuit->GetAg(0);
    TBSIMchargeInput in;
    in.cgdOverlap = cgd;
    in.cgsOverlap = cgs;
    in.cgbOverlap = cgb;
    in.capbd = capbd;
    in.capbs = capbs;
    // These stay in the evaluation's frame, unlike the overlaps, junction capacitances and
    // voltages. Exchanged therefore swaps those but leaves the caps alone, and the resulting
    // conductances are turned back afterwards.
    in.caps = dev.caps;
    in.vgd = vgd;
    in.vgs = vgs;
    in.vgb = vgb;
    double qgate = dev.qg, qbulk = dev.qb, qdrain = 0.0, qsource = 0.0;
    if (normal) {
      qdrain = dev.qd;
      B1ChargeConductances(ag0, in, gc, qgate, qbulk, qdrain, qsource);
    } else {
      qsource = dev.qd;
      B1ChargeConductances(ag0, Exchanged(in), gc, qgate, qbulk, qsource, qdrain);
      gc = Exchanged(gc);
    }
    s0[bsQg] = qgate;
    // Each junction charge is added to the bulk and taken from its diffusion. The source charge is
    // not stored, as it is the negative sum of the other three.
    s0[bsQd] = qdrain - s0[bsQbd];
    s0[bsQb] = qbulk + s0[bsQbd] + s0[bsQbs];
    if ((mode & MODETRANOP) && (mode & MODEUIC) && !(mode & (MODETRAN | MODEAC))) {
      // A transient operating point with initial conditions: charges only.
      gc = {};
    } else if (mode & MODEINITSMSIG) {
      // The small-signal stamps read these; nothing is stamped now.
      storeCapacitances();
      return rcOk;
    } else {
      // At the first time point the previous charges are set equal to the present ones before
      // integrating, so that the start itself shows no change of charge.
      if (mode & MODEINITTRAN)
        for (int32_t k : {bsQb, bsQg, bsQd}) s1[k] = s0[k];
      for (int32_t k : {bsQb, bsQg, bsQd}) {
        double geq = 0.0, ceq = 0.0;
        // geq and ceq are dropped: the conductances already carry ag0, and the charge currents are
        // read from state 0 below.
        if (int32_t code = circuit->Integrate(geq, ceq, m->GetStateIndex() + k, 0.0)) return code;
      }
      // The current at this bias minus its linear part. The drain and source terms are added
      // because vbd and vbs are the negatives of the voltages against the bulk.
      ceqqg = s0[bsCqg] - gc.gcggb * vgb + gc.gcgdb * vbd + gc.gcgsb * vbs;
      ceqqb = s0[bsCqb] - gc.gcbgb * vgb + gc.gcbdb * vbd + gc.gcbsb * vbs;
      ceqqd = s0[bsCqd] - gc.gcdgb * vgb + gc.gcddb * vbd + gc.gcdsb * vbs;
      if (mode & MODEINITTRAN)
        for (int32_t k : {bsCqb, bsCqg, bsCqd}) s1[k] = s0[k];
    }
  }

  // 14. Right-hand side.
  const double gm = dev.gm, gds = dev.gds, gmbs = dev.gmbs;
  const double ceqbs = type * (cbs - (gbs - gmin) * vbs);
  const double ceqbd = type * (cbd - (gbd - gmin) * vbd);
  // Only the currents need the polarity. In a conductance it would enter twice, and its square is
  // 1.
  ceqqg *= type;
  ceqqb *= type;
  ceqqd *= type;
  // The reverse form is the same linearisation written at the voltages handed to the evaluation,
  // -vds, vgd and vbd, which is why the gds term changes sign.
  const double cdreq = normal ? type * (dev.ids - gds * vds - gm * vgs - gmbs * vbs)
                              : -type * (dev.ids + gds * vds - gm * vgd - gmbs * vbd);
  double* rhs = circuit->GetRhs();
  rhs[m->Gate()] -= ceqqg;
  rhs[m->Bulk()] -= ceqbs + ceqbd + ceqqb;
  rhs[m->drainPrimeNode] += ceqbd - cdreq - ceqqd;
  // The source takes the opposite of the other three contributions, so the four sum to zero.
  rhs[m->sourcePrimeNode] += cdreq + ceqbs + ceqqg + ceqqb + ceqqd;

  // 15. Matrix.
  TBSIMconductances g;
  g.gdpr = m->drainConductance;
  g.gspr = m->sourceConductance;
  g.gm = gm;
  g.gds = gds;
  g.gmbs = gmbs;
  g.gbd = gbd;
  g.gbs = gbs;
  g.normal = normal;
  double entry[beElementCount], chargeEntry[beElementCount];
  ConductiveEntries(g, entry);
  CapacitiveEntries(gc, chargeEntry);
  for (int32_t k = 0; k < beElementCount; ++k) entry[k] += chargeEntry[k];
  m->Elements.AddReal(entry);
  return rcOk;
}
