#pragma once
// Subcircuit expansion. Before the parse passes every call ("x" card) is
// replaced by a copy of its subcircuit's body: local names (devices, internal
// nodes, models, parameters, functions) get the suffix "\" + instance name,
// formal nodes become the call's nodes and the parameters become .param
// cards. Definitions leave the deck. Nested definitions and calls are
// handled by an expander per body and by repeated passes, so names grow to
// the right: r1\x2\x1. Every failure is reported at once as a message.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TPellarObject.h"

struct TCard;

// One declared or given parameter: its name and its value as written.
struct TSubcircuitParam {
  std::string Name;
  std::string Value;
};
using TSubcircuitParamList = std::vector<TSubcircuitParam>;
// The entry of that name (ignoring case), or none.
const TSubcircuitParam* FindSubcircuitParam(const TSubcircuitParamList& list, const std::string& name);

class TSubcircuit : public TPellarObject {
public:
  TSubcircuit() = default;
  TSubcircuit(const TSubcircuit&) = delete;
  TSubcircuit& operator=(const TSubcircuit&) = delete;
  ~TSubcircuit() override;  // frees the body
  const char* ClassName() const override { return "TSubcircuit"; }
  // Reads the .subckt card's text; takes the body over, also on failure.
  // 0, or 7 when the parameter list is bad.
  int Define(int lineNumber, const std::string& text, TCard* body);

  int LineNumber = 0;
  std::string Name;
  std::string FormalNodes;  // the card after its name, without "PARAMS:"
  int FormalNodeCount = 0;
  TSubcircuitParamList Params;
  TCard* Body = nullptr;  // owned
};

// Later definitions go to the front, so a lookup finds the last one of a name.
class TSubcircuitList {
public:
  void InsertFirst(std::unique_ptr<TSubcircuit> subcircuit);
  TSubcircuit* Find(const std::string& name) const;
  bool Empty() const { return Items.empty(); }
  const std::vector<std::unique_ptr<TSubcircuit>>& All() const { return Items; }

private:
  std::vector<std::unique_ptr<TSubcircuit>> Items;
};

// The four keywords, from the control language's string variables.
struct TSubcircuitKeywords {
  std::string SubStart = ".subckt";
  std::string SubEnd = ".ends";
  std::string SubInvoke = "X";
  std::string Model = ".model";
  bool NoBjtHack = false;  // every BJT has exactly three nodes
  static TSubcircuitKeywords FromVariables();
};

class TSubcircuitExpander {
public:
  // Takes the card list over; outer is the expander of the enclosing list,
  // whose definitions and models a nested body may name.
  explicit TSubcircuitExpander(TCard* cards, const TSubcircuitExpander* outer = nullptr);
  TSubcircuitExpander(const TSubcircuitExpander&) = delete;
  TSubcircuitExpander& operator=(const TSubcircuitExpander&) = delete;
  ~TSubcircuitExpander();
  // The expanded list (the caller owns it), or none after the messages were
  // sent; failed tells an empty result from a failure.
  TCard* Expand(bool reportUnknown, bool* failed = nullptr);

  // A formal node's actual node; "0" and "null" stay; none for a local node.
  const std::string* TranslateNode(const std::string& name) const;

private:
  enum class TCallResult { Expanded, Unknown, Failed };

  bool CollectDefinitions();
  bool ExpandBodies();
  bool RunPasses(bool& reachedLimit);
  const TSubcircuit* FindRecursion() const;
  std::string CalledName(const TCard* call) const;
  TCallResult ExpandCall(TCard*& previous, TCard*& card);
  bool ScopeParameters(TCard* copy, const std::string& instance, bool& found);
  bool ScopeExpressions(TCard* firstBodyCard, const std::string& instance);
  bool RenameModels(TCard* copy, const std::string& instance);
  bool TranslateModelReferences(TCard* card, const std::string& instance);
  bool TranslateCard(TCard* card, const std::string& instance);
  bool CheckUnknownCalls();
  TSubcircuit* FindDefinition(const std::string& name) const;
  int NodeWordCount(const std::string& text, int lineNumber) const;
  std::string NodeName(const std::string& name, const std::string& instance) const;
  std::string TranslateExpression(const std::string& text, const std::string& instance) const;
  bool IsSuffixedModel(const std::string& name) const;
  bool StartsWith(const TCard* card, const std::string& keyword) const;

  TCard* Cards = nullptr;  // owned until Expand hands it out
  const TSubcircuitExpander* Outer;
  TSubcircuitList Definitions;
  std::vector<std::string> SuffixedModels;
  std::vector<std::string> LocalModels;
  std::vector<std::string> LocalParams;
  std::vector<std::string> LocalFunctions;
  TSubcircuitKeywords Keywords;
  std::vector<std::pair<std::string, std::string>> NodeTable;  // formal, actual
  const TSubcircuit* LastLookedUp = nullptr;
  bool LastCallUnknown = false;
  // The cards of every list of the expansion (the deck's, the bodies'), kept
  // by the outermost expander and shared by the nested ones.
  std::size_t OwnLiveCards = 0;
  std::size_t& LiveCards;
};

// The deck driver's entry: the cards after the title in, the expanded cards
// out (none on failure, the cards then freed).
TCard* ExpandSubcircuits(TCard* first);

// "PARAMS:" (any case) splits text: params gets what follows, text keeps
// what precedes; both trimmed of blanks.
void SplitParams(std::string& text, std::string& params);
// Name = value pairs; code 0, or 7 after reporting a bad value. kindWord
// names the list in the messages ("subcircuit", "subcircuit instance").
TSubcircuitParamList ParseParamList(const std::string& text, int lineNumber, const char* kindWord, int& code);
// One value from the front of text: a brace group, or a token cut at "_".
int ReadParamValue(std::string& text, std::string& value, bool quiet, int lineNumber);

// Deepest nesting of calls; a deeper chain is taken for recursion.
constexpr int MaxSubcircuitPasses = 21;
constexpr int MaxSubcircuitNodes = 512;
constexpr std::size_t MaxTranslatedCardLength = 9999;
// Most cards the expansion makes: far above any real design, and reached by a
// fan-out of calls (ten calls of ten calls ...) long before its copies take
// the machine's memory.
constexpr std::size_t MaxExpandedCards = 2'000'000;
