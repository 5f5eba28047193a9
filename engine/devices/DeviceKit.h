#pragma once
// What every device shares: the physical constants, the parameter value
// with its given flag, the refusals of the asks, the charge integration of
// a junction, the walk over a type's instances, and the mode tests and
// solution readings of the loads and asks.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>

#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TAbstractJob.h"
#include "TValue.h"
#include "math/TruncationError.h"
#include "runtime/EngineRunState.h"

namespace devkit {

constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kCharge = 1.6021918e-19;
constexpr double kKoverQ = kBoltzmann / kCharge;
constexpr double kCelsiusOffset = 273.15;
constexpr double kReferenceTemp = 300.15;

// A parameter held as an owned value object, with the flag that tells a
// given value from a default that a pass installs again each time. A plain
// real default (what most parameters of most instances hold) is kept as a
// number and becomes an object only when one is asked for: a circuit of
// thousands of resistors and capacitors then holds no object for their
// unset geometry and temperature. A plain number from a card is kept as a
// number too. The number and the object share a word, the flags the next:
// 16 bytes a parameter, some tens of them in every instance.
struct TGivenValue {
  explicit TGivenValue(double initial = 0.0) : Plain(initial) {}
  TGivenValue(TGivenValue&& other) noexcept { MoveFrom(other); }
  TGivenValue& operator=(TGivenValue&& other) noexcept {
    if (this != &other) {
      Release();
      MoveFrom(other);
    }
    return *this;
  }
  TGivenValue(const TGivenValue&) = delete;
  TGivenValue& operator=(const TGivenValue&) = delete;
  ~TGivenValue() { Release(); }

  double Real() const { return HoldsObject ? Held->AsReal() : Emptied ? 0.0 : Plain; }
  // The kind of what is held, without making an object of a plain default.
  int32_t Kind() const { return HoldsObject ? Held->GetKind() : vkReal; }
  // Whether nothing is held (Clear).
  bool Empty() const { return !HoldsObject && Emptied; }
  // A card's value: the caller keeps its own.
  void Set(const TAbstractValue* value, double offset = 0.0) {
    if (offset == 0.0 && IsPlainReal(value)) {
      Install(const_cast<TAbstractValue*>(value)->AsReal());
      Given = 1;
      return;
    }
    Take(value->Clone());
    if (offset != 0.0) Held->SetOffset(offset);
    Given = 1;
  }
  // A value object of its own, the given flag left as it is.
  void Take(std::unique_ptr<TAbstractValue> value) {
    Release();
    Emptied = !value;
    if (value) Hold(value.release());
    else Plain = 0.0;
  }
  // What another holds, copied (the given flag left as it is).
  void CopyFrom(const TGivenValue& other) {
    if (other.HoldsObject || other.Emptied) Take(other.HoldsObject ? other.Held->Clone() : nullptr);
    else Install(other.Plain);
  }
  // Holds nothing: the value then reads as 0 and Empty answers true.
  void Clear() { Take(nullptr); }
  // A default or a clamp: the given flag is left as it is.
  void Install(double value) {
    Release();
    Emptied = false;
    Plain = value;
  }
  // A computed real replaced in place, so that a load that recomputes it
  // allocates nothing.
  void Store(double value) {
    if (HoldsObject && Held->GetKind() == vkReal && !Held->GetOffsetActive()) Held->SetReal(value);
    else Install(value);
  }
  // A copy; a plain default answers a new object and stays a number. None
  // after Clear.
  std::unique_ptr<TAbstractValue> Ask() const {
    if (HoldsObject) return Held->Clone();
    return Emptied ? nullptr : std::make_unique<TRealValue>(Plain);
  }
  // Temperatures are answered as they were entered.
  std::unique_ptr<TAbstractValue> AskWithoutOffset() const {
    auto copy = Ask();
    copy->ClearOffset();
    return copy;
  }
  // A computed value that counts as given from now on.
  void Give(double value) {
    Install(value);
    Given = 1;
  }
  // The held value object itself, for its kind and its reading; a plain
  // default becomes one here. None after Clear.
  TAbstractValue* Object() const {
    if (!HoldsObject && !Emptied) Hold(new TRealValue(Plain));
    return HoldsObject ? Held : nullptr;
  }
  TAbstractValue* operator->() const { return Object(); }

private:
  // A number alone: no offset, no expression, nothing a clone would keep
  // beside its value.
  static bool IsPlainReal(const TAbstractValue* value) {
    return typeid(*value) == typeid(TRealValue) && !value->GetOffsetActive();
  }
  // Const: a plain default becomes its object when asked for one.
  void Hold(TAbstractValue* value) const {
    Held = value;
    HoldsObject = true;
  }
  void Release() {
    if (HoldsObject) delete Held;
    HoldsObject = false;
    Plain = 0.0;
  }
  // What other holds moves here; other keeps its number, or reads 0.
  void MoveFrom(TGivenValue& other) {
    Given = other.Given;
    Emptied = other.Emptied;
    HoldsObject = other.HoldsObject;
    if (HoldsObject) Held = other.Held;
    else Plain = other.Plain;
    if (other.HoldsObject) other.Plain = 0.0;
    other.HoldsObject = false;
  }

