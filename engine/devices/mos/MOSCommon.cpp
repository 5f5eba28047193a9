/*
 * Carries the work that the MOSFET levels share, apart from the drain current law: setting and
 * asking parameters, building the matrix structure, adapting values to temperature, the AC and
 * pole-zero loads, and the time-step and convergence checks. Setup reserves a block of the state
 * vector for each instance, makes the internal nodes and stores pointers to the matrix elements.
 * Temperature then settles model defaults before the instance values derived from them, calling
 * virtual hooks where a level differs. The small-signal loads use the pointers from Setup, the
 * conductances held in the instance and the capacitances in state vector 0, so they must come
 * after both steps and a bias solution.
 */
#include "MOSCommon.h"

#include <cmath>
#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TConvergenceAidData.h"
#include "TFrontEndOps.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

using namespace devkit;

namespace {

constexpr double kOxidePermittivity = 3.45314379969e-11;      // 3.9 · eps0, F/m
// The 2 of sqrt(2 · eps · q · N) is already in the constant, so the body factor formula in
// TemperatureModel has no 2 of its own.
constexpr double kSiliconPermittivity2 = 2.071886279814e-10;  // 2 · 11.7 · eps0
// Given per m³, so nsub has to be multiplied by 1e6 before it is compared with it.
constexpr double kIntrinsicDensity = 1.45e16;                 // per m³

// Turns a null name into empty text, so that neither a %s format nor std::string receives a null
// pointer.
const char* NameText(const char* name) { return name ? name : ""; }
using mos::ReportWithName;

// Silicon band gap in eV at t kelvin; at 300.15 K it gives 1.1150877, the constant used in
// PbFactor.
double BandGap(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }

// The additive part of a junction or surface potential's change with temperature, where fact is t
// over the reference temperature. At the reference temperature the logarithm is 0 and the two gap
// terms cancel, so the result is 0 up to rounding.
double PbFactor(double t, double vt, double fact) {
  const double arg =
      -BandGap(t) / (kBoltzmann * t + kBoltzmann * t) + 1.1150877 / (kBoltzmann * (kReferenceTemp + kReferenceTemp));
  return -2.0 * vt * (1.5 * std::log(fact) + kCharge * arg);
}

std::unique_ptr<TAbstractValue> IntegerValue(int32_t n) { return std::make_unique<TIntegerValue>(n); }

// The equation numbers an element row or column names.
enum TMOSnodeRole { nrD, nrG, nrS, nrB, nrDp, nrSp };

// The primed roles read dnodeprime and snodeprime, so Setup must have run InternalNode for both
// sides before it asks for them.
int32_t NodeOf(const TMOSinstance* m, TMOSnodeRole role) {
  switch (role) {
    case nrD: return m->Drain();
    case nrG: return m->Gate();
    case nrS: return m->Source();
    case nrB: return m->Bulk();
    case nrDp: return m->dnodeprime;
    case nrSp: return m->snodeprime;
  }
  return 0;
}

// Pairs a matrix position with the instance member that is to hold its pointer, which lets Setup
// fill all of them in one loop.
struct TElementRow {
  TMOSnodeRole Row, Column;
  TMatrixElement* TMOSinstance::*Element;
};

// The order in which the matrix has always received them.
const TElementRow kElements[] = {
    {nrD, nrD, &TMOSinstance::DdPtr},     {nrG, nrG, &TMOSinstance::GgPtr},     {nrS, nrS, &TMOSinstance::SsPtr},
    {nrB, nrB, &TMOSinstance::BbPtr},     {nrDp, nrDp, &TMOSinstance::DPdpPtr}, {nrSp, nrSp, &TMOSinstance::SPspPtr},
    {nrD, nrDp, &TMOSinstance::DdpPtr},   {nrG, nrB, &TMOSinstance::GbPtr},     {nrG, nrDp, &TMOSinstance::GdpPtr},
    {nrG, nrSp, &TMOSinstance::GspPtr},   {nrS, nrSp, &TMOSinstance::SspPtr},   {nrB, nrDp, &TMOSinstance::BdpPtr},
    {nrB, nrSp, &TMOSinstance::BspPtr},   {nrDp, nrSp, &TMOSinstance::DPspPtr}, {nrDp, nrD, &TMOSinstance::DPdPtr},
    {nrB, nrG, &TMOSinstance::BgPtr},     {nrDp, nrG, &TMOSinstance::DPgPtr},   {nrSp, nrG, &TMOSinstance::SPgPtr},
    {nrSp, nrS, &TMOSinstance::SPsPtr},   {nrDp, nrB, &TMOSinstance::DPbPtr},   {nrSp, nrB, &TMOSinstance::SPbPtr},
    {nrSp, nrDp, &TMOSinstance::SPdpPtr},
};

// An internal node for a side with series resistance, made once and kept.
int32_t InternalNode(TAbstractCircuit* circuit, TMOSinstance* m, int32_t terminal, int32_t& prime, bool resistive,
                     const char* suffix) {
  // Without series resistance the primed node is the terminal itself, so the loads can stamp both
  // cases with the same code.
  if (!resistive) {
    prime = terminal;
    return rcOk;
  }
  // A repeated setup finds the node made the first time and keeps it; 0 means none has been
  // assigned yet.
  if (prime != 0 && prime != terminal) return rcOk;
  TNode* node = nullptr;
  int32_t code = MakeVoltageNode(circuit, node, m->GetName(), suffix);
  // A node that exists already is accepted as long as it was handed back; the same code without a
  // node is passed on as a failure.
  if (code != rcOk && !(code == rcAlreadyExists && node)) return code;
  prime = node->Number;
  return rcOk;
}

// The instance's held values that set and ask take as they are.
const TFieldRow<TMOSinstance> kHeldParams[] = {
    {miW, &TMOSinstance::w},         {miL, &TMOSinstance::l},         {miAs, &TMOSinstance::as},
    {miAd, &TMOSinstance::ad},       {miPs, &TMOSinstance::ps},       {miPd, &TMOSinstance::pd},
    {miNrs, &TMOSinstance::nrs},     {miNrd, &TMOSinstance::nrd},     {miIcvbs, &TMOSinstance::icvbs},
    {miIcvds, &TMOSinstance::icvds}, {miIcvgs, &TMOSinstance::icvgs},
};

}  // namespace

