#include "DevicePSpice_BJT.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "ResultCodes.h"
#include "TAbstractSimulation.h"
#include "TAbstractVariable.h"

using namespace devkit;

namespace {
constexpr uint32_t kQuasiRow = ptReal | ptAsk | ptUninteresting;

const TParameterDescriptor kPSpiceBJTAddedModelParams[] = {
    {"cn", pbjtCn, kQuasiRow, "quasi-saturation temperature coefficient for hole mobility"},
    {"d", pbjtD, kQuasiRow, "quasi-saturation temperature coefficient for scattering-limited hole carrier velocity"},
    {"gamma", pbjtGamma, kQuasiRow, "epitaxial region doping factor"},
    {"qco", pbjtQco, kQuasiRow, "epitaxial region charge factor"},
    {"quasimod", pbjtQuasimod, kQuasiRow, "quasi-saturation model flag for temperature dependence"},
    {"rco", pbjtRco, kQuasiRow, "epitaxial region resistance"},
    {"vg", pbjtVg, kQuasiRow, "quasi-saturation extrapolated bandgap voltage at 0\xB0K"},
    {"vo", pbjtVo, kQuasiRow, "carrier mobility knee voltage"},
};
static_assert(std::size(kPSpiceBJTAddedModelParams) == kPSpiceBJTaddedCount);

// By slot: qco, cn, d, gamma, quasimod, rco, vg, vo.
const double kPSpiceBJTAddedDefaults[kPSpiceBJTaddedCount] = {0, 2.42, 0.87, 1e-11, 0, 0, 1.206, 10};

// The transistor's rows, then the added ones.
const std::vector<TParameterDescriptor>& ModelTable() {
  static const std::vector<TParameterDescriptor> table = [] {
    const TBJTtables& bjt = BJTtables();
    std::vector<TParameterDescriptor> rows(bjt.ModelParams, bjt.ModelParams + bjt.ModelParamCount);
    rows.insert(rows.end(), std::begin(kPSpiceBJTAddedModelParams), std::end(kPSpiceBJTAddedModelParams));
    return rows;
  }();
  return table;
}

// A variable the setup adds: a real that keeps its object when it changes.
class TQuasiVariable : public TAbstractVariable {
public:
  TQuasiVariable(std::string name, double value) : TAbstractVariable(vaReal, std::move(name)), Value(value) {}
  const char* ClassName() const override { return "TRealVariable"; }
  double GetReal() const override { return Value; }
  void SetReal(double value) override { Value = value; }
  TComplex GetComplex() const override { return TComplex{Value, 0.0}; }

private:
  double Value;
};
}  // namespace

// --- model

TPSpiceBJTmodel::TPSpiceBJTmodel(int32_t lineNumber) : TBJTmodel(lineNumber) {
  // "fc" is copied to the inner transistor as held; no pass installs 0.5 here.
  Param(bjtFc)->Install(0.0);
  for (int32_t i = 0; i < kPSpiceBJTaddedCount; ++i) QuasiValues[i].Install(kPSpiceBJTAddedDefaults[i]);
}

TGivenValue* TPSpiceBJTmodel::QuasiParam(int32_t id) {
  if (id == pbjtQco) return &QuasiValues[0];
  if (id < pbjtCn || id > pbjtVo) return nullptr;
  return &QuasiValues[id - pbjtCn + 1];
}

int32_t TPSpiceBJTmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  int32_t code = TBJTmodel::SetModelParam(id, value);
  if (code != rcBadParameter) return code;
  return SetHeldParam(QuasiParam(id), value);
}

int32_t TPSpiceBJTmodel::AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  int32_t code = TBJTmodel::AskModelParam(circuit, id, value);
  if (code != rcBadParameter) return code;
  return AskHeldParam(QuasiParam(id), value);
}

// --- instance

namespace {
// The rows of the inner elements the asks read.
constexpr int32_t kResistorConductance = 4;  // a resistor's "conductance"

// An inner element's real answer; 0 for an element the setup did not make.
double InnerReal(TAbstractCircuit* circuit, TAbstractDeviceInstance* element, int32_t id) {
  std::unique_ptr<TAbstractValue> value;
  if (!element || circuit->AskInstanceParam(element, id, value, 0) != rcOk) return 0.0;
  return Read(value);
}
}  // namespace

int32_t TPspiceBJTinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                     int32_t select) {
  const bool own = id == biArea || id == biOff || id == biIcvbe || id == biIcvce || id == biTemp ||
                   (id >= biColNode && id <= biSubstNode) || (id >= biSensReal && id <= biSensDc);
  // Without an inner circuit there is no operating point to read: the
  // transistor's ask without a circuit answers zeros.
  TAbstractDeviceInstance* transistor = Inner.Transistor;
  if (own || !transistor || !circuit) return TBJTinstance::AskParam(own ? circuit : nullptr, id, value, select);
  switch (id) {
    case biGx:
      // The base resistance is a resistor of its own.
      if (!Inner.BaseResistor) break;
      value = RealValue(InnerReal(circuit, Inner.BaseResistor, kResistorConductance));
      return rcOk;
    case biCollectorConduct:
      // With the epitaxial region the collector resistance lies outside it.
      if (!static_cast<TPSpiceBJTmodel*>(GetModel())->QuasiSaturation()) break;
      value = RealValue(InnerReal(circuit, Inner.CollectorResistor, kResistorConductance));
      return rcOk;
    case biIc:
    case biIb:
    case biP: return AskTerminalCurrent(circuit, id, value);
    default: break;
  }
  return circuit->AskInstanceParam(transistor, id, value, select);
}

