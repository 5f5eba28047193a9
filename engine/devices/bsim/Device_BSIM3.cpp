/*
 * Holds the parameters of BSIM3 models and instances, answers queries about them and prepares the
 * devices for the matrix. The shared B3Tables classify a model id, and setting and asking both
 * branch on that class. Setup first derives cox, then fills the defaults that depend on other
 * parameters, and then gives each instance its state slots, internal nodes and matrix elements.
 * That order matters, because the overlap defaults read cox and the element positions read the
 * node numbers.
 */
#include "Device_BSIM3.h"

#include <cmath>
#include <string>

#include "BSIMCommon.h"
#include "B3Tables.h"
#include "DeviceNodes.h"
#include "EngineHooks.h"
#include "MessageKinds.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

using namespace devkit;

namespace {

// The fifth name belongs to the charge node, which an instance has only while its nqsmod is not 0.
const char* const kTerminalNames[] = {"Drain", "Gate", "Source", "Bulk", "Charge"};

// The instance's held values that set and ask take as they are.
const TFieldRow<TBSIM3instance> kBSIM3HeldParams[] = {
    {b3iL, &TBSIM3instance::l},     {b3iW, &TBSIM3instance::w},     {b3iAd, &TBSIM3instance::ad},
    {b3iAs, &TBSIM3instance::as},   {b3iPd, &TBSIM3instance::pd},   {b3iPs, &TBSIM3instance::ps},
    {b3iNrd, &TBSIM3instance::nrd}, {b3iNrs, &TBSIM3instance::nrs},
};


// Channel dopings given in m^-3 are taken as cm^-3.
void ScaleDoping(TGivenValue& param, double threshold) {
  // With the threshold 1e20 a doping of 1.7e23 becomes 1.7e17, while 1.7e17 stays as it is. A
  // value equal to the threshold is not scaled.
  const double value = param.Real();
  if (value > threshold) param.Install(value * 1e-6);
}

}  // namespace

// --- model

TBSIM3model::TBSIM3model(int32_t lineNumber) : TDeviceModel(lineNumber) {
  // A parameter without a plain default is cleared, so it reads as empty until
  // B3ApplyDependentDefaults fills it or a card sets it. AskModelParam relies on this to refuse a
  // value that does not exist yet.
  for (int32_t id = b3FirstId; id <= b3LastHeld; ++id) {
    double value = 0;
    // Dependent defaults have no value object until the first setup.
    if (B3Tables().PlainDefault(id, value)) Param(id).Install(value);
    else Param(id).Clear();
  }
}

// Adds a record without looking for one of the same size, so a caller that wants to share records
// has to search first. The vector owns the record; the chain through next is a second, non-owning
// path over the same records in the order of their creation.
TBsim3SizeDependParam* TBSIM3model::AppendSizeRecord(double length, double width) {
  auto& record = records.emplace_back(std::make_unique<TBsim3SizeDependParam>());
  record->Model = this;
  record->length = length;
  record->width = width;
  // Walking the links and not the records lets an empty list and the end of a chain be handled by
  // the same assignment.
  TBsim3SizeDependParam** link = &sizeDependList;
  while (*link) link = &(*link)->next;
  *link = record.get();
  return record.get();
}