// --- model

TMOSmodel::TMOSmodel(int32_t lineNumber) : TDeviceModel(lineNumber) {}

// The gate type is a plain integer, so whether it was given is kept in a separate flag;
// TemperatureModel sets it to 1 only while that flag is clear.
void TMOSmodel::SetGateType(TAbstractValue* value) {
  tpg = value->AsInteger();
  tpgGiven = 1;
}

// A value of 0 leaves the channel as it was: nmos=0 does not select p-channel. The result tells
// the caller whether a choice was made.
bool TMOSmodel::PickChannel(TAbstractValue* value, bool nChannel) {
  if (value->AsInteger() == 0) return false;
  deviceType = nChannel ? 1 : -1;
  return true;
}

// The order of the tests matters: PSpice ids and the special ids are sorted out first, and only
// what remains goes to the held field, which the caller has looked up by id.
int32_t TMOSmodel::SetCommonParam(const TCommonIds& ids, const TParameterDescriptor* rows, int32_t rowCount, int32_t id,
                                  TAbstractValue* value, devkit::TGivenValue* held) {
  if (id >= ids.firstPSpice && id <= ids.lastPSpice) {
    mos::WarnPSpiceParameter(mos::KeywordOfRow(rows, rowCount, id), LineNumber);
    return rcOk;
  }
  if (id == ids.tpg) {
    SetGateType(value);
    return rcOk;
  }
  if (id == ids.nmos || id == ids.pmos) {
    // PickChannel must stand first, because it is the call that changes the channel. With the
    // operands swapped, a level whose marksChannelGiven is false, such as level 6, would skip it
    // and keep the old type.
    if (PickChannel(value, id == ids.nmos) && ids.marksChannelGiven) deviceTypeGiven = 1;
    return rcOk;
  }
  // The offset turns the Celsius input into kelvin, so 27 is held as 300.15.
  if (id == ids.tnom) return devkit::SetHeldParam(&tnom, value, kCelsiusOffset);
  return devkit::SetHeldParam(held, value);
}

// Mirrors SetCommonParam with two differences: a PSpice id is refused here instead of passed with
// a warning, and the channel type can be asked for as text.
int32_t TMOSmodel::AskCommonParam(const TCommonIds& ids, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                  const devkit::TGivenValue* held) const {
  if (id >= ids.firstPSpice && id <= ids.lastPSpice) return devkit::RefusePSpiceAsk(ids.askRoutine);
  if (id == ids.tpg) {
    value = AskGateType();
    return rcOk;
  }
  if (id == ids.type) {
    value = AskChannelType();
    return rcOk;
  }
  if (id == ids.tnom) return devkit::AskHeldParam(&tnom, value, ids.asksTnomInCelsius);
  return devkit::AskHeldParam(held, value);
}

std::unique_ptr<TAbstractValue> TMOSmodel::AskGateType() const { return std::make_unique<TIntegerValue>(tpg); }

std::unique_ptr<TAbstractValue> TMOSmodel::AskChannelType() const {
  // The type is +1 or -1 once PickChannel has chosen, and the test counts a value below 1 as
  // p-channel.
  return std::make_unique<TStringValue>(deviceType < 1 ? "pmos" : "nmos");
}

// --- instance

TMOSinstance::TMOSinstance(TAbstractDeviceModel* model, int32_t lineNumber) : TDeviceInstance(model, lineNumber) {}

// The table is indexed by id - miNrg, so the four ids from miNrg to miN must stay consecutive and
// in this order. Another id gives an empty string, not null.
const char* TMOSinstance::PSpiceKeyword(int32_t id) const {
  static const char* const kKeywords[] = {"nrg", "nrb", "m", "n"};
  return id >= miNrg && id <= miN ? kKeywords[id - miNrg] : "";
}

// The level's own id is first mapped to the common one. Fields in kHeldParams are stored as they
// come; the switch is for those that need a conversion, a flag or a warning.
int32_t TMOSinstance::SetParam(int32_t levelId, TAbstractValue* value, int32_t) {
  const int32_t id = CommonId(levelId);
  if (TGivenValue* held = FieldOfId(*this, kHeldParams, id)) {
    held->Set(value);
    return rcOk;
  }
  switch (id) {
    case miOff: off = value->AsInteger() != 0; return rcOk;
    case miIcVector: {
      TGivenValue* const items[] = {&icvds, &icvgs, &icvbs};
      const int count = value->Count();
      // Checked before the loop, so a list of the wrong length changes nothing. The values are
      // taken as vds, vgs, vbs: a list of 5, 2 sets icvds and icvgs and leaves icvbs for SetIC to
      // fill.
      if (count < 1 || count > 3) return rcBadParameter;
      for (int i = 0; i < count; ++i) {
        // An item that is not available as a value object is read as a number and wrapped, so both
        // kinds of list go through the same Set.
        if (TAbstractValue* item = value->GetValueItem(i)) items[i]->Set(item);
        else {
          TRealValue real(value->GetRealItem(i));
          items[i]->Set(&real);
        }
      }
      return rcOk;
    }
    case miSensW:
    case miSensL:
      // Zero does not clear a request made earlier; it only leaves the flags as they are.
      if (value->AsInteger() != 0) {
        (id == miSensW ? sens_w : sens_l) = 1;
        senParamNumber = 1;
      }
      return rcOk;
    // Kept out of kHeldParams because it needs the Celsius offset, which the plain Set there does
    // not add.
    case miTemp: temp.Set(value, kCelsiusOffset); return rcOk;
    case miNrg:
    case miNrb:
    case miM:
    case miN: mos::WarnPSpiceParameter(PSpiceKeyword(id), LineNumber); return rcOk;
    default: return rcBadParameter;
  }
}

