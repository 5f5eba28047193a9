#pragma once
// Real functions under the names the device models use, and the special
// functions of the engine. Kept in a namespace so that they never collide
// with the C library's functions of the same names.
#include <bit>
#include <cmath>
#include <cstdint>

namespace EngineMath {

inline double fabs(double x) { return std::fabs(x); }
inline int32_t iabs(int32_t x) { return x < 0 ? -x : x; }
inline double acos(double x) { return std::acos(x); }
inline double acosh(double x) { return std::acosh(x); }
inline double asin(double x) { return std::asin(x); }
inline double asinh(double x) { return std::asinh(x); }
inline double atan(double x) { return std::atan(x); }
inline double atan2(double y, double x) { return std::atan2(y, x); }
inline double atanh(double x) { return std::atanh(x); }
inline double ceil(double x) { return std::ceil(x); }
inline double cos(double x) { return std::cos(x); }
inline double cosh(double x) { return std::cosh(x); }
inline double exp(double x) { return std::exp(x); }
inline double log(double x) { return std::log(x); }
inline double log10(double x) { return std::log10(x); }
inline double pow(double x, double y) { return std::pow(x, y); }
inline double sin(double x) { return std::sin(x); }
inline double sinh(double x) { return std::sinh(x); }
inline double sqrt(double x) { return std::sqrt(x); }
inline double tan(double x) { return std::tan(x); }
inline double tanh(double x) { return std::tanh(x); }

inline double ToDouble(uint64_t bits) { return std::bit_cast<double>(bits); }

// The larger integer; b when equal.
inline int32_t imax(int32_t a, int32_t b) { return a > b ? a : b; }
// a when equal, or when a NaN makes the comparison fail.
inline double fmax(double a, double b) { return b > a ? b : a; }
inline double fmin(double a, double b) { return b >= a ? a : b; }
// |b| with the sign of a; -0 counts as positive.
inline double SignTransfer(double a, double b) { return a >= 0.0 ? std::fabs(b) : -std::fabs(b); }

// Rounds toward minus infinity into a 32-bit integer.
int32_t floor(double x);
// Fractional part returned, integer part (truncated) to intPart.
double modf(double x, double& intPart);
// Five-term rational approximation, for x >= 0 only.
double erfc(double x);
// Exponent e with |x| / 2^e in [1, 4) (so 2 gives 0, 4 gives 1); 0 for 0.
int32_t BinaryExponent(double x);
// x * 2^n, the power formed by repeated squaring.
double ScaleByPowerOfTwo(int32_t n, double x);

}  // namespace EngineMath
