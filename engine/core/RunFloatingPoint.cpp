/*
 * Saves the caller's floating-point state on construction, loads the run's control words, and
 * restores the state on destruction.
 */
#include "RunFloatingPoint.h"

#include <xmmintrin.h>

uint16_t TRunFloatingPoint::GetX87ControlWord() {
  uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

void TRunFloatingPoint::SetX87ControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

uint32_t TRunFloatingPoint::GetMxcsr() { return _mm_getcsr(); }
void TRunFloatingPoint::SetMxcsr(uint32_t value) { _mm_setcsr(value); }

TRunFloatingPoint::TRunFloatingPoint() : SavedX87(GetX87ControlWord()), SavedMxcsr(GetMxcsr()) {
  // Taken before the flags are cleared, so that the destructor also brings back the exception
  // flags the caller had raised.
  std::fegetenv(&SavedEnvironment);
  std::feclearexcept(FE_ALL_EXCEPT);
  SetX87ControlWord(RunX87ControlWord);
  SetMxcsr(RunMxcsr);
}

TRunFloatingPoint::~TRunFloatingPoint() {
  std::fesetenv(&SavedEnvironment);
  SetX87ControlWord(SavedX87);
  SetMxcsr(SavedMxcsr);
}
