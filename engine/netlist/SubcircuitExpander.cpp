/*
 * Flattens a deck by cutting out the subcircuit definitions and replacing each call with a copy of
 * the called body, whose local names get the suffix "\instance". Expand sets the order: collect
 * the definitions, expand their own bodies with nested expanders, look for call cycles, then pass
 * over the cards until no call is met or the pass limit is reached. ExpandCall does one call, and
 * the tables of local parameters, functions, models and nodes are refilled for it. Calls of outer
 * definitions stay in place for the outer expander. The expander owns its cards until Expand hands
 * them back; on failure it frees them.
 */
#include "SubcircuitExpander.h"

#include <cstring>
#include <functional>
#include <map>

#include "CodeModelCards.h"
#include "DeckReader.h"
#include "EngineHooks.h"
#include "NumberReader.h"
#include "PSpiceSourceCards.h"
#include "ParseTree.h"
#include "ResultCodes.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineUtils.h"

namespace {
void Report(int kind, const std::string& text, int lineNumber) {
  EngineMessages().AddHostMessage(kind, text, lineNumber);
}

std::size_t CardCount(const TCard* card) {
  std::size_t count = 0;
  for (; card; card = card->Next) ++count;
  return count;
}

bool IsWordBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsWordBlank(text[begin])) ++begin;
  while (end > begin && IsWordBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(c)));
  return text;
}

// Words as the expander reads them: blanks, tabs and carriage returns
// separate, and commas outside parentheses.
std::vector<std::string> Words(std::string text) {
  std::vector<std::string> words;
  std::string word;
  while (NextTokenStr(text, word)) words.push_back(word);
  return words;
}

std::string LastWord(std::string text) {
  std::string word;
  LastTokenStr(text, word);
  return word;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (CiEqual(n.c_str(), name.c_str())) return true;
  return false;
}

TCard* NewCard(const std::string& text, int lineNumber) {
  auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
  card->Text = CopyPascalString(text);
  card->LineNumber = lineNumber;
  return card;
}

void SetCardText(TCard* card, const std::string& text) { ReplaceCardText(card, text); }

void FreeCards(TCard* first) {
  if (first) HookFreeCardList(first);
}

TCard* LastCard(TCard* card) {
  while (card && card->Next) card = card->Next;
  return card;
}

// Node words of a device card by its letter: -1 for a letter no row names.
int NodeWordsByLetter(char letter) {
  // The first row has no nodes: k names only devices, and the keyword of a dot card is followed by
  // no node words. The letters x and q are settled in NodeWordCount before this table is asked.
  static const struct {
    const char* Letters;
    int Count;
  } kNodeWords[] = {{"xk.* \r", 0}, {"bcdfhilrv", 2}, {"juwz", 3}, {"egmostq", 4}};
  for (const auto& row : kNodeWords)
    if (std::strchr(row.Letters, letter)) return row.Count;
  return -1;
}

// Device names that follow the nodes: the controlling source of f and h,
// the two coupled inductors of k.
int DeviceWordsByLetter(char letter) {
  if (letter == 'f' || letter == 'h') return 1;
  return letter == 'k' ? 2 : 0;
}

std::string ReadStringVariable(const char* name, const std::string& fallback) {
  char buffer[32] = {};
  if (!HookGetVar(name, 4, buffer, sizeof buffer) || !buffer[0]) return fallback;
  return buffer;
}
}  // namespace

// Names compare without case and the first match wins. The pointer goes into the list, so it holds
// only while the list is unchanged.
const TSubcircuitParam* FindSubcircuitParam(const TSubcircuitParamList& list, const std::string& name) {
  for (const TSubcircuitParam& p : list)
    if (CiEqual(p.Name, name)) return &p;
  return nullptr;
}

// ---- parameter lists ----

void SplitParams(std::string& text, std::string& params) {
  params.clear();
  // Lowering keeps the length, so the position found also fits the original text. "a b amp params:
  // g=10" leaves "a b amp" in text and "g=10" in params; without the keyword text stays as it is.
  std::size_t at = Lower(text).find("params:");
  if (at == std::string::npos) return;
  params = Trim(text.substr(at + 7));
  text = Trim(text.substr(0, at));
}

// Takes one value off the front of text. On failure text is not shortened, which ParseParamList
// relies on to end its loop.
int ReadParamValue(std::string& text, std::string& value, bool quiet, int lineNumber) {
  value.clear();
  if (!text.empty() && text[0] == '{') {
    std::size_t close = text.find('}');
    if (close == std::string::npos) {
      if (!quiet) Report(mkError, "Error: Closing } expected in expression", lineNumber);
      return rcBadParameter;
    }
    // The braces stay in the value, so it is still marked as an expression when it is written into
    // a .param card. The group ends at the first closing brace.
    value = text.substr(0, close + 1);
    text = Trim(text.substr(close + 1));
    return rcOk;
  }
  const char* start = text.c_str();
  const char* cursor = start;
  char* token = nullptr;
  if (GetCardToken(cursor, token, false) != 0 || !token) {
    if (!quiet) Report(mkError, "Error: In parameter definition", lineNumber);
    return rcBadParameter;
  }
  value = token;
  EngineFree(token);
  // "1k_ohm": what follows the underscore is a unit, not part of the value.
  if (std::size_t underscore = value.find('_'); underscore != std::string::npos) value.resize(underscore);
  text.erase(0, static_cast<std::size_t>(cursor - start));
  return rcOk;
}

