/*
 * Cuts card text into tokens and turns numbers with scale letters, or expressions in braces, into
 * values. The readers move a cursor past what they consumed, so successive calls walk along a
 * card; the Str variants erase the consumed front of a string instead. ReadValueOrExpression hands
 * text in braces to the installed parser and anything else to ReadNumber, which reads in place or,
 * in token mode, first cuts out the token by the rules of GetNumberToken. The parser pointer is
 * module-wide state and has to be installed before the first expression is read.
 */
#include "NumberReader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "ResultCodes.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// Null until SetExpressionParser is called; until then a brace expression ends in the same error
// as one that does not parse.
TExpressionParser expressionParser = nullptr;

bool IsCardSeparator(char c) { return c == '\t' || c == ' ' || c == '(' || c == ')' || c == ',' || c == '='; }

// Blanks and tabs go in either case, commas and equals signs on request, parentheses not at all: a
// caller can still see a "(" that follows the token.
const char* SkipAfterToken(const char* p, bool skipCommaEquals) {
  while (*p == '\t' || *p == ' ' || (skipCommaEquals && (*p == ',' || *p == '='))) ++p;
  return p;
}

// The copy comes from the engine heap, so it is released with EngineFree. An empty range gives an
// empty string, not null.
char* CopyRange(const char* begin, const char* end) {
  const std::size_t length = static_cast<std::size_t>(end - begin);
  char* copy = static_cast<char*>(EngineAllocUninitialized(length + 1));
  std::memcpy(copy, begin, length);
  copy[length] = '\0';
  return copy;
}

bool IsDigitOrPoint(char c) { return IsDigit(static_cast<unsigned char>(c)) || c == '.'; }
}  // namespace

// Leading separators are skipped whatever the flag says; the flag governs what is skipped after
// the token. At the end of the text the token is empty and the result is still rcOk, so callers
// test the token for emptiness.
int GetCardToken(const char*& cursor, char*& token, bool skipCommaEquals) {
  const char* p = cursor;
  while (IsCardSeparator(*p)) ++p;
  const char* start = p;
  while (*p && !IsCardSeparator(*p)) ++p;
  token = CopyRange(start, p);
  cursor = SkipAfterToken(p, skipCommaEquals);
  return rcOk;
}

int GetCardTokenStr(std::string& text, std::string& token, bool skipCommaEquals) {
  const char* cursor = text.c_str();
  char* t = nullptr;
  GetCardToken(cursor, t, skipCommaEquals);
  token = t;
  EngineFree(t);
  // The cursor points into text's own buffer, so the consumed length is worked out before the
  // erase moves the characters.
  text.erase(0, static_cast<std::size_t>(cursor - text.c_str()));
  return rcOk;
}

namespace {
// The number token at cursor: its text from start to end, and where the
// cursor goes after it.
const char* FindNumberToken(const char* cursor, bool skipCommaEquals, const char*& start, const char*& end) {
  const char* p = cursor;
  while (IsCardSeparator(*p)) ++p;
  start = p;
  // A quoted token is handed out without its quotes and may hold separators and operators. Without
  // a closing quote it runs to the end of the text.
  if (*p == '"' || *p == '\'') {
    char quote = *p++;
    start = p;
    while (*p && *p != quote) ++p;
    end = p;
    if (*p == quote) ++p;
  } else {
    // scan is 0 before anything, 1 within a sign or the digits, 2 just after an exponent letter
    // and 3 beyond that. A sign is taken in states 0 and 2 and ends the token in 1 and 3: "1e-3+2"
    // gives "1e-3", and "5-3" gives "5".
    int scan = 0;
    for (; *p && !IsCardSeparator(*p) && *p != '*' && *p != '/' && *p != '^'; ++p) {
      char c = *p;
      if (c == '+' || c == '-') {
        if (scan == 1 || scan == 3) break;
        scan = scan == 0 ? 1 : 3;
      } else if (IsDigitOrPoint(c)) {
        scan = scan <= 1 ? 1 : 3;
      } else if ((c == 'e' || c == 'E') && scan == 1) {
        scan = 2;
      } else {
        scan = 3;
      }
    }
    end = p;
  }
  return SkipAfterToken(p, skipCommaEquals);
}
}  // namespace

int GetNumberToken(const char*& cursor, char*& token, bool skipCommaEquals) {
  const char *start = nullptr, *end = nullptr;
  const char* after = FindNumberToken(cursor, skipCommaEquals, start, end);
  token = CopyRange(start, end);
  cursor = after;
  return rcOk;
}

