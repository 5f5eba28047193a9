#include "FloatChecks.h"

#include <cmath>

double CheckedResult(double x) {
  if (std::isnan(x)) throw EInvalidOp("Invalid floating point operation");
  if (std::isinf(x)) throw EOverflow("Floating point overflow");
  return x;
}

double CheckedDivide(double a, double b) {
  if (b == 0) throw EZeroDivide("Floating point division by zero");
  return CheckedResult(a / b);
}

double CheckedLn(double x) {
  if (!(x > 0)) throw EInvalidOp("Invalid floating point operation");
  return CheckedResult(std::log(x));
}

double CheckedLog10(double x) {
  if (!(x > 0)) throw EInvalidOp("Invalid floating point operation");
  return CheckedResult(std::log10(x));
}

double CheckedExp(double x) { return CheckedResult(std::exp(x)); }

double CheckedSqrt(double x) {
  if (!(x >= 0)) throw EInvalidOp("Invalid floating point operation");
  return std::sqrt(x);
}

double CheckedPower(double x, double y) { return CheckedResult(std::pow(x, y)); }
