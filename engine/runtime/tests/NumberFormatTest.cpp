/*
 * Checks the exact text that the number formatters give: scale letters, a sign column, three-digit
 * exponents and the point where plain digits give way to an exponent. Results are compared as
 * whole strings, so a stray space or zero fails them.
 */
#include <gtest/gtest.h>

#include "runtime/NumberFormat.h"

TEST(PrintNumber, ScaleLetters) {
  struct Case {
    double value;
    bool fixed;
    const char* text;
  } cases[] = {
      {1500, false, "1.5k"}, {0.00123, false, "1.23m"}, {1e-16, false, "0"},    {-2e6, false, "-2Meg"},
      {150, false, "150"},   {12.5, false, "12.5"},     {1e40, false, "1e+36"}, {2.5e-12, false, "2.5p"},
      {47e3, false, "47k"},  {1500, true, " 1.5k"},
  };
  // A new string per case lets the returned count be compared with the whole length: 1500 gives 4
  // for "1.5k" and, with fixed set, 5 for " 1.5k".
  for (const Case& c : cases) {
    std::string out;
    int n = PrintNumber(out, c.fixed, c.value);
    EXPECT_EQ(out, c.text) << c.value;
    EXPECT_EQ(n, static_cast<int>(out.size()));
  }
}

TEST(FormatNumberStr, SignAndSuffix) {
  std::string out;
  FormatNumberStr(out, 1500);
  EXPECT_EQ(out, " 1.500k");
  // The string still holds " 1.500k" here, so the formatter must replace the text, not append to
  // it.
  FormatNumberStr(out, -0.0025);
  EXPECT_EQ(out, "-2.500m");
}

TEST(FormatFloatG, ThreeDigitExponent) {
  std::string out;
  FormatFloatG(out, 1.5e-7);
  EXPECT_EQ(out, "1.5e-007");
  FormatFloatG(out, 12.5);
  EXPECT_EQ(out, "12.5");
  FormatFloatG(out, 1e100);
  EXPECT_EQ(out, "1e+100");
  EXPECT_EQ(FormatFloat15(0.1), "0.1");
  EXPECT_EQ(FormatFloat15(1.0 / 3), "0.333333333333333");
}

TEST(TrimExponentZeros, KeepsSignDropsZeroExponent) {
  std::string text = "1.5e+015";
  TrimExponentZeros(text);
  EXPECT_EQ(text, "1.5e+15");
  text = "2e-000";
  TrimExponentZeros(text);
  EXPECT_EQ(text, "2");
}

TEST(NumberFormatTest, ClassLibraryFloatTextSwitchesFormAtTheLimits) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {1e-5, "0.00001"},
      {1e-6, "1E-6"},
      {-2.5e-7, "-2.5E-7"},
      {2, "2"},
      {1.7e17, "1.7E17"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloatText(value), text) << value;
}
