/*
 * Supplies what level 3 adds to the shared MOSFET code: its parameter tables, the setting and
 * asking of its model parameters, its derived values and the link to Mos3DrainCurrent. Model
 * fields pass through the derive steps, which write kp, alpha, xd and narrowFactor;
 * HoldLevelValues then copies them, with the geometry and temperature values, into the instance's
 * held inputs. DrainCurrent adds only the bias and one circuit option to held. A changed model
 * value therefore reaches the current only after those steps have run again, the derive steps
 * before the copy.
 */
#include "Device_MOS3.h"

#include <cmath>

#include "Device_MOS3Load.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TValue.h"

using namespace devkit;

namespace {

// Same order as the nodes on a SPICE M line.
const char* const kMOS3TerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

// A row without ptSet can be read but not assigned. The quiet variants differ from the plain ones
// only by ptUninteresting.
constexpr uint32_t kMOS3Row = ptReal | ptAsk | ptSet;
constexpr uint32_t kMOS3QuietRow = kMOS3Row | ptUninteresting;
constexpr uint32_t kMOS3Ask = ptReal | ptAsk;
constexpr uint32_t kMOS3QuietAsk = kMOS3Ask | ptUninteresting;
constexpr uint32_t kMOS3NodeAsk = ptInteger | ptAsk | ptUninteresting;
constexpr uint32_t kComplexAsk = ptComplex | ptAsk | ptUninteresting;

// As this is per metre, a doping given per cubic centimetre is multiplied by 1e6 before the two
// are combined.
constexpr double kMOS3SiliconPermittivity = 1.035943139907e-10;  // F/m
constexpr double kMOS3Pi = 3.14159265358979323846;

// The rows carry the common ids; the table below renumbers them.
constexpr TParameterDescriptor kRows[] = {
    {"l", miL, kMOS3QuietRow, "Length"},
    {"w", miW, kMOS3QuietRow, "Width"},
    {"ad", miAd, kMOS3QuietRow, "Drain area"},
    {"as", miAs, kMOS3QuietRow, "Source area"},
    {"pd", miPd, kMOS3QuietRow, "Drain perimeter"},
    {"ps", miPs, kMOS3QuietRow, "Source perimeter"},
    {"id", miId, kMOS3Ask, "Drain current"},
    {"cd", miId, kMOS3Ask | ptRedundant, "Drain current"},
    {"ibd", miIbd, kMOS3QuietAsk, "B-D junction current"},
    {"ibs", miIbs, kMOS3QuietAsk, "B-S junction current"},
    {"is", miIs, kMOS3QuietAsk, "Source current"},
    {"ig", miIg, kMOS3QuietAsk, "Gate current"},
    {"ib", miIb, kMOS3QuietAsk, "Bulk current"},
    {"vgs", miVgs, kMOS3Ask, "Gate-Source voltage"},
    {"vds", miVds, kMOS3Ask, "Drain-Source voltage"},
    {"vbs", miVbs, kMOS3Ask, "Bulk-Source voltage"},
    {"vbd", miVbd, kMOS3QuietAsk, "Bulk-Drain voltage"},
    {"nrd", miNrd, kMOS3QuietRow, "Drain squares"},
    {"nrs", miNrs, kMOS3QuietRow, "Source squares"},
    {"off", miOff, ptFlag | ptSet, "Device initially off"},
    {"icvds", miIcvds, kMOS3QuietRow | ptAc, "Initial D-S voltage"},
    {"icvgs", miIcvgs, kMOS3QuietRow | ptAc, "Initial G-S voltage"},
    {"icvbs", miIcvbs, kMOS3QuietRow | ptAc, "Initial B-S voltage"},
    {"ic", miIcVector, ptVector | ptAsk | ptSet | ptUninteresting, "Vector of D-S, G-S, B-S voltages"},
    {"temp", miTemp, kMOS3QuietRow, "Instance operating temperature"},
    {"sens_l", miSensL, ptFlag | ptSet, "flag to request sensitivity WRT length"},
    {"sens_w", miSensW, ptFlag | ptSet, "flag to request sensitivity WRT width"},
    {"dnode", miDnode, kMOS3NodeAsk, "Number of drain node"},
    {"gnode", miGnode, kMOS3NodeAsk, "Number of gate node"},
    {"snode", miSnode, kMOS3NodeAsk, "Number of source node"},
    {"bnode", miBnode, kMOS3NodeAsk, "Number of bulk node"},
    {"dnodeprime", miDnodeprime, kMOS3NodeAsk, "Number of internal drain node"},
    {"snodeprime", miSnodeprime, kMOS3NodeAsk, "Number of internal source node"},
    {"von", miVon, kMOS3Ask, "Turn-on voltage"},
    {"vdsat", miVdsat, kMOS3Ask, "Saturation drain voltage"},
    {"sourcevcrit", miSourceVcrit, kMOS3QuietAsk, "Critical source voltage"},
    {"drainvcrit", miDrainVcrit, kMOS3QuietAsk, "Critical drain voltage"},
    {"rs", miRs, kMOS3Ask, "Source resistance"},
    {"sourceconductance", miSourceConductance, kMOS3QuietAsk, "Source conductance"},
    {"rd", miRd, kMOS3Ask, "Drain resistance"},
    {"drainconductance", miDrainConductance, kMOS3QuietAsk, "Drain conductance"},
    {"gm", miGm, kMOS3Ask, "Transconductance"},
    {"gds", miGds, kMOS3Ask, "Drain-Source conductance"},
    {"gmb", miGmbs, kMOS3Ask, "Bulk-Source transconductance"},
    {"gmbs", miGmbs, kMOS3Ask | ptRedundant, "Bulk-Source transconductance"},
    {"gbd", miGbd, kMOS3QuietAsk, "Bulk-Drain conductance"},
    {"gbs", miGbs, kMOS3QuietAsk, "Bulk-Source conductance"},
    {"cbd", miCbd, kMOS3Ask, "Bulk-Drain capacitance"},
    {"cbs", miCbs, kMOS3Ask, "Bulk-Source capacitance"},
    {"cgs", miCapgs, kMOS3Ask, "Gate-Source capacitance"},
    {"cgd", miCapgd, kMOS3Ask, "Gate-Drain capacitance"},
    {"cgb", miCapgb, kMOS3Ask, "Gate-Bulk capacitance"},
    {"cqgs", miCqgs, kMOS3QuietAsk, "Capacitance due to gate-source charge storage"},
    {"cqgd", miCqgd, kMOS3QuietAsk, "Capacitance due to gate-drain charge storage"},
    {"cqgb", miCqgb, kMOS3QuietAsk, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", miCqbd, kMOS3QuietAsk, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", miCqbs, kMOS3QuietAsk, "Capacitance due to bulk-source charge storage"},
    {"cbd0", miCbd0, kMOS3QuietAsk, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", miCbdsw0, kMOS3QuietAsk, "Zero-Bias B-D sidewall capacitance"},
    {"cbs0", miCbs0, kMOS3QuietAsk, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", miCbssw0, kMOS3QuietAsk, "Zero-Bias B-S sidewall capacitance"},
    {"qbs", miQbs, kMOS3QuietAsk, "Bulk-Source charge storage"},
    {"qgs", miQgs, kMOS3QuietAsk, "Gate-Source charge storage"},
    {"qgd", miQgd, kMOS3QuietAsk, "Gate-Drain charge storage"},
    {"qgb", miQgb, kMOS3QuietAsk, "Gate-Bulk charge storage"},
    {"qbd", miQbd, kMOS3QuietAsk, "Bulk-Drain charge storage"},
    {"p", miP, kMOS3QuietAsk, "Instantaneous power"},
    {"sens_l_dc", miSensLDc, kMOS3QuietAsk, "dc sensitivity wrt length"},
    {"sens_l_real", miSensLReal, kMOS3QuietAsk, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", miSensLImag, kMOS3QuietAsk, "imag part of ac sensitivity wrt length"},
    {"sens_l_cplx", miSensLCplx, kComplexAsk, "ac sensitivity wrt length"},
    {"sens_l_mag", miSensLMag, kMOS3QuietAsk, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", miSensLPh, kMOS3QuietAsk, "sensitivity wrt l of ac phase"},
    {"sens_w_dc", miSensWDc, kMOS3QuietAsk, "dc sensitivity wrt width"},
    {"sens_w_real", miSensWReal, kMOS3QuietAsk, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", miSensWImag, kMOS3QuietAsk, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", miSensWMag, kMOS3QuietAsk, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", miSensWPh, kMOS3QuietAsk, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", miSensWCplx, kComplexAsk, "ac sensitivity wrt width"},
    {"nrg", miNrg, kMOS3QuietRow, "Gate squares"},
    {"nrb", miNrb, kMOS3QuietRow, "Substrate squares"},
    {"m", miM, kMOS3QuietRow, "Parallel device multiplier"},
    {"n", miN, kMOS3QuietRow, "Series device multiplier"},
};

// The renumbering is done at compile time, so the finished table is a constant. The true is the
// same flag that TMOS3instance::CommonId passes to CommonIdOfLevel23 when it turns an id of this
// level back into a common one; the two must agree, or a keyword would lead to another quantity.
constexpr auto kMOS3InstanceParams = mos::WithLevel23Ids(mos::JoinRows(kRows), true);
// kRows has 83 rows, and the joined table must have as many. Whoever adds or removes a row has to
// change this number too.
static_assert(sizeof(kMOS3InstanceParams.Rows) / sizeof(TParameterDescriptor) == 83);

// Some keywords share an id, such as vto with vt0 and u0 with uo; the second spelling is marked
// ptRedundant and reaches the same field. delta and input_delta are different: they have separate
// ids because asking them gives different answers. The rows from GDSNOI to XQC use the ids between
// mos3FirstPSpice and mos3LastPSpice, for which the model has no field.
const TParameterDescriptor kMOS3ModelParams[] = {
    {"type", mos3Type, ptString | ptAsk, "N-channel or P-channel MOS"},
    {"nmos", mos3Nmos, ptFlag | ptSet, "N type MOSfet model"},
    {"pmos", mos3Pmos, ptFlag | ptSet, "P type MOSfet model"},
    {"vto", mos3Vto, kMOS3Row, "Threshold voltage"},
    {"vt0", mos3Vto, kMOS3Row | ptRedundant, "Threshold voltage"},
    {"kp", mos3Kp, kMOS3Row, "Transconductance parameter"},
    {"gamma", mos3Gamma, kMOS3Row, "Bulk threshold parameter"},
    {"phi", mos3Phi, kMOS3Row, "Surface potential"},
    {"rd", mos3Rd, kMOS3Row, "Drain ohmic resistance"},
    {"rs", mos3Rs, kMOS3Row, "Source ohmic resistance"},
    {"cbd", mos3Cbd, kMOS3Row | ptAc, "B-D junction capacitance"},
    {"cbs", mos3Cbs, kMOS3Row | ptAc, "B-S junction capacitance"},
    {"is", mos3Is, kMOS3Row, "Bulk junction sat. current"},
    {"pb", mos3Pb, kMOS3Row, "Bulk junction potential"},
    {"cgso", mos3Cgso, kMOS3Row | ptAc, "Gate-source overlap cap."},
    {"cgdo", mos3Cgdo, kMOS3Row | ptAc, "Gate-drain overlap cap."},
    {"cgbo", mos3Cgbo, kMOS3Row | ptAc, "Gate-bulk overlap cap."},
    {"rsh", mos3Rsh, kMOS3Row, "Sheet resistance"},
    {"cj", mos3Cj, kMOS3Row | ptAc, "Bottom junction cap per area"},
    {"mj", mos3Mj, kMOS3Row, "Bottom grading coefficient"},
    {"cjsw", mos3Cjsw, kMOS3Row | ptAc, "Side junction cap per area"},
    {"mjsw", mos3Mjsw, kMOS3Row, "Side grading coefficient"},
    {"js", mos3Js, kMOS3QuietRow, "Bulk jct. sat. current density"},
    {"tox", mos3Tox, kMOS3Row, "Oxide thickness"},
    {"ld", mos3Ld, kMOS3Row, "Lateral diffusion"},
    {"u0", mos3U0, kMOS3Row, "Surface mobility"},
    {"uo", mos3U0, kMOS3Row | ptRedundant, "Surface mobility"},
    {"fc", mos3Fc, kMOS3Row, "Forward bias jct. fit parm."},
    {"nsub", mos3Nsub, kMOS3Row, "Substrate doping"},
    {"tpg", mos3Tpg, ptInteger | ptAsk | ptSet, "Gate type"},
    {"nss", mos3Nss, kMOS3Row, "Surface state density"},
    {"vmax", mos3Vmax, kMOS3Row, "Maximum carrier drift velocity"},
    {"xj", mos3Xj, kMOS3Row, "Junction depth"},
    {"nfs", mos3Nfs, kMOS3Row, "Fast surface state density"},
    {"xd", mos3Xd, kMOS3Row, "Depletion layer width"},
    {"alpha", mos3Alpha, kMOS3Row, "Alpha"},
    {"eta", mos3Eta, kMOS3Row, "Vds dependence of threshold voltage"},
    {"delta", mos3Delta, kMOS3Row, "Width effect on threshold"},
    {"input_delta", mos3InputDelta, kMOS3Row | ptRedundant, ""},
    {"theta", mos3Theta, kMOS3Row, "Vgs dependence on mobility"},
    {"kappa", mos3Kappa, kMOS3Row, "Kappa"},
    {"tnom", mos3Tnom, kMOS3QuietRow, "Parameter measurement temperature"},
    {"kf", mos3Kf, kMOS3Row, "Flicker noise coefficient"},
    {"af", mos3Af, kMOS3Row, "Flicker noise exponent"},
    {"GDSNOI", mos3Gdsnoi, kMOS3Row, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", mos3Jssw, kMOS3Row, "bulk p-nsaturation sidewall current/length"},
    {"L", mos3L, kMOS3Row, "channel length"},
    {"N", mos3N, kMOS3Row, "bulk p-nemission coefficient"},
    {"NLEV", mos3Nlev, kMOS3Row, "noise equation selector"},
    {"PBSW", mos3Pbsw, kMOS3Row, "bulk p-nsidewall potential"},
    {"RB", mos3Rb, kMOS3Row, "bulk ohmic resistance"},
    {"RDS", mos3Rds, kMOS3Row, "drain-source shunt resistance"},
    {"RG", mos3Rg, kMOS3Row, "gate ohmic resistance"},
    {"TT", mos3Tt, kMOS3Row, "bulk p-n transit time"},
    {"W", mos3W, kMOS3Row, "channel width"},
    {"WD", mos3Wd, kMOS3Row, "lateral diffusion (width)"},
    {"XQC", mos3Xqc, kMOS3Row, "fraction of channel charge attributed to drain"},
};

// Every real parameter that set and ask take as held.
const TFieldRow<TMOS3model> kMOS3RealParams[] = {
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

// The cast is not checked at run time. The model must really be a TMOS3model, the type TMOS3info
// names in its base; a model of another level here would be undefined behaviour.
TMOS3model* Level3(TMOSmodel* model) { return static_cast<TMOS3model*>(model); }

// Filled by position, so the entries have to follow the member order of TCommonIds. The two PSpice
// entries are the ends of an id range, which means a new keyword of that kind must get an id
// between them or move the last one.
const TMOSmodel::TCommonIds kMOS3CommonIds = {mos3Tpg,  mos3Type,        mos3Nmos,       mos3Pmos,
                                              mos3Tnom, mos3FirstPSpice, mos3LastPSpice, "MOS3ask"};

}  // namespace

// --- model

TMOS3model::TMOS3model(int32_t lineNumber) : TMOSmodel(lineNumber) {
  // tox and mjsw belong to the base class, so level 3 cannot give them a default in their
  // declaration as it does for kp and kappa; it installs them once the base is built. The oxide
  // default of 1e-7 m is 100 nm.
  tox.Install(1e-7);
  mjsw.Install(0.33);
  // The gate type reads 0 until a substrate doping installs its default.
  tpg = 0;
}

// Searches the table above and returns a pointer into this model, so a caller writes the field
// itself. The gate type, the type flags, xd, alpha and input_delta have no entry and give nullptr.
TGivenValue* TMOS3model::Param(int32_t id) { return FieldOfId(*this, kMOS3RealParams, id); }

// The shared routine knows the ids common to the levels but not the fields of this one, so the
// lookup is made here and its result passed along, nullptr included.
int32_t TMOS3model::SetModelParam(int32_t id, TAbstractValue* value) {
  return SetCommonParam(kMOS3CommonIds, kMOS3ModelParams, std::size(kMOS3ModelParams), id, value, Param(id));
}

int32_t TMOS3model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  // These ids have to be caught before the shared path. Asking delta returns the derived
  // narrowFactor, while input_delta returns the value as it was set: after setting delta to 1 with
  // coxPerArea 3.45e-4, delta reads about 4.7e-7 and input_delta reads 1. Before DeriveModelValues
  // has run, delta reads 0. xd and alpha are plain numbers without an entry in the field table.
  switch (id) {
    case mos3Delta: value = RealValue(narrowFactor); return rcOk;
    case mos3Xd: value = RealValue(xd); return rcOk;
    case mos3Alpha: value = RealValue(alpha); return rcOk;
    case mos3InputDelta: value = delta.Ask(); return rcOk;
    // Both can be set, but the ask has never answered them.
    case mos3Kf:
    // Both have an entry in kMOS3RealParams, so without these two cases the shared path would be
    // handed their fields.
    case mos3Af: return rcBadParameter;
    default: return AskCommonParam(kMOS3CommonIds, id, value, Param(id));
  }
}

// --- descriptor

TMOS3info::TMOS3info() {
  Name = "Mos3";
  Description = "Level 3 MOSfet model with Meyer capacitance model";
  SetTerminals(kMOS3TerminalNames);
  Flags = dfStandardDevice;
  // The renumbered instance rows are registered, not kRows, whose ids are the common ones.
  SetParamTables(kMOS3InstanceParams.Rows, kMOS3ModelParams);
}

// Fills in kp when the user gave none, which replaces the 2e-5 it is constructed with. coxPerArea
// has to be known by then. A kp that was given is left alone, whatever u0 is.
void TMOS3info::DeriveGainDefaults(TMOSmodel* model) {
  TMOS3model* m = Level3(model);
  // Must come before the kp step, which reads u0 whether it was given or has just been installed.
  if (!m->u0.Given) m->u0.Install(600.0);
  // The 1e-4 turns square centimetres into square metres. With u0 600 and coxPerArea 3.45e-4, kp
  // becomes 2.07e-5.
  if (!m->kp.Given) m->kp.Install(m->u0.Real() * m->coxPerArea * 1e-4);
}

// Gives the value derived from u0 only after DeriveGainDefaults; before that, a kp that was not
// given still reads as its constructed default.
double TMOS3info::GainParameter(TMOSmodel* model) { return Level3(model)->kp.Real(); }

// Prepares the model values that do not depend on an instance. It divides by coxPerArea, so the
// oxide capacitance must be set and nonzero; RequiresOxide returns true for this level.
void TMOS3info::DeriveModelValues(TMOSmodel* model) {
  TMOS3model* m = Level3(model);
  // Without a doping, alpha and xd are not touched and keep their initial 0, which the held inputs
  // then pass on to the drain current.
  if (m->nsub.Given) {
    // Twice the permittivity over charge times doping, so that xd times the square root of a
    // voltage is a depletion width. For nsub 1e16, alpha is about 1.29e-13 and xd about 3.6e-7 m,
    // or 0.36 µm at one volt.
    m->alpha = (kMOS3SiliconPermittivity + kMOS3SiliconPermittivity) / (kCharge * m->nsub.Real() * 1e6);
    m->xd = std::sqrt(m->alpha);
  }
  // Holds the part of the narrow-width effect that is the same for every instance of the model;
  // the channel width is not in it and is held separately as w. A delta of 0 makes it 0.
  m->narrowFactor = m->delta.Real() * 0.5 * kMOS3Pi * kMOS3SiliconPermittivity / m->coxPerArea;
}

// Works per instance, since the areas and the temperature are its own. The zero-bias capacitances
// cbd0, cbdsw0, cbs0 and cbssw0 are read here and must have been computed before.
void TMOS3info::FinishInstanceTemperature(TMOSmodel* model, TMOSinstance* m) {
  // Level 3 takes its critical voltages from the untempered saturation
  // currents and its depletion polynomial from the untempered pb.
  const double vt = m->temp.Real() * kKoverQ;
  const double is = model->is.Real(), js = model->js.Real(), ad = m->ad.Real(), as = m->as.Real();
  // The current density is used only if js and both areas are nonzero. One missing area is enough
  // to send both junctions to the total current is, because a zero product would make the
  // logarithm infinite.
  if (js == 0.0 || ad == 0.0 || as == 0.0) {
    // With is 1e-14 and vt 0.02585 this is about 0.73 V, and both junctions get the same value.
    m->sourcevcrit = m->drainvcrit = vt * std::log(vt / (std::sqrt(2.0) * is));
  } else {
    // js times the area takes the place of is, so a larger drain has a lower critical voltage: ten
    // times the area lowers it by vt·ln(10), about 0.06 V at room temperature.
    m->drainvcrit = vt * std::log(vt / (std::sqrt(2.0) * js * ad));
    m->sourcevcrit = vt * std::log(vt / (std::sqrt(2.0) * js * as));
  }
  const double mj = model->mj.Real(), mjsw = model->mjsw.Real(), fc = model->fc.Real(), pb = model->pb.Real();
  // Drain and source share the grading coefficients, fc and pb. They differ in the zero-bias
  // capacitances passed in and in the F2 to F4 set each call is given, so the two calls must not
  // have their arguments mixed.
  mos::JunctionCoefficients(m->cbd0, m->cbdsw0, mj, mjsw, fc, pb, m->tempDepletionCap, m->drainCapF2, m->drainCapF3,
                            m->drainCapF4);
  mos::JunctionCoefficients(m->cbs0, m->cbssw0, mj, mjsw, fc, pb, m->tempDepletionCap, m->sourceCapF2, m->sourceCapF3,
                            m->sourceCapF4);
}

// Gathers everything the drain current needs apart from the bias, so that a load does not have to
// visit the model. An input added to TMos3DrainInputs that comes from the model, the geometry or
// the temperature has to be copied here as well, or it keeps its initial value.
void TMOS3info::HoldLevelValues(TMOSmodel* model, TMOSinstance* instance) {
  const TMOS3model* m = Level3(model);
  // A reference, so the assignments below write straight into the instance.
  TMos3DrainInputs& in = static_cast<TMOS3instance*>(instance)->held;
  in.vt = instance->tempVt;
  in.w = instance->w.Real();
  in.ld = m->ld.Real();
  // The geometry must be complete at this point: leff, oxideCap and beta are copied as numbers and
  // do not follow later changes.
  in.leff = instance->geometry.leff;
  in.coxPerArea = m->coxPerArea;
  // The capacitance from the instance's geometry, unlike coxPerArea, which is the model's value
  // per unit area.
  in.cox = instance->geometry.oxideCap;
  in.beta = instance->geometry.beta;
  in.phi = instance->tempPhi;
  in.vbi = instance->tempVbi;
  // The mobility at the instance temperature, not the model's u0.
  in.mobility = instance->tempSurfaceMobility;
  in.type = m->deviceType;
  in.eta = m->eta.Real();
  in.xj = m->xj.Real();
  in.gamma = m->gamma.Real();
  in.nfs = m->nfs.Real();
  in.theta = m->theta.Real();
  in.vmax = m->vmax.Real();
  in.kappa = m->kappa.Real();
  // This factor, xd and alpha are results of DeriveModelValues, which therefore has to run first;
  // otherwise the values copied are from its previous run, or 0.
  in.narrowFactor = m->narrowFactor;
  in.xd = m->xd;
  in.alpha = m->alpha;
}

// Evaluates the channel for one bias. The model argument is not needed, as held already has its
// values. The inputs are a local object, so setting the option on them does not change held, and a
// bias without a circuit leaves the option false.
void TMOS3info::DrainCurrent(TMOSmodel*, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) {
  TMos3DrainInputs in = WithBias(static_cast<TMOS3instance*>(instance)->held, bias);
  // An option of the run, not of the device: read at every load.
  in.badMos3 = bias.circuit && bias.circuit->GetBadMos3();
  // The whole result is assigned, so the channel keeps nothing from an earlier evaluation.
  channel = Mos3DrainCurrent(in);
}
