/*
 * Checks complex arithmetic and elementary functions against values known in closed form. The
 * functions write their result to an output argument, which lets one table drive many of them
 * through a common signature. Inverse functions are also checked by applying the forward function
 * to their result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "math/ComplexMath.h"

namespace {

const double Pi = 3.14159265358979323846;

// The tolerance is absolute, which suits results near 1 and expected zeros alike; what names the
// failing case.
void ExpectNear(const TComplex& got, double re, double im, const char* what) {
  EXPECT_NEAR(got.Real, re, 1e-12) << what;
  EXPECT_NEAR(got.Imag, im, 1e-12) << what;
}

TEST(ComplexMath, MakeKeepsSinglePrecision) {
  TComplex z;
  ComplexMake(0.1, 0, z);
  // The argument passes through float, so 0.1 comes back as about 0.1000000015. The next check
  // fails if the rounding is ever dropped.
  EXPECT_EQ(z.Real, double(0.1f));
  EXPECT_NE(z.Real, 0.1);
  EXPECT_EQ(z.Imag, 0.0);
}

TEST(ComplexMath, ArithmeticAgainstClosedForms) {
  const TComplex a{3, -2}, b{-1, 4};
  TComplex z;
  ComplexMul(a, b, z);
  // By hand, the real part is -3 + 8 = 5 and the imaginary part 12 + 2 = 14.
  ExpectNear(z, 5, 14, "mul");
  ComplexMultiply(a, b, z);
  ExpectNear(z, 5, 14, "multiply");
  ComplexDiv(a, b, z);
  // Multiplying by the conjugate of b gives -11 - 10i, over |b| squared = 17.
  ExpectNear(z, -11.0 / 17, -10.0 / 17, "div");
  // The angle comes first and the magnitude second, so this is 2i.
  ComplexPolar(Pi / 2, 2, z);
  ExpectNear(z, 0, 2, "polar");
  EXPECT_DOUBLE_EQ(ComplexAbs({3, 4}), 5);
  EXPECT_DOUBLE_EQ(ComplexArg({-1, 0}), Pi);
  // The zero must be written as a floating-point literal: an integer -0 is plain 0 and would land
  // on the other side of the cut.
  EXPECT_DOUBLE_EQ(ComplexArg({-1, -0.0}), -Pi);
  ComplexScaleB(a, 2, z);
  ExpectNear(z, 6, -4, "scale");
}

// The logarithm's branch cut lies on the negative real axis: the sign of a
// zero imaginary part picks the side, and the inverse functions inherit it.
TEST(ComplexMath, FunctionsAtBranchCutsAndZero) {
  struct Case {
    const char* name;
    std::function<void(const TComplex&, TComplex&)> f;
    TComplex z;
    double re, im;
  };
  // This is the inverse hyperbolic cosine of 2, since the reciprocal of 2 + sqrt(3) is 2 - sqrt(3)
  // and their mean is 2. It appears wherever a row inverts a function at 2 or 2i.
  const double l23 = std::log(2 + std::sqrt(3.0));
  const Case cases[] = {
      {"log10(-10)", ComplexLog10, {-10, 0}, 1, Pi},
      {"ln(-1+0i)", ComplexLn, {-1, 0}, 0, Pi},
      {"ln(-1-0i)", ComplexLn, {-1, -0.0}, 0, -Pi},
      {"sqrt(0)", ComplexSqrt, {0, 0}, 0, 0},
      {"sqrt(-4+0i)", ComplexSqrt, {-4, 0}, 0, 2},
      {"sqrt(-4-0i)", ComplexSqrt, {-4, -0.0}, 0, -2},
      {"sqrt(2i)", ComplexSqrt, {0, 2}, 1, 1},
      {"exp(i pi)", ComplexExp, {0, Pi}, -1, 0},
      {"sin(i)", ComplexSin, {0, 1}, 0, std::sinh(1.0)},
      {"cos(i)", ComplexCos, {0, 1}, std::cosh(1.0), 0},
      {"sinh(i pi/2)", ComplexSinh, {0, Pi / 2}, 0, 1},
      {"cosh(i pi)", ComplexCosh, {0, Pi}, -1, 0},
      {"tan(pi/4)", ComplexTan, {Pi / 4, 0}, 1, 0},
      {"tanh(i pi/4)", ComplexTanh, {0, Pi / 4}, 0, 1},
      {"asin(0)", ComplexAsin, {0, 0}, 0, 0},
      {"asin(2)", ComplexAsin, {2, 0}, Pi / 2, -l23},
      {"acos(2)", ComplexAcos, {2, 0}, 0, l23},
      {"acos(-1)", ComplexAcos, {-1, 0}, Pi, 0},
      {"atan(1)", ComplexAtan, {1, 0}, Pi / 4, 0},
      {"asinh(0)", ComplexAsinh, {0, 0}, 0, 0},
      {"asinh(2i)", ComplexAsinh, {0, 2}, l23, Pi / 2},
      {"acosh(1)", ComplexAcosh, {1, 0}, 0, 0},
      {"acosh(-1)", ComplexAcosh, {-1, 0}, 0, Pi},
      {"acosh(0)", ComplexAcosh, {0, 0}, 0, Pi / 2},
      {"atanh(0.5)", ComplexAtanh, {0.5, 0}, 0.5 * std::log(3.0), 0},
      // the quotient 3 / (-1 + 0i) comes out as -3 - 0i, below the cut
      {"atanh(2+0i)", ComplexAtanh, {2, 0}, 0.5 * std::log(3.0), -Pi / 2},
  };
  for (const Case& c : cases) {
    TComplex z;
    c.f(c.z, z);
    ExpectNear(z, c.re, c.im, c.name);
  }
}

TEST(ComplexMath, PowAndInverseRoundTrip) {
  TComplex z, w;
  ComplexPow({2, 0}, {10, 0}, z);
  // The tolerance is wider than in ExpectNear because 1e-12 is only about four units in the last
  // place at 1024.
  EXPECT_NEAR(z.Real, 1024, 1e-9);
  EXPECT_NEAR(z.Imag, 0, 1e-9);
  // The inverse is applied first because the forward function then returns p whichever branch the
  // inverse picked; the opposite order would hold only within the principal range.
  const TComplex p{0.3, -0.7};
  ComplexAsin(p, z);
  ComplexSin(z, w);
  ExpectNear(w, p.Real, p.Imag, "sin(asin)");
  ComplexAtan(p, z);
  ComplexTan(z, w);
  ExpectNear(w, p.Real, p.Imag, "tan(atan)");
  ComplexAcosh(p, z);
  ComplexCosh(z, w);
  ExpectNear(w, p.Real, p.Imag, "cosh(acosh)");
}

}  // namespace