// Voltages, charges and gate capacitances are read from state vector 0 at the instance's block,
// conductances and junction currents from the instance itself.
int32_t TMOSinstance::AskParam(TAbstractCircuit* circuit, int32_t levelId, std::unique_ptr<TAbstractValue>& value,
                               int32_t) {
  const int32_t id = CommonId(levelId);
  const double* s0 = circuit ? circuit->GetState(0) : nullptr;
  // Without a circuit or a state vector the values read as 0, so asking before a solution exists
  // does not fail.
  auto state = [&](int32_t offset) { return s0 ? s0[StateIndex + offset] : 0.0; };
  auto real = [&](double x) {
    value = RealValue(x);
    return rcOk;
  };
  if (const TGivenValue* held = FieldOfId(*this, kHeldParams, id)) {
    value = held->Ask();
    return rcOk;
  }
  const bool inAc = InJob(circuit, jtAC);
  // Stores the message for the caller and returns the code it was given, so power and current can
  // be refused with different codes.
  auto refuseAc = [&](int32_t code) {
    SetPendingError(AskRoutineName(), "Current and power not available for ac analysis");
    return code;
  };
  const uint32_t mode = circuit ? circuit->GetMode() : 0;
  const int32_t analysis = circuit ? circuit->GetCurrentAnalysis() : 0;
  // The gate charge currents flow only in a transient outside its
  // operating point.
  const bool transient = (analysis & kTransientInProgress) && !(mode & MODETRANOP);
  const double bulk = ibd + ibs - state(mosCqgb);
  // The sum of the three gate charge currents. The bulk current above takes the gate-bulk part
  // with the opposite sign, since that charge current enters at the gate and leaves at the bulk.
  const double gate = state(mosCqgb) + state(mosCqgd) + state(mosCqgs);
  switch (id) {
    case miOff: return real(off ? 1.0 : 0.0);
    case miTemp: value = temp.AskWithoutOffset(); return rcOk;
    case miCgs:
    case miCapgs: return real(state(mosCapgs));
    case miCgd:
    case miCapgd: return real(state(mosCapgd));
    case miCapgb: return real(state(mosCapgb));
    case miVbd: return real(state(mosVbd));
    case miVbs: return real(state(mosVbs));
    case miVgs: return real(state(mosVgs));
    case miVds: return real(state(mosVds));
    case miQgs: return real(state(mosQgs));
    case miCqgs: return real(state(mosCqgs));
    case miQgd: return real(state(mosQgd));
    case miCqgd: return real(state(mosCqgd));
    case miQgb: return real(state(mosQgb));
    case miCqgb: return real(state(mosCqgb));
    case miQbd: return real(state(mosQbd));
    case miCqbd: return real(state(mosCqbd));
    case miQbs: return real(state(mosQbs));
    case miCqbs: return real(state(mosCqbs));
    case miDnode: value = IntegerValue(Drain()); return rcOk;
    case miGnode: value = IntegerValue(Gate()); return rcOk;
    case miSnode: value = IntegerValue(Source()); return rcOk;
    case miBnode: value = IntegerValue(Bulk()); return rcOk;
    case miDnodeprime: value = IntegerValue(dnodeprime); return rcOk;
    case miSnodeprime: value = IntegerValue(snodeprime); return rcOk;
    case miSourceConductance: return real(sourceconductance);
    case miDrainConductance: return real(drainconductance);
    case miVon: return real(von);
    case miVdsat: return real(vdsat);
    case miSourceVcrit: return real(sourcevcrit);
    case miDrainVcrit: return real(drainvcrit);
    case miGmbs: return real(gmbs);
    case miGm: return real(gm);
    case miGds: return real(gds);
    case miGbd: return real(gbd);
    case miGbs: return real(gbs);
    case miCbd: return real(cbd);
    case miCbs: return real(cbs);
    case miCbd0: return real(cbd0);
    case miCbdsw0: return real(cbdsw0);
    case miCbs0: return real(cbs0);
    case miCbssw0: return real(cbssw0);
    case miId:
      if (inAc) return refuseAc(rcCurrentNotInAC);
      return real(this->id);
    case miIbs:
      if (inAc) return refuseAc(rcCurrentNotInAC);
      return real(ibs);
    case miIbd:
      if (inAc) return refuseAc(rcCurrentNotInAC);
      return real(ibd);
    case miIb:
      if (inAc) return refuseAc(rcCurrentNotInAC);
      return real(bulk);
    case miIg: {
      if (inAc) return refuseAc(rcCurrentNotInAC);
      // In an operating point, a DC sweep or the operating point of a transient no charge is
      // moving, so the gate current is reported as 0 whatever the state vector holds.
      const bool quiet = (analysis & kOpInProgress) || (analysis & kDcTransferInProgress) ||
                         ((analysis & kTransientInProgress) && (mode & MODETRANOP));
      return real(quiet ? 0.0 : gate);
    }
    case miIs:
      if (inAc) return refuseAc(rcCurrentNotInAC);
      // The source current is what makes the terminal currents add up to zero. With a drain
      // current of 1 mA and no bulk current, outside a transient, it reads -1 mA.
      return real(-this->id - bulk - (transient ? gate : 0.0));
    case miP: {
      if (inAc) return refuseAc(rcPowerNotInAC);
      const double* old = circuit ? circuit->GetRhsOld() : nullptr;
      // Power is current times node voltage summed over the terminals, so without a previous
      // solution there is nothing to multiply and the answer is 0.
      if (!old) return real(0.0);
      double rest = -this->id - (ibd + ibs);
      double power = this->id * old[Drain()] + bulk * old[Bulk()];
      if (transient) {
        power += gate * old[Gate()];
        rest -= gate;
      }
      return real(power + rest * old[Source()]);
    }
    case miNrg:
    case miNrb:
    case miM:
    case miN: SetPendingError(AskRoutineName(), "PSpice parameter not supported."); return rcCurrentNotInAC;
    case miSensLReal:
    case miSensLImag:
    case miSensLMag:
    case miSensLPh:
    case miSensLCplx:
    case miSensLDc:
    case miSensWReal:
    case miSensWImag:
    case miSensWMag:
    case miSensWPh:
    case miSensWCplx:
    case miSensWDc:
      // The engine keeps no sensitivity record: no value.
      return rcOk;
    // A primed node equal to the terminal means no series resistor on that side. The test for zero
    // conductance also keeps the division from being reached with 0.
    case miRs: return real(snodeprime == Source() || sourceconductance == 0.0 ? 0.0 : 1.0 / sourceconductance);
    case miRd: return real(dnodeprime == Drain() || drainconductance == 0.0 ? 0.0 : 1.0 / drainconductance);
    default: return rcBadParameter;
  }
}

