/*
 * Stores what an independent source was given and turns it into the numbers an analysis loads. The
 * set handlers keep copies of their own and raise given flags; UpdateTemperature later reads those
 * flags to fill in AC defaults and compute AcReal and AcImag, so it has to run again after an AC
 * value changes. LoadValue picks the DC value or the time function by the circuit's mode and
 * scales it, and AcceptTimePoint hands the same function on for its breakpoints.
 */
#include "SourceInstance.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>

#include "EngineHooks.h"
#include "ResultCodes.h"
#include "SourceRamp.h"
#include "TAbstractMessageSink.h"
#include "TValue.h"

namespace {

// An element of a set vector: a value vector holds values (expressions
// among them), a real vector plain numbers.
std::unique_ptr<TAbstractValue> Element(TAbstractValue* vector, int i) {
  // An expression item is cloned as it is, so it stays an expression and the instance owns its
  // copy; a plain number is wrapped in a new value.
  if (TAbstractValue* item = vector->GetValueItem(i)) return item->Clone();
  return devkit::RealValue(vector->GetRealItem(i));
}

std::string WithName(const char* format, const char* name) {
  // Text beyond 511 characters is cut off. The format may use at most one argument, a string.
  char text[512];
  std::snprintf(text, sizeof text, format, name ? name : "");
  return text;
}
}  // namespace

TSourceInstance::TSourceInstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TDeviceInstance(model, lineNumber),
      Dc(devkit::RealValue(0.0)),
      AcPhase(devkit::RealValue(0.0)),
      AcMagnitude(devkit::RealValue(0.0)),
      D1Magnitude(devkit::RealValue(0.0)),
      D2Magnitude(devkit::RealValue(0.0)),
      D1Phase(devkit::RealValue(0.0)),
      D2Phase(devkit::RealValue(0.0)) {}

namespace {
// The function rows' ids by function.
constexpr int32_t kFirstFunctionId = srcPulse;
// The table is needed because row ids and function kinds end in a different order: id 8 is srcPwl
// and gives index 3, sfPwl, whose own number is 5. Entries have to follow the order of
// TSourceFunctionParam.
constexpr int32_t kFunctionOfId[] = {sfPulse, sfSin, sfExp, sfPwl, sfSffm};
constexpr int32_t kLastFunctionId = kFirstFunctionId + static_cast<int32_t>(std::size(kFunctionOfId)) - 1;
}  // namespace

int32_t TSourceInstance::SetSourceParam(const TSourceIds& ids, int32_t id, TAbstractValue* value) {
  // Function rows are tested first, so an id from 5 to 9 never reaches the comparisons with ids.
  if (id >= kFirstFunctionId && id <= kLastFunctionId) return SetFunction(kFunctionOfId[id - kFirstFunctionId], value);
  if (id == ids.Dc) return SetDcValue(value);
  if (id == ids.AcVector) return SetAcVector(value);
  if (id == ids.AcMagnitude) return SetAcMagnitude(value);
  if (id == ids.AcPhase) return SetAcPhase(value);
  if (id == ids.Distortion1) return SetDistortion(1, value);
  if (id == ids.Distortion2) return SetDistortion(2, value);
  return rcBadParameter;
}

// On false the caller's value is left untouched. The id of any function row answers with the
// coefficients of the function now held, whichever kind that is.
bool TSourceInstance::AskSourceParam(const TSourceIds& ids, int32_t id, std::unique_ptr<TAbstractValue>& value) const {
  if (id == ids.Dc) AskDc(value);
  else if (id == ids.AcMagnitude) AskAcMagnitude(value);
  else if (id == ids.AcPhase) AskAcPhase(value);
  else if ((id >= kFirstFunctionId && id <= kLastFunctionId) || id == ids.Coefficients) AskCoefficients(value);
  else if (id == ids.FunctionType) AskFunctionType(value);
  else if (id == ids.Order) AskOrder(value);
  else if (id == ids.AcReal) AskAcReal(value);
  else if (id == ids.AcImag) AskAcImag(value);
  else return false;
  return true;
}

int32_t TSourceInstance::SetDcValue(TAbstractValue* value) {
  Dc = value->Clone();
  DcGiven = 255;
  return rcOk;
}

int32_t TSourceInstance::SetAcMagnitude(TAbstractValue* value) {
  AcMagnitude = value->Clone();
  AcMagnitudeGiven = AcGiven = 255;
  return rcOk;
}

int32_t TSourceInstance::SetAcPhase(TAbstractValue* value) {
  AcPhase = value->Clone();
  AcPhaseGiven = AcGiven = 255;
  return rcOk;
}

