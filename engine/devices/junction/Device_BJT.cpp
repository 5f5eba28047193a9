/*
 * Keeps the transistor's parameters and prepares it for an analysis, leaving the evaluation of
 * currents and charges to other passes of the same descriptor. Values arrive by id: the model
 * holds what all its transistors share, the instance holds what is its own, and the static tables
 * tie keywords to those ids. Setup reserves each instance's internal nodes, state slots and matrix
 * elements. Temperature fills in missing model values and then derives the t-prefixed instance
 * values from the model's values at tnom. AskParam reads back settings, derived values and the
 * state slots, so its operating point answers depend on the state index that Setup assigned.
 */
#include "Device_BJT.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "ResultCodes.h"
#include "TFrontEndOps.h"

using namespace devkit;

// Most ids get their number by counting on from the enumerator before them, so an inserted name
// would shift the rest. Values is indexed by id - 103 and Param tests for gaps by id, so these
// anchors stop the build if the numbering moves.
static_assert(bjtKf == 145 && bjtNk == 150 && bjtXcjs == 162 && bjtFc == 142 && bjtTnom == 143);

namespace {
// Same order as Node1 to Node4 of the instance, which colNode, baseNode, emitNode and substNode
// return.
const char* const kBJTTerminalNames[] = {"collector", "base", "emitter", "substrate"};

constexpr uint32_t kBJTRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kAcRow = kBJTRealRow | ptAc;
// An alias row repeats the id of the main keyword: "va" and "vaf" both lead to bjtVaf and so to
// one held value.
constexpr uint32_t kAlias = kBJTRealRow | ptRedundant;
constexpr uint32_t kBJTAskRow = ptReal | ptAsk;
// Has no ptSet: rows of this kind are described as readable only.
constexpr uint32_t kBJTQuiet = ptReal | ptAsk | ptUninteresting;
constexpr uint32_t kNodeRow = ptInteger | ptAsk | ptUninteresting;

// "ic" stands here twice on purpose. The vector row can only be set and the current row only be
// asked, so a lookup has to take the flags into account as well as the name.
const TParameterDescriptor kBJTInstanceParams[] = {
    {"off", biOff, ptFlag | ptAsk | ptSet | ptUninteresting, "Device initially off"},
    {"icvbe", biIcvbe, kAcRow | ptUninteresting, "Initial B-E voltage"},
    {"icvce", biIcvce, kAcRow | ptUninteresting, "Initial C-E voltage"},
    {"area", biArea, kBJTRealRow | ptUninteresting, "Area factor"},
    {"temp", biTemp, kBJTRealRow | ptUninteresting, "instance temperature"},
    {"ic", biIcVector, ptVector | ptSet, "Initial condition vector"},
    {"sens_area", biSensArea, ptFlag | ptSet, "flag to request sensitivity WRT area"},
    {"colnode", biColNode, kNodeRow, "Number of collector node"},
    {"basenode", biBaseNode, kNodeRow, "Number of base node"},
    {"emitnode", biEmitNode, kNodeRow, "Number of emitter node"},
    {"substnode", biSubstNode, kNodeRow, "Number of substrate node"},
    {"colprimenode", biColPrimeNode, kNodeRow, "Internal collector node"},
    {"baseprimenode", biBasePrimeNode, kNodeRow, "Internal base node"},
    {"emitprimenode", biEmitPrimeNode, kNodeRow, "Internal emitter node"},
    {"ic", biIc, kBJTAskRow, "Current at collector node"},
    {"ib", biIb, kBJTAskRow, "Current at base node"},
    {"ie", biIe, kBJTAskRow, "Emitter current"},
    {"is", biIs, kBJTQuiet, "Substrate current"},
    {"vbe", biVbe, kBJTAskRow, "B-E voltage"},
    {"vbc", biVbc, kBJTAskRow, "B-C voltage"},
    {"gm", biGm, kBJTAskRow, "Small signal transconductance"},
    {"gpi", biGpi, kBJTAskRow, "Small signal input conductance - pi"},
    {"gmu", biGmu, kBJTAskRow, "Small signal conductance - mu"},
    {"gx", biGx, kBJTAskRow, "Conductance from base to internal base"},
    {"go", biGo, kBJTAskRow, "Small signal output conductance"},
    {"geqcb", biGeqcb, kBJTQuiet, "d(Ibe)/d(Vbc)"},
    {"gccs", biGccs, kBJTQuiet, "Internal C-S cap. equiv. cond."},
    {"geqbx", biGeqbx, kBJTQuiet, "Internal C-B-base cap. equiv. cond."},
    {"cpi", biCpi, kBJTAskRow, "Internal base to emitter capactance"},
    {"cmu", biCmu, kBJTAskRow, "Internal base to collector capactiance"},
    {"cbx", biCbx, kBJTAskRow, "Base to collector capacitance"},
    {"ccs", biCcs, kBJTAskRow, "Collector to substrate capacitance"},
    {"cqbe", biCqbe, kBJTQuiet, "Cap. due to charge storage in B-E jct."},
    {"cqbc", biCqbc, kBJTQuiet, "Cap. due to charge storage in B-C jct."},
    {"cqcs", biCqcs, kBJTQuiet, "Cap. due to charge storage in C-S jct."},
    {"cqbx", biCqbx, kBJTQuiet, "Cap. due to charge storage in B-X jct."},
    {"cexbc", biCexbc, kBJTQuiet, "Total Capacitance in B-X junction"},
    {"qbe", biQbe, kBJTQuiet, "Charge storage B-E junction"},
    {"qbc", biQbc, kBJTQuiet, "Charge storage B-C junction"},
    {"qcs", biQcs, kBJTQuiet, "Charge storage C-S junction"},
    {"qbx", biQbx, kBJTQuiet, "Charge storage B-X junction"},
    {"p", biP, kBJTQuiet, "Power dissipation"},
    {"sens_dc", biSensDc, kBJTQuiet, "dc sensitivity "},
    {"sens_real", biSensReal, kBJTQuiet, "real part of ac sensitivity"},
    {"sens_imag", biSensImag, kBJTQuiet, "dc sens. & imag part of ac sens."},
    {"sens_mag", biSensMag, kBJTQuiet, "sensitivity of ac magnitude"},
    {"sens_ph", biSensPh, kBJTQuiet, "sensitivity of ac phase"},
    {"sens_cplx", biSensCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"},
    {"collectorconduct", biCollectorConduct, kBJTQuiet, "Collector conductance"},
    {"emitterconduct", biEmitterConduct, kBJTQuiet, "Emitter conductance"},
};
// Pins the row count, so a row lost or added by accident stops the build. Change the number
// together with the table.
static_assert(std::size(kBJTInstanceParams) == 50);

// Several keywords may share an id, so there are more rows than parameters. Ids 109 and 116 have
// no row, although Param accepts them and Temperature reads them.
const TParameterDescriptor kBJTModelParams[] = {
    {"type", bjtType, ptString | ptAsk, "NPN or PNP"},
    {"npn", bjtNpn, ptFlag | ptAsk | ptSet | ptUninteresting, "NPN type device"},
    {"pnp", bjtPnp, ptFlag | ptAsk | ptSet | ptUninteresting, "PNP type device"},
    {"is", bjtIs, kBJTRealRow, "Saturation Current"},
    {"bf", bjtBf, kBJTRealRow, "Ideal forward beta"},
    {"nf", bjtNf, kBJTRealRow, "Forward emission coefficient"},
    {"vaf", bjtVaf, kBJTRealRow, "Forward Early voltage"},
    {"va", bjtVaf, kAlias, "Forward Early voltage"},
    {"ikf", bjtIkf, kBJTRealRow, "Forward beta roll-off corner current"},
    {"ik", bjtIkf, kAlias, "Forward beta roll-off corner current"},
    {"ise", bjtIse, kBJTRealRow, "B-E leakage saturation current"},
    {"ne", bjtNe, kBJTRealRow, "B-E leakage emission coefficient"},
    {"br", bjtBr, kBJTRealRow, "Ideal reverse beta"},
    {"nr", bjtNr, kBJTRealRow, "Reverse emission coefficient"},
    {"var", bjtVar, kBJTRealRow, "Reverse Early voltage"},
    {"vb", bjtVar, kAlias, "Reverse Early voltage"},
    {"ikr", bjtIkr, kBJTRealRow, "reverse beta roll-off corner current"},
    {"isc", bjtIsc, kBJTRealRow, "B-C leakage saturation current"},
    {"nc", bjtNc, kBJTRealRow, "B-C leakage emission coefficient"},
    {"rb", bjtRb, kBJTRealRow, "Zero bias base resistance"},
    {"irb", bjtIrb, kBJTRealRow, "Current for base resistance=(rb+rbm)/2"},
    {"rbm", bjtRbm, kBJTRealRow, "Minimum base resistance"},
    {"re", bjtRe, kBJTRealRow, "Emitter resistance"},
    {"rc", bjtRc, kBJTRealRow, "Collector resistance"},
    {"cje", bjtCje, kAcRow, "Zero bias B-E depletion capacitance"},
    {"vje", bjtVje, kAcRow, "B-E built in potential"},
    {"pe", bjtVje, kAlias, "B-E built in potential"},
    {"mje", bjtMje, kAcRow, "B-E junction grading coefficient"},
    {"me", bjtMje, kAlias, "B-E junction grading coefficient"},
    {"tf", bjtTf, kAcRow, "Ideal forward transit time"},
    {"xtf", bjtXtf, kAcRow, "Coefficient for bias dependence of TF"},
    {"vtf", bjtVtf, kAcRow, "Voltage giving VBC dependence of TF"},
    {"itf", bjtItf, kAcRow, "High current dependence of TF"},
    {"ptf", bjtPtf, kAcRow, "Excess phase"},
    {"cjc", bjtCjc, kAcRow, "Zero bias B-C depletion capacitance"},
    {"vjc", bjtVjc, kAcRow, "B-C built in potential"},
    {"pc", bjtVjc, kAlias, "B-C built in potential"},
    {"mjc", bjtMjc, kAcRow, "B-C junction grading coefficient"},
    {"mc", bjtMjc, kAlias, "B-C junction grading coefficient"},
    {"xcjc", bjtXcjc, kAcRow, "Fraction of B-C cap to internal base"},
    {"tr", bjtTr, kAcRow, "Ideal reverse transit time"},
    {"cjs", bjtCjs, kAcRow, "Zero bias C-S capacitance"},
    {"ccs", bjtCjs, kAcRow, "Zero bias C-S capacitance"},
    {"vjs", bjtVjs, kAcRow, "Substrate junction built in potential"},
    {"ps", bjtVjs, kAlias, "Substrate junction built in potential"},
    {"mjs", bjtMjs, kAcRow, "Substrate junction grading coefficient"},
    {"ms", bjtMjs, kAlias, "Substrate junction grading coefficient"},
    {"xtb", bjtXtb, kBJTRealRow, "Forward and reverse beta temp. exp."},
    {"eg", bjtEg, kBJTRealRow, "Energy gap for IS temp. dependency"},
    {"xti", bjtXti, kBJTRealRow, "Temp. exponent for IS"},
    {"fc", bjtFc, kBJTRealRow, "Forward bias junction fit parameter"},
    {"invearlyvoltf", bjtInvEarlyF, kBJTQuiet, "Inverse early voltage:forward"},
    {"invearlyvoltr", bjtInvEarlyR, kBJTQuiet, "Inverse early voltage:reverse"},
    {"invrollofff", bjtInvRollOffF, kBJTQuiet, "Inverse roll off - forward"},
    {"invrolloffr", bjtInvRollOffR, kBJTQuiet, "Inverse roll off - reverse"},
    {"transtimevbcfact", bjtTransitVbcFactor, kBJTQuiet, "Transit time VBC factor"},
    {"excessphasefactor", bjtExcessPhaseFactor, kBJTQuiet, "Excess phase fact."},
    {"tnom", bjtTnom, kBJTRealRow, "Parameter measurement temperature"},
    {"kf", bjtKf, kBJTRealRow, "Flicker Noise Coefficient"},
    {"af", bjtAf, kBJTRealRow, "Flicker Noise Exponent"},
    {"iss", bjtIss, kBJTQuiet, "substrate p-n saturation current"},
    {"nk", bjtNk, kBJTQuiet, "high-current roll-off coefficient"},
    {"ns", bjtNs, kBJTQuiet, "substrate p-n emission coefficient"},
    {"trb1", bjtTrb1, kBJTQuiet, "RB temperature coefficient (linear)"},
    {"trb2", bjtTrb2, kBJTQuiet, "RB temperature coefficient (quadratic)"},
    {"trc1", bjtTrc1, kBJTQuiet, "RC temperature coefficient (linear)"},
    {"trc2", bjtTrc2, kBJTQuiet, "RC temperature coefficient (quadratic)"},
    {"tre1", bjtTre1, kBJTQuiet, "RE temperature coefficient (linear)"},
    {"tre2", bjtTre2, kBJTQuiet, "RE temperature coefficient (quadratic)"},
    {"trm1", bjtTrm1, kBJTQuiet, "RBM temperature coefficient (linear)"},
    {"trm2", bjtTrm2, kBJTQuiet, "RBM temperature coefficient (quadratic)"},
    {"xcjc2", bjtXcjc2, kBJTQuiet, "fraction of CJC connected internally to Rb"},
    {"xcjs", bjtXcjs, kBJTQuiet, "fraction of CJS connected internally to Rc"},
};
static_assert(std::size(kBJTModelParams) == 73);

// Defaults that are not 0; "tnom" is set apart (degrees Celsius).
struct TBJTDefault {
  int32_t Id;
  double Value;
};
// Real parameters missing from this list have no default installed by the constructor. For vaf,
// var, ikf and ikr that fits the rule that 0 means infinite.
const TBJTDefault kBJTModelDefaults[] = {
    {bjtIs, 1e-16}, {bjtBf, 100},   {bjtNf, 1},     {bjtNe, 1.5},   {bjtBr, 1},   {bjtNr, 1},     {bjtNc, 2},
    {bjtVje, 0.75}, {bjtMje, 0.33}, {bjtVjc, 0.75}, {bjtMjc, 0.33}, {bjtXcjc, 1}, {bjtVjs, 0.75}, {bjtEg, 1.11},
    {bjtXti, 3},    {bjtFc, 0.5},   {bjtAf, 1},     {bjtNk, 0.5},   {bjtNs, 1},   {bjtXcjc2, 1},  {bjtXcjs, 1},
};

// The inverse of a parameter where 0 (or not given) means infinite.
double InverseOrZero(TBJTmodel* model, int32_t id) {
  // Example: vaf = 50 gives 0.02, while vaf = 0 or not given gives 0, so a factor multiplied by
  // the inverse drops out instead of dividing by zero.
  const double x = model->Value(id);
  return model->Given(id) && x != 0.0 ? 1.0 / x : 0.0;
}

// Band gap of silicon in electronvolts at t kelvin; at 300.15 K it is about 1.115.
double BJTEnergy(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }

// A resistance at dT from tnom with its linear and quadratic coefficients.
double ResistanceAt(TBJTmodel* model, int32_t id, int32_t tc1, double dT) {
  // The quadratic coefficient is read from the id after tc1, so each pair in the enum must stay
  // adjacent. Example: rc = 10, trc1 = 0.001, trc2 = 0 and dT = 50 give 10 * 1.05 = 10.5 ohms.
  return model->Value(id) * (1.0 + model->Value(tc1) * dT + model->Value(tc1 + 1) * dT * dT);
}

// A junction's zero-bias capacitance and built-in potential at T.
void JunctionAt(double pot, double cap, double grading, double tnom, double t, double fact1, double fact2,
                double pbfact, double& tCap, double& tPot) {
  // First the potential is taken from tnom back to the reference temperature, then from there to
  // t. The capacitance follows the same two steps: the division removes the factor belonging to
  // tnom, the last line applies the one for t. When t equals tnom, fact1 equals fact2, tPot comes
  // out as pot again, gmanew equals gmaold and tCap is cap, so nothing changes.
  const double pbo = (pot - pbfact) / fact1;
  const double gmaold = (pot - pbo) / pbo;
  tCap = cap / (1.0 + grading * (4e-4 * (tnom - kReferenceTemp) - gmaold));
  tPot = fact2 * pbo + pbfact;
  const double gmanew = (tPot - pbo) / pbo;
  tCap *= 1.0 + grading * (4e-4 * (t - kReferenceTemp) - gmanew);
}
}  // namespace

// --- model

TBJTmodel::TBJTmodel(int32_t lineNumber) : TDeviceModel(lineNumber) {
  for (const TBJTDefault& d : kBJTModelDefaults) Param(d.Id)->Install(d.Value);
  // tnom is written in degrees Celsius, so its holder needs the offset that the table defaults do
  // without. The 27 degrees stand until Temperature replaces them with the circuit's nominal
  // temperature where tnom was not given.
  TGivenValue* tnom = Param(bjtTnom);
  tnom->Install(27.0);
  tnom->Object()->SetOffset(kCelsiusOffset);
}

TGivenValue* TBJTmodel::Param(int32_t id) {
  // Ids 146 to 148 and 152 lie inside the range but name no parameter. Their slots in Values
  // exist, as the array covers 103 to 162 without holes, but cannot be reached from here. Value
  // and Given dereference the result unchecked, so they may be called only with ids that pass this
  // test.
  if (id < kBJTfirstReal || id > kBJTlastReal || (id > bjtKf && id < bjtIss) || id == bjtNs + 1) return nullptr;
  return &Values[id - kBJTfirstReal];
}

int32_t TBJTmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  // Every real parameter is handled here, so the switch below sees only the type flags, the
  // derived factors and unknown ids. The Celsius offset goes with tnom alone.
  if (TGivenValue* param = Param(id)) {
    param->Set(value, id == bjtTnom ? kCelsiusOffset : 0.0);
    return rcOk;
  }
  switch (id) {
    case bjtNpn:
      // A flag of 0 leaves the polarity as it was: "npn" = 0 does not turn the model into a PNP.
      if (value->AsInteger()) type = 1;
      return rcOk;
    case bjtPnp:
      if (value->AsInteger()) type = -1;
      return rcOk;
    case bjtType: {
      std::string text;
      value->AsString(text);
      // Any text other than "npn" selects PNP.
      type = CiEqual(text, "npn") ? 1 : -1;
      return rcOk;
    }
    default:
      if (id >= bjtInvEarlyF && id <= bjtExcessPhaseFactor) {
        // A derived factor set this way lasts only until the next Temperature pass, which computes
        // all six again.
        Derived(id) = value->AsReal();
        return rcOk;
      }
      return rcBadParameter;
  }
}

