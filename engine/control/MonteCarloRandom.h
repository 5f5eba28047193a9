#pragma once
// The Monte Carlo random generator: a minimal-standard generator with a
// shuffle table, Gaussian deviates by the polar method with one spare kept.

// Uniform in (0, 1); a seed <= 0 (or a fresh state) starts the sequence
// from that seed.
double UniformDeviate(int& seed);
double GaussDeviate(int& seed);
// A Gaussian deviate cut at +-limit and scaled to -1 .. 1.
double LimitedGaussDeviate(int& seed, double limit);
void ResetRandomState();
