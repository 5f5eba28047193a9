/*
 * Raises the math faults by hand and holds the checked operations that are not inline.
 */
#include "FloatChecks.h"

#include <cmath>

void ThrowInvalidOp() { throw EInvalidOp("Invalid floating point operation"); }
void ThrowOverflow() { throw EOverflow("Floating point overflow"); }

double CheckedDivide(double a, double b) {
  if (b == 0) throw EZeroDivide("Floating point division by zero");
  return CheckedResult(a / b);
}

double CheckedLog10(double x) {
  if (!(x > 0)) throw EInvalidOp("Invalid floating point operation");
  return CheckedResult(std::log10(x));
}

double CheckedSqrt(double x) {
  // Written as a negation so that NaN, which fails every comparison, is refused along with
  // negative values.
  if (!(x >= 0)) throw EInvalidOp("Invalid floating point operation");
  return std::sqrt(x);
}

double CheckedPower(double x, double y) { return CheckedResult(std::pow(x, y)); }
