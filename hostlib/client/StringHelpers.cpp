/*
 * Provides path and text helpers, a line reader that goes through the host's file system, and two
 * orderings that compare digits inside text by value. NaturalCompare walks both texts in runs of
 * digits and non-digits and settles ties with a plain comparison. AlphaNumericCompare tries whole
 * numbers first, then tokens, and can call different texts equal.
 */
#include "StringHelpers.h"
#include <fstream>
#include "ClientApi.h"

namespace {
bool IsSep(char c) { return c == '/' || c == '\\'; }
int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) { return IsDigit(c) || c == '.'; }

int PlainCompare(const std::string& a, const std::string& b, bool caseSensitive) {
  if (caseSensitive) return Sign(a.compare(b));
  return CompareText(a, b);
}

// One run: characters of one class (digits or not), blanks skipped inside.
struct Run {
  std::string chars;
  bool digits = false;
};
// Takes the next run from position i and moves i past it: "item 2" gives "item", then "2". As
// blanks are skipped inside a run, "1 2" is the single run "12". At the end of the text the run is
// left empty, which CompareRuns relies on when one side finishes first.
bool NextRun(const std::string& s, size_t& i, Run& run) {
  while (i < s.size() && s[i] == ' ') ++i;
  run = Run{};
  if (i >= s.size()) return false;
  run.digits = IsDigit(s[i]);
  for (; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    if (IsDigit(s[i]) != run.digits) break;
    run.chars += s[i];
  }
  return true;
}

