#include "OutputNames.h"

#include <cstring>

#include "CommandWords.h"
#include "DeckListing.h"
#include "EngineHeap.h"
#include "EngineHooks.h"
#include "EngineUtils.h"
#include "PlotRequests.h"
#include "Plots.h"
#include "Wordlist.h"

namespace {

wordlist* Append(wordlist* list, const std::string& word) { return AppendWordList(list, NewWordFrom(word.c_str())); }

// The text of word from position start up to the first of the stop
// characters (or the end).
std::string Until(const std::string& word, std::size_t start, const char* stops) {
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
    const std::string translated = TranslateOutputName(w->Word);
    EngineFree(w->Word);
    w->Word = CopyString(translated.c_str());
  }
}

void TranslatePlotArguments(wordlist* words) {
  if (!words) return;
  wordlist* last = words;
  while (last->Next) last = last->Next;
  if (last->Word && last->Word[0] == '(') {
    const std::string limits = last->Word;
    const char* cursor = limits.c_str() + 1;
    auto low = ParseNumber(cursor, false);
    bool ok = low.has_value() && *cursor == ',';
    std::optional<double> high;
    if (ok) {
      ++cursor;
      high = ParseNumber(cursor, false);
      ok = high.has_value() && cursor[0] == ')' && cursor[1] == '\0';
    }
    if (!ok) {
      for (wordlist* w = words; w != last; w = w->Next) {
        const std::string t = TranslateOutputName(w->Word ? w->Word : "");
        EngineFree(w->Word);
        w->Word = CopyString(t.c_str());
      }
      EngineMessages().WriteErrorLine("Error: Bad limits '" + limits + "'");
      return;
    }
    for (wordlist* w = words; w != last; w = w->Next) {
      const std::string t = TranslateOutputName(w->Word ? w->Word : "");
      EngineFree(w->Word);
      w->Word = CopyString(t.c_str());
    }
    wordlist* replacement = NewWordFrom("xlimit");
    replacement = AppendWordList(replacement, NewWordFrom(FormatNumber(*low).c_str()));
    replacement = AppendWordList(replacement, NewWordFrom(FormatNumber(*high).c_str()));
    if (last == words) {
      // The list's head node stays the caller's: move the replacement into it.
      EngineFree(words->Word);
      words->Word = replacement->Word;
      replacement->Word = nullptr;
      wordlist* rest = replacement->Next;
      replacement->Next = nullptr;
      FreeWordList(replacement);
      words->Next = rest;
      if (rest) rest->Prev = words;
    } else {
      SpliceWordList(last, replacement);
    }
    return;
  }
  TranslateOutputNames(words);
}

wordlist* GetPlotProbeNames(const char*) {
  wordlist* copy = nullptr;
  for (const std::string& name : PlotRequestNames()) copy = Append(copy, name);
  return copy;
}