// Reads name and value pairs until no name is left. The first definition of a name is kept, and
// the first syntax error sets code and ends the reading with the pairs found so far.
TSubcircuitParamList ParseParamList(const std::string& text, int lineNumber, const char* kindWord, int& code) {
  code = 0;
  TSubcircuitParamList list;
  std::string rest = text, name;
  for (;;) {
    const std::size_t before = rest.size();
    GetCardTokenStr(rest, name, true);
    if (name.empty()) break;
    std::string value;
    if (!FindSubcircuitParam(list, name)) {
      // The value can be empty even when reading succeeded: a token that starts with an underscore
      // is cut to nothing.
      if (ReadParamValue(rest, value, false, lineNumber) != 0 || value.empty()) {
        Report(mkError, std::string("Error: Syntax Error in ") + kindWord + " parameter definition " + name,
               lineNumber);
        code = rcBadParameter;
        break;
      }
      list.push_back({name, value});
    } else {
      // A duplicate's value must still be consumed, or it would be read as the next name: "w=1 w=2
      // l=3" gives w=1 and l=3. Its errors stay quiet because the value is dropped anyway.
      ReadParamValue(rest, value, true, lineNumber);
      Report(mkWarning, std::string("Warning: Duplicate ") + kindWord + " parameter \"" + name + "\" ignored.",
             lineNumber);
    }
    // A round that consumed nothing would repeat forever.
    if (rest.size() >= before) break;
  }
  return list;
}

// ---- definitions ----

TSubcircuit::~TSubcircuit() { FreeCards(Body); }

// Reads the definition card: ".subckt amp in out params: g=10" gives the name amp, two formal
// nodes and the default g=10. The body is taken over first, so the destructor frees it even when
// the parameters turn out bad.
int TSubcircuit::Define(int lineNumber, const std::string& text, TCard* body) {
  LineNumber = lineNumber;
  Body = body;
  std::string rest = text, keyword;
  NextTokenStr(rest, keyword);
  NextTokenStr(rest, Name);
  std::string params;
  SplitParams(rest, params);
  int code = 0;
  Params = ParseParamList(params, lineNumber, "subcircuit", code);
  FormalNodes = rest;
  FormalNodeCount = static_cast<int>(Words(rest).size());
  return code;
}

// The newest definition goes to the front, so Find answers the later of two definitions with the
// same name.
void TSubcircuitList::InsertFirst(std::unique_ptr<TSubcircuit> subcircuit) {
  Items.insert(Items.begin(), std::move(subcircuit));
}

TSubcircuit* TSubcircuitList::Find(const std::string& name) const {
  for (const auto& s : Items)
    if (CiEqual(s->Name.c_str(), name.c_str())) return s.get();
  return nullptr;
}

// Reads the card keywords from the engine's variables; one that is unset or empty keeps its
// default.
TSubcircuitKeywords TSubcircuitKeywords::FromVariables() {
  TSubcircuitKeywords k;
  k.SubStart = ReadStringVariable("substart", k.SubStart);
  k.SubEnd = ReadStringVariable("subend", k.SubEnd);
  k.SubInvoke = ReadStringVariable("subinvoke", k.SubInvoke);
  // "modelcard" is read and then always overridden by "modelline" or the
  // default, so only "modelline" decides.
  k.Model = ReadStringVariable("modelline", k.Model);
  HookGetVar("nobjthack", 1, &k.NoBjtHack);
  return k;
}

// ---- the expander ----

TSubcircuitExpander::TSubcircuitExpander(TCard* cards, const TSubcircuitExpander* outer)
    : Cards(cards),
      Outer(outer),
      Keywords(outer ? outer->Keywords : TSubcircuitKeywords::FromVariables()),
      LiveCards(outer ? outer->LiveCards : OwnLiveCards) {
  // The outermost expander counts the whole deck, definitions included. A nested one starts from
  // its outer expander's count, which already covers the body it works on.
  if (!outer) OwnLiveCards = CardCount(cards);
}

// Expand sets Cards to null when it ends, so this frees something only if Expand did not run to
// its end.
TSubcircuitExpander::~TSubcircuitExpander() { FreeCards(Cards); }

bool TSubcircuitExpander::StartsWith(const TCard* card, const std::string& keyword) const {
  return card && card->Text && CiPrefix(keyword.c_str(), card->Text);
}

