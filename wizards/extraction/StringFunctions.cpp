/*
 * Reads typed numbers with scale letters into plain exponent form, matches names against patterns
 * with * and ?, and turns commas into points. ValidateNumberText reads one character at a time;
 * the two ValidateNumberEdit overloads put its text back and show its message. The wildcard
 * functions all come down to the recursive MatchFrom, on upper-cased copies where letter case is
 * to be ignored.
 */
#include "StringFunctions.h"

#include <cctype>

#include "Controls.h"
#include "MessageBoxes.h"
#include "SysUtils.h"

namespace {

bool IsDigitAt(const std::string& s, size_t i) { return i < s.size() && std::isdigit((unsigned char)s[i]); }

// The exponent a scale letter stands for; empty when c is none.
std::string ScaleExponent(const std::string& text, size_t i) {
  switch (std::toupper((unsigned char)text[i])) {
    case 'F': return "E-15";
    case 'P': return "E-12";
    case 'N': return "E-9";
    case 'U': return "E-6";
    // M alone is milli, MEG in any letter case mega: 2M gives 2E-3, 2MEG gives 2E+6. After a final
    // M, substr starts at the text's end, which is allowed and yields an empty string.
    case 'M': return SameText(text.substr(i + 1, 2), "EG") ? "E+6" : "E-3";
    case 'K': return "E+3";
    case 'G': return "E+9";
    case 'T': return "E+12";
    default: return "";
  }
}

bool MatchFrom(const std::string& text, size_t t, const std::string& pattern, size_t p) {
  if (pattern.compare(p, std::string::npos, "*") == 0) return true;
  if (t == text.size()) return p == pattern.size();
  if (p == pattern.size()) return false;
  // The star first stands for nothing, then takes one character and stays in force, so that longer
  // stretches are tried in turn.
  if (pattern[p] == '*') return MatchFrom(text, t, pattern, p + 1) || MatchFrom(text, t + 1, pattern, p);
  if (pattern[p] == '?' || pattern[p] == text[t]) return MatchFrom(text, t + 1, pattern, p + 1);
  return false;
}

}  // namespace

TNumberEditResult ValidateNumberText(const std::string& text, char decimal) {
  TNumberEditResult out{text, ""};
  if (text.empty()) return out;
  std::string result;
  bool exponentSeen = false, lastTaken = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = char(std::toupper((unsigned char)text[i]));
    bool taken = false, stop = false;
    if (std::isdigit((unsigned char)c) || c == decimal) {
      result += text[i];
      taken = true;
    } else if (c == 'E') {
      // A sign is taken only with a digit behind it: 1E- ends as 1 with a message, not as a broken
      // exponent.
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-') && IsDigitAt(text, i + 2)) {
        result += text.substr(i, 2);
        ++i;
        exponentSeen = taken = true;
      } else if (IsDigitAt(text, i + 1)) {
        result += text[i];
        exponentSeen = taken = true;
      } else {
        stop = true;
      }
    } else if (!exponentSeen && !ScaleExponent(text, i).empty()) {
      // A scale letter ends the reading: 4.7kOhm becomes 4.7E+3, and the rest is dropped without a
      // message.
      result += ScaleExponent(text, i);
      taken = stop = true;
    } else if (!exponentSeen && (c == 'V' || c == 'A' || c == 'S')) {
      // A unit letter right after a number is dropped silently (5V gives 5); with nothing before
      // it, it counts as unreadable.
      taken = lastTaken;
      stop = true;
    } else {
      stop = true;
    }
    if (taken) {
      // A scale letter or exponent with no digits before it gets the mantissa 1: k becomes 1E+3.
      if (!result.empty() && (result[0] == 'E' || result[0] == 'e')) result = "1" + result;
      out.Text = result;
    } else {
      out.Text = result;
      if (!exponentSeen)
        out.Message = c == '-' ? "Enter a value greater than zero."
                               : "The value you have entered is not a valid floating point value.";
    }
    lastTaken = taken;
    if (stop || !taken) break;
  }
  return out;
}

void ValidateNumberEdit(std::string& boxText) {
  TNumberEditResult r = ValidateNumberText(boxText);
  boxText = r.Text;
  if (!r.Message.empty()) ShowInfoBox(r.Message);
}

void ValidateNumberEdit(TWinControl& box) {
  const TNumberEditResult r = ValidateNumberText(box.GetText());
  box.SetText(r.Text);
  if (r.Message.empty()) return;
  ShowInfoBox(r.Message);
  if (box.CanFocus()) box.SetFocus();
}

bool WildcardMatch(const std::string& text, const std::string& pattern) { return MatchFrom(text, 0, pattern, 0); }

bool WildcardMatchText(const std::string& text, const std::string& pattern, bool caseSensitive) {
  if (caseSensitive) return WildcardMatch(text, pattern);
  return WildcardMatch(UpperCase(text), UpperCase(pattern));
}

int FindWildcardIndex(const TStringList& list, const std::string& pattern) {
  for (int i = 0; i < list.Count(); ++i)
    if (WildcardMatchText(list.Strings(i), pattern, false)) return i;
  return -1;
}

std::string ReplaceCommaWithPoint(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}
