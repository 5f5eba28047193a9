/*
 * Combines a BSIM1 model card with the drawn size of each transistor and hands the result to the
 * device evaluation. Temperature runs the model step first, which leaves cox in the model, and
 * then the instance step, which turns the parameter families into size-adjusted fields and the
 * threshold vt0. Evaluate passes those fields on to EvaluateB1Device, so a temperature pass has to
 * come before it. One parameter table, built on first use, serves both the descriptor and the
 * setting of model parameters.
 */
#include "Device_BSIM1.h"

#include <cmath>

#include "ResultCodes.h"
#include "TValue.h"

using namespace devkit;

namespace {

constexpr uint32_t kRealRow = kBSIMrealRow;

// The families and the instance fields they combine into.
using TFamily = TBSIMfamily<TB1instance>;
// A row ties a keyword and its base id to the instance field that receives the combined value.
// B1InstanceTemperature reads the length term at id + 1 and the width term at id + 2. muz has no
// such terms, so it stands among the single parameters and betaZero is filled separately.
const TFamily kFamilies[] = {
    {"vfb", b1Vfb, "Flat band voltage", &TB1instance::vfb},
    {"phi", b1Phi, "Strong inversion surface potential ", &TB1instance::phi},
    {"k1", b1K1, "Bulk effect coefficient 1", &TB1instance::k1},
    {"k2", b1K2, "Bulk effect coefficient 2", &TB1instance::k2},
    {"eta", b1Eta, "VDS dependence of threshold voltage", &TB1instance::eta},
    {"x2e", b1X2e, "VBS dependence of eta", &TB1instance::etaB},
    {"x3e", b1X3e, "VDS dependence of eta", &TB1instance::etaD},
    {"x2mz", b1X2mz, "VBS dependence of muz", &TB1instance::betaZeroB},
    {"mus", b1Mus, "Mobility at VDS=VDD VGS=VTH, channel length modulation", &TB1instance::betaVdd},
    {"x2ms", b1X2ms, "VBS dependence of mus", &TB1instance::betaVddB},
    {"x3ms", b1X3ms, "VDS dependence of mus", &TB1instance::betaVddD},
    {"u0", b1U0, "VGS dependence of mobility", &TB1instance::ugs},
    {"x2u0", b1X2u0, "VBS dependence of u0", &TB1instance::ugsB},
    {"u1", b1U1, "VDS depence of mobility, velocity saturation", &TB1instance::uds},
    {"x2u1", b1X2u1, "VBS depence of u1", &TB1instance::udsB},
    {"x3u1", b1X3u1, "VDS depence of u1", &TB1instance::udsD},
    {"n0", b1N0, "Subthreshold slope", &TB1instance::subthSlope},
    {"nb", b1Nb, "VBS dependence of subthreshold slope", &TB1instance::subthSlopeB},
    {"nd", b1Nd, "VDS dependence of subthreshold slope", &TB1instance::subthSlopeD},
};

// The member descriptions that do not follow the pattern.
const TBSIModdDescription kOddDescriptions[] = {
    {b1X2u1 + 1, "Length depence of x2u1"},
    {b1X2u1 + 2, "Width depence of x2u1"},
    {b1X3u1 + 2, "Width depence of x3u1"},
};

constexpr TParameterDescriptor kSingleParams[] = {
    {"dl", b1Dl, kRealRow, "Channel length reduction in um"},
    {"dw", b1Dw, kRealRow, "Channel width reduction in um"},
    {"muz", b1Muz, kRealRow, "Zero field mobility at VDS=0 VGS=VTH"},
    {"tox", b1Tox, kRealRow, "Gate oxide thickness in um"},
    {"temp", b1Temp, kRealRow, "Temperature in degree Celcius"},
    {"vdd", b1Vdd, kRealRow, "Supply voltage to specify mus"},
};

// The ids run from 101 to 189, which makes 89 rows: 6 single ones, 26 shared ones and 19 families
// of three. Adding an id without its row, or a row without its id, stops the build at the
// assertion below.
constexpr int32_t kModelRowCount = b1LastPSpice - b1FirstReal + 1;
static_assert(kModelRowCount == 89 &&
              std::size(kSingleParams) + kBSIMsharedModelRowCount + 3 * std::size(kFamilies) == 89);

const TBSIMmodelTable<kModelRowCount, b1FirstReal>& ModelTable() {
  static const TBSIMmodelTable<kModelRowCount, b1FirstReal> table(kSingleParams, b1Cgso, kFamilies, kOddDescriptions);
  return table;
}

}  // namespace

// --- model

int32_t TB1model::SetModelParam(int32_t id, TAbstractValue* value) { return SetShared(id, value, ModelTable().Rows); }