TCard* TSubcircuitExpander::Expand(bool reportUnknown, bool* failed) {
  bool ok = CollectDefinitions();
  if (ok && !Definitions.Empty()) {
    // Models of this level count as known model names for the BJT nodes,
    // also inside the nested bodies, so they are recorded first.
    for (TCard* card = Cards; card; card = card->Next) {
      if (!StartsWith(card, Keywords.Model)) continue;
      std::vector<std::string> words = Words(card->Text);
      if (words.size() > 1) SuffixedModels.push_back(words[1]);
    }
    ok = ExpandBodies();
    // A definition that calls itself, directly or through others, would be
    // copied for every pass (doubling each pass when it calls itself twice)
    // before the pass limit tells: it is reported before any copy is made.
    const TSubcircuit* recursive = ok ? FindRecursion() : nullptr;
    // The report below takes its line from LastLookedUp, which no pass has set yet at this point.
    if (recursive) LastLookedUp = recursive;
    bool reachedLimit = false;
    ok = ok && !recursive && RunPasses(reachedLimit);
    // A call still met in the last pass names a definition of an outer level,
    // unless the last one looked up was known: then it is recursion.
    if (recursive || (ok && reachedLimit && !LastCallUnknown && LastLookedUp)) {
      int line = LastLookedUp->Body ? LastLookedUp->Body->LineNumber : LastLookedUp->LineNumber;
      Report(mkError, "Infinite subckt recursion", line);
      ok = false;
    }
  }
  // Only the outermost level asks for this check, since a call left over in a nested body may
  // still name an outer definition. It also runs when the deck has no definitions at all.
  if (ok && reportUnknown) ok = CheckUnknownCalls();
  // A null result alone does not tell failure, because an empty body also expands to null;
  // ExpandBodies therefore reads this flag.
  if (failed) *failed = !ok;
  if (!ok) {
    FreeCards(Cards);
    Cards = nullptr;
    return nullptr;
  }
  TCard* result = Cards;
  Cards = nullptr;
  return result;
}

// Moves every definition of this level out of Cards into Definitions. Nested definitions stay
// inside the body they were written in, where the nested expander collects them.
bool TSubcircuitExpander::CollectDefinitions() {
  TCard* previous = nullptr;
  for (TCard* card = Cards; card;) {
    // End lines that belong to a definition are skipped along with it, so one met here has no
    // start.
    if (StartsWith(card, Keywords.SubEnd)) {
      Report(mkError, "Misplaced " + Keywords.SubEnd + " line: " + card->Text, card->LineNumber);
      return false;
    }
    if (!StartsWith(card, Keywords.SubStart)) {
      previous = card;
      card = card->Next;
      continue;
    }
    TCard* end = nullptr;
    int depth = 0;
    // Finds the matching end line by depth. With start, start, end, end, the scan begins after the
    // first start: the second start raises depth to 1, the first end lowers it to 0, and the
    // second end matches.
    for (TCard* c = card->Next; c && !end; c = c->Next) {
      if (StartsWith(c, Keywords.SubStart)) ++depth;
      else if (StartsWith(c, Keywords.SubEnd) && depth-- == 0) end = c;
    }
    if (!end) {
      Report(mkError, "No " + Keywords.SubEnd + " line.", LastCard(card)->LineNumber);
      return false;
    }
    TCard* body = card->Next == end ? nullptr : card->Next;
    if (body) {
      TCard* last = body;
      while (last->Next != end) last = last->Next;
      last->Next = nullptr;
    }
    // The whole definition is unlinked before Define runs, so a failure leaves each card with one
    // owner: Cards or the new subcircuit.
    TCard* next = end->Next;
    (previous ? previous->Next : Cards) = next;
    auto subcircuit = std::make_unique<TSubcircuit>();
    int code = subcircuit->Define(card->LineNumber, card->Text, body);
    // FreeCards frees a whole list, so the links are cut first; otherwise the body and the rest of
    // the deck would go too.
    card->Next = end->Next = nullptr;
    FreeCards(card);
    FreeCards(end);
    if (code) return false;
    Definitions.InsertFirst(std::move(subcircuit));
    card = next;
  }
  return true;
}

// Expands each body as a deck of its own. Afterwards no body holds nested definitions, and the
// calls left in it name definitions of this level, of an outer one, or none.
bool TSubcircuitExpander::ExpandBodies() {
  for (const auto& subcircuit : Definitions.All()) {
    if (!subcircuit->Body) continue;
    TSubcircuitExpander inner(subcircuit->Body, this);
    // The nested expander owns the body now; leaving the pointer would free the cards twice if the
    // expansion failed.
    subcircuit->Body = nullptr;
    bool failed = false;
    subcircuit->Body = inner.Expand(false, &failed);
    if (failed) return false;
  }
  return true;
}

