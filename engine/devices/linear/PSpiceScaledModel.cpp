#include "PSpiceScaledModel.h"

#include "DeviceKit.h"

using devkit::Read;
using devkit::RealValue;

TPSpiceScaledModel::TPSpiceScaledModel(int32_t lineNumber) : TDeviceModel(lineNumber) {
  for (auto& v : Values) v = RealValue(0.0);
  Values[kScale] = RealValue(1.0);
}

int32_t TPSpiceScaledModel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == 106) return 0;
  if (id < 101 || id > 105) return 7;
  Values[id - 101] = value->Clone();
  Given[id - 101] = 255;
  return 0;
}

int32_t TPSpiceScaledModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (id < 101 || id > 105) return 7;
  value = Values[id - 101]->Clone();
  return 0;
}

double TPSpiceScaledModel::Factor(double x, double dt) const {
  return (1.0 + Read(Values[kCoefficient1]) * x + Read(Values[kCoefficient2]) * x * x) * Read(Values[kScale]) *
         (1.0 + Read(Values[kTc1]) * dt + Read(Values[kTc2]) * dt * dt);
}
