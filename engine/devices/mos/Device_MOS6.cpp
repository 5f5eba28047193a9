/*
 * Supplies what the level-6 MOSFET adds to the common MOSFET code: its parameter tables, the set
 * and ask entry points of its model, and the hooks that fill in level-specific defaults. Set and
 * ask look up the held field with Param and hand it to the common routines, which deal with the
 * special ids listed in kCommonIds first. The shared setup calls SetupModel for each model; the
 * shared temperature step then calls the gain and body defaults, and for each instance
 * GainParameter and SeriesConductances. That order matters, because the gain default needs the
 * oxide capacitance and the instance values need the finished gain factor.
 */
#include "Device_MOS6.h"

#include <memory>

#include "ResultCodes.h"
#include "TValue.h"

using namespace devkit;

namespace {
// A row with ptAsk but without ptSet can only be read, and the reverse can only be written; the
// other row flags below build on this split.
constexpr uint32_t kRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kQuietRow = kRealRow | ptUninteresting;
constexpr uint32_t kAsk = ptReal | ptAsk;
constexpr uint32_t kQuietAsk = kAsk | ptUninteresting;

// SetTerminals takes the names in this order, the same drain, gate, source, bulk order in which
// the terminals are written on an instance.
const char* const kTerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

// The common runs of instance rows with this level's own rows between them.
constexpr TParameterDescriptor kCurrentRows[] = {
    {"id", miId, kAsk, "Drain current"},
    {"cd", miId, kAsk | ptRedundant, "Drain current"},
    {"is", miIs, kAsk, "Source current"},
    {"ig", miIg, kAsk, "Gate current "},
    {"ib", miIb, kAsk, "Bulk current "},
    {"ibs", miIbs, kAsk, "B-S junction capacitance"},
    {"ibd", miIbd, kAsk, "B-D junction capacitance"},
};
constexpr TParameterDescriptor kBiasRows[] = {
    {"nrd", miNrd, kQuietRow, "Drain squares"},
    {"nrs", miNrs, kQuietRow, "Source squares"},
    {"off", miOff, ptFlag | ptSet, "Device initially off"},
    {"icvds", miIcvds, kQuietRow | ptAc, "Initial D-S voltage"},
    {"icvgs", miIcvgs, kQuietRow | ptAc, "Initial G-S voltage"},
    {"icvbs", miIcvbs, kQuietRow | ptAc, "Initial B-S voltage"},
};
constexpr TParameterDescriptor kConductanceRows[] = {
    {"rs", miRs, kAsk, "Source resistance"},
    {"sourceconductance", miSourceConductance, kQuietAsk, "Source conductance"},
    {"rd", miRd, kAsk, "Drain resistance"},
    {"drainconductance", miDrainConductance, kQuietAsk, "Drain conductance"},
    {"von", miVon, kAsk, "Turn-on voltage"},
    {"vdsat", miVdsat, kAsk, "Saturation drain voltage"},
};
constexpr TParameterDescriptor kSmallSignalRows[] = {
    {"gmbs", miGmbs, kAsk, "Bulk-Source transconductance"}, {"gm", miGm, kAsk, "Transconductance"},
    {"gds", miGds, kAsk, "Drain-Source conductance"},       {"gbd", miGbd, kAsk, "Bulk-Drain conductance"},
    {"gbs", miGbs, kAsk, "Bulk-Source conductance"},        {"cgs", miCapgs, kAsk, "Gate-Source capacitance"},
    {"cgd", miCapgd, kAsk, "Gate-Drain capacitance"},       {"cgb", miCapgb, kAsk, "Gate-Bulk capacitance"},
    {"cbd", miCbd, kAsk, "Bulk-Drain capacitance"},         {"cbs", miCbs, kAsk, "Bulk-Source capacitance"},
};

// The rows carry the common mi ids, the ones that SetParam and AskParam of TMOSinstance switch on.
// A new row therefore needs a case there or an entry in kHeldParams, or it ends in rcBadParameter.
constexpr auto kInstanceParams =
    mos::JoinRows(mos::kGeometryRows, kCurrentRows, mos::kTerminalVoltageRows, kBiasRows,
                  mos::kTemperatureAndSensitivityRows, mos::kNodeRows, kConductanceRows, mos::kCriticalVoltageRows,
                  kSmallSignalRows, mos::kZeroBiasCapacitanceRows, mos::kChargeCapacitanceRows, mos::kClosingRows);

// Two rows may share an id: vt0 and uo are second spellings of vto and u0 and reach the same
// field. The rows from GDSNOI to W lie in the PSpice id range, so setting one gives a warning with
// the keyword found here and stores nothing.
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
    {"GDSNOI", mos6Gdsnoi, kRealRow, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", mos6Jssw, kRealRow, "bulk p-nsaturation sidewall current/length"},
    {"L", mos6L, kRealRow, "channel length"},
    {"N", mos6N, kRealRow, "bulk p-nemission coefficient"},
    {"NLEV", mos6Nlev, kRealRow, "noise equation selector"},
    {"PBSW", mos6Pbsw, kRealRow, "bulk p-nsidewall potential"},
    {"RB", mos6Rb, kRealRow, "bulk ohmic resistance"},
    {"RDS", mos6Rds, kRealRow, "drain-source shunt resistance"},
    {"RG", mos6Rg, kRealRow, "gate ohmic resistance"},
    {"TT", mos6Tt, kRealRow, "bulk p-n transit time"},
    {"W", mos6W, kRealRow, "channel width"},
};

// The real parameters by id.
const TFieldRow<TMOS6model> kRealParams[] = {
    {mos6Vto, &TMOS6model::vto},         {mos6Kv, &TMOS6model::kv},           {mos6Nv, &TMOS6model::nv},
    {mos6Kc, &TMOS6model::kc},           {mos6Nc, &TMOS6model::nc},           {mos6Nvth, &TMOS6model::nvth},
    {mos6Ps, &TMOS6model::ps},           {mos6Gamma, &TMOS6model::gamma},     {mos6Gamma1, &TMOS6model::gamma1},
    {mos6Sigma, &TMOS6model::sigma},     {mos6Phi, &TMOS6model::phi},         {mos6Lambda, &TMOS6model::lambda},
    {mos6Lambda0, &TMOS6model::lambda0}, {mos6Lambda1, &TMOS6model::lambda1}, {mos6Rd, &TMOS6model::rd},
    {mos6Rs, &TMOS6model::rs},           {mos6Cbd, &TMOS6model::cbd},         {mos6Cbs, &TMOS6model::cbs},
    {mos6Is, &TMOS6model::is},           {mos6Pb, &TMOS6model::pb},           {mos6Cgso, &TMOS6model::cgso},
    {mos6Cgdo, &TMOS6model::cgdo},       {mos6Cgbo, &TMOS6model::cgbo},       {mos6Cj, &TMOS6model::cj},
    {mos6Mj, &TMOS6model::mj},           {mos6Cjsw, &TMOS6model::cjsw},       {mos6Mjsw, &TMOS6model::mjsw},
    {mos6Js, &TMOS6model::js},           {mos6Tox, &TMOS6model::tox},         {mos6Ld, &TMOS6model::ld},
    {mos6Rsh, &TMOS6model::rsh},         {mos6U0, &TMOS6model::u0},           {mos6Fc, &TMOS6model::fc},
    {mos6Nsub, &TMOS6model::nsub},       {mos6Nss, &TMOS6model::nss},         {mos6Tnom, &TMOS6model::tnom},
};

// The initialiser is positional, so the entries must follow the member order of TCommonIds.
// Because tnom is listed, the common routines handle it before they look at the held field, and it
// is there that the Celsius offset is added on setting.
const TMOSmodel::TCommonIds kCommonIds = {mos6Tpg, mos6Type, mos6Nmos, mos6Pmos, mos6Tnom, mos6FirstPSpice,
                                          mos6LastPSpice, "MOS6ask",
                                          // Level 6 takes the flags without marking the type given and
                                          // answers tnom in kelvin, given or installed.
                                          false, false};

}  // namespace

