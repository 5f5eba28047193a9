/*
 * Models a two-terminal switch as a conductance chosen from a control value. Setup installs the
 * model defaults, then gives each instance its matrix entries and one state slot, so it must run
 * before any load. Load passes state -1, which lets the SPICE form decide and store open or
 * closed; AcLoad, PzLoad and Noise go through PresentConductance, which passes the stored state
 * and so does not change it. The PSpice form ignores the state and works out a resistance from the
 * control value.
 */
#include "Switch.h"

#include <cmath>

#include "EngineHooks.h"
#include "MessageKinds.h"
#include "NoiseSources.h"
#include "ResultCodes.h"
#include "TAbstractMessageSink.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

using namespace devkit;

namespace {
const char* const kZeroRon = "Warning: Switch on resistance (RON) is zero. RON value set to one.";
const char* const kZeroRoff = "Warning: Switch off resistance (ROFF) is zero. ROFF value set to 1E+12.";
const char* const kAcRefusal = "Current and power not available in ac analysis";

template <class F>
int32_t ForEachSwitch(TAbstractDeviceModelList* models, F f) {
  // The cast is unchecked, so the list may hold only models derived from TSwitchModel.
  return ForEachInstance<TSwitchInstance>(models, [&](TAbstractDeviceModel* model, TSwitchInstance* sw) {
    return f(static_cast<TSwitchModel*>(model), sw);
  });
}

// A resistance of exactly zero takes its replacement with the warning; the
// conductance follows the value kept.
void SetResistance(TGivenValue& resistance, double& conductance, TAbstractValue* value, double replacement,
                   const char* warning, int32_t line) {
  // Replacing zero keeps the division below finite: a RON of 0 becomes 1 with conductance 1, and a
  // ROFF of 0 becomes 1e12 with conductance 1e-12.
  if (value->AsReal() == 0.0) {
    EngineMessages().AddHostMessage(mkWarning, warning, line);
    resistance.Give(replacement);
  } else {
    resistance.Set(value);
  }
  conductance = 1.0 / resistance.Real();
}

// The SPICE form's state by the mode: the initial state at the first
// iterations, the band test on the present point's state while iterating
// (a flip keeps the iteration going), and on the previous point's state at
// a new time point.
double SwitchState(const TSpiceSwitchModel& model, TAbstractCircuit* circuit, double x, TSwitchInstance* sw) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0);
  const int32_t q = sw->GetStateIndex();
  const double high = model.Threshold.Real() + model.Hysteresis.Real();
  const double low = model.Threshold.Real() - model.Hysteresis.Real();
  // Both comparisons are strict, so a control value on an edge or inside the band keeps the old
  // state. With threshold 2 and hysteresis 0.5 the switch closes above 2.5, opens below 1.5 and
  // stays as it was at 2.2.
  auto banded = [&](double old) { return x > high ? 1.0 : x < low ? 0.0 : old; };
  if (mode & (MODEINITFIX | MODEINITJCT)) return s0[q] = sw->InitiallyClosed ? 1.0 : 0.0;
  // The small-signal load reuses the state the operating point settled on, without a new band
  // test.
  if (mode & MODEINITSMSIG) return s0[q];
  if (mode & MODEINITFLOAT) {
    // The old state is read before it is overwritten, as the comparison after the test needs it to
    // notice a flip.
    const double old = s0[q];
    s0[q] = banded(old);
    if (s0[q] != old) MarkNonConvergence(circuit, sw);
    return s0[q];
  }
  // Starts from the last accepted point rather than from state 0, so a trial state left there
  // cannot steer the new point; the result is stored in state 0 for the iterations that follow.
  if (mode & (MODEINITTRAN | MODEINITPRED)) return s0[q] = banded(circuit->GetState(1)[q]) != 0.0 ? 1.0 : 0.0;
  return 0.0;
}
}  // namespace

// --- models

int32_t TSwitchModel::SetModelParam(int32_t id, TAbstractValue* value) {
  switch (id) {
    // Accepted without effect.
    case swModelFlag: return rcOk;
    case swRon: SetResistance(Ron, OnConductance, value, 1.0, kZeroRon, LineNumber); return rcOk;
    case swRoff: SetResistance(Roff, OffConductance, value, 1e12, kZeroRoff, LineNumber); return rcOk;
    default: return SetHeldParam(Param(id), value);
  }
}