// Repeats passes because an inserted body may bring new calls. If the deck calls A and A calls B,
// pass 1 inserts A, pass 2 inserts B and pass 3 meets no call. An unknown call stays in the list
// and is met each time, so it keeps the passes going up to the limit.
bool TSubcircuitExpander::RunPasses(bool& reachedLimit) {
  for (int pass = 1;; ++pass) {
    bool metCall = false;
    TCard* previous = nullptr;
    for (TCard* card = Cards; card;) {
      if (EnginePump()) return false;  // stopped: the run builds nothing
      if (!StartsWith(card, Keywords.SubInvoke)) {
        previous = card;
        card = card->Next;
        continue;
      }
      metCall = true;
      switch (ExpandCall(previous, card)) {
        case TCallResult::Failed: return false;
        case TCallResult::Unknown:
          previous = card;
          card = card->Next;
          break;
        // ExpandCall has already moved previous and card past the inserted body, so nothing is
        // advanced here.
        case TCallResult::Expanded: break;
      }
    }
    reachedLimit = pass == MaxSubcircuitPasses;
    if (!metCall || reachedLimit) return true;
  }
}

// The name is the last word before "params:", so "x1 a b amp params: g=10" calls amp.
std::string TSubcircuitExpander::CalledName(const TCard* call) const {
  std::string rest = call->Text, instance, params;
  NextTokenStr(rest, instance);
  SplitParams(rest, params);
  return LastWord(rest);
}

// The first definition on a cycle of calls that a call of this level reaches.
const TSubcircuit* TSubcircuitExpander::FindRecursion() const {
  // Depth-first search over the calls: mOnPath marks a definition whose body is being walked, and
  // meeting it again closes a cycle. If A calls B and B calls A, the walk goes A, B, A and answers
  // A. Definitions marked mDone are not walked again, however many calls share them.
  enum TMark { mNew, mOnPath, mDone };
  std::map<const TSubcircuit*, TMark> marks;
  const TSubcircuit* found = nullptr;
  std::function<void(const TSubcircuit*)> visit = [&](const TSubcircuit* s) {
    TMark& mark = marks[s];
    if (found || mark == mDone) return;
    if (mark == mOnPath) {
      found = s;
      return;
    }
    mark = mOnPath;
    for (const TCard* card = s->Body; card && !found; card = card->Next)
      if (StartsWith(card, Keywords.SubInvoke))
        if (const TSubcircuit* called = Definitions.Find(CalledName(card))) visit(called);
    marks[s] = mDone;
  };
  // The walk starts from real calls, so a cycle among definitions that nothing here reaches is not
  // reported.
  for (const TCard* card = Cards; card && !found; card = card->Next)
    if (StartsWith(card, Keywords.SubInvoke))
      if (const TSubcircuit* called = Definitions.Find(CalledName(card))) visit(called);
  return found;
}

// Runs after the passes, when a call still in the list has no definition to expand it. Each one is
// reported before the expansion fails.
bool TSubcircuitExpander::CheckUnknownCalls() {
  bool ok = true;
  for (TCard* card = Cards; card; card = card->Next)
    if (StartsWith(card, Keywords.SubInvoke)) {
      Report(mkError, std::string("Unknown subckt: ") + card->Text, card->LineNumber);
      ok = false;
    }
  return ok;
}

// Searches from the innermost level outwards, so a nested definition hides an outer one of the
// same name.
TSubcircuit* TSubcircuitExpander::FindDefinition(const std::string& name) const {
  for (const TSubcircuitExpander* e = this; e; e = e->Outer)
    if (TSubcircuit* s = e->Definitions.Find(name)) return s;
  return nullptr;
}

