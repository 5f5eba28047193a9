/*
 * Couples pairs of inductors through a coefficient. Setup turns the two stored names into inductor
 * pointers, computes the mutual inductance and fetches the two matrix elements where one
 * inductor's branch row meets the other's branch column. AcLoad and PzLoad then recompute the
 * mutual inductance from the inductors' present values and subtract its term from both elements,
 * passing over couplings that are not bound. Setup therefore has to run before either load, and
 * after both inductors have their branch numbers.
 */
#include "Device_MUT.h"

#include <cmath>
#include <string>

#include "DeviceKit.h"
#include "EngineReferences.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractSimulator.h"
#include "TFrontEndOps.h"

using namespace devkit;

namespace {
const uint32_t kMUTSens = ptReal | ptAsk | ptUninteresting;

const TParameterDescriptor kMUTInstanceParams[] = {
    {"k", mutCoefficient, ptReal | ptAsk | ptSet | ptPrincipal | ptAc, "Mutual inductance"},
    {"coefficient", mutCoefficient, ptReal | ptAsk | ptSet | ptRedundant, ""},
    {"inductor1", mutInductor1, ptInstance | ptAsk | ptSet, "First coupled inductor"},
    {"inductor2", mutInductor2, ptInstance | ptAsk | ptSet, "Second coupled inductor"},
    {"sens_coeff", mutSensCoeff, ptFlag | ptSet, "flag to request sensitivity WRT coupling factor"},
    {"sens_dc", mutSensDc, kMUTSens, "dc sensitivity "},
    {"sens_real", mutSensReal, kMUTSens, "real part of ac sensitivity"},
    {"sens_imag", mutSensImag, kMUTSens, "dc sensitivity and imag part of ac sensitivty"},
    {"sens_mag", mutSensMag, kMUTSens, "sensitivity of AC magnitude"},
    {"sens_ph", mutSensPh, kMUTSens, "sensitivity of AC phase"},
    {"sens_cplx", mutSensCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"},
};

// The named inductor among the "Inductor" instances, then the "PSpice
// Inductor" ones; 0, 3 or 4 (not found) or another lookup code.
int32_t FindInductor(TAbstractCircuit* circuit, const char* name, TINDinstance*& found) {
  found = nullptr;
  TAbstractSimulator* simulator = CurrentSimulator();
  // Stays the answer when neither kind is a registered device type.
  int32_t code = 3;
  // The order settles a name present in both kinds: the plain "Inductor" wins. The simulator
  // pointer is used unchecked because Setup gets here only after an availability test that fails
  // without a simulator.
  for (const char* kind : {"Inductor", "PSpice Inductor"}) {
    int32_t type = simulator->FindDeviceType(kind);
    if (type < 0) continue;
    TAbstractDeviceInstance* instance = nullptr;
    code = circuit->FindInstance(type, instance, nullptr, nullptr, name);
    if (code == 0) {
      found = static_cast<TINDinstance*>(instance);
      return rcOk;
    }
    // Only a not-found answer moves on to the next kind; another failure ends the search at once.
    if (code != rcNoSuchDeviceType && code != rcNoSuchModel) return code;
  }
  return code;
}
}  // namespace

double TMUTinstance::UpdateMutualInductance() {
  // Needs both inductor pointers set. With a coefficient of 0.5 and inductances of 4 mH and 1 mH,
  // the root is 2 mH and the result 1 mH.
  MutualInductance =
      Coefficient.Real() * std::sqrt(Inductor1->Inductance.Real() * Inductor2->Inductance.Real());
  return MutualInductance;
}

int32_t TMUTinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  switch (id) {
    case mutCoefficient: Coefficient.Set(value); return rcOk;
    // Only the name changes here; the inductor pointer the loads use follows at the next Setup.
    case mutInductor1: Inductor1Name = value->AsUid(); return rcOk;
    case mutInductor2: Inductor2Name = value->AsUid(); return rcOk;
    case mutSensCoeff: SenParamNumber = value->AsInteger(); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TMUTinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  switch (id) {
    case mutCoefficient: value = Coefficient.Ask(); return rcOk;
    case mutInductor1:
    case mutInductor2:
      value = std::make_unique<TUidValue>(id == mutInductor1 ? Inductor1Name : Inductor2Name);
      return rcOk;
    case mutSensReal:
    case mutSensImag:
    case mutSensMag:
    case mutSensPh:
    case mutSensCplx:
    case mutSensDc: return AskSensitivity(circuit);
    default: return rcBadParameter;
  }
}

TMUTinfo::TMUTinfo() {
  Name = "mutual";
  Description = "Mutual inductors";
  SetInstanceParams(kMUTInstanceParams);
}

int32_t TMUTinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                        TAbstractCircuit* circuit) {
  TAbstractSimulator* simulator = CurrentSimulator();
  auto available = [&](const char* kind) {
    // Without a simulator the type is -1, so the test below stops before the pointer is used.
    int32_t type = simulator ? simulator->FindDeviceType(kind) : -1;
    return type >= 0 && simulator->GetDeviceInfo(type)->IsAvailable();
  };
  if (!available("Inductor") && !available("PSpice Inductor")) {
    ReportDeviceMessage(ErrPanic, "mutual inductor, but inductors not available!");
    return rcInternalFailure;
  }
  return ForEachInstance<TMUTinstance>(models, [&](TAbstractDeviceModel*, TMUTinstance* k) {
    TINDinstance* inductors[2] = {};
    const char* names[2] = {k->Inductor1Name, k->Inductor2Name};
    // Both sides are looked up even when the first is missing, so one pass warns about both bad
    // names.
    for (int side = 0; side < 2; ++side) {
      int32_t code = FindInductor(circuit, names[side], inductors[side]);
      if (code == rcNoSuchDeviceType || code == rcNoSuchModel)
        ReportDeviceMessage(ErrWarning, std::string(NameOf(k)) + ": coupling to non-existant inductor " +
                                            (names[side] ? names[side] : "") + ".");
      else if (code) return code;
    }
    k->Inductor1 = inductors[0];
    k->Inductor2 = inductors[1];
    // Cleared before the early return, so that a repeated Setup which no longer finds an inductor
    // leaves the coupling unbound rather than stamping through old elements.
    k->Element12 = k->Element21 = nullptr;
    if (!k->Inductor1 || !k->Inductor2) return rcOk;  // stays out of every load
    k->UpdateMutualInductance();
    k->Element12 = matrix->GetElement(k->Inductor1->Branch, k->Inductor2->Branch);
    k->Element21 = matrix->GetElement(k->Inductor2->Branch, k->Inductor1->Branch);
    return k->Element12 && k->Element21 ? rcOk : rcOutOfMemory;
  });
}

int32_t TMUTinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double omega = circuit->GetOmega();
  return ForEachInstance<TMUTinstance>(models, [&](TAbstractDeviceModel*, TMUTinstance* k) {
    if (!k->IsBound()) return rcOk;
    const double m = k->UpdateMutualInductance();
    // The term is -jωM, hence only the imaginary parts: 1 mH at 1000 rad/s takes 1 from each.
    // Subtracting, not assigning, lets several couplings of one pair add up.
    k->Element12->Imag -= omega * m;
    k->Element21->Imag -= omega * m;
    return rcOk;
  });
}

int32_t TMUTinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex& s) {
  return ForEachInstance<TMUTinstance>(models, [&](TAbstractDeviceModel*, TMUTinstance* k) {
    if (!k->IsBound()) return rcOk;
    const double m = k->UpdateMutualInductance();
    for (TMatrixElement* e : {k->Element12, k->Element21}) {
      // The same term for a general s: with M = 0.5 and s = -2 + 3j, the real part gains 1 and the
      // imaginary part loses 1.5. A purely imaginary s gives what AcLoad stamps.
      e->Real -= m * s.Real;
      e->Imag -= m * s.Imag;
    }
    return rcOk;
  });
}
