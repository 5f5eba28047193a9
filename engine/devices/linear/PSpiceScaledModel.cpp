/*
 * Keeps the model's coefficients in one array indexed by id and combines them into a single
 * multiplier for the device.
 */
#include "PSpiceScaledModel.h"

using namespace devkit;
#include "ResultCodes.h"

TPSpiceScaledModel::TPSpiceScaledModel(int32_t lineNumber) : TDeviceModel(lineNumber) { Param(psScale)->Install(1.0); }

TGivenValue* TPSpiceScaledModel::Param(int32_t id) {
  return id >= psScale && id < psModelFlag ? &Values[id - psScale] : nullptr;
}

int32_t TPSpiceScaledModel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == psModelFlag) return rcOk;
  return SetHeldParam(Param(id), value);
}

int32_t TPSpiceScaledModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskHeldParam(Param(id), value);
}

// With scale 2, first coefficient 0.1, x = 3, tc1 = 0.01, dt = 10 and the rest 0, the factor is
// 1.3·2·1.1 = 2.86.
double TPSpiceScaledModel::Factor(double x, double dt) const {
  return (1.0 + Value(psCoefficient1) * x + Value(psCoefficient2) * x * x) * Value(psScale) *
         (1.0 + Value(psTc1) * dt + Value(psTc2) * dt * dt);
}
