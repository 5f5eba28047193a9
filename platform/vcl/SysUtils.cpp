/*
 * Formats and parses numbers, changes and compares text, splits paths, checks files and converts
 * between UTF-8 and UTF-16, all in free functions that share no state. Format, FormatFloat and
 * FloatToStr take their decimal digits from FormatV, which puts the thread under the C locale for
 * the length of one call. Parsing goes through std::from_chars, and the throwing and defaulting
 * forms wrap the Try functions. The path splitters work on the text alone through LastSep and
 * accept both slashes. The file routines hand std::filesystem an error_code, so file system errors
 * come back as results, not exceptions.
 */
#include "SysUtils.h"
#include <locale.h>
#include <strings.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Formats under the C locale for this thread only.
struct CLocaleScope {
  // When newlocale fails, c is null and neither the switch nor the destructor does anything, so
  // the thread keeps its locale. The order of the two members matters, since old is initialised
  // from c.
  locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  locale_t old = c ? uselocale(c) : locale_t(0);
  ~CLocaleScope() {
    if (c) {
      // The old locale goes back first, because freeing a locale that the thread still uses is
      // undefined.
      uselocale(old);
      freelocale(c);
    }
  }
};
bool IsSep(char c) { return c == '/' || c == '\\'; }
size_t LastSep(const std::string& p) {
  // Counts i down from the size and looks at i - 1, so the unsigned index never wraps below zero
  // and an empty path falls straight through to npos.
  for (size_t i = p.size(); i > 0; --i)
    if (IsSep(p[i - 1])) return i - 1;
  return std::string::npos;
}
}  // namespace

std::string FormatV(const char* format, va_list args) {
  CLocaleScope scope;
  va_list copy;
  // The measuring pass uses up an argument list, so it runs on a copy and leaves args fresh for
  // the writing pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // An encoding error makes n negative and gives an empty string, the same as an empty result.
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  // The extra byte is for the terminating null, which lands on the string's own terminator.
  if (n > 0) std::vsnprintf(out.data(), size_t(n) + 1, format, args);
  return out;
}

std::string Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string out = FormatV(format, ap);
  va_end(ap);
  return out;
}