int32_t TB1model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (id == b1Xpart) {
    // The answer is a whole number held in a real, so a value of 0.7 reads back as 0.
    value = RealValue(std::trunc(P(b1Xpart)));
    return rcOk;
  }
  return AskShared(id, value);
}

// --- instance

// --- temperature

int32_t B1ModelTemperature(TB1model& model) {
  for (int32_t id : {b1Pb, b1Pbsw})
    if (model.P(id) < 0.1) model.Param(id).Install(0.1);
  // Every later step divides by the oxide capacitance.
  if (!(model.P(b1Tox) > 0.0)) {
    ReportFatal("B1: Model %s: Gate oxide thickness tox must be positive", nullptr, model.GetName());
    return rcBadParameter;
  }
  // tox comes in µm and the factor 1e-4 turns it into cm: 0.03 µm is 3e-6 cm, giving 1.151e-7
  // F/cm².
  model.cox = 3.453e-13 / (model.P(b1Tox) * 1e-4);
  return rcOk;
}

// The size-adjusted fields are computed afresh from the model and the drawn size, so a repeated
// pass does not apply the beta scaling twice.
int32_t B1InstanceTemperature(const TB1model& model, TB1instance& here) {
  const double leff = here.l.Real() - model.P(b1Dl) * 1e-6;
  // The negated comparison refuses a NaN length together with zero and negative ones.
  if (!(leff > 0.0)) {
    ReportFatal("B1: mosfet %s, Model %s: Effective channel length <=0", here.GetName(), model.GetName());
    return rcBadParameter;
  }
  const double weff = here.w.Real() - model.P(b1Dw) * 1e-6;
  if (!(weff > 0.0)) {
    ReportFatal("B1: mosfet %s, Model %s: Effective channel width <=0", here.GetName(), model.GetName());
    return rcBadParameter;
  }
  here.gdOverlapCap = weff * model.P(b1Cgdo);
  here.gsOverlapCap = weff * model.P(b1Cgso);
  // This overlap takes the drawn length, while the two above take the effective width.
  here.gbOverlapCap = here.l.Real() * model.P(b1Cgbo);
  const double rsh = model.P(b1Rsh);
  auto conductance = [](double r) { return r != 0.0 ? 1.0 / r : 0.0; };
  here.drainConductance = conductance(rsh * here.nrd.Real());
  here.sourceConductance = conductance(rsh * here.nrs.Real());

  const double lu = leff * 1e6, wu = weff * 1e6;
  // With lu = 2, wu = 10 and a family of -0.8, 0.1 and 0.2 the field becomes -0.8 + 0.05 + 0.02 =
  // -0.73.
  for (const TFamily& f : kFamilies) here.*f.Field = model.P(f.Id) + model.P(f.Id + 1) / lu + model.P(f.Id + 2) / wu;
  here.betaZero = model.P(b1Muz);
  // The floor keeps the square root in vt0 real, so it has to come before that line.
  if (here.phi < 0.1) here.phi = 0.1;
  if (!(here.k1 >= 0.0)) here.k1 = 0.0;
  if (!(here.k2 >= 0.0)) here.k2 = 0.0;
  here.vt0 = here.vfb + here.phi + here.k1 * std::sqrt(here.phi) - here.k2 * here.phi;
  here.von = here.vt0;
  // Turns the mobilities into betas: cox = 1.151e-7 with wu / lu = 10 / 2 gives a factor of
  // 5.755e-7.
  const double c = model.cox * wu / lu;
  here.betaZero *= c;
  here.betaZeroB *= c;
  here.betaVdd *= c;
  here.betaVddB *= c;
  here.betaVddD = std::fmax(here.betaVddD * c, 0.0);
  return rcOk;
}

// --- descriptor

TBSIM1info::TBSIM1info() { Describe("BSIM1", ModelTable().Rows); }

int32_t TBSIM1info::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    auto* model = static_cast<TB1model*>(entry.get());
    if (!model) continue;
    if (int32_t code = B1ModelTemperature(*model)) return code;
    for (const auto& item : *model->GetInstances())
      if (item)
        if (int32_t code = B1InstanceTemperature(*model, *static_cast<TB1instance*>(item.get()))) return code;
  }
  return rcOk;
}

void TBSIM1info::Evaluate(TBSIMmodel* model, TBSIMinstance* instance, double vds, double vbs, double vgs,
                          TAbstractCircuit* circuit, TBSIMdeviceOutputs& out) {
  EvaluateB1Device(vds, vbs, vgs, *static_cast<TB1instance*>(instance), *static_cast<TB1model*>(model),
                   NeedsCharges(circuit->GetMode()), out);
}