namespace {
// 10^e as the library's pow answers it, for the exponents of most numbers
// of a deck (the scale letters' and a few more): taken from a table made by
// the same calls once, not by a call per number. The calls go through a
// pointer the compiler cannot see through: it would otherwise work the
// table out itself, rounded as the library does not always round (10^23
// lies halfway between two doubles).
constexpr int kTabledPower = 40;
double PowerOfTen(int e) {
  static const auto table = [] {
    double (*volatile libraryPow)(double, double) = &::pow;
    std::array<double, 2 * kTabledPower + 1> powers{};
    for (int i = -kTabledPower; i <= kTabledPower; ++i)
      powers[static_cast<size_t>(i + kTabledPower)] = libraryPow(10.0, static_cast<double>(i));
    return powers;
  }();
  if (e < -kTabledPower || e > kTabledPower) return std::pow(10.0, e);
  // The table has 81 entries: e = -40 is entry 0 and e = 40 is entry 80.
  return table[static_cast<size_t>(e + kTabledPower)];
}

// Reads a number in place; on error leaves p where the reading stopped (at the
// start for a backslash) and answers 1.
double ReadNumberAt(const char*& p, int& error, bool skipTrailingLetters, const char* start) {
  error = 0;
  if (*p == '+') ++p;
  double sign = 1.0;
  if (*p == '-') {
    sign = -1.0;
    ++p;
  }
  if (!IsDigitOrPoint(*p)) {
    error = 1;
    return 0.0;
  }
  double mantissa = 0.0;
  // n is the power of ten still owed to the mantissa. Fraction digits lower it and scale letters
  // shift it, so one multiplication at the end does all the scaling: "2.5k" gives mantissa 25 and
  // n = -1 + 3 = 2, hence 2500.
  int n = 0;
  for (; IsDigit(static_cast<unsigned char>(*p)); ++p) mantissa = 10.0 * mantissa + (*p - '0');
  if (*p == '.') {
    for (++p; IsDigit(static_cast<unsigned char>(*p)); ++p) {
      mantissa = 10.0 * mantissa + (*p - '0');
      --n;
    }
  }
  if (*p == '\\') {
    error = 1;
    p = start;
    return 0.0;
  }
  int exponent = 0;
  if (*p == 'D' || *p == 'E' || *p == 'd' || *p == 'e') {
    ++p;
    if (*p == '+') ++p;
    int expSign = 1;
    if (*p == '-') {
      expSign = -1;
      ++p;
    }
    // Digits past the limit are consumed but not added. The exponent therefore stays at or below
    // 999999 and cannot overflow an int, while the cursor still passes the whole number.
    for (; IsDigit(static_cast<unsigned char>(*p)); ++p)
      if (exponent < 100000) exponent = 10 * exponent + (*p - '0');
    exponent *= expSign;
  }
  // A scale letter may also follow an exponent, and the two add up: "1e3k" is 10^6.
  switch (*p) {
    case 'F':
    case 'f':
      n -= 15;
      ++p;
      break;
    case 'P':
    case 'p':
      n -= 12;
      ++p;
      break;
    case 'N':
    case 'n':
      n -= 9;
      ++p;
      break;
    case 'U':
    case 'u':
      n -= 6;
      ++p;
      break;
    case 'K':
    case 'k':
      n += 3;
      ++p;
      break;
    case 'G':
    case 'g':
      n += 9;
      ++p;
      break;
    case 'T':
    case 't':
      n += 12;
      ++p;
      break;
    case 'M':
    case 'm': {
      char next = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(p[1])));
      // A lone M in either case is milli. The tests run from left to right, so p[2] is not read
      // when the text ends at p[1].
      if (p[1] == '\0' || p[2] == '\0' || (next != 'e' && next != 'i')) {
        n -= 3;
        ++p;
      } else {
        char third = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(p[2])));
        if (next == 'e' && third == 'g') {
          n += 6;
          p += 3;
        } else if (next == 'i' && third == 'l') {
          // A mil is 25.4 micrometres: "10mil" becomes 254 with n = -6, or 2.54e-4.
          mantissa *= 25.4;
          n -= 6;
          p += 3;
        }
      }
      break;
    }
    default: break;
  }
  // Drops a unit behind the scale letter: in "10pF" the p scales and the F is skipped. An F
  // directly after the digits has already been taken as femto.
  if (skipTrailingLetters)
    while (IsAlpha(static_cast<unsigned char>(*p))) ++p;
  // Zero stays zero whatever its exponent (not 0 times infinity).
  if (mantissa == 0.0) return sign * 0.0;
  return sign * mantissa * PowerOfTen(n + exponent);
}
}  // namespace

