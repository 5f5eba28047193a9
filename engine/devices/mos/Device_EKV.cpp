/*
 * Presents the EKV MOSFET to the simulator and fits its equations to the MOS code shared through
 * the TMOS base classes. Name tables turn parameter names into ids, and the model and instance
 * classes turn ids into fields, leaving the ids they do not treat themselves to shared helpers or
 * to the base. The descriptor's overrides supply geometry, series resistance, drain current and
 * gate capacitances. Evaluation passes through the instance: the static model leaves its results
 * there, DrainCurrent copies them out, and asks read the same fields. Nominal temperature has to
 * be filled in before the shared setup runs.
 */
#include "Device_EKV.h"

#include <cmath>

#include "ResultCodes.h"
#include "TValue.h"

using namespace devkit;

namespace {

// The order is the usual SPICE node order of a MOSFET line, drain, gate, source, bulk, so a name's
// position is its terminal's position.
const char* const kEKVTerminalNames[] = {"Drain", "Gate", "Source", "Bulk"};

// Both tables carry the value kind only.
constexpr uint32_t kR = ptReal;
constexpr uint32_t kI = ptInteger;
constexpr uint32_t kF = ptFlag;

// Rows pair a netlist name with the id that SetParam and AskParam receive. Ids come in three
// sorts: the common mi ids, the ekvi ids that this file answers itself, and plain numbers from 215
// up, which CommonId shifts onto the common numbering. A row with a new plain number therefore
// needs a look at CommonId's ranges too.
constexpr TParameterDescriptor kEKVInstanceParams[] = {
    {"l", miL, kR, "Length"},
    {"w", miW, kR, "Width"},
    {"ad", miAd, kR, "Drain area"},
    {"as", miAs, kR, "Source area"},
    {"pd", miPd, kR, "Drain perimeter"},
    {"ps", miPs, kR, "Source perimeter"},
    {"nrd", miNrd, kR, "Drain squares"},
    {"nrs", miNrs, kR, "Source squares"},
    {"off", miOff, kF, "Device initially off"},
    {"m", ekviM, kR, "Multiplication factor"},
    {"icvds", miIcvds, kR, "Initial D-S voltage"},
    {"icvgs", miIcvgs, kR, "Initial G-S voltage"},
    {"icvbs", miIcvbs, kR, "Initial B-S voltage"},
    {"ic", miIcVector, ptReal | ptVector, "Vector of D-S; G-S; B-S voltages"},
    {"sens_l", miSensL, kF, "flag to request sensitivity WRT length"},
    {"sens_w", miSensW, kF, "flag to request sensitivity WRT width"},
    {"id", ekviId, kR, "Drain current"},
    {"isub", ekviIsub, kR, "Substrate current"},
    {"is", miIs, kR, "Source current"},
    {"ig", miIg, kR, "Gate current "},
    {"ib", miIb, kR, "Bulk current "},
    {"ibd", ekviIbd, kR, "B-D junction current"},
    {"ibs", ekviIbs, kR, "B-S junction current"},
    {"vgs", 234, kR, "Gate-Source voltage"},
    {"vds", 235, kR, "Drain-Source voltage"},
    {"vbs", 233, kR, "Bulk-Source voltage"},
    {"vbd", 232, kR, "Bulk-Drain voltage"},
    {"cgs", miCgs, kR, "Gate-Source capacitance"},
    {"cgd", miCgd, kR, "Gate-Drain capacitance"},
    {"dnode", miDnode, kI, "Number of the drain node "},
    {"gnode", miGnode, kI, "Number of the gate node "},
    {"snode", miSnode, kI, "Number of the source node "},
    {"bnode", miBnode, kI, "Number of the node "},
    {"dnodeprime", miDnodeprime, kI, "Number of int. drain node"},
    {"snodeprime", miSnodeprime, kI, "Number of int. source node "},
    {"vth", miVon, kR, "Threshold voltage"},
    {"vgeff", ekviVgeff, kR, "Effective gate voltage"},
    {"vp", ekviVp, kR, "Pinch-off voltage"},
    {"vdsat", miVdsat, kR, "Saturation drain voltage"},
    {"vgprime", ekviVgprime, kR, "vgprime"},
    {"vgstar", ekviVgstar, kR, "vgstar"},
    {"sourcevcrit", 215, kR, "Critical source voltage"},
    {"drainvcrit", 216, kR, "Critical drain voltage"},
    {"rs", 261, kR, "Source resistance"},
    {"sourceconductance", miSourceConductance, kR, "Conductance of source"},
    {"rd", 262, kR, "Drain conductance"},
    {"drainconductance", miDrainConductance, kR, "Conductance of drain"},
    {"gm", 221, kR, "Transconductance"},
    {"gds", 223, kR, "Drain-Source conductance"},
    {"gmb", 220, kR, "Bulk-Source transconductance"},
    {"gms", ekviGms, kR, "Source transconductance"},
    {"gbd", 224, kR, "Bulk-Drain conductance"},
    {"gbs", 225, kR, "Bulk-Source conductance"},
    {"if", ekviIf, kR, "Forward current"},
    {"ir", ekviIr, kR, "Reverse current"},
    {"irprime", ekviIrprime, kR, "Reverse current (prime)"},
    {"n_slope", ekviNslope, kR, "Slope factor"},
    {"tau", ekviTau, kR, "NQS time constant"},
    {"cbd", 226, kR, "Bulk-Drain capacitance"},
    {"cbs", 227, kR, "Bulk-Source capacitance"},
    {"cgs", 236, kR, "Gate-Source capacitance"},
    {"cgd", 239, kR, "Gate-Drain capacitance"},
    {"cgb", 242, kR, "Gate-Bulk capacitance"},
    {"cqgs", 238, kR, "Capacitance due to gate-source charge storage"},
    {"cqgd", 241, kR, "Capacitance due to gate-drain charge storage"},
    {"cqgb", 244, kR, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", 246, kR, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", 248, kR, "Capacitance due to bulk-source charge storage"},
    {"cbd0", 228, kR, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", 229, kR, " "},
    {"cbs0", 230, kR, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", 231, kR, " "},
    {"qgs", 237, kR, "Gate-Source charge storage"},
    {"qgd", 240, kR, "Gate-Drain charge storage"},
    {"qgb", 243, kR, "Gate-Bulk charge storage"},
    {"qbd", 245, kR, "Bulk-Drain charge storage"},
    {"qbs", 247, kR, "Bulk-Source charge storage"},
    {"tvto", ekviTvto, kR, "temp. corrected vto"},
    {"tkp", ekviTkp, kR, "temp. corrected kp"},
    {"tphi", ekviTphi, kR, "temp. corrected phi"},
    {"tucrit", ekviTucrit, kR, "temp. corrected ucrit"},
    {"tibb", ekviTibb, kR, "temp. corrected tibb"},
    {"trd", ekviTrd, kR, "temp. corrected rd"},
    {"trs", ekviTrs, kR, "temp. corrected rs"},
    {"trsh", ekviTrsh, kR, "temp. corrected rsh"},
    {"trdc", ekviTrdc, kR, "temp. corrected rdc"},
    {"trsc", ekviTrsc, kR, "temp. corrected rsc"},
    {"tis", ekviTis, kR, "temp. corrected is"},
    {"tjs", ekviTjs, kR, "temp. corrected js"},
    {"tjsw", ekviTjsw, kR, "temp. corrected jsw"},
    {"tpb", ekviTpb, kR, "temp. corrected pb"},
    {"tpbsw", ekviTpbsw, kR, "temp. corrected pbsw"},
    {"tcbd", ekviTcbd, kR, "temp. corrected cbd"},
    {"tcbs", ekviTcbs, kR, "temp. corrected cbs"},
    {"tcj", ekviTcj, kR, "temp. corrected cj"},
    {"tcjsw", ekviTcjsw, kR, "temp. corrected cjsw"},
    {"taf", ekviTaf, kR, "temp. corrected af"},
    {"power", miP, kR, "Instaneous power"},
    {"temp", miTemp, kR, "Instance temperature"},
    {"sens_l_dc", 259, kR, "dc sensitivity wrt length"},
    {"sens_l_real", 249, kR, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", 250, kR, "imag part of ac sensitivity wrt length"},
    {"sens_l_mag", 251, kR, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", 252, kR, "sensitivity wrt l of ac phase"},
    {"sens_l_cplx", 253, ptComplex, "ac sensitivity wrt length"},
    {"sens_w_dc", 260, kR, "dc sensitivity wrt width"},
    {"sens_w_real", 254, kR, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", 255, kR, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", 256, kR, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", 257, kR, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", 258, ptComplex, "ac sensitivity wrt width"},
};
// Stops the build when a row is dropped or doubled by an edit. It checks the count alone, so a
// wrong id or name in a row passes unnoticed.
static_assert(std::size(kEKVInstanceParams) == 111);

// Several names may share one id: xl is dl, xw and wdel are dw, latd and dlat are ld, and rl is
// rsh. Such names write the same field, so a card that gives both dl and xl sets one value, not
// two.
constexpr TParameterDescriptor kEKVModelParams[] = {
    {"type", ekvType, ptString, "N-channel or P-channel MOS"},
    {"ekvint", ekvEkvint, kR, "interpolation function selector"},
    {"vto", ekvVto, kR, "Nominal threshold voltage"},
    {"kp", ekvKp, kR, "Transconductance parameter"},
    {"gamma", ekvGamma, kR, "Body effect parameter"},
    {"phi", ekvPhi, kR, "Bulk Fermi potential"},
    {"cox", ekvCox, kR, "Gate oxide capacitance"},
    {"xj", ekvXj, kR, "Junction depth"},
    {"theta", ekvTheta, kR, "Mobility reduction coefficient"},
    {"e0", ekvE0, kR, "NEW Mobility reduction coefficient"},
    {"ucrit", ekvUcrit, kR, "Longitudinal critical field"},
    {"dw", ekvDw, kR, "Channel width correction"},
    {"dl", ekvDl, kR, "Channel length correction"},
    {"lambda", ekvLambda, kR, "Depletion length coefficient"},
    {"weta", ekvWeta, kR, "Narrow channel effect coefficient"},
    {"leta", ekvLeta, kR, "Short channel coefficient"},
    {"iba", ekvIba, kR, "First impact ionization coefficient"},
    {"ibb", ekvIbb, kR, "Second impact ionization coefficient"},
    {"ibn", ekvIbn, kR, "Saturation voltage factor for impact ionization"},
    {"q0", ekvQ0, kR, "RSCE excess charge"},
    {"lk", ekvLk, kR, "RSCE characteristic length"},
    {"tcv", ekvTcv, kR, "Threshold voltage temperature coefficient"},
    {"bex", ekvBex, kR, "Mobility temperature exponent"},
    {"ucex", ekvUcex, kR, "Longitudinal critical field temperature coefficient"},
    {"ibbt", ekvIbbt, kR, "Temperature coefficient for ibb"},
    {"nqs", ekvNqs, kR, "Non-Quasi-Static operation switch"},
    {"satlim", ekvSatlim, kR, "Ratio defining the saturation limit"},
    {"kf", ekvKf, kR, "Flicker noise coefficient"},
    {"af", ekvAf, kR, "Flicker noise exponent"},
    {"is", ekvIs, kR, "Bulk p-n saturation current"},
    {"js", ekvJs, kR, "Bulk p-n bottom saturation current per area"},
    {"jsw", ekvJsw, kR, "Bulk p-n sidewall saturation current per length"},
    {"n", ekvN, kR, "Emission coefficient"},
    {"cbd", ekvCbd, kR, "B-D p-n capacitance"},
    {"cbs", ekvCbs, kR, "B-S p-n capacitance"},
    {"cj", ekvCj, kR, "Bottom p-n capacitance per area"},
    {"cjsw", ekvCjsw, kR, "Sidewall p-n capacitance per length"},
    {"mj", ekvMj, kR, "Bottom p-n grading coefficient"},
    {"mjsw", ekvMjsw, kR, "Sidewall p-n grading coefficient"},
    {"fc", ekvFc, kR, "Forward p-n capacitance coefficient"},
    {"pb", ekvPb, kR, "Bulk p-n junction potential"},
    {"pbsw", ekvPbsw, kR, "Bulk sidewall p-n junction potential"},
    {"tt", ekvTt, kR, "Bulk p-n transit time"},
    {"cgso", ekvCgso, kR, "Gate-source overlap capacitance"},
    {"cgdo", ekvCgdo, kR, "Gate-drain overlap capacitance"},
    {"cgbo", ekvCgbo, kR, "Gate-bulk overlap capacitance"},
    {"rs", ekvRs, kR, "Source ohmic resistance"},
    {"rd", ekvRd, kR, "Drain ohmic resistance"},
    {"rsh", ekvRsh, kR, "Drain; source sheet resistance"},
    {"rsc", ekvRsc, kR, "Source contact resistance"},
    {"rdc", ekvRdc, kR, "Drain contact resistance"},
    {"xti", ekvXti, kR, "Junction current temperature exponent"},
    {"tr1", ekvTr1, kR, "1st-order temperature coefficient"},
    {"tr2", ekvTr2, kR, "2nd-order temperature coefficient"},
    {"nlevel", ekvNlevel, kR, "Noise level selector"},
    {"nmos", ekvNmos, kF, "N type MOSfet model"},
    {"pmos", ekvPmos, kF, "P type MOSfet model"},
    {"tnom", ekvTnom, kR, "Parameter measurement temperature"},
    {"tox", ekvTox, kR, "Oxide thickness"},
    {"nsub", ekvNsub, kR, "Channel doping"},
    {"vfb", ekvVfb, kR, "Flat-band voltage"},
    {"UO", ekvUo, kR, "Low-field mobility"},
    {"vmax", ekvVmax, kR, "Saturation velocity"},
    {"hdif", ekvHdif, kR, "Length of heavily doped diffusion"},
    {"ld", ekvLd, kR, "Lateral diffusion into channel"},
    {"ldif", ekvLdif, kR, "Length of lightly doped diffusion near gate"},
    {"acm", ekvAcm, kI, "Area calculation model"},
    {"update", ekvUpdate, kR, "Update"},
    {"geo", ekvGeo, kI, "Shared geometry parameter"},
    {"dbglevel", ekvDbglevel, kI, "Debug level"},
    {"cjgate", ekvCjgate, kR, "Zero-bias gate-edge sidewall juntion cap"},
    {"scalm", ekvScalm, kR, "Model scaling factor"},
    {"wmlt", ekvWmlt, kR, "Width diffusion layer shrink reduction factor"},
    {"xl", ekvDl, kR, "Channel length correction"},
    {"xw", ekvDw, kR, "Channel width correction"},
    {"wdel", ekvDw, kR, "Channel width correction"},
    {"latd", ekvLd, kR, "Lateral diffusion into channel"},
    {"dlat", ekvLd, kR, "Lateral diffusion into channel"},
    {"rl", ekvRsh, kR, "Drain; source sheet resistance"},
};
// A new model parameter changes this count, and a real one also needs a row in kEKVRealParams, or
// Param has no field for its id.
static_assert(std::size(kEKVModelParams) == 79);

// Ties each real parameter's id to its field, so that setting and asking share one lookup. The ids
// type, nmos, pmos, acm, geo and dbglevel have no row, since they are not held as given reals.
// Aliases need no row of their own because they reuse an id that is here.
const TFieldRow<TEKVmodel> kEKVRealParams[] = {
    {ekvTnom, &TEKVmodel::tnom},     {ekvEkvint, &TEKVmodel::ekvint}, {ekvVto, &TEKVmodel::vto},
    {ekvKp, &TEKVmodel::kp},         {ekvGamma, &TEKVmodel::gamma},   {ekvPhi, &TEKVmodel::phi},
    {ekvCox, &TEKVmodel::cox},       {ekvXj, &TEKVmodel::xj},         {ekvTheta, &TEKVmodel::theta},
    {ekvUcrit, &TEKVmodel::ucrit},   {ekvDw, &TEKVmodel::dw},         {ekvDl, &TEKVmodel::dl},
    {ekvLambda, &TEKVmodel::lambda}, {ekvWeta, &TEKVmodel::weta},     {ekvLeta, &TEKVmodel::leta},
    {ekvIba, &TEKVmodel::iba},       {ekvIbb, &TEKVmodel::ibb},       {ekvIbn, &TEKVmodel::ibn},
    {ekvQ0, &TEKVmodel::q0},         {ekvLk, &TEKVmodel::lk},         {ekvTcv, &TEKVmodel::tcv},
    {ekvBex, &TEKVmodel::bex},       {ekvUcex, &TEKVmodel::ucex},     {ekvIbbt, &TEKVmodel::ibbt},
    {ekvNqs, &TEKVmodel::nqs},       {ekvSatlim, &TEKVmodel::satlim}, {ekvKf, &TEKVmodel::kf},
    {ekvAf, &TEKVmodel::af},         {ekvIs, &TEKVmodel::is},         {ekvJs, &TEKVmodel::js},
    {ekvJsw, &TEKVmodel::jsw},       {ekvN, &TEKVmodel::n},           {ekvCbd, &TEKVmodel::cbd},
    {ekvCbs, &TEKVmodel::cbs},       {ekvCj, &TEKVmodel::cj},         {ekvCjsw, &TEKVmodel::cjsw},
    {ekvMj, &TEKVmodel::mj},         {ekvMjsw, &TEKVmodel::mjsw},     {ekvFc, &TEKVmodel::fc},
    {ekvPb, &TEKVmodel::pb},         {ekvPbsw, &TEKVmodel::pbsw},     {ekvTt, &TEKVmodel::tt},
    {ekvCgso, &TEKVmodel::cgso},     {ekvCgdo, &TEKVmodel::cgdo},     {ekvCgbo, &TEKVmodel::cgbo},
    {ekvRd, &TEKVmodel::rd},         {ekvRs, &TEKVmodel::rs},         {ekvRsh, &TEKVmodel::rsh},
    {ekvRsc, &TEKVmodel::rsc},       {ekvRdc, &TEKVmodel::rdc},       {ekvXti, &TEKVmodel::xti},
    {ekvTr1, &TEKVmodel::tr1},       {ekvTr2, &TEKVmodel::tr2},       {ekvNlevel, &TEKVmodel::nlevel},
    {ekvE0, &TEKVmodel::e0},         {ekvTox, &TEKVmodel::tox},       {ekvNsub, &TEKVmodel::nsub},
    {ekvVfb, &TEKVmodel::vfb},       {ekvUo, &TEKVmodel::u0},         {ekvVmax, &TEKVmodel::vmax},
    {ekvHdif, &TEKVmodel::hdif},     {ekvLd, &TEKVmodel::ld},         {ekvLdif, &TEKVmodel::ldif},
    {ekvUpdate, &TEKVmodel::update}, {ekvScalm, &TEKVmodel::scalm},   {ekvWmlt, &TEKVmodel::wmlt},
    {ekvCjgate, &TEKVmodel::cjgate},
};

// The instance's own doubles that the asks answer as they are.
struct TEkvField {
  int32_t Id;
  // A pointer to member, so one constant table serves every instance; AskParam applies it to the
  // instance being asked.
  double TEKVinstance::*Field;
};
// Temperature-corrected parameters come first, then the operating point. The latter are whatever
// the last evaluation left in the instance, not values computed for the ask.
const TEkvField kAskedFields[] = {
    {ekviTvto, &TEKVinstance::tempVto},
    {ekviTphi, &TEKVinstance::tempPhi},
    {ekviTkp, &TEKVinstance::tkp},
    {ekviTucrit, &TEKVinstance::tucrit},
    {ekviTibb, &TEKVinstance::tibb},
    {ekviTrs, &TEKVinstance::trs},
    {ekviTrd, &TEKVinstance::trd},
    {ekviTrsh, &TEKVinstance::trsh},
    {ekviTrsc, &TEKVinstance::trsc},
    {ekviTrdc, &TEKVinstance::trdc},
    {ekviTis, &TEKVinstance::tempSatCurrent},
    {ekviTjs, &TEKVinstance::tempSatCurrentDensity},
    {ekviTjsw, &TEKVinstance::tjsw},
    {ekviTpb, &TEKVinstance::tempBulkPotential},
    {ekviTpbsw, &TEKVinstance::tpbsw},
    {ekviTcbd, &TEKVinstance::tempCbd},
    {ekviTcbs, &TEKVinstance::tempCbs},
    {ekviTcj, &TEKVinstance::tempCj},
    {ekviTcjsw, &TEKVinstance::tempCjsw},
    {ekviTaf, &TEKVinstance::taf},
    {ekviIsub, &TEKVinstance::isub},
    {ekviVp, &TEKVinstance::vp},
    {ekviNslope, &TEKVinstance::nSlope},
    {ekviIf, &TEKVinstance::iF},
    {ekviIr, &TEKVinstance::iR},
    {ekviIrprime, &TEKVinstance::iRprime},
    {ekviTau, &TEKVinstance::tau},
    {ekviVgeff, &TEKVinstance::vgeff},
    {ekviVgprime, &TEKVinstance::vgprime},
    {ekviVgstar, &TEKVinstance::vgstar},
    {ekviGms, &TEKVinstance::gms},
    {ekviId, &TEKVinstance::id},
    {ekviIbs, &TEKVinstance::ibs},
    {ekviIbd, &TEKVinstance::ibd},
};

}  // namespace

// --- model

TEKVmodel::TEKVmodel(int32_t lineNumber) : TMOSmodel(lineNumber) {
  // These run after the TMOSmodel constructor, so they take the place of anything the base
  // installed in the same three fields. They are the EKV values for a card that leaves the
  // parameter out.
  gamma.Install(1.0);
  phi.Install(0.7);
  mjsw.Install(0.33);
}

// Covers the ids with a row in kEKVRealParams. An id without one has no field to return, and
// SetHeldParam or AskHeldParam then decides the result code.
TGivenValue* TEKVmodel::Param(int32_t id) { return FieldOfId(*this, kEKVRealParams, id); }

// The cases are the parameters that need more than storing a real: the channel flags, the
// temperature with its offset and the plain integers. The rest take the table lookup in the
// default case.
int32_t TEKVmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  switch (id) {
    case ekvNmos:
    case ekvPmos:
      // The two flags share one path, and the second argument tells which of them was named. The
      // type counts as given only if PickChannel accepts the value; otherwise the mark stays as it
      // was, and the call still succeeds.
      if (PickChannel(value, id == ekvNmos)) deviceTypeGiven = 1;
      return rcOk;
    // tnom has a row in the real table as well, but must be caught here first: through the default
    // case it would be stored without the Celsius offset.
    case ekvTnom: tnom.Set(value, kCelsiusOffset); return rcOk;
    case ekvAcm:
      // The integers are bare fields with no given mark inside them, unlike the reals, so each
      // one's mark has to be set by hand beside it.
      acm = value->AsInteger();
      acmGiven = 1;
      return rcOk;
    case ekvGeo:
      geo = value->AsInteger();
      geoGiven = 1;
      return rcOk;
    case ekvDbglevel:
      dbglevel = value->AsInteger();
      dbglevelGiven = 1;
      return rcOk;
    default: return SetHeldParam(Param(id), value);
  }
}

// Mirrors SetModelParam, so a parameter with a special case there for its unit or kind needs the
// matching one here.
int32_t TEKVmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    // Takes the offset off again, so a card's tnom of 27 is reported as 27 and not as the shifted
    // temperature held inside.
    case ekvTnom: value = tnom.AskWithoutOffset(); return rcOk;
    case ekvType: value = AskChannelType(); return rcOk;
    // The integers are answered whether or not the card gave them; the given mark is not
    // consulted.
    case ekvAcm: value = std::make_unique<TIntegerValue>(acm); return rcOk;
    case ekvGeo: value = std::make_unique<TIntegerValue>(geo); return rcOk;
    case ekvDbglevel: value = std::make_unique<TIntegerValue>(dbglevel); return rcOk;
    default: return AskHeldParam(Param(id), value);
  }
}

// --- instance

double TEKVinstance::Weff() const {
  const TEKVmodel* model = Ekv();
  // The multiplier m is already inside this width, so whatever is scaled by it covers all parallel
  // devices at once. wmlt shrinks the drawn width only, and scalm scales the correction only. With
  // m = 2, w = 10u, wmlt = 1, dw = -0.5u and scalm = 1 the result is 2 * 9.5u = 19u.
  return m.Real() * (w.Real() * model->wmlt.Real() + model->dw.Real() * model->scalm.Real());
}

// Length knows neither m nor wmlt, as parallel devices add width and not length. With l = 1u, dl =
// -0.1u and scalm = 1 this is 0.9u.
double TEKVinstance::Leff() const { return l.Real() + Ekv()->dl.Real() * Ekv()->scalm.Real(); }

// Translates an EKV instance id into the common MOS numbering, with 0 meaning that there is no
// such parameter. AskParam turns that 0 into rcBadParameter.
int32_t TEKVinstance::CommonId(int32_t id) const {
  // In these two ranges EKV uses the common ids themselves, so they pass through unchanged.
  if ((id >= miW && id <= miTemp) || (id >= miCgs && id <= miVdsat)) return id;
  // The numbered rows run two ahead of the common ids here, so 215 becomes 213 and 221 becomes
  // 219.
  if (id >= 215 && id <= 221) return id - 2;
  // 222 belongs to neither range and yields 0. Skipping it is why the shift grows from two to
  // three: 221 gives 219 and 223 gives 220, so the common ids stay without a gap, up to 262, which
  // gives 259.
  if (id >= 223 && id <= 262) return id - 3;
  return 0;
}

int32_t TEKVinstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  // Tested before the range check below, so that m can be set wherever its id lies in relation to
  // miTemp.
  if (id == ekviM) {
    m.Set(value);
    return rcOk;
  }
  // Above the settable rows the common ids mean asks only.
  if (id > miTemp) return rcBadParameter;
  // Ids that get this far are at most miTemp and need no translation, so the base can take them as
  // they are.
  return TMOSinstance::SetParam(id, value, select);
}

