/*
 * Turns doubles into text with std::to_chars and plain string edits, so no locale is consulted and
 * no state is kept between calls. The fixed, general and exponent forms go through ToChars, the
 * last two also through WidenExponent. The scale-letter forms split off the sign, let
 * ScaleMagnitude pick a factor and suffix, and lay out the result with FormatFixed and PadLeft.
 * Magnitudes from 1e15 up bypass the scale table for the general form.
 */
#include "runtime/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {
std::string ToChars(double value, std::chars_format format, int precision) {
  // In fixed form the largest double has 309 integer digits; with sign and point, 400 characters
  // leave room for 89 decimals.
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, r.ptr);
}

// C writes exponents with two digits at least; to_chars does too, but keep it
// explicit so every caller sees the same form.
std::string WidenExponent(const std::string& text, std::size_t digits) {
  // With digits 3, "1.5e-07" becomes "1.5e-007". Text without an exponent comes back unchanged,
  // and a longer exponent is not cut.
  std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::size_t p = e + 1;
  char sign = '+';
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) sign = text[p++];
  std::string exponent = text.substr(p);
  std::string out = mantissa;
  out += 'e';
  out += sign;
  if (exponent.size() < digits) out.append(digits - exponent.size(), '0');
  out += exponent;
  return out;
}

struct Scale {
  double Limit;
  double Factor;
  const char* Suffix;
};
// The rows must run from the largest limit down, because ScaleMagnitude takes the first that fits:
// with the 1.0 row ahead of the 1e3 row, 5000 would never get its k.
constexpr Scale kScales[] = {
    {1e12, 1e-12, "t"}, {1e9, 1e-9, "g"}, {1e6, 1e-6, "Meg"}, {1e3, 1e-3, "k"},   {1.0, 1.0, ""},
    {1e-3, 1e3, "m"},   {1e-6, 1e6, "u"}, {1e-9, 1e9, "n"},   {1e-12, 1e12, "p"}, {1e-15, 1e15, "f"},
};

// Scales a magnitude below 1e15; false when it is below every scale.
bool ScaleMagnitude(double magnitude, double& scaled, std::string& suffix) {
  // The nudge of one part in a million lifts values just under a limit over it: 999.9995 becomes
  // about 1000.0005 and prints as 1 with k, not as 1000 without a suffix.
  magnitude += magnitude * 1e-6;
  for (const Scale& s : kScales)
    if (magnitude >= s.Limit) {
      scaled = magnitude * s.Factor;
      suffix = s.Suffix;
      return true;
    }
  return false;
}

void TrimFractionZeros(std::string& text) {
  // Without a point the zeros are integer digits, so "100" stays whole, while "1.500" becomes
  // "1.5" and "2.000" becomes "2".
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

// Keeps four significant digits for scaled values from 1 to below 1000: 1.234, 12.34, 123.4.
int DecimalsFor(double scaled) { return scaled >= 100 ? 1 : scaled >= 10 ? 2 : 3; }
}  // namespace

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return ToChars(value, std::chars_format::fixed, decimals);
}

std::string FormatGeneral(double value, int precision) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return WidenExponent(ToChars(value, std::chars_format::general, precision), 2);
}

std::string FormatExponent(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return WidenExponent(ToChars(value, std::chars_format::scientific, decimals), 2);
}

std::string PadLeft(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  std::string out(static_cast<std::size_t>(width) - text.size(), ' ');
  out += text;
  return out;
}

void TrimExponentZeros(std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 'e' && text[i] != 'E') continue;
    std::size_t p = i + 1;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    std::size_t z = p;
    while (z < text.size() && text[z] == '0') ++z;
    if (z == text.size() || !(text[z] >= '0' && text[z] <= '9')) {
      // "1e+00" becomes "1", while "1e+05" takes the other branch and becomes "1e+5".
      text.erase(i, z - i);  // only zeros: the exponent goes with its letter
    } else {
      text.erase(p, z - p);
    }
  }
}

