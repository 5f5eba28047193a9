#pragma once
// Small pieces the device routines share: walking a type's instances, the
// engine's warnings about defaulted values, and the mode tests and solution
// readings of their loads and asks.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "EngineHooks.h"
#include "TAbstractCircuit.h"
#include "TAbstractJob.h"
#include "TValue.h"
#include "math/TruncationError.h"
#include "ResultCodes.h"

namespace reactive {

// Every instance of every model of the type, in list order; stops at the
// first nonzero code.
template <class Instance, class F>
int32_t ForEachInstance(TAbstractDeviceModelList* models, F f) {
  if (!models) return rcOk;
  for (const auto& model : *models) {
    if (!model) continue;
    for (const auto& instance : *model->GetInstances())
      if (instance)
        if (int32_t code = f(model.get(), static_cast<Instance*>(instance.get()))) return code;
  }
  return rcOk;
}

// The truncation-error step over the charges (or fluxes) every instance
// holds at these offsets of its state run.
template <class Instance>
int32_t TruncateStates(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep,
                       std::initializer_list<int32_t> offsets) {
  return ForEachInstance<Instance>(models, [&](TAbstractDeviceModel*, Instance* instance) {
    for (int32_t offset : offsets) TruncationErrorStep(instance->GetStateIndex() + offset, circuit, timeStep);
    return rcOk;
  });
}

inline std::unique_ptr<TAbstractValue> Real(double value) { return std::make_unique<TRealValue>(value); }

inline double Read(const std::unique_ptr<TAbstractValue>& value) { return value ? value->AsReal() : 0.0; }

// Replaces a computed real in place, so that a load that recomputes it
// allocates nothing.
inline void StoreReal(std::unique_ptr<TAbstractValue>& value, double x) {
  if (value && value->GetKind() == vkReal && !value->GetOffsetActive())
    value->SetReal(x);
  else
    value = Real(x);
}

// A message about a computed or defaulted value: no line number.
// Severity 1 is a warning, 4 an error.
inline void ReportDeviceMessage(int severity, const std::string& text) {
  EngineMessages().AddHostMessage(severity == 1 ? 3 : 1, text, -1);
}

inline const char* NameOf(const TAbstractDeviceInstance* instance) {
  return instance->GetName() ? instance->GetName() : "";
}

inline bool InJob(TAbstractCircuit* circuit, int32_t type) {
  TAbstractJob* job = circuit ? circuit->GetCurrentJob() : nullptr;
  return job && job->GetTypeIndex() == type;
}

// A solution entry, 0 without the vector.
inline double At(const double* v, int32_t n) { return v ? v[n] : 0.0; }

// The previous solution's (real or imaginary) difference of two equations.
inline double Difference(const double* v, int32_t a, int32_t b) { return v ? v[a] - v[b] : 0.0; }

// The initial condition is the voltage (or current) of the first transient
// load with uic, and of the junction-initialising DC load.
inline bool UsesInitialCondition(uint32_t mode) {
  return ((mode & MODEDC) && (mode & MODEINITJCT)) || ((mode & MODEUIC) && (mode & MODEINITTRAN));
}

// The sensitivity rows of the linear elements, ids 201 to 206.
inline bool IsSensitivityRow(int32_t id) { return id >= 201 && id <= 206; }

// Sensitivity asks answer only with a sensitivity record, which only the
// sensitivity analysis makes.
inline int32_t AskSensitivity(TAbstractCircuit* circuit) {
  return circuit && circuit->GetSensitivityInfo() ? rcBadParameter : rcOk;
}

}  // namespace reactive
