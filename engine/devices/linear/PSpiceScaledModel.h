#pragma once
// The model of the PSpice capacitor and inductor: a multiplier, linear and
// quadratic temperature coefficients, and linear and quadratic coefficients
// of the device's own variable (voltage or current), ids 101 to 105 in that
// order. The model's flag row, 106, sets nothing.
#include <cstdint>
#include <memory>

#include "Device.h"

class TPSpiceScaledModel : public TDeviceModel {
public:
  enum : int32_t { kScale, kTc1, kTc2, kCoefficient1, kCoefficient2, kValueCount };

  explicit TPSpiceScaledModel(int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceScaledModel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  // The factor on the nominal value with the variable at x and the
  // temperature dt above the nominal one.
  double Factor(double x, double dt) const;

  // By id - 101.
  std::unique_ptr<TAbstractValue> Values[kValueCount];
  uint8_t Given[kValueCount] = {};
};
