#include "Device_MOS6.h"

#include <cmath>
#include <iterator>
#include <string>

#include "EngineHooks.h"
#include "EngineReferences.h"
#include "TFrontEndOps.h"
#include "TValue.h"

using namespace devkit;

namespace {
constexpr uint32_t kRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kQuietRow = kRealRow | ptUninteresting;
constexpr uint32_t kAsk = ptReal | ptAsk;
constexpr uint32_t kQuietAsk = kAsk | ptUninteresting;
constexpr uint32_t kNodeAsk = ptInteger | ptAsk | ptUninteresting;
}  // namespace

const TParameterDescriptor kMOS6InstanceParams[] = {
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
const int32_t kMOS6InstanceParamCount = static_cast<int32_t>(std::size(kMOS6InstanceParams));

const TParameterDescriptor kMOS6ModelParams[] = {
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
const int32_t kMOS6ModelParamCount = static_cast<int32_t>(std::size(kMOS6ModelParams));

namespace {
struct TDefault {
  int32_t Id;
  double Value;
};
// Every real parameter not listed starts at 0; tnom is installed by the
// temperature pass.
const TDefault kModelDefaults[] = {
    {mos6Kv, 2.0}, {mos6Nv, 0.5},  {mos6Kc, 5e-5}, {mos6Nc, 1.0},  {mos6Nvth, 0.5},
    {mos6Phi, 0.6}, {mos6Is, 1e-14}, {mos6Pb, 0.8}, {mos6Mj, 0.5},  {mos6Mjsw, 0.5}, {mos6Fc, 0.5},
};

// Silicon: intrinsic carrier density (per m^3), 2·eps_si, the oxide
// permittivity and the band gap at the nominal temperature.
constexpr double kIntrinsicDensity = 1.45e16;
constexpr double kTwoEpsSi = 2.0 * 11.7 * 8.854214871e-12;
constexpr double kEpsOx = 3.45314379969e-11;

double BandGap(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }

bool IsPSpiceOnly(int32_t id) { return id >= mos6FirstPSpice && id <= mos6LastPSpice; }

const char* ModelKeyword(int32_t id) {
  for (const TParameterDescriptor& row : kMOS6ModelParams)
    if (row.Id == id) return row.Keyword;
  return "";
}
}  // namespace

TMOS6model::TMOS6model(int32_t lineNumber) : TDeviceModel(lineNumber) {
  for (const TDefault& d : kModelDefaults) Values[d.Id - mos6Vto].Install(d.Value);
}

TGivenValue* TMOS6model::Param(int32_t id) {
  if (id < mos6Vto || id > mos6Tnom || id == mos6Tpg || id == mos6Nmos || id == mos6Pmos) return nullptr;
  return &Values[id - mos6Vto];
}

int32_t TMOS6model::SetModelParam(int32_t id, TAbstractValue* value) {
  if (IsPSpiceOnly(id)) {
    EngineMessages().AddHostMessage(3, std::string("Unsupported pspice parameter ") + ModelKeyword(id) + " ignored.",
                                    LineNumber);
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

void TMOS6model::PrepareSetup() {
  TGivenValue& lambda0 = Values[mos6Lambda0 - mos6Vto];
  if (!lambda0.Given) lambda0.Install(Given(mos6Lambda) ? Value(mos6Lambda) : 0.0);
}

int32_t TMOS6model::PrepareTemperature(TAbstractCircuit* circuit) {
  TGivenValue& tnomValue = Values[mos6Tnom - mos6Vto];
  if (!tnomValue.Given) tnomValue.Install(circuit->GetNomTemp());
  tnom = tnomValue.Real();
  fact1 = tnom / kReferenceTemp;
  vtnom = tnom * kKoverQ;
  egfet1 = BandGap(tnom);
  const double argNom = -egfet1 / (2.0 * kBoltzmann * tnom) + 1.1150877 / (2.0 * kBoltzmann * kReferenceTemp);
  pbfact1 = -2.0 * vtnom * (1.5 * std::log(fact1) + kCharge * argNom);

  const double tox = Value(mos6Tox);
  if (!Given(mos6Tox) || tox == 0.0) {
    coxPerArea = 0.0;
    return 0;
  }
  coxPerArea = kEpsOx / tox;
  if (!Given(mos6Kc)) {
    if (!Given(mos6U0)) Param(mos6U0)->Install(600.0);
    Param(mos6Kc)->Install(0.5 * Value(mos6U0) * coxPerArea * 1e-4);
  }
  if (!Given(mos6Nsub)) return 0;

  const double nsub = Value(mos6Nsub) * 1e6;  // per cm^3 on the card
  if (nsub <= kIntrinsicDensity) {
    Param(mos6Nsub)->Install(0.0);
    if (const TFrontEndOps* ops = FrontEnd()) ops->ErrorReport(ErrFatal, -1, "%s: Nsub < Ni", Name ? Name : "");
    return 7;
  }
  if (!Given(mos6Phi)) {
    double phi = 2.0 * vtnom * std::log(nsub / kIntrinsicDensity);
    if (phi < 0.1) phi = 0.1;
    Param(mos6Phi)->Install(phi);
  }
  const double phi = Value(mos6Phi);
  const double fermis = deviceType * 0.5 * phi;
  double wkfng = 3.2;
  if (!tpgGiven) tpg = 1;
  if (tpg != 0) {
    const double fermig = deviceType * tpg * 0.5 * egfet1;
    wkfng = 3.25 + 0.5 * egfet1 - fermig;
  }
  const double wkfngs = wkfng - (3.25 + 0.5 * egfet1 + fermis);
  if (!Given(mos6Gamma)) Param(mos6Gamma)->Install(std::sqrt(kTwoEpsSi * kCharge * nsub) / coxPerArea);
  if (!Given(mos6Gamma1)) Param(mos6Gamma1)->Install(0.0);
  if (!Given(mos6Vto)) {
    if (!Given(mos6Nss)) Param(mos6Nss)->Install(0.0);
    const double vfb = wkfngs - Value(mos6Nss) * 1e4 * kCharge / coxPerArea;
    Param(mos6Vto)->Install(vfb + deviceType * (Value(mos6Gamma) * std::sqrt(phi) + phi));
  }
  return 0;
}
