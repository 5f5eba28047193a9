// The EKV temperature step: the model values derived from the process
// parameters, the temperature-scaled instance values, and the geometry rules
// of acm for the junctions and the series resistances.
#include <cmath>

#include "Device_EKV.h"
#include "TFrontEndOps.h"

using namespace devkit;

namespace {

// Silicon band gap in eV with t in kelvin: 1.16 - 0.045, about 1.115, at 300 K.
double EnergyGap(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }
double ThermalVoltage(double t) { return t * kKoverQ; }

// The effective heavily doped diffusion length.
double HdifEff(const TEKVmodel* model) { return model->hdif.Real() * model->wmlt.Real() * model->scalm.Real(); }

// geo other than 0 and 2 shares the diffusion with a neighbour.
bool SharedGeometry(const TEKVmodel* model) { return model->geo != 0 && model->geo != 2; }

// Weff already contains the multiplier m, so terms divided by weff must not be divided by mult
// again; contact and counted squares belong to a single device and are.
double SeriesResistance(TEKVinstance* m, TAbstractCircuit* circuit, double contact, bool squaresGiven, double squares,
                        double ohmic) {
  EkvResistanceTemperature(m, circuit);
  const TEKVmodel* model = m->Ekv();
  const double mult = m->m.Real(), weff = m->Weff(), scalm = model->scalm.Real();
  const double diffusion = model->ld.Real() * scalm + model->ldif.Real() * scalm;
  switch (model->acm) {
    case 1:
      if (model->update.Real() != 0.0)
        return model->ldif.Real() != 0.0 ? 0.0 : (contact + ohmic + squares * m->trsh) / mult;
      return (contact + squares * m->trsh) / mult + ohmic * diffusion / weff;
    case 2:
    case 3: {
      const double rl = ohmic * diffusion;
      // Without a given number of squares the diffusion counts as hdif / weff squares: 1 um over
      // 10 um with a sheet resistance of 50 ohms adds 5 ohms.
      if (!squaresGiven) return weff == 0.0 ? 0.0 : (rl + m->trsh * HdifEff(model)) / weff + contact / mult;
      return (contact + squares * m->trsh) / mult + rl / weff;
    }
    default:
      // A positive sheet term replaces rd or rs instead of adding to it: 2 squares of 25 ohms give
      // 50 ohms whatever the ohmic value is.
      if (squares * m->trsh > 0.0) return (squares * m->trsh + contact) / mult;
      return (ohmic + contact) / mult;
  }
}

}  // namespace

// The ld and dl defaults go into the model, so they are shared by its instances, and dl also
// enters Leff. Lateral diffusion shortens the channel at both ends, hence dl = -2 ld: xj = 0.2 um
// alone gives ld = 0.15 um and dl = -0.3 um.
void EkvResistanceTemperature(TEKVinstance* m, TAbstractCircuit* circuit) {
  TEKVmodel* model = m->Ekv();
  if (model->xj.Given && !model->ld.Given && !model->dl.Given) {
    model->ld.Install(0.75 * model->xj.Real());
    model->dl.Install(-2.0 * model->ld.Real());
  }
  if (model->dl.Given && !model->ld.Given) model->ld.Install(-model->dl.Real() / 2.0);
  if (!model->dl.Given && model->ld.Given) model->dl.Install(-2.0 * model->ld.Real());
  if (!m->temp.Given) m->temp.Install(circuit->GetTemp());
  const double tnom = model->tnom.Real();
  // The temperature change is relative to tnom, so tr1 and tr2 are not per kelvin: from 300 K to
  // 330 K u is 0.1, and tr1 = 0.5 raises the resistances by 5 percent.
  const double u = (m->temp.Real() - tnom) / tnom;
  const double f = 1.0 + model->tr1.Real() * u + model->tr2.Real() * u * u;
  m->trs = model->rs.Real() * f;
  m->trd = model->rd.Real() * f;
  m->trsh = model->rsh.Real() * f;
  m->trsc = model->rsc.Real() * f;
  m->trdc = model->rdc.Real() * f;
}

double EkvDrainResistance(TEKVinstance* m, TAbstractCircuit* circuit) {
  // This must come first, because trdc and trd are passed by value and are read before the body of
  // SeriesResistance runs.
  EkvResistanceTemperature(m, circuit);
  return SeriesResistance(m, circuit, m->trdc, m->nrd.Given, m->nrd.Real(), m->trd);
}