int32_t TBJTmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (TGivenValue* param = Param(id)) {
    // The offset added on setting is taken off again, so tnom is answered in degrees Celsius as it
    // was written.
    value = id == bjtTnom ? param->AskWithoutOffset() : param->Ask();
    return rcOk;
  }
  switch (id) {
    case bjtNpn: value = std::make_unique<TIntegerValue>(type == 1 ? 1 : 0); return rcOk;
    case bjtPnp: value = std::make_unique<TIntegerValue>(type == -1 ? -1 : 0); return rcOk;
    case bjtType: value = std::make_unique<TStringValue>(type == 1 ? "npn" : "pnp"); return rcOk;
    default:
      if (id >= bjtInvEarlyF && id <= bjtExcessPhaseFactor) {
        value = RealValue(Derived(id));
        return rcOk;
      }
      return rcBadParameter;
  }
}

// --- instance

TBJTinstance::TBJTinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TDeviceInstance(model, lineNumber), area(1.0) {}

int32_t TBJTinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  switch (id) {
    case biArea: area.Set(value); return rcOk;
    case biOff: off = value->AsInteger() != 0; return rcOk;
    case biIcvbe: icvbe.Set(value); return rcOk;
    case biIcvce: icvce.Set(value); return rcOk;
    case biIcVector: {
      const int count = value->Count();
      // The length is checked before anything is stored, so a vector of 0 or 3 entries leaves both
      // initial voltages untouched.
      if (count != 1 && count != 2) return rcBadValue;
      TGivenValue* targets[] = {&icvbe, &icvce};
      // With one entry only the base-emitter voltage is set. "ic = 0.6, 2" puts 0.6 in icvbe and 2
      // in icvce.
      for (int i = 0; i < count; ++i) {
        // A vector may hold its entries as value objects or as plain numbers. Where there is no
        // object, the number is wrapped in a temporary so that both take the same Set path.
        if (const TAbstractValue* item = value->GetValueItem(i)) {
          targets[i]->Set(item);
        } else {
          const TRealValue real(value->GetRealItem(i));
          targets[i]->Set(&real);
        }
      }
      return rcOk;
    }
    case biSensArea: sensParamNumber = value->AsInteger(); return rcOk;
    case biTemp: temp.Set(value, kCelsiusOffset); return rcOk;
    // This conductance and the emitter's below are computed again from rc and re in every
    // Temperature pass, which overwrites what is set here.
    case biCollectorConduct: tCollectorConduct = value->AsReal(); return rcOk;
    case biEmitterConduct: tEmitterConduct = value->AsReal(); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TBJTinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  const double* s0 = circuit ? circuit->GetState(0) : nullptr;
  // Without a circuit or a state vector every state-based ask answers 0 rather than failing. The
  // offset counts from StateIndex, the start of this instance's block as assigned in Setup.
  auto state = [&](int32_t offset) { return s0 ? s0[StateIndex + offset] : 0.0; };
  auto integer = [&](int32_t n) {
    value = std::make_unique<TIntegerValue>(n);
    return rcOk;
  };
  // The state offsets of the asks biGpi to biGeqbx, in id order.
  static const int32_t kStateAsks[] = {bjtGpi,  bjtGmu, bjtGm,   bjtGo, bjtQbe,   bjtCqbe,  bjtQbc,  bjtCqbc, bjtQcs,
                                       bjtCqcs, bjtQbx, bjtCqbx, bjtGx, bjtCexbc, bjtGeqcb, bjtGccs, bjtGeqbx};
  switch (id) {
    case biArea: value = area.Ask(); return rcOk;
    case biIcvbe: value = icvbe.Ask(); return rcOk;
    case biIcvce: value = icvce.Ask(); return rcOk;
    case biTemp: value = temp.AskWithoutOffset(); return rcOk;
    case biOff: return integer(off ? 1 : 0);
    case biCollectorConduct: value = RealValue(tCollectorConduct); return rcOk;
    case biEmitterConduct: value = RealValue(tEmitterConduct); return rcOk;
    case biColNode: return integer(colNode());
    case biBaseNode: return integer(baseNode());
    case biEmitNode: return integer(emitNode());
    case biSubstNode: return integer(substNode());
    case biColPrimeNode: return integer(colPrimeNode);
    case biBasePrimeNode: return integer(basePrimeNode);
    case biEmitPrimeNode: return integer(emitPrimeNode);
    case biVbe: value = RealValue(state(bjtVbe)); return rcOk;
    case biVbc: value = RealValue(state(bjtVbc)); return rcOk;
    case biCpi: value = RealValue(capbe); return rcOk;
    case biCmu: value = RealValue(capbc); return rcOk;
    case biCbx: value = RealValue(capbx); return rcOk;
    case biCcs: value = RealValue(capcs); return rcOk;
    // These asks succeed without touching value, so a caller sees whatever it passed in and cannot
    // take rcOk as proof of an answer.
    case biSensReal:
    case biSensImag:
    case biSensMag:
    case biSensPh:
    case biSensCplx:
    case biSensDc:
      // The engine keeps no sensitivity data for these.
      return rcOk;
    case biIc:
    case biIb:
    case biIe:
    case biIs:
    case biP: {
      // The states hold large-signal currents, which are no answer for a small-signal analysis, so
      // all five asks are refused there. Power and current have separate error results.
      if (InJob(circuit, jtAC)) {
        if (id == biP) return RefuseAcAsk("BJTask");
        SetPendingError("BJTask", "Current and power not available for ac analysis");
        return rcCurrentNotInAC;
      }
      const uint32_t mode = circuit ? circuit->GetMode() : 0;
      const int32_t analysis = circuit ? circuit->GetCurrentAnalysis() : 0;
      // The operating point that precedes a transient run also has the transient bit set.
      // MODETRANOP tells it apart, as no charging current flows yet at that stage.
      const bool transient = (analysis & kTransientInProgress) && !(mode & MODETRANOP);
      const double cc = state(bjtCc), cb = state(bjtCb), cqcs = state(bjtCqcs);
      // The emitter current closes the sum of the terminal currents, all counted as flowing into
      // the device. With cc = 1000, cb = 10 and cqcs = 1 microamperes it is -1009, the substrate
      // carries -1, and the four add up to 0.
      const double ie = -cc - cb + (transient ? cqcs : 0.0);
      double result = 0.0;
      if (id == biIc) {
        result = cc;
      } else if (id == biIb) {
        result = cb;
      } else if (id == biIe) {
        result = ie;
      } else if (id == biIs) {
        // The substrate current consists of the junction's charging current alone, so it is 0 in
        // an operating point, a DC sweep and the operating point of a transient run.
        const bool none = (analysis & (kOpInProgress | kDcTransferInProgress)) ||
                          ((analysis & kTransientInProgress) && (mode & MODETRANOP));
        result = none ? 0.0 : -cqcs;
      } else {
        const double* v = circuit ? circuit->GetRhsOld() : nullptr;
        auto at = [&](int32_t node) { return v ? v[node] : 0.0; };
        // Power is the sum of voltage times inflowing current over the terminals. As the currents
        // add up to 0, the choice of reference node does not affect it. External nodes are used,
        // so the loss in the series resistances is included.
        result = cc * at(colNode()) + cb * at(baseNode()) + ie * at(emitNode());
        if (transient) result -= cqcs * at(substNode());
      }
      value = RealValue(result);
      return rcOk;
    }
    default:
      // The range test keeps the index within kStateAsks: biGpi to biGeqbx are 17 consecutive ids,
      // one for each entry. An id added between them needs its entry at the same place.
      if (id >= biGpi && id <= biGeqbx) {
        value = RealValue(state(kStateAsks[id - biGpi]));
        return rcOk;
      }
      return rcBadParameter;
  }
}

