/*
 * Supplies the level-1 MOSFET with its parameter tables, gain defaults and drain current, on top
 * of the common MOSFET code. The descriptor's constructor registers the tables; a model
 * parameter's id then leads through Param to the field that is set or asked. DeriveGainDefaults
 * may replace the gain parameter, so it has to run before GainParameter is read. DrainCurrent
 * reads gamma and lambda from the copies HoldLoadValues makes, so a changed parameter has no
 * effect on the current until those copies are made again.
 */
#include "Device_MOS1.h"

#include <cmath>

#include "ResultCodes.h"
#include "TValue.h"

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
// These two names come back in kConductanceRows with the ids miCapgs and miCapgd, so a name alone
// does not identify a row of the joined table; the id does.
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

// Joined at compile time, in argument order. Several of the mos:: runs also go into the level-2
// table, so an edit to one of those changes both levels.
constexpr auto kInstanceParams = mos::JoinRows(
    mos::kGeometryRows, kBiasRows, mos::kTemperatureAndSensitivityRows, kCurrentRows, mos::kTerminalVoltageRows,
    kGateCapacitanceRows, mos::kNodeRows, kSaturationRows, mos::kCriticalVoltageRows, kConductanceRows,
    mos::kChargeCapacitanceRows, mos::kZeroBiasCapacitanceRows, mos::kClosingRows);

