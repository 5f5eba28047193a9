#include "Device_MOS6.h"

#include <iterator>
#include <memory>

#include "TValue.h"

using namespace devkit;

namespace {
constexpr uint32_t kRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kQuietRow = kRealRow | ptUninteresting;
constexpr uint32_t kAsk = ptReal | ptAsk;
constexpr uint32_t kQuietAsk = kAsk | ptUninteresting;
constexpr uint32_t kNodeAsk = ptInteger | ptAsk | ptUninteresting;

const char* const kTerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

const TParameterDescriptor kInstanceParams[] = {
    {"l", 2, kQuietRow, "Length"},
    {"w", 1, kQuietRow, "Width"},
    {"ad", 4, kQuietRow, "Drain area"},
    {"as", 3, kQuietRow, "Source area"},
    {"pd", 6, kQuietRow, "Drain perimeter"},
    {"ps", 5, kQuietRow, "Source perimeter"},
    {"id", 215, kAsk, "Drain current"},
    {"cd", 215, kAsk | ptRedundant, "Drain current"},
    {"is", 18, kAsk, "Source current"},
    {"ig", 17, kAsk, "Gate current "},
    {"ib", 16, kAsk, "Bulk current "},
    {"ibs", 216, kAsk, "B-S junction capacitance"},
    {"ibd", 217, kAsk, "B-D junction capacitance"},
    {"vgs", 231, kAsk, "Gate-Source voltage"},
    {"vds", 232, kAsk, "Drain-Source voltage"},
    {"vbs", 230, kAsk, "Bulk-Source voltage"},
    {"vbd", 229, kQuietAsk, "Bulk-Drain voltage"},
    {"nrd", 8, kQuietRow, "Drain squares"},
    {"nrs", 7, kQuietRow, "Source squares"},
    {"off", 9, ptFlag | ptSet, "Device initially off"},
    {"icvds", 12, kQuietRow | ptAc, "Initial D-S voltage"},
    {"icvgs", 13, kQuietRow | ptAc, "Initial G-S voltage"},
    {"icvbs", 11, kQuietRow | ptAc, "Initial B-S voltage"},
    {"temp", 20, kQuietRow, "Instance temperature"},
    {"ic", 10, ptSet | ptVector, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", 15, ptFlag | ptSet, "flag to request sensitivity WRT length"},
    {"sens_w", 14, ptFlag | ptSet, "flag to request sensitivity WRT width"},
    {"dnode", 203, kNodeAsk, "Number of the drain node "},
    {"gnode", 204, kNodeAsk, "Number of the gate node "},
    {"snode", 205, kNodeAsk, "Number of the source node "},
    {"bnode", 206, kNodeAsk, "Number of the node "},
    {"dnodeprime", 207, kNodeAsk, "Number of int. drain node"},
    {"snodeprime", 208, kNodeAsk, "Number of int. source node "},
    {"rs", 258, kAsk, "Source resistance"},
    {"sourceconductance", 209, kQuietAsk, "Source conductance"},
    {"rd", 259, kAsk, "Drain resistance"},
    {"drainconductance", 210, kQuietAsk, "Drain conductance"},
    {"von", 211, kAsk, "Turn-on voltage"},
    {"vdsat", 212, kAsk, "Saturation drain voltage"},
    {"sourcevcrit", 213, kQuietAsk, "Critical source voltage"},
    {"drainvcrit", 214, kQuietAsk, "Critical drain voltage"},
    {"gmbs", 218, kAsk, "Bulk-Source transconductance"},
    {"gm", 219, kAsk, "Transconductance"},
    {"gds", 220, kAsk, "Drain-Source conductance"},
    {"gbd", 221, kAsk, "Bulk-Drain conductance"},
    {"gbs", 222, kAsk, "Bulk-Source conductance"},
    {"cgs", 233, kAsk, "Gate-Source capacitance"},
    {"cgd", 236, kAsk, "Gate-Drain capacitance"},
    {"cgb", 239, kAsk, "Gate-Bulk capacitance"},
    {"cbd", 223, kAsk, "Bulk-Drain capacitance"},
    {"cbs", 224, kAsk, "Bulk-Source capacitance"},
    {"cbd0", 225, kAsk, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", 226, kAsk, " "},
    {"cbs0", 227, kAsk, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", 228, kAsk, " "},
    {"cqgs", 235, kQuietAsk, "Capacitance due to gate-source charge storage"},
    {"cqgd", 238, kQuietAsk, "Capacitance due to gate-drain charge storage"},
    {"cqgb", 241, kQuietAsk, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", 243, kQuietAsk, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", 245, kQuietAsk, "Capacitance due to bulk-source charge storage"},
    {"qgs", 234, kQuietAsk, "Gate-Source charge storage"},
    {"qgd", 237, kQuietAsk, "Gate-Drain charge storage"},
    {"qgb", 240, kQuietAsk, "Gate-Bulk charge storage"},
    {"qbd", 242, kQuietAsk, "Bulk-Drain charge storage"},
    {"qbs", 244, kQuietAsk, "Bulk-Source charge storage"},
    {"p", 19, kQuietAsk, "Instaneous power"},
    {"sens_l_dc", 256, kQuietAsk, "dc sensitivity wrt length"},
    {"sens_l_real", 246, kQuietAsk, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 247, kQuietAsk, "imag part of ac sensitivity wrt length"},
    {"sens_l_mag", 248, kQuietAsk, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 249, kQuietAsk, "sensitivity wrt l of ac phase"},
    {"sens_l_cplx", 250, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt length"},
    {"sens_w_dc", 257, kQuietAsk, "dc sensitivity wrt width"},
    {"sens_w_real", 251, kQuietAsk, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", 252, kQuietAsk, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 253, kQuietAsk, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 254, kQuietAsk, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 255, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt width"},
    {"nrg", 21, kQuietRow, "Gate squares"},
    {"nrb", 22, kQuietRow, "Substrate squares"},
    {"m", 23, kQuietRow, "Parallel device multiplier"},
    {"n", 24, kQuietRow, "Series device multiplier"},
};

const TParameterDescriptor kModelParams[] = {
    {"type", mos6Type, ptString | ptAsk, "N-channel or P-channel MOS"},
    {"vto", mos6Vto, kRealRow, "Threshold voltage"},
    {"vt0", mos6Vto, kRealRow | ptRedundant, "Threshold voltage"},
    {"kv", mos6Kv, kRealRow, "Saturation voltage factor"},
    {"nv", mos6Nv, kRealRow, "Saturation voltage coeff."},
    {"kc", mos6Kc, kRealRow, "Saturation current factor"},
    {"nc", mos6Nc, kRealRow, "Saturation current coeff."},
    {"nvth", mos6Nvth, kRealRow, "Threshold voltage coeff."},
    {"ps", mos6Ps, kRealRow, "Sat. current modification  par."},
    {"gamma", mos6Gamma, kRealRow, "Bulk threshold parameter"},
    {"gamma1", mos6Gamma1, kRealRow, "Bulk threshold parameter 1"},
    {"sigma", mos6Sigma, kRealRow, "Static feedback effect par."},
    {"phi", mos6Phi, kRealRow, "Surface potential"},
    {"lambda", mos6Lambda, kRealRow, "Channel length modulation param."},
    {"lambda0", mos6Lambda0, kRealRow, "Channel length modulation param. 0"},
    {"lambda1", mos6Lambda1, kRealRow, "Channel length modulation param. 1"},
    {"rd", mos6Rd, kRealRow, "Drain ohmic resistance"},
    {"rs", mos6Rs, kRealRow, "Source ohmic resistance"},
    {"cbd", mos6Cbd, kRealRow | ptAc, "B-D junction capacitance"},
    {"cbs", mos6Cbs, kRealRow | ptAc, "B-S junction capacitance"},
    {"is", mos6Is, kRealRow, "Bulk junction sat. current"},
    {"pb", mos6Pb, kRealRow, "Bulk junction potential"},
    {"cgso", mos6Cgso, kRealRow | ptAc, "Gate-source overlap cap."},
    {"cgdo", mos6Cgdo, kRealRow | ptAc, "Gate-drain overlap cap."},
    {"cgbo", mos6Cgbo, kRealRow | ptAc, "Gate-bulk overlap cap."},
    {"rsh", mos6Rsh, kRealRow, "Sheet resistance"},
    {"cj", mos6Cj, kRealRow | ptAc, "Bottom junction cap per area"},
    {"mj", mos6Mj, kRealRow, "Bottom grading coefficient"},
    {"cjsw", mos6Cjsw, kRealRow | ptAc, "Side junction cap per area"},
    {"mjsw", mos6Mjsw, kRealRow, "Side grading coefficient"},
    {"js", mos6Js, kRealRow, "Bulk jct. sat. current density"},
    {"ld", mos6Ld, kRealRow, "Lateral diffusion"},
    {"tox", mos6Tox, kRealRow, "Oxide thickness"},
    {"u0", mos6U0, kRealRow, "Surface mobility"},
    {"uo", mos6U0, kRealRow | ptRedundant, "Surface mobility"},
    {"fc", mos6Fc, kRealRow, "Forward bias jct. fit parm."},
    {"nmos", mos6Nmos, ptFlag | ptSet, "N type MOSfet model"},
    {"pmos", mos6Pmos, ptFlag | ptSet, "P type MOSfet model"},
    {"tpg", mos6Tpg, ptInteger | ptAsk | ptSet, "Gate type"},
    {"nsub", mos6Nsub, kRealRow, "Substrate doping"},
    {"nss", mos6Nss, kRealRow, "Surface state density"},
    {"tnom", mos6Tnom, kRealRow, "Parameter measurement temperature"},
    {"GDSNOI", 141, kRealRow, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", 142, kRealRow, "bulk p-nsaturation sidewall current/length"},
    {"L", 143, kRealRow, "channel length"},
    {"N", 144, kRealRow, "bulk p-nemission coefficient"},
    {"NLEV", 145, kRealRow, "noise equation selector"},
    {"PBSW", 146, kRealRow, "bulk p-nsidewall potential"},
    {"RB", 147, kRealRow, "bulk ohmic resistance"},
    {"RDS", 148, kRealRow, "drain-source shunt resistance"},
    {"RG", 149, kRealRow, "gate ohmic resistance"},
    {"TT", 150, kRealRow, "bulk p-n transit time"},
    {"W", 151, kRealRow, "channel width"},
};

bool IsPSpiceOnly(int32_t id) { return id >= mos6FirstPSpice && id <= mos6LastPSpice; }
}  // namespace

// --- model

TMOS6model::TMOS6model(int32_t lineNumber) : TMOSmodel(lineNumber) {
  // The gate type reads 0 until the temperature step installs its default.
  tpg = 0;
}

TGivenValue* TMOS6model::Param(int32_t id) {
  switch (id) {
    case mos6Vto: return &vto;
    case mos6Kv: return &kv;
    case mos6Nv: return &nv;
    case mos6Kc: return &kc;
    case mos6Nc: return &nc;
    case mos6Nvth: return &nvth;
    case mos6Ps: return &ps;
    case mos6Gamma: return &gamma;
    case mos6Gamma1: return &gamma1;
    case mos6Sigma: return &sigma;
    case mos6Phi: return &phi;
    case mos6Lambda: return &lambda;
    case mos6Lambda0: return &lambda0;
    case mos6Lambda1: return &lambda1;
    case mos6Rd: return &rd;
    case mos6Rs: return &rs;
    case mos6Cbd: return &cbd;
    case mos6Cbs: return &cbs;
    case mos6Is: return &is;
    case mos6Pb: return &pb;
    case mos6Cgso: return &cgso;
    case mos6Cgdo: return &cgdo;
    case mos6Cgbo: return &cgbo;
    case mos6Cj: return &cj;
    case mos6Mj: return &mj;
    case mos6Cjsw: return &cjsw;
    case mos6Mjsw: return &mjsw;
    case mos6Js: return &js;
    case mos6Tox: return &tox;
    case mos6Ld: return &ld;
    case mos6Rsh: return &rsh;
    case mos6U0: return &u0;
    case mos6Fc: return &fc;
    case mos6Nsub: return &nsub;
    case mos6Nss: return &nss;
    case mos6Tnom: return &tnom;
    default: return nullptr;
  }
}

int32_t TMOS6model::SetModelParam(int32_t id, TAbstractValue* value) {
  if (IsPSpiceOnly(id)) {
    mos::WarnPSpiceParameter(mos::KeywordOfRow(kModelParams, static_cast<int32_t>(std::size(kModelParams)), id), LineNumber);
    return 0;
  }
  switch (id) {
    case mos6Tpg:
      tpg = value->AsInteger();
      tpgGiven = 1;
      return 0;
    case mos6Nmos:
    case mos6Pmos:
      if (value->AsInteger()) deviceType = id == mos6Nmos ? 1 : -1;
      return 0;
    default: break;
  }
  TGivenValue* param = Param(id);
  if (!param) return 7;
  param->Set(value, id == mos6Tnom ? kCelsiusOffset : 0.0);
  return 0;
}

int32_t TMOS6model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (IsPSpiceOnly(id)) return RefusePSpiceAsk("MOS6ask");
  if (id == mos6Tpg) {
    value = std::make_unique<TIntegerValue>(tpg);
    return 0;
  }
  if (id == mos6Type) {
    value = std::make_unique<TStringValue>(deviceType < 1 ? "pmos" : "nmos");
    return 0;
  }
  TGivenValue* param = Param(id);
  if (!param) return 7;
  // tnom keeps its offset: it reads in kelvin, given or installed.
  value = param->Ask();
  return 0;
}

// --- descriptor

TMOS6info::TMOS6info() {
  Name = "Mos6";
  Description = "Level 6 MOSfet model with Meyer capacitance model";
  SetTerminals(kTerminalNames);
  Flags = 1;
  SetParamTables(kInstanceParams, kModelParams);
}

namespace {
TMOS6model* Level6(TMOSmodel* model) { return static_cast<TMOS6model*>(model); }
}  // namespace

void TMOS6info::SetupModel(TMOSmodel* model) {
  // lambda is only the default of lambda0, taken again at every setup.
  TMOS6model* m = Level6(model);
  if (!m->lambda0.Given) m->lambda0.Install(m->lambda.Given ? m->lambda.Real() : 0.0);
}

void TMOS6info::DeriveGainDefaults(TMOSmodel* model) {
  TMOS6model* m = Level6(model);
  if (m->kc.Given) return;
  if (!m->u0.Given) m->u0.Install(600.0);
  m->kc.Install(0.5 * m->u0.Real() * m->coxPerArea * 1e-4);
}

void TMOS6info::DeriveBodyDefaults(TMOSmodel* model) {
  TMOS6model* m = Level6(model);
  if (!m->gamma1.Given) m->gamma1.Install(0.0);
}

double TMOS6info::GainParameter(TMOSmodel* model) { return Level6(model)->kc.Real(); }

void TMOS6info::SeriesConductances(TMOSmodel* model, TMOSinstance* instance) {
  // A sheet resistance with no squares counts one square.
  auto conductance = [&](const TGivenValue& r, TGivenValue& squares) {
    if (r.Given) return r.Real() != 0.0 ? 1.0 / r.Real() : 0.0;
    if (!model->rsh.Given) return 0.0;
    if (!squares.Given || squares.Real() == 0.0) squares.Install(1.0);
    const double sheet = model->rsh.Real();
    return sheet != 0.0 ? 1.0 / (sheet * squares.Real()) : 0.0;
  };
  instance->drainconductance = conductance(model->rd, instance->nrd);
  instance->sourceconductance = conductance(model->rs, instance->nrs);
}