// Replaces one call card by its translated body. On success previous and card are moved on; on any
// other result the call card stays in the list, where Expand still frees it after a failure.
TSubcircuitExpander::TCallResult TSubcircuitExpander::ExpandCall(TCard*& previous, TCard*& card) {
  const int callLine = card->LineNumber;
  std::string rest = card->Text, instance, paramsText;
  NextTokenStr(rest, instance);
  // The instance name becomes part of the body's names, also inside expressions, where a colon is
  // a token of its own: x:1 is used as x_1.
  for (char& c : instance)
    if (c == ':') c = '_';
  SplitParams(rest, paramsText);
  int code = 0;
  const TSubcircuitParamList given = ParseParamList(paramsText, callLine, "subcircuit instance", code);
  if (code) return TCallResult::Failed;
  const std::string name = LastWord(rest);
  TSubcircuit* subcircuit = Definitions.Find(name);
  LastLookedUp = subcircuit;
  LastCallUnknown = !subcircuit;
  // Left for the expander of an outer level.
  if (!subcircuit) return TCallResult::Unknown;

  // A call replaces its card by the body and one .param card per parameter.
  const std::size_t added = CardCount(subcircuit->Body) + subcircuit->Params.size();
  // The call card itself goes away, hence the minus one: a body of 3 cards with 2 parameters makes
  // the count grow by 4. The test comes before the copy, so an oversized expansion costs no
  // memory.
  if (LiveCards - 1 + added > MaxExpandedCards) {
    Report(mkError,
           "Error: too many instances: the subcircuit calls expand to more than " + std::to_string(MaxExpandedCards) +
               " cards (instance " + instance + " of " + subcircuit->Name + ")",
           callLine);
    return TCallResult::Failed;
  }
  LiveCards = LiveCards - 1 + added;
  TCard* copy = CopyCardList(subcircuit->Body);
  // Remembered before the parameter cards go in front, because ScopeExpressions must leave those
  // alone: an override is written in the caller's names, which were scoped when the caller's own
  // body was expanded.
  TCard* firstBodyCard = copy;
  if (!subcircuit->Params.empty() || !given.empty()) {
    TCard* head = nullptr;
    TCard* tail = nullptr;
    // Walks the definition's parameters, not the call's, so a name given only in the call has no
    // effect. With the default g=10, a call with g=20 gives ".param g=20".
    for (const TSubcircuitParam& p : subcircuit->Params) {
      const TSubcircuitParam* override = FindSubcircuitParam(given, p.Name);
      TCard* added = NewCard(".param " + p.Name + "=" + (override ? override->Value : p.Value), subcircuit->LineNumber);
      (tail ? tail->Next : head) = added;
      tail = added;
    }
    if (tail) {
      tail->Next = copy;
      copy = head;
    }
  }
  auto fail = [&]() {
    FreeCards(copy);
    NodeTable.clear();
    return TCallResult::Failed;
  };

  bool scoped = false;
  // Runs first because it fills the lists of local names that ScopeExpressions looks up. Without
  // any .param or .func card there is nothing to scope, and the expressions stay as written.
  if (!ScopeParameters(copy, instance, scoped)) return fail();
  if (scoped && !ScopeExpressions(firstBodyCard, instance)) return fail();
  // Must come before TranslateCard, which recognises the model of a three-node transistor by its
  // suffixed name.
  if (!RenameModels(copy, instance)) return fail();

  const std::vector<std::string> formal = Words(subcircuit->FormalNodes);
  const std::vector<std::string> actual = Words(rest);
  // The instance word is already gone, so "a b amp" has three words and two nodes.
  const std::size_t nodeCount = actual.empty() ? 0 : actual.size() - 1;  // the last word is the name
  const std::string where = "subcircuit type \"" + subcircuit->Name + "\" (instance: " + instance + ")";
  // An empty body has no first card: the .subckt card stands in for it.
  const int line = copy ? copy->LineNumber - 1 : subcircuit->LineNumber;
  if (formal.size() > static_cast<std::size_t>(MaxSubcircuitNodes)) {
    Report(mkError, "Too many nodes for " + where, line);
    return fail();
  }
  if (nodeCount < formal.size()) {
    Report(mkError, "Too few parameters for " + where, line);
    return fail();
  }
  // Extra words pass only when the word right after the last node is the subcircuit's name. The
  // index is in range because nodeCount is larger than the formal count.
  if (nodeCount > formal.size() && !CiEqual(actual[formal.size()].c_str(), name.c_str())) {
    Report(mkError, "Too many parameters for " + where, line);
    return fail();
  }
  // Pairs each formal node with the caller's node in the same position; the count test above keeps
  // actual[i] in range.
  for (std::size_t i = 0; i < formal.size(); ++i) NodeTable.emplace_back(formal[i], actual[i]);
  for (TCard* c = copy; c; c = c->Next)
    if (EnginePump() || !TranslateCard(c, instance)) return fail();
  NodeTable.clear();

  // The call card is cut loose before it is freed, since FreeCards would follow its link into the
  // rest of the deck.
  TCard* next = card->Next;
  card->Next = nullptr;
  FreeCards(card);
  if (copy) {
    (previous ? previous->Next : Cards) = copy;
    // The pass resumes behind the inserted body, so calls inside it wait for the next pass. An
    // empty copy just drops the call card, and previous keeps its place.
    previous = LastCard(copy);
    previous->Next = next;
  } else {
    (previous ? previous->Next : Cards) = next;
  }
  card = next;
  return TCallResult::Expanded;
}

