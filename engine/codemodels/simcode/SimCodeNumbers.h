#pragma once
// How the simulated device's messages print a number.
#include <string>

#include "runtime/NumberFormat.h"

namespace simcode_text {
inline std::string Number(double value) {
  std::string text;
  PrintNumber(text, false, value);
  return text;
}
}  // namespace simcode_text
