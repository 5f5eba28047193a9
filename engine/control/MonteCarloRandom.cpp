/*
 * Produces the random numbers from a seed held by the caller and a shuffle table, plus one spare
 * Gaussian value, held in the file-wide state. Both Gaussian functions draw through
 * UniformDeviate, so they advance the same seed.
 */
#include "MonteCarloRandom.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int32_t kMultiplier = 16807, kModulus = 2147483647, kQuotient = 127773, kRemainder = 2836;
constexpr int kTableSize = 32;
// Maps a shuffle value to a table index: 2147483646 / 67108864 gives 31, the last slot.
constexpr int32_t kDivisor = 1 + (kModulus - 1) / kTableSize;
constexpr double kLargest = 1.0 - 1.2e-7;

struct TRandomState {
  int32_t Table[kTableSize] = {};
  int32_t Shuffle = 0;
  bool HasSpare = false;
  double Spare = 0;
};
TRandomState state;

// One step of the seed by Schrage's method.
void Step(int& seed) {
  // Splitting the seed keeps the product within 32 bits.
  const int32_t k = seed / kQuotient;
  seed = kMultiplier * (seed - k * kQuotient) - kRemainder * k;
  if (seed < 0) seed += kModulus;
}

}  // namespace

double UniformDeviate(int& seed) {
  if (seed <= 0 || state.Shuffle == 0) {
    seed = -seed < 1 ? 1 : -seed;
    // The first eight steps only warm up the generator; the remaining 32 fill the table.
    for (int j = kTableSize + 7; j >= 0; --j) {
      Step(seed);
      if (j < kTableSize) state.Table[j] = seed;
    }
    state.Shuffle = state.Table[0];
  }
  Step(seed);
  const int j = state.Shuffle / kDivisor;
  state.Shuffle = state.Table[j];
  state.Table[j] = seed;
  const double value = state.Shuffle * (1.0 / kModulus);
  return value > kLargest ? kLargest : value;
}

double GaussDeviate(int& seed) {
  if (state.HasSpare) {
    state.HasSpare = false;
    return state.Spare;
  }
  double x = 0, y = 0, s = 0;
  do {
    x = 2.0 * UniformDeviate(seed) - 1.0;
    // A point outside the unit circle is redrawn, and so is zero, whose logarithm does not exist.
    y = 2.0 * UniformDeviate(seed) - 1.0;
    s = x * x + y * y;
  } while (s >= 1.0 || s == 0.0);
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  state.Spare = x * f;
  state.HasSpare = true;
  return y * f;
}

double LimitedGaussDeviate(int& seed, double limit) {
  double value = 0;
  do value = GaussDeviate(seed);
  while (std::fabs(value) > limit);
  return value / limit;
}

void ResetRandomState() { state = TRandomState(); }
