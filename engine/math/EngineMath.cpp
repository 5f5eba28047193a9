/*
 * Supplies the real functions that need more than a call to the C library: clamped rounding, an
 * error function approximation, and splitting or scaling by powers of two.
 */
#include "math/EngineMath.h"

#include <limits>

namespace EngineMath {

int32_t floor(double x) {
  // Out of range (and NaN) would be undefined in the conversion: clamp.
  if (!(x > -2147483649.0)) return x != x ? 0 : std::numeric_limits<int32_t>::min();
  if (!(x < 2147483648.0)) return std::numeric_limits<int32_t>::max();
  const double t = std::trunc(x);
  int32_t r = int32_t(t);
  // Truncation goes toward zero, so -2.5 gives -2 and steps down to -3. The limit check keeps
  // -2147483648.5 from wrapping.
  if (x - t < 0.0 && r > std::numeric_limits<int32_t>::min()) --r;
  return r;
}

double modf(double x, double& intPart) {
  intPart = std::trunc(x);
  return x - intPart;
}

double erfc(double x) {
  const double t = 1.0 / (1.0 + 0.3275911 * x);
  return std::exp(-x * x) * t *
         (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
}

int32_t BinaryExponent(double x) {
  double a = std::fabs(x);
  // Halving infinity would never end; NaN fails every comparison anyway.
  if (a == 0.0 || !std::isfinite(a)) return 0;
  int32_t e = 0;
  while (a > 2.0) {
    a *= 0.5;
    ++e;
  }
  while (a < 1.0) {
    a *= 2.0;
    --e;
  }
  return e;
}

double ScaleByPowerOfTwo(int32_t n, double x) {
  // Without this, a power that overflows to infinity would turn 0 into NaN.
  if (x == 0.0) return 0.0;
  double base = n < 0 ? 0.5 : 2.0;
  // Widened first, because the smallest int32_t has no 32-bit negation.
  int64_t k = n < 0 ? -int64_t(n) : int64_t(n);
  double p = 1.0;
  while (k != 0) {
    if (k & 1) p *= base;
    base *= base;
    k >>= 1;
  }
  return x * p;
}

}  // namespace EngineMath