// g++ 12 reports a false -Wrestrict inside the inlined string appends here.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// Prints the magnitude with the most decimals the picture allows, then trims optional zeros, pads,
// groups and adds the sign. For 1234.5 under "#,##0.0#" maxFrac is 2 and minFrac 1: "1234.50"
// loses one zero and gains a comma, giving "1,234.5".
std::string FormatFloat(const std::string& picture, double value) {
  size_t e = picture.find_first_of("Ee");
  std::string mant = picture.substr(0, e);
  size_t dot = mant.find('.');
  std::string intPart = mant.substr(0, dot);
  std::string fracPart = dot == std::string::npos ? "" : mant.substr(dot + 1);
  int minFrac = 0, maxFrac = 0, minInt = 0;
  for (char c : fracPart) {
    if (c == '0') ++minFrac, ++maxFrac;
    else if (c == '#') ++maxFrac;
  }
  for (char c : intPart)
    if (c == '0') ++minInt;
  bool thousands = intPart.find(',') != std::string::npos;
  int exponent = 0;
  // An E counts as an exponent only with a sign after it. Without one, the E and what follows are
  // ignored and the value prints plainly.
  bool sciMode = e != std::string::npos && e + 1 < picture.size() && (picture[e + 1] == '+' || picture[e + 1] == '-');
  bool neg = std::signbit(value) && value != 0;
  double v = std::fabs(value);
  if (sciMode && v != 0) {
    // Lowers the exponent so that minInt digits stand before the point: 12345 under "00.0E+0" has
    // exponent 4 - 1 = 3 and prints as "12.3E+3". Zero stays out of this branch because it has no
    // logarithm.
    exponent = int(std::floor(std::log10(v))) - (minInt > 1 ? minInt - 1 : 0);
    v /= std::pow(10.0, exponent);
    // Rounding can carry into one digit too many. Under "0.0E+0", 9.99 would print as "10.0", so
    // it is scaled once more and becomes "1.0E+1".
    if (std::stod(Format("%.*f", maxFrac, v)) >= std::pow(10.0, minInt > 0 ? minInt : 1)) {
      ++exponent;
      v /= 10;
    }
  }
  std::string digits = Format("%.*f", maxFrac, v);
  std::string ip = digits.substr(0, digits.find('.'));
  std::string fp = digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
  while (int(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
  // A picture without a '0' before the point drops a lone zero there: 0.5 under "#.##" gives ".5".
  if (ip == "0" && minInt == 0) ip.clear();
  if (int(ip.size()) < minInt) ip = std::string(size_t(minInt) - ip.size(), '0') + ip;
  if (thousands) {
    std::string grouped;
    for (size_t i = 0; i < ip.size(); ++i) {
      // A comma goes in wherever the digits still to come are a multiple of three. Padding came
      // earlier, so added zeros are grouped too.
      if (i > 0 && (ip.size() - i) % 3 == 0) grouped += ',';
      grouped += ip[i];
    }
    ip = grouped;
  }
  std::string out = ip;
  if (!fp.empty()) {
    out += '.';
    out += fp;
  }
  // Zero under "#.##" has lost all its digits by now and still has to show something.
  if (out.empty()) out = "0";
  // The sign stays only if a nonzero digit survived rounding: -0.001 under "0.00" gives "0.00".
  if (neg && out.find_first_not_of("0.,") != std::string::npos) out = std::string(1, '-').append(out);
  if (sciMode) {
    int expDigits = 0;
    // The zeros after the exponent's sign set its least width: "E+00" turns exponent 3 into
    // "E+03".
    for (size_t i = e + 2; i < picture.size() && picture[i] == '0'; ++i) ++expDigits;
    std::string ex = std::to_string(std::abs(exponent));
    if (int(ex.size()) < expDigits) ex = std::string(size_t(expDigits) - ex.size(), '0') + ex;
    out += picture[e];
    // A minus is written under either picture, a plus only under "E+".
    out += exponent < 0 ? "-" : (picture[e + 1] == '+' ? "+" : "");
    out += ex;
  }
  return out;
}

#pragma GCC diagnostic pop

std::string IntToStr(int64_t value) { return std::to_string(value); }

// Accepts decimal, or hexadecimal after '$' or "0x": "$1F" and "0x1F" both give 31. The leading
// '+' is skipped by hand because from_chars refuses it. On failure value keeps what it held.
bool TryStrToInt(const std::string& text, int& value) {
  std::string t = Trim(text);
  const char* b = t.c_str();
  if (*b == '+') ++b;
  int base = 10;
  if (*b == '$') {
    base = 16;
    ++b;
  } else if (b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
    base = 16;
    b += 2;
  }
  const char* end = t.c_str() + t.size();
  if (b == end) return false;
  auto r = std::from_chars(b, end, value, base);
  // The whole text must be used up, so "12abc" fails, as does a number outside int's range.
  return r.ec == std::errc() && r.ptr == end;
}
int StrToInt(const std::string& text) {
  int v;
  if (!TryStrToInt(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}
int StrToIntDef(const std::string& text, int fallback) {
  int v;
  return TryStrToInt(text, v) ? v : fallback;
}
bool TryStrToFloat(const std::string& text, double& value) {
  std::string t = Trim(text);
  const char* b = t.c_str();
  if (*b == '+') ++b;
  const char* end = t.c_str() + t.size();
  if (b == end) return false;
  auto r = std::from_chars(b, end, value);
  // from_chars stops at a comma in any locale, so "1,5" fails the end test.
  return r.ec == std::errc() && r.ptr == end;
}
double StrToFloat(const std::string& text) {
  double v;
  if (!TryStrToFloat(text, v)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}
double StrToFloatDef(const std::string& text, double fallback) {
  double v;
  return TryStrToFloat(text, v) ? v : fallback;
}
std::string FloatToStr(double value) { return Format("%.15g", value); }
int64_t Round(double value) { return int64_t(std::nearbyint(value)); }

std::string TrimLeft(const std::string& s) {
  // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and
  // being trimmed where char is signed.
  size_t i = 0;
  while (i < s.size() && (unsigned char)s[i] <= 32) ++i;
  return s.substr(i);
}
std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && (unsigned char)s[n - 1] <= 32) --n;
  return s.substr(0, n);
}
std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }
std::string UpperCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}
std::string LowerCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}
// Orders by the bytes of the upper-cased texts, so '_' sorts after the letters.
int CompareText(const std::string& a, const std::string& b) {
  std::string ua = UpperCase(a), ub = UpperCase(b);
  return ua.compare(ub) < 0 ? -1 : ua == ub ? 0 : 1;
}
// Case folding keeps the length, so texts of different sizes are told apart without making copies.
bool SameText(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareText(a, b) == 0; }
bool StartsText(const std::string& p, const std::string& s) {
  return s.size() >= p.size() && SameText(s.substr(0, p.size()), p);
}