// --- shared set and ask pieces

namespace mos {

void JunctionCoefficients(double czb, double czbsw, double mj, double mjsw, double fc, double pb, double depletionCap,
                          double& f2, double& f3, double& f4) {
  const double a = 1.0 - fc;
  const double sarg = std::exp(-mj * std::log(a));
  const double sargsw = std::exp(-mjsw * std::log(a));
  f2 = czb * (1.0 - fc * (1.0 + mj)) * sarg / a + czbsw * (1.0 - fc * (1.0 + mjsw)) * sargsw / a;
  f3 = czb * mj * sarg / a / pb + czbsw * mjsw * sargsw / a / pb;
  f4 = czb * pb * GradedChargeFactor(a, sarg, mj) + czbsw * pb * GradedChargeFactor(a, sargsw, mjsw) -
       f3 / 2.0 * depletionCap * depletionCap - depletionCap * f2;
}

// The format must contain one %s. The front end expands it itself; without a front end it is
// replaced by hand, and std::string::replace throws if it is not found.
void ReportWithName(int flags, const char* format, const char* name) {
  if (const TFrontEndOps* frontEnd = FrontEnd()) {
    frontEnd->ErrorReport(flags, -1, format, NameText(name));
    return;
  }
  std::string text = format;
  text.replace(text.find("%s"), 2, NameText(name));
  EngineMessages().AddHostMessage(flags == ErrFatal ? 2 : 3, text, -1);
}

void WarnPSpiceParameter(const char* keyword, int32_t lineNumber) {
  EngineMessages().AddHostMessage(mkWarning, std::string("Unsupported pspice parameter ") + keyword + " ignored.",
                                  lineNumber);
}

// Relies on the common ids from miW to miRd being consecutive. Ids of 0 or below are turned away
// first, so they cannot match an entry of the map, and 0 is also the answer when nothing matches.
int32_t CommonIdOfLevel23(int32_t id, bool level3) {
  if (id <= 0) return 0;
  // The ids are few: the inverse is a search of the forward map.
  for (int32_t common = miW; common <= miRd; ++common)
    if (Level23Id(common, level3) == id) return common;
  return 0;
}

// The first row with the id wins, so a main keyword has to stand before its second spellings. The
// empty string for an unknown id can be appended to a message, which a null pointer could not.
const char* KeywordOfRow(const TParameterDescriptor* rows, int32_t count, int32_t id) {
  for (int32_t i = 0; i < count; ++i)
    if (rows[i].Id == id) return rows[i].Keyword;
  return "";
}

}  // namespace mos

// --- descriptor

int32_t TMOSinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                        TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    auto* model = static_cast<TMOSmodel*>(entry.get());
    if (!model) continue;
    // Runs before the instances, because a level may settle model values here that the rest of the
    // setup reads.
    SetupModel(model);
    for (const auto& item : *model->GetInstances()) {
      auto* m = static_cast<TMOSinstance*>(item.get());
      if (!m) continue;
      m->SetStateIndex(stateCount);
      // The counter is shared with the caller, so each instance gets its own run of mosStateCount
      // entries: starting from 0, the second instance begins at mosStateCount and the third at
      // twice that.
      stateCount += mosStateCount;
      const bool drainSide = SeriesResistive(model, m, circuit, true);
      if (int32_t code = InternalNode(circuit, m, m->Drain(), m->dnodeprime, drainSide, InternalNodeSuffix(true)))
        return code;
      const bool sourceSide = SeriesResistive(model, m, circuit, false);
      if (int32_t code = InternalNode(circuit, m, m->Source(), m->snodeprime, sourceSide, InternalNodeSuffix(false)))
        return code;
      for (const TElementRow& row : kElements) {
        // Both internal nodes must be settled by now, since the rows and columns are looked up by
        // node number. Where a primed node is the terminal, several members name the same position
        // and the loads simply add there.
        TMatrixElement* element = matrix->GetElement(NodeOf(m, row.Row), NodeOf(m, row.Column));
        if (!element) return rcOutOfMemory;
        m->*row.Element = element;
      }
    }
  }
  return rcOk;
}

// Decides whether a side gets its own internal node: either a direct resistance or a sheet
// resistance with a nonzero number of squares is enough. This looks at the values, not at whether
// they were given.
bool TMOSinfo::SeriesResistive(TMOSmodel* model, TMOSinstance* m, TAbstractCircuit*, bool drain) {
  const bool sheet = model->rsh.Real() != 0.0;
  if (drain) return model->rd.Real() != 0.0 || (sheet && m->nrd.Real() != 0.0);
  return model->rs.Real() != 0.0 || (sheet && m->nrs.Real() != 0.0);
}