// Two names may share an id: vt0 and uo are aliases of vto and u0, marked ptRedundant. The
// upper-case rows at the end have ids from mos1FirstPSpice to mos1LastPSpice and no entry in
// kRealParams, so Param finds no field for them.
const TParameterDescriptor kModelParams[] = {
    {"type", mos1Type, ptString | ptAsk, "N-channel or P-channel MOS"},
    {"vto", mos1Vto, kRow, "Threshold voltage"},
    {"vt0", mos1Vto, kRow | ptRedundant, "Threshold voltage"},
    {"kp", mos1Kp, kRow, "Transconductance parameter"},
    {"gamma", mos1Gamma, kRow, "Bulk threshold parameter"},
    {"phi", mos1Phi, kRow, "Surface potential"},
    {"lambda", mos1Lambda, kRow, "Channel length modulation"},
    {"rd", mos1Rd, kRow, "Drain ohmic resistance"},
    {"rs", mos1Rs, kRow, "Source ohmic resistance"},
    {"cbd", mos1Cbd, kRow | ptAc, "B-D junction capacitance"},
    {"cbs", mos1Cbs, kRow | ptAc, "B-S junction capacitance"},
    {"is", mos1Is, kRow, "Bulk junction sat. current"},
    {"pb", mos1Pb, kRow, "Bulk junction potential"},
    {"cgso", mos1Cgso, kRow | ptAc, "Gate-source overlap cap."},
    {"cgdo", mos1Cgdo, kRow | ptAc, "Gate-drain overlap cap."},
    {"cgbo", mos1Cgbo, kRow | ptAc, "Gate-bulk overlap cap."},
    {"rsh", mos1Rsh, kRow, "Sheet resistance"},
    {"cj", mos1Cj, kRow | ptAc, "Bottom junction cap per area"},
    {"mj", mos1Mj, kRow, "Bottom grading coefficient"},
    {"cjsw", mos1Cjsw, kRow | ptAc, "Side junction cap per area"},
    {"mjsw", mos1Mjsw, kRow, "Side grading coefficient"},
    {"js", mos1Js, kRow, "Bulk jct. sat. current density"},
    {"tox", mos1Tox, kRow, "Oxide thickness"},
    {"ld", mos1Ld, kRow, "Lateral diffusion"},
    {"u0", mos1U0, kRow, "Surface mobility"},
    {"uo", mos1U0, kRow | ptRedundant, "Surface mobility"},
    {"fc", mos1Fc, kRow, "Forward bias jct. fit parm."},
    {"nmos", mos1Nmos, ptFlag | ptSet, "N type MOSfet model"},
    {"pmos", mos1Pmos, ptFlag | ptSet, "P type MOSfet model"},
    {"nsub", mos1Nsub, kRow, "Substrate doping"},
    {"tpg", mos1Tpg, ptInteger | ptAsk | ptSet, "Gate type"},
    {"nss", mos1Nss, kRow, "Surface state density"},
    {"tnom", mos1Tnom, kRow, "Parameter measurement temperature"},
    {"kf", mos1Kf, kRow, "Flicker noise coefficient"},
    {"af", mos1Af, kRow, "Flicker noise exponent"},
    {"GDSNOI", mos1Gdsnoi, kRow, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", mos1Jssw, kRow, "bulk p-nsaturation sidewall current/length"},
    {"L", mos1L, kRow, "channel length"},
    {"N", mos1N, kRow, "bulk p-nemission coefficient"},
    {"NLEV", mos1Nlev, kRow, "noise equation selector"},
    {"PBSW", mos1Pbsw, kRow, "bulk p-nsidewall potential"},
    {"RB", mos1Rb, kRow, "bulk ohmic resistance"},
    {"RDS", mos1Rds, kRow, "drain-source shunt resistance"},
    {"RG", mos1Rg, kRow, "gate ohmic resistance"},
    {"TT", mos1Tt, kRow, "bulk p-n transit time"},
    {"W", mos1W, kRow, "channel width"},
    {"WD", mos1Wd, kRow, "lateral diffusion (width)"},
    {"XQC", mos1Xqc, kRow, "fraction of channel charge attributed to drain"},
};

// The held real parameters: vto to nsub, nss, tnom, kf and af.
const TFieldRow<TMOS1model> kRealParams[] = {
    {mos1Vto, &TMOS1model::vto},   {mos1Kp, &TMOS1model::kp},         {mos1Gamma, &TMOS1model::gamma},
    {mos1Phi, &TMOS1model::phi},   {mos1Lambda, &TMOS1model::lambda}, {mos1Rd, &TMOS1model::rd},
    {mos1Rs, &TMOS1model::rs},     {mos1Cbd, &TMOS1model::cbd},       {mos1Cbs, &TMOS1model::cbs},
    {mos1Is, &TMOS1model::is},     {mos1Pb, &TMOS1model::pb},         {mos1Cgso, &TMOS1model::cgso},
    {mos1Cgdo, &TMOS1model::cgdo}, {mos1Cgbo, &TMOS1model::cgbo},     {mos1Cj, &TMOS1model::cj},
    {mos1Mj, &TMOS1model::mj},     {mos1Cjsw, &TMOS1model::cjsw},     {mos1Mjsw, &TMOS1model::mjsw},
    {mos1Js, &TMOS1model::js},     {mos1Tox, &TMOS1model::tox},       {mos1Ld, &TMOS1model::ld},
    {mos1Rsh, &TMOS1model::rsh},   {mos1U0, &TMOS1model::u0},         {mos1Fc, &TMOS1model::fc},
    {mos1Nsub, &TMOS1model::nsub}, {mos1Nss, &TMOS1model::nss},       {mos1Tnom, &TMOS1model::tnom},
    {mos1Kf, &TMOS1model::kf},     {mos1Af, &TMOS1model::af},
};

// The initializer is positional, so its order has to follow the members of TCommonIds. These are
// the ids the common set and ask code must recognise by role, since their numbers differ between
// levels: type is 133 here and 141 in level 2.
const TMOSmodel::TCommonIds kCommonIds = {mos1Tpg,  mos1Type,        mos1Nmos,       mos1Pmos,
                                          mos1Tnom, mos1FirstPSpice, mos1LastPSpice, "MOS1ask"};

}  // namespace

// --- model

TMOS1model::TMOS1model(int32_t lineNumber) : TMOSmodel(lineNumber) {}

// The pointer refers to a member of this model, so writing through it changes the model and it
// must not outlive it.
TGivenValue* TMOS1model::Param(int32_t id) { return FieldOfId(*this, kRealParams, id); }

int32_t TMOS1model::SetModelParam(int32_t id, TAbstractValue* value) {
  // Param(id) is null for tpg, type, nmos, pmos and the PSpice keywords; the common code has to
  // tell these apart by kCommonIds. The table goes along with its row count, so a new row needs no
  // other change here.
  return SetCommonParam(kCommonIds, kModelParams, std::size(kModelParams), id, value, Param(id));
}

int32_t TMOS1model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  // The table marks these askable, but the ask has never answered them.
  if (id == mos1Kf || id == mos1Af) return rcBadParameter;
  return AskCommonParam(kCommonIds, id, value, Param(id));
}