int32_t TSwitchModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case swRon: value = Ron.Ask(); return rcOk;
    case swRoff: value = Roff.Ask(); return rcOk;
    // The two conductances can be asked for but have no case in SetModelParam; they follow from
    // the resistances.
    case swGon: value = RealValue(OnConductance); return rcOk;
    case swGoff: value = RealValue(OffConductance); return rcOk;
    default: return AskHeldParam(Param(id), value);
  }
}

// Fills in resistance and conductance together so that they agree; a resistance that was given is
// left alone. A gmin of 1e-12 makes Roff 1e12, and gmin must not be zero for Roff to be finite.
void TSwitchModel::InstallDefaults(double gmin) {
  if (!Ron.Given) {
    OnConductance = 1.0;
    Ron.Install(1.0);
  }
  if (!Roff.Given) {
    OffConductance = gmin;
    Roff.Install(1.0 / gmin);
  }
}

int32_t TSpiceSwitchModel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id != swHysteresis) return TSwitchModel::SetModelParam(id, value);
  // The magnitude keeps the lower band edge from rising above the upper one: -0.5 is stored as
  // 0.5.
  Hysteresis.Give(std::fabs(value->AsReal()));
  return rcOk;
}

TGivenValue* TSpiceSwitchModel::Param(int32_t id) {
  return id == swThreshold ? &Threshold : id == swHysteresis ? &Hysteresis : nullptr;
}

TGivenValue* TPSpiceSwitchModel::Param(int32_t id) {
  return id == swOnValue ? &OnValue : id == swOffValue ? &OffValue : nullptr;
}

// --- instances

int32_t TSwitchInstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (!value) return rcBadParameter;
  // An id of 0 means that this control kind has no such row, so it is ruled out before the
  // comparison.
  if (Ids.Control && id == Ids.Control) {
    ControlName = value->AsUid();
    return rcOk;
  }
  if (!KeepsState || (id != Ids.On && id != Ids.Off)) return rcBadParameter;
  // Only a nonzero value acts: "on" with 0 leaves the state alone rather than opening the switch,
  // and of several nonzero settings the last one counts.
  if (value->AsInteger()) InitiallyClosed = id == Ids.On;
  return rcOk;
}

int32_t TSwitchInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                  int32_t) {
  const int32_t nodes[] = {Node1, Node2, Node3, Node4};
  const int32_t nodeIds[] = {Ids.PosNode, Ids.NegNode, Ids.ContPosNode, Ids.ContNegNode};
  for (int i = 0; i < 4; ++i)
    if (nodeIds[i] && id == nodeIds[i]) {
      value = std::make_unique<TIntegerValue>(nodes[i]);
      return rcOk;
    }
  if (Ids.Control && id == Ids.Control) {
    value = std::make_unique<TUidValue>(ControlName);
    return rcOk;
  }
  if (id != Ids.Current && id != Ids.Power) return rcBadParameter;
  // Current and power share the refusal text but return different codes.
  if (InJob(circuit, jtAC)) {
    SetPendingError(Ids.AskRoutine, kAcRefusal);
    return id == Ids.Current ? rcCurrentNotInAC : rcPowerNotInAC;
  }
  const double v = Difference(circuit ? circuit->GetRhsOld() : nullptr, Node1, Node2);
  // Uses the conductance kept by the last Load, which AcLoad does not update. With 2 V across 0.5
  // S the current is 1 and the power 2.
  value = RealValue(id == Ids.Current ? v * Conductance : v * v * Conductance);
  return rcOk;
}

// --- the shared descriptor

TSwitchInfo::TSwitchInfo(const char* name, const char* description) {
  Name = name;
  Description = description;
}

