#pragma once
// What every semiconductor device shares: the physical constants, the
// parameter value with its given flag, the refusals of the asks, and the
// charge integration of a junction.
#include <cstdint>
#include <memory>

#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TValue.h"
#include "ResultCodes.h"

namespace devkit {

constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kCharge = 1.6021918e-19;
constexpr double kKoverQ = kBoltzmann / kCharge;
constexpr double kCelsiusOffset = 273.15;
constexpr double kReferenceTemp = 300.15;

// A parameter held as an owned value object, with the flag that tells a
// given value from a default that a pass installs again each time.
struct TGivenValue {
  std::unique_ptr<TAbstractValue> Value;
  uint8_t Given = 0;

  explicit TGivenValue(double initial = 0.0) : Value(std::make_unique<TRealValue>(initial)) {}
  double Real() const { return Value ? Value->AsReal() : 0.0; }
  // A card's value: the caller keeps its own.
  void Set(const TAbstractValue* value, double offset = 0.0) {
    Value = value->Clone();
    if (offset != 0.0) Value->SetOffset(offset);
    Given = 1;
  }
  // A default or a clamp: the given flag is left as it is.
  void Install(double value) { Value = std::make_unique<TRealValue>(value); }
  std::unique_ptr<TAbstractValue> Ask() const { return Value->Clone(); }
  // Temperatures are answered as they were entered.
  std::unique_ptr<TAbstractValue> AskWithoutOffset() const {
    auto copy = Value->Clone();
    copy->ClearOffset();
    return copy;
  }
};

// The set and the ask of a parameter held by id: param is what the id
// holds, nullptr for an id that holds none (answered 7). A temperature is
// set with its offset and may be answered without it, as it was entered.
inline int32_t SetHeldParam(TGivenValue* param, const TAbstractValue* value, double offset = 0.0) {
  if (!param) return rcBadParameter;
  param->Set(value, offset);
  return rcOk;
}
inline int32_t AskHeldParam(const TGivenValue* param, std::unique_ptr<TAbstractValue>& value,
                            bool withoutOffset = false) {
  if (!param) return rcBadParameter;
  value = withoutOffset ? param->AskWithoutOffset() : param->Ask();
  return rcOk;
}

inline std::unique_ptr<TAbstractValue> RealValue(double x) { return std::make_unique<TRealValue>(x); }

inline int32_t RefuseAcAsk(const char* routine) {
  SetPendingError(routine, "Current and power not available for ac analysis");
  return rcPowerNotInAC;
}
inline int32_t RefusePSpiceAsk(const char* routine) {
  SetPendingError(routine, "PSpice parameter not supported.");
  return rcCurrentNotInAC;
}

// Integrates the charge held at q (its current goes to q + 1). The first
// transient step starts the history at the present charge and current.
inline int32_t IntegrateCharge(TAbstractCircuit* circuit, int32_t q, double capacitance, double& geq, double& ceq) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  if (mode & MODEINITTRAN) s1[q] = s0[q];
  if (int32_t code = circuit->Integrate(geq, ceq, q, capacitance)) return code;
  if (mode & MODEINITTRAN) s1[q + 1] = s0[q + 1];
  return rcOk;
}

// Counts a device that has not converged and names it in the report.
inline void MarkNonConvergence(TAbstractCircuit* circuit, TAbstractDeviceInstance* instance) {
  circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
  circuit->SetTroubleInstance(instance);
}

}  // namespace devkit
