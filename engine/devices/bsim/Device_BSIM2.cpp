/*
 * Turns a BSIM2 model card and the drawn sizes of its transistors into the size records that the
 * device evaluation reads. The constructor installs the defaults and the parameter calls override
 * them. B2Temperature then derives the model constants, throws away the old records and builds one
 * record for each distinct drawn size, which instances of equal size share. Evaluate passes the
 * instance's record to EvaluateB2Device and does nothing for an instance that has none. The model
 * owns the records and the instances hold plain pointers to them, so both must be renewed
 * together.
 */
#include "Device_BSIM2.h"

#include <cmath>

#include "ResultCodes.h"
#include "TValue.h"

using namespace devkit;

namespace {

constexpr uint32_t kBSIM2RealRow = kBSIMrealRow;

// The families, the size record's fields they combine into, and their
// defaults.
using R = TB2SizeDependParam;
using TBSIM2Family = TBSIMfamily<R>;
// The last column is the default of the base parameter alone; the constructor installs none for
// the length and width terms at id + 1 and id + 2. FillSizeRecord walks the same rows to fill the
// record.
const TBSIM2Family kBSIM2Families[] = {
    {"vfb", b2Vfb, "Flat band voltage", &R::vfb, -1.0},
    {"phi", b2Phi, "Strong inversion surface potential ", &R::phi, 0.75},
    {"k1", b2K1, "Bulk effect coefficient 1", &R::k1, 0.8},
    {"k2", b2K2, "Bulk effect coefficient 2", &R::k2, 0},
    {"eta0", b2Eta0, "VDS dependence of threshold voltage at VDD=0", &R::eta0, 0},
    {"etab", b2EtaB, "VBS dependence of eta", &R::etaB, 0},
    {"mu0b", b2Mu0B, "VBS dependence of low-field mobility", &R::beta0B, 0},
    {"mus0", b2Mus0, "Mobility at VDS=VDD VGS=VTH", &R::betas0, 500},
    {"musb", b2MusB, "VBS dependence of mus", &R::betasB, 0},
    {"mu20", b2Mu20, "VDS dependence of mu in tanh term", &R::beta20, 1.5},
    {"mu2b", b2Mu2B, "VBS dependence of mu2", &R::beta2B, 0},
    {"mu2g", b2Mu2G, "VGS dependence of mu2", &R::beta2G, 0},
    {"mu30", b2Mu30, "VDS dependence of mu in linear term", &R::beta30, 10},
    {"mu3b", b2Mu3B, "VBS dependence of mu3", &R::beta3B, 0},
    {"mu3g", b2Mu3G, "VGS dependence of mu3", &R::beta3G, 0},
    {"mu40", b2Mu40, "VDS dependence of mu in linear term", &R::beta40, 0},
    {"mu4b", b2Mu4B, "VBS dependence of mu4", &R::beta4B, 0},
    {"mu4g", b2Mu4G, "VGS dependence of mu4", &R::beta4G, 0},
    {"ua0", b2Ua0, "Linear VGS dependence of mobility", &R::ua0, 0.2},
    {"uab", b2UaB, "VBS dependence of ua", &R::uaB, 0},
    {"ub0", b2Ub0, "Quadratic VGS dependence of mobility", &R::ub0, 0},
    {"ubb", b2UbB, "VBS dependence of ub", &R::ubB, 0},
    {"u10", b2U10, "VDS depence of mobility", &R::u10, 0.1},
    {"u1b", b2U1B, "VBS depence of u1", &R::u1B, 0},
    {"u1d", b2U1D, "VDS depence of u1", &R::u1D, 0},
    {"n0", b2N0, "Subthreshold slope at VDS=0 VBS=0", &R::n0, 1.4},
    {"nb", b2NB, "VBS dependence of n", &R::nB, 0.5},
    {"nd", b2ND, "VDS dependence of n", &R::nD, 0},
    {"vof0", b2Vof0, "Threshold voltage offset AT VDS=0 VBS=0", &R::vof0, 1.8},
    {"vofb", b2VofB, "VBS dependence of vof", &R::vofB, 0},
    {"vofd", b2VofD, "VDS dependence of vof", &R::vofD, 0},
    {"ai0", b2Ai0, "Pre-factor of hot-electron effect.", &R::ai0, 0},
    {"aib", b2AiB, "VBS dependence of ai", &R::aiB, 0},
    {"bi0", b2Bi0, "Exponential factor of hot-electron effect.", &R::bi0, 0},
    {"bib", b2BiB, "VBS dependence of bi", &R::biB, 0},
    {"vghigh", b2Vghigh, "Upper bound of the cubic spline function.", &R::vghigh, 0.2},
    {"vglow", b2Vglow, "Lower bound of the cubic spline function.", &R::vglow, -0.15},
};

const TBSIModdDescription kBSIM2OddDescriptions[] = {
    {b2Mus0 + 2, "Width dependence of mus"}, {b2U1B + 1, "Length depence of u1b"}, {b2U1B + 2, "Width depence of u1b"},
    {b2U1D + 1, "Length depence of u1d"},    {b2U1D + 2, "Width depence of u1d"},
};

// The single parameters with their defaults.
struct TSingle {
  TParameterDescriptor Row;
  double Default;
};
const TSingle kSingles[] = {
    {{"dl", b2Dl, kBSIM2RealRow, "Channel length reduction in um"}, 0},
    {{"dw", b2Dw, kBSIM2RealRow, "Channel width reduction in um"}, 0},
    {{"mu0", b2Mu0, kBSIM2RealRow, "Low-field mobility, at VDS=0 VGS=VTH"}, 400},
    {{"tox", b2Tox, kBSIM2RealRow, "Gate oxide thickness in um"}, 0.03},
    {{"temp", b2Temp, kBSIM2RealRow, "Temperature in degree Celcius"}, 27},
    {{"vdd", b2Vdd, kBSIM2RealRow, "Maximum Vds "}, 5},
    {{"vgg", b2Vgg, kBSIM2RealRow, "Maximum Vgs "}, 5},
    // A reverse-bias bound: the evaluation raises vbs to 2·vbb.
    {{"vbb", b2Vbb, kBSIM2RealRow, "Maximum Vbs "}, -5},
};

// The ids run from 101 to 245, which makes 145 rows: 8 single ones, 26 shared ones and 37 families
// of three. The assertion keeps the tables and the enumeration in step.
constexpr int32_t kBSIM2ModelRowCount = b2LastPSpice - b2FirstReal + 1;
static_assert(kBSIM2ModelRowCount == 145 &&
              std::size(kSingles) + kBSIMsharedModelRowCount + 3 * std::size(kBSIM2Families) == 145);

// Copies the descriptors out of kSingles without their defaults, because the table is built from
// an array of bare descriptors.
struct TSingleRows {
  TParameterDescriptor Rows[std::size(kSingles)];
  TSingleRows() {
    for (std::size_t i = 0; i < std::size(kSingles); ++i) Rows[i] = kSingles[i].Row;
  }
};

const TBSIMmodelTable<kBSIM2ModelRowCount, b2FirstReal>& BSIM2ModelTable() {
  static const TSingleRows singles;
  static const TBSIMmodelTable<kBSIM2ModelRowCount, b2FirstReal> table(singles.Rows, b2Cgso, kBSIM2Families, kBSIM2OddDescriptions);
  return table;
}

// A family's value at a size: the base with its length and width terms,
// each coefficient divided by the effective size in µm.
double Combined(const TB2model& model, int32_t id, double coeffL, double coeffW) {
  // With leff = 2 µm and weff = 10 µm the coefficients are 0.5 and 0.1, so a family of -1, 0.2 and
  // 0.5 gives -1 + 0.05 + 0.1 = -0.85.
  return model.P(id) + model.P(id + 2) * coeffW + model.P(id + 1) * coeffL;
}

// A new record of one drawn size; false with the fatal message when the
// effective length or width is not positive.
bool FillSizeRecord(const TB2model& model, const TB2instance& here, TB2SizeDependParam& p) {
  const double l = here.l.Real(), w = here.w.Real();
  const double leff = l - model.P(b2Dl) * 1e-6, weff = w - model.P(b2Dw) * 1e-6;
  // An unnamed instance gets an empty string, so that the %s in the messages is not handed a null
  // pointer.
  const char* name = here.GetName() ? here.GetName() : "";
  // The negated comparison also refuses NaN, and returning here keeps the divisions below away
  // from a zero length.
  if (!(leff > 0.0)) {
    ReportFatal("B2: mosfet %s, Model %s: Effective channel length <=0", name, model.GetName());
    return false;
  }
  if (!(weff > 0.0)) {
    ReportFatal("B2: mosfet %s, Model %s: Effective channel width <=0", name, model.GetName());
    return false;
  }
  const double coeffL = 1e-6 / leff, coeffW = 1e-6 / weff;
  p.width = w;
  p.length = l;
  for (const TBSIM2Family& f : kBSIM2Families) p.*f.Field = Combined(model, f.Id, coeffL, coeffW);
  // mu0 has no length or width terms, so it is not in the family table and is taken from the model
  // as it is.
  p.beta0 = model.P(b2Mu0);
  // Keeps betas0 at least one percent above beta0. The defaults 400 and 500 pass unchanged, while
  // mu0 = 600 would raise a betas0 of 500 to 606.
  if (1.01 * p.beta0 > p.betas0) p.betas0 = 1.01 * p.beta0;
  // betasB no lower than keeps mus above mu0 down to the reverse bound.
  const double vbb = model.P(b2Vbb);
  // For a negative vbb this is an upper limit on betasB. With vbb = -5, betas0 = 500, beta0 = 400
  // and beta0B = 0 the room is 100, so betasB is cut to 20. At vbb the two mobilities then meet:
  // 500 - 20 * 5 = 400.
  const double room = p.betas0 - p.beta0 - p.beta0B * vbb;
  if (-p.betasB * vbb > room) p.betasB = -room / vbb;
  // Turns mobilities into betas: weff / leff = 5 and cox = 1.151e-7 give 5.755e-7, so a mobility
  // of 400 becomes 2.302e-4. The beta20, beta2B and beta2G fields keep their unscaled values.
  const double scale = weff * model.cox / leff;
  for (double R::*field : {&R::beta0, &R::beta0B, &R::betas0, &R::betasB, &R::beta30, &R::beta3B, &R::beta3G,
                           &R::beta40, &R::beta4B, &R::beta4G})
    p.*field *= scale;
  if (!(p.n0 >= 0.0)) p.n0 = 0.0;
  // The factor 1e4 takes cox from F/cm² to F/m², because leff and weff are in metres. A gate of 10
  // µm by 2 µm with cox = 1.151e-7 holds 2.302e-14 F.
  p.coxLW = weff * (leff * model.cox) * 1e4;
  p.oneThirdCoxLW = p.coxLW / 3.0;
  p.twoThirdCoxLW = p.oneThirdCoxLW * 2.0;
  p.gsOverlapCap = weff * model.P(b2Cgso);
  p.gdOverlapCap = weff * model.P(b2Cgdo);
  p.gbOverlapCap = leff * model.P(b2Cgbo);
  p.sqrtPhi = std::sqrt(p.phi);
  p.phis3 = p.phi * p.sqrtPhi;
  const double vdd = model.P(b2Vdd);
  // Has to follow the scaling loop, since all four coefficients it reads must already be betas.
  p.betaArg = p.betasB - p.beta0B - vdd * (p.beta3B - vdd * p.beta4B);
  return true;
}

}  // namespace

