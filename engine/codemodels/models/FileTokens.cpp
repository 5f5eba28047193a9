/*
 * Turns lines of text into tokens, numbers and value codes. A caller filters lines with
 * IsDataLine, cuts them with LineTokens and passes the pieces to ReadSpiceNumber or ValueCode.
 * CountDataLines reads on to the end of the file, so a caller that then wants the lines themselves
 * must rewind first.
 */
#include "FileTokens.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "runtime/EngineHeap.h"
#include "runtime/Stdio.h"

namespace {
bool IsSeparator(char c) { return (c >= 9 && c <= 13) || c == ' ' || c == '(' || c == ')' || c == ',' || c == '='; }
const char* SkipSeparators(const char* p) {
  while (*p && IsSeparator(*p)) ++p;
  return p;
}
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The first letter decides in either case, so M is milli; only "me" (1e6) and "mi" (25.4e-6) look
// one letter further. Other letters, such as the V of a unit, scale by 1.
double Scale(const char* p) {
  switch (std::tolower(static_cast<unsigned char>(p[0]))) {
    case 'f': return 1e-15;
    case 'p': return 1e-12;
    case 'n': return 1e-9;
    case 'u': return 1e-6;
    case 'm': {
      const int next = std::tolower(static_cast<unsigned char>(p[1]));
      return next == 'e' ? 1e6 : next == 'i' ? 25.4e-6 : 1e-3;
    }
    case 'k': return 1e3;
    case 'g': return 1e9;
    case 't': return 1e12;
    default: return 1.0;
  }
}
}  // namespace

char* ReadFileToken(const char** cursor) {
  const char* start = SkipSeparators(*cursor);
  const char* end = start;
  while (*end && !IsSeparator(*end)) ++end;
  *cursor = SkipSeparators(end);
  // Leading separators were skipped, so an empty token means the line has ended.
  if (end == start) return nullptr;
  const std::size_t n = static_cast<std::size_t>(end - start);
  char* token = static_cast<char*>(EngineAlloc(n + 1));
  std::memcpy(token, start, n);
  return token;
}

bool ReadSpiceNumber(const char* text, double* value) {
  constexpr std::size_t kMaxDigits = 81;
  char digits[kMaxDigits + 1] = {};
  std::size_t n = 0;
  const char* p = text;
  for (; *p && n < kMaxDigits; ++p) {
    const char c = *p;
    // e and E are kept as exponent marks. Another letter ends the digits and is left at p for
    // Scale: "1.5meg" splits into 1.5 and 1e6.
    if (std::isspace(static_cast<unsigned char>(c)) || (IsLetter(c) && c != 'e' && c != 'E')) break;
    digits[n++] = c;
  }
  char* stop = nullptr;
  const float number = std::strtof(digits, &stop);
  if (stop == digits) {
    *value = 0.0;
    return false;
  }
  const double scale = IsLetter(*p) ? Scale(p) : 1.0;
  *value = static_cast<float>(static_cast<double>(number) * scale);
  return true;
}

bool IsDataLine(const char* line) {
  if (line[0] == '*') return false;
  for (const char* p = line; *p; ++p)
    if (*p != '*' && !std::isspace(static_cast<unsigned char>(*p))) return true;
  return false;
}

int32_t CountDataLines(TEngineFile* file) {
  char line[kFileLineBytes];
  int32_t count = 0;
  while (FileGets(line, kFileLineBytes, file))
    if (IsDataLine(line)) ++count;
  return count;
}

std::vector<std::string> LineTokens(const char* line) {
  std::vector<std::string> tokens;
  while (char* token = ReadFileToken(&line)) {
    tokens.emplace_back(token);
    EngineFreeAndNil(token);
  }
  return tokens;
}

int32_t ValueCode(const char* token) {
  static const char* const kTokens[] = {"0s", "1s", "us", "0r", "1r", "ur", "0z", "1z", "uz", "0u", "1u", "uu"};
  if (std::strlen(token) != 2) return -1;
  // The position in the table is the code: "1z" is entry 7, state 1 plus 3 times strength 2.
  for (int32_t code = 0; code < 12; ++code)
    if (std::tolower(static_cast<unsigned char>(token[0])) == kTokens[code][0] &&
        std::tolower(static_cast<unsigned char>(token[1])) == kTokens[code][1])
      return code;
  return -1;
}
