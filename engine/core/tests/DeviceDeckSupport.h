// What the device tests of several files share: the circuit modes of the
// operating-point passes, the simulator's type codes they look devices up by,
// and their checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Device.h"
#include "TAbstractCircuit.h"

inline constexpr uint32_t kOpJunction = MODEDCOP | MODEINITJCT;
inline constexpr uint32_t kOpFloat = MODEDCOP | MODEINITFLOAT;

// Places in the simulator's table of device types.
inline constexpr int32_t kBsim3 = 16, kResistor = 32;

inline void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << "expected " << expected;
}

// The model parameters' keywords in the type's table order.
inline std::vector<std::string> Keywords(const TDeviceInfo& info) {
  std::vector<std::string> keywords;
  TParameterDescriptor row;
  for (int32_t i = 0; i < info.GetModelParamCount(); ++i) {
    info.GetModelParam(i, row);
    keywords.emplace_back(row.Keyword);
  }
  return keywords;
}