// The model comes first because its instances read its factors and defaults. The Hold calls follow
// the step whose results they copy. The first failure ends the pass, so the models and instances
// after it are not updated.
int32_t TMOSinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    auto* model = static_cast<TMOSmodel*>(entry.get());
    if (!model) continue;
    if (int32_t code = TemperatureModel(model, circuit)) return code;
    model->HoldLoadValues();
    for (const auto& item : *model->GetInstances())
      if (auto* m = static_cast<TMOSinstance*>(item.get())) {
        if (int32_t code = TemperatureInstance(model, m, circuit)) return code;
        HoldInstanceValues(model, m);
      }
  }
  return rcOk;
}

int32_t TMOSinfo::TemperatureModel(TMOSmodel* model, TAbstractCircuit* circuit) {
  // Install does not mark the value as given, so a changed nominal temperature of the circuit is
  // picked up on the next pass.
  if (!model->tnom.Given) model->tnom.Install(circuit->GetNomTemp());
  const double tnom = model->tnomK = model->tnom.Real();
  model->fact1 = tnom / kReferenceTemp;
  model->vtnom = tnom * kKoverQ;
  model->egfet1 = BandGap(tnom);
  model->pbfact1 = PbFactor(tnom, model->vtnom, model->fact1);
  if (RequiresOxide()) {
    if (!model->tox.Given) model->tox.Install(1e-7);
    if (model->tox.Real() <= 0.0) {
      // Every later step divides by the oxide capacitance.
      ReportWithName(ErrFatal, "%s: oxide thickness tox must be positive", model->GetName());
      return rcBadParameter;
    }
  }
  const double tox = model->tox.Real();
  // A level that can do without an oxide stops here when the thickness is missing or zero, as the
  // next step would divide by it. None of the process defaults below are then derived.
  if (!RequiresOxide() && (!model->tox.Given || tox == 0.0)) {
    model->coxPerArea = 0.0;
    return rcOk;
  }
  // For a thickness of 1e-7 m this is about 3.453e-4 F/m². The gain default needs it, so the hook
  // comes directly after.
  model->coxPerArea = kOxidePermittivity / tox;
  DeriveGainDefaults(model);
  // Without a substrate doping, phi, gamma and vto keep what they hold, since each derivation
  // below starts from the doping.
  if (!model->nsub.Given) {
    DeriveModelValues(model);
    return rcOk;
  }
  const double nsub = model->nsub.Real() * 1e6;
  // At or below the intrinsic density the logarithm for phi would be zero or negative. The doping
  // is reset to 0 and the run is refused.
  if (nsub <= kIntrinsicDensity) {
    model->nsub.Install(0.0);
    ReportWithName(ErrFatal, LowDopingMessage(), model->GetName());
    return rcBadParameter;
  }
  const double type = model->deviceType;
  // With nsub = 1e15 per cm³ at 300.15 K the doping is 1e21 per m³ and phi is 2 · 0.02587 ·
  // ln(1e21 / 1.45e16), about 0.576 V. The floor of 0.1 V keeps light doping from giving a
  // vanishing potential.
  if (!model->phi.Given) model->phi.Install(std::fmax(2.0 * model->vtnom * std::log(nsub / kIntrinsicDensity), 0.1));
  const double phi = model->phi.Real();
  const double fermis = type * 0.5 * phi;
  // Stays at 3.2 for gate type 0. For an n-channel device, type 1 gives 3.25 and type -1 gives
  // 3.25 plus the band gap.
  double wkfng = 3.2;
  if (!model->tpgGiven) model->tpg = 1;
  if (model->tpg != 0) {
    const double fermig = type * model->tpg * 0.5 * model->egfet1;
    wkfng = 3.25 + 0.5 * model->egfet1 - fermig;
  }
  const double wkfngs = wkfng - (3.25 + 0.5 * model->egfet1 + fermis);
  if (!model->gamma.Given) model->gamma.Install(std::sqrt(kSiliconPermittivity2 * kCharge * nsub) / model->coxPerArea);
  // Called between gamma and the threshold, so whatever the level leaves in gamma enters vto.
  DeriveBodyDefaults(model);
  if (!model->vto.Given) {
    if (!model->nss.Given) model->nss.Install(0.0);
    // The factor 1e4 turns a density per cm² into one per m² before it becomes a voltage across
    // the oxide.
    const double vfb = wkfngs - model->nss.Real() * 1e4 * kCharge / model->coxPerArea;
    // The polarity turns the body and surface terms around for p-channel. With the doping and
    // oxide of the examples above, no surface states, gate type 1 and gamma about 0.528, the
    // n-channel threshold is -0.846 + 0.401 + 0.576, about 0.131 V.
    model->vto.Install(vfb + type * (model->gamma.Real() * std::sqrt(phi) + phi));
  }
  DeriveModelValues(model);
  return rcOk;
}