// The current of the epitaxial charges, in the device's polarity; it flows
// only in a transient.
double TPspiceBJTinstance::EpitaxialChargeCurrent(TAbstractCircuit* circuit) const {
  const double* s0 = circuit->GetState(0);
  if (!Epitaxy.Active || !s0 || !InJob(circuit, jtTransient) || (circuit->GetMode() & MODETRANOP)) return 0.0;
  return s0[StateIndex + epiIqo] + s0[StateIndex + epiIqw];
}

// The epitaxial charges take their current from the inner base and give it
// to the collector: the terminals carry the transistor's currents corrected
// by it. The power is the transistor's plus what the collector and base
// paths dissipate.
int32_t TPspiceBJTinstance::AskTerminalCurrent(TAbstractCircuit* circuit, int32_t id,
                                               std::unique_ptr<TAbstractValue>& value) {
  TAbstractDeviceInstance* transistor = Inner.Transistor;
  std::unique_ptr<TAbstractValue> p, ic, ib;
  // The transistor refuses these in the AC analysis, with its message.
  if (id == biP)
    if (int32_t code = circuit->AskInstanceParam(transistor, biP, p, 0)) return code;
  if (int32_t code = circuit->AskInstanceParam(transistor, biIc, ic, 0)) return code;
  if (int32_t code = circuit->AskInstanceParam(transistor, biIb, ib, 0)) return code;
  // The transistor answers its currents in its own polarity, as an NPN's.
  const double charge = static_cast<TBJTmodel*>(GetModel())->type * EpitaxialChargeCurrent(circuit);
  const double icInner = Read(ic), ibInner = Read(ib);
  const double icOuter = icInner - charge, ibOuter = ibInner + charge;
  if (id != biP) {
    value = RealValue(id == biIc ? icOuter : ibOuter);
    return rcOk;
  }
  const double* v = circuit->GetRhsOld();
  value = RealValue(Read(p) + icOuter * At(v, colNode()) - icInner * At(v, transistor->GetNode1()) +
                    ibOuter * At(v, baseNode()) - ibInner * At(v, transistor->GetNode2()));
  return rcOk;
}

// --- variables

TQuasiVariableNames::TQuasiVariableNames(int32_t n) {
  const std::string number = std::to_string(n);
  auto named = [&](const char* base) {
    std::string name(base);
    name += '_';
    name += number;
    return name;
  };
  Vt = named("Vt");
  Gamma = named("Gamma");
  Rco = named("RCO");
  Vo = named("VO");
  Qco = named("QCO");
}

bool StoreQuasiVariable(TAbstractCircuit* circuit, const std::string& name, double value, bool add) {
  TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr;
  TAbstractVariableList* list = simulation ? simulation->GetVariables() : nullptr;
  if (!list) return false;
  for (int i = 0; i < list->Count(); ++i) {
    TAbstractVariable* variable = list->Get(i);
    if (!variable || !CiEqual(variable->NameText(), name)) continue;
    if (variable->GetKind() == vaReal) variable->SetReal(value);
    else list->Put(i, std::make_unique<TQuasiVariable>(name, value));
    return true;
  }
  if (add) list->Add(std::make_unique<TQuasiVariable>(name, value));
  return add;
}

// --- descriptor

TPSpiceBJTinfo::TPSpiceBJTinfo() {
  Name = "PSpice BJT";
  Description = "PSpice Bipolar Junction Transistor";
  const TBJTtables& bjt = BJTtables();
  TerminalNames = bjt.TerminalNames;
  TerminalCount = TerminalNameCount = bjt.TerminalCount;
  InstanceParams = bjt.InstanceParams;
  InstanceParamCount = bjt.InstanceParamCount;
  const std::vector<TParameterDescriptor>& table = ModelTable();
  ModelParams = table.data();
  ModelParamCount = static_cast<int32_t>(table.size());
  Flags = dfStandardDevice;
}

int32_t TPSpiceBJTinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  int32_t n = 0;
  return ForEachInstance<TPspiceBJTinstance>(models, [&](TAbstractDeviceModel* entry, TPspiceBJTinstance* q) {
    auto* model = static_cast<TPSpiceBJTmodel*>(entry);
    const TQuasiVariableNames names(n++);
    if (!q->temp.Given) q->temp.Install(circuit->GetTemp());
    if (model->QuasiValue(pbjtQuasimod) != 1.0) return rcOk;
    const double t = q->temp.Real(), tnom = model->Value(bjtTnom);
    const double ratio = t / tnom, cn = model->QuasiValue(pbjtCn);
    const double gamma = model->QuasiValue(pbjtGamma) * std::pow(ratio, 3) *
                         std::exp((1.0 / t - 1.0 / tnom) * (-model->QuasiValue(pbjtVg) * kCharge / kBoltzmann));
    const double rco = model->QuasiValue(pbjtRco) * std::pow(ratio, cn);
    const double vo = model->QuasiValue(pbjtVo) * std::pow(ratio, cn - model->QuasiValue(pbjtD));
    q->Epitaxy.Gamma = gamma;
    q->Epitaxy.Rco = rco;
    q->Epitaxy.Vo = vo;
    // A variable the setup did not make is left alone.
    StoreQuasiVariable(circuit, names.Gamma, gamma, false);
    StoreQuasiVariable(circuit, names.Rco, rco, false);
    StoreQuasiVariable(circuit, names.Vo, vo, false);
    return rcOk;
  });
}
