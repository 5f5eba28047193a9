#include "Device_BJT.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "DeviceNodes.h"
#include "ReactiveHelpers.h"
#include "ResultCodes.h"
#include "TFrontEndOps.h"

using namespace devkit;
using reactive::ForEachInstance;

static_assert(bjtKf == 145 && bjtNk == 150 && bjtXcjs == 162 && bjtFc == 142 && bjtTnom == 143);

namespace {
const char* const kTerminalNames[] = {"collector", "base", "emitter", "substrate"};

constexpr uint32_t kRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kAcRow = kRealRow | ptAc;
constexpr uint32_t kAlias = kRealRow | ptRedundant;
constexpr uint32_t kAskRow = ptReal | ptAsk;
constexpr uint32_t kQuiet = ptReal | ptAsk | ptUninteresting;
constexpr uint32_t kNodeRow = ptInteger | ptAsk | ptUninteresting;

const TParameterDescriptor kInstanceParams[] = {
    {"off", 2, ptFlag | ptAsk | ptSet | ptUninteresting, "Device initially off"},
    {"icvbe", 3, kAcRow | ptUninteresting, "Initial B-E voltage"},
    {"icvce", 4, kAcRow | ptUninteresting, "Initial C-E voltage"},
    {"area", 1, kRealRow | ptUninteresting, "Area factor"},
    {"temp", 7, kRealRow | ptUninteresting, "instance temperature"},
    {"ic", 5, ptVector | ptSet, "Initial condition vector"},
    {"sens_area", 6, ptFlag | ptSet, "flag to request sensitivity WRT area"},
    {"colnode", 202, kNodeRow, "Number of collector node"},
    {"basenode", 203, kNodeRow, "Number of base node"},
    {"emitnode", 204, kNodeRow, "Number of emitter node"},
    {"substnode", 205, kNodeRow, "Number of substrate node"},
    {"colprimenode", 206, kNodeRow, "Internal collector node"},
    {"baseprimenode", 207, kNodeRow, "Internal base node"},
    {"emitprimenode", 208, kNodeRow, "Internal emitter node"},
    {"ic", 211, kAskRow, "Current at collector node"},
    {"ib", 212, kAskRow, "Current at base node"},
    {"ie", 236, kAskRow, "Emitter current"},
    {"is", 237, kQuiet, "Substrate current"},
    {"vbe", 209, kAskRow, "B-E voltage"},
    {"vbc", 210, kAskRow, "B-C voltage"},
    {"gm", 215, kAskRow, "Small signal transconductance"},
    {"gpi", 213, kAskRow, "Small signal input conductance - pi"},
    {"gmu", 214, kAskRow, "Small signal conductance - mu"},
    {"gx", 225, kAskRow, "Conductance from base to internal base"},
    {"go", 216, kAskRow, "Small signal output conductance"},
    {"geqcb", 227, kQuiet, "d(Ibe)/d(Vbc)"},
    {"gccs", 228, kQuiet, "Internal C-S cap. equiv. cond."},
    {"geqbx", 229, kQuiet, "Internal C-B-base cap. equiv. cond."},
    {"cpi", 239, kAskRow, "Internal base to emitter capactance"},
    {"cmu", 240, kAskRow, "Internal base to collector capactiance"},
    {"cbx", 241, kAskRow, "Base to collector capacitance"},
    {"ccs", 242, kAskRow, "Collector to substrate capacitance"},
    {"cqbe", 218, kQuiet, "Cap. due to charge storage in B-E jct."},
    {"cqbc", 220, kQuiet, "Cap. due to charge storage in B-C jct."},
    {"cqcs", 222, kQuiet, "Cap. due to charge storage in C-S jct."},
    {"cqbx", 224, kQuiet, "Cap. due to charge storage in B-X jct."},
    {"cexbc", 226, kQuiet, "Total Capacitance in B-X junction"},
    {"qbe", 217, kQuiet, "Charge storage B-E junction"},
    {"qbc", 219, kQuiet, "Charge storage B-C junction"},
    {"qcs", 221, kQuiet, "Charge storage C-S junction"},
    {"qbx", 223, kQuiet, "Charge storage B-X junction"},
    {"p", 238, kQuiet, "Power dissipation"},
    {"sens_dc", 235, kQuiet, "dc sensitivity "},
    {"sens_real", 230, kQuiet, "real part of ac sensitivity"},
    {"sens_imag", 231, kQuiet, "dc sens. & imag part of ac sens."},
    {"sens_mag", 232, kQuiet, "sensitivity of ac magnitude"},
    {"sens_ph", 233, kQuiet, "sensitivity of ac phase"},
    {"sens_cplx", 234, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"},
    {"collectorconduct", 8, kQuiet, "Collector conductance"},
    {"emitterconduct", 9, kQuiet, "Emitter conductance"},
};
static_assert(std::size(kInstanceParams) == 50);

const TParameterDescriptor kModelParams[] = {
    {"type", bjtType, ptString | ptAsk, "NPN or PNP"},
    {"npn", bjtNpn, ptFlag | ptAsk | ptSet | ptUninteresting, "NPN type device"},
    {"pnp", bjtPnp, ptFlag | ptAsk | ptSet | ptUninteresting, "PNP type device"},
    {"is", bjtIs, kRealRow, "Saturation Current"},
    {"bf", bjtBf, kRealRow, "Ideal forward beta"},
    {"nf", bjtNf, kRealRow, "Forward emission coefficient"},
    {"vaf", bjtVaf, kRealRow, "Forward Early voltage"},
    {"va", bjtVaf, kAlias, "Forward Early voltage"},
    {"ikf", bjtIkf, kRealRow, "Forward beta roll-off corner current"},
    {"ik", bjtIkf, kAlias, "Forward beta roll-off corner current"},
    {"ise", bjtIse, kRealRow, "B-E leakage saturation current"},
    {"ne", bjtNe, kRealRow, "B-E leakage emission coefficient"},
    {"br", bjtBr, kRealRow, "Ideal reverse beta"},
    {"nr", bjtNr, kRealRow, "Reverse emission coefficient"},
    {"var", bjtVar, kRealRow, "Reverse Early voltage"},
    {"vb", bjtVar, kAlias, "Reverse Early voltage"},
    {"ikr", bjtIkr, kRealRow, "reverse beta roll-off corner current"},
    {"isc", bjtIsc, kRealRow, "B-C leakage saturation current"},
    {"nc", bjtNc, kRealRow, "B-C leakage emission coefficient"},
    {"rb", bjtRb, kRealRow, "Zero bias base resistance"},
    {"irb", bjtIrb, kRealRow, "Current for base resistance=(rb+rbm)/2"},
    {"rbm", bjtRbm, kRealRow, "Minimum base resistance"},
    {"re", bjtRe, kRealRow, "Emitter resistance"},
    {"rc", bjtRc, kRealRow, "Collector resistance"},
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
    {"xtb", bjtXtb, kRealRow, "Forward and reverse beta temp. exp."},
    {"eg", bjtEg, kRealRow, "Energy gap for IS temp. dependency"},
    {"xti", bjtXti, kRealRow, "Temp. exponent for IS"},
    {"fc", bjtFc, kRealRow, "Forward bias junction fit parameter"},
    {"invearlyvoltf", bjtInvEarlyF, kQuiet, "Inverse early voltage:forward"},
    {"invearlyvoltr", bjtInvEarlyR, kQuiet, "Inverse early voltage:reverse"},
    {"invrollofff", bjtInvRollOffF, kQuiet, "Inverse roll off - forward"},
    {"invrolloffr", bjtInvRollOffR, kQuiet, "Inverse roll off - reverse"},
    {"transtimevbcfact", bjtTransitVbcFactor, kQuiet, "Transit time VBC factor"},
    {"excessphasefactor", bjtExcessPhaseFactor, kQuiet, "Excess phase fact."},
    {"tnom", bjtTnom, kRealRow, "Parameter measurement temperature"},
    {"kf", bjtKf, kRealRow, "Flicker Noise Coefficient"},
    {"af", bjtAf, kRealRow, "Flicker Noise Exponent"},
    {"iss", bjtIss, kQuiet, "substrate p-n saturation current"},
    {"nk", bjtNk, kQuiet, "high-current roll-off coefficient"},
    {"ns", bjtNs, kQuiet, "substrate p-n emission coefficient"},
    {"trb1", bjtTrb1, kQuiet, "RB temperature coefficient (linear)"},
    {"trb2", bjtTrb2, kQuiet, "RB temperature coefficient (quadratic)"},
    {"trc1", bjtTrc1, kQuiet, "RC temperature coefficient (linear)"},
    {"trc2", bjtTrc2, kQuiet, "RC temperature coefficient (quadratic)"},
    {"tre1", bjtTre1, kQuiet, "RE temperature coefficient (linear)"},
    {"tre2", bjtTre2, kQuiet, "RE temperature coefficient (quadratic)"},
    {"trm1", bjtTrm1, kQuiet, "RBM temperature coefficient (linear)"},
    {"trm2", bjtTrm2, kQuiet, "RBM temperature coefficient (quadratic)"},
    {"xcjc2", bjtXcjc2, kQuiet, "fraction of CJC connected internally to Rb"},
    {"xcjs", bjtXcjs, kQuiet, "fraction of CJS connected internally to Rc"},
};
static_assert(std::size(kModelParams) == 73);

// Defaults that are not 0; "tnom" is set apart (degrees Celsius).
struct TDefault {
  int32_t Id;
  double Value;
};
const TDefault kModelDefaults[] = {
    {bjtIs, 1e-16}, {bjtBf, 100},  {bjtNf, 1},    {bjtNe, 1.5},   {bjtBr, 1},    {bjtNr, 1},    {bjtNc, 2},
    {bjtVje, 0.75}, {bjtMje, 0.33}, {bjtVjc, 0.75}, {bjtMjc, 0.33}, {bjtXcjc, 1},  {bjtVjs, 0.75}, {bjtEg, 1.11},
    {bjtXti, 3},    {bjtFc, 0.5},  {bjtAf, 1},    {bjtNk, 0.5},   {bjtNs, 1},    {bjtXcjc2, 1}, {bjtXcjs, 1},
};


// The inverse of a parameter where 0 (or not given) means infinite.
double InverseOrZero(TBJTmodel* model, int32_t id) {
  const double x = model->Value(id);
  return model->Given(id) && x != 0.0 ? 1.0 / x : 0.0;
}

double Energy(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }

// A resistance at dT from tnom with its linear and quadratic coefficients.
double ResistanceAt(TBJTmodel* model, int32_t id, int32_t tc1, double dT) {
  return model->Value(id) * (1.0 + model->Value(tc1) * dT + model->Value(tc1 + 1) * dT * dT);
}

// A junction's zero-bias capacitance and built-in potential at T.
void JunctionAt(double pot, double cap, double grading, double tnom, double t, double fact1, double fact2,
                double pbfact, double& tCap, double& tPot) {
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
  for (const TDefault& d : kModelDefaults) Param(d.Id)->Install(d.Value);
  TGivenValue* tnom = Param(bjtTnom);
  tnom->Install(27.0);
  tnom->Value->SetOffset(kCelsiusOffset);
}

TGivenValue* TBJTmodel::Param(int32_t id) {
  if (id < kBJTfirstReal || id > kBJTlastReal || (id > bjtKf && id < bjtIss) || id == bjtNs + 1) return nullptr;
  return &Values[id - kBJTfirstReal];
}

int32_t TBJTmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (TGivenValue* param = Param(id)) {
    param->Set(value, id == bjtTnom ? kCelsiusOffset : 0.0);
    return rcOk;
  }
  switch (id) {
    case bjtNpn:
      if (value->AsInteger()) type = 1;
      return rcOk;
    case bjtPnp:
      if (value->AsInteger()) type = -1;
      return rcOk;
    case bjtType: {
      std::string text;
      value->AsString(text);
      type = SameTextIgnoringCase(text, "npn") ? 1 : -1;
      return rcOk;
    }
    default:
      if (id >= bjtInvEarlyF && id <= bjtExcessPhaseFactor) {
        Derived(id) = value->AsReal();
        return rcOk;
      }
      return rcBadParameter;
  }
}

int32_t TBJTmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (TGivenValue* param = Param(id)) {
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
    case 1: area.Set(value); return rcOk;
    case 2: off = value->AsInteger() != 0; return rcOk;
    case 3: icvbe.Set(value); return rcOk;
    case 4: icvce.Set(value); return rcOk;
    case 5: {
      const int count = value->Count();
      if (count != 1 && count != 2) return rcBadValue;
      TGivenValue* targets[] = {&icvbe, &icvce};
      for (int i = 0; i < count; ++i) {
        if (const TAbstractValue* item = value->GetValueItem(i)) {
          targets[i]->Set(item);
        } else {
          const TRealValue real(value->GetRealItem(i));
          targets[i]->Set(&real);
        }
      }
      return rcOk;
    }
    case 6: sensParamNumber = value->AsInteger(); return rcOk;
    case 7: temp.Set(value, kCelsiusOffset); return rcOk;
    case 8: tCollectorConduct = value->AsReal(); return rcOk;
    case 9: tEmitterConduct = value->AsReal(); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TBJTinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                               int32_t) {
  const double* s0 = circuit ? circuit->GetState(0) : nullptr;
  auto state = [&](int32_t offset) { return s0 ? s0[StateIndex + offset] : 0.0; };
  auto integer = [&](int32_t n) {
    value = std::make_unique<TIntegerValue>(n);
    return rcOk;
  };
  // The state offsets of the asks 213 to 229, in id order.
  static const int32_t kStateAsks[] = {bjtGpi,  bjtGmu,  bjtGm,   bjtGo,    bjtQbe,   bjtCqbe,
                                       bjtQbc,  bjtCqbc, bjtQcs,  bjtCqcs,  bjtQbx,   bjtCqbx,
                                       bjtGx,   bjtCexbc, bjtGeqcb, bjtGccs, bjtGeqbx};
  switch (id) {
    case 1: value = area.Ask(); return rcOk;
    case 3: value = icvbe.Ask(); return rcOk;
    case 4: value = icvce.Ask(); return rcOk;
    case 7: value = temp.AskWithoutOffset(); return rcOk;
    case 2: return integer(off ? 1 : 0);
    case 8: value = RealValue(tCollectorConduct); return rcOk;
    case 9: value = RealValue(tEmitterConduct); return rcOk;
    case 202: return integer(colNode());
    case 203: return integer(baseNode());
    case 204: return integer(emitNode());
    case 205: return integer(substNode());
    case 206: return integer(colPrimeNode);
    case 207: return integer(basePrimeNode);
    case 208: return integer(emitPrimeNode);
    case 209: value = RealValue(state(bjtVbe)); return rcOk;
    case 210: value = RealValue(state(bjtVbc)); return rcOk;
    case 239: value = RealValue(capbe); return rcOk;
    case 240: value = RealValue(capbc); return rcOk;
    case 241: value = RealValue(capbx); return rcOk;
    case 242: value = RealValue(capcs); return rcOk;
    case 230: case 231: case 232: case 233: case 234: case 235:
      // The engine keeps no sensitivity data for these.
      return rcOk;
    case 211: case 212: case 236: case 237: case 238: {
      if (reactive::InJob(circuit, jtAC)) {
        if (id == 238) return RefuseAcAsk("BJTask");
        SetPendingError("BJTask", "Current and power not available for ac analysis");
        return rcCurrentNotInAC;
      }
      const uint32_t mode = circuit ? circuit->GetMode() : 0;
      const int32_t analysis = circuit ? circuit->GetCurrentAnalysis() : 0;
      const bool transient = (analysis & kTransientInProgress) && !(mode & MODETRANOP);
      const double cc = state(bjtCc), cb = state(bjtCb), cqcs = state(bjtCqcs);
      const double ie = -cc - cb + (transient ? cqcs : 0.0);
      double result = 0.0;
      if (id == 211) {
        result = cc;
      } else if (id == 212) {
        result = cb;
      } else if (id == 236) {
        result = ie;
      } else if (id == 237) {
        const bool none = (analysis & 0x3) || ((analysis & 0x8) && (mode & MODETRANOP));
        result = none ? 0.0 : -cqcs;
      } else {
        const double* v = circuit ? circuit->GetRhsOld() : nullptr;
        auto at = [&](int32_t node) { return v ? v[node] : 0.0; };
        result = cc * at(colNode()) + cb * at(baseNode()) + ie * at(emitNode());
        if (transient) result -= cqcs * at(substNode());
      }
      value = RealValue(result);
      return rcOk;
    }
    default:
      if (id >= 213 && id <= 229) {
        value = RealValue(state(kStateAsks[id - 213]));
        return rcOk;
      }
      return rcBadParameter;
  }
}

// --- descriptor

TBJTinfo::TBJTinfo() {
  Name = "BJT";
  Description = "Bipolar Junction Transistor";
  SetTerminals(kTerminalNames);
  Flags = 1;
  SetParamTables(kInstanceParams, kModelParams);
}

int32_t TBJTinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                        TAbstractCircuit* circuit) {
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
    const TInternal internals[] = {{&TBJTinstance::colPrimeNode, q->colNode(), bjtRc, "collector"},
                                   {&TBJTinstance::basePrimeNode, q->baseNode(), bjtRb, "base"},
                                   {&TBJTinstance::emitPrimeNode, q->emitNode(), bjtRe, "emitter"}};
    for (const TInternal& n : internals) {
      const bool resistive = model->Value(n.Resistance) != 0.0;
      if (int32_t code = SeriesInternalNode(circuit, q->*n.Node, n.External, resistive, q->GetName(), n.Suffix))
        return code;
    }
    q->SetStateIndex(stateCount);
    stateCount += bjtStateCount;
    const int32_t c = q->colNode(), b = q->baseNode(), e = q->emitNode(), s = q->substNode();
    const int32_t cp = q->colPrimeNode, bp = q->basePrimeNode, ep = q->emitPrimeNode;
    const int32_t pairs[bjtElementCount][2] = {
        {c, cp},   {b, bp},   {e, ep},   {cp, c},   {cp, bp}, {cp, ep}, {bp, b},  {bp, cp},
        {bp, ep},  {ep, e},   {ep, cp},  {ep, bp},  {c, c},   {b, b},   {e, e},   {cp, cp},
        {bp, bp},  {ep, ep},  {s, s},    {cp, s},   {s, cp},  {b, cp},  {cp, b}};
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
    if (!model) continue;
    if (!model->Given(bjtTnom)) model->Param(bjtTnom)->Install(circuit->GetNomTemp());
    const double tnom = model->Value(bjtTnom);
    const double fact1 = tnom / kReferenceTemp;
    const double is = model->Value(bjtIs);
    if (!model->Given(bjtIse)) model->Param(bjtIse)->Install(model->Given(bjtC2) ? model->Value(bjtC2) * is : 0.0);
    if (!model->Given(bjtIsc)) model->Param(bjtIsc)->Install(model->Given(bjtC4) ? model->Value(bjtC4) * is : 0.0);
    if (!model->Given(bjtRbm)) model->Param(bjtRbm)->Value = model->Param(bjtRb)->Value->Clone();
    // Zero means infinite for all four: none of them divides by zero.
    model->Derived(bjtInvEarlyF) = InverseOrZero(model, bjtVaf);
    model->Derived(bjtInvRollOffF) = InverseOrZero(model, bjtIkf);
    model->Derived(bjtInvEarlyR) = InverseOrZero(model, bjtVar);
    model->Derived(bjtInvRollOffR) = InverseOrZero(model, bjtIkr);
    const double vtf = model->Value(bjtVtf);
    model->Derived(bjtTransitVbcFactor) = model->Given(bjtVtf) && vtf != 0.0 ? 1.0 / (1.44 * vtf) : 0.0;
    model->Derived(bjtExcessPhaseFactor) = model->Value(bjtPtf) / (180.0 / std::numbers::pi) * model->Value(bjtTf);
    if (model->Given(bjtFc)) {
      if (!(model->Value(bjtFc) <= 0.9999)) {
        reactive::ReportDeviceMessage(ErrWarning, std::string("BJT model ") + (model->GetName() ? model->GetName() : "") +
                                             ", parameter fc limited to 0.9999");
        model->Param(bjtFc)->Install(0.9999);
      }
    } else {
      model->Param(bjtFc)->Install(0.5);
    }
    const double fc = model->Value(bjtFc), mje = model->Value(bjtMje), mjc = model->Value(bjtMjc);
    const double xfc = std::log(1.0 - fc);
    model->f2 = std::exp((1.0 + mje) * xfc);
    model->f3 = 1.0 - fc * (1.0 + mje);
    model->f6 = std::exp((1.0 + mjc) * xfc);
    model->f7 = 1.0 - fc * (1.0 + mjc);

    const double eg = model->Value(bjtEg), xti = model->Value(bjtXti), xtb = model->Value(bjtXtb);
    for (const auto& item : *model->GetInstances()) {
      auto* q = static_cast<TBJTinstance*>(item.get());
      if (!q) continue;
      if (!q->temp.Given) q->temp.Install(circuit->GetTemp());
      const double t = q->temp.Real();
      const double dT = t - tnom;
      q->tRe = ResistanceAt(model, bjtRe, bjtTre1, dT);
      q->tRb = ResistanceAt(model, bjtRb, bjtTrb1, dT);
      q->tRbm = ResistanceAt(model, bjtRbm, bjtTrm1, dT);
      q->tRc = ResistanceAt(model, bjtRc, bjtTrc1, dT);
      q->tCollectorConduct = model->Given(bjtRc) && q->tRc != 0.0 ? 1.0 / q->tRc : 0.0;
      q->tEmitterConduct = model->Given(bjtRe) && q->tRe != 0.0 ? 1.0 / q->tRe : 0.0;

      const double vt = t * kKoverQ;
      const double fact2 = t / kReferenceTemp;
      const double arg = -Energy(t) / (2.0 * kBoltzmann * t) + 1.1150877 / (kBoltzmann * (2.0 * kReferenceTemp));
      const double pbfact = -2.0 * vt * (1.5 * std::log(fact2) + kCharge * arg);
      const double ratlog = std::log(t / tnom);
      const double ratio1 = t / tnom - 1.0;
      const double factlog = ratio1 * eg / vt + xti * ratlog;
      const double factor = std::exp(factlog);
      q->tSatCur = is * factor;
      const double bfactor = std::exp(ratlog * xtb);
      q->tBetaF = model->Value(bjtBf) * bfactor;
      q->tBetaR = model->Value(bjtBr) * bfactor;
      q->tBEleakCur = model->Value(bjtIse) * std::exp(factlog / model->Value(bjtNe)) / bfactor;
      q->tBCleakCur = model->Value(bjtIsc) * std::exp(factlog / model->Value(bjtNc)) / bfactor;
      JunctionAt(model->Value(bjtVje), model->Value(bjtCje), mje, tnom, t, fact1, fact2, pbfact, q->tBEcap,
                 q->tBEpot);
      JunctionAt(model->Value(bjtVjc), model->Value(bjtCjc), mjc, tnom, t, fact1, fact2, pbfact, q->tBCcap,
                 q->tBCpot);
      q->tDepCap = fc * q->tBEpot;
      q->tf1 = q->tBEpot * (1.0 - std::exp((1.0 - mje) * xfc)) / (1.0 - mje);
      q->tf4 = fc * q->tBCpot;
      q->tf5 = q->tBCpot * (1.0 - std::exp((1.0 - mjc) * xfc)) / (1.0 - mjc);
      q->tVcrit = vt * std::log(vt / (std::numbers::sqrt2 * is));
    }
  }
  return rcOk;
}
