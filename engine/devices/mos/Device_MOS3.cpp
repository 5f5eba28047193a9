#include "Device_MOS3.h"

#include <cmath>

#include "Device_MOS3Load.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TValue.h"

using namespace devkit;

namespace {

const char* const kTerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

constexpr uint32_t kRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kQuietRow = kRow | ptUninteresting;
constexpr uint32_t kAsk = ptReal | ptAsk;
constexpr uint32_t kQuietAsk = kAsk | ptUninteresting;
constexpr uint32_t kNodeAsk = ptInteger | ptAsk | ptUninteresting;
constexpr uint32_t kComplexAsk = ptComplex | ptAsk | ptUninteresting;

constexpr double kSiliconPermittivity = 1.035943139907e-10;  // F/m
constexpr double kPi = 3.14159265358979323846;

// The rows carry the common ids; the table below renumbers them.
constexpr TParameterDescriptor kRows[] = {
    {"l", miL, kQuietRow, "Length"},
    {"w", miW, kQuietRow, "Width"},
    {"ad", miAd, kQuietRow, "Drain area"},
    {"as", miAs, kQuietRow, "Source area"},
    {"pd", miPd, kQuietRow, "Drain perimeter"},
    {"ps", miPs, kQuietRow, "Source perimeter"},
    {"id", miId, kAsk, "Drain current"},
    {"cd", miId, kAsk | ptRedundant, "Drain current"},
    {"ibd", miIbd, kQuietAsk, "B-D junction current"},
    {"ibs", miIbs, kQuietAsk, "B-S junction current"},
    {"is", miIs, kQuietAsk, "Source current"},
    {"ig", miIg, kQuietAsk, "Gate current"},
    {"ib", miIb, kQuietAsk, "Bulk current"},
    {"vgs", miVgs, kAsk, "Gate-Source voltage"},
    {"vds", miVds, kAsk, "Drain-Source voltage"},
    {"vbs", miVbs, kAsk, "Bulk-Source voltage"},
    {"vbd", miVbd, kQuietAsk, "Bulk-Drain voltage"},
    {"nrd", miNrd, kQuietRow, "Drain squares"},
    {"nrs", miNrs, kQuietRow, "Source squares"},
    {"off", miOff, ptFlag | ptSet, "Device initially off"},
    {"icvds", miIcvds, kQuietRow | ptAc, "Initial D-S voltage"},
    {"icvgs", miIcvgs, kQuietRow | ptAc, "Initial G-S voltage"},
    {"icvbs", miIcvbs, kQuietRow | ptAc, "Initial B-S voltage"},
    {"ic", miIcVector, ptVector | ptAsk | ptSet | ptUninteresting, "Vector of D-S, G-S, B-S voltages"},
    {"temp", miTemp, kQuietRow, "Instance operating temperature"},
    {"sens_l", miSensL, ptFlag | ptSet, "flag to request sensitivity WRT length"},
    {"sens_w", miSensW, ptFlag | ptSet, "flag to request sensitivity WRT width"},
    {"dnode", miDnode, kNodeAsk, "Number of drain node"},
    {"gnode", miGnode, kNodeAsk, "Number of gate node"},
    {"snode", miSnode, kNodeAsk, "Number of source node"},
    {"bnode", miBnode, kNodeAsk, "Number of bulk node"},
    {"dnodeprime", miDnodeprime, kNodeAsk, "Number of internal drain node"},
    {"snodeprime", miSnodeprime, kNodeAsk, "Number of internal source node"},
    {"von", miVon, kAsk, "Turn-on voltage"},
    {"vdsat", miVdsat, kAsk, "Saturation drain voltage"},
    {"sourcevcrit", miSourceVcrit, kQuietAsk, "Critical source voltage"},
    {"drainvcrit", miDrainVcrit, kQuietAsk, "Critical drain voltage"},
    {"rs", miRs, kAsk, "Source resistance"},
    {"sourceconductance", miSourceConductance, kQuietAsk, "Source conductance"},
    {"rd", miRd, kAsk, "Drain resistance"},
    {"drainconductance", miDrainConductance, kQuietAsk, "Drain conductance"},
    {"gm", miGm, kAsk, "Transconductance"},
    {"gds", miGds, kAsk, "Drain-Source conductance"},
    {"gmb", miGmbs, kAsk, "Bulk-Source transconductance"},
    {"gmbs", miGmbs, kAsk | ptRedundant, "Bulk-Source transconductance"},
    {"gbd", miGbd, kQuietAsk, "Bulk-Drain conductance"},
    {"gbs", miGbs, kQuietAsk, "Bulk-Source conductance"},
    {"cbd", miCbd, kAsk, "Bulk-Drain capacitance"},
    {"cbs", miCbs, kAsk, "Bulk-Source capacitance"},
    {"cgs", miCapgs, kAsk, "Gate-Source capacitance"},
    {"cgd", miCapgd, kAsk, "Gate-Drain capacitance"},
    {"cgb", miCapgb, kAsk, "Gate-Bulk capacitance"},
    {"cqgs", miCqgs, kQuietAsk, "Capacitance due to gate-source charge storage"},
    {"cqgd", miCqgd, kQuietAsk, "Capacitance due to gate-drain charge storage"},
    {"cqgb", miCqgb, kQuietAsk, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", miCqbd, kQuietAsk, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", miCqbs, kQuietAsk, "Capacitance due to bulk-source charge storage"},
    {"cbd0", miCbd0, kQuietAsk, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", miCbdsw0, kQuietAsk, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", miCbs0, kQuietAsk, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", miCbssw0, kQuietAsk, "Zero-Bias B-S sidewall capacitance"},
    {"qbs", miQbs, kQuietAsk, "Bulk-Source charge storage"},
    {"qgs", miQgs, kQuietAsk, "Gate-Source charge storage"},
    {"qgd", miQgd, kQuietAsk, "Gate-Drain charge storage"},
    {"qgb", miQgb, kQuietAsk, "Gate-Bulk charge storage"},
    {"qbd", miQbd, kQuietAsk, "Bulk-Drain charge storage"},
    {"p", miP, kQuietAsk, "Instantaneous power"},
    {"sens_l_dc", miSensLDc, kQuietAsk, "dc sensitivity wrt length"},
    {"sens_l_real", miSensLReal, kQuietAsk, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", miSensLImag, kQuietAsk, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", miSensLCplx, kComplexAsk, "ac sensitivity wrt length"},
    {"sens_l_mag", miSensLMag, kQuietAsk, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", miSensLPh, kQuietAsk, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", miSensWDc, kQuietAsk, "dc sensitivity wrt width"},
    {"sens_w_real", miSensWReal, kQuietAsk, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", miSensWImag, kQuietAsk, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", miSensWMag, kQuietAsk, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", miSensWPh, kQuietAsk, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", miSensWCplx, kComplexAsk, "ac sensitivity wrt width"},
    {"nrg", miNrg, kQuietRow, "Gate squares"},
    {"nrb", miNrb, kQuietRow, "Substrate squares"},
    {"m", miM, kQuietRow, "Parallel device multiplier"},
    {"n", miN, kQuietRow, "Series device multiplier"},
};

constexpr auto kInstanceParams = mos::WithLevel23Ids(mos::JoinRows(kRows), true);
static_assert(sizeof(kInstanceParams.Rows) / sizeof(TParameterDescriptor) == 83);

const TParameterDescriptor kModelParams[] = {
    {"type", mos3Type, ptString | ptAsk, "N-channel or P-channel MOS"},
    {"nmos", mos3Nmos, ptFlag | ptSet, "N type MOSfet model"},
    {"pmos", mos3Pmos, ptFlag | ptSet, "P type MOSfet model"},
    {"vto", mos3Vto, kRow, "Threshold voltage"},
    {"vt0", mos3Vto, kRow | ptRedundant, "Threshold voltage"},
    {"kp", mos3Kp, kRow, "Transconductance parameter"},
    {"gamma", mos3Gamma, kRow, "Bulk threshold parameter"},
    {"phi", mos3Phi, kRow, "Surface potential"},
    {"rd", mos3Rd, kRow, "Drain ohmic resistance"},
    {"rs", mos3Rs, kRow, "Source ohmic resistance"},
    {"cbd", mos3Cbd, kRow | ptAc, "B-D junction capacitance"},
    {"cbs", mos3Cbs, kRow | ptAc, "B-S junction capacitance"},
    {"is", mos3Is, kRow, "Bulk junction sat. current"},
    {"pb", mos3Pb, kRow, "Bulk junction potential"},
    {"cgso", mos3Cgso, kRow | ptAc, "Gate-source overlap cap."},
    {"cgdo", mos3Cgdo, kRow | ptAc, "Gate-drain overlap cap."},
    {"cgbo", mos3Cgbo, kRow | ptAc, "Gate-bulk overlap cap."},
    {"rsh", mos3Rsh, kRow, "Sheet resistance"},
    {"cj", mos3Cj, kRow | ptAc, "Bottom junction cap per area"},
    {"mj", mos3Mj, kRow, "Bottom grading coefficient"},
    {"cjsw", mos3Cjsw, kRow | ptAc, "Side junction cap per area"},
    {"mjsw", mos3Mjsw, kRow, "Side grading coefficient"},
    {"js", mos3Js, kQuietRow, "Bulk jct. sat. current density"},
    {"tox", mos3Tox, kRow, "Oxide thickness"},
    {"ld", mos3Ld, kRow, "Lateral diffusion"},
    {"u0", mos3U0, kRow, "Surface mobility"},
    {"uo", mos3U0, kRow | ptRedundant, "Surface mobility"},
    {"fc", mos3Fc, kRow, "Forward bias jct. fit parm."},
    {"nsub", mos3Nsub, kRow, "Substrate doping"},
    {"tpg", mos3Tpg, ptInteger | ptAsk | ptSet, "Gate type"},
    {"nss", mos3Nss, kRow, "Surface state density"},
    {"vmax", mos3Vmax, kRow, "Maximum carrier drift velocity"},
    {"xj", mos3Xj, kRow, "Junction depth"},
    {"nfs", mos3Nfs, kRow, "Fast surface state density"},
    {"xd", mos3Xd, kRow, "Depletion layer width"},
    {"alpha", mos3Alpha, kRow, "Alpha"},
    {"eta", mos3Eta, kRow, "Vds dependence of threshold voltage"},
    {"delta", mos3Delta, kRow, "Width effect on threshold"},
    {"input_delta", mos3InputDelta, kRow | ptRedundant, ""},
    {"theta", mos3Theta, kRow, "Vgs dependence on mobility"},
    {"kappa", mos3Kappa, kRow, "Kappa"},
    {"tnom", mos3Tnom, kQuietRow, "Parameter measurement temperature"},
    {"kf", mos3Kf, kRow, "Flicker noise coefficient"},
    {"af", mos3Af, kRow, "Flicker noise exponent"},
    {"GDSNOI", mos3Gdsnoi, kRow, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", mos3Jssw, kRow, "bulk p-nsaturation sidewall current/length"},
    {"L", mos3L, kRow, "channel length"},
    {"N", mos3N, kRow, "bulk p-nemission coefficient"},
    {"NLEV", mos3Nlev, kRow, "noise equation selector"},
    {"PBSW", mos3Pbsw, kRow, "bulk p-nsidewall potential"},
    {"RB", mos3Rb, kRow, "bulk ohmic resistance"},
    {"RDS", mos3Rds, kRow, "drain-source shunt resistance"},
    {"RG", mos3Rg, kRow, "gate ohmic resistance"},
    {"TT", mos3Tt, kRow, "bulk p-n transit time"},
    {"W", mos3W, kRow, "channel width"},
    {"WD", mos3Wd, kRow, "lateral diffusion (width)"},
    {"XQC", mos3Xqc, kRow, "fraction of channel charge attributed to drain"},
};

// Every real parameter that set and ask take as held.
const TFieldRow<TMOS3model> kRealParams[] = {
    {mos3Vto, &TMOS3model::vto},     {mos3Kp, &TMOS3model::kp},       {mos3Gamma, &TMOS3model::gamma},
    {mos3Phi, &TMOS3model::phi},     {mos3Rd, &TMOS3model::rd},       {mos3Rs, &TMOS3model::rs},
    {mos3Cbd, &TMOS3model::cbd},     {mos3Cbs, &TMOS3model::cbs},     {mos3Is, &TMOS3model::is},
    {mos3Pb, &TMOS3model::pb},       {mos3Cgso, &TMOS3model::cgso},   {mos3Cgdo, &TMOS3model::cgdo},
    {mos3Cgbo, &TMOS3model::cgbo},   {mos3Rsh, &TMOS3model::rsh},     {mos3Cj, &TMOS3model::cj},
    {mos3Mj, &TMOS3model::mj},       {mos3Cjsw, &TMOS3model::cjsw},   {mos3Mjsw, &TMOS3model::mjsw},
    {mos3Js, &TMOS3model::js},       {mos3Tox, &TMOS3model::tox},     {mos3Ld, &TMOS3model::ld},
    {mos3U0, &TMOS3model::u0},       {mos3Fc, &TMOS3model::fc},       {mos3Nsub, &TMOS3model::nsub},
    {mos3Nss, &TMOS3model::nss},     {mos3Eta, &TMOS3model::eta},     {mos3Delta, &TMOS3model::delta},
    {mos3Nfs, &TMOS3model::nfs},     {mos3Theta, &TMOS3model::theta}, {mos3Vmax, &TMOS3model::vmax},
    {mos3Kappa, &TMOS3model::kappa}, {mos3Xj, &TMOS3model::xj},       {mos3Tnom, &TMOS3model::tnom},
    {mos3Kf, &TMOS3model::kf},       {mos3Af, &TMOS3model::af},
};

TMOS3model* Level3(TMOSmodel* model) { return static_cast<TMOS3model*>(model); }

const TMOSmodel::TCommonIds kCommonIds = {mos3Tpg,  mos3Type,        mos3Nmos,       mos3Pmos,
                                          mos3Tnom, mos3FirstPSpice, mos3LastPSpice, "MOS3ask"};

}  // namespace

// --- model

TMOS3model::TMOS3model(int32_t lineNumber) : TMOSmodel(lineNumber) {
  tox.Install(1e-7);
  mjsw.Install(0.33);
  // The gate type reads 0 until a substrate doping installs its default.
  tpg = 0;
}

TGivenValue* TMOS3model::Param(int32_t id) { return FieldOfId(*this, kRealParams, id); }

int32_t TMOS3model::SetModelParam(int32_t id, TAbstractValue* value) {
  return SetCommonParam(kCommonIds, kModelParams, std::size(kModelParams), id, value, Param(id));
}

int32_t TMOS3model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case mos3Delta: value = RealValue(narrowFactor); return rcOk;
    case mos3Xd: value = RealValue(xd); return rcOk;
    case mos3Alpha: value = RealValue(alpha); return rcOk;
    case mos3InputDelta: value = delta.Ask(); return rcOk;
    // Both can be set, but the ask has never answered them.
    case mos3Kf:
    case mos3Af: return rcBadParameter;
    default: return AskCommonParam(kCommonIds, id, value, Param(id));
  }
}