int32_t TSwitchInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                           TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  // Defaults go in before the walk over the instances, so that later loads find valid conductances
  // in every model.
  for (const auto& model : *models)
    if (model) static_cast<TSwitchModel*>(model.get())->InstallDefaults(circuit->GetGmin());
  return ForEachSwitch(models, [&](TSwitchModel*, TSwitchInstance* sw) {
    if (int32_t code = sw->SetupControl(circuit)) return code;
    if (!sw->Stamp.Fetch(matrix, sw->GetNode1(), sw->GetNode2())) return rcOutOfMemory;
    // Each switch takes a slot, whichever form it has, because PresentConductance reads one for
    // both. A stateCount of 7 gives this switch slot 7 and leaves 8 for the next.
    sw->SetStateIndex(stateCount++);
    return rcOk;
  });
}

int32_t TSwitchInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachSwitch(models, [&](TSwitchModel* model, TSwitchInstance* sw) {
    // The state -1 asks a stateful form to decide from the control value of the previous iterate,
    // and to store the result.
    sw->Conductance = SwitchConductance(model, circuit, sw->ControlValue(circuit->GetRhsOld()), -1.0, sw);
    sw->Stamp.Load(sw->Conductance);
    return rcOk;
  });
}

double TSwitchInfo::PresentConductance(TAbstractDeviceModel* model, TAbstractCircuit* circuit, TSwitchInstance* sw) {
  // The SPICE form stores 0 or 1, so the value passed on is never the -1 that would start a new
  // decision.
  const double state = std::trunc(circuit->GetState(0)[sw->GetStateIndex()]);
  return SwitchConductance(model, circuit, sw->ControlValue(circuit->GetRhsOld()), state, sw);
}

int32_t TSwitchInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachSwitch(models, [&](TSwitchModel* model, TSwitchInstance* sw) {
    sw->Stamp.Load(PresentConductance(model, circuit, sw));
    return rcOk;
  });
}

int32_t TSwitchInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex&) {
  // The conductance does not depend on the complex frequency, so the AC stamp serves here too.
  return AcLoad(models, circuit);
}

int32_t TSwitchInfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                           TNoiseData* data, double& density) {
  static const char* const kNames[] = {"i"};
  static const TNoiseSources kSources{kNames, false};
  return DeviceNoise<TAbstractDeviceModel, TSwitchInstance>(
      mode, operation, models, circuit, data, density, kSources,
      [&](TAbstractDeviceModel* model, TSwitchInstance* sw, TNoiseDensities& noise) {
        // The one source is the thermal noise of the present conductance between the two switch
        // nodes.
        noise.Source(0, circuit, NoiseThermal, sw->GetNode1(), sw->GetNode2(), PresentConductance(model, circuit, sw));
      },
      [](TSwitchInstance* sw) { return sw->NoiseHistory; });
}

// --- the two forms' conductances

double SpiceSwitchConductance(const TSpiceSwitchModel& model, TAbstractCircuit* circuit, double x, double state,
                              TSwitchInstance* instance) {
  // This is the only path that changes the stored state; any other value selects a conductance
  // directly.
  if (state == -1.0) state = SwitchState(model, circuit, x, instance);
  return state != 0.0 ? model.OnConductance : model.OffConductance;
}

double PSpiceSwitchResistance(const TPSpiceSwitchModel& model, double x) {
  const double a = model.OnValue.Real(), b = model.OffValue.Real();
  const double ron = model.Ron.Real(), roff = model.Roff.Real();
  // The side of the band that reaches each resistance.
  const bool onAbove = a > b;
  // If both control values are equal, one of these two returns is taken for every ordinary x, so
  // the width d below is never a zero divisor.
  if (onAbove ? x >= a : x <= a) return ron;
  if (onAbove ? x <= b : x >= b) return roff;
  // Works in logarithms, so both resistances must be positive. The midpoint of the band gives
  // their geometric mean: 1 and 1e6 give 1000.
  const double lm = std::log(std::sqrt(ron * roff)), lr = std::log(ron / roff);
  const double d = std::fabs(a - b), o = x - (a + b) / 2;
  const double sign = onAbove ? 1.0 : -1.0;
  // At the edge of the band o is d/2 in size, and the cubic term amounts to 3/4 - 1/4 = 1/2 of lr,
  // which lands exactly on ron or roff. The slope there is zero, so the curve joins the flat parts
  // without a kink. The sign turns the curve over when the on value is the lower one.
  return std::exp(lm + sign * (3 * lr * o / (2 * d) - 2 * lr * o * o * o / (d * d * d)));
}