double EkvSourceResistance(TEKVinstance* m, TAbstractCircuit* circuit) {
  EkvResistanceTemperature(m, circuit);
  return SeriesResistance(m, circuit, m->trsc, m->nrs.Given, m->nrs.Real(), m->trs);
}

// Scales area and perimeter by the acm rule and adds the bottom and sidewall currents. With weff =
// 10 um and hdif = 1 um, acm 2 defaults to 2e-11 m2 and 24 um; acm 3 leaves out the gate edge,
// giving 14 um, or 1e-11 m2 and 2 um when the diffusion is shared.
double EkvJunctionSatCurrent(const TEKVinstance* m, bool areaGiven, double area, bool perimeterGiven,
                             double perimeter) {
  const TEKVmodel* model = m->Ekv();
  const double mult = m->m.Real(), wmlt = model->wmlt.Real(), weff = m->Weff(), hdif = HdifEff(model);
  const double givenArea = area * mult * wmlt * wmlt, givenPerimeter = perimeter * mult * wmlt;
  double ae = givenArea, pe = givenPerimeter;
  switch (model->acm) {
    case 1:
      ae = wmlt * weff;
      pe = weff;
      break;
    case 2:
      ae = areaGiven ? givenArea : 2.0 * hdif * weff;
      pe = perimeterGiven ? givenPerimeter : 4.0 * hdif + 2.0 * weff;
      break;
    case 3:
      ae = areaGiven ? givenArea : SharedGeometry(model) ? hdif * weff : 2.0 * hdif * weff;
      pe = perimeterGiven ? givenPerimeter : SharedGeometry(model) ? 2.0 * hdif : weff + 4.0 * hdif;
      break;
    default: break;
  }
  const double scalm = model->scalm.Real();
  double is = m->tempSatCurrentDensity * ae / (scalm * scalm) + m->tjsw * pe / scalm;
  // With no usable density current the total is takes over, once per parallel device; the negated
  // test also catches NaN.
  if (!(is > 0.0)) is = m->tempSatCurrent * mult;
  return std::fmax(is, 1e-15);
}

// The edge along the gate takes cjgate, the rest of the perimeter cjsw. A given cjgate is used
// without temperature scaling, while its cjsw fallback is already scaled.
double EkvSidewallCapacitance(const TEKVinstance* m, bool perimeterGiven, double perimeter) {
  const TEKVmodel* model = m->Ekv();
  const double scalm = model->scalm.Real(), weff = m->Weff(), hdif = HdifEff(model);
  const double cs = m->tempCjsw / scalm;
  const double cg = (model->cjgate.Given ? model->cjgate.Real() : m->tempCjsw) / scalm;
  const double givenPerimeter = perimeter * m->m.Real() * model->wmlt.Real();
  switch (model->acm) {
    case 1: return cs * weff;
    case 2: {
      const double pe = perimeterGiven ? givenPerimeter : 4.0 * hdif + 2.0 * weff;
      // Here the perimeter includes the gate edge: 24 um around a 10 um wide device counts 14 um
      // at cs and 10 um at cg. A perimeter shorter than weff is taken as gate edge entirely.
      return weff <= pe ? cs * (pe - weff) + weff * cg : pe * cg;
    }
    case 3: {
      const double pe = perimeterGiven ? givenPerimeter : SharedGeometry(model) ? 2.0 * hdif : 4.0 * hdif + weff;
      // Under acm 3 the perimeter excludes the gate edge, so that edge is added in full.
      return cs * pe + weff * cg;
    }
    default: return cs * givenPerimeter;
  }
}

int32_t TPSpiceEKVinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    auto* model = static_cast<TEKVmodel*>(entry.get());
    if (!model) continue;
    ModelTemperature(model, circuit);
    model->HoldLoadValues();
    for (const auto& item : *model->GetInstances())
      if (auto* m = static_cast<TEKVinstance*>(item.get())) {
        // The first failing instance ends the whole step, leaving later instances and models
        // without an update. Held values are taken only after success, since EkvHoldValues copies
        // the scaled parameters as it finds them.
        if (int32_t code = InstanceTemperature(model, m, circuit)) return code;
        HoldInstanceValues(model, m);
      }
  }
  return rcOk;
}

