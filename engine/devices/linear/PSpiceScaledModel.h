#pragma once
// The model of the PSpice capacitor and inductor: a multiplier, linear and
// quadratic temperature coefficients, and linear and quadratic coefficients
// of the device's own variable (voltage or current). The model's flag row
// sets nothing.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceKit.h"

// Model parameters by id, the same for both devices.
enum TPSpiceScaledParam : int32_t { psScale = 101, psTc1, psTc2, psCoefficient1, psCoefficient2, psModelFlag };

class TPSpiceScaledModel : public TDeviceModel {
public:
  explicit TPSpiceScaledModel(int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceScaledModel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  // The held value of a real parameter id, nullptr for any other id.
  devkit::TGivenValue* Param(int32_t id);
  double Value(int32_t id) const { return Values[id - psScale].Real(); }
  // The factor on the nominal value with the variable at x and the
  // temperature dt above the nominal one.
  double Factor(double x, double dt) const;

  devkit::TGivenValue Values[psModelFlag - psScale];  // by id - 101
};