// --- descriptor

const TBJTtables& BJTtables() {
  // A local static is built on the first call and lives until the program ends. It points at the
  // arrays above, which have static storage too, so a type built on this one may keep the
  // pointers.
  static const TBJTtables tables{kBJTTerminalNames,  static_cast<int32_t>(std::size(kBJTTerminalNames)),
                                 kBJTInstanceParams, static_cast<int32_t>(std::size(kBJTInstanceParams)),
                                 kBJTModelParams,    static_cast<int32_t>(std::size(kBJTModelParams))};
  return tables;
}

TBJTinfo::TBJTinfo() {
  Name = "BJT";
  Description = "Bipolar Junction Transistor";
  SetTerminals(kBJTTerminalNames);
  Flags = dfStandardDevice;
  // Hands over the same arrays that BJTtables exposes, so a change to a table reaches this
  // descriptor and the types built on it alike.
  SetParamTables(kBJTInstanceParams, kBJTModelParams);
}

int32_t TBJTinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                        TAbstractCircuit* circuit) {
  // An error code returned from the lambda reports that this instance could not be set up, for
  // lack of a node or of a matrix element.
  return ForEachInstance<TBJTinstance>(models, [&](TAbstractDeviceModel* entry, TBJTinstance* q) -> int32_t {
    TBJTmodel* model = BJTmodelOf(entry);
    if (!q->area.Given) q->area.Install(1.0);
    // An internal node only where the model has the resistance; one made by
    // an earlier setup stays.
    struct TInternal {
      int32_t TBJTinstance::*Node;
      int32_t External;
      int32_t Resistance;
      const char* Suffix;
    };
    // The internal nodes are named through member pointers, so one loop can pass each of them on
    // as a variable to be filled in. The suffix tells apart the up to three nodes of one
    // transistor.
    const TInternal internals[] = {{&TBJTinstance::colPrimeNode, q->colNode(), bjtRc, "collector"},
                                   {&TBJTinstance::basePrimeNode, q->baseNode(), bjtRb, "base"},
                                   {&TBJTinstance::emitPrimeNode, q->emitNode(), bjtRe, "emitter"}};
    for (const TInternal& n : internals) {
      // The decision rests on the model's value, before any temperature correction. Changing rc
      // from 0 to 10 therefore calls for another Setup, as Temperature creates no nodes.
      const bool resistive = model->Value(n.Resistance) != 0.0;
      if (int32_t code = SeriesInternalNode(circuit, q->*n.Node, n.External, resistive, q->GetName(), n.Suffix))
        return code;
    }
    // The instance takes the current end of the state vector as its start and moves the end on by
    // bjtStateCount, 21 values. Blocks of different instances thus never overlap.
    q->SetStateIndex(stateCount);
    stateCount += bjtStateCount;
    const int32_t c = q->colNode(), b = q->baseNode(), e = q->emitNode(), s = q->substNode();
    // Read only after the loop above has settled the internal nodes; earlier copies would send the
    // matrix requests to the wrong rows and columns.
    const int32_t cp = q->colPrimeNode, bp = q->basePrimeNode, ep = q->emitPrimeNode;
    // Row and column of each element, in the order of TBJTelement, because a stamp finds its
    // element by that enum. Example: entry 4 is {cp, bp} and must match eCpBp. A change to one
    // list has to be made in the other as well.
    const int32_t pairs[bjtElementCount][2] = {{c, cp}, {b, bp},  {e, ep},  {cp, c},  {cp, bp}, {cp, ep},
                                               {bp, b}, {bp, cp}, {bp, ep}, {ep, e},  {ep, cp}, {ep, bp},
                                               {c, c},  {b, b},   {e, e},   {cp, cp}, {bp, bp}, {ep, ep},
                                               {s, s},  {cp, s},  {s, cp},  {b, cp},  {cp, b}};
    for (int32_t i = 0; i < bjtElementCount; ++i) {
      q->Elements[i] = matrix->GetElement(pairs[i][0], pairs[i][1]);
      if (!q->Elements[i]) return rcOutOfMemory;
    }
    return rcOk;
  });
}

