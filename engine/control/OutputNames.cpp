/*
 * Rewrites the output names used on deck cards into the vector names and expressions that the rest
 * of the control language works with. Save names are built into a fresh word list, while print and
 * plot words are replaced in place, each through TranslateOutputName, so the caller's list head
 * stays valid. Plot selection is the odd one out: it changes the shared plot state rather than its
 * arguments.
 */
#include "OutputNames.h"

#include <cstring>

#include "AnalysisCards.h"
#include "CommandWords.h"
#include "DeckListing.h"
#include "EngineHooks.h"
#include "Plots.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/Wordlist.h"

namespace {

// The result has to be kept when the list may be null, because the new word is then the head.
wordlist* Append(wordlist* list, const std::string& word) { return AppendWordList(list, NewWordFrom(word.c_str())); }

// The text of word from position start up to the first of the stop
// characters (or the end).
std::string Until(const std::string& word, std::size_t start, const char* stops) {
  // substr throws when start lies past the end; start equal to the size is allowed and gives an
  // empty string.
  if (start > word.size()) return std::string();
  const std::size_t end = word.find_first_of(stops, start);
  return word.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

wordlist* ParseSaveNames(const char* text) {
  wordlist* names = nullptr;
  const char* cursor = text ? text : "";
  while (char* token = NextToken(cursor)) {
    const std::string t = token;
    EngineFree(token);
    const std::size_t open = t.find('(');
    if (open == 0) continue;
    if (open == std::string::npos) {
      names = Append(names, t);
      continue;
    }
    // For "v(3,4)" open is 1 and comma is 3, so the names are "3" and "4". The letters before the
    // bracket play no part here.
    const std::size_t comma = t.find(',', open);
    if (comma != std::string::npos) {
      names = Append(names, t.substr(open + 1, comma - open - 1));
      names = Append(names, Until(t, comma + 1, ")"));
      continue;
    }
    std::string name = Until(t, open + 1, ")");
    if (t[0] == 'i' || t[0] == 'I') name += "#branch";
    names = Append(names, name);
  }
  return names;
}

// Walks from the head of the list, where AddPlot puts the newest plot. When nothing matches, the
// current plot stays as it was.
bool SelectPlotByPrefix(const char* prefix) {
  const char* p = prefix ? prefix : "";
  for (TPlot* plot = Plots().PlotList; plot; plot = plot->Next)
    if (CiPrefix(p, plot->TypeName.c_str())) {
      Plots().CurrentPlot = plot;
      return true;
    }
  return false;
}

std::string TranslateOutputName(const std::string& word) {
  auto prefixed = [&](const char* prefix) { return CiPrefix(prefix, word.c_str()); };
  auto inner = [&](std::size_t start) { return Until(word, start, ")"); };
  if (prefixed("v(") && word.find(',') != std::string::npos) {
    const std::string a = Until(word, 2, ",");
    const std::string b = Until(word, word.find(',') + 1, ")");
    // Node 0 is the reference node, so it drops out of the difference: v(0,4) becomes -v(4), and
    // v(3,4) becomes v(3)-v(4). The test is on the text "0", not on a numeric value.
    if (b == "0") return "v(" + a + ")";
    if (a == "0") return "-v(" + b + ")";
    return "v(" + a + ")-v(" + b + ")";
  }
  struct TForm {
    const char* Prefix;
    const char* Function;
  };
  static const TForm Forms[] = {{"vm(", "mag"}, {"vp(", "ph"}, {"vi(", "imag"}, {"vr(", "real"}, {"vdb(", "db"}};
  for (const TForm& f : Forms)
    if (prefixed(f.Prefix)) return std::string(f.Function) + "(v(" + inner(std::strlen(f.Prefix)) + "))";
  if (prefixed("i(")) return inner(2) + "#branch";
  return word;
}

void TranslateOutputNames(wordlist* words) {
  for (wordlist* w = words; w; w = w->Next) {
    if (!w->Word) continue;
    ReplaceEngineString(w->Word, TranslateOutputName(w->Word));
  }
}

void TranslatePlotArguments(wordlist* words) {
  if (!words) return;
  wordlist* last = words;
  while (last->Next) last = last->Next;
  if (!(last->Word && last->Word[0] == '(')) {
    TranslateOutputNames(words);
    return;
  }
  // Stops before the last word, which holds the limits and must not be translated as a name.
  for (wordlist* w = words; w != last; w = w->Next) {
    ReplaceEngineString(w->Word, TranslateOutputName(w->Word ? w->Word : ""));
  }
  // The limits: "(" number "," number ")" and nothing after.
  const std::string limits = last->Word;
  const char* cursor = limits.c_str() + 1;
  const std::optional<double> low = ParseNumber(cursor, false);
  std::optional<double> high;
  if (low && *cursor == ',') {
    ++cursor;
    high = ParseNumber(cursor, false);
  }
  // A missing low also ends here, since high is only read after low and a comma. The earlier words
  // are already translated by then; the limits word is left unchanged.
  if (!high || cursor[0] != ')' || cursor[1] != '\0') {
    EngineMessages().WriteErrorLine("Error: Bad limits '" + limits + "'");
    return;
  }
  // The limits word becomes "xlimit" low high; the list's head node stays
  // the caller's, so the words are moved into the existing node.
  ReplaceEngineString(last->Word, "xlimit");
  wordlist* rest = NewWordFrom(FormatNumber(*low).c_str());
  AppendWordList(rest, NewWordFrom(FormatNumber(*high).c_str()));
  last->Next = rest;
  rest->Prev = last;
}

wordlist* GetPlotProbeNames(const char* analysis) { return CopyPlotRequestList(analysis); }
