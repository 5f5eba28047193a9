/*
 * Turns the text of a control line into a word list and provides the steps that work on such
 * lists. ParseCommandLine runs the lexer, then history substitution, then the escape step;
 * backquotes, braces and tildes are expanded by separate calls. A failed history or brace step
 * reports its error and clears the first word's text, which the caller must test for. The history
 * list is shared state: an event exists while its line is being parsed and is removed before the
 * words are returned. Number parsing and an in-place sort stand apart from this path.
 */
#include "CommandWords.h"

#include <pwd.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineHooks.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"
#include "runtime/Quote.h"
#include "runtime/Wordlist.h"
#include "ControlText.h"

namespace {
// The longest word in characters. The lexer cuts longer words, and brace expansion shortens its
// results to it.
constexpr std::size_t kMaxWord = 511;

THistoryState history;

using control_text::ErrorLine;

// An empty user means the current one: HOME comes first, then the password database. An empty
// result means that no home was found, and ExpandTildeWord then leaves the word alone.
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

// Null is returned for a null text and for a line whose very first character is #. A line without
// words gives one fresh node instead, so the two cases can be told apart.
wordlist* LexCommandLine(const char* text) {
  if (!text) return nullptr;
  if (text[0] == '#') return nullptr;
  wordlist* words = nullptr;
  std::string word;
  auto endWord = [&] {
    // Empty words are dropped, so a run of blanks separates just once.
    if (!word.empty()) words = AppendWordList(words, NewWordFrom(word.c_str()));
    word.clear();
  };
  int depth = 0, braces = 0;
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
      // Quotes stay in the word and do not start a new one: a"b c"d is a single word.
      word += c;
      for (++p; *p && *p != c; ++p) {
        // Stops one short of the limit to leave room for the closing quote.
        if (word.size() >= kMaxWord - 1) break;
        // The escaped character is stored through QuoteChar and skipped here, so an escaped quote
        // does not end the string. A backslash at the very end of the text is dropped.
        if (*p == '\\' && p[1]) {
          ++p;
          word += QuoteChar(*p);
        } else if (*p != '\\') {
          word += *p;
        }
      }
      // An unclosed quote reaches the end of the text. Leaving the outer loop here keeps its ++p
      // from stepping past the terminator.
      if (!*p) break;
      // The closing quote, found or supplied at the limit, when it still fits:
      // a quote opened late in a word may leave no room for it.
      if (word.size() < kMaxWord) word += c;
      // The limit was hit on a character not yet stored. Stepping back lets the outer loop see it
      // again.
      if (*p != c) --p;
    } else if (c == ',' && depth < 1 && braces < 1) {
      // A comma after a word ends it, while a comma with no word before it starts one: "a,b" gives
      // a and b, but "a ,b" gives a and ",b". In v(1,2) the depth is 1, so the comma is kept.
      if (word.empty()) word += c;
      else endWord();
    } else {
      // The depth holds back commas alone; a blank inside parentheses still ends the word.
      if (c == '(') ++depth;
      if (c == ')') --depth;
      // The alternatives of a brace group stay one word for its expansion.
      if (c == '{') ++braces;
      // The floor at zero keeps a stray closing brace from cancelling the next opening one.
      if (c == '}' && braces > 0) --braces;
      word += c;
    }
  }
  endWord();
  return words ? words : NewWord();
}

// The result is a new string in each case but null, and the word passed in is not freed. For ~/x
// the user is empty and the current home is used; for ~bob/x it is bob's. When no home is found,
// the copy is unchanged.
char* ExpandTildeWord(const char* word) {
  if (!word) return nullptr;
  std::string text = word;
  if (text.empty() || text[0] != '~') return CopyString(word);
  std::size_t slash = text.find_first_of("/\\");
  std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  std::string home = HomeOf(user);
  if (home.empty()) return CopyString(word);
  StripTrailingBackslash(home);
  // The rest keeps its leading separator, so the home path needs none at its end.
  std::string rest = slash == std::string::npos ? "" : text.substr(slash);
  return CopyPascalString(home + rest);
}

