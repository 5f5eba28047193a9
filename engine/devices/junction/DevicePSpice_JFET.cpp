/*
 * Scales a junction FET's parameters to temperature and evaluates its gate currents and charges
 * from them. Temperature stores the scaled values on each instance and the corner coefficients f2
 * and f3 on the model; the threshold, beta, current and charge hooks read them, so it must run
 * before those. Both gate junctions share one set of formulas, applied once to vgs and once to
 * vgd. Parameter ids the base model refuses are held in PSpiceValues.
 */
#include "DevicePSpice_JFET.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "ResultCodes.h"

using namespace devkit;

namespace {
const uint32_t kPSpiceJFETRealRow = ptReal | ptAsk | ptSet;

const TParameterDescriptor kAddedModelParams[] = {
    {"alpha", pjfetAlpha, kPSpiceJFETRealRow, "ionization coefficient"},
    {"betatce", pjfetBetatce, kPSpiceJFETRealRow, "BETA exponential temperature coefficient"},
    {"isr", pjfetIsr, kPSpiceJFETRealRow, "gate p-n recombination current parameter"},
    {"m", pjfetM, kPSpiceJFETRealRow, "gate p-n grading coefficient"},
    {"n", pjfetN, kPSpiceJFETRealRow, "gate p-n emission coefficient"},
    {"nr", pjfetNr, kPSpiceJFETRealRow, "emission coefficient for isr"},
    {"vk", pjfetVk, kPSpiceJFETRealRow, "ionization knee voltage"},
    {"vtotc", pjfetVtotc, kPSpiceJFETRealRow, "VTO temperature coefficient"},
    {"xti", pjfetXti, kPSpiceJFETRealRow, "IS temperature coefficient"},
};

// Entry i belongs to id pjfetAlpha + i, so the order must follow the ids. ALPHA and ISR at 0 leave
// impact ionisation and recombination out.
const double kAddedDefaults[] = {0, 0, 0, 0.5, 1, 2, 0, 0, 3};

// The JFET's rows, then the added ones, built once from the JFET's table.
const std::vector<TParameterDescriptor>& ModelTable(const TParameterDescriptor* base, int32_t count) {
  static const std::vector<TParameterDescriptor> table = [&] {
    std::vector<TParameterDescriptor> rows(base, base + count);
    rows.insert(rows.end(), std::begin(kAddedModelParams), std::end(kAddedModelParams));
    return rows;
  }();
  return table;
}

// The cast is unchecked, so the object must be of this type; null stays null, which Temperature's
// skip test relies on.
TPSpiceJFETmodel* PModel(TAbstractDeviceModel* model) { return static_cast<TPSpiceJFETmodel*>(model); }
TPSpiceJFETinstance* PInstance(TAbstractDeviceInstance* instance) {
  return static_cast<TPSpiceJFETinstance*>(instance);
}

// The band gap of silicon in eV, t in kelvin: at 300 it is 1.16 - 63.18 / 1408, about 1.115.
double PSpiceJFETEnergy(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }

// The depletion charge cz·VJ/(1 - m)·(1 - (1 - v/VJ)^(1 - m)) and its limit
// -cz·VJ·ln(1 - v/VJ) at m = 1.
double DepletionCharge(double v, double cz, double vj, double m) {
  // v must stay below vj, or the logarithm and the fractional power have no real value; callers
  // pass at most fc * vj. For m = 0.5 and v = -3 * vj, arg is 4 and the charge is 2 * cz * vj * (1
  // - 2) = -2 * cz * vj.
  const double arg = 1.0 - v / vj;
  if (m == 1.0) return -cz * vj * std::log(arg);
  return cz * vj / (1.0 - m) * (1.0 - std::pow(arg, 1.0 - m));
}

// A gate junction's diffusion and recombination currents and their
// derivative by its voltage.
void GateJunction(double v, double vt, double csat, double isr, double n, double nr, double vj, double m, double& i,
                  double& g) {
  const double e1 = std::exp(v / (n * vt)), e2 = std::exp(v / (nr * vt));
  const double x = 1.0 - v / vj, w = x * x + 0.005;
  const double kg = std::pow(w, m / 2.0);
  // The slope of kg by v: dx/dv is -1 / vj, and the 0.005 in w keeps this divisor above zero at v
  // = vj.
  const double dkg = -m * x * kg / (vj * w);
  i = csat * (e1 - 1.0) + isr * (e2 - 1.0) * kg;
  g = csat * e1 / (n * vt) + isr * (e2 / (nr * vt) * kg + (e2 - 1.0) * dkg);
}
}  // namespace

