#include "CodeModelCards.h"

#include <cstring>
#include <string>

#include "runtime/EngineUtils.h"

namespace {
bool IsSkipped(char c) { return c == '\t' || c == '\r' || c == ' ' || c == '(' || c == ')' || c == ',' || c == '='; }

bool IsMark(char c) { return c != '\0' && std::strchr("%<>[]~", c) != nullptr; }

bool EndsToken(char c) { return c == '\0' || std::strchr("\t\r %(),<=>[]~", c) != nullptr; }
}  // namespace

char* ReadCardToken(const char*& cursor) {
  const char* p = cursor;
  while (IsSkipped(*p)) ++p;
  if (!*p) {
    cursor = p;
    return nullptr;
  }
  const char* begin = p;
  const char* end;
  if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    begin = p + 1;
    end = close ? close : p + std::strlen(p);
    p = close ? close + 1 : end;
  } else if (IsMark(*p)) {
    end = ++p;
  } else if (*p == '{') {
    // Braces do not nest: the first "}" closes the expression.
    const char* close = std::strchr(p, '}');
    end = p = close ? close + 1 : p + std::strlen(p);
  } else {
    while (!EndsToken(*p)) ++p;
    end = p;
  }
  while (IsSkipped(*p)) ++p;
  cursor = p;
  return CopyPascalString(std::string(begin, end));
}