// Renames the parameters and functions that the copy defines and notes their plain names. In
// instance x1, ".param g=10" becomes ".param g\x1=10"; references to them are left to
// ScopeExpressions.
bool TSubcircuitExpander::ScopeParameters(TCard* copy, const std::string& instance, bool& found) {
  LocalParams.clear();
  LocalFunctions.clear();
  found = false;
  for (TCard* card = copy; card; card = card->Next) {
    if (CiPrefix(".param", card->Text)) {
      found = true;
      std::string rest = card->Text, keyword;
      NextTokenStr(rest, keyword);
      int code = 0;
      const TSubcircuitParamList list = ParseParamList(rest, card->LineNumber, "subcircuit", code);
      if (code) return false;
      std::string text = ".param";
      for (const TSubcircuitParam& p : list) {
        text += " " + p.Name + "\\" + instance + "=" + p.Value;
        LocalParams.push_back(p.Name);
      }
      SetCardText(card, text);
    } else if (CiPrefix(".func", card->Text)) {
      found = true;
      std::string rest = card->Text, keyword;
      NextTokenStr(rest, keyword);
      // The name ends where the argument list or body starts, so ".func f(x) {x*2}" becomes ".func
      // f\x1(x) {x*2}".
      std::size_t end = rest.find_first_of(" \t\r(){},=");
      if (end == std::string::npos) end = rest.size();
      const std::string name = rest.substr(0, end);
      if (name.empty()) continue;  // the function parser reports it
      SetCardText(card, ".func " + name + "\\" + instance + rest.substr(end));
      LocalFunctions.push_back(name);
    }
  }
  return true;
}

// Rewrites the expressions of the body cards so that local parameters and functions are found
// under their scoped names. What counts as an expression depends on the card: all text after "="
// on a b card, all text after "r=" on an r card, otherwise the brace groups.
bool TSubcircuitExpander::ScopeExpressions(TCard* firstBodyCard, const std::string& instance) {
  for (TCard* card = firstBodyCard; card; card = card->Next) {
    const std::string text = card->Text;
    if (text.empty() || text[0] == '*') continue;
    auto scope = [&](std::string& expression) {
      // The tree only rewrites the text here, so it gets no circuit and no symbol table.
      TParseTree tree(nullptr, false, card->LineNumber, nullptr);
      if (tree.ParseScoped(expression, LocalParams, instance, LocalFunctions)) return true;
      Report(mkError, "Error: Syntax error in expression on line: " + std::to_string(card->LineNumber),
             card->LineNumber);
      return false;
    };
    const char letter = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(text[0])));
    std::size_t from = std::string::npos;
    if (letter == 'b') {
      from = text.find('=');
      if (from != std::string::npos) from = text.find_first_not_of(" \t\r", from + 1);
    } else if (letter == 'r' && Lower(text).find("r=") != std::string::npos) {
      from = Lower(text).find("r=") + 2;
    } else {
      // Each brace group in turn, braces nesting.
      std::string result;
      std::size_t at = 0;
      for (std::size_t open; (open = text.find('{', at)) != std::string::npos;) {
        std::size_t close = open + 1;
        for (int depth = 1; close < text.size(); ++close) {
          if (text[close] == '{') ++depth;
          else if (text[close] == '}' && --depth == 0) break;
        }
        if (close >= text.size()) break;  // unbalanced: the card parser reports it
        std::string expression = text.substr(open + 1, close - open - 1);
        if (!scope(expression)) return false;
        // Copies the text since the last group, including the opening brace, then the rewritten
        // expression and a new closing brace.
        result += text.substr(at, open + 1 - at) + expression + "}";
        at = close + 1;
      }
      // Position 0 means no complete group was found, and the card stays untouched. Otherwise the
      // text behind the last rewritten group follows unchanged.
      if (at > 0) SetCardText(card, result + text.substr(at));
      continue;
    }
    if (from == std::string::npos || from >= text.size()) continue;
    std::string expression = text.substr(from);
    if (!scope(expression)) return false;
    SetCardText(card, text.substr(0, from) + expression);
  }
  return true;
}

// Renames all model cards first and the references afterwards, because a device may stand before
// its model. In instance x1 the model qn becomes qn\x1.
bool TSubcircuitExpander::RenameModels(TCard* copy, const std::string& instance) {
  LocalModels.clear();
  for (TCard* card = copy; card; card = card->Next) {
    if (!StartsWith(card, Keywords.Model)) continue;
    std::string rest = card->Text, keyword, name;
    NextTokenStr(rest, keyword);
    if (!NextTokenStr(rest, name)) continue;  // the model parser reports it
    const std::string suffixed = name + "\\" + instance;
    SetCardText(card, Keywords.Model + " " + suffixed + " " + rest);
    LocalModels.push_back(name);
    // The full name goes into SuffixedModels, where NodeWordCount looks it up; LocalModels keeps
    // the plain names that the device cards still use.
    SuffixedModels.push_back(suffixed);
  }
  if (LocalModels.empty()) return true;
  for (TCard* card = copy; card; card = card->Next)
    if (!TranslateModelReferences(card, instance)) return false;
  return true;
}

