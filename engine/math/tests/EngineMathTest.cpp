/*
 * Pins down the engine's own numeric helpers, including where they differ from the standard
 * library. Exact comparisons mark results that must not move by a bit, and only the complementary
 * error function is allowed an approximation error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/EngineMath.h"

namespace {

using namespace EngineMath;

TEST(EngineMath, FloorAndModf) {
  // The names are qualified because cmath may declare the same ones globally.
  EXPECT_EQ(EngineMath::floor(-2.5), -3);
  EXPECT_EQ(EngineMath::floor(2.5), 2);
  EXPECT_EQ(EngineMath::floor(-3.0), -3);
  // Values beyond the int32_t range saturate at its ends.
  EXPECT_EQ(EngineMath::floor(1e300), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(EngineMath::floor(-1e300), std::numeric_limits<int32_t>::min());
  double ip;
  // The split truncates toward zero, so both parts keep the sign, unlike floor.
  EXPECT_DOUBLE_EQ(EngineMath::modf(-2.75, ip), -0.75);
  EXPECT_EQ(ip, -2.0);
}

TEST(EngineMath, ComparisonsFollowTheirTieAndNaNRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(imax(3, 7), 7);
  EXPECT_EQ(EngineMath::fmax(1, 2), 2);
  // Argument order matters: fmax keeps its first argument on a NaN or a tie, while fmin below
  // gives back a NaN passed second.
  EXPECT_TRUE(std::isnan(EngineMath::fmax(nan, 2)));
  EXPECT_EQ(EngineMath::fmax(2, nan), 2);
  EXPECT_EQ(EngineMath::fmin(1, 2), 1);
  EXPECT_TRUE(std::isnan(EngineMath::fmin(1, nan)));
  EXPECT_TRUE(std::signbit(EngineMath::fmax(-0.0, 0.0)));
  EXPECT_EQ(SignTransfer(-1, 3), -3);
  EXPECT_EQ(SignTransfer(2, -3), 3);
  // The magnitude comes from the second argument and the sign from the first, with -0.0 counting
  // as positive.
  EXPECT_EQ(SignTransfer(-0.0, -3), 3);
  EXPECT_EQ(iabs(-4), 4);
  // The bits are reinterpreted; a numeric conversion would give about 4.6e18.
  EXPECT_EQ(ToDouble(0x3FF0000000000000ull), 1.0);
}

TEST(EngineMath, Erfc) {
  EXPECT_DOUBLE_EQ(EngineMath::erfc(0), 0.999999999);
  for (double x : {0.1, 0.5, 1.0, 2.0, 3.5}) EXPECT_NEAR(EngineMath::erfc(x), std::erfc(x), 1.5e-7) << x;
}

TEST(EngineMath, BinaryExponentAndScaling) {
  struct {
    double x;
    int32_t e;
  } const cases[] = {{0, 0},    {1, 0},  {2, 0},
                     {4, 1},    {8, 2},  {0.5, -1},
                     {0.3, -2}, {-8, 2}, {std::numeric_limits<double>::infinity(), 0}};
  // Powers of two from 2 up give one less than their logarithm, so 8 gives 2. The sign is ignored,
  // and zero and infinity give 0.
  for (auto c : cases) EXPECT_EQ(BinaryExponent(c.x), c.e) << c.x;
  // The exponent comes first: 3 * 1024 = 3072.
  EXPECT_EQ(ScaleByPowerOfTwo(10, 3), 3072);
  EXPECT_EQ(ScaleByPowerOfTwo(-3, 3), 0.375);
  EXPECT_EQ(ScaleByPowerOfTwo(1000, 0), 0);
  EXPECT_EQ(ScaleByPowerOfTwo(-1074, 1), std::ldexp(1.0, -1074));
  // mantissa * 2^e reproduces the value
  for (double x : {1e-300, 0.3, 7.0, 6.02e23}) {
    const int32_t e = BinaryExponent(x);
    // Equality can be exact because scaling a normal number by a power of two leaves its mantissa
    // alone.
    EXPECT_EQ(ScaleByPowerOfTwo(e, ScaleByPowerOfTwo(-e, x)), x);
  }
}

}  // namespace