// --- model

TMOS6model::TMOS6model(int32_t lineNumber) : TMOSmodel(lineNumber) {
  // The gate type reads 0 until the temperature step installs its default.
  tpg = 0;
}

// The result is null for ids outside kRealParams, such as tpg or nmos; the common routines take
// those two by id before they come to the held value.
TGivenValue* TMOS6model::Param(int32_t id) { return FieldOfId(*this, kRealParams, id); }

// The table goes along only so that a PSpice id can be turned back into its keyword for the
// warning.
int32_t TMOS6model::SetModelParam(int32_t id, TAbstractValue* value) {
  return SetCommonParam(kCommonIds, kModelParams, std::size(kModelParams), id, value, Param(id));
}

// The circuit is not needed, since each answer comes from the model alone.
int32_t TMOS6model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskCommonParam(kCommonIds, id, value, Param(id));
}

// --- descriptor

TMOS6info::TMOS6info() {
  Name = "Mos6";
  Description = "Level 6 MOSfet model with Meyer capacitance model";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kInstanceParams.Rows, kModelParams);
}

namespace {
// The cast is unchecked and relies on the caller passing a TMOS6model.
TMOS6model* Level6(TMOSmodel* model) { return static_cast<TMOS6model*>(model); }
}  // namespace

void TMOS6info::SetupModel(TMOSmodel* model) {
  // lambda is only the default of lambda0, taken again at every setup.
  TMOS6model* m = Level6(model);
  // Install leaves Given unset, which is what lets the default follow a changed lambda. With
  // lambda = 0.02 and no lambda0, lambda0 becomes 0.02; if lambda is then set to 0.03, the next
  // setup gives 0.03. With neither given it is 0.
  if (!m->lambda0.Given) m->lambda0.Install(m->lambda.Given ? m->lambda.Real() : 0.0);
}

