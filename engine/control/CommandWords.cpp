#include "CommandWords.h"

#include <pwd.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngineHooks.h"
#include "Variables.h"
#include "runtime/EngineUtils.h"
#include "runtime/Quote.h"
#include "runtime/Wordlist.h"

namespace {
std::string HomeOf(const std::string& user) {
  if (user.empty()) {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir ? pw->pw_dir : "";
    return "";
  }
  const passwd* pw = ::getpwnam(user.c_str());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}
}  // namespace

wordlist* LexCommandLine(const char* text) {
  if (!text) return nullptr;
  if (text[0] == '#') return nullptr;
  constexpr std::size_t kMaxWord = 511;
  wordlist* words = nullptr;
  std::string word;
  auto endWord = [&] {
    if (!word.empty()) words = AppendWordList(words, NewWordFrom(word.c_str()));
    word.clear();
  };
  int depth = 0;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (word.size() >= kMaxWord) {
      EngineMessages().WriteErrorLine("Warning: word too long.");
      EngineMessages().WriteErrorLine(std::string(text, strnlen(text, 59)) + "...");
      endWord();
      continue;  // the character is lost with the cut
    }
    if (c == '\r') break;
    if (c == ' ' || c == '\t') {
      endWord();
    } else if (c == '"' || c == '\'' || c == '`') {
      word += c;
      for (++p; *p && *p != c; ++p) {
        if (word.size() >= kMaxWord - 1) break;
        if (*p == '\\' && p[1]) {
          ++p;
          word += QuoteChar(*p);
        } else if (*p != '\\') {
          word += *p;
        }
      }
      if (!*p) break;
      word += c;  // the closing quote, found or supplied at the limit
      if (*p != c) --p;
    } else if (c == ',' && depth < 1) {
      if (word.empty()) word += c;
      else endWord();
    } else {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      word += c;
    }
  }
  endWord();
  return words ? words : NewWord();
}

char* ExpandTildeWord(const char* word) {
  if (!word) return nullptr;
  std::string text = word;
  if (text.empty() || text[0] != '~') return CopyString(word);
  std::size_t slash = text.find_first_of("/\\");
  std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  std::string home = HomeOf(user);
  if (home.empty()) return CopyString(word);
  StripTrailingBackslash(home);
  std::string rest = slash == std::string::npos ? "" : text.substr(slash);
  return CopyPascalString(home + rest);
}

std::optional<double> ParseNumber(const char*& cursor, bool whole) {
  const char* p = cursor;
  double sign = 1;
  if (*p == '+' || *p == '-') sign = (*p++ == '-') ? -1 : 1;
  if (!(IsDigit(static_cast<unsigned char>(*p)) || (*p == '.' && IsDigit(static_cast<unsigned char>(p[1])))))
    return std::nullopt;
  double number = 0;
  for (; IsDigit(static_cast<unsigned char>(*p)); ++p) number = number * 10 + (*p - '0');
  if (*p == '.' && IsDigit(static_cast<unsigned char>(p[1]))) {
    double scale = 0.1;
    for (++p; IsDigit(static_cast<unsigned char>(*p)); ++p, scale /= 10) number += (*p - '0') * scale;
  }
  double exponent = 0;
  if ((*p == 'e' || *p == 'E') && (IsDigit(static_cast<unsigned char>(p[1])) ||
                                   ((p[1] == '+' || p[1] == '-') && IsDigit(static_cast<unsigned char>(p[2]))))) {
    ++p;
    double expSign = 1;
    if (*p == '+' || *p == '-') expSign = (*p++ == '-') ? -1 : 1;
    for (; IsDigit(static_cast<unsigned char>(*p)); ++p) exponent = exponent * 10 + (*p - '0');
    if (*p == '.') {
      double scale = 0.1;
      for (++p; IsDigit(static_cast<unsigned char>(*p)); ++p, scale /= 10) exponent += (*p - '0') * scale;
    }
    exponent *= expSign;
  } else {
    switch (ToLowerAscii(static_cast<unsigned char>(*p))) {
      case 't':
        exponent = 12;
        ++p;
        break;
      case 'g':
        exponent = 9;
        ++p;
        break;
      case 'k':
        exponent = 3;
        ++p;
        break;
      case 'u':
        exponent = -6;
        ++p;
        break;
      case 'n':
        exponent = -9;
        ++p;
        break;
      case 'p':
        exponent = -12;
        ++p;
        break;
      case 'f':
        exponent = -15;
        ++p;
        break;
      case 'm':
        if (CiPrefix("meg", p)) {
          exponent = 6;
          p += 3;
        } else if (CiPrefix("mil", p)) {
          number *= 25.4;
          exponent = -6;
          p += 3;
        } else {
          exponent = -3;
          ++p;
        }
        break;
      default: break;
    }
  }
  if (whole) {
    if (*p) return std::nullopt;
  } else if (!Variables().StrictNumParse) {
    while (IsAlpha(static_cast<unsigned char>(*p)) || *p == '_') ++p;
  } else if (*p && IsDigit(static_cast<unsigned char>(p[-1]))) {
    if (*p != '_') return std::nullopt;
    while (IsAlpha(static_cast<unsigned char>(*p)) || *p == '_') ++p;
  }
  cursor = p;
  return sign * number * std::pow(10.0, exponent);
}