// --- model

TPSpiceJFETmodel::TPSpiceJFETmodel(int32_t lineNumber) : TJFETmodel(lineNumber) {
  for (std::size_t i = 0; i < std::size(PSpiceValues); ++i) PSpiceValues[i].Install(kAddedDefaults[i]);
}

TGivenValue* TPSpiceJFETmodel::PSpiceParam(int32_t id) {
  if (id < pjfetAlpha || id > pjfetXti) return nullptr;
  return &PSpiceValues[id - pjfetAlpha];
}

int32_t TPSpiceJFETmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  int32_t code = TJFETmodel::SetModelParam(id, value);
  if (code != rcBadParameter) return code;
  return SetHeldParam(PSpiceParam(id), value);
}

int32_t TPSpiceJFETmodel::AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  int32_t code = TJFETmodel::AskModelParam(circuit, id, value);
  // An id that neither table knows keeps the base model's rcBadParameter and does not reach
  // AskHeldParam with a null pointer.
  if (code != rcBadParameter || !PSpiceParam(id)) return code;
  return AskHeldParam(PSpiceParam(id), value);
}

// --- descriptor

TPSpiceJFETinfo::TPSpiceJFETinfo() {
  Name = "PSpice JFET";
  Description = "PSpice Junction Field effect transistor";
  const std::vector<TParameterDescriptor>& table = ModelTable(ModelParams, ModelParamCount);
  ModelParams = table.data();
  ModelParamCount = static_cast<int32_t>(table.size());
}

int32_t TPSpiceJFETinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  int32_t result = rcOk;
  for (const auto& entry : *models) {
    TPSpiceJFETmodel* model = PModel(entry.get());
    if (!model) continue;
    if (!model->Given(jfetTnom)) model->Param(jfetTnom)->Install(circuit->GetNomTemp());
    model->UpdateConductances();
    ClampDepletionCoefficient(model, *model->Param(jfetFc));
    const double tnom = model->Value(jfetTnom), fc = model->Value(jfetFc), pb = model->Value(jfetPb);
    const double m = model->PSpiceValue(pjfetM), n = model->PSpiceValue(pjfetN), nr = model->PSpiceValue(pjfetNr);
    const double xti = model->PSpiceValue(pjfetXti);
    const double xfc = std::log(1.0 - fc);
    // These continue the capacitance past the corner without a step. With fc = m = 0.5, f2 is
    // 0.5^1.5 = 0.354 and f3 is 0.25; at the corner (0.25 + 0.5 * 0.5) / 0.354 = 1.41, the same as
    // (1 - 0.5)^-0.5 from below.
    model->f2 = std::exp((1.0 + m) * xfc);
    model->f3 = 1.0 - fc * (1.0 + m);
    // An error is remembered but does not stop the loop, so the other models and instances still
    // get their values; a later error replaces an earlier one.
    if (int32_t code = DopingTail(model)) result = code;
    for (const auto& item : *model->GetInstances()) {
      TPSpiceJFETinstance* j = PInstance(item.get());
      if (!j) continue;
      if (!j->temp.Given) j->temp.Install(circuit->GetTemp());
      const double t = j->temp.Real(), dt = t - tnom, ratio = t / tnom, vt = t * kKoverQ;
      j->tempThreshold = model->Value(jfetVt0) + model->PSpiceValue(pjfetVtotc) * dt;
      // BETATCE is in percent per degree, compounded: -0.5 over 20 degrees gives 1.01^-10, about
      // 0.905 times BETA.
      j->tempBeta = model->Value(jfetBeta) * std::pow(1.01, model->PSpiceValue(pjfetBetatce) * dt);
      j->tempSatCurrent = model->Value(jfetIsat) * std::exp((ratio - 1.0) * 1.11 / (n * vt)) * std::pow(ratio, xti / n);
      j->tempRecombinationCurrent =
          model->PSpiceValue(pjfetIsr) * std::exp((ratio - 1.0) * 1.11 / (nr * vt)) * std::pow(ratio, xti / nr);
      // At t = tnom the logarithm is zero and the two energies cancel, leaving PB; capFactor is
      // then 1 and the capacitances pass unchanged.
      const double vj = pb * ratio - 3.0 * vt * std::log(ratio) - PSpiceJFETEnergy(tnom) * ratio + PSpiceJFETEnergy(t);
      j->tempGatePotential = vj;
      const double capFactor = 1.0 + m * (4e-4 * dt + 1.0 - vj / pb);
      j->tempCgs = model->Value(jfetCgs) * capFactor;
      j->tempCgd = model->Value(jfetCgd) * capFactor;
      // The corner moves with the scaled potential, so vj must be known first. tempF1 is taken for
      // a capacitance of 1, and GateJunctionCharges multiplies it by each junction's own.
      j->tempDepletionCap = fc * vj;
      // The depletion charge per unit capacitance at the corner.
      j->tempF1 = DepletionCharge(j->tempDepletionCap, 1.0, vj, m);
      // Needs the scaled saturation current from above, and that current must be positive. With vt
      // = 0.02585 and 1e-14 A the result is about 0.73 V.
      j->tempCriticalVoltage = vt * std::log(vt / (std::numbers::sqrt2 * j->tempSatCurrent));
    }
  }
  return result;
}