// Suffixes a local model's name only at the positions where the card type can have one, so a node
// that shares a model's name is not changed here.
bool TSubcircuitExpander::TranslateModelReferences(TCard* card, const std::string& instance) {
  const std::string text = card->Text;
  if (text.empty()) return true;
  const char letter = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(text[0])));
  std::string rest = text;
  std::vector<std::string> tokens;
  // Extends tokens up to count words in total, so later calls continue where the last one stopped;
  // what is not taken stays in rest.
  auto take = [&](std::size_t count) {
    std::string token;
    while (tokens.size() < count && NextTokenStr(rest, token)) tokens.push_back(token);
    return tokens.size() >= count;
  };
  auto check = [&](std::size_t position) {
    std::string& token = tokens[position - 1];
    if (Contains(LocalModels, token)) token += "\\" + instance;
  };
  bool ok = true;
  switch (letter) {
    case 'a':
      // Takes all words, since the model of a code-model card is the last one.
      take(static_cast<std::size_t>(-1));
      check(tokens.size());
      break;
    case 'd':
      if ((ok = take(4))) check(4);
      break;
    case 'j':
    case 'u':
    case 'w':
    case 'z':
      if ((ok = take(5))) check(5);
      break;
    case 'm':
    case 'o':
    case 's':
      if ((ok = take(6))) check(6);
      break;
    // The model is word 5 after three nodes, as in "q1 c b e qn", or word 6 when a fourth node
    // precedes it, so both places are tested.
    case 'q':
      if ((ok = take(5))) check(5);
      if (ok && !rest.empty() && take(6)) check(6);
      break;
    case 'r':
      if (Lower(text).find("r=") != std::string::npos) return true;
      [[fallthrough]];
    // The fourth word may be the model itself, as in "r1 a b rmod", or a value with the model
    // behind it, as in "r1 a b 1k rmod".
    case 'c':
    case 'l':
      ok = take(3);
      if (ok && !rest.empty() && take(4)) {
        check(4);
        if (!rest.empty() && take(5)) check(5);
      }
      break;
    default: return true;
  }
  if (!ok) {
    Report(mkError, "Syntax Error on line: " + text, card->LineNumber);
    return false;
  }
  std::string result;
  for (const std::string& token : tokens) result += (result.empty() ? "" : " ") + token;
  if (!rest.empty()) result += " " + rest;
  SetCardText(card, result);
  return true;
}

// Answers the outside name of a node, or null for a node local to the body. Ground and "null" are
// tested before the table, so they stay global even if a formal node has that name.
const std::string* TSubcircuitExpander::TranslateNode(const std::string& name) const {
  static const std::string ground = "0", null = "null";
  if (name == ground) return &ground;
  if (CiEqual(name.c_str(), "null")) return &null;
  for (const auto& [formal, actual] : NodeTable)
    if (CiEqual(formal.c_str(), name.c_str())) return &actual;
  return nullptr;
}

// With the formal node in connected to a, instance x1 turns in into a, but the local node n1 into
// n1\x1.
std::string TSubcircuitExpander::NodeName(const std::string& name, const std::string& instance) const {
  if (const std::string* actual = TranslateNode(name)) return *actual;
  return name + "\\" + instance;
}

// Outer levels count too, because a nested body may use a model defined further out.
bool TSubcircuitExpander::IsSuffixedModel(const std::string& name) const {
  for (const TSubcircuitExpander* e = this; e; e = e->Outer)
    if (Contains(e->SuffixedModels, name)) return true;
  return false;
}

int TSubcircuitExpander::NodeWordCount(const std::string& text, int lineNumber) const {
  const char letter = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(text[0])));
  if (letter == 'x') {
    std::string rest = text, word, params;
    NextTokenStr(rest, word);
    SplitParams(rest, params);
    const std::string name = LastWord(rest);
    // Looks through the outer levels as well: a call that only an outer expander will replace must
    // have its nodes translated now, while NodeTable belongs to this body.
    if (const TSubcircuit* s = FindDefinition(name)) return s->FormalNodeCount;
    Report(mkError, "No such subcircuit: " + name, lineNumber);
    return 0;
  }
  if (letter == 'q') {
    if (Keywords.NoBjtHack) return 4;
    const std::vector<std::string> words = Words(text);
    if (words.size() <= 2) {
      Report(mkError, "Too few nodes for BJT: " + text, lineNumber);
      return 0;
    }
    if (words.size() == 3) return 3;
    // In "q1 c b e qn" the fifth word is a known model, so there are three nodes; in "q1 c b e s
    // qn" it is the node s, so there are four.
    return words.size() >= 5 && IsSuffixedModel(words[4]) ? 3 : 4;
  }
  int count = NodeWordsByLetter(letter);
  if (count < 0) {
    Report(mkWarning, std::string("Unknown device type: ") + letter, lineNumber);
    count = 2;
  }
  return count;
}

