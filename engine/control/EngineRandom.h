#pragma once
// The control language's random generator for "rnd": a linear congruential
// generator, state' = state * 214013 + 2531011 (mod 2^32), answering bits 16
// to 30 of the new state. The simulation seeds it with 17 when it is created.
#include <cstdint>

struct TEngineRandomState {
  uint32_t Seed = 0;
};

void SetRandomSeed(uint32_t seed);
int NextRandom();  // 0 .. 32767
