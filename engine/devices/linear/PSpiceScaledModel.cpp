#include "PSpiceScaledModel.h"

#include "ReactiveHelpers.h"
#include "ResultCodes.h"

using reactive::Read;
using reactive::Real;

TPSpiceScaledModel::TPSpiceScaledModel(int32_t lineNumber) : TDeviceModel(lineNumber) {
  for (auto& v : Values) v = Real(0.0);
  Values[kScale] = Real(1.0);
}

int32_t TPSpiceScaledModel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == 106) return rcOk;
  if (id < 101 || id > 105) return rcBadParameter;
  Values[id - 101] = value->Clone();
  Given[id - 101] = 255;
  return rcOk;
}

int32_t TPSpiceScaledModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (id < 101 || id > 105) return rcBadParameter;
  value = Values[id - 101]->Clone();
  return rcOk;
}

double TPSpiceScaledModel::Factor(double x, double dt) const {
  return (1.0 + Read(Values[kCoefficient1]) * x + Read(Values[kCoefficient2]) * x * x) * Read(Values[kScale]) *
         (1.0 + Read(Values[kTc1]) * dt + Read(Values[kTc2]) * dt * dt);
}