// Gives one body card its final names: the device gets the suffix, nodes are mapped or suffixed,
// and v() and i() in the remaining text are translated. In x1 the card "x2 n1 amp" becomes "x2\x1
// n1\x1 amp", so the next pass uses x2\x1 as its instance name and suffixes stack up by level.
bool TSubcircuitExpander::TranslateCard(TCard* card, const std::string& instance) {
  const std::string text = card->Text;
  if (text.empty() || text[0] == '*') return true;
  const char letter = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(text[0])));
  // These cards can refer to nodes or devices in v() and i(), so their text is translated while
  // the keyword stays bare. Other dot cards pass unchanged.
  const bool keepsKeyword =
      CiPrefix(".ic", text.c_str()) || CiPrefix(".param", text.c_str()) || CiPrefix(".func", text.c_str());
  if (letter == '.' && !keepsKeyword) return true;
  std::string result;
  if (letter == 'a') {
    // Code-model cards: port-type markers and vector brackets pass, the
    // model (last token) names a model of its own.
    std::vector<std::string> tokens;
    const char* cursor = text.c_str();
    while (char* token = ReadCardToken(cursor)) {
      tokens.emplace_back(token);
      EngineFree(token);
    }
    result = tokens.empty() ? text : tokens[0] + "\\" + instance;
    // Stops before the last token: the model was already renamed if it is local, and must not be
    // treated as a node.
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
      const std::string& token = tokens[i];
      if (token == "%") {
        result += " %";
        // Joins the percent sign and the port type that follows it into one word again, unless the
        // next token is the model.
        if (i + 2 < tokens.size()) result += tokens[++i];
      } else if (token == "[" || token == "]" || token == "~") {
        result += " " + token;
      } else {
        result += " " + NodeName(token, instance);
      }
    }
    if (tokens.size() > 1) result += " " + tokens.back();
  } else {
    std::string rest = text, word;
    NextTokenStr(rest, word);
    result = letter == '.' ? word : word + "\\" + instance;
    int nodes = 0;
    int devices = 0;
    if ((letter == 'e' || letter == 'g') && IsPSpiceSourceCard(text)) {
      nodes = 2;  // the output nodes; the controls are in the expression
    } else {
      nodes = NodeWordCount(text, card->LineNumber);
      devices = DeviceWordsByLetter(letter);
    }
    for (int i = 0; i < nodes; ++i) {
      if (!NextTokenStr(rest, word)) {
        Report(mkError, "Too few nodes: " + text, card->LineNumber);
        return false;
      }
      result += " " + NodeName(word, instance);
    }
    for (int i = 0; i < devices; ++i) {
      if (!NextTokenStr(rest, word)) {
        Report(mkError, "Too few devs: " + text, card->LineNumber);
        return false;
      }
      // The controlling source or coupled inductor is taken to be in the same body, so it gets the
      // suffix without a lookup.
      result += " " + word + "\\" + instance;
    }
    if (!rest.empty()) result += " " + TranslateExpression(rest, instance);
  }
  if (result.size() > MaxTranslatedCardLength) {
    Report(mkError, "Card too long after subcircuit expansion (instance " + instance + "): " + text, card->LineNumber);
    return false;
  }
  SetCardText(card, result);
  return true;
}

// Copies the text and replaces the names inside v() and i(). With in connected to a, instance x1
// turns "v(in,n1)*2+i(vs)" into "v(a,n1\x1)*2+i(vs\x1)".
std::string TSubcircuitExpander::TranslateExpression(const std::string& text, const std::string& instance) const {
  std::string out;
  const std::size_t n = text.size();
  auto isNameEnd = [](char c) { return IsWordBlank(c) || c == ')' || c == ','; };
  auto copyBlanks = [&](std::size_t& j) {
    while (j < n && IsWordBlank(text[j])) out += text[j++];
  };
  auto readName = [&](std::size_t& j) {
    const std::size_t start = j;
    while (j < n && !isNameEnd(text[j])) ++j;
    return text.substr(start, j - start);
  };
  for (std::size_t i = 0; i < n;) {
    const char c = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(text[i])));
    // A letter right before rules the match out, so the end of a longer name such as phi( is not
    // read as i(.
    const bool afterLetter = i > 0 && IsAlpha(static_cast<unsigned char>(text[i - 1]));
    std::size_t j = i + 1;
    while (j < n && IsWordBlank(text[j])) ++j;
    if ((c != 'v' && c != 'i') || afterLetter || j >= n || text[j] != '(') {
      out += text[i++];
      continue;
    }
    out.append(text, i, j + 1 - i);
    ++j;
    copyBlanks(j);
    std::string name = readName(j);
    if (c == 'i') {
      if (!name.empty()) out += name + "\\" + instance;
    } else {
      if (!name.empty()) out += NodeName(name, instance);
      // Looks ahead with a separate index: without a comma j stays put, and the main loop copies
      // the blanks and the closing parenthesis.
      std::size_t k = j;
      while (k < n && IsWordBlank(text[k])) ++k;
      if (k < n && text[k] == ',') {
        out.append(text, j, k + 1 - j);
        j = k + 1;
        copyBlanks(j);
        name = readName(j);
        if (!name.empty()) out += NodeName(name, instance);
      }
    }
    i = j;
  }
  return out;
}

// Takes over the list, so the caller must go on with the result alone. After a failure the result
// is null and the cards have been freed.
TCard* ExpandSubcircuits(TCard* first) {
  TSubcircuitExpander expander(first);
  return expander.Expand(true);
}
