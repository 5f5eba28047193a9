/*
 * Drives a fixed, time-dependent or AC current into two nodes by adding to the right-hand side.
 * Parameters pass through the shared source code, steered by a table of ids, and what that code
 * does not answer is handled here. Temperature settles missing values before the loads. Load asks
 * the instance whether the AC phasor or the time value applies and records the result in Current,
 * which a later query reads back; AcLoad stamps the phasor and leaves Current alone.
 */
#include "Device_ISRC.h"

#include <cmath>

#include "DeviceKit.h"
#include "ResultCodes.h"
#include "Stamps.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

using devkit::Difference;

namespace {
const char* const kISRCTerminalNames[] = {"I+", "I-"};

const uint32_t kISRCFunction = ptSet | ptVector;
const uint32_t kISRCAskedInteger = ptInteger | ptAsk | ptUninteresting;

// "current" shares the id of "distof1" and only sets: setting it sets the f1
// distortion input, asking the id answers the current loaded last.
enum TISRCparam : int32_t {
  // The waveform keywords use src ids that are not part of this enum but share the tables and
  // switches with it, so a new number here must not collide with one of them.
  isrcDc = 1,
  isrcAcMag,
  isrcAcPhase,
  isrcAc,
  isrcNegNode = 10,
  isrcPosNode,
  isrcAcReal,
  isrcAcImag,
  isrcFunction,
  isrcOrder,
  isrcCoeffs,
  isrcP,
  isrcDistof1,
  isrcDistof2,
  isrcV
};

// Several keywords can share an id: "sine" and "sin" are the same function, and "c" is a second,
// set-only name for "dc".
const TParameterDescriptor kISRCInstanceParams[] = {
    {"dc", isrcDc, ptReal | ptAsk | ptSet | ptPrincipal, "DC value of source"},
    {"acmag", isrcAcMag, ptReal | ptAsk | ptSet | ptPrincipal | ptAcOnly, "AC magnitude"},
    {"acphase", isrcAcPhase, ptReal | ptAsk | ptSet | ptUninteresting | ptAcOnly, "AC phase"},
    {"pulse", srcPulse, kISRCFunction, "Pulse description"},
    {"sine", srcSine, kISRCFunction, "Sinusoidal source description"},
    {"sin", srcSine, kISRCFunction, "Sinusoidal source description"},
    {"exp", srcExp, kISRCFunction, "Exponential source description"},
    {"pwl", srcPwl, kISRCFunction, "Piecewise linear description"},
    {"sffm", srcSffm, kISRCFunction, "single freq. FM description"},
    {"neg_node", isrcNegNode, kISRCAskedInteger, "Negative node of source"},
    {"pos_node", isrcPosNode, kISRCAskedInteger, "Positive node of source"},
    {"acreal", isrcAcReal, ptReal | ptAsk | ptUninteresting, "AC real part"},
    {"acimag", isrcAcImag, ptReal | ptAsk | ptUninteresting, "AC imaginary part"},
    {"function", isrcFunction, kISRCAskedInteger, "Function of the source"},
    {"order", isrcOrder, kISRCAskedInteger, "Order of the source function"},
    {"coeffs", isrcCoeffs, ptReal | ptAsk | ptVector | ptUninteresting, "Coefficients of the source"},
    {"v", isrcV, ptReal | ptAsk, "Voltage across the supply"},
    {"p", isrcP, ptReal | ptAsk, "Power supplied by the source"},
    {"ac", isrcAc, ptSet | ptVector, "AC magnitude,phase vector"},
    {"c", isrcDc, ptReal | ptSet, "Current through current source"},
    {"distof1", isrcDistof1, ptReal | ptSet | ptVector, "f1 input for distortion"},
    {"distof2", isrcDistof2, ptReal | ptSet | ptVector, "f2 input for distortion"},
    {"current", isrcDistof1, ptReal | ptSet, "Current in DC or Transient mode"},
};

// The shared source routines know the common parameters by these fields, so SetSourceParam and
// AskSourceParam work with this device's own numbering.
const TSourceIds kISRCIds = {.Dc = isrcDc,
                             .AcVector = isrcAc,
                             .AcMagnitude = isrcAcMag,
                             .AcPhase = isrcAcPhase,
                             .Distortion1 = isrcDistof1,
                             .Distortion2 = isrcDistof2,
                             .Coefficients = isrcCoeffs,
                             .FunctionType = isrcFunction,
                             .Order = isrcOrder,
                             .AcReal = isrcAcReal,
                             .AcImag = isrcAcImag};
}  // namespace