// --- descriptor

TMOS3info::TMOS3info() {
  Name = "Mos3";
  Description = "Level 3 MOSfet model with Meyer capacitance model";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kInstanceParams.Rows, kModelParams);
}

void TMOS3info::DeriveGainDefaults(TMOSmodel* model) {
  TMOS3model* m = Level3(model);
  if (!m->u0.Given) m->u0.Install(600.0);
  if (!m->kp.Given) m->kp.Install(m->u0.Real() * m->coxPerArea * 1e-4);
}

double TMOS3info::GainParameter(TMOSmodel* model) { return Level3(model)->kp.Real(); }

void TMOS3info::DeriveModelValues(TMOSmodel* model) {
  TMOS3model* m = Level3(model);
  if (m->nsub.Given) {
    m->alpha = (kSiliconPermittivity + kSiliconPermittivity) / (kCharge * m->nsub.Real() * 1e6);
    m->xd = std::sqrt(m->alpha);
  }
  m->narrowFactor = m->delta.Real() * 0.5 * kPi * kSiliconPermittivity / m->coxPerArea;
}

void TMOS3info::FinishInstanceTemperature(TMOSmodel* model, TMOSinstance* m) {
  // Level 3 takes its critical voltages from the untempered saturation
  // currents and its depletion polynomial from the untempered pb.
  const double vt = m->temp.Real() * kKoverQ;
  const double is = model->is.Real(), js = model->js.Real(), ad = m->ad.Real(), as = m->as.Real();
  if (js == 0.0 || ad == 0.0 || as == 0.0) {
    m->sourcevcrit = m->drainvcrit = vt * std::log(vt / (std::sqrt(2.0) * is));
  } else {
    m->drainvcrit = vt * std::log(vt / (std::sqrt(2.0) * js * ad));
    m->sourcevcrit = vt * std::log(vt / (std::sqrt(2.0) * js * as));
  }
  const double mj = model->mj.Real(), mjsw = model->mjsw.Real(), fc = model->fc.Real(), pb = model->pb.Real();
  mos::JunctionCoefficients(m->cbd0, m->cbdsw0, mj, mjsw, fc, pb, m->tempDepletionCap, m->drainCapF2, m->drainCapF3,
                            m->drainCapF4);
  mos::JunctionCoefficients(m->cbs0, m->cbssw0, mj, mjsw, fc, pb, m->tempDepletionCap, m->sourceCapF2, m->sourceCapF3,
                            m->sourceCapF4);
}