// Answers in order of ownership: the multiplier, then EKV's own fields, then the cases special to
// this device, and last the shared MOS code. An id found early never reaches the later steps.
int32_t TEKVinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                               int32_t select) {
  if (id == ekviM) {
    value = m.Ask();
    return rcOk;
  }
  // Compares the id as asked, before any translation, because these rows use EKV's own ids. The
  // first match ends the search.
  for (const TEkvField& row : kAskedFields)
    if (row.Id == id) {
      value = RealValue(this->*row.Field);
      return rcOk;
    }
  // The translated id serves to choose the case below; the base call at the end still gets the id
  // as it was asked.
  const int32_t common = CommonId(id);
  switch (common) {
    case miSensLCplx:
    // These two rows are declared ptComplex in the parameter table, so they must answer with a
    // complex zero, while the other sensitivities answer with a real one.
    case miSensWCplx: value = std::make_unique<TComplexValue>(0.0, 0.0); return rcOk;
    case miSensLReal:
    case miSensLImag:
    case miSensLMag:
    case miSensLPh:
    case miSensLDc:
    case miSensWReal:
    case miSensWImag:
    case miSensWMag:
    case miSensWPh:
    case miSensWDc:
      // The engine keeps no sensitivity record.
      value = RealValue(0.0);
      return rcOk;
    case miP:
      // Refused with the current's code, as the other currents are.
      if (InJob(circuit, jtAC)) {
        // The message is set before returning, so that the code reaches the caller with its
        // explanation. In any other job power leaves the switch and is worked out by the base.
        SetPendingError(AskRoutineName(), "Current and power not available for ac analysis");
        return rcCurrentNotInAC;
      }
      break;
    // Reached for ids outside CommonId's ranges, such as 222, so that the base is not asked for
    // something that has no common meaning.
    case 0: return rcBadParameter;
    default: break;
  }
  return TMOSinstance::AskParam(circuit, id, value, select);
}

