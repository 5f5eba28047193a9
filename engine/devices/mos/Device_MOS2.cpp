#include "Device_MOS2.h"

#include <cmath>

#include "Device_MOS2Load.h"
#include "ResultCodes.h"
#include "TValue.h"

using namespace devkit;

namespace {

const char* const kTerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

constexpr uint32_t kRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kQuietRow = kRow | ptUninteresting;
constexpr uint32_t kAsk = ptReal | ptAsk;
constexpr uint32_t kQuietAsk = kAsk | ptUninteresting;
constexpr uint32_t kNodeAsk = ptInteger | ptAsk | ptUninteresting;

constexpr double kSiliconPermittivity = 1.035943139907e-10;  // F/m

// The rows carry the common ids; the table below renumbers them.
constexpr TParameterDescriptor kCurrentRows[] = {
    {"id", miId, kAsk, "Drain current"},          {"cd", miId, kAsk | ptRedundant, ""},
    {"ibd", miIbd, kAsk, "B-D junction current"}, {"ibs", miIbs, kAsk, "B-S junction current"},
    {"is", miIs, kAsk, "Source current "},        {"ig", miIg, kAsk, "Gate current "},
    {"ib", miIb, kAsk, "Bulk current "},
};
constexpr TParameterDescriptor kBiasRows[] = {
    {"nrd", miNrd, kQuietRow, "Drain squares"},
    {"nrs", miNrs, kQuietRow, "Source squares"},
    {"off", miOff, ptFlag | ptSet, "Device initially off"},
    {"icvds", miIcvds, kQuietRow | ptAc, "Initial D-S voltage"},
    {"icvgs", miIcvgs, kQuietRow | ptAc, "Initial G-S voltage"},
    {"icvbs", miIcvbs, kQuietRow | ptAc, "Initial B-S voltage"},
    {"temp", miTemp, kQuietRow, "Instance operating temperature"},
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
constexpr TParameterDescriptor kConductanceRows[] = {
    {"rs", miRs, kAsk, "Source resistance"},
    {"sourceconductance", miSourceConductance, kQuietAsk, "Source conductance"},
    {"rd", miRd, kAsk, "Drain resistance"},
    {"drainconductance", miDrainConductance, kQuietAsk, "Drain conductance"},
    {"gm", miGm, kAsk, "Transconductance"},
    {"gds", miGds, kAsk, "Drain-Source conductance"},
    {"gmb", miGmbs, kAsk, "Bulk-Source transconductance"},
    {"gmbs", miGmbs, kAsk | ptRedundant, ""},
    {"gbd", miGbd, kQuietAsk, "Bulk-Drain conductance"},
    {"gbs", miGbs, kQuietAsk, "Bulk-Source conductance"},
    {"cbd", miCbd, kAsk, "Bulk-Drain capacitance"},
    {"cbs", miCbs, kAsk, "Bulk-Source capacitance"},
    {"cgs", miCapgs, kAsk, "Gate-Source capacitance"},
    {"cgd", miCapgd, kAsk, "Gate-Drain capacitance"},
    {"cgb", miCapgb, kAsk, "Gate-Bulk capacitance"},
    {"cbd0", miCbd0, kQuietAsk, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", miCbdsw0, kQuietAsk, " "},
    {"cbs0", miCbs0, kQuietAsk, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", miCbssw0, kQuietAsk, " "},
};
constexpr TParameterDescriptor kClosingRows[] = {
    {"qgs", miQgs, kQuietAsk, "Gate-Source charge storage"},
    {"qgd", miQgd, kQuietAsk, "Gate-Drain charge storage"},
    {"qgb", miQgb, kQuietAsk, "Gate-Bulk charge storage"},
    {"qbd", miQbd, kQuietAsk, "Bulk-Drain charge storage"},
    {"qbs", miQbs, kQuietAsk, "Bulk-Source charge storage"},
    {"p", miP, kQuietAsk, "Instantaneous power "},
    {"sens_l_dc", miSensLDc, kQuietAsk, "dc sensitivity wrt length"},
    {"sens_l_real", miSensLReal, kQuietAsk, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", miSensLImag, kQuietAsk, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", miSensLCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt length"},
    {"sens_l_mag", miSensLMag, kQuietAsk, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", miSensLPh, kQuietAsk, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", miSensWDc, kQuietAsk, "dc sensitivity wrt width"},
    {"sens_w_real", miSensWReal, kQuietAsk, "dc sensitivity and real part of ac sensitivity wrt width"},
    {"sens_w_imag", miSensWImag, kQuietAsk, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", miSensWMag, kQuietAsk, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", miSensWPh, kQuietAsk, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", miSensWCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt width"},
    {"nrg", miNrg, kQuietRow, "Gate squares"},
    {"nrb", miNrb, kQuietRow, "Substrate squares"},
    {"m", miM, kQuietRow, "Parallel device multiplier"},
    {"n", miN, kQuietRow, "Series device multiplier"},
};

constexpr auto kInstanceParams = mos::WithLevel23Ids(
    mos::JoinRows(mos::kGeometryRows, kCurrentRows, mos::kTerminalVoltageRows, kBiasRows, mos::kCriticalVoltageRows,
                  kConductanceRows, mos::kChargeCapacitanceRows, kClosingRows),
    false);
static_assert(sizeof(kInstanceParams.Rows) / sizeof(TParameterDescriptor) == 85);

const TParameterDescriptor kModelParams[] = {
    {"type", mos2Type, ptString | ptAsk, "N-channel or P-channel MOS"},
    {"vto", mos2Vto, kRow, "Threshold voltage"},
    {"vt0", mos2Vto, kRow | ptRedundant, "Threshold voltage"},
    {"kp", mos2Kp, kRow, "Transconductance parameter"},
    {"gamma", mos2Gamma, kRow, "Bulk threshold parameter"},
    {"phi", mos2Phi, kRow, "Surface potential"},
    {"lambda", mos2Lambda, kRow, "Channel length modulation"},
    {"rd", mos2Rd, kRow, "Drain ohmic resistance"},
    {"rs", mos2Rs, kRow, "Source ohmic resistance"},
    {"cbd", mos2Cbd, kRow, "B-D junction capacitance"},
    {"cbs", mos2Cbs, kRow, "B-S junction capacitance"},
    {"is", mos2Is, kRow, "Bulk junction sat. current"},
    {"pb", mos2Pb, kRow, "Bulk junction potential"},
    {"cgso", mos2Cgso, kRow | ptAc, "Gate-source overlap cap."},
    {"cgdo", mos2Cgdo, kRow | ptAc, "Gate-drain overlap cap."},
    {"cgbo", mos2Cgbo, kRow | ptAc, "Gate-bulk overlap cap."},
    {"rsh", mos2Rsh, kRow, "Sheet resistance"},
    {"cj", mos2Cj, kRow | ptAc, "Bottom junction cap per area"},
    {"mj", mos2Mj, kRow, "Bottom grading coefficient"},
    {"cjsw", mos2Cjsw, kRow | ptAc, "Side junction cap per area"},
    {"mjsw", mos2Mjsw, kRow, "Side grading coefficient"},
    {"js", mos2Js, kRow, "Bulk jct. sat. current density"},
    {"tox", mos2Tox, kRow, "Oxide thickness"},
    {"ld", mos2Ld, kRow, "Lateral diffusion"},
    {"u0", mos2U0, kRow, "Surface mobility"},
    {"uo", mos2U0, kRow | ptRedundant, "Surface mobility"},
    {"fc", mos2Fc, kRow, "Forward bias jct. fit parm."},
    {"nmos", mos2Nmos, ptFlag | ptSet, "N type MOSfet model"},
    {"pmos", mos2Pmos, ptFlag | ptSet, "P type MOSfet model"},
    {"nsub", mos2Nsub, kRow, "Substrate doping"},
    {"tpg", mos2Tpg, ptInteger | ptAsk | ptSet, "Gate type"},
    {"nss", mos2Nss, kRow, "Surface state density"},
    {"delta", mos2Delta, kRow, "Width effect on threshold"},
    {"uexp", mos2Uexp, kRow, "Crit. field exp for mob. deg."},
    {"ucrit", mos2Ucrit, kRow, "Crit. field for mob. degradation"},
    {"vmax", mos2Vmax, kRow, "Maximum carrier drift velocity"},
    {"xj", mos2Xj, kRow, "Junction depth"},
    {"neff", mos2Neff, kRow, "Total channel charge coeff."},
    {"nfs", mos2Nfs, kRow, "Fast surface state density"},
    {"tnom", mos2Tnom, kQuietRow, "Parameter measurement temperature"},
    {"kf", mos2Kf, kRow, "Flicker noise coefficient"},
    {"af", mos2Af, kRow, "Flicker noise exponent"},
    {"GDSNOI", mos2Gdsnoi, kRow, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", mos2Jssw, kRow, "bulk p-nsaturation sidewall current/length"},
    {"L", mos2L, kRow, "channel length"},
    {"N", mos2N, kRow, "bulk p-nemission coefficient"},
    {"NLEV", mos2Nlev, kRow, "noise equation selector"},
    {"PBSW", mos2Pbsw, kRow, "bulk p-nsidewall potential"},
    {"RB", mos2Rb, kRow, "bulk ohmic resistance"},
    {"RDS", mos2Rds, kRow, "drain-source shunt resistance"},
    {"RG", mos2Rg, kRow, "gate ohmic resistance"},
    {"TT", mos2Tt, kRow, "bulk p-n transit time"},
    {"W", mos2W, kRow, "channel width"},
    {"WD", mos2Wd, kRow, "lateral diffusion (width)"},
    {"XQC", mos2Xqc, kRow, "fraction of channel charge attributed to drain"},
};

const TFieldRow<TMOS2model> kRealParams[] = {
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

TMOS2model* Level2(TMOSmodel* model) { return static_cast<TMOS2model*>(model); }

const TMOSmodel::TCommonIds kCommonIds = {mos2Tpg,  mos2Type,        mos2Nmos,       mos2Pmos,
                                          mos2Tnom, mos2FirstPSpice, mos2LastPSpice, "MOS2ask"};

}  // namespace

// --- model

TMOS2model::TMOS2model(int32_t lineNumber) : TMOSmodel(lineNumber) { mjsw.Install(0.33); }

TGivenValue* TMOS2model::Param(int32_t id) { return FieldOfId(*this, kRealParams, id); }

int32_t TMOS2model::SetModelParam(int32_t id, TAbstractValue* value) {
  return SetCommonParam(kCommonIds, kModelParams, std::size(kModelParams), id, value, Param(id));
}

int32_t TMOS2model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskCommonParam(kCommonIds, id, value, Param(id));
}

// --- descriptor

TMOS2info::TMOS2info() {
  Name = "Mos2";
  Description = "Level 2 MOSfet model with Meyer capacitance model";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kInstanceParams.Rows, kModelParams);
}

void TMOS2info::DeriveGainDefaults(TMOSmodel* model) {
  TMOS2model* m = Level2(model);
  if (!m->u0.Given) m->u0.Install(600.0);
  if (!m->kp.Given) m->kp.Install(m->u0.Real() * 1e-4 * m->coxPerArea);
}

double TMOS2info::GainParameter(TMOSmodel* model) { return Level2(model)->kp.Real(); }

void TMOS2info::DeriveModelValues(TMOSmodel* model) {
  TMOS2model* m = Level2(model);
  const double nsub = m->nsub.Real() * 1e6;
  m->xd = m->nsub.Given ? std::sqrt(2.0 * kSiliconPermittivity / (kCharge * nsub)) : 0.0;
  if (!m->cj.Given)
    m->cj.Install(nsub != 0.0 ? std::sqrt(kSiliconPermittivity * kCharge * nsub / (2.0 * m->pb.Real())) : 0.0);
}

void TMOS2info::FinishInstanceTemperature(TMOSmodel*, TMOSinstance* instance) {
  instance->deviceMode = 1;
  instance->von = 0.0;
}

void TMOS2info::DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) {
  const TMOS2model* m = Level2(model);
  TMos2DrainInputs in;
  in.vgs = bias.vgs;
  in.vgd = bias.vgd;
  in.vbs = bias.vbs;
  in.vbd = bias.vbd;
  in.vds = bias.vds;
  in.mode = bias.mode;
  in.beta = bias.beta;
  in.vt = instance->temp.Real() * kKoverQ;
  in.w = instance->w.Real();
  in.leff = instance->l.Real() - 2.0 * m->ld.Real();
  in.coxPerArea = m->coxPerArea;
  in.cox = m->coxPerArea * in.leff * in.w;
  in.phi = instance->tempPhi;
  in.vbi = instance->tempVbi;
  in.phib = instance->tempBulkPotential;
  in.type = m->deviceType;
  in.lambda = m->lambda.Real();
  in.delta = m->delta.Real();
  in.gamma = m->gamma.Real();
  in.nsub = m->nsub.Real();
  in.xj = m->xj.Real();
  in.nfs = m->nfs.Real();
  in.u0 = m->u0.Real();
  in.ucrit = m->ucrit.Real();
  in.uexp = m->uexp.Real();
  in.vmax = m->vmax.Real();
  in.neff = m->neff.Real();
  in.xd = m->xd;
  channel = Mos2DrainCurrent(in);
}
