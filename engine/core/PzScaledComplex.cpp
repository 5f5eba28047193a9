/*
 * Does arithmetic on complex values held as a mantissa and a separate binary exponent. A computed
 * sum, product or quotient works on the mantissas, derives the exponent and then goes through
 * PzNormalise, so that the next operation can judge size by the exponent. PzScaled brings a plain
 * complex into this form; Value leads back out.
 */
#include "PzScaledComplex.h"

#include <algorithm>
#include <cmath>

namespace {
// Terms this many binary places below the other drop out of a sum.
constexpr int32_t kAddDropPlaces = 50;
}  // namespace

int32_t PzSign(double x) { return x > 0.0 ? 1 : x < 0.0 ? -1 : 0; }

TComplex TPzScaled::Value() const { return {std::ldexp(M.Real, E), std::ldexp(M.Imag, E)}; }
double TPzScaled::RealValue() const { return std::ldexp(M.Real, E); }

void PzNormalise(TPzScaled& x) {
  const double largest = std::max(std::fabs(x.M.Real), std::fabs(x.M.Imag));
  if (largest == 0.0) {
    x.M = {0.0, 0.0};
    x.E = 0;
    return;
  }
  // An infinite part is left unscaled, since frexp defines no exponent for it.
  if (!std::isfinite(largest)) return;
  int32_t shift = 0;
  std::frexp(largest, &shift);                      // largest = f * 2^shift, 0.5 <= f < 1
  // frexp splits 8 into 0.5 * 2^4; as 0.5 lies outside the range, the shift drops to 3 and 8 is
  // held as 1 * 2^3.
  if (std::ldexp(largest, -shift) == 0.5) --shift;  // 0.5 itself becomes 1
  x.M.Real = std::ldexp(x.M.Real, -shift);
  x.M.Imag = std::ldexp(x.M.Imag, -shift);
  x.E += shift;
}

void PzNormaliseReal(double& mantissa, int32_t& exponent) {
  TPzScaled x{{mantissa, 0.0}, exponent};
  PzNormalise(x);
  mantissa = x.M.Real;
  exponent = x.E;
}

TPzScaled PzScaled(const TComplex& value) {
  TPzScaled x{value, 0};
  PzNormalise(x);
  return x;
}

TPzScaled PzScaledReal(double value) { return PzScaled({value, 0.0}); }

TPzScaled PzAdd(const TPzScaled& a, const TPzScaled& b) {
  // A zero has exponent 0, which says nothing of its size.
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  // Exponents rank the operands only if both are normalised. For 1 * 2^3 plus 1 * 2^0 the small
  // mantissa shifts to 0.125, and 1.125 * 2^3 normalises to 0.5625 * 2^4, which is 9.
  const TPzScaled& big = a.E >= b.E ? a : b;
  const TPzScaled& small = a.E >= b.E ? b : a;
  const int32_t places = big.E - small.E;
  TPzScaled sum = big;
  if (places <= kAddDropPlaces) {
    sum.M.Real += std::ldexp(small.M.Real, -places);
    sum.M.Imag += std::ldexp(small.M.Imag, -places);
  }
  PzNormalise(sum);
  return sum;
}

TPzScaled PzSub(const TPzScaled& a, const TPzScaled& b) { return PzAdd(a, TPzScaled{{-b.M.Real, -b.M.Imag}, b.E}); }

TPzScaled PzMul(const TPzScaled& a, const TPzScaled& b) {
  TPzScaled product{PzMulC(a.M, b.M), a.E + b.E};
  PzNormalise(product);
  return product;
}

TPzScaled PzDiv(const TPzScaled& a, const TPzScaled& b) {
  if (b.IsZero()) return {};
  TPzScaled quotient{PzDivC(a.M, b.M), a.E - b.E};
  PzNormalise(quotient);
  return quotient;
}

TComplex PzSqrt(const TComplex& z) {
  if (z.Imag == 0.0) return z.Real >= 0.0 ? TComplex{std::sqrt(z.Real), 0.0} : TComplex{0.0, std::sqrt(-z.Real)};
  // The half-angle forms without cancellation.
  const double magnitude = std::hypot(z.Real, z.Imag);
  // Each branch adds two non-negative numbers under the root, then divides by t for the other
  // part. 3+4i has magnitude 5 and t = 2, giving 2+1i; -3+4i gives 1+2i.
  if (z.Real >= 0.0) {
    const double t = std::sqrt(0.5 * (magnitude + z.Real));
    return {t, z.Imag / (2.0 * t)};
  }
  const double t = std::sqrt(0.5 * (magnitude - z.Real));
  return {std::fabs(z.Imag) / (2.0 * t), std::copysign(t, z.Imag)};
}

TComplex PzMulC(const TComplex& a, const TComplex& b) {
  return {a.Real * b.Real - a.Imag * b.Imag, a.Real * b.Imag + a.Imag * b.Real};
}

TComplex PzDivC(const TComplex& a, const TComplex& b) {
  // Multiplied by the conjugate over the norm; the mantissas are normalised,
  // so the norm stays in range.
  const double norm = b.Real * b.Real + b.Imag * b.Imag;
  return {(a.Real * b.Real + a.Imag * b.Imag) / norm, (a.Imag * b.Real - a.Real * b.Imag) / norm};
}
