#pragma once
// exp and ln for bounds only: within 2^-50 of the library's functions
// (relative for exp; times |ln x| + 1 for ln), several times faster, and
// never used for a result.
#include <bit>
#include <cstdint>

namespace approximate_math {
// ln 2 in two parts, the first with its low bits zero so that k times it is exact.
inline constexpr double kLn2High = 6.93147180369123816490e-01, kLn2Low = 1.90821492927058770002e-10;
inline constexpr double kLog2E = 1.44269504088896338700e+00;
// Adding it rounds to an integer held in the low bits of the mantissa.
inline constexpr double kRoundingShift = 0x1.8p52;
inline constexpr std::uint64_t kSqrtHalfBits = 0x3fe6a09e667f3bcdULL;
}  // namespace approximate_math

// x in [-700, 700]. Inline, so that a loop of points can keep it in registers.
inline double ApproximateExp(double x) {
  using namespace approximate_math;
  double shifted = x * kLog2E + kRoundingShift;
  std::uint64_t k = std::bit_cast<std::uint64_t>(shifted);
  double kd = shifted - kRoundingShift;
  double r = (x - kd * kLn2High) - kd * kLn2Low;  // |r| <= ln 2 / 2
  // Taylor to r^13, the remainder below 1e-17 of the result, in pairs and
  // powers of r^2 so that the terms do not wait on each other.
  double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  double low = ((1 + r) + r2 * (1.0 / 2 + r * (1.0 / 6))) + r4 * ((1.0 / 24 + r * (1.0 / 120)) +
                                                                  r2 * (1.0 / 720 + r * (1.0 / 5040)));
  double high = ((1.0 / 40320 + r * (1.0 / 362880)) + r2 * (1.0 / 3628800 + r * (1.0 / 39916800))) +
                r4 * (1.0 / 479001600 + r * (1.0 / 6227020800));
  double p = low + r8 * high;
  // 2^k from the integer's low bits.
  double scale = std::bit_cast<double>((k << 52) + (std::uint64_t(1023) << 52));
  return p * scale;
}

// x a positive normal number.
inline double ApproximateLn(double x) {
  using namespace approximate_math;
  // x = 2^k m with m in [sqrt(1/2), sqrt(2)).
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  std::int64_t k = std::bit_cast<std::int64_t>(bits - kSqrtHalfBits) >> 52;
  double m = std::bit_cast<double>(bits - (std::uint64_t(k) << 52));
  // ln m = 2 atanh(f), f = (m - 1)/(m + 1), |f| <= 0.172: the series to f^23,
  // grouped as the exponential's.
  double f = (m - 1) / (m + 1), f2 = f * f;
  double t2 = f2 * f2, t4 = t2 * t2, t8 = t4 * t4;
  double s = ((1 + f2 * (1.0 / 3)) + t2 * (1.0 / 5 + f2 * (1.0 / 7))) +
             t4 * ((1.0 / 9 + f2 * (1.0 / 11)) + t2 * (1.0 / 13 + f2 * (1.0 / 15))) +
             t8 * ((1.0 / 17 + f2 * (1.0 / 19)) + t2 * (1.0 / 21 + f2 * (1.0 / 23)));
  double kd = double(k);
  return kd * kLn2High + (2 * f * s + kd * kLn2Low);
}