std::string ExtractFilePath(const std::string& path) {
  size_t i = LastSep(path);
  return i == std::string::npos ? std::string() : path.substr(0, i + 1);
}
std::string ExtractFileDir(const std::string& path) {
  size_t i = LastSep(path);
  if (i == std::string::npos) return {};
  // A separator at the very start is the root and stays: "/a" gives "/", while "/a/b" gives "/a".
  return i == 0 ? path.substr(0, 1) : path.substr(0, i);
}
std::string ExtractFileName(const std::string& path) {
  size_t i = LastSep(path);
  return i == std::string::npos ? path : path.substr(i + 1);
}
std::string ExtractFileExt(const std::string& path) {
  // Only the name is searched, so a dot in a folder's name is no extension. "a.tar.gz" gives
  // ".gz".
  std::string name = ExtractFileName(path);
  size_t d = name.rfind('.');
  return d == std::string::npos ? std::string() : name.substr(d);
}
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::string cur = ExtractFileExt(path);
  // Cuts the old extension's length off the end, so ext must bring its own dot. A path without an
  // extension just gets ext added.
  return path.substr(0, path.size() - cur.size()) + ext;
}
std::string IncludeTrailingPathDelimiter(const std::string& path) {
  return !path.empty() && IsSep(path.back()) ? path : path + "/";
}
std::string ExpandFileName(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  // Resolves "." and ".." in the text alone, without following links or needing the file to exist.
  return ec ? path : p.lexically_normal().string();
}
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}
bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}
bool ForceDirectories(const std::string& path) {
  std::error_code ec;
  if (path.empty()) return false;
  // Most calls find the folder there: one look at it then, not two.
  if (DirectoryExists(path)) return true;
  fs::create_directories(path, ec);
  // Asks again instead of using create_directories' result, which is false when the folder was
  // already there, for instance made meanwhile by another process.
  return DirectoryExists(path);
}
bool DeleteFile(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

std::u16string Utf8ToWide(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    uint32_t cp = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is not decoded, and its lead byte stands as the
    // code point.
    if (extra && i + size_t(extra) < s.size() + 0 && i + size_t(extra) <= s.size() - 1 + 1) {
      // The mask keeps the lead byte's payload bits, 0x1F, 0x0F or 0x07 for one to three following
      // bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      cp = c & (0x3F >> extra);
      for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k) cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
    }
    i += size_t(extra) + 1;
    if (cp >= 0x10000) {
      // Splits a code point beyond 16 bits into a surrogate pair: 0x1F600 leaves 0xF600, which
      // becomes D83D DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else out += char16_t(cp);
  }
  return out;
}

std::string WideToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // Joins a surrogate pair and steps over its second unit: D83D DE00 gives 0x1F600 again.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}
