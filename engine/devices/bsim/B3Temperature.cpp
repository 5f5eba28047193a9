// The temperature step: per model the junction and thermal quantities, per
// drawn geometry one record of binned, size- and temperature-adjusted
// parameters, checked as it is built.
#include <cmath>

#include "B3Tables.h"
#include "Device_BSIM3.h"
#include "ResultCodes.h"

using namespace devkit;

namespace {

// The permittivities are per metre while the doping densities are per cm³, hence the 1e6 factors
// beside nch further down.
constexpr double kKboQ = 8.617087e-05;
constexpr double kEpsOx = 3.453133e-11;
constexpr double kEpsSi = 1.03594e-10;
constexpr double kQ = 1.60219e-19;

// The model's quantities at the intrinsic level of tnom.
struct TNominal {
  double Vtm0, Eg0, ni;
};

// Returns the error code so that a caller can report and leave in one statement. The format needs
// two %s, the instance name first and the model name second.
int32_t Fatal(const char* format, const TBSIM3instance& here, const TBSIM3model& model) {
  B3ReportFatal(format, NameOf(&here), model.GetName());
  return rcBadParameter;
}

// Steps A to L for one geometry; 7 after a fatal message.
int32_t BuildRecord(TBSIM3model& model, TBSIM3instance& here, TBsim3SizeDependParam& p, const TNominal& nom, double T,
                    TAbstractCircuit* circuit) {
  // The order matters: effective sizes come first because binning divides by them, and binned
  // values next because the temperature and size formulas read them.
  const double L = p.length, W = p.width;
  const double TRatio = T / model.P(b3Tnom);
  double t0 = std::pow(L, model.P(b3Lln)), t1 = std::pow(W, model.P(b3Lwn));
  const double tmp1 = model.P(b3Ll) / t0 + model.P(b3Lw) / t1 + model.P(b3Lwl) / (t0 * t1);
  p.dl = model.P(b3Lint) + tmp1;
  p.dlc = model.P(b3Dlc) + tmp1;
  const double t2 = std::pow(L, model.P(b3Wln)), t3 = std::pow(W, model.P(b3Wwn));
  const double tmp2 = model.P(b3Wl) / t2 + model.P(b3Ww) / t3 + model.P(b3Wwl) / (t2 * t3);
  p.dw = model.P(b3Wint) + tmp2;
  p.dwc = model.P(b3Dwc) + tmp2;

  // The reduction applies at both ends, so L = 1e-6 with dl = 0.05e-6 leaves 0.9e-6. The tests
  // read !(x > 0) so that a NaN from the powers above is refused too.
  p.leff = L - 2 * p.dl;
  if (!(p.leff > 0)) return Fatal("BSIM3: mosfet %s, Model %s: Effective channel length <= 0", here, model);
  p.weff = W - 2 * p.dw;
  if (!(p.weff > 0)) return Fatal("BSIM3: mosfet %s, Model %s: Effective channel width <= 0", here, model);
  p.leffCV = L - 2 * p.dlc;
  if (!(p.leffCV > 0)) return Fatal("BSIM3: mosfet %s, Model %s: Effective channel length for C-V <= 0", here, model);
  p.weffCV = W - 2 * p.dwc;
  if (!(p.weffCV > 0)) return Fatal("BSIM3: mosfet %s, Model %s: Effective channel width for C-V <= 0", here, model);

  const bool micro = model.binunit == 1;
  // With binunit 1 the sizes count in micrometres: leff = 0.5e-6 gives invL = 2, where another
  // binunit gives 2e6.
  const double invL = (micro ? 1e-6 : 1.0) / p.leff, invW = (micro ? 1e-6 : 1.0) / p.weff;
  const double invLW = (micro ? 1e-12 : 1.0) / (p.leff * p.weff);
  // The ids of the width and cross terms sit 100 and 200 above the length term's id, so the
  // numbering of the model ids must keep that spacing.
  for (const TB3Binned& b : kB3Binned)
    p.*b.Field = model.P(b.Id) + model.P(b.LId) * invL + model.P(b.LId + 100) * invW + model.P(b.LId + 200) * invLW;

  p.abulkCVfactor = 1 + std::pow(p.clc / p.leff, p.cle);
  // Zero when T equals tnom, so the terms in dT vanish there.
  const double dT = TRatio - 1;
  p.ua += p.ua1 * dT;
  p.ub += p.ub1 * dT;
  p.uc += p.uc1 * dT;
  // A value above 1 is taken to be in cm²/Vs, so 670 becomes 0.067. This has to happen before
  // u0temp is formed.
  if (p.u0 > 1) p.u0 /= 1e4;  // given in cm²/Vs
  p.u0temp = p.u0 * std::pow(TRatio, p.ute);
  p.vsattemp = p.vsat - p.at * dT;
  // The width enters in micrometres, so at weff = 1e-6 the divisor is 1 whatever wr is.
  p.rds0 = (p.rdsw + p.prt * dT) / std::pow(p.weff * 1e6, p.wr);

  if (TBSIM3info::CheckModel(model, here, circuit))
    return Fatal("Fatal error(s) detected during BSIM3V3 parameter checking for %s in Model %s", here, model);

  p.cgdo = (model.P(b3Cgdo) + p.cf) * p.weffCV;
  p.cgso = (model.P(b3Cgso) + p.cf) * p.weffCV;
  p.cgbo = model.P(b3Cgbo) * p.leffCV;

  const double cox = model.cox, tox = model.P(b3Tox);
  // The inverse of the gamma1 formula further down: 3.021e22 is 1 / (5.753e-12)², so a given
  // gamma1 yields the nch that would produce it.
  if (!model.Given(b3Nch) && model.Given(b3Gamma1)) p.nch = 3.021e22 * (p.gamma1 * cox) * (p.gamma1 * cox);
  p.phi = 2 * nom.Vtm0 * std::log(p.nch / nom.ni);
  // A channel doping below the intrinsic level leaves no surface potential,
  // and every value after this one would be NaN.
  if (!(p.phi > 0))
    return Fatal("BSIM3: mosfet %s, Model %s: Surface potential phi <= 0 (nch below the intrinsic density)", here,
                 model);
  p.sqrtPhi = std::sqrt(p.phi);
  p.phis3 = p.sqrtPhi * p.phi;
  p.Xdep0 = std::sqrt(2 * kEpsSi / (kQ * p.nch * 1e6)) * p.sqrtPhi;
  p.litl = std::sqrt(3 * p.xj * tox);
  p.vbi = nom.Vtm0 * std::log(1e20 * p.nch / (nom.ni * nom.ni));
  p.cdep0 = std::sqrt(kQ * kEpsSi * p.nch * 1e6 / 2 / p.phi);

  // One of the pair is enough to choose this branch. The absent one then gets a fixed fallback
  // that replaces its binned value, and the doping-profile parameters only cause warnings.
  if (model.Given(b3K1) || model.Given(b3K2)) {
    if (!model.Given(b3K1)) {
      B3ListingWarning("Warning: k1 should be specified with k2.");
      p.k1 = 0.53;
    }
    if (!model.Given(b3K2)) {
      B3ListingWarning("Warning: k2 should be specified with k1.");
      p.k2 = -0.0186;
    }
    const struct {
      int32_t Id;
      const char* Text;
    } ignored[] = {
        {b3Nsub, "Warning: nsub is ignored because k1 or k2 is given."},
        {b3Xt, "Warning: xt is ignored because k1 or k2 is given."},
        {b3Vbx, "Warning: vbx is ignored because k1 or k2 is given."},
        {b3Vbm, "Warning: vbm is ignored because k1 or k2 is given."},
        {b3Gamma1, "Warning: gamma1 is ignored because k1 or k2 is given."},
        {b3Gamma2, "Warning: gamma2 is ignored because k1 or k2 is given."},
    };
    for (const auto& i : ignored)
      if (model.Given(i.Id)) B3ListingWarning(i.Text);
  } else {
    if (!model.Given(b3Vbx)) p.vbx = p.phi - 7.7348e-4 * p.nch * p.xt * p.xt;
    // Both biases end up zero or negative whichever sign was entered, which keeps phi - vbx and
    // phi - vbm at or above phi under the roots below.
    if (p.vbx > 0) p.vbx = -p.vbx;
    if (p.vbm > 0) p.vbm = -p.vbm;
    if (!model.Given(b3Gamma1)) p.gamma1 = 5.753e-12 * std::sqrt(p.nch) / cox;
    if (!model.Given(b3Gamma2)) p.gamma2 = 5.753e-12 * std::sqrt(p.nsub) / cox;
    const double d = p.gamma1 - p.gamma2;
    const double s1 = std::sqrt(p.phi - p.vbx) - p.sqrtPhi;
    const double s2 = std::sqrt(p.phi * (p.phi - p.vbm)) - p.phi;
    p.k2 = d * s1 / (2 * s2 + p.vbm);
    // Chosen so that k1 + 2 * k2 * sqrt(phi - vbm) equals gamma2; k2 must therefore be known
    // first.
    p.k1 = p.gamma2 - 2 * p.k2 * std::sqrt(p.phi - p.vbm);
  }
  if (p.k2 < 0) {
    // With k1 = 0.53, k2 = -0.0186 and phi = 0.8, t0 is about -14.2 and the bound about -182,
    // which the clamp to -30..-3 turns into -30.
    t0 = 0.5 * p.k1 / p.k2;
    p.vbsc = 0.9 * (p.phi - t0 * t0);
    if (p.vbsc > -3) p.vbsc = -3;
    else if (p.vbsc < -30) p.vbsc = -30;
  } else {
    p.vbsc = -30;
  }
  if (p.vbsc > p.vbm) p.vbsc = p.vbm;

  if (model.Given(b3Vth0)) {
    p.vfb = model.type * p.vth0 - p.phi - p.k1 * p.sqrtPhi;
  } else {
    // Without a given vth0 the flat-band voltage is fixed at -1 and the threshold follows from it,
    // the reverse of the branch above.
    p.vfb = -1;
    p.vth0 = model.type * (p.vfb + p.phi + p.k1 * p.sqrtPhi);
  }
  const double lt = std::sqrt(kEpsSi / kEpsOx * tox * p.Xdep0);
  // Falls towards zero as leff grows against lt, so long channels lose the short-channel terms.
  t0 = std::exp(-0.5 * p.dsub * p.leff / lt);
  p.theta0vb0 = t0 + 2 * t0 * t0;
  t0 = std::exp(-0.5 * p.drout * p.leff / lt);
  p.thetaRout = p.pdiblc1 * (t0 + 2 * t0 * t0) + p.pdiblc2;
  return rcOk;
}

int32_t ModelTemperature(TBSIM3model& model, TAbstractCircuit* circuit) {
  for (int32_t id : {b3Pb, b3Pbsw, b3Pbswg})
    if (model.P(id) < 0.1) model.Param(id).Install(0.1);
  // Emptied so that the search below cannot match a record built for an earlier temperature or
  // parameter set.
  model.sizeDependList = nullptr;
  const double T = circuit ? circuit->GetTemp() : kReferenceTemp;
  const double Tnom = model.P(b3Tnom);
  const double vt0 = kBoltzmann * kReferenceTemp / kCharge;
  // Uses the reference temperature and a fixed 1e-14 saturation current, so it follows neither T
  // nor js.
  model.vcrit = vt0 * std::log(vt0 / (std::sqrt(2.0) * 1e-14));
  model.factor1 = std::sqrt(kEpsSi / kEpsOx * model.P(b3Tox));
  TNominal nom;
  nom.Vtm0 = kKboQ * Tnom;
  nom.Eg0 = 1.16 - 7.02e-4 * Tnom * Tnom / (Tnom + 1108);
  nom.ni = 1.45e10 * (Tnom / 300.15) * std::sqrt(Tnom / 300.15) * std::exp(21.5565981 - nom.Eg0 / (2 * nom.Vtm0));
  model.vtm = kKboQ * T;
  const double Eg = 1.16 - 7.02e-4 * T * T / (T + 1108);
  double js = model.P(b3Js), jsw = model.P(b3Jsw);
  // At T equal to tnom the factor would be exactly 1, so the exponential is skipped.
  if (T != Tnom) {
    const double t1 =
        std::exp((nom.Eg0 / nom.Vtm0 - Eg / model.vtm + model.P(b3Xti) * std::log(T / Tnom)) / model.P(b3Nj));
    js *= t1;
    jsw *= t1;
  }
  model.jctTempSatCurDensity = js >= 0 ? js : 0;
  model.jctSidewallTempSatCurDensity = jsw >= 0 ? jsw : 0;

  const double rsh = model.P(b3Rsh);
  // A zero conductance stands for no series resistance and avoids dividing by zero.
  auto conductance = [](double r) { return r > 0 ? 1 / r : 0.0; };
  for (const auto& item : *model.GetInstances()) {
    auto* here = static_cast<TBSIM3instance*>(item.get());
    if (!here) continue;
    const double L = here->l.Real(), W = here->w.Real();
    // Instances with exactly equal drawn L and W share one record, so it is built and checked only
    // for the first of them.
    TBsim3SizeDependParam* p = model.sizeDependList;
    while (p && !(p->length == L && p->width == W)) p = p->next;
    if (!p) {
      p = model.AppendSizeRecord(L, W);
      // Set before the build because CheckModel receives the instance and not the record.
      here->sizeParams = p;
      if (int32_t code = BuildRecord(model, *here, *p, nom, T, circuit)) return code;
    }
    here->sizeParams = p;
    here->drainConductance = conductance(rsh * here->nrd.Real());
    here->sourceConductance = conductance(rsh * here->nrs.Real());
    here->cgso = p->cgso;
    here->cgdo = p->cgdo;
  }
  return rcOk;
}

}  // namespace

int32_t TBSIM3info::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  // A missing list counts as success; otherwise the first model that fails ends the step with its
  // code.
  if (!models) return rcOk;
  for (const auto& entry : *models)
    if (entry)
      if (int32_t code = ModelTemperature(*static_cast<TBSIM3model*>(entry.get()), circuit)) return code;
  return rcOk;
}