// --- descriptor

TPSpiceEKVinfo::TPSpiceEKVinfo() {
  Name = "EKV";
  Description = "EPLF-EKV v2.6 MOSFET model";
  SetTerminals(kEKVTerminalNames);
  Flags = dfStandardDevice;
  // The tables and terminal names are constants of this file and last as long as the program, so
  // the descriptor may refer to them freely.
  SetParamTables(kEKVInstanceParams, kEKVModelParams);
}

// Fills in the circuit's nominal temperature for each model whose card gave no tnom. A missing
// model list or an empty entry is passed over, and the shared setup still runs.
int32_t TPSpiceEKVinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                              TAbstractCircuit* circuit) {
  // The series resistances that decide the internal nodes scale from tnom.
  if (models)
    for (const auto& entry : *models)
      if (auto* model = static_cast<TEKVmodel*>(entry.get()); model && !model->tnom.Given)
        model->tnom.Install(circuit->GetNomTemp());
  // Has to come after the loop: the shared setup decides on internal nodes from resistances that
  // depend on tnom, so a later default could leave a device with the wrong nodes.
  return TMOSinfo::Setup(matrix, models, stateCount, circuit);
}

void TPSpiceEKVinfo::SetupModel(TMOSmodel* model) {
  // The default threshold follows the channel's sign, 0.5 V for type 1 and -0.5 V otherwise, so
  // deviceType must be settled before this is called. A threshold from the card is left alone,
  // sign included.
  if (!model->vto.Given) model->vto.Install(model->deviceType == 1 ? 0.5 : -0.5);
}

