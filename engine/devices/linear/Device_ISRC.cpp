#include "Device_ISRC.h"

#include <cmath>

#include "ReactiveHelpers.h"
#include "Stamps.h"
#include "SymbolTable.h"
#include "TValue.h"
#include "ResultCodes.h"

using reactive::Difference;

namespace {
const char* const kTerminalNames[] = {"I+", "I-"};

const uint32_t kFunction = ptSet | ptVector;
const uint32_t kAskedInteger = ptInteger | ptAsk | ptUninteresting;

// "current" shares the id of "distof1" and only sets: setting it sets the f1
// distortion input, asking id 18 answers the current loaded last.
const TParameterDescriptor kISRCInstanceParams[] = {
    {"dc", 1, ptReal | ptAsk | ptSet | ptPrincipal, "DC value of source"},
    {"acmag", 2, ptReal | ptAsk | ptSet | ptPrincipal | ptAcOnly, "AC magnitude"},
    {"acphase", 3, ptReal | ptAsk | ptSet | ptUninteresting | ptAcOnly, "AC phase"},
    {"pulse", 5, kFunction, "Pulse description"},
    {"sine", 6, kFunction, "Sinusoidal source description"},
    {"sin", 6, kFunction, "Sinusoidal source description"},
    {"exp", 7, kFunction, "Exponential source description"},
    {"pwl", 8, kFunction, "Piecewise linear description"},
    {"sffm", 9, kFunction, "single freq. FM description"},
    {"neg_node", 10, kAskedInteger, "Negative node of source"},
    {"pos_node", 11, kAskedInteger, "Positive node of source"},
    {"acreal", 12, ptReal | ptAsk | ptUninteresting, "AC real part"},
    {"acimag", 13, ptReal | ptAsk | ptUninteresting, "AC imaginary part"},
    {"function", 14, kAskedInteger, "Function of the source"},
    {"order", 15, kAskedInteger, "Order of the source function"},
    {"coeffs", 16, ptReal | ptAsk | ptVector | ptUninteresting, "Coefficients of the source"},
    {"v", 20, ptReal | ptAsk, "Voltage across the supply"},
    {"p", 17, ptReal | ptAsk, "Power supplied by the source"},
    {"ac", 4, ptSet | ptVector, "AC magnitude,phase vector"},
    {"c", 1, ptReal | ptSet, "Current through current source"},
    {"distof1", 18, ptReal | ptSet | ptVector, "f1 input for distortion"},
    {"distof2", 19, ptReal | ptSet | ptVector, "f2 input for distortion"},
    {"current", 18, ptReal | ptSet, "Current in DC or Transient mode"},
};

const TSourceIds kISRCIds = {.Dc = 1, .AcVector = 4, .AcMagnitude = 2, .AcPhase = 3, .Distortion1 = 18,
                             .Distortion2 = 19, .Coefficients = 16, .FunctionType = 14, .Order = 15,
                             .AcReal = 12, .AcImag = 13};
}  // namespace

TISRCinstance::TISRCinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TSourceInstance(model, lineNumber), Current(std::make_unique<TRealValue>(0.0)) {}

int32_t TISRCinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  return SetSourceParam(kISRCIds, id, value);
}

int32_t TISRCinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                int32_t) {
  if (AskSourceParam(kISRCIds, id, value)) return rcOk;
  const double* rhs = circuit ? circuit->GetRhsOld() : nullptr;
  switch (id) {
    // Each node keyword answers its own terminal's equation.
    case 10: value = std::make_unique<TIntegerValue>(Node2); return rcOk;
    case 11: value = std::make_unique<TIntegerValue>(Node1); return rcOk;
    case 20: value = std::make_unique<TRealValue>(Difference(rhs, Node2, Node1)); return rcOk;
    case 17:
      if (reactive::InJob(circuit, jtAC)) {
        SetPendingError("ISRCask", "Current and power not available in ac analysis");
        return rcPowerNotInAC;
      }
      value = std::make_unique<TRealValue>(-Difference(rhs, Node2, Node1) * Dc->AsReal());
      return rcOk;
    case 18: value = Current->Clone(); return rcOk;
    default: return rcBadParameter;
  }
}

TISRCinfo::TISRCinfo() {
  Name = "Isource";
  Description = "Independent current source";
  SetTerminals(kTerminalNames);
  SetInstanceParams(kISRCInstanceParams);
  Flags = 1;
}

int32_t TISRCinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  return ForEachSource<TISRCinstance>(models, [](TISRCinstance* i) {
    i->UpdateTemperature("Source %s has no DC value, transient time 0 value used",
                         "Source %s has no value, DC 0 assumed");
    return rcOk;
  });
}

int32_t TISRCinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  double* rhs = circuit->GetRhs();
  double* irhs = circuit->GetIrhs();
  return ForEachSource<TISRCinstance>(models, [&](TISRCinstance* i) {
    // The current value is kept in place: a load allocates nothing.
    if (i->LoadsAcValue(circuit)) {
      LoadCurrentSource(rhs, i->GetNode1(), i->GetNode2(), i->GetAcReal());
      if (irhs) LoadCurrentSource(irhs, i->GetNode1(), i->GetNode2(), i->GetAcImag());
      i->Current->SetReal(std::hypot(i->GetAcReal(), i->GetAcImag()));
    } else {
      double value = i->LoadValue(circuit);
      LoadCurrentSource(rhs, i->GetNode1(), i->GetNode2(), value);
      i->Current->SetReal(value);
    }
    return rcOk;
  });
}

int32_t TISRCinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  double* rhs = circuit->GetRhs();
  double* irhs = circuit->GetIrhs();
  return ForEachSource<TISRCinstance>(models, [&](TISRCinstance* i) {
    LoadCurrentSource(rhs, i->GetNode1(), i->GetNode2(), i->GetAcReal());
    LoadCurrentSource(irhs, i->GetNode1(), i->GetNode2(), i->GetAcImag());
    return rcOk;
  });
}

int32_t TISRCinfo::Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachSource<TISRCinstance>(models, [&](TISRCinstance* i) { return i->AcceptTimePoint(circuit, true); });
}
