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

const TParameterDescriptor kAddedModelParams[] = {
    {"cn", pbjtCn, kQuasiRow, "quasi-saturation temperature coefficient for hole mobility"},
    {"d", pbjtD, kQuasiRow, "quasi-saturation temperature coefficient for scattering-limited hole carrier velocity"},
    {"gamma", pbjtGamma, kQuasiRow, "epitaxial region doping factor"},
    {"qco", pbjtQco, kQuasiRow, "epitaxial region charge factor"},
    {"quasimod", pbjtQuasimod, kQuasiRow, "quasi-saturation model flag for temperature dependence"},
    {"rco", pbjtRco, kQuasiRow, "epitaxial region resistance"},
    {"vg", pbjtVg, kQuasiRow, "quasi-saturation extrapolated bandgap voltage at 0\xB0K"},
    {"vo", pbjtVo, kQuasiRow, "carrier mobility knee voltage"},
};
static_assert(std::size(kAddedModelParams) == kPSpiceBJTaddedCount);

// By slot: qco, cn, d, gamma, quasimod, rco, vg, vo.
const double kAddedDefaults[kPSpiceBJTaddedCount] = {0, 2.42, 0.87, 1e-11, 0, 0, 1.206, 10};

// The transistor's rows, then the added ones.
const std::vector<TParameterDescriptor>& ModelTable() {
  static const std::vector<TParameterDescriptor> table = [] {
    const TBJTtables& bjt = BJTtables();
    std::vector<TParameterDescriptor> rows(bjt.ModelParams, bjt.ModelParams + bjt.ModelParamCount);
    rows.insert(rows.end(), std::begin(kAddedModelParams), std::end(kAddedModelParams));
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
  TComplex GetComplex() const override { return TComplex(Value, 0.0); }

private:
  double Value;
};
}  // namespace

// --- model

TPSpiceBJTmodel::TPSpiceBJTmodel(int32_t lineNumber) : TBJTmodel(lineNumber) {
  // "fc" is copied to the inner transistor as held; no pass installs 0.5 here.
  Param(bjtFc)->Install(0.0);
  for (int32_t i = 0; i < kPSpiceBJTaddedCount; ++i) QuasiValues[i].Install(kAddedDefaults[i]);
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
    // A variable the setup did not make is left alone.
    StoreQuasiVariable(circuit, names.Gamma, gamma, false);
    StoreQuasiVariable(circuit, names.Rco, rco, false);
    StoreQuasiVariable(circuit, names.Vo, vo, false);
    return rcOk;
  });
}
