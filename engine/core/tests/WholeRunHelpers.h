// What several whole-run test files compute alike: the physical constants
// the engine uses, a file's lines, a relative comparison, a common deck.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// The engine's constants, at its nominal temperature.
inline constexpr double kBoltzmann = 1.3806226e-23, kCharge = 1.6021918e-19, kTemp = 300.15;
inline constexpr double kVt = kTemp * kBoltzmann / kCharge;
inline constexpr double kPi = std::numbers::pi;

inline const char* const kRcLowPass = "rc low-pass\nv1 1 0 dc 0 ac 1\nr1 1 2 1k\nc1 2 0 1u\n";

inline std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << "expected " << expected;
}