double TPSpiceJFETinfo::GetThresholdVoltage(TJFETmodel*, TJFETinstance* instance) {
  return PInstance(instance)->tempThreshold;
}
double TPSpiceJFETinfo::GetBeta(TJFETmodel*, TJFETinstance* instance) { return PInstance(instance)->tempBeta; }

TGateCurrents TPSpiceJFETinfo::GateJunctionCurrents(TAbstractCircuit*, TFETinstance* instance, TFETmodel* entry,
                                                    const TFETbias& bias, double vgd, double vgs,
                                                    const TDrainCurrent& drain) {
  TPSpiceJFETmodel* model = PModel(entry);
  TPSpiceJFETinstance* j = PInstance(instance);
  const double isr = j->tempRecombinationCurrent * j->area.Real();
  const double n = model->PSpiceValue(pjfetN), nr = model->PSpiceValue(pjfetNr), m = model->PSpiceValue(pjfetM);
  const double vj = j->tempGatePotential;
  TGateCurrents gate;
  double igs = 0.0;
  GateJunction(vgs, bias.vt, bias.csat, isr, n, nr, vj, m, igs, gate.ggs);
  GateJunction(vgd, bias.vt, bias.csat, isr, n, nr, vj, m, gate.cgd, gate.ggd);
  // Impact ionisation in saturation; vds - vgst is vto - vgd, and vgs
  // held, the drain current falls by gds as vgd rises.
  const double vds = vgs - vgd, vgst = vgs - j->tempThreshold;
  const double alpha = model->PSpiceValue(pjfetAlpha), vk = model->PSpiceValue(pjfetVk);
  // The channel must conduct and be saturated, which also makes vdif positive before it divides.
  // With a threshold of -2, vgs = 0 and vds = 5, vgst is 2 and vdif is 3.
  if (vgst > 0.0 && vgst < vds && alpha != 0.0) {
    const double vdif = vds - vgst, e = std::exp(-vk / vdif);
    gate.cgd += alpha * drain.cdrain * vdif * e;
    // vdif falls one for one as vgd rises, so the product rule gives three terms of the same sign:
    // from the drain current, from vdif and, as vk / vdif, from the exponential.
    gate.ggd -= alpha * e * (drain.gds * vdif + drain.cdrain * (1.0 + vk / vdif));
  }
  // Summed last so that the total gate current includes the ionisation part added to cgd.
  gate.cg = igs + gate.cgd;
  return gate;
}

void TPSpiceJFETinfo::GateJunctionCharges(TFETmodel* entry, TFETinstance* instance, TAbstractCircuit* circuit,
                                          double vgd, double vgs, double& capgd, double& capgs) {
  TPSpiceJFETmodel* model = PModel(entry);
  TPSpiceJFETinstance* j = PInstance(instance);
  double* s0 = circuit->GetState(0);
  const double area = j->area.Real(), vj = j->tempGatePotential, m = model->PSpiceValue(pjfetM);
  const double fcv = j->tempDepletionCap;
  auto charge = [&](double v, double cz, double& cap) {
    if (v < fcv) {
      cap = cz / std::pow(1.0 - v / vj, m);
      return DepletionCharge(v, cz, vj, m);
    }
    // From the corner up the capacitance is a straight line in v, as the power law would diverge
    // at vj. The charge is that line's integral from fcv on top of the corner charge, so it has no
    // jump; a change to either expression must be matched in the other.
    const double czf2 = cz / model->f2;
    cap = czf2 * (model->f3 + m * v / vj);
    return cz * j->tempF1 + czf2 * (model->f3 * (v - fcv) + m / (2.0 * vj) * (v * v - fcv * fcv));
  };
  s0[j->GetStateIndex() + fetQgs] = charge(vgs, j->tempCgs * area, capgs);
  s0[j->GetStateIndex() + fetQgd] = charge(vgd, j->tempCgd * area, capgd);
}