  union {
    mutable TAbstractValue* Held;  // owned, while HoldsObject
    double Plain;
  };

public:
  uint8_t Given = 0;

private:
  bool Emptied = false;
  mutable bool HoldsObject = false;
};
static_assert(sizeof(TGivenValue) == 16, "a held parameter is two words");

// A parameter a class holds as a member, by id: one table per class in
// place of a switch case each.
template <class Owner>
struct TFieldRow {
  int32_t Id;
  TGivenValue Owner::*Field;
};

// The member that holds the id, nullptr when no row has it.
template <class Owner, std::size_t N>
TGivenValue* FieldOfId(Owner& owner, const TFieldRow<Owner> (&rows)[N], int32_t id) {
  for (const TFieldRow<Owner>& row : rows)
    if (row.Id == id) return &(owner.*row.Field);
  return nullptr;
}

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
  const TTruncationErrorContext truncation(circuit);
  return ForEachInstance<Instance>(models, [&](TAbstractDeviceModel*, Instance* instance) {
    for (int32_t offset : offsets) truncation.Step(instance->GetStateIndex() + offset, timeStep);
    return rcOk;
  });
}

// std::fmax and std::fmin as the library answers them (the other operand
// when one is NaN, the first of two equal ones), but inline: the library's
// are calls, and the loads take them at every iteration.
inline double Fmax(double a, double b) { return a >= b || b != b ? a : b; }
inline double Fmin(double a, double b) { return a <= b || b != b ? a : b; }

inline double Read(const std::unique_ptr<TAbstractValue>& value) { return value ? value->AsReal() : 0.0; }

// Replaces a computed real in place, so that a load that recomputes it
// allocates nothing.
inline void StoreReal(std::unique_ptr<TAbstractValue>& value, double x) {
  if (value && value->GetKind() == vkReal && !value->GetOffsetActive()) value->SetReal(x);
  else value = RealValue(x);
}

// A message about a computed or defaulted value: no line number.
// Severity ErrWarning or ErrPanic.
void ReportDeviceMessage(int severity, const std::string& text);
// A refusal that ends setup: the front end's fatal report, or straight to
// the messages as a fatal error outside a run.
void ReportSetupError(int32_t lineNumber, const std::string& text);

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

// The sensitivity rows of the linear elements.
enum TSensitivityParam : int32_t { sensReal = 201, sensImag, sensMag, sensPh, sensCplx, sensDc };
inline bool IsSensitivityRow(int32_t id) { return id >= sensReal && id <= sensDc; }

// Sensitivity asks answer only with a sensitivity record, which only the
// sensitivity analysis makes.
inline int32_t AskSensitivity(TAbstractCircuit* circuit) {
  return circuit && circuit->GetSensitivityInfo() ? rcBadParameter : rcOk;
}

}  // namespace devkit