// --- descriptor

TMOS1info::TMOS1info() {
  Name = "Mos1";
  Description = "Level 1 MOSfet model with Meyer capacitance model";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kInstanceParams.Rows, kModelParams);
}

// A given kp wins, and the early return then leaves u0 untouched, which works because the level-1
// drain current does not read u0. Otherwise kp comes from the mobility and the oxide, so
// coxPerArea must be set before the call.
void TMOS1info::DeriveGainDefaults(TMOSmodel* entry) {
  auto* model = static_cast<TMOS1model*>(entry);
  if (model->kp.Given) return;
  if (!model->u0.Given) model->u0.Install(600.0);
  // The factor 1e-4 turns the mobility from cm^2/Vs into m^2/Vs. With coxPerArea = 3.45e-4 F/m^2
  // and u0 = 600, kp is 3.45e-4 * 600 * 1e-4 = 2.07e-5 A/V^2.
  model->kp.Install(model->coxPerArea * model->u0.Real() * 1e-4);
}

double TMOS1info::GainParameter(TMOSmodel* model) { return static_cast<TMOS1model*>(model)->kp.Real(); }

// Evaluates the square law in the frame of the conducting direction: with mode not positive,
// source and drain swap roles, so vbd and vgd stand in for vbs and vgs. The results stay in that
// frame; mode is not applied to cdrain on the way out.
void TMOS1info::DrainCurrent(TMOSmodel* entry, TMOSinstance* m, const TMOSbias& bias, TMOSchannel& out) {
  auto* model = static_cast<TMOS1model*>(entry);
  const double gamma = model->heldGamma, lambda = model->heldLambda;
  const double vb = bias.mode > 0 ? bias.vbs : bias.vbd;
  double sarg;
  if (vb <= 0.0) {
    sarg = std::sqrt(m->tempPhi - vb);
  } else {
    // Under forward bulk bias the root is replaced by its tangent at vb = 0, which stays real for
    // large vb and joins the other branch with equal value and slope. With tempPhi = 0.6 and vb =
    // 0.3 it gives 0.775 - 0.3 / 1.549 = 0.581; from vb = 1.2 on it is held at zero.
    sarg = std::sqrt(m->tempPhi);
    sarg = Fmax(0.0, sarg - vb / (sarg + sarg));
  }
  out.von = model->deviceType * m->tempVbi + gamma * sarg;
  const double vgst = (bias.mode > 0 ? bias.vgs : bias.vgd) - out.von;
  out.vdsat = Fmax(vgst, 0.0);
  // For vb <= 0 this is how fast von falls as vb rises. The test avoids a division by zero once
  // the tangent above has been clamped.
  const double arg = sarg > 0.0 ? gamma / (sarg + sarg) : 0.0;
  if (vgst <= 0.0) {
    // At or below threshold there is no current at all, as this level has no weak-inversion term.
    // von and vdsat are already written, so the caller gets a complete result.
    out.cdrain = out.gm = out.gds = out.gmbs = 0.0;
    return;
  }
  const double vdsm = bias.mode * bias.vds;
  // The lambda factor applies in both regions, so current and conductances meet without a step at
  // vgst = vdsm.
  const double betap = bias.beta * (1.0 + lambda * vdsm);
  if (vgst <= vdsm) {
    // Saturation. With beta = 1e-4, lambda = 0.02, vgst = 1 and vdsm = 3, betap is 1.06e-4, cdrain
    // 5.3e-5 and gds 1e-6; gds comes from lambda alone.
    out.cdrain = betap * vgst * vgst * 0.5;
    out.gm = betap * vgst;
    out.gds = lambda * bias.beta * vgst * vgst * 0.5;
  } else {
    // Linear region. With the same device at vdsm = 0.5, betap is 1.01e-4 and cdrain is 1.01e-4 *
    // 0.5 * 0.75 = 3.79e-5.
    out.cdrain = betap * vdsm * (vgst - vdsm * 0.5);
    out.gm = betap * vdsm;
    out.gds = betap * (vgst - vdsm) + lambda * bias.beta * vdsm * (vgst - vdsm * 0.5);
  }
  // The bulk acts on the current through von only, so its transconductance is gm scaled by the
  // slope of von.
  out.gmbs = out.gm * arg;
}