int32_t TBJTinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    TBJTmodel* model = BJTmodelOf(entry.get());
    // An empty entry in the list is skipped.
    if (!model) continue;
    // Must come before tnom is read below, since every scaling in this pass starts from it.
    if (!model->Given(bjtTnom)) model->Param(bjtTnom)->Install(circuit->GetNomTemp());
    const double tnom = model->Value(bjtTnom);
    const double fact1 = tnom / kReferenceTemp;
    const double is = model->Value(bjtIs);
    // An explicit ise wins. Otherwise the leakage current is the multiple bjtC2 of "is", so 100
    // with is = 1e-16 gives 1e-14, and without either it is 0. The next line treats isc the same
    // way with bjtC4.
    if (!model->Given(bjtIse)) model->Param(bjtIse)->Install(model->Given(bjtC2) ? model->Value(bjtC2) * is : 0.0);
    if (!model->Given(bjtIsc)) model->Param(bjtIsc)->Install(model->Given(bjtC4) ? model->Value(bjtC4) * is : 0.0);
    // Without its own value the minimum base resistance equals rb, so the resistance does not fall
    // with bias at tnom. The copy still follows trm1 and trm2 below, not trb1 and trb2.
    if (!model->Given(bjtRbm)) model->Param(bjtRbm)->CopyFrom(*model->Param(bjtRb));
    // Zero means infinite for all four: none of them divides by zero.
    model->Derived(bjtInvEarlyF) = InverseOrZero(model, bjtVaf);
    model->Derived(bjtInvRollOffF) = InverseOrZero(model, bjtIkf);
    model->Derived(bjtInvEarlyR) = InverseOrZero(model, bjtVar);
    model->Derived(bjtInvRollOffR) = InverseOrZero(model, bjtIkr);
    const double vtf = model->Value(bjtVtf);
    // Example: vtf = 2 gives 1 / 2.88, about 0.347 per volt. A vtf of 0 or not given makes the
    // factor 0, which removes the dependence on the base-collector voltage.
    model->Derived(bjtTransitVbcFactor) = model->Given(bjtVtf) && vtf != 0.0 ? 1.0 / (1.44 * vtf) : 0.0;
    // ptf is in degrees and is turned into radians, then multiplied by the transit time to give a
    // delay: ptf = 30 and tf = 1 ns make about 0.52 ns.
    model->Derived(bjtExcessPhaseFactor) = model->Value(bjtPtf) / (180.0 / std::numbers::pi) * model->Value(bjtTf);
    if (model->Given(bjtFc)) {
      // The logarithm of 1 - fc below needs fc under 1. Written as a negated comparison, the test
      // also catches a value that is not a number.
      if (!(model->Value(bjtFc) <= 0.9999)) {
        ReportDeviceMessage(ErrWarning, std::string("BJT model ") + (model->GetName() ? model->GetName() : "") +
                                            ", parameter fc limited to 0.9999");
        model->Param(bjtFc)->Install(0.9999);
      }
    } else {
      model->Param(bjtFc)->Install(0.5);
    }
    const double fc = model->Value(bjtFc), mje = model->Value(bjtMje), mjc = model->Value(bjtMjc);
    // Powers of 1 - fc are formed as exponentials of this logarithm, here and for each instance
    // below. With the defaults fc = 0.5 and mje = 0.33, f2 is 0.5 to the power 1.33, about 0.398,
    // and f3 is 1 - 0.5 * 1.33 = 0.335. f6 and f7 are the same pair for the collector junction.
    const double xfc = std::log(1.0 - fc);
    model->f2 = std::exp((1.0 + mje) * xfc);
    model->f3 = 1.0 - fc * (1.0 + mje);
    model->f6 = std::exp((1.0 + mjc) * xfc);
    model->f7 = 1.0 - fc * (1.0 + mjc);

    const double eg = model->Value(bjtEg), xti = model->Value(bjtXti), xtb = model->Value(bjtXtb);
    for (const auto& item : *model->GetInstances()) {
      auto* q = static_cast<TBJTinstance*>(item.get());
      if (!q) continue;
      // An instance without a temperature of its own follows the circuit. This precedes the read
      // of t, on which everything below depends.
      if (!q->temp.Given) q->temp.Install(circuit->GetTemp());
      const double t = q->temp.Real();
      const double dT = t - tnom;
      q->tRe = ResistanceAt(model, bjtRe, bjtTre1, dT);
      q->tRb = ResistanceAt(model, bjtRb, bjtTrb1, dT);
      q->tRbm = ResistanceAt(model, bjtRbm, bjtTrm1, dT);
      q->tRc = ResistanceAt(model, bjtRc, bjtTrc1, dT);
      // A missing or zero resistance gives conductance 0, not infinity. Setup makes no internal
      // node for a zero resistance, so there is nothing for the conductance to bridge.
      q->tCollectorConduct = model->Given(bjtRc) && q->tRc != 0.0 ? 1.0 / q->tRc : 0.0;
      q->tEmitterConduct = model->Given(bjtRe) && q->tRe != 0.0 ? 1.0 / q->tRe : 0.0;

      const double vt = t * kKoverQ;
      const double fact2 = t / kReferenceTemp;
      // The band gaps are in electronvolts and the Boltzmann constant is in joules per kelvin, so
      // the product with kCharge in the next line is what makes the term dimensionless.
      const double arg = -BJTEnergy(t) / (2.0 * kBoltzmann * t) + 1.1150877 / (kBoltzmann * (2.0 * kReferenceTemp));
      const double pbfact = -2.0 * vt * (1.5 * std::log(fact2) + kCharge * arg);
      const double ratlog = std::log(t / tnom);
      const double ratio1 = t / tnom - 1.0;
      // Exponent of the saturation current's growth; it is 0 at tnom. With tnom = 300.15, t =
      // 310.15, eg = 1.11 and xti = 3 it is about 1.38 + 0.10, so ten degrees raise "is" by a
      // factor of about 4.4.
      const double factlog = ratio1 * eg / vt + xti * ratlog;
      const double factor = std::exp(factlog);
      q->tSatCur = is * factor;
      const double bfactor = std::exp(ratlog * xtb);
      q->tBetaF = model->Value(bjtBf) * bfactor;
      q->tBetaR = model->Value(bjtBr) * bfactor;
      // The leakage current grows more slowly than "is" because the exponent is divided by its
      // emission coefficient. Dividing by bfactor takes out the rise that xtb gives to the gains.
      q->tBEleakCur = model->Value(bjtIse) * std::exp(factlog / model->Value(bjtNe)) / bfactor;
      q->tBCleakCur = model->Value(bjtIsc) * std::exp(factlog / model->Value(bjtNc)) / bfactor;
      // Potential and capacitance at t have to be ready before the corner voltages and charge
      // terms below, which use the new potentials.
      JunctionAt(model->Value(bjtVje), model->Value(bjtCje), mje, tnom, t, fact1, fact2, pbfact, q->tBEcap, q->tBEpot);
      JunctionAt(model->Value(bjtVjc), model->Value(bjtCjc), mjc, tnom, t, fact1, fact2, pbfact, q->tBCcap, q->tBCpot);
      // Corner voltage where the depletion formula gives way to its linear continuation: 0.5 *
      // 0.75 = 0.375 V with the defaults at tnom. tf4 is its counterpart for the collector
      // junction.
      q->tDepCap = fc * q->tBEpot;
      // Depletion charge at the corner for each farad of zero-bias capacitance, the integral of (1
      // - v / pot) to the power -mje from 0 to fc * pot. The defaults give about 0.416 at tnom.
      q->tf1 = q->tBEpot * (1.0 - std::exp((1.0 - mje) * xfc)) / (1.0 - mje);
      q->tf4 = fc * q->tBCpot;
      q->tf5 = q->tBCpot * (1.0 - std::exp((1.0 - mjc) * xfc)) / (1.0 - mjc);
      q->tVcrit = vt * std::log(vt / (std::numbers::sqrt2 * is));
    }
  }
  return rcOk;
}