// Takes each nominal value back from the model's nominal temperature to the reference temperature
// and forward to the instance's own. At an instance temperature equal to the nominal one, the
// steps cancel and the model values come out unchanged.
int32_t TMOSinfo::TemperatureInstance(TMOSmodel* model, TMOSinstance* m, TAbstractCircuit* circuit) {
  if (!m->temp.Given) m->temp.Install(circuit->GetTemp());
  const double t = m->temp.Real();
  const double vt = t * kKoverQ;
  const double ratio = t / model->tnomK;
  const double fact2 = t / kReferenceTemp;
  const double egfet = BandGap(t);
  const double pbfact = PbFactor(t, vt, fact2);

  // Missing geometry comes from the circuit's defaults and must be filled in before the length
  // check and the area products below.
  if (!m->ad.Given) m->ad.Install(circuit->GetDefaultMosAD());
  if (!m->l.Given) m->l.Install(circuit->GetDefaultMosL());
  if (!m->as.Given) m->as.Install(circuit->GetDefaultMosAS());
  if (!m->w.Given) m->w.Install(circuit->GetDefaultMosW());
  if (m->l.Real() - 2.0 * model->ld.Real() <= 0.0) {
    // Every later step divides by the effective length.
    ReportWithName(ErrWarning, "%s: effective channel length less than zero", LengthWarningName(model, m));
    return rcBadParameter;
  }

  // The ratio to the power 1.5, by which mobility and gain fall as the device warms. A ratio of
  // 1.1 gives about 1.154.
  const double ratio4 = ratio * std::sqrt(ratio);
  m->tempTransconductance = GainParameter(model) / ratio4;
  m->tempSurfaceMobility = model->u0.Real() / ratio4;
  const double phi = model->phi.Real();
  // The surface potential at the reference temperature; the next line scales it to t and adds the
  // shift from PbFactor.
  const double phio = (phi - model->pbfact1) / model->fact1;
  m->tempPhi = fact2 * phio + pbfact;
  const double type = model->deviceType;
  const double gamma = model->gamma.Real();
  // The threshold without its body term, moved by half the change of the gap and half that of phi.
  // tempVto adds the body term back with the new phi.
  m->tempVbi = model->vto.Real() - type * gamma * std::sqrt(phi) + 0.5 * (model->egfet1 - egfet) +
               type * 0.5 * (m->tempPhi - phi);
  m->tempVto = m->tempVbi + type * gamma * std::sqrt(m->tempPhi);
  // The growth of the saturation current with temperature, which is 1 at the nominal temperature.
  const double e = std::exp(-egfet / vt + model->egfet1 / model->vtnom);
  m->tempSatCurrent = model->is.Real() * e;
  m->tempSatCurrentDensity = model->js.Real() * e;

  const double pb = model->pb.Real(), mj = model->mj.Real(), mjsw = model->mjsw.Real();
  const double pbo = (pb - model->pbfact1) / model->fact1;
  const double gmaold = (pb - pbo) / pbo;
  // Divides the nominal correction out of the capacitances; the second capfact below multiplies in
  // the one for t. The sidewall follows the same path with its own grading coefficient.
  double capfact = 1.0 / (1.0 + mj * (4e-4 * (model->tnomK - kReferenceTemp) - gmaold));
  m->tempCbd = model->cbd.Real() * capfact;
  m->tempCbs = model->cbs.Real() * capfact;
  m->tempCj = model->cj.Real() * capfact;
  capfact = 1.0 / (1.0 + mjsw * (4e-4 * (model->tnomK - kReferenceTemp) - gmaold));
  m->tempCjsw = model->cjsw.Real() * capfact;
  // Has to be set before gmanew, which measures the new potential against the reference one.
  m->tempBulkPotential = fact2 * pbo + pbfact;
  const double gmanew = (m->tempBulkPotential - pbo) / pbo;
  capfact = 1.0 + mj * (4e-4 * (t - kReferenceTemp) - gmanew);
  m->tempCbd *= capfact;
  m->tempCbs *= capfact;
  m->tempCj *= capfact;
  m->tempCjsw *= 1.0 + mjsw * (4e-4 * (t - kReferenceTemp) - gmanew);
  const double fc = model->fc.Real();
  m->tempDepletionCap = fc * m->tempBulkPotential;

  const double ad = m->ad.Real(), as = m->as.Real();
  // The current density is used only when both areas are nonzero. If either is 0, both sides take
  // the critical voltage of the plain saturation current, so that no logarithm sees a division by
  // zero area.
  if (m->tempSatCurrentDensity != 0.0 && ad != 0.0 && as != 0.0) {
    m->drainvcrit = vt * std::log(vt / (std::sqrt(2.0) * m->tempSatCurrentDensity * ad));
    m->sourcevcrit = vt * std::log(vt / (std::sqrt(2.0) * m->tempSatCurrentDensity * as));
  } else {
    // With a saturation current of 1e-14 A at 300.15 K this is 0.02587 · ln(0.02587 / 1.414e-14),
    // about 0.73 V.
    m->drainvcrit = m->sourcevcrit = vt * std::log(vt / (std::sqrt(2.0) * m->tempSatCurrent));
  }

  const double sidewall = model->cjsw.Given ? m->tempCjsw : 0.0;
  // A given total capacitance wins over the one per area, even when both are given; with neither
  // the bottom part is 0. The sidewall part is added separately and needs cjsw to be given.
  m->cbd0 = model->cbd.Given ? m->tempCbd : model->cj.Given ? m->tempCj * ad : 0.0;
  m->cbdsw0 = sidewall * m->pd.Real();
  mos::JunctionCoefficients(m->cbd0, m->cbdsw0, mj, mjsw, fc, m->tempBulkPotential, m->tempDepletionCap, m->drainCapF2,
                            m->drainCapF3, m->drainCapF4);
  m->cbs0 = model->cbs.Given ? m->tempCbs : model->cj.Given ? m->tempCj * as : 0.0;
  m->cbssw0 = sidewall * m->ps.Real();
  mos::JunctionCoefficients(m->cbs0, m->cbssw0, mj, mjsw, fc, m->tempBulkPotential, m->tempDepletionCap, m->sourceCapF2,
                            m->sourceCapF3, m->sourceCapF4);
  // The hooks come last, so a level finds the temperature values, areas and squares already in
  // place.
  SeriesConductances(model, m);
  FinishInstanceTemperature(model, m);
  return rcOk;
}

// Stores what the loads read at each bias point, so they need not work it out again. It relies on
// TemperatureInstance having settled the temperature and dimensions.
void TMOSinfo::HoldInstanceValues(TMOSmodel* model, TMOSinstance* m) {
  m->tempVt = m->temp.Real() * kKoverQ;
  m->geometry = Geometry(model, m);
  HoldLevelValues(model, m);
}