// Hands over the model's nominal kp; the temperature-corrected value is tkp and belongs to the
// instance.
double TPSpiceEKVinfo::GainParameter(TMOSmodel* model) { return static_cast<TEKVmodel*>(model)->kp.Real(); }

// Tells whether the drain or source side has a resistance in series and so needs an internal node.
// The circuit is passed on because the helpers need more than the instance to work out the value.
bool TPSpiceEKVinfo::SeriesResistive(TMOSmodel*, TMOSinstance* instance, TAbstractCircuit* circuit, bool drain) {
  auto* m = static_cast<TEKVinstance*>(instance);
  // An exact comparison: any resistance other than zero counts, even 1e-6 ohm.
  return (drain ? EkvDrainResistance(m, circuit) : EkvSourceResistance(m, circuit)) != 0.0;
}

// Collects the sizes and bias-independent values that the shared code works with. Lengths and
// widths are the effective ones, so the corrections dl and dw already show in each capacitance.
TMOSgeometry TPSpiceEKVinfo::Geometry(TMOSmodel* entry, TMOSinstance* instance) {
  auto* model = static_cast<TEKVmodel*>(entry);
  auto* m = static_cast<TEKVinstance*>(instance);
  TMOSgeometry g;
  const double weff = m->Weff();
  g.leff = m->Leff();
  // The given marks travel with the values, so the helper can tell an area or perimeter that was
  // left out from one that was set to zero. The drain uses ad and pd, the source as and ps.
  g.isd = EkvJunctionSatCurrent(m, m->ad.Given, m->ad.Real(), m->pd.Given, m->pd.Real());
  g.iss = EkvJunctionSatCurrent(m, m->as.Given, m->as.Real(), m->ps.Given, m->ps.Real());
  // The gate-bulk overlap runs along the length and is not multiplied.
  g.cgso = model->cgso.Real() * weff;
  g.cgdo = model->cgdo.Real() * weff;
  g.cgbo = model->cgbo.Real() * g.leff;
  // The whole gate's oxide capacitance, with m included through weff. For cox = 3.45e-3, weff =
  // 19u and leff = 0.9u it comes to about 59 fF.
  g.oxideCap = model->cox.Real() * weff * g.leff;
  return g;
}

