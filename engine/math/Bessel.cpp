/*
 * Evaluates I0, I1 and I1(x)/x, each multiplied by e^(-a), from fixed polynomial coefficients. The
 * plain functions call the Exp versions with a = 0, so both share one set of formulas. Each Exp
 * version compares |x| with kSplit, takes the small or the large polynomial, and gives the result
 * its sign where the function is odd.
 */
#include "math/Bessel.h"

#include <cmath>

namespace EngineMath {

namespace {
constexpr double kSplit = 3.75;

// Horner's rule over the coefficients of ascending powers.
template <int N>
double Polynomial(const double (&c)[N], double t) {
  // Starts at the highest power and works down: {1, 2, 3} at t = 2 gives 3, then 8, then 17.
  double sum = c[N - 1];
  for (int i = N - 2; i >= 0; --i) sum = sum * t + c[i];
  return sum;
}

// Small arguments: I0(x) and I1(x)/x in powers of (x/3.75)^2.
constexpr double kI0Small[] = {1.0, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813};
constexpr double kI1Small[] = {0.5, 0.87890594, 0.51498869, 0.15084934, 0.02658733, 0.00301532, 0.00032411};
// Large arguments: x^(1/2)·e^(-x) times I0(x) or I1(x) in powers of 3.75/x.
constexpr double kI0Large[] = {0.39894228,  0.01328592, 0.00225319,  -0.00157565, 0.00916281,
                               -0.02057706, 0.02635537, -0.01647633, 0.00392377};
constexpr double kI1Large[] = {0.39894228, -0.03988024, -0.00362018, 0.00163801, -0.01031555,
                               0.02282967, -0.02895312, 0.01787654,  -0.00420059};

double SmallI0(double x) {
  const double t = x / kSplit;
  return Polynomial(kI0Small, t * t);
}
double SmallI1OverX(double x) {
  const double t = x / kSplit;
  return Polynomial(kI1Small, t * t);
}
// x^(1/2)·e^(-x)·I(x) for x >= 3.75.
double LargeScaled(const double (&c)[9], double x) { return Polynomial(c, kSplit / x); }
}  // namespace

double BesselI0(double x) { return BesselI0Exp(x, 0.0); }
double BesselI1(double x) { return BesselI1Exp(x, 0.0); }
double BesselI1OverX(double x) { return BesselI1OverXExp(x, 0.0); }

double BesselI0Exp(double x, double a) {
  const double ax = std::fabs(x);
  if (ax < kSplit) return SmallI0(x) * std::exp(-a);
  // The exponents are subtracted before exp is taken: x = a = 800 gives e^0 = 1 and a result near
  // 0.0141, while e^800 alone would overflow.
  return LargeScaled(kI0Large, ax) / std::sqrt(ax) * std::exp(ax - a);
}

double BesselI1Exp(double x, double a) {
  const double ax = std::fabs(x);
  // The factor x supplies the odd sign and makes the result 0 at x = 0.
  if (ax < kSplit) return x * SmallI1OverX(x) * std::exp(-a);
  const double value = LargeScaled(kI1Large, ax) / std::sqrt(ax) * std::exp(ax - a);
  return x < 0.0 ? -value : value;
}

double BesselI1OverXExp(double x, double a) {
  const double ax = std::fabs(x);
  if (ax < kSplit) return SmallI1OverX(x) * std::exp(-a);
  // I1(x)/x is even, so ax serves both signs and no sign is restored.
  return LargeScaled(kI1Large, ax) / (ax * std::sqrt(ax)) * std::exp(ax - a);
}

}  // namespace EngineMath