// --- model

TB2model::TB2model(int32_t lineNumber) : TBSIMmodelOf(lineNumber) {
  for (const TBSIM2Family& f : kBSIM2Families) Param(f.Id).Install(f.Default);
  for (const TSingle& s : kSingles) Param(s.Row.Id).Install(s.Default);
  // Of the shared rows only the diffusion width has a default beside 0.
  Param(b2Wdf).Install(10);
}

// The partition flag is kept in chargePartition and not in the held parameter, so its Given mark
// is set by hand. Everything else goes through the shared setter. AskModelParam reads the flag
// back from the same field as an integer 0 or 1.
int32_t TB2model::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == b2Xpart) {
    // A card gives the flag as a real: its integer reading is the truncation.
    const double flag = value->GetKind() == vkInteger ? value->AsInteger() : std::trunc(value->AsReal());
    chargePartition = flag != 0.0 ? 1 : 0;
    Param(id).Given = 1;
    return rcOk;
  }
  return SetShared(id, value, BSIM2ModelTable().Rows);
}

int32_t TB2model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (id == b2Xpart) {
    value = std::make_unique<TIntegerValue>(chargePartition != 0 ? 1 : 0);
    return rcOk;
  }
  return AskShared(id, value);
}

// --- temperature

int32_t B2Temperature(TB2model& model) {
  for (int32_t id : {b2Pb, b2Pbsw})
    if (model.P(id) < 0.1) model.Param(id).Install(0.1);
  model.cox = 3.453e-13 / (model.P(b2Tox) * 1e-4);
  model.vdd2 = 2.0 * model.P(b2Vdd);
  model.vgg2 = 2.0 * model.P(b2Vgg);
  model.vbb2 = 2.0 * model.P(b2Vbb);
  // At the default 27 degrees this is 300 * 8.625e-5 = 0.025875 V.
  model.vtm = (model.P(b2Temp) + 273.0) * 8.625e-5;
  // Every pass rebuilds the records from the present parameters.
  model.sizeParamList.clear();
  for (const auto& item : *model.GetInstances())
    if (item) static_cast<TB2instance*>(item.get())->sizeParams = nullptr;
  const double rsh = model.P(b2Rsh);
  auto conductance = [](double r) { return r != 0.0 ? 1.0 / r : 0.0; };
  for (const auto& item : *model.GetInstances()) {
    auto* here = static_cast<TB2instance*>(item.get());
    if (!here) continue;
    const double l = here->l.Real(), w = here->w.Real();
    TB2SizeDependParam* p = nullptr;
    // Sizes match only when the drawn length and width are exactly equal; two lengths that differ
    // in the last digit get a record each.
    for (const auto& record : model.sizeParamList)
      if (record->length == l && record->width == w) {
        p = record.get();
        break;
      }
    if (!p) {
      // The list holds owning pointers, so a record stays at its address when the vector grows and
      // the instances' plain pointers remain valid.
      p = model.sizeParamList.emplace_back(std::make_unique<TB2SizeDependParam>()).get();
      here->sizeParams = p;
      if (!FillSizeRecord(model, *here, *p)) return rcBadParameter;
    }
    here->sizeParams = p;
    // These belong to the instance and not to the record, because transistors of one size can
    // differ in nrd and nrs.
    here->drainConductance = conductance(rsh * here->nrd.Real());
    here->sourceConductance = conductance(rsh * here->nrs.Real());
    // The small-signal stamps take the record's overlaps (effective width).
    here->gdOverlapCap = p->gdOverlapCap;
    here->gsOverlapCap = p->gsOverlapCap;
    here->gbOverlapCap = p->gbOverlapCap;
    // Sharers of a record write the same value here again. With the default parameters it is -1 +
    // 0.75 + 0.8 * 0.866, about 0.443 V. ZeroBiasThreshold reads it from the record.
    p->vt0 = p->vfb + p->phi + p->k1 * p->sqrtPhi - p->k2 * p->phi;
    here->von = p->vt0;
  }
  return rcOk;
}

