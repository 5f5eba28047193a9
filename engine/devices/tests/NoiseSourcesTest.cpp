#include "NoiseSources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A record for one step from f1 to f2, as the noise analysis fills it.
TNoiseData Step(double f1, double f2) {
  TNoiseData data;
  data.Frequency = f2;
  data.LastFrequency = f1;
  data.FrequencyStep = f2 - f1;
  data.LnFrequency = std::log(f2);
  data.LnLastFrequency = std::log(f1);
  data.LnFrequencyStep = data.LnFrequency - data.LnLastFrequency;
  return data;
}

// Density K * f^n integrated from f1 to f2 against its closed form.
TEST(NoiseIntegrate, PowerLawDensitiesIntegrateExactly) {
  struct Case {
    double Exponent, F1, F2;
  } cases[] = {
      {0.0, 10.0, 100.0},    // white: density times the step
      {-1.0, 10.0, 1000.0},  // flicker: K ln(f2/f1)
      {2.0, 1.0, 3.0},       // rising: K (f2^3 - f1^3) / 3
      {-2.0, 5.0, 50.0},    {0.5, 1e3, 1e6},
  };
  const double k = 3.7e-17;
  for (const Case& c : cases) {
    const TNoiseData data = Step(c.F1, c.F2);
    const double density = k * std::pow(c.F2, c.Exponent);
    const double lnDensity = std::log(density), lnLast = std::log(k * std::pow(c.F1, c.Exponent));
    const double m = c.Exponent + 1.0;
    const double expected = m == 0.0 ? k * std::log(c.F2 / c.F1) : k * (std::pow(c.F2, m) - std::pow(c.F1, m)) / m;
    EXPECT_NEAR(NoiseIntegrate(&data, density, lnDensity, lnLast) / expected, 1.0, 1e-9) << "n = " << c.Exponent;
  }
}

TEST(NoiseIntegrate, EqualDensitiesGiveDensityTimesStep) {
  const TNoiseData data = Step(100.0, 100.5);
  const double lnDensity = std::log(2e-18);
  EXPECT_DOUBLE_EQ(NoiseIntegrate(&data, 2e-18, lnDensity, lnDensity), 2e-18 * 0.5);
}

TEST(NoiseDensities, ZeroDensityIsFlooredBeforeTheLogarithm) {
  devkit::TNoiseDensities noise;
  noise.Set(0, 0.0);
  EXPECT_EQ(noise.Density[0], 0.0);
  EXPECT_DOUBLE_EQ(noise.LnDensity[0], std::log(1e-38));
  // Two floored points in a row integrate to nothing, not to a NaN.
  const TNoiseData data = Step(1.0, 2.0);
  EXPECT_EQ(NoiseIntegrate(&data, 0.0, noise.LnDensity[0], noise.LnDensity[0]), 0.0);
}

}  // namespace