double ReadNumber(const char*& cursor, int& error, std::string& errorText, bool skipTrailingLetters, bool tokenMode) {
  errorText.clear();
  const char* start = cursor;
  double value = 0.0;
  if (!tokenMode) {
    // The last argument is passed by value, so it keeps the beginning of the number while the
    // first one moves the caller's cursor. Leading blanks are not skipped in this mode.
    value = ReadNumberAt(cursor, error, skipTrailingLetters, cursor);
  } else {
    // The token is read from a copy that ends it; a value's token is short,
    // so the copy mostly stays on the stack.
    const char *tokenStart = nullptr, *tokenEnd = nullptr;
    cursor = FindNumberToken(cursor, true, tokenStart, tokenEnd);
    const std::string token(tokenStart, tokenEnd);
    const char* p = token.c_str();
    value = ReadNumberAt(p, error, skipTrailingLetters, token.c_str());
    if (error != 0) {
      // A failed token read puts the cursor back, so the caller can read the same text again as a
      // word.
      cursor = start;
      return 0.0;
    }
  }
  // An overflow would pass on as an infinite value (an open resistor, say).
  if (error == 0 && !std::isfinite(value)) {
    // The cursor may already be past the separators behind the number, so they are trimmed to
    // leave just the number in the message.
    error = rcBadValue;
    std::string_view text(start, static_cast<std::size_t>(cursor - start));
    while (!text.empty() && (IsCardSeparator(text.back()) || text.back() == '\r' || text.back() == '\n'))
      text.remove_suffix(1);
    while (!text.empty() && IsCardSeparator(text.front())) text.remove_prefix(1);
    errorText = "Error: Number out of range: " + std::string(text);
    return 0.0;
  }
  return value;
}

void SetExpressionParser(TExpressionParser parser) { expressionParser = parser; }

std::unique_ptr<TAbstractValue> ReadValueOrExpression(const char*& cursor, int& error, std::string& errorText,
                                                      bool markNodeExpressions, bool skipTrailingLetters,
                                                      bool tokenMode, int lineNumber, TSymbolTable* table,
                                                      TAbstractCircuit* circuit) {
  error = 0;
  errorText.clear();
  while (*cursor == ' ' || *cursor == ',') ++cursor;
  if (*cursor != '{') {
    double value = ReadNumber(cursor, error, errorText, skipTrailingLetters, tokenMode);
    if (error != 0) return nullptr;
    return std::make_unique<TRealValue>(value);
  }
  const char* p = cursor + 1;
  int depth = 1;
  // Depth counts nested braces, so "{a+{b}}" ends at its second closing brace, not at the first.
  for (; *p; ++p) {
    if (*p == '{') ++depth;
    else if (*p == '}' && --depth == 0) break;
  }
  if (!*p) {
    cursor = p;
    error = rcBadParameter;
    errorText = "Error: Closing } expected in expression";
    return nullptr;
  }
  std::string expression(cursor + 1, p);
  // The cursor moves on before the parse, so it is past the expression even when the parser
  // refuses it.
  cursor = p + 1;
  std::string treeError;
  std::unique_ptr<TAbstractParseTree> tree;
  if (expressionParser) tree = expressionParser(expression, circuit, lineNumber, table, markNodeExpressions, treeError);
  if (!tree) {
    error = rcBadParameter;
    errorText = treeError + "\rError parsing expression.";
    return nullptr;
  }
  return std::make_unique<TParseTreeValue>(std::move(tree));
}

std::unique_ptr<TAbstractValue> ReadValueOrExpressionStr(std::string& text, int& error, std::string& errorText,
                                                         bool tokenMode, int lineNumber, TSymbolTable* table,
                                                         TAbstractCircuit* circuit) {
  char* copy = CopyPascalString(text);
  const char* cursor = copy;
  auto value = ReadValueOrExpression(cursor, error, errorText, true, false, tokenMode, lineNumber, table, circuit);
  // The offset into the copy has to be taken before the copy is freed.
  text.erase(0, static_cast<std::size_t>(cursor - copy));
  EngineFree(copy);
  return value;
}