int PrintNumber(std::string& destination, bool fixedWidth, double value) {
  // The clamp also catches infinities, which therefore print as 1e+36 or -1e+36.
  if (value > 1e36) value = 1e36;
  if (value < -1e36) value = -1e36;
  if (std::fabs(value) < 1e-36) value = 0;
  std::string sign = value < 0 ? "-" : "";
  double magnitude = std::fabs(value);
  if (magnitude >= 1e15) {
    std::string text = PadLeft(FormatGeneral(magnitude, 3), 4);
    TrimExponentZeros(text);
    destination = sign + text;
    return static_cast<int>(destination.size());
  }
  double scaled = 0;
  std::string suffix;
  if (!ScaleMagnitude(magnitude, scaled, suffix)) {
    // Too small for the f row: the answer is a bare "0", without the sign of a negative value.
    destination.assign(1, '0');
    return 1;
  }
  std::string text;
  if (fixedWidth) {
    text.assign(1, ' ');
    text += PadLeft(FormatFixed(scaled, DecimalsFor(scaled)), 5);
    // The cut drops the last decimal without rounding: " 1.239" becomes " 1.23", and " 123.4"
    // becomes " 123.", whose point the trim then removes.
    text.resize(std::min<std::size_t>(text.size(), 5));
    TrimFractionZeros(text);
  } else {
    int width = scaled >= 100 ? 3 : 4;
    int decimals = scaled >= 100 ? 0 : scaled >= 10 ? 1 : 2;
    text = PadLeft(FormatFixed(scaled, decimals), width);
    // Sign, digits and suffix aim at five characters. -1250 would give "-1.25k", six long, so the
    // digits are cut to "1.2"; 12.5e6 is cut to "12." and ends as "12Meg".
    if (decimals > 0 && suffix.size() + sign.size() + text.size() > 5) text.resize(3);
    TrimFractionZeros(text);
  }
  destination = sign + text + suffix;
  return static_cast<int>(destination.size());
}

void FormatNumberStr(std::string& out, double value) {
  // The blank holds the place of a minus, so 1500 gives " 1.500k" and -0.0022 gives "-2.200m",
  // equally wide.
  std::string sign = value < 0 ? "-" : " ";
  double magnitude = std::fabs(value);
  if (magnitude >= 1e15) {
    out = sign + PadLeft(FormatGeneral(magnitude, 3), 4);
    return;
  }
  double scaled = 0;
  std::string suffix;
  if (!ScaleMagnitude(magnitude, scaled, suffix)) {
    out.assign(1, ' ');
    out += PadLeft(FormatFixed(0.0, 3), 5);
    return;
  }
  out = sign + PadLeft(FormatFixed(scaled, DecimalsFor(scaled)), 5) + suffix;
}

void FormatFloatG(std::string& out, double value) { out = WidenExponent(FormatGeneral(value, 6), 3); }

std::string FormatFloat15(double value) { return FormatGeneral(value, 15); }

std::string FormatFloatText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Negative zero compares equal to 0 too, so it loses its sign here.
  if (value == 0) return "0";
  // 15 significant digits decide the exponent the form is chosen by.
  std::string e = FormatExponent(value, 14);
  const std::size_t mark = e.find('e');
  const int exponent = std::atoi(e.c_str() + mark + 1);
  auto trim = [](std::string s) {
    if (s.find('.') == std::string::npos) return s;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  // The exponent is taken after rounding: 999999999999999.9 rounds to 1.00000000000000e+15 at 15
  // digits and so prints as "1E15".
  if (exponent < -5 || exponent >= 15) return trim(e.substr(0, mark)) + "E" + std::to_string(exponent);
  // 14 - exponent decimals make 15 significant digits: 0.00015 has exponent -4, gets 18 decimals
  // and is trimmed back. The exponent test above keeps the count between 0 and 19.
  return trim(FormatFixed(value, 14 - exponent));
}