// Reads a sign, digits, and then either an exponent or a scale letter: 2.5k gives 2.5 * 10^3 =
// 2500. The cursor moves on success alone, so after a failure the caller can try something else at
// the same place. With whole set, nothing may follow the number, and 10kohm is refused.
std::optional<double> ParseNumber(const char*& cursor, bool whole) {
  const char* p = cursor;
  double sign = 1;
  if (*p == '+' || *p == '-') sign = (*p++ == '-') ? -1 : 1;
  // A digit must come first, or a point with a digit after it. A lone sign or point is not a
  // number.
  if (!(IsDigit(static_cast<unsigned char>(*p)) || (*p == '.' && IsDigit(static_cast<unsigned char>(p[1])))))
    return std::nullopt;
  double number = 0;
  for (; IsDigit(static_cast<unsigned char>(*p)); ++p) number = number * 10 + (*p - '0');
  if (*p == '.' && IsDigit(static_cast<unsigned char>(p[1]))) {
    double scale = 0.1;
    for (++p; IsDigit(static_cast<unsigned char>(*p)); ++p, scale /= 10) number += (*p - '0') * scale;
  }
  double exponent = 0;
  // An e counts as an exponent when a digit follows, with or without a sign. Otherwise it is
  // treated like any other letter after the number.
  if ((*p == 'e' || *p == 'E') && (IsDigit(static_cast<unsigned char>(p[1])) ||
                                   ((p[1] == '+' || p[1] == '-') && IsDigit(static_cast<unsigned char>(p[2]))))) {
    ++p;
    double expSign = 1;
    if (*p == '+' || *p == '-') expSign = (*p++ == '-') ? -1 : 1;
    for (; IsDigit(static_cast<unsigned char>(*p)); ++p) exponent = exponent * 10 + (*p - '0');
    // The exponent may have a fraction: 1e1.5 is 10^1.5, about 31.6.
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
        // The longer names are tested before the single letter; otherwise 1meg would read as 1m, a
        // factor of 10^9 too small.
        if (CiPrefix("meg", p)) {
          exponent = 6;
          p += 3;
        } else if (CiPrefix("mil", p)) {
          // A mil is 25.4 micrometres, so 2mil gives 50.8 * 10^-6.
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
    // In strict mode a unit directly after a digit needs an underscore: 10_ohm is read, 10ohm is
    // refused. After a scale letter this branch is not entered, so for 10kohm the cursor stays
    // before ohm.
    if (*p != '_') return std::nullopt;
    while (IsAlpha(static_cast<unsigned char>(*p)) || *p == '_') ++p;
  }
  const double value = sign * number * std::pow(10.0, exponent);
  if (Variables().DebugClasses[dcParser]) {
    char head[32];
    std::snprintf(head, sizeof head, "%.7e", value);
    ErrorLine(std::string("numparse: got ") + head + ", left = " + p);
  }
  cursor = p;
  return value;
}

// ---------------------------------------------------------------------------
// History

THistoryState& History() { return history; }

namespace {
// Stores a copy of the words, so the caller may edit or free its own list afterwards.
void AddHistoryEvent(const wordlist* words) {
  auto* event = new THistoryEvent{history.EventCounter - 1, CopyWordList(words), nullptr, history.Newest};
  if (history.Newest) history.Newest->Next = event;
  else history.Oldest = event;
  history.Newest = event;
  ++history.Count;
  // The limit is at least 1, so an event is removed only while two or more exist. That keeps the
  // new event and makes oldest->Next valid.
  while (history.Count > std::max(Variables().HistoryLimit, 1)) {
    THistoryEvent* oldest = history.Oldest;
    history.Oldest = oldest->Next;
    history.Oldest->Prev = nullptr;
    FreeWordList(oldest->Words);
    delete oldest;
    --history.Count;
  }
}

void RemoveNewestEvent() {
  THistoryEvent* newest = history.Newest;
  if (!newest) return;
  history.Newest = newest->Prev;
  if (history.Newest) history.Newest->Next = nullptr;
  else history.Oldest = nullptr;
  FreeWordList(newest->Words);
  delete newest;
  --history.Count;
}

void DebugEcho(const char* stage, const wordlist* words) {
  if (!Variables().DebugClasses[dcCshPar]) return;
  std::string line = std::string(stage) + " : [ ";
  for (; words; words = words->Next) line += std::string(words->Word ? words->Word : "") + " ";
  ErrorLine(line + "]");
}

// The message of a mark at text (just after the "!"); none when the mark is
// the word's last character.
std::optional<std::string> MarkFailure(const char* text) {
  // With an event counter of 5, "!!" names event 4 and "!-2" names event 3. Each path returns a
  // text, which HistorySubstitute relies on when it dereferences the result.
  if (*text == '!') return std::to_string(history.EventCounter - 1) + ": event not found.";
  if (*text == '-' && IsDigit(static_cast<unsigned char>(text[1])))
    return std::to_string(history.EventCounter - ParseInt(text + 1)) + ": event not found.";
  if (IsDigit(static_cast<unsigned char>(*text))) return std::to_string(ParseInt(text)) + ": event not found.";
  std::string pattern;
  if (*text == '?') {
    for (++text; *text && *text != '?'; ++text) pattern += *text;
  } else {
    // The end of the text is tested first because strchr also finds the terminating zero.
    for (; *text && !std::strchr(":^$*-%", *text); ++text) pattern += *text;
  }
  if (pattern.empty()) return std::string("Bad pattern specification.");
  return pattern + ": event not found.";
}
}  // namespace

// A line starting with ^ is rewritten as a substitution on the previous event: ^a^b becomes
// !!:s^a^b, and the loop then meets the mark at its start. A mark with text after it ends in an
// error, whichever word holds it, and the first word is the one cleared.
wordlist* HistorySubstitute(wordlist* words) {
  if (words && words->Word && words->Word[0] == '^') {
    std::string rewritten = std::string("!!:s") + words->Word;
    EngineFree(words->Word);
    words->Word = CopyString(rewritten.c_str());
  }
  for (wordlist* w = words; w; w = w->Next) {
    if (!w->Word) continue;
    char* mark = w->Word;
    // A quoted "!" carries its quote bit and is not a mark.
    while (*mark && *mark != '!') ++mark;
    if (!*mark) continue;
    // A mark at the end of a word is not a history reference; it is replaced by "Not ", so a lone
    // ! becomes that text.
    if (!mark[1]) {
      std::string replaced = std::string(w->Word, mark) + "Not ";
      EngineFree(w->Word);
      w->Word = CopyString(replaced.c_str());
      continue;
    }
    // No event is ever kept while a line is read (see ParseCommandLine).
    ErrorLine(*MarkFailure(mark + 1));
    EngineFreeAndNil(words->Word);
    return words;
  }
  return words;
}

void ResetHistory() {
  while (history.Newest) RemoveNewestEvent();
  // The events are freed first, since this assignment overwrites the pointers to them along with
  // the counter.
  history = THistoryState{};
}

void HistoryCommand(const wordlist* words) {
  bool reverse = false;
  if (words && words->Word && std::strcmp(words->Word, "-r") == 0) {
    reverse = true;
    words = words->Next;
  }
  int count = words && words->Word ? ParseInt(words->Word) : history.Count;
  // A negative or too large count shows the whole list.
  if (count > history.Count || count < 0) count = history.Count;
  THistoryEvent* event = history.Newest;
  // Goes back count - 1 events from the newest. With five events and a count of 2 it stops at the
  // fourth, and the fourth and fifth are shown, or the fifth and fourth with -r.
  for (int i = 1; i < count && event; ++i) event = event->Prev;
  std::vector<THistoryEvent*> shown;
  for (; event; event = event->Next) shown.push_back(event);
  if (reverse) std::reverse(shown.begin(), shown.end());
  for (THistoryEvent* e : shown) {
    std::string text;
    WordListToString(e->Words, text);
    EngineMessages().WriteSim(std::to_string(e->Number) + "\t" + text + "\n", true);
  }
}

namespace {
// Leading ";" words go; a command's first word loses a leading backslash
// (there are no aliases it could escape).
wordlist* AliasEscape(wordlist* words) {
  while (words && words->Word && std::strcmp(words->Word, ";") == 0) {
    wordlist* next = words->Next;
    // Unlinked first, so that FreeWordList frees this node and not the rest of the line.
    words->Next = nullptr;
    FreeWordList(words);
    words = next;
    if (words) words->Prev = nullptr;
  }
  bool commandStart = true;
  for (wordlist* w = words; w; w = w->Next) {
    const bool separator = w->Word && std::strcmp(w->Word, ";") == 0;
    // A command starts at the first word and after each semicolon. The move copies strlen bytes
    // from the second character on, which includes the terminator: for \ls these are l, s and the
    // zero.
    if (commandStart && !separator && w->Word && w->Word[0] == '\\')
      std::memmove(w->Word, w->Word + 1, std::strlen(w->Word));
    commandStart = separator;
  }
  return words;
}
}  // namespace

// Returns null for a null text, a comment line or a line of semicolons alone. A list whose first
// word has no text means an empty line or a failed history mark. The caller gets the list itself;
// the history holds a separate copy for a short time.
wordlist* ParseCommandLine(const char* text) {
  wordlist* words = LexCommandLine(text);
  if (!words || !words->Word) return words;
  DebugEcho("Initial parse", words);
  words = HistorySubstitute(words);
  if (!words->Word) return words;
  DebugEcho("After history substitution", words);
  if (*words->Word) AddHistoryEvent(words);
  // The newest event's words are set aside while the escape runs.
  wordlist* setAside = history.Newest ? history.Newest->Words : nullptr;
  if (history.Newest) history.Newest->Words = nullptr;
  // May free leading nodes and return a different head, or null, so the result has to replace
  // words.
  words = AliasEscape(words);
  if (history.Newest) history.Newest->Words = setAside;
  DebugEcho("After alias substitution", words);
  // Lines given as text are not kept.
  RemoveNewestEvent();
  DebugEcho("Returning ", words);
  return words;
}

// ---------------------------------------------------------------------------
// Backquotes and braces

wordlist* ExpandBackquotes(wordlist* words) {
  for (wordlist* w = words; w; w = w->Next) {
    if (!w->Word) continue;
    std::string word = w->Word;
    std::size_t from = 0, open;
    bool changed = false;
    while ((open = word.find('`', from)) != std::string::npos) {
      std::size_t close = word.find('`', open + 1);
      std::string quoted = word.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
      std::string suffix = close == std::string::npos ? "" : word.substr(close + 1);
      word = word.substr(0, open) + quoted + suffix;
      // Goes on behind the text just unwrapped: for a`b`c the word is now abc and the search
      // resumes at index 2.
      from = open + quoted.size();
      changed = true;
    }
    if (!changed) continue;
    EngineFree(w->Word);
    w->Word = CopyString(word.c_str());
  }
  return words;
}

namespace {
void Append(std::vector<std::string>& results, const std::string& text) {
  for (std::string& r : results) r = (r + text).substr(0, kMaxWord);
}

// The position of the brace closing the one at open; npos when none.
std::size_t MatchingBrace(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i;
  }
  return std::string::npos;
}

// Builds all results side by side, starting from one empty string. For a{b,c}d they grow from a to
// ab and ac, then to abd and acd. Two groups multiply, with the left one changing slowest:
// {a,b}{c,d} gives ac, ad, bc, bd.
bool ExpandBraces(const std::string& word, std::vector<std::string>& results) {
  results.assign(1, "");
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '{') {
      Append(results, std::string(1, word[i]));
      continue;
    }
    const std::size_t close = MatchingBrace(word, i);
    if (close == std::string::npos) {
      // Both the split into alternatives and the search for the brace fail.
      ErrorLine("Error: missing }.");
      ErrorLine("Error: missing }.");
      return false;
    }
    std::vector<std::string> alternatives;
    int depth = 0;
    std::string current;
    for (std::size_t k = i + 1; k < close; ++k) {
      const char c = word[k];
      if (c == '{') ++depth;
      if (c == '}') --depth;
      // Commas of nested groups stay in the alternative, and the recursive call splits them:
      // {a,{b,c}} first gives a and {b,c}.
      if (c == ',' && depth == 0) {
        alternatives.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    // The last alternative has no comma after it. It is added even when empty, so {a,} gives a and
    // an empty text.
    alternatives.push_back(current);
    std::vector<std::vector<std::string>> expanded(alternatives.size());
    for (std::size_t a = 0; a < alternatives.size(); ++a)
      if (!ExpandBraces(alternatives[a], expanded[a])) return false;
    std::vector<std::string> combined;
    for (const std::string& r : results)
      for (const auto& alternative : expanded)
        for (const std::string& e : alternative) combined.push_back((r + e).substr(0, kMaxWord));
    results = std::move(combined);
    // Continues after the closing brace, as the whole group has been handled.
    i = close;
  }
  return true;
}
}  // namespace