// A given resistance decides alone, and a given 0 means none. Otherwise the sheet resistance
// counts per square: rsh = 20 with 2 squares gives 1 / 40 = 0.025, and zero squares give 0.
void TMOSinfo::SeriesConductances(TMOSmodel* model, TMOSinstance* m) {
  auto conductance = [&](const TGivenValue& r, const TGivenValue& squares) {
    if (r.Given) return r.Real() != 0.0 ? 1.0 / r.Real() : 0.0;
    const double sheet = model->rsh.Real() * squares.Real();
    return model->rsh.Given && sheet != 0.0 ? 1.0 / sheet : 0.0;
  };
  m->drainconductance = conductance(model->rd, m->nrd);
  m->sourceconductance = conductance(model->rs, m->nrs);
}

// Adds the conductances to the real part and omega times each capacitance to the imaginary part of
// the matrix elements fetched in Setup.
int32_t TMOSinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double omega = circuit->GetOmega();
  return ForEachInstance<TMOSinstance>(models, [&](TAbstractDeviceModel*, TMOSinstance* m) {
    const int32_t x = m->GetStateIndex();
    // Exactly one of the two is 1. They choose which inner node acts as the source, so one set of
    // stamps serves both directions.
    const double xnrm = m->deviceMode >= 0 ? 1.0 : 0.0, xrev = 1.0 - xnrm;
    const TMOSgeometry& g = m->geometry;
    // The gate capacitance from the state vector enters twice and the overlap once: 1 fF stored
    // with 0.2 fF of overlap makes 2.2 fF. PzLoad forms the same sums, so the two must be changed
    // together.
    const double xgs = omega * (2.0 * s0[x + mosCapgs] + g.cgso);
    const double xgd = omega * (2.0 * s0[x + mosCapgd] + g.cgdo);
    const double xgb = omega * (2.0 * s0[x + mosCapgb] + g.cgbo);
    const double xbd = omega * m->cbd, xbs = omega * m->cbs;
    const double gdr = m->drainconductance, gsr = m->sourceconductance;
    const double gm = m->gm, gds = m->gds, gmbs = m->gmbs, gbd = m->gbd, gbs = m->gbs;
    const double dir = xnrm - xrev;
    // Elements are added to, since other devices share the nodes. Each row of the stamps sums to
    // zero, because raising all terminals by the same voltage drives no current; an edit must keep
    // that balance.
    m->DdPtr->Real += gdr;
    m->GgPtr->Imag += xgd + xgs + xgb;
    m->SsPtr->Real += gsr;
    m->BbPtr->Real += gbd + gbs;
    m->BbPtr->Imag += xgb + xbd + xbs;
    m->DPdpPtr->Real += gdr + gds + gbd + xrev * (gm + gmbs);
    m->DPdpPtr->Imag += xgd + xbd;
    m->SPspPtr->Real += gsr + gds + gbs + xnrm * (gm + gmbs);
    m->SPspPtr->Imag += xgs + xbs;
    m->DdpPtr->Real -= gdr;
    m->GbPtr->Imag -= xgb;
    m->GdpPtr->Imag -= xgd;
    m->GspPtr->Imag -= xgs;
    m->SspPtr->Real -= gsr;
    m->BdpPtr->Real -= gbd;
    m->BdpPtr->Imag -= xbd;
    m->BspPtr->Real -= gbs;
    m->BspPtr->Imag -= xbs;
    m->DPspPtr->Real -= gds + xnrm * (gm + gmbs);
    m->DPdPtr->Real -= gdr;
    m->BgPtr->Imag -= xgb;
    // The gate drives current into the drain row and out of the source row; in reverse mode dir is
    // -1 and the two change places.
    m->DPgPtr->Real += dir * gm;
    m->DPgPtr->Imag -= xgd;
    m->SPgPtr->Real -= dir * gm;
    m->SPgPtr->Imag -= xgs;
    m->SPsPtr->Real -= gsr;
    m->DPbPtr->Real += -gbd + dir * gmbs;
    m->DPbPtr->Imag -= xbd;
    m->SPbPtr->Real -= gbs + dir * gmbs;
    m->SPbPtr->Imag -= xbs;
    // In normal mode only gds couples the inner source to the inner drain. In reverse mode gm and
    // gmbs join it here and drop out of DPspPtr.
    m->SPdpPtr->Real -= gds + xrev * (gm + gmbs);
    return rcOk;
  });
}