// Fills in missing electrical parameters from the process ones. The order matters: gamma needs
// cox, vto needs gamma and phi, kp needs cox, and ucrit needs kp.
void TPSpiceEKVinfo::ModelTemperature(TEKVmodel* model, TAbstractCircuit* circuit) {
  if (!model->tnom.Given) model->tnom.Install(circuit->GetNomTemp());
  const double tnom = model->tnom.Real();
  model->tnomK = tnom;
  model->vtnom = ThermalVoltage(tnom);
  model->egfet1 = EnergyGap(tnom);
  if (!model->cox.Given && model->tox.Real() > 0.0) model->cox.Install(3.4531438e-11 / model->tox.Real());
  const double cox = model->cox.Real(), nsub = model->nsub.Real();
  // The factor 1e6 turns nsub from per cm3 into per m3. For nsub = 1e17 and cox = 3.45e-3 F/m2
  // gamma is about 0.53.
  if (!model->gamma.Given && nsub > 0.0) model->gamma.Install(std::sqrt(nsub * 3.319559208348504e-29 * 1e6) / cox);
  if (!model->phi.Given && nsub > 0.0) {
    const double vtref = ThermalVoltage(kReferenceTemp);
    const double ni = 1.45e16 * (tnom / kReferenceTemp) *
                      std::exp(EnergyGap(kReferenceTemp) / (2.0 * vtref) - model->egfet1 / (2.0 * model->vtnom));
    // Twice the Fermi potential, about 0.81 V for nsub = 1e17 near 300 K. The floor keeps light
    // doping from giving a tiny or negative phi, whose square root is taken below.
    model->phi.Install(std::fmax(2.0 * model->vtnom * std::log(nsub * 1e6 / ni), 0.1));
  }
  if (!model->vto.Given && model->vfb.Given) {
    const double phi = model->phi.Real();
    model->vto.Install(phi + model->vfb.Real() + model->gamma.Real() * std::sqrt(phi));
  }
  const double uo = model->u0.Real();
  // The factor 1e-4 turns uo from cm2/Vs into m2/Vs: 500 with cox = 3.45e-3 gives about 1.7e-4
  // A/V2.
  if (!model->kp.Given && uo > 0.0) model->kp.Install(uo * 1e-4 * cox);
  if (!model->ucrit.Given && model->vmax.Real() > 0.0 && uo > 0.0)
    model->ucrit.Install(model->vmax.Real() * cox / model->kp.Real());
  // theta alone selects the theta mobility model.
  if (!model->e0.Given && model->theta.Given) model->e0.Install(0.0);
  if (!(model->tnom.Real() > 0.0)) model->tnom.Install(0.1);
  if (model->pb.Real() < 0.1) model->pb.Install(0.1);
  if (model->pbsw.Real() < 0.1) model->pbsw.Install(0.1);
}