int32_t TSourceInstance::SetAcVector(TAbstractValue* value) {
  // An empty vector raises only AcGiven, which lets UpdateTemperature supply magnitude 1 and phase
  // 0. With {2, 90} both parts go through their own setters and raise their own flags; with {2}
  // the phase and its flag stay as they were.
  int count = value->Count();
  if (count > 2) return rcBadParameter;
  if (count == 2) SetAcPhase(Element(value, 1).get());
  if (count >= 1) SetAcMagnitude(Element(value, 0).get());
  AcGiven = 255;
  return rcOk;
}

int32_t TSourceInstance::SetFunction(int32_t type, TAbstractValue* value) {
  // Every function reads its first two coefficients.
  int count = value->Count();
  // A short vector is refused before anything changes, so the function held before stays in force;
  // an accepted one replaces it whole.
  if (count < 2) return rcBadParameter;
  Function.Type = type;
  Function.Coefficients.clear();
  for (int i = 0; i < count; ++i) Function.Coefficients.push_back(Element(value, i));
  FunctionGiven = CoeffsGiven = 255;
  return rcOk;
}

int32_t TSourceInstance::SetDistortion(int32_t which, TAbstractValue* value) {
  DistortionGiven = 255;
  (which == 1 ? D1Given : D2Given) = 255;
  std::unique_ptr<TAbstractValue>& magnitude = which == 1 ? D1Magnitude : D2Magnitude;
  std::unique_ptr<TAbstractValue>& phase = which == 1 ? D1Phase : D2Phase;
  int count = value->Count();
  if (count > 2) return rcBadParameter;
  // A missing magnitude counts as 1 and a missing phase as 0: {} gives 1 and 0, {0.5} gives 0.5
  // and 0.
  magnitude = count >= 1 ? Element(value, 0) : devkit::RealValue(1.0);
  phase = count == 2 ? Element(value, 1) : devkit::RealValue(0.0);
  return rcOk;
}

void TSourceInstance::AskCoefficients(std::unique_ptr<TAbstractValue>& value) const {
  auto vector = std::make_unique<TRealVectorValue>();
  // Each coefficient is evaluated here, so an expression comes back as its present number.
  for (int32_t k = 0; k < Function.Order(); ++k) vector->AppendReal(Function.Coefficient(k));
  value = std::move(vector);
}

void TSourceInstance::AskFunctionType(std::unique_ptr<TAbstractValue>& value) const {
  value = std::make_unique<TIntegerValue>(Function.Type);
}

void TSourceInstance::AskOrder(std::unique_ptr<TAbstractValue>& value) const {
  value = devkit::RealValue(Function.Order());
}
void TSourceInstance::AskAcReal(std::unique_ptr<TAbstractValue>& value) const { value = devkit::RealValue(AcReal); }
void TSourceInstance::AskAcImag(std::unique_ptr<TAbstractValue>& value) const { value = devkit::RealValue(AcImag); }

void TSourceInstance::UpdateTemperature(const char* withFunction, const char* withoutValue) {
  if (AcGiven && !AcMagnitudeGiven) AcMagnitude = devkit::RealValue(1.0);
  if (AcGiven && !AcPhaseGiven) AcPhase = devkit::RealValue(0.0);
  if (!DcGiven)
    EngineMessages().AddHostMessage(mkWarning, WithName(FunctionGiven ? withFunction : withoutValue, Name), -1);
  // The phase is held in degrees. Magnitude 2 at 90 degrees gives a real part of about 0 and an
  // imaginary part of 2.
  double radians = AcPhase->AsReal() * std::numbers::pi / 180.0;
  double magnitude = AcMagnitude->AsReal();
  AcReal = magnitude * std::cos(radians);
  AcImag = magnitude * std::sin(radians);
}

bool TSourceInstance::LoadsAcValue(TAbstractCircuit* circuit) const {
  // Only the small-signal preparation load of an AC analysis: its operating
  // point carries the same AC bit, and must solve with the DC values.
  const uint32_t mode = circuit->GetMode();
  return circuit->GetHasNodeExpressions() && AcGiven && (mode & MODEACOP) && (mode & MODEINITSMSIG);
}

// In a transient the function is used even if Dc is given; without a function
// EvaluateSourceFunction falls back to Dc. A value of 5 with a source factor of 0.5 and a ramp of
// 1 loads 2.5.
double TSourceInstance::LoadValue(TAbstractCircuit* circuit) const {
  // The transient operating point (0x20) takes the function at t = 0 even
  // when a DC value is given.
  double value = (circuit->GetMode() & (MODEDCOP | MODEDCTRANCURVE)) && DcGiven
                     ? Dc->AsReal()
                     : EvaluateSourceFunction(Function, Dc.get(), circuit);
  return value * circuit->GetSrcFact() * cm_analog_source_ramp();
}

int32_t TSourceInstance::AcceptTimePoint(TAbstractCircuit* circuit, bool everyPwlCorner) const {
  return SourceFunctionBreakpoints(Function, circuit, everyPwlCorner);
}
