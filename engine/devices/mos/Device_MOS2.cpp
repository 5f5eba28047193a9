/*
 * Connects the level-2 MOSFET to the common MOSFET code: parameter tables, derived defaults, and
 * the hand-over to Mos2DrainCurrent, which does the channel equations. Work is split between a
 * temperature step and the load. The first derives gain, depletion and junction values and then
 * has HoldLevelValues copy what the equations need into the instance's held inputs; the second
 * adds the bias to those inputs and evaluates. A parameter changed after the copy therefore has no
 * effect on the drain current until the temperature step runs again.
 */
#include "Device_MOS2.h"

#include <cmath>

#include "Device_MOS2Load.h"
#include "ResultCodes.h"
#include "TValue.h"

using namespace devkit;

namespace {

const char* const kMOS2TerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

constexpr uint32_t kMOS2Row = ptReal | ptAsk | ptSet;
constexpr uint32_t kMOS2QuietRow = kMOS2Row | ptUninteresting;
constexpr uint32_t kAsk = ptReal | ptAsk;
constexpr uint32_t kMOS2QuietAsk = kAsk | ptUninteresting;
// Node numbers are integers that can be asked but not set.
constexpr uint32_t kNodeAsk = ptInteger | ptAsk | ptUninteresting;

// The relative permittivity of silicon, 11.7, times that of vacuum, 8.854e-12 F/m. Being per
// metre, it needs doping per cubic metre wherever it is used below.
constexpr double kSiliconPermittivity = 1.035943139907e-10;  // F/m

// The rows carry the common ids; the table below renumbers them.
constexpr TParameterDescriptor kMOS2CurrentRows[] = {
    {"id", miId, kAsk, "Drain current"},          {"cd", miId, kAsk | ptRedundant, ""},
    {"ibd", miIbd, kAsk, "B-D junction current"}, {"ibs", miIbs, kAsk, "B-S junction current"},
    {"is", miIs, kAsk, "Source current "},        {"ig", miIg, kAsk, "Gate current "},
    {"ib", miIb, kAsk, "Bulk current "},
};
// The ic row takes the three initial voltages as one vector in the order D-S, G-S, B-S and can
// only be set; the icvds, icvgs and icvbs rows can also be asked.
constexpr TParameterDescriptor kMOS2BiasRows[] = {
    {"nrd", miNrd, kMOS2QuietRow, "Drain squares"},
    {"nrs", miNrs, kMOS2QuietRow, "Source squares"},
    {"off", miOff, ptFlag | ptSet, "Device initially off"},
    {"icvds", miIcvds, kMOS2QuietRow | ptAc, "Initial D-S voltage"},
    {"icvgs", miIcvgs, kMOS2QuietRow | ptAc, "Initial G-S voltage"},
    {"icvbs", miIcvbs, kMOS2QuietRow | ptAc, "Initial B-S voltage"},
    {"temp", miTemp, kMOS2QuietRow, "Instance operating temperature"},
    {"ic", miIcVector, ptSet | ptVector, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", miSensL, ptFlag | ptSet, "flag to request sensitivity WRT length"},
    {"sens_w", miSensW, ptFlag | ptSet, "flag to request sensitivity WRT width"},
    {"cgs", miCgs, kAsk, "Gate-Source capacitance"},
    {"cgd", miCgd, kAsk, "Gate-Drain capacitance"},
    {"dnode", miDnode, kNodeAsk, "Number of drain node"},
    {"gnode", miGnode, kNodeAsk, "Number of gate node"},
    {"snode", miSnode, kNodeAsk, "Number of source node"},
    {"bnode", miBnode, kNodeAsk, "Number of bulk node"},
    {"dnodeprime", miDnodeprime, kNodeAsk, "Number of internal drain node"},
    {"snodeprime", miSnodeprime, kNodeAsk, "Number of internal source node"},
    {"von", miVon, kAsk, " "},
    {"vdsat", miVdsat, kAsk, "Saturation drain voltage"},
};
// cgs and cgd already stand in kMOS2BiasRows with the ids miCgs and miCgd; here they carry miCapgs
// and miCapgd. gmbs is a redundant second name for the id of gmb.
constexpr TParameterDescriptor kMOS2ConductanceRows[] = {
    {"rs", miRs, kAsk, "Source resistance"},
    {"sourceconductance", miSourceConductance, kMOS2QuietAsk, "Source conductance"},
    {"rd", miRd, kAsk, "Drain resistance"},
    {"drainconductance", miDrainConductance, kMOS2QuietAsk, "Drain conductance"},
    {"gm", miGm, kAsk, "Transconductance"},
    {"gds", miGds, kAsk, "Drain-Source conductance"},
    {"gmb", miGmbs, kAsk, "Bulk-Source transconductance"},
    {"gmbs", miGmbs, kAsk | ptRedundant, ""},
    {"gbd", miGbd, kMOS2QuietAsk, "Bulk-Drain conductance"},
    {"gbs", miGbs, kMOS2QuietAsk, "Bulk-Source conductance"},
    {"cbd", miCbd, kAsk, "Bulk-Drain capacitance"},
    {"cbs", miCbs, kAsk, "Bulk-Source capacitance"},
    {"cgs", miCapgs, kAsk, "Gate-Source capacitance"},
    {"cgd", miCapgd, kAsk, "Gate-Drain capacitance"},
    {"cgb", miCapgb, kAsk, "Gate-Bulk capacitance"},
    {"cbd0", miCbd0, kMOS2QuietAsk, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", miCbdsw0, kMOS2QuietAsk, " "},
    {"cbs0", miCbs0, kMOS2QuietAsk, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", miCbssw0, kMOS2QuietAsk, " "},
};
// Sensitivities are real rows except the two cplx ones, which are typed ptComplex. The last four
// rows, nrg to n, are the only ones here that can be set.
constexpr TParameterDescriptor kClosingRows[] = {
    {"qgs", miQgs, kMOS2QuietAsk, "Gate-Source charge storage"},
    {"qgd", miQgd, kMOS2QuietAsk, "Gate-Drain charge storage"},
    {"qgb", miQgb, kMOS2QuietAsk, "Gate-Bulk charge storage"},
    {"qbd", miQbd, kMOS2QuietAsk, "Bulk-Drain charge storage"},
    {"qbs", miQbs, kMOS2QuietAsk, "Bulk-Source charge storage"},
    {"p", miP, kMOS2QuietAsk, "Instantaneous power "},
    {"sens_l_dc", miSensLDc, kMOS2QuietAsk, "dc sensitivity wrt length"},
    {"sens_l_real", miSensLReal, kMOS2QuietAsk, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", miSensLImag, kMOS2QuietAsk, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", miSensLCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt length"},
    {"sens_l_mag", miSensLMag, kMOS2QuietAsk, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", miSensLPh, kMOS2QuietAsk, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", miSensWDc, kMOS2QuietAsk, "dc sensitivity wrt width"},
    {"sens_w_real", miSensWReal, kMOS2QuietAsk, "dc sensitivity and real part of ac sensitivity wrt width"},
    {"sens_w_imag", miSensWImag, kMOS2QuietAsk, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", miSensWMag, kMOS2QuietAsk, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", miSensWPh, kMOS2QuietAsk, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", miSensWCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt width"},
    {"nrg", miNrg, kMOS2QuietRow, "Gate squares"},
    {"nrb", miNrb, kMOS2QuietRow, "Substrate squares"},
    {"m", miM, kMOS2QuietRow, "Parallel device multiplier"},
    {"n", miN, kMOS2QuietRow, "Series device multiplier"},
};

// WithLevel23Ids replaces the common ids by the numbering of levels 2 and 3, and
// TMOS2instance::CommonId translates an incoming id back. Both pass the same flag, false, and have
// to keep agreeing, or a name would reach the wrong quantity.
constexpr auto kMOS2InstanceParams = mos::WithLevel23Ids(
    mos::JoinRows(mos::kGeometryRows, kMOS2CurrentRows, mos::kTerminalVoltageRows, kMOS2BiasRows,
                  mos::kCriticalVoltageRows, kMOS2ConductanceRows, mos::kChargeCapacitanceRows, kClosingRows),
    false);
// Catches a row lost or added by accident, in the shared runs as well. The four runs defined above
// hold 7 + 20 + 19 + 22 = 68 rows and the shared ones the other 17; a deliberate change has to
// update the count.
static_assert(sizeof(kMOS2InstanceParams.Rows) / sizeof(TParameterDescriptor) == 85);

// Rows may stand in any order relative to the enum, since each names its id. A parameter with a
// value of its own needs an entry both here and in kMOS2RealParams; the upper-case PSpice names
// have one only here.
const TParameterDescriptor kMOS2ModelParams[] = {
    {"type", mos2Type, ptString | ptAsk, "N-channel or P-channel MOS"},
    {"vto", mos2Vto, kMOS2Row, "Threshold voltage"},
    {"vt0", mos2Vto, kMOS2Row | ptRedundant, "Threshold voltage"},
    {"kp", mos2Kp, kMOS2Row, "Transconductance parameter"},
    {"gamma", mos2Gamma, kMOS2Row, "Bulk threshold parameter"},
    {"phi", mos2Phi, kMOS2Row, "Surface potential"},
    {"lambda", mos2Lambda, kMOS2Row, "Channel length modulation"},
    {"rd", mos2Rd, kMOS2Row, "Drain ohmic resistance"},
    {"rs", mos2Rs, kMOS2Row, "Source ohmic resistance"},
    {"cbd", mos2Cbd, kMOS2Row, "B-D junction capacitance"},
    {"cbs", mos2Cbs, kMOS2Row, "B-S junction capacitance"},
    {"is", mos2Is, kMOS2Row, "Bulk junction sat. current"},
    {"pb", mos2Pb, kMOS2Row, "Bulk junction potential"},
    {"cgso", mos2Cgso, kMOS2Row | ptAc, "Gate-source overlap cap."},
    {"cgdo", mos2Cgdo, kMOS2Row | ptAc, "Gate-drain overlap cap."},
    {"cgbo", mos2Cgbo, kMOS2Row | ptAc, "Gate-bulk overlap cap."},
    {"rsh", mos2Rsh, kMOS2Row, "Sheet resistance"},
    {"cj", mos2Cj, kMOS2Row | ptAc, "Bottom junction cap per area"},
    {"mj", mos2Mj, kMOS2Row, "Bottom grading coefficient"},
    {"cjsw", mos2Cjsw, kMOS2Row | ptAc, "Side junction cap per area"},
    {"mjsw", mos2Mjsw, kMOS2Row, "Side grading coefficient"},
    {"js", mos2Js, kMOS2Row, "Bulk jct. sat. current density"},
    {"tox", mos2Tox, kMOS2Row, "Oxide thickness"},
    {"ld", mos2Ld, kMOS2Row, "Lateral diffusion"},
    {"u0", mos2U0, kMOS2Row, "Surface mobility"},
    {"uo", mos2U0, kMOS2Row | ptRedundant, "Surface mobility"},
    {"fc", mos2Fc, kMOS2Row, "Forward bias jct. fit parm."},
    {"nmos", mos2Nmos, ptFlag | ptSet, "N type MOSfet model"},
    {"pmos", mos2Pmos, ptFlag | ptSet, "P type MOSfet model"},
    {"nsub", mos2Nsub, kMOS2Row, "Substrate doping"},
    {"tpg", mos2Tpg, ptInteger | ptAsk | ptSet, "Gate type"},
    {"nss", mos2Nss, kMOS2Row, "Surface state density"},
    {"delta", mos2Delta, kMOS2Row, "Width effect on threshold"},
    {"uexp", mos2Uexp, kMOS2Row, "Crit. field exp for mob. deg."},
    {"ucrit", mos2Ucrit, kMOS2Row, "Crit. field for mob. degradation"},
    {"vmax", mos2Vmax, kMOS2Row, "Maximum carrier drift velocity"},
    {"xj", mos2Xj, kMOS2Row, "Junction depth"},
    {"neff", mos2Neff, kMOS2Row, "Total channel charge coeff."},
    {"nfs", mos2Nfs, kMOS2Row, "Fast surface state density"},
    {"tnom", mos2Tnom, kMOS2QuietRow, "Parameter measurement temperature"},
    {"kf", mos2Kf, kMOS2Row, "Flicker noise coefficient"},
    {"af", mos2Af, kMOS2Row, "Flicker noise exponent"},
    {"GDSNOI", mos2Gdsnoi, kMOS2Row, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", mos2Jssw, kMOS2Row, "bulk p-nsaturation sidewall current/length"},
    {"L", mos2L, kMOS2Row, "channel length"},
    {"N", mos2N, kMOS2Row, "bulk p-nemission coefficient"},
    {"NLEV", mos2Nlev, kMOS2Row, "noise equation selector"},
    {"PBSW", mos2Pbsw, kMOS2Row, "bulk p-nsidewall potential"},
    {"RB", mos2Rb, kMOS2Row, "bulk ohmic resistance"},
    {"RDS", mos2Rds, kMOS2Row, "drain-source shunt resistance"},
    {"RG", mos2Rg, kMOS2Row, "gate ohmic resistance"},
    {"TT", mos2Tt, kMOS2Row, "bulk p-n transit time"},
    {"W", mos2W, kMOS2Row, "channel width"},
    {"WD", mos2Wd, kMOS2Row, "lateral diffusion (width)"},
    {"XQC", mos2Xqc, kMOS2Row, "fraction of channel charge attributed to drain"},
};

// Pairs each id with the member that stores it, some inherited from TMOSmodel and some declared by
// TMOS2model. tpg, type, nmos and pmos are absent because they are not real values; they go
// through kMOS2CommonIds.
const TFieldRow<TMOS2model> kMOS2RealParams[] = {
    {mos2Vto, &TMOS2model::vto},     {mos2Kp, &TMOS2model::kp},         {mos2Gamma, &TMOS2model::gamma},
    {mos2Phi, &TMOS2model::phi},     {mos2Lambda, &TMOS2model::lambda}, {mos2Rd, &TMOS2model::rd},
    {mos2Rs, &TMOS2model::rs},       {mos2Cbd, &TMOS2model::cbd},       {mos2Cbs, &TMOS2model::cbs},
    {mos2Is, &TMOS2model::is},       {mos2Pb, &TMOS2model::pb},         {mos2Cgso, &TMOS2model::cgso},
    {mos2Cgdo, &TMOS2model::cgdo},   {mos2Cgbo, &TMOS2model::cgbo},     {mos2Cj, &TMOS2model::cj},
    {mos2Mj, &TMOS2model::mj},       {mos2Cjsw, &TMOS2model::cjsw},     {mos2Mjsw, &TMOS2model::mjsw},
    {mos2Js, &TMOS2model::js},       {mos2Tox, &TMOS2model::tox},       {mos2Ld, &TMOS2model::ld},
    {mos2Rsh, &TMOS2model::rsh},     {mos2U0, &TMOS2model::u0},         {mos2Fc, &TMOS2model::fc},
    {mos2Nsub, &TMOS2model::nsub},   {mos2Nss, &TMOS2model::nss},       {mos2Nfs, &TMOS2model::nfs},
    {mos2Delta, &TMOS2model::delta}, {mos2Uexp, &TMOS2model::uexp},     {mos2Vmax, &TMOS2model::vmax},
    {mos2Xj, &TMOS2model::xj},       {mos2Neff, &TMOS2model::neff},     {mos2Ucrit, &TMOS2model::ucrit},
    {mos2Tnom, &TMOS2model::tnom},   {mos2Kf, &TMOS2model::kf},         {mos2Af, &TMOS2model::af},
};

// The cast is unchecked, so the model passed in must be a level-2 one. The descriptor methods
// below rely on this.
TMOS2model* Level2(TMOSmodel* model) { return static_cast<TMOS2model*>(model); }

// Positional, in the member order of TCommonIds. The first and last PSpice ids bound a continuous
// range, so a new held parameter must not be numbered between them.
const TMOSmodel::TCommonIds kMOS2CommonIds = {mos2Tpg,  mos2Type,        mos2Nmos,       mos2Pmos,
                                              mos2Tnom, mos2FirstPSpice, mos2LastPSpice, "MOS2ask"};

}  // namespace

// --- model

TMOS2model::TMOS2model(int32_t lineNumber) : TMOSmodel(lineNumber) { mjsw.Install(0.33); }

TGivenValue* TMOS2model::Param(int32_t id) { return FieldOfId(*this, kMOS2RealParams, id); }

int32_t TMOS2model::SetModelParam(int32_t id, TAbstractValue* value) {
  // A null field from Param is expected for the flags, the type and the PSpice keywords, which the
  // common code handles by id.
  return SetCommonParam(kMOS2CommonIds, kMOS2ModelParams, std::size(kMOS2ModelParams), id, value, Param(id));
}

int32_t TMOS2model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  // Unlike level 1, nothing is refused beforehand, so kf and af are passed on with their fields.
  return AskCommonParam(kMOS2CommonIds, id, value, Param(id));
}

// --- descriptor

TMOS2info::TMOS2info() {
  Name = "Mos2";
  Description = "Level 2 MOSfet model with Meyer capacitance model";
  SetTerminals(kMOS2TerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kMOS2InstanceParams.Rows, kMOS2ModelParams);
}

// u0 gets its default even when kp is given, because HoldLevelValues passes u0 on to the drain
// current as well. This is where it differs from level 1, which leaves u0 alone in that case.
void TMOS2info::DeriveGainDefaults(TMOSmodel* model) {
  TMOS2model* m = Level2(model);
  if (!m->u0.Given) m->u0.Install(600.0);
  // Needs coxPerArea and the u0 settled just above. The 1e-4 converts cm^2 to m^2: 600 * 1e-4 *
  // 3.45e-4 F/m^2 gives 2.07e-5 A/V^2.
  if (!m->kp.Given) m->kp.Install(m->u0.Real() * 1e-4 * m->coxPerArea);
}

double TMOS2info::GainParameter(TMOSmodel* model) { return Level2(model)->kp.Real(); }

void TMOS2info::DeriveModelValues(TMOSmodel* model) {
  TMOS2model* m = Level2(model);
  // The parameter is in cm^-3; 1e6 brings it to m^-3 to match the permittivity. The stored
  // parameter keeps its unit.
  const double nsub = m->nsub.Real() * 1e6;
  // The depletion width is xd times the square root of the junction voltage. For nsub = 1e15
  // cm^-3, xd = sqrt(2.07e-10 / (1.602e-19 * 1e21)), about 1.14e-6 m per root volt. Without nsub
  // it is zero.
  m->xd = m->nsub.Given ? std::sqrt(2.0 * kSiliconPermittivity / (kCharge * nsub)) : 0.0;
  // A given cj is kept. Otherwise it is the zero-bias capacitance of a one-sided step junction, so
  // pb must already have its value: nsub = 1e15 cm^-3 and pb = 0.8 give about 1.02e-4 F/m^2. With
  // no doping it becomes zero.
  if (!m->cj.Given)
    m->cj.Install(nsub != 0.0 ? std::sqrt(kSiliconPermittivity * kCharge * nsub / (2.0 * m->pb.Real())) : 0.0);
}

// Gives the instance a defined starting point, forward mode and zero von, so nothing from an
// earlier solution survives a temperature change.
void TMOS2info::FinishInstanceTemperature(TMOSmodel*, TMOSinstance* instance) {
  instance->deviceMode = 1;
  instance->von = 0.0;
}

// Has to run after the instance's geometry and temperature values and the model's derived values
// are final, since it copies numbers and keeps no link to their sources. An input newly needed by
// the drain current has to be added here too, apart from the bias.
void TMOS2info::HoldLevelValues(TMOSmodel* model, TMOSinstance* instance) {
  const TMOS2model* m = Level2(model);
  TMos2DrainInputs& in = static_cast<TMOS2instance*>(instance)->held;
  in.vt = instance->tempVt;
  in.w = instance->w.Real();
  in.leff = instance->geometry.leff;
  // coxPerArea is per unit of area, while cox below is the oxide capacitance from this instance's
  // geometry; they are not interchangeable.
  in.coxPerArea = m->coxPerArea;
  in.cox = instance->geometry.oxideCap;
  // The gain reaches the equations through this geometry value; kp itself is not copied.
  in.beta = instance->geometry.beta;
  // phi, vbi and phib are the temperature-adjusted values of the instance, whereas gamma, lambda
  // and the other parameters below are taken from the model as they stand.
  in.phi = instance->tempPhi;
  in.vbi = instance->tempVbi;
  in.phib = instance->tempBulkPotential;
  in.type = m->deviceType;
  in.lambda = m->lambda.Real();
  in.delta = m->delta.Real();
  in.gamma = m->gamma.Real();
  // Still in cm^-3, unlike the converted value behind xd, so the receiving equations must not
  // assume metres.
  in.nsub = m->nsub.Real();
  in.xj = m->xj.Real();
  in.nfs = m->nfs.Real();
  in.u0 = m->u0.Real();
  in.ucrit = m->ucrit.Real();
  in.uexp = m->uexp.Real();
  in.vmax = m->vmax.Real();
  in.neff = m->neff.Real();
  // Depends on DeriveModelValues having run for this model; before that xd is zero.
  in.xd = m->xd;
}

// The model argument goes unused because everything taken from it is already in held. This keeps
// the repeated evaluation free of parameter look-ups.
void TMOS2info::DrainCurrent(TMOSmodel*, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) {
  TMos2DrainInputs in = WithBias(static_cast<TMOS2instance*>(instance)->held, bias);
  // The whole channel is assigned, so no field keeps a value from an earlier evaluation.
  channel = Mos2DrainCurrent(in);
}