void TMOS3info::DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) {
  const TMOS3model* m = Level3(model);
  TMos3DrainInputs in;
  in.vgs = bias.vgs;
  in.vgd = bias.vgd;
  in.vbs = bias.vbs;
  in.vbd = bias.vbd;
  in.vds = bias.vds;
  in.mode = bias.mode;
  in.beta = bias.beta;
  in.vt = instance->temp.Real() * kKoverQ;
  in.w = instance->w.Real();
  in.ld = m->ld.Real();
  in.leff = instance->l.Real() - 2.0 * in.ld;
  in.coxPerArea = m->coxPerArea;
  in.cox = m->coxPerArea * in.leff * in.w;
  in.phi = instance->tempPhi;
  in.vbi = instance->tempVbi;
  in.mobility = instance->tempSurfaceMobility;
  in.type = m->deviceType;
  in.eta = m->eta.Real();
  in.xj = m->xj.Real();
  in.gamma = m->gamma.Real();
  in.nfs = m->nfs.Real();
  in.theta = m->theta.Real();
  in.vmax = m->vmax.Real();
  in.kappa = m->kappa.Real();
  in.narrowFactor = m->narrowFactor;
  in.xd = m->xd;
  in.alpha = m->alpha;
  in.badMos3 = bias.circuit && bias.circuit->GetBadMos3();
  channel = Mos3DrainCurrent(in);
}
