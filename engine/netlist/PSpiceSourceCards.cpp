#include "PSpiceSourceCards.h"

#include <cctype>

#include "NumberReader.h"

namespace {
bool SameNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

const char* const kEForms[] = {"POLY", "VALUE", "TABLE", "LAPLACE", "FREQ", "CHEBYSHEV"};
}  // namespace

bool IsPSpiceSourceCard(const std::string& cardText) {
  std::size_t start = cardText.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(cardText[start])));
  if (letter != 'e' && letter != 'g') return false;
  std::string rest = cardText.substr(start), token;
  for (int i = 0; i < 4; ++i) {
    GetCardTokenStr(rest, token, false);
    if (token.empty()) return true;  // no fourth token: the PSpice form
  }
  // G has no POLY keyword of its own in this list.
  for (const char* form : kEForms) {
    if (letter == 'g' && form == kEForms[0]) continue;
    if (SameNoCase(token, form)) return true;
  }
  return false;
}
