/*
 * Turns raw SPICE text into values and positions, working on strings and line lists passed in and
 * keeping no state between calls. NumberPrefix finds where a number ends, and SpiceStrToFloat
 * scales it by the letter found there. The token readers cut a token off the string they are
 * given, so repeated calls walk a line. Keyword tests look at the very start of a line, and the
 * line searches return an index, or -1 when nothing fits.
 */
#include "SpiceText.h"
#include <charconv>
#include "SysUtils.h"

namespace {
// Length of a well-formed UTF-8 character starting at i, 0 when there is none.
size_t Utf8Length(const std::string& s, size_t i) {
  unsigned char c = (unsigned char)s[i];
  // ASCII also yields 0, as do continuation bytes and 0xC0 or 0xC1, so the caller has to copy such
  // bytes itself.
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  // Bytes from 0xF5 up land in the three-byte case above and are refused here.
  if (c >= 0xF5 || n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if (((unsigned char)s[i + k] & 0xC0) != 0x80) return 0;
  return n;
}

// How many characters of s read as a decimal number (leading blanks, sign,
// fraction, exponent); 0 when none do.
size_t NumberPrefix(const std::string& s, double& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit((unsigned char)s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit((unsigned char)s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is taken only when a digit follows: "2e3" is read whole, while "2e" stops at
    // the "e".
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit((unsigned char)s[j])) {
      while (j < s.size() && std::isdigit((unsigned char)s[j])) ++j;
      i = j;
    }
  }
  std::string text = s.substr(start, i - start);
  // from_chars accepts a leading minus but no plus.
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  std::from_chars(text.data(), text.data() + text.size(), value);
  // The count includes the leading blanks, so it serves directly as an index into s.
  return i;
}

bool IsTokenStop(char c, bool withCommaEquals) {
  return c == '\t' || c == ' ' || c == '(' || c == ')' || (withCommaEquals && (c == ',' || c == '='));
}
bool StartsKeyword(const std::string& line, const char* keyword) { return StartsText(keyword, line); }
}  // namespace

std::string DecodeNetlistText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // A lone byte that went through a wide text comes back as U+008E.
    if (text.compare(i, 2, "\xC2\x8E") == 0) {
      // This case has to come before Utf8Length, which would accept the pair as an ordinary
      // character and copy it unchanged.
      out += "||";
      i += 2;
    } else if (size_t n = Utf8Length(text, i)) {
      out.append(text, i, n);
      i += n;
    } else {
      if ((unsigned char)text[i] == 0x8E) out += "||";
      else out += text[i];
      ++i;
    }
  }
  return out;
}

double SpiceStrToFloat(const std::string& input) {
  std::string text = input.substr(0, 255);
  if (text.empty()) return 0;
  double value = 0;
  size_t stop = NumberPrefix(text, value);
  // A comma where the number stopped is taken as a decimal comma and the text is read again:
  // "1,5k" first gives 1, then 1.5 with the stop at "k", so 1500.
  if (stop < text.size() && text[stop] == ',') {
    text[stop] = '.';
    value = 0;
    stop = NumberPrefix(text, value);
  }
  if (stop >= text.size()) return value;
  const std::string upper = UpperCase(text);
  // Only the text right at the stop counts and the rest is ignored: "10uF" is 10e-6, but "1F" is
  // 1e-15.
  switch (upper[stop]) {
    case 'F': return value * 1e-15;
    case 'P': return value * 1e-12;
    case 'N': return value * 1e-9;
    case 'U': return value * 1e-6;
    // "2MEG" is 2e6 and "2M" is 2e-3, in either case of letters.
    case 'M': return upper.find("MEG") == stop ? value * 1e6 : value * 1e-3;
    case 'K': return value * 1e3;
    case 'G': return value * 1e9;
    case 'T': return value * 1e12;
    default: return value;
  }
}

// Checks characters only, not the number's form: "1k5" passes, a blank or a brace fails, and empty
// text passes.
bool IsSpiceNumberText(const std::string& text) {
  if (text.empty()) return true;
  auto sign = [](char c) { return c == '+' || c == '-' || c == '.' || std::isdigit((unsigned char)c); };
  if (!sign(text[0])) return false;
  for (char c : text)
    if (!sign(c) && !std::isalpha((unsigned char)c)) return false;
  return true;
}

bool IsBracedExpression(const std::string& text) { return text.empty() || (text.front() == '{' && text.back() == '}'); }