wordlist* ExpandWordList(wordlist* words) {
  for (wordlist* w = words; w; w = w->Next) {
    if (!w->Word || !std::strchr(w->Word, '{')) continue;
    std::vector<std::string> results;
    if (!ExpandBraces(w->Word, results)) {
      // Clears the first word even if the faulty group is in a later one, the same failure sign
      // that HistorySubstitute gives.
      EngineFreeAndNil(words->Word);
      return words;
    }
    wordlist* replacement = nullptr;
    for (const std::string& r : results) replacement = AppendWordList(replacement, NewWordFrom(r.c_str()));
    const bool first = w == words;
    w = SpliceWordList(w, replacement);
    if (first) {
      // The old head has been replaced, so the new one is found by walking back from the node the
      // splice returned.
      words = w;
      while (words->Prev) words = words->Prev;
    }
  }
  return words;
}

// ---------------------------------------------------------------------------
// Sort

namespace {
void SwapBytes(unsigned char* a, unsigned char* b, std::size_t size) {
  if (a == b) return;
  for (std::size_t i = 0; i < size; ++i) std::swap(a[i], b[i]);
}
}  // namespace

// Sorts in place with an explicit stack instead of recursion. Equal elements may change their
// order. Fewer than two elements return at once, which also keeps count - 1 from wrapping at zero.
void QuickSort(void* array, std::size_t count, std::size_t size, int (*compare)(const void*, const void*)) {
  if (count < 2 || size == 0) return;
  auto* base = static_cast<unsigned char*>(array);
  auto at = [&](std::size_t i) { return base + i * size; };
  struct TRange {
    std::size_t Low, High;  // both included
  };
  // Each push leaves a range of at most half the size to work on, and ranges of up to eight
  // elements push nothing, so 30 entries are enough for more than 2^30 elements.
  TRange stack[30];
  int pending = 0;
  TRange range{0, count - 1};
  for (;;) {
    if (range.High - range.Low < 8) {
      // Short ranges: the largest element moves to the end, repeatedly.
      for (std::size_t end = range.High; end > range.Low; --end) {
        std::size_t largest = range.Low;
        for (std::size_t i = range.Low + 1; i <= end; ++i)
          if (compare(at(i), at(largest)) > 0) largest = i;
        SwapBytes(at(largest), at(end), size);
      }
      if (pending == 0) return;
      range = stack[--pending];
      continue;
    }
    // The middle element becomes the pivot and waits at the front, which splits sorted input
    // evenly.
    SwapBytes(at(range.Low), at(range.Low + (range.High - range.Low) / 2), size);
    // Elements from Low + 1 up to store are smaller than the pivot. If three are smaller, store
    // ends at Low + 3, and the swap after the loop puts the pivot there, its final place.
    std::size_t store = range.Low;
    for (std::size_t i = range.Low + 1; i <= range.High; ++i)
      if (compare(at(i), at(range.Low)) < 0) SwapBytes(at(++store), at(i), size);
    SwapBytes(at(range.Low), at(store), size);
    // The pivot sits at store; the smaller side goes on, the larger waits.
    TRange left{range.Low, store > range.Low ? store - 1 : range.Low};
    TRange right{store + 1 <= range.High ? store + 1 : range.High, range.High};
    const bool hasLeft = store > range.Low, hasRight = store < range.High;
    if (!hasLeft && !hasRight) {
      if (pending == 0) return;
      range = stack[--pending];
      continue;
    }
    // With the pivot at one end there is a single side left, so nothing needs to be pushed.
    if (!hasLeft || !hasRight) {
      range = hasLeft ? left : right;
      continue;
    }
    // The larger side must be the one that waits; the stack's fixed size depends on it.
    const bool leftSmaller = left.High - left.Low < right.High - right.Low;
    stack[pending++] = leftSmaller ? right : left;
    range = leftSmaller ? left : right;
  }
}
