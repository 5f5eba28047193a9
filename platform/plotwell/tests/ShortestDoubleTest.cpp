// The CSV's number text is the library's shortest text byte for byte: the
// same digits, the same choice between fixed and scientific, the same
// special values. Compared over random bit patterns, every binary exponent
// with the significands at its edges, decimals of every length and their
// neighbours, powers of ten, and the whole numbers where fixed text takes
// more digits than the shortest ones.
#include "ShortestDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>

namespace {

std::string Library(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Ours(double value) {
  // Room for the longest text and no more: a write past it would show.
  char text[kShortestDoubleBytes + 8];
  std::fill(std::begin(text), std::end(text), '#');
  char* end = PutShortestDouble(text, value);
  EXPECT_LE(end - text, static_cast<ptrdiff_t>(kShortestDoubleBytes));
  EXPECT_EQ(text[kShortestDoubleBytes], '#');
  return std::string(text, end);
}

// Counts the values whose texts differ, showing the first few.
struct TComparison {
  size_t compared = 0, differing = 0;
  void operator()(double value) {
    ++compared;
    const std::string expected = Library(value), got = Ours(value);
    if (expected == got) return;
    if (++differing <= 10) ADD_FAILURE() << std::hexfloat << value << ": \"" << got << "\", not \"" << expected << '"';
  }
  void Neighbours(double value) {
    (*this)(value);
    (*this)(std::nextafter(value, 0.0));
    (*this)(std::nextafter(value, std::numeric_limits<double>::infinity()));
  }
};

double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

TEST(ShortestDoubleTest, SpecialValuesAsTheLibraryPrintsThem) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {5e-324, "5e-324"},                                     // the least subnormal
      {2.2250738585072009e-308, "2.225073858507201e-308"},    // the greatest subnormal
      {-2.2250738585072014e-308, "-2.2250738585072014e-308"},  // the least normal: the longest text
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e5, "1e+05"},  // fixed is longer from here
      {1e4, "10000"},
      {1e-5, "1e-05"},
      {0.001, "0.001"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0x1p63, "9223372036854775808"},  // above 2^53 fixed shows every digit, not 9223372036854776000
      {1e22, "1e+22"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ours(c.value), c.text) << c.text;
    EXPECT_EQ(Library(c.value), c.text) << c.text;
  }
  EXPECT_EQ(Ours(nan), Library(nan));
  EXPECT_EQ(Ours(-nan), Library(-nan));
  EXPECT_EQ(Ours(FromBits(0x7ff0000000000001)), Library(FromBits(0x7ff0000000000001)));  // a signalling nan
}

TEST(ShortestDoubleTest, SameTextAsTheLibrary) {
  std::mt19937_64 random(20261217);
  TComparison compare;
  for (int i = 0; i < 1000000; ++i) compare(FromBits(random()));
  // Every binary exponent, subnormals included, with the significands at its
  // edges (a power of two, whose lower neighbour is nearer) and some between.
  for (uint64_t exponent = 0; exponent < 0x7ff; ++exponent)
    for (int j = 0; j < 64; ++j) {
      const uint64_t fraction = j < 3 ? uint64_t(j) : j == 3 ? (uint64_t{1} << 52) - 1 : random() >> 12;
      compare(FromBits(exponent << 52 | fraction));
      compare(-FromBits(exponent << 52 | fraction));
    }
  // Decimals of 1 to 17 digits read as the nearest double, and the doubles
  // beside them: where the shortest digits are few, or a tie is near.
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    char text[48];
    std::snprintf(text, sizeof text, "%.*ge%d", digits, static_cast<double>(random() >> 11) / 0x1p53 * 10,
                  static_cast<int>(random() % 80) - 40);
    compare.Neighbours(std::strtod(text, nullptr));
  }
  for (int power = -325; power <= 309; ++power) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", power);
    compare.Neighbours(std::strtod(text, nullptr));
  }
  // Whole numbers: short ones, those around 2^53, and those up to 1e23 where
  // fixed text may still be the shorter.
  for (int i = 0; i < 100000; ++i) {
    compare(i);
    compare(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 64)) * 1e6);
    compare(static_cast<double>(random() >> (random() % 64)));
    compare.Neighbours(std::ldexp(1.0, 53) + static_cast<double>(random() % 4096) * 2);
  }
  EXPECT_EQ(compare.differing, 0u) << "of " << compare.compared;
}

}  // namespace