// Empty text and a leading digit both pass, as in "1N4148".
bool IsIdentifierText(const std::string& text) {
  for (char c : text)
    if (!std::isalnum((unsigned char)c) && c != '_') return false;
  return true;
}

// With skipCommaEquals false, "IS=2n" gives "IS" and leaves "=2n", so a caller can still see the
// equals sign; with true it leaves "2n". The token is empty once nothing but separators remains.
void NextSpiceToken(std::string& line, bool skipCommaEquals, std::string& token) {
  size_t i = 0;
  while (i < line.size() && IsTokenStop(line[i], true)) ++i;
  size_t j = i;
  while (j < line.size() && !IsTokenStop(line[j], true)) ++j;
  token = line.substr(i, j - i);
  while (j < line.size() &&
         (line[j] == '\t' || line[j] == ' ' || (skipCommaEquals && (line[j] == ',' || line[j] == '='))))
    ++j;
  line.erase(0, j);
}

// Mirrors NextSpiceToken from the right: "A B=3" gives "3" and leaves "A B=", or "A B" with
// skipCommaEquals.
void LastSpiceToken(std::string& line, bool skipCommaEquals, std::string& token) {
  size_t j = line.size();
  while (j > 0 && IsTokenStop(line[j - 1], true)) --j;
  size_t i = j;
  while (i > 0 && !IsTokenStop(line[i - 1], true)) --i;
  token = line.substr(i, j - i);
  while (i > 0 &&
         (line[i - 1] == '\t' || line[i - 1] == ' ' || (skipCommaEquals && (line[i - 1] == ',' || line[i - 1] == '='))))
    --i;
  line.erase(i);
}

void StripSemicolonComment(std::string& line) {
  size_t p = line.find(';');
  if (p != std::string::npos) line.erase(p);
}

void JoinContinuationLines(TStringList& lines, bool stripComments) {
  for (int i = 0; i + 1 < lines.Count();) {
    std::string next = lines.Strings(i + 1);
    if (stripComments) StripSemicolonComment(next);
    next = Trim(next);
    if (!next.empty() && next[0] == '+') {
      lines.SetString(i, lines.Strings(i) + " " + Trim(next.substr(1)));
      // The index stays put after a join, so a run of "+" lines folds into the same line.
      lines.Delete(i + 1);
    } else ++i;
  }
}

int FindModelDefinitionLine(const TStringList& lines, const std::string& name) {
  const std::string wanted = UpperCase(name);
  // Without this, an empty name would match a definition line that has no name.
  if (wanted.empty()) return -1;
  int depth = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines.Strings(i);
    // Lines inside a subcircuit are passed over, so a model local to one is not found.
    if (depth > 0) {
      if (StartsKeyword(line, ".ENDS")) --depth;
      continue;
    }
    bool subckt = StartsKeyword(line, ".SUBCKT");
    if (!subckt && !StartsKeyword(line, ".MODEL")) continue;
    std::string rest = line.substr(subckt ? 7 : 6), token;
    NextSpiceToken(rest, true, token);
    token = UpperCase(token);
    if (subckt) ++depth;
    // The wanted name may carry a dialect prefix the text lacks: "SIMETRIX_Q1" finds ".MODEL Q1".
    if (wanted == token || wanted == "SIMETRIX_" + token || wanted == "SIMPLIS_" + token) return i;
  }
  return -1;
}

void ReadTextLines(std::istream& file, TStringList& lines) {
  // A stream already read to its end has its fail bit set, and seekg would then do nothing.
  file.clear();
  file.seekg(0);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.Add(line);
  }
}

// Expects start at the ".SUBCKT" line itself; nested subcircuits raise the depth, so their ".ENDS"
// lines are not mistaken for the outer one.
int FindSubcircuitEndLine(const TStringList& lines, int start) {
  int depth = 0;
  for (int i = start; i < lines.Count(); ++i) {
    const std::string& line = lines.Strings(i);
    if (StartsKeyword(line, ".SUBCKT")) ++depth;
    else if (StartsKeyword(line, ".ENDS") && --depth == 0) return i;
  }
  return -1;
}

// Compares first letters without regard to case: prefix "D" keeps "d1", while "X" turns "R1" into
// "XR1". An empty prefix sets error but still returns the designator unchanged.
std::string SpiceDesignator(const std::string& prefix, const std::string& designator, std::string& error) {
  error = prefix.empty() ? kNoSpicePrefixError : "";
  if (!prefix.empty() && !designator.empty() &&
      std::toupper((unsigned char)designator[0]) != std::toupper((unsigned char)prefix[0]))
    return prefix + designator;
  return designator;
}
