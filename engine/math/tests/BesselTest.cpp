/*
 * Checks the Bessel functions I0 and I1, I1(x)/x and their products with exp(-a). Moderate
 * arguments are compared with tabulated values or with the separate factors, and large ones with
 * the asymptotic series.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/Bessel.h"

namespace {

using namespace EngineMath;

TEST(Bessel, MatchesTabulatedValuesOnBothSidesOfTheSplit) {
  struct TCase {
    double x, i0, i1;
  } cases[] = {
      {0.0, 1.0, 0.0},
      {1.0, 1.266065878, 0.565159104},
      {-1.0, 1.266065878, -0.565159104},
      {3.0, 4.880792586, 3.953370217},
      {5.0, 27.23987182, 24.33564214},
      {10.0, 2815.716628, 2670.988304},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(BesselI0(c.x), c.i0, 2e-7 * c.i0);
    // At x = 0 the expected value is 0 and the relative tolerance vanishes, so the small absolute
    // term keeps the check meaningful.
    EXPECT_NEAR(BesselI1(c.x), c.i1, 2e-7 * std::fabs(c.i1) + 1e-12);
    if (c.x != 0.0) {
      EXPECT_NEAR(BesselI1OverX(c.x), c.i1 / c.x, 2e-7 * std::fabs(c.i1 / c.x));
    }
  }
  // The quotient has no value at 0, so its limit is checked here, and exactly.
  EXPECT_EQ(BesselI1OverX(0.0), 0.5);
}

TEST(Bessel, ProductsWithTheExponentialStayFiniteWhereTheFactorsOverflow) {
  // Where both factors are finite the product is theirs.
  for (double x : {0.5, 3.0, 4.0, 20.0, 300.0}) {
    SCOPED_TRACE(x);
    const double a = 1.5 * x;
    EXPECT_NEAR(BesselI0Exp(x, a), BesselI0(x) * std::exp(-a), 1e-13 * BesselI0(x) * std::exp(-a));
    EXPECT_NEAR(BesselI1Exp(x, a), BesselI1(x) * std::exp(-a), 1e-13 * BesselI1(x) * std::exp(-a));
    EXPECT_NEAR(BesselI1OverXExp(x, a), BesselI1OverX(x) * std::exp(-a), 1e-13 * BesselI1OverX(x) * std::exp(-a));
  }
  // Far past e^709 the scaled forms follow the large-argument asymptote.
  for (double x : {800.0, 1e4, 1e8}) {
    SCOPED_TRACE(x);
    const double scale = 1.0 / std::sqrt(2.0 * std::numbers::pi * x);
    // At x = 800 the Bessel value overflows to infinity and the exponential underflows to 0, so
    // their product is NaN.
    EXPECT_FALSE(std::isfinite(BesselI0(x) * std::exp(-x)));  // the factors alone fail
    // Two terms of the series are enough: the next one, 9 / (128 x * x), is about 1e-7 at x = 800,
    // inside the tolerance.
    EXPECT_NEAR(BesselI0Exp(x, x), scale * (1 + 1 / (8 * x)), 1e-6 * scale);
    EXPECT_NEAR(BesselI1Exp(x, x), scale * (1 - 3 / (8 * x)), 1e-6 * scale);
    EXPECT_NEAR(BesselI1OverXExp(x, x), scale * (1 - 3 / (8 * x)) / x, 1e-6 * scale / x);
  }
}

}  // namespace
