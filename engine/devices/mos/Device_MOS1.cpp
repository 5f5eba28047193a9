#include "Device_MOS1.h"

#include <cmath>

#include "TValue.h"
#include "ResultCodes.h"

using namespace devkit;

namespace {

const char* const kTerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

constexpr uint32_t kRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kQuietRow = kRow | ptUninteresting;
constexpr uint32_t kAskRow = ptReal | ptAsk;
constexpr uint32_t kQuietAsk = kAskRow | ptUninteresting;

// The common runs of instance rows with this level's own rows between them.
constexpr TParameterDescriptor kBiasRows[] = {
    {"nrd", miNrd, kQuietRow, "Drain squares"},
    {"nrs", miNrs, kQuietRow, "Source squares"},
    {"off", miOff, ptFlag | ptSet, "Device initially off"},
    {"icvds", miIcvds, kQuietRow, "Initial D-S voltage"},
    {"icvgs", miIcvgs, kQuietRow, "Initial G-S voltage"},
    {"icvbs", miIcvbs, kQuietRow, "Initial B-S voltage"},
};
constexpr TParameterDescriptor kCurrentRows[] = {
    {"id", miId, kAskRow, "Drain current"},
    {"is", miIs, kAskRow, "Source current"},
    {"ig", miIg, kAskRow, "Gate current "},
    {"ib", miIb, kAskRow, "Bulk current "},
    {"ibd", miIbd, kQuietAsk, "B-D junction current"},
    {"ibs", miIbs, kQuietAsk, "B-S junction current"},
};
constexpr TParameterDescriptor kGateCapacitanceRows[] = {
    {"cgs", miCgs, kAskRow, "Gate-Source capacitance"},
    {"cgd", miCgd, kAskRow, "Gate-Drain capacitance"},
};
constexpr TParameterDescriptor kSaturationRows[] = {
    {"von", miVon, kAskRow, " "},
    {"vdsat", miVdsat, kAskRow, "Saturation drain voltage"},
};
constexpr TParameterDescriptor kConductanceRows[] = {
    {"rs", miRs, kAskRow, "Source resistance"},
    {"sourceconductance", miSourceConductance, kQuietAsk, "Conductance of source"},
    {"rd", miRd, kAskRow, "Drain conductance"},
    {"drainconductance", miDrainConductance, kQuietAsk, "Conductance of drain"},
    {"gm", miGm, kAskRow, "Transconductance"},
    {"gds", miGds, kAskRow, "Drain-Source conductance"},
    {"gmb", miGmbs, kAskRow, "Bulk-Source transconductance"},
    {"gmbs", miGmbs, kAskRow | ptRedundant, ""},
    {"gbd", miGbd, kQuietAsk, "Bulk-Drain conductance"},
    {"gbs", miGbs, kQuietAsk, "Bulk-Source conductance"},
    {"cbd", miCbd, kAskRow, "Bulk-Drain capacitance"},
    {"cbs", miCbs, kAskRow, "Bulk-Source capacitance"},
    {"cgs", miCapgs, kAskRow, "Gate-Source capacitance"},
    {"cgd", miCapgd, kAskRow, "Gate-Drain capacitance"},
    {"cgb", miCapgb, kAskRow, "Gate-Bulk capacitance"},
};

constexpr auto kInstanceParams =
    mos::JoinRows(mos::kGeometryRows, kBiasRows, mos::kTemperatureAndSensitivityRows, kCurrentRows,
                  mos::kTerminalVoltageRows, kGateCapacitanceRows, mos::kNodeRows, kSaturationRows,
                  mos::kCriticalVoltageRows, kConductanceRows, mos::kChargeCapacitanceRows,
                  mos::kZeroBiasCapacitanceRows, mos::kClosingRows);

enum : int32_t {
  mos1Tpg = 126, mos1Nmos = 128, mos1Pmos = 129, mos1Tnom = 130, mos1Type = 133,
  mos1FirstPSpice = 134, mos1LastPSpice = 146
};

const TParameterDescriptor kModelParams[] = {
    {"type", mos1Type, ptString | ptAsk, "N-channel or P-channel MOS"},
    {"vto", 101, kRow, "Threshold voltage"},
    {"vt0", 101, kRow | ptRedundant, "Threshold voltage"},
    {"kp", 102, kRow, "Transconductance parameter"},
    {"gamma", 103, kRow, "Bulk threshold parameter"},
    {"phi", 104, kRow, "Surface potential"},
    {"lambda", 105, kRow, "Channel length modulation"},
    {"rd", 106, kRow, "Drain ohmic resistance"},
    {"rs", 107, kRow, "Source ohmic resistance"},
    {"cbd", 108, kRow | ptAc, "B-D junction capacitance"},
    {"cbs", 109, kRow | ptAc, "B-S junction capacitance"},
    {"is", 110, kRow, "Bulk junction sat. current"},
    {"pb", 111, kRow, "Bulk junction potential"},
    {"cgso", 112, kRow | ptAc, "Gate-source overlap cap."},
    {"cgdo", 113, kRow | ptAc, "Gate-drain overlap cap."},
    {"cgbo", 114, kRow | ptAc, "Gate-bulk overlap cap."},
    {"rsh", 122, kRow, "Sheet resistance"},
    {"cj", 115, kRow | ptAc, "Bottom junction cap per area"},
    {"mj", 116, kRow, "Bottom grading coefficient"},
    {"cjsw", 117, kRow | ptAc, "Side junction cap per area"},
    {"mjsw", 118, kRow, "Side grading coefficient"},
    {"js", 119, kRow, "Bulk jct. sat. current density"},
    {"tox", 120, kRow, "Oxide thickness"},
    {"ld", 121, kRow, "Lateral diffusion"},
    {"u0", 123, kRow, "Surface mobility"},
    {"uo", 123, kRow | ptRedundant, "Surface mobility"},
    {"fc", 124, kRow, "Forward bias jct. fit parm."},
    {"nmos", mos1Nmos, ptFlag | ptSet, "N type MOSfet model"},
    {"pmos", mos1Pmos, ptFlag | ptSet, "P type MOSfet model"},
    {"nsub", 125, kRow, "Substrate doping"},
    {"tpg", mos1Tpg, ptInteger | ptAsk | ptSet, "Gate type"},
    {"nss", 127, kRow, "Surface state density"},
    {"tnom", mos1Tnom, kRow, "Parameter measurement temperature"},
    {"kf", 131, kRow, "Flicker noise coefficient"},
    {"af", 132, kRow, "Flicker noise exponent"},
    {"GDSNOI", 134, kRow, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", 135, kRow, "bulk p-nsaturation sidewall current/length"},
    {"L", 136, kRow, "channel length"},
    {"N", 137, kRow, "bulk p-nemission coefficient"},
    {"NLEV", 138, kRow, "noise equation selector"},
    {"PBSW", 139, kRow, "bulk p-nsidewall potential"},
    {"RB", 140, kRow, "bulk ohmic resistance"},
    {"RDS", 141, kRow, "drain-source shunt resistance"},
    {"RG", 142, kRow, "gate ohmic resistance"},
    {"TT", 143, kRow, "bulk p-n transit time"},
    {"W", 144, kRow, "channel width"},
    {"WD", 145, kRow, "lateral diffusion (width)"},
    {"XQC", 146, kRow, "fraction of channel charge attributed to drain"},
};

// The real parameters by id (101 to 125, 127, 130 to 132).
const TFieldRow<TMOS1model> kRealParams[] = {
    {101, &TMOS1model::vto},   {102, &TMOS1model::kp},    {103, &TMOS1model::gamma}, {104, &TMOS1model::phi},
    {105, &TMOS1model::lambda}, {106, &TMOS1model::rd},   {107, &TMOS1model::rs},    {108, &TMOS1model::cbd},
    {109, &TMOS1model::cbs},   {110, &TMOS1model::is},    {111, &TMOS1model::pb},    {112, &TMOS1model::cgso},
    {113, &TMOS1model::cgdo},  {114, &TMOS1model::cgbo},  {115, &TMOS1model::cj},    {116, &TMOS1model::mj},
    {117, &TMOS1model::cjsw},  {118, &TMOS1model::mjsw},  {119, &TMOS1model::js},    {120, &TMOS1model::tox},
    {121, &TMOS1model::ld},    {122, &TMOS1model::rsh},   {123, &TMOS1model::u0},    {124, &TMOS1model::fc},
    {125, &TMOS1model::nsub},  {127, &TMOS1model::nss},   {130, &TMOS1model::tnom},  {131, &TMOS1model::kf},
    {132, &TMOS1model::af},
};

}  // namespace

// --- model

TMOS1model::TMOS1model(int32_t lineNumber) : TMOSmodel(lineNumber) {}

TGivenValue* TMOS1model::Param(int32_t id) { return FieldOfId(*this, kRealParams, id); }

int32_t TMOS1model::SetModelParam(int32_t id, TAbstractValue* value) {
  switch (id) {
    case mos1Tpg: SetGateType(value); return rcOk;
    case mos1Nmos:
    case mos1Pmos:
      if (PickChannel(value, id == mos1Nmos)) deviceTypeGiven = 1;
      return rcOk;
    case mos1Tnom: tnom.Set(value, kCelsiusOffset); return rcOk;
    default: break;
  }
  if (id >= mos1FirstPSpice && id <= mos1LastPSpice) {
    mos::WarnPSpiceRow(kModelParams, id, LineNumber);
    return rcOk;
  }
  return SetHeldParam(Param(id), value);
}

int32_t TMOS1model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case mos1Tpg: value = AskGateType(); return rcOk;
    case mos1Tnom: value = tnom.AskWithoutOffset(); return rcOk;
    case mos1Type: value = AskChannelType(); return rcOk;
    // The table marks these askable, but the ask has never answered them.
    case 131: case 132: return rcBadParameter;
    default: break;
  }
  if (id >= mos1FirstPSpice && id <= mos1LastPSpice) return RefusePSpiceAsk("MOS1ask");
  return AskHeldParam(Param(id), value);
}