int32_t TBSIM3model::SetModelParam(int32_t id, TAbstractValue* value) {
  switch (B3Tables().Kind(id)) {
    case b3kSelector: {
      // Selectors live in plain integers with a separate given mark. The last branch takes
      // whatever selector is not named above it, so a new one needs its own case here and in
      // AskModelParam.
      const int n = value->AsInteger();
      switch (id) {
        case b3Capmod: capmod = n, capmodGiven = 1; break;
        case b3Nqsmod: nqsmod = n, nqsmodGiven = 1; break;
        case b3Mobmod: mobmod = n, mobmodGiven = 1; break;
        case b3Noimod: noimod = n, noimodGiven = 1; break;
        case b3Binunit: binunit = n, binunitGiven = 1; break;
        default: paramchk = n, paramchkGiven = 1; break;
      }
      return rcOk;
    }
    case b3kVersion:
      version = value->AsReal();
      versionGiven = 1;
      return rcOk;
    case b3kFlag:
      // A flag of zero changes nothing: nmos = 0 does not make the model a PMOS one, and the type
      // set before stays.
      if (value->AsInteger() != 0) {
        type = id == b3Nmos ? 1 : -1;
        typeGiven = 1;
      }
      return rcOk;
    case b3kReal: {
      TGivenValue& param = Param(id);
      param.Set(value);
      // The doping and the three ids at offsets 95, 195 and 295 are each compared on their own
      // value, after Set has stored it.
      if (id == b3Nch || id == b3Nch + 95 || id == b3Nch + 195 || id == b3Nch + 295) ScaleDoping(param, 1e20);
      // The higher threshold leaves a gate doping of 1e20 cm^-3 alone, while 1e26 is taken as m^-3
      // and becomes 1e20.
      if (id == b3Ngate || id == b3Ngate + 95 || id == b3Ngate + 195 || id == b3Ngate + 295) ScaleDoping(param, 1e23);
      return rcOk;
    }
    case b3kPSpice: WarnPSpice(B3Tables().ModelKeyword(id), LineNumber); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TBSIM3model::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (B3Tables().Kind(id)) {
    case b3kSelector: {
      const int32_t n = id == b3Capmod    ? capmod
                        : id == b3Nqsmod  ? nqsmod
                        : id == b3Mobmod  ? mobmod
                        : id == b3Noimod  ? noimod
                        : id == b3Binunit ? binunit
                                          : paramchk;
      value = std::make_unique<TIntegerValue>(n);
      return rcOk;
    }
    case b3kVersion: value = RealValue(version); return rcOk;
    case b3kReal:
      // A dependent default before the first setup: there is nothing yet.
      if (Param(id).Empty()) return rcBadParameter;
      value = Param(id).Ask();
      return rcOk;
    case b3kPSpice: return RefusePSpiceAsk("BSIM3ask");
    // The polarity flags can be set but not asked, so they end here too.
    default: return rcBadParameter;
  }
}

// --- instance

int32_t TBSIM3instance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  // The table covers the parameters that need no conversion; the switch below is reached only for
  // ids outside it.
  if (TGivenValue* held = FieldOfId(*this, kBSIM3HeldParams, id)) {
    held->Set(value);
    return rcOk;
  }
  switch (id) {
    case b3iOff: off = value->AsInteger(); return rcOk;
    case b3iNqsmod:
      nqsmod = value->AsInteger();
      nqsmodGiven = 1;
      return rcOk;
    case b3iIc: {
      // By count: vds, then vgs, then vbs.
      TGivenValue* const items[] = {&icVDS, &icVGS, &icVBS};
      // The count is checked before anything is stored, so a refused list leaves the old
      // conditions untouched. Two items set vds and vgs and leave vbs as it was.
      const int count = value->Count();
      if (count < 1 || count > 3) return rcBadParameter;
      for (int i = 0; i < count; ++i) {
        // An item without a value object is read as a real and wrapped, so that both kinds pass
        // through the same Set.
        if (TAbstractValue* item = value->GetValueItem(i)) items[i]->Set(item);
        else {
          TRealValue real(value->GetRealItem(i));
          items[i]->Set(&real);
        }
      }
      return rcOk;
    }
    case b3iNrg:
    case b3iNrb:
    case b3iM:
    case b3iN: WarnPSpice(B3Tables().InstanceKeyword(id), LineNumber); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TBSIM3instance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                 int32_t) {
  if (const TGivenValue* held = FieldOfId(*this, kBSIM3HeldParams, id)) {
    value = held->Ask();
    return rcOk;
  }
  auto real = [&](double x) {
    value = RealValue(x);
    return rcOk;
  };
  // Reads from the instance's own block in the current state vector, which starts at the
  // StateIndex given by Setup. Without a circuit or a state vector the answer is 0 and not an
  // error.
  auto state = [&](int32_t offset) {
    const double* s0 = circuit ? circuit->GetState(0) : nullptr;
    return real(s0 ? s0[StateIndex + offset] : 0.0);
  };
  switch (id) {
    case b3iOff: return real(off);
    case b3iNqsmod: value = std::make_unique<TIntegerValue>(nqsmod); return rcOk;
    case b3iGm: return real(gm);
    case b3iGds: return real(gds);
    case b3iGmbs: return real(gmbs);
    case b3iVdsat: return real(vdsat);
    case b3iVth: return real(vth);
    case b3iId:
      if (InJob(circuit, jtAC)) {
        SetPendingError("BSIM3ask", "Current and power not available for ac analysis");
        return rcCurrentNotInAC;
      }
      // The parameter id hides the member of the same name, so the drain current has to be reached
      // through this.
      return real(this->id);
    case b3iVbs: return state(b3sVbs);
    case b3iVgs: return state(b3sVgs);
    case b3iVds: return state(b3sVds);
    case b3iNrg:
    case b3iNrb:
    case b3iM:
    case b3iN: return RefusePSpiceAsk("BSIM3ask");
    default: return rcBadParameter;
  }
}

// --- setup

void B3ApplyDependentDefaults(TBSIM3model& m, TAbstractCircuit* circuit) {
  // The order of the steps is part of the result: dwc and dlc must be filled before the overlap
  // capacitances, and the caller must have set cox and the selectors before the call.
  const bool n = m.type == 1;
  auto fill = [&](int32_t id, double value) {
    if (!m.Given(id)) m.Param(id).Install(value);
  };
  if (!m.Given(b3Dsub)) m.Param(b3Dsub).CopyFrom(m.Param(b3Drout));
  fill(b3Vth0, n ? 0.7 : -0.7);
  fill(b3Uc, m.mobmod == 3 ? -0.0465 : -4.65e-11);
  fill(b3Uc1, m.mobmod == 3 ? -0.056 : -5.6e-11);
  fill(b3U0, n ? 0.067 : 0.025);
  // A given tnom is marked with the Celsius offset. Otherwise the circuit's nominal temperature is
  // used, or the reference temperature when there is no circuit.
  if (m.Given(b3Tnom)) m.Param(b3Tnom)->SetOffset(kCelsiusOffset);
  else m.Param(b3Tnom).Install(circuit ? circuit->GetNomTemp() : kReferenceTemp);
  fill(b3Dwc, m.P(b3Wint));
  fill(b3Dlc, m.P(b3Lint));
  // For tox = 1.5e-8 the logarithm is ln(27.67), about 3.32, which gives a cf of about 7.3e-11.
  fill(b3Cf, 2 * 3.453133e-11 / 3.141592654 * std::log(1 + 4e-7 / m.P(b3Tox)));
  // Both overlaps follow dlc only when it is given and positive. With cox = 2.302e-3, dlc = 5e-8
  // and cgdl = 0, cgdo is 1.151e-10; without dlc and with xj = 1.5e-7 it is 2.072e-10.
  const bool overlapFromDlc = m.Given(b3Dlc) && m.P(b3Dlc) > 0;
  const double fallback = 0.6 * m.P(b3Xj) * m.cox;
  fill(b3Cgdo, overlapFromDlc ? m.P(b3Dlc) * m.cox - m.P(b3Cgdl) : fallback);
  fill(b3Cgso, overlapFromDlc ? m.P(b3Dlc) * m.cox - m.P(b3Cgsl) : fallback);
  fill(b3Cgbo, 2 * m.P(b3Dwc) * m.cox);
  fill(b3Cjswg, m.P(b3Cjsw));
  fill(b3Pbswg, m.P(b3Pbsw));
  fill(b3Mjswg, m.P(b3Mjsw));
  fill(b3Noia, n ? 1e20 : 9.9e18);
  fill(b3Noib, n ? 5e4 : 2.4e3);
  fill(b3Noic, n ? -1.4e-12 : 1.4e-12);
}

TBSIM3info::TBSIM3info() {
  Name = "BSIM3";
  Description = "Berkeley Short Channel IGFET Model Version-3";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  const TB3Tables& t = B3Tables();
  InstanceParamCount = static_cast<int32_t>(t.InstanceRowCount);
  InstanceParams = t.InstanceRows;
  ModelParamCount = static_cast<int32_t>(t.ModelRowCount);
  ModelParams = t.ModelRows;
}

int32_t TBSIM3info::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                          TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    auto* model = static_cast<TBSIM3model*>(entry.get());
    if (!model) continue;
    // tox is in metres here, so cox is in F/m²: 1.5e-8 gives about 2.302e-3. It must be set before
    // the dependent defaults, which read it.
    model->cox = 3.453133e-11 / model->P(b3Tox);
    B3ApplyDependentDefaults(*model, circuit);
    const bool sheet = model->P(b3Rsh) > 0;
    for (const auto& item : *model->GetInstances()) {
      auto* m = static_cast<TBSIM3instance*>(item.get());
      if (!m) continue;
      // Each instance takes a run of b3sStateCount slots from the shared counter, so the blocks do
      // not overlap and the next device continues after the last one.
      m->SetStateIndex(stateCount);
      stateCount += b3sStateCount;
      // The instance's own selector wins; otherwise the model's value is copied again at each
      // setup.
      if (!m->nqsmodGiven) m->nqsmod = model->nqsmod;
      // A node made by an earlier setup is kept, so that a pole-zero setup
      // finds the rows the load stamps.
      if (int32_t code = SeriesInternalNode(circuit, m->drainPrimeNode, m->Drain(), sheet && m->nrd.Real() > 0,
                                            m->GetName(), "drain"))
        return code;
      if (int32_t code = SeriesInternalNode(circuit, m->sourcePrimeNode, m->Source(), sheet && m->nrs.Real() > 0,
                                            m->GetName(), "source"))
        return code;
      // Without the charge model the node number is 0, and the charge entries below then address
      // row or column 0. A charge node that already exists is reused.
      if (m->nqsmod == 0) {
        m->chargeNode = 0;
      } else if (m->chargeNode == 0) {
        TNode* node = nullptr;
        if (int32_t code = MakeVoltageNode(circuit, node, m->GetName(), "charge")) return code;
        m->chargeNode = node->Number;
      }
      const int32_t d = m->Drain(), g = m->Gate(), s = m->Source(), b = m->Bulk();
      const int32_t dp = m->drainPrimeNode, sp = m->sourcePrimeNode, q = m->chargeNode;
      // The position in this list is the index into Elements, so the pairs must stay in the order
      // of the b3e constants. Both directions of a coupling have their own entry, as with (d, dp)
      // and (dp, d). A list that is too short would still compile, and its missing pairs would
      // silently become (0, 0).
      const int32_t at[b3eElementCount][2] = {
          {d, d},  {g, g},  {s, s},   {b, b},  {dp, dp}, {sp, sp}, {d, dp}, {g, b},  {g, dp}, {g, sp}, {s, sp},
          {b, dp}, {b, sp}, {dp, sp}, {dp, d}, {b, g},   {dp, g},  {sp, g}, {sp, s}, {dp, b}, {sp, b}, {sp, dp},
          {q, q},  {q, dp}, {q, sp},  {q, g},  {q, b},   {dp, q},  {sp, q}, {g, q},  {b, q},
      };
      // The pointers are fetched once here and kept in the instance; a null one ends the setup as
      // out of memory.
      for (int32_t k = 0; k < b3eElementCount; ++k)
        if (!(m->Elements[k] = matrix->GetElement(at[k][0], at[k][1]))) return rcOutOfMemory;
    }
  }
  return rcOk;
}