// Evaluates the channel at one bias. The static model returns vdsat and von through its arguments
// and leaves the rest in the instance, so the copies below must follow the call.
void TPSpiceEKVinfo::DrainCurrent(TMOSmodel*, TMOSinstance* instance, const TMOSbias& b, TMOSchannel& out) {
  auto* m = static_cast<TEKVinstance*>(instance);
  // When mode is not positive, drain and source swap roles: the gate and bulk voltages are taken
  // from the drain, and vds changes sign. With vgs = 1 and vds = -2 the gate-drain voltage is 3,
  // so the model sees a gate voltage of 3 and a channel voltage of +2.
  if (b.mode > 0) EkvStaticModel(m, out.vdsat, out.von, b.vgs, b.vbs, b.vds);
  else EkvStaticModel(m, out.vdsat, out.von, b.vgd, b.vbd, -b.vds);
  // The figures go out as the static model left them, with no sign turned back here for a swapped
  // device; they belong to the terminal roles that mode describes.
  out.cdrain = m->id;
  out.isub = m->isub;
  out.gm = m->gm;
  out.gds = m->gds;
  out.gmbs = m->gmbs;
}

// Bulk and channel voltages are passed to the capacitance helper, but no gate voltage. What
// depends on the gate can therefore come only from the instance, which makes the static model's
// results at the same bias a precondition.
void TPSpiceEKVinfo::GateCapacitances(TMOSmodel*, TMOSinstance* instance, const TMOSbias& b, const TMOSchannel&,
                                      const TMOSgeometry&, double* s) {
  auto* m = static_cast<TEKVinstance*>(instance);
  // first is bound for the drain and second for the source. The reverse call exchanges the two
  // output arguments along with the voltages, so the helper's first channel result goes to the
  // drain in forward mode and to the source in reverse.
  double gateBulk = 0.0, first = 0.0, second = 0.0;
  // The capacitance towards the physical drain always lands in cgd.
  if (b.mode > 0) EkvIntrinsicCapacitances(m, gateBulk, first, second, b.vbs, b.vds);
  else EkvIntrinsicCapacitances(m, gateBulk, second, first, b.vbd, -b.vds);
  // The charge step sums two entries per branch, as for Meyer's halves.
  s[mosCapgd] = 0.5 * first;
  // A capacitance of 4 fF is stored as 2 fF, and the two entries that the charge step adds make 4
  // fF again. Storing it whole would double the charge.
  s[mosCapgs] = 0.5 * second;
  // The gate-bulk part has no drain or source side, so it takes the same half but no exchange
  // between modes.
  s[mosCapgb] = 0.5 * gateBulk;
}
