#pragma once
// The two number formats of the result boxes; the model text copies the
// boxes as they stand, so these reach the model file.
#include <string>

// Fixed point with 4 decimals and at most 15 significant digits.
std::string FormatFixed(double value);
// 5 significant digits and a signed exponent of at least 4 digits
// (1.0000E-0016).
std::string FormatScientific(double value);