// --- descriptor

TMOS1info::TMOS1info() {
  Name = "Mos1";
  Description = "Level 1 MOSfet model with Meyer capacitance model";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kInstanceParams.Rows, kModelParams);
}

void TMOS1info::DeriveGainDefaults(TMOSmodel* entry) {
  auto* model = static_cast<TMOS1model*>(entry);
  if (model->kp.Given) return;
  if (!model->u0.Given) model->u0.Install(600.0);
  model->kp.Install(model->coxPerArea * model->u0.Real() * 1e-4);
}

double TMOS1info::GainParameter(TMOSmodel* model) { return static_cast<TMOS1model*>(model)->kp.Real(); }

void TMOS1info::DrainCurrent(TMOSmodel* entry, TMOSinstance* m, const TMOSbias& bias, TMOSchannel& out) {
  auto* model = static_cast<TMOS1model*>(entry);
  const double gamma = model->gamma.Real(), lambda = model->lambda.Real();
  const double vb = bias.mode > 0 ? bias.vbs : bias.vbd;
  double sarg;
  if (vb <= 0.0) {
    sarg = std::sqrt(m->tempPhi - vb);
  } else {
    sarg = std::sqrt(m->tempPhi);
    sarg = std::fmax(0.0, sarg - vb / (sarg + sarg));
  }
  out.von = model->deviceType * m->tempVbi + gamma * sarg;
  const double vgst = (bias.mode > 0 ? bias.vgs : bias.vgd) - out.von;
  out.vdsat = std::fmax(vgst, 0.0);
  const double arg = sarg > 0.0 ? gamma / (sarg + sarg) : 0.0;
  if (vgst <= 0.0) {
    out.cdrain = out.gm = out.gds = out.gmbs = 0.0;
    return;
  }
  const double vdsm = bias.mode * bias.vds;
  const double betap = bias.beta * (1.0 + lambda * vdsm);
  if (vgst <= vdsm) {
    out.cdrain = betap * vgst * vgst * 0.5;
    out.gm = betap * vgst;
    out.gds = lambda * bias.beta * vgst * vgst * 0.5;
  } else {
    out.cdrain = betap * vdsm * (vgst - vdsm * 0.5);
    out.gm = betap * vdsm;
    out.gds = betap * (vgst - vdsm) + lambda * bias.beta * vdsm * (vgst - vdsm * 0.5);
  }
  out.gmbs = out.gm * arg;
}