// --- descriptor

TBSIM2info::TBSIM2info() { Describe("BSIM2", BSIM2ModelTable().Rows); }

int32_t TBSIM2info::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  if (!models) return rcOk;
  // The first model that fails ends the pass, and the models after it keep their earlier state.
  for (const auto& entry : *models)
    if (auto* model = static_cast<TB2model*>(entry.get()))
      if (int32_t code = B2Temperature(*model)) return code;
  return rcOk;
}

void TBSIM2info::Evaluate(TBSIMmodel* model, TBSIMinstance* instance, double vds, double vbs, double vgs,
                          TAbstractCircuit* circuit, TBSIMdeviceOutputs& out) {
  // Without a record the call returns early and leaves out as the caller passed it. Otherwise the
  // stored vdsat is multiplied by deviceType to bring it to the polarity of the voltages given
  // here.
  auto* here = static_cast<TB2instance*>(instance);
  // An instance a failed temperature pass left without its record.
  if (!here->sizeParams) return;
  // Where no channel forms the evaluation keeps the saturation voltage it
  // is given.
  out.vdsat = model->deviceType * here->vdsat;
  EvaluateB2Device(vds, vbs, vgs, *here->sizeParams, *static_cast<TB2model*>(model), NeedsCharges(circuit->GetMode()),
                   out);
}
