#include "FileTokens.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "runtime/EngineHeap.h"

namespace {
bool IsSeparator(char c) { return (c >= 9 && c <= 13) || c == ' ' || c == '(' || c == ')' || c == ',' || c == '='; }
const char* SkipSeparators(const char* p) {
  while (*p && IsSeparator(*p)) ++p;
  return p;
}
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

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