// Current exists from the start, holding 0, so a query before the first load has an answer and
// Load can write into it without a test.
TISRCinstance::TISRCinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TSourceInstance(model, lineNumber), Current(std::make_unique<TRealValue>(0.0)) {}

int32_t TISRCinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  return SetSourceParam(kISRCIds, id, value);
}

int32_t TISRCinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                int32_t) {
  // The shared parameters are answered first; the switch below sees just the ids that routine
  // leaves alone.
  if (AskSourceParam(kISRCIds, id, value)) return rcOk;
  const double* rhs = circuit ? circuit->GetRhsOld() : nullptr;
  switch (id) {
    // Each node keyword answers its own terminal's equation.
    case isrcNegNode: value = std::make_unique<TIntegerValue>(Node2); return rcOk;
    case isrcPosNode: value = std::make_unique<TIntegerValue>(Node1); return rcOk;
    // Measured from I- to I+, against the terminal order: with I+ at 0 V and I- at 5 V the answer
    // is 5.
    case isrcV: value = std::make_unique<TRealValue>(Difference(rhs, Node2, Node1)); return rcOk;
    case isrcP:
      // The refusal needs both parts: the pending error carries the text, the return code tells
      // the caller that no value was produced.
      if (devkit::InJob(circuit, jtAC)) {
        SetPendingError("ISRCask", "Current and power not available in ac analysis");
        return rcPowerNotInAC;
      }
      value = std::make_unique<TRealValue>(-Difference(rhs, Node2, Node1) * Dc->AsReal());
      return rcOk;
    // The caller gets a copy, because the next load overwrites Current in place.
    case isrcDistof1: value = Current->Clone(); return rcOk;
    default: return rcBadParameter;
  }
}

TISRCinfo::TISRCinfo() {
  Name = "Isource";
  Description = "Independent current source";
  SetTerminals(kISRCTerminalNames);
  SetInstanceParams(kISRCInstanceParams);
  Flags = dfStandardDevice;
}

int32_t TISRCinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  return ForEachSource<TISRCinstance>(models, [](TISRCinstance* i) {
    // Both texts are formats with one %s for the source's name: one for a source that falls back
    // on its time function, one for a source with no value at all.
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
      // I+ is passed first, then I-, which fixes the direction: the current is taken out of the I+
      // node and delivered to the I- node.
      LoadCurrentSource(rhs, i->GetNode1(), i->GetNode2(), i->GetAcReal());
      // A load outside AC may have no imaginary vector, hence the test; AcLoad uses both vectors
      // without one.
      if (irhs) LoadCurrentSource(irhs, i->GetNode1(), i->GetNode2(), i->GetAcImag());
      // Current holds a single real number, so a phasor is kept as its magnitude: 3+4j is stored
      // as 5.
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
    // The real and imaginary parts go to separate vectors with the same node order, so the phasor
    // keeps the direction used in Load.
    LoadCurrentSource(rhs, i->GetNode1(), i->GetNode2(), i->GetAcReal());
    LoadCurrentSource(irhs, i->GetNode1(), i->GetNode2(), i->GetAcImag());
    return rcOk;
  });
}

// Each source is told of the accepted time point, through a method it inherits from the shared
// source class.
int32_t TISRCinfo::Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachSource<TISRCinstance>(models, [&](TISRCinstance* i) { return i->AcceptTimePoint(circuit, true); });
}
