/*
 * Keeps one generator state for all callers; from seed 0 the first number is 38.
 */
#include "EngineRandom.h"

namespace {
TEngineRandomState randomState;
}

void SetRandomSeed(uint32_t seed) { randomState.Seed = seed; }

int NextRandom() {
  randomState.Seed = randomState.Seed * 214013u + 2531011u;
  return static_cast<int>((randomState.Seed >> 16) & 0x7FFF);
}