// Scales the model values to the instance temperature, then builds the junction and series
// elements from them. Sizes are checked before anything is scaled, so a rejected instance keeps
// its earlier scaled values.
int32_t TPSpiceEKVinfo::InstanceTemperature(TEKVmodel* model, TEKVinstance* m, TAbstractCircuit* circuit) {
  const double tnom = model->tnomK, egNom = model->egfet1, vtNom = model->vtnom;
  if (!m->ad.Given) m->ad.Install(circuit->GetDefaultMosAD());
  if (!m->l.Given) m->l.Install(circuit->GetDefaultMosL());
  if (!m->as.Given) m->as.Install(circuit->GetDefaultMosAS());
  if (!m->w.Given) m->w.Install(circuit->GetDefaultMosW());
  const double scalm = model->scalm.Real();
  // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
  const bool shortChannel = !(m->l.Real() + model->dl.Real() * scalm > 0.0);
  const bool narrowChannel = !(m->w.Real() + model->dw.Real() * scalm > 0.0);
  if (shortChannel) mos::ReportWithName(ErrWarning, "%s: effective channel length less than zero", model->GetName());
  if (narrowChannel) mos::ReportWithName(ErrWarning, "%s: effective channel width less than zero", model->GetName());
  // Every later step divides by the effective sizes.
  if (shortChannel || narrowChannel) return rcBadParameter;

  if (!m->temp.Given) m->temp.Install(circuit->GetTemp());
  if (m->temp.Real() <= 0.1) m->temp.Install(0.1);
  const double t = m->temp.Real();
  const double r = t / tnom, dt = t - tnom, vt = ThermalVoltage(t);
  const double egT = EnergyGap(t);
  // The shift shared by phi, pb and pbsw; it is 0 at tnom. From 300 K to 330 K it is about -0.128
  // V, so a phi of 0.7 becomes 0.77 - 0.128 = 0.642.
  const double deg = egT - 3.0 * vt * std::log(r) - r * egNom;
  const double type = model->deviceType;
  // The type sign shrinks the threshold's magnitude for both polarities: with tcv = 1e-3 and a
  // rise of 50 K, 0.5 becomes 0.45 and -0.5 becomes -0.45.
  m->tempVto = model->vto.Real() - type * model->tcv.Real() * dt;
  m->tkp = model->kp.Real() * std::pow(r, model->bex.Real());
  m->tucrit = model->ucrit.Real() * std::pow(r, model->ucex.Real());
  m->tempPhi = model->phi.Real() * r + deg;
  const double pb = model->pb.Real();
  m->tempBulkPotential = pb * r + deg;
  m->tpbsw = model->pbsw.Real() * r + deg;
  m->tibb = model->ibb.Real() * (1.0 + model->ibbt.Real() * dt);
  // Equals 1 at tnom; from 300 K to 330 K with xti = 3 it is about 90.
  const double sat = std::exp(egNom / vtNom - egT / vt) * std::pow(r, model->xti.Real());
  m->tempSatCurrent = model->is.Real() * sat;
  m->tempSatCurrentDensity = model->js.Real() * sat;
  m->tjsw = model->jsw.Real() * sat;
  // The sidewall follows the bottom potential too.
  const double g = 1.0 + 4e-4 * dt - m->tempBulkPotential / pb;
  const double mj = model->mj.Real(), mjsw = model->mjsw.Real();
  m->tempCbd = model->cbd.Real() * (1.0 + mj * g);
  m->tempCbs = model->cbs.Real() * (1.0 + mj * g);
  m->tempCj = model->cj.Real() * (1.0 + mj * g);
  m->tempCjsw = model->cjsw.Real() * (1.0 + mjsw * g);
  const double u = dt / tnom;
  // EkvResistanceTemperature repeats this formula and overwrites the same five fields when the
  // resistances are computed below, so both places must change together.
  const double f = 1.0 + model->tr1.Real() * u + model->tr2.Real() * u * u;
  m->trs = model->rs.Real() * f;
  m->trd = model->rd.Real() * f;
  m->trsh = model->rsh.Real() * f;
  m->trsc = model->rsc.Real() * f;
  m->trdc = model->rdc.Real() * f;
  m->taf = model->af.Real() * m->tempBulkPotential / pb;

  const double ad = m->ad.Real(), as = m->as.Real(), tjs = m->tempSatCurrentDensity;
  // Both areas must be nonzero, as a zero product would make the logarithm infinite; one zero area
  // sends both junctions to the total current. At 300 K a current of 1e-14 A gives about 0.73 V.
  if (tjs != 0.0 && ad != 0.0 && as != 0.0) {
    m->drainvcrit = vt * std::log(vt / (std::sqrt(2.0) * tjs * ad));
    m->sourcevcrit = vt * std::log(vt / (std::sqrt(2.0) * tjs * as));
  } else {
    m->drainvcrit = m->sourcevcrit = vt * std::log(vt / (std::sqrt(2.0) * m->tempSatCurrent));
  }

  // A given total capacitance wins over cj times area.
  m->cbd0 = model->cbd.Given ? m->tempCbd : model->cj.Given ? m->tempCj * ad : 0.0;
  m->cbs0 = model->cbs.Given ? m->tempCbs : model->cj.Given ? m->tempCj * as : 0.0;
  m->cbdsw0 = EkvSidewallCapacitance(m, m->pd.Given, m->pd.Real());
  m->cbssw0 = EkvSidewallCapacitance(m, m->ps.Given, m->ps.Real());
  // The depletion formula diverges at the junction potential, so fc must stay below 1; the change
  // is made in the shared model.
  if (model->fc.Real() >= 1.0) model->fc.Install(0.99);
  const double fc = model->fc.Real();
  m->tempDepletionCap = fc * m->tempBulkPotential;
  mos::JunctionCoefficients(m->cbd0, m->cbdsw0, mj, mjsw, fc, m->tempBulkPotential, m->tempDepletionCap, m->drainCapF2,
                            m->drainCapF3, m->drainCapF4);
  mos::JunctionCoefficients(m->cbs0, m->cbssw0, mj, mjsw, fc, m->tempBulkPotential, m->tempDepletionCap, m->sourceCapF2,
                            m->sourceCapF3, m->sourceCapF4);

  const double rd = EkvDrainResistance(m, circuit), rs = EkvSourceResistance(m, circuit);
  // A conductance of 0 stands for no series resistance, not for an open terminal.
  m->drainconductance = rd != 0.0 ? 1.0 / rd : 0.0;
  m->sourceconductance = rs != 0.0 ? 1.0 / rs : 0.0;
  return rcOk;
}
