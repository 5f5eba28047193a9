#pragma once
// The floating-point environment of a run: every exception masked, double
// precision, round to nearest, in the C environment and in both x87 and SSE
// control words. The caller's full state comes back when the guard ends, on
// every path out of the run.
#include <cfenv>
#include <cstdint>

class TRunFloatingPoint {
public:
  static constexpr uint16_t RunX87ControlWord = 0x127F;
  static constexpr uint32_t RunMxcsr = 0x1F80;
  TRunFloatingPoint();
  ~TRunFloatingPoint();
  TRunFloatingPoint(const TRunFloatingPoint&) = delete;
  TRunFloatingPoint& operator=(const TRunFloatingPoint&) = delete;

  static uint16_t GetX87ControlWord();
  static void SetX87ControlWord(uint16_t word);
  static uint32_t GetMxcsr();
  static void SetMxcsr(uint32_t value);

private:
  std::fenv_t SavedEnvironment;
  uint16_t SavedX87;
  uint32_t SavedMxcsr;
};