int CompareRuns(const Run& x, const Run& y, bool caseSensitive) {
  size_t n = std::max(x.chars.size(), y.chars.size());
  bool numeric = x.digits && y.digits;
  for (size_t k = 0; k < n; ++k) {
    auto at = [&](const Run& r) -> unsigned char {
      if (numeric) {
        // Two digit runs are lined up on the right with leading zeros, so "2" against "10"
        // compares as "02" against "10". No conversion to a number takes place, so long runs
        // cannot overflow.
        size_t pad = n - r.chars.size();
        return k < pad ? '0' : (unsigned char)r.chars[k - pad];
      }
      // Other runs are lined up on the left, and the missing characters count as 0, so a shorter
      // run sorts before a longer one that starts with it.
      unsigned char c = k < r.chars.size() ? (unsigned char)r.chars[k] : 0;
      if (!caseSensitive && c >= 'A' && c <= 'Z') c = (unsigned char)(c + 32);
      return c;
    };
    unsigned char p = at(x), q = at(y);
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

// An empty text reads as 0, so AlphaNumericCompare finds "" and "0" equal.
bool ReadsAsNumber(const std::string& s, double& v) {
  if (s.empty()) {
    v = 0;
    return true;
  }
  char c = s[0];
  if (!(c == '+' || c == '-' || c == '.' || IsDigit(c))) return false;
  return TryStrToFloat(s, v);
}

// A sign joins the number only at the start of the whole text and before a digit or point: "-5a"
// gives "-5" and "a", while "a-5" gives "a-" and "5".
std::string NextToken(const std::string& s, size_t& i, bool first) {
  size_t start = i;
  if (i >= s.size()) return {};
  if (first && (s[i] == '+' || s[i] == '-') && i + 1 < s.size() && IsNumberChar(s[i + 1])) ++i;
  bool number = IsNumberChar(s[i]);
  while (i < s.size() && IsNumberChar(s[i]) == number) ++i;
  return s.substr(start, i - start);
}
}  // namespace

// An empty text stays empty; adding the separator would turn it into the root folder.
std::string AddTrailingBackslash(const std::string& t) { return t.empty() || IsSep(t.back()) ? t : t + "/"; }
std::string AddTrailingBackslashShort(const std::string& t) {
  std::string r = AddTrailingBackslash(t);
  return r.size() > 255 ? r.substr(0, 255) : r;
}
std::string RemoveTrailingBackslash(const std::string& t) {
  return !t.empty() && IsSep(t.back()) ? t.substr(0, t.size() - 1) : t;
}
std::string IncludeTrailingChar(const std::string& t, char c) { return !t.empty() && t.back() == c ? t : t + c; }
bool SameTextNoCase(const std::string& a, const std::string& b) { return SameText(a, b); }

// Cuts the part before the first separator off the text. Without a match the rest goes to head and
// text becomes empty, so a caller can loop until text is empty. An empty separator counts as no
// match, since find would report it at position 0 and the text would never get shorter.
void SplitAtSeparator(std::string& text, const std::string& separator, std::string& head) {
  size_t p = separator.empty() ? std::string::npos : text.find(separator);
  if (p == std::string::npos) {
    head = text;
    text.clear();
    return;
  }
  head = text.substr(0, p);
  text = text.substr(p + separator.size());
}
void SplitAtSeparatorW(std::u16string& text, const std::u16string& separator, std::u16string& head) {
  size_t p = separator.empty() ? std::u16string::npos : text.find(separator);
  if (p == std::u16string::npos) {
    head = text;
    text.clear();
    return;
  }
  head = text.substr(0, p);
  text = text.substr(p + separator.size());
}

std::string WideToAnsi(const std::u16string& text) { return WideToUtf8(text); }

// Adds to the lines already in the list. Each line loses a trailing carriage return and is cut to
// 255 bytes.
void LoadLinesThroughVfs(const std::string& fileName, TStringList& lines) {
  TVfsTextFile file{};
  VFS_Assign(file, fileName);
  if (!file.Name[0]) return;  // no host file system: nothing to read
  std::ifstream is(file.Name);
  std::string line;
  while (std::getline(is, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.Add(line.substr(0, 255));
  }
}

int NaturalCompare(const std::string& a, const std::string& b, bool caseSensitive) {
  int plain = PlainCompare(a, b, caseSensitive);
  // Equal texts leave early; from here on plain is not 0 and can serve as the tie-breaker.
  if (plain == 0) return 0;
  if (a.empty() || b.empty()) return Sign((long long)a.size() - (long long)b.size());
  size_t i = 0, j = 0;
  Run x, y;
  for (;;) {
    bool gx = NextRun(a, i, x), gy = NextRun(b, j, y);
    if (!gx && !gy) break;
    if (int c = CompareRuns(x, y, caseSensitive)) return c;
  }
  // All runs were equal, so only blanks, leading zeros or the like differ: "item 007" comes before
  // "item 7" because "0" sorts before "7".
  return plain;
}

int AlphaNumericCompare(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  double x, y;
  if (ReadsAsNumber(a, x) && ReadsAsNumber(b, y)) return x < y ? -1 : x > y ? 1 : 0;
  auto hasNumberChar = [](const std::string& s) { return s.find_first_of("0123456789.") != std::string::npos; };
  if (hasNumberChar(a) && hasNumberChar(b)) {
    std::string p, q;
    for (char c : a)
      if (c != ' ') p += c;
    for (char c : b)
      if (c != ' ') q += c;
    // Blanks are gone by now, so "C 2" and "C10" split into "C", "2" and "C", "10", and 2 sorts
    // before 10.
    size_t i = 0, j = 0;
    bool first = true;
    for (;;) {
      std::string s = NextToken(p, i, first), t = NextToken(q, j, first);
      first = false;
      if (s.empty() && t.empty()) return 0;
      if (s == t) continue;
      // The tests for empty keep a finished side from being read as 0. Numbers of equal value but
      // different spelling, such as "1.0" and "1", go on to the text comparison below.
      if (ReadsAsNumber(s, x) && ReadsAsNumber(t, y) && !s.empty() && !t.empty() && x != y) return x < y ? -1 : 1;
      int c = CompareText(s, t);
      if (c) return c;
    }
  }
  return CompareText(a, b);
}
