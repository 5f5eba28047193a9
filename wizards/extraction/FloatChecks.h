#pragma once
// The wizards' arithmetic never traps, so the faults the extractors must
// report are raised here by hand: a NaN would pass every strict comparison
// and let a scan end "completed" with a meaningless value.
#include <cmath>

#include "SysUtils.h"

class EMathError : public Exception {
  using Exception::Exception;
};
class EZeroDivide : public EMathError {
  using EMathError::EMathError;
};
class EInvalidOp : public EMathError {
  using EMathError::EMathError;
};
class EOverflow : public EMathError {
  using EMathError::EMathError;
};

[[noreturn]] void ThrowInvalidOp();
[[noreturn]] void ThrowOverflow();

// a / b; EZeroDivide for b = 0, EOverflow or EInvalidOp for a result that is
// not finite.
double CheckedDivide(double a, double b);
// Any computed value: EInvalidOp for NaN, EOverflow for infinity. Inline,
// as the ones below: the scans call them for every point of every trial.
inline double CheckedResult(double x) {
  if (std::isnan(x)) ThrowInvalidOp();
  if (std::isinf(x)) ThrowOverflow();
  return x;
}
// ln x; EInvalidOp for x <= 0 or NaN.
inline double CheckedLn(double x) {
  if (!(x > 0)) ThrowInvalidOp();
  return CheckedResult(std::log(x));
}
// log10 x; EInvalidOp for x <= 0 or NaN.
double CheckedLog10(double x);
// exp x; EOverflow when it exceeds the double range.
inline double CheckedExp(double x) { return CheckedResult(std::exp(x)); }
// sqrt x; EInvalidOp below 0.
double CheckedSqrt(double x);
// pow(x, y); EInvalidOp or EOverflow for a result that is not finite.
double CheckedPower(double x, double y);