// The same small-signal circuit as in AcLoad, evaluated at a complex frequency s. For s with no
// real part and an imaginary part of omega, the stamps are those of AcLoad.
int32_t TMOSinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) {
  const double* s0 = circuit->GetState(0);
  return ForEachInstance<TMOSinstance>(models, [&](TAbstractDeviceModel*, TMOSinstance* m) {
    const int32_t x = m->GetStateIndex();
    const double xnrm = m->deviceMode >= 0 ? 1.0 : 0.0, xrev = 1.0 - xnrm;
    const TMOSgeometry& g = m->geometry;
    const double cgs = 2.0 * s0[x + mosCapgs] + g.cgso;
    const double cgd = 2.0 * s0[x + mosCapgd] + g.cgdo;
    const double cgb = 2.0 * s0[x + mosCapgb] + g.cgbo;
    const double cbd = m->cbd, cbs = m->cbs;
    const double gdr = m->drainconductance, gsr = m->sourceconductance;
    const double gm = m->gm, gds = m->gds, gmbs = m->gmbs, gbd = m->gbd, gbs = m->gbs;
    const double dir = xnrm - xrev;
    // A capacitance c admits s·c: sigma·c to the real part, omega·c to the
    // imaginary part.
    auto addC = [&](TMatrixElement* e, double c) {
      e->Real += s.Real * c;
      e->Imag += s.Imag * c;
    };
    m->DdPtr->Real += gdr;
    addC(m->GgPtr, cgd + cgs + cgb);
    m->SsPtr->Real += gsr;
    m->BbPtr->Real += gbd + gbs;
    addC(m->BbPtr, cgb + cbd + cbs);
    m->DPdpPtr->Real += gdr + gds + gbd + xrev * (gm + gmbs);
    addC(m->DPdpPtr, cgd + cbd);
    m->SPspPtr->Real += gsr + gds + gbs + xnrm * (gm + gmbs);
    addC(m->SPspPtr, cgs + cbs);
    m->DdpPtr->Real -= gdr;
    addC(m->GbPtr, -cgb);
    addC(m->GdpPtr, -cgd);
    addC(m->GspPtr, -cgs);
    m->SspPtr->Real -= gsr;
    m->BdpPtr->Real -= gbd;
    addC(m->BdpPtr, -cbd);
    m->BspPtr->Real -= gbs;
    addC(m->BspPtr, -cbs);
    m->DPspPtr->Real -= gds + xnrm * (gm + gmbs);
    m->DPdPtr->Real -= gdr;
    addC(m->BgPtr, -cgb);
    m->DPgPtr->Real += dir * gm;
    addC(m->DPgPtr, -cgd);
    m->SPgPtr->Real -= dir * gm;
    addC(m->SPgPtr, -cgs);
    m->SPsPtr->Real -= gsr;
    m->DPbPtr->Real += -gbd + dir * gmbs;
    addC(m->DPbPtr, -cbd);
    m->SPbPtr->Real -= gbs + dir * gmbs;
    addC(m->SPbPtr, -cbs);
    m->SPdpPtr->Real -= gds + xrev * (gm + gmbs);
    return rcOk;
  });
}

// Fills in only the initial voltages the user left out, measured from the outer source terminal.
// Install keeps them unmarked, so a later call takes them afresh from the new solution.
int32_t TMOSinfo::SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* rhs = circuit->GetRhs();
  return ForEachInstance<TMOSinstance>(models, [&](TAbstractDeviceModel*, TMOSinstance* m) {
    const double vs = rhs[m->Source()];
    if (!m->icvbs.Given) m->icvbs.Install(rhs[m->Bulk()] - vs);
    if (!m->icvds.Given) m->icvds.Install(rhs[m->Drain()] - vs);
    if (!m->icvgs.Given) m->icvgs.Install(rhs[m->Gate()] - vs);
    return rcOk;
  });
}

int32_t TMOSinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  // Only the three gate charges limit the time step; the bulk junction charges are not in the
  // list.
  return TruncateStates<TMOSinstance>(models, circuit, timeStep, {mosQgs, mosQgd, mosQgb});
}

// Extrapolates the drain and bulk currents from the last load to the newest node voltages with the
// stored conductances, and accepts the point when they barely move.
int32_t TMOSinfo::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double* rhs = circuit->GetRhs();
  const double reltol = circuit->GetRelTol(), abstol = circuit->GetAbsTol();
  // The first instance that fails ends the test: one is enough for another
  // iteration.
  ForEachInstance<TMOSinstance>(models, [&](TAbstractDeviceModel* entry, TMOSinstance* m) -> int32_t {
    const double type = static_cast<TMOSmodel*>(entry)->deviceType;
    const int32_t x = m->GetStateIndex();
    const double vsp = rhs[m->snodeprime];
    // The polarity puts p-channel voltages into the same sign as those in the state vector, so the
    // differences below are meaningful.
    const double vbs = type * (rhs[m->Bulk()] - vsp);
    const double vgs = type * (rhs[m->Gate()] - vsp);
    const double vds = type * (rhs[m->dnodeprime] - vsp);
    const double vbd = vbs - vds, vgd = vgs - vds;
    const double vgdo = s0[x + mosVgs] - s0[x + mosVds];
    const double delvbs = vbs - s0[x + mosVbs], delvbd = vbd - s0[x + mosVbd];
    const double delvgs = vgs - s0[x + mosVgs], delvds = vds - s0[x + mosVds];
    const double delvgd = vgd - vgdo;
    // In reverse mode the drain acts as the source, so gm follows the gate-drain change and gmbs
    // the bulk-drain change.
    const double cdhat = m->deviceMode >= 0
                             ? m->id - m->gbd * delvbd + m->gmbs * delvbs + m->gm * delvgs + m->gds * delvds
                             : m->id - (m->gbd - m->gmbs) * delvbd - m->gm * delvgd + m->gds * delvds;
    const double cbhat = m->ibs + m->ibd + m->gbd * delvbd + m->gbs * delvbs;
    const double cb = m->ibs + m->ibd;
    // Written so that a NaN never passes.
    const double tol = reltol * Fmax(std::fabs(cdhat), std::fabs(m->id)) + abstol;
    // With a current of 1 mA, reltol of 1e-3 and a tiny abstol, a predicted 1.0005 mA differs by
    // 0.5 µA against a tolerance of about 1 µA and passes.
    bool converged = std::fabs(cdhat - m->id) < tol;
    if (converged) {
      const double btol = reltol * Fmax(std::fabs(cbhat), std::fabs(cb)) + abstol;
      converged = std::fabs(cbhat - cb) <= btol;
    }
    if (converged) return rcOk;
    const TConvergenceAidData* aid = circuit->GetEnhancementData();
    // On the reporting path the counter is raised by hand; otherwise MarkNonConvergence records
    // the failure. Level 6 turns reporting off and takes the second way.
    if (ReportsConvergenceProblems() && aid && aid->ReportFlag && ControlHooks().ReportConvProblem) {
      ControlHooks().ReportConvProblem(3, m->GetName(), nullptr);
      circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
    } else {
      MarkNonConvergence(circuit, m);
    }
    return 1;
  });
  // The code that ended the walk is dropped on purpose: a device that has not converged calls for
  // another iteration, not for an error.
  return rcOk;
}
