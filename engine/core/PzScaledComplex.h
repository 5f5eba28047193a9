#pragma once
// Numbers of the pole-zero search: a complex mantissa with a binary
// exponent, so that determinants of large matrices and their deflated
// values stay in range. A normalised number has 0.5 < max(|re|, |im|) <= 1,
// and zero has exponent 0.
#include <cstdint>

#include "TComplex.h"

struct TPzScaled {
  TComplex M;
  int32_t E = 0;

  bool IsZero() const { return M.Real == 0.0 && M.Imag == 0.0; }
  // The value as a plain complex (may overflow to infinity or flush to 0).
  TComplex Value() const;
  double RealValue() const;
};

// The sign of x: -1, 0 or +1.
int32_t PzSign(double x);

void PzNormalise(TPzScaled& x);
void PzNormaliseReal(double& mantissa, int32_t& exponent);
TPzScaled PzScaled(const TComplex& value);
TPzScaled PzScaledReal(double value);

TPzScaled PzAdd(const TPzScaled& a, const TPzScaled& b);
TPzScaled PzSub(const TPzScaled& a, const TPzScaled& b);
TPzScaled PzMul(const TPzScaled& a, const TPzScaled& b);
// A zero divisor gives zero: callers test their divisors first.
TPzScaled PzDiv(const TPzScaled& a, const TPzScaled& b);

// Plain complex helpers of the search.
TComplex PzSqrt(const TComplex& z);
TComplex PzMulC(const TComplex& a, const TComplex& b);
TComplex PzDivC(const TComplex& a, const TComplex& b);
