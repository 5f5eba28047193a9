#pragma once
// The engine's number formats, built once here: scale letters (1.5k), the
// six-digit general form with a three-digit exponent (1.5e-007), the 15-digit
// general form, and plain fixed and general forms. Always '.' as the decimal
// point, whatever the locale.
#include <string>

// printf-like "%.*f" and "%.*g" in the C locale.
std::string FormatFixed(double value, int decimals);
std::string FormatGeneral(double value, int precision);
// "%.*e" in the C locale (a two-digit exponent at least, as C writes it).
std::string FormatExponent(double value, int decimals);
// Left-pads to width with blanks.
std::string PadLeft(const std::string& text, int width);

// Scale-letter form; answers the length written (the sign included).
int PrintNumber(std::string& destination, bool fixedWidth, double value);
void TrimExponentZeros(std::string& text);
void FormatNumberStr(std::string& out, double value);
// "%.6g" with the exponent written as e, a sign and three digits at least.
void FormatFloatG(std::string& out, double value);
// The general form with up to 15 significant digits.
std::string FormatFloat15(double value);
// The class library's general float text: 15 significant digits without
// trailing zeros, fixed from 1E-5 up to 15 integer digits, else "1.5E-6"
// (no plus sign, no leading exponent zeros).
std::string FormatFloatText(double value);