// Must run after coxPerArea is set, as TemperatureModel does. When that step skips the hook for
// lack of an oxide thickness, kc keeps the value it already holds, initially 5e-5.
void TMOS6info::DeriveGainDefaults(TMOSmodel* model) {
  TMOS6model* m = Level6(model);
  // A given kc ends the step before u0 gets its default of 600, so u0 then stays as it was.
  if (m->kc.Given) return;
  if (!m->u0.Given) m->u0.Install(600.0);
  // The factor 1e-4 turns the mobility from cm² to m². With u0 = 600 and an oxide of 1e-7 m,
  // coxPerArea is about 3.453e-4 and kc becomes 0.5 · 600 · 3.453e-4 · 1e-4, about 1.04e-5.
  m->kc.Install(0.5 * m->u0.Real() * m->coxPerArea * 1e-4);
}

// Reached only when nsub is given and high enough, after gamma has been settled.
void TMOS6info::DeriveBodyDefaults(TMOSmodel* model) {
  TMOS6model* m = Level6(model);
  if (!m->gamma1.Given) m->gamma1.Install(0.0);
}

// TemperatureInstance divides this by the temperature ratio to the power 1.5 to get the instance's
// gain, so it must return the value at the nominal temperature.
double TMOS6info::GainParameter(TMOSmodel* model) { return Level6(model)->kc.Real(); }

// Replaces the common version, which gives no conductance when the squares are zero. A result of 0
// stands for no series resistance, not for an open circuit.
void TMOS6info::SeriesConductances(TMOSmodel* model, TMOSinstance* instance) {
  // A sheet resistance with no squares counts one square.
  auto conductance = [&](const TGivenValue& r, TGivenValue& squares) {
    // A given resistance decides alone: a given 0 returns 0 here and the sheet resistance is not
    // consulted.
    if (r.Given) return r.Real() != 0.0 ? 1.0 / r.Real() : 0.0;
    if (!model->rsh.Given) return 0.0;
    // The one square is written into the instance, so a later ask for nrd or nrs reads 1.
    if (!squares.Given || squares.Real() == 0.0) squares.Install(1.0);
    const double sheet = model->rsh.Real();
    // With rsh = 20 and no squares given this is 1 / (20 · 1) = 0.05; with two squares it is
    // 0.025.
    return sheet != 0.0 ? 1.0 / (sheet * squares.Real()) : 0.0;
  };
  instance->drainconductance = conductance(model->rd, instance->nrd);
  instance->sourceconductance = conductance(model->rs, instance->nrs);
}
