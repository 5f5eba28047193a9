/*
 * Turns the words of an alter command into a device name, an optional parameter and a value, and
 * hands them to SetDeviceParameter. AlterCommand parses the words as an expression list,
 * recognises the accepted forms by the shape of the tree, and evaluates the right side of the
 * assignment. AlterValue goes the other way: it writes a number as command text and runs it
 * through AlterCommand, so both entries share one path.
 */
#include "AlterCommand.h"

#include <cctype>
#include <cstring>

#include "EngineHooks.h"
#include "EngineReferences.h"
#include "Plots.h"
#include "SimInterface.h"
#include "VectorEvaluation.h"
#include "VectorParser.h"
#include "runtime/NumberFormat.h"
#include "runtime/Wordlist.h"

using namespace vexpr;

namespace {

bool IsLeaf(const TVectorParseNode* node) {
  return node && !node->Operator && !node->Function && !node->Left && !node->Right;
}

// The left side must be a single name or number, so a+b=3 does not count as an assignment.
bool IsAssignment(const TVectorParseNode* node) {
  return node && node->Operator && node->Operator->Kind == tkEqual && node->Operator->Arity == 2 && IsLeaf(node->Left);
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The left side of an assignment as written: the source text up to "=".
std::string AssignedName(const TVectorParseNode* assignment) {
  // Without an equals sign in the text, find gives npos and the whole text is taken.
  return Trimmed(assignment->SourceText.substr(0, assignment->SourceText.find('=')));
}

// "@name[parameter]" into its two parts; false for any other form.
bool SplitDesignation(const std::string& word, std::string& name, std::string& parameter) {
  const std::size_t open = word.find('[');
  const std::size_t close = word.find(']', open == std::string::npos ? 0 : open);
  if (word.empty() || word[0] != '@' || open == std::string::npos || close == std::string::npos) return false;
  name = word.substr(1, open - 1);
  parameter = word.substr(open + 1, close - open - 1);
  return true;
}

}  // namespace

void AlterCommand(const wordlist* words) {
  TAbstractCircuit* circuit = CurrentCircuit();
  if (!circuit) {
    EngineMessages().WriteErrorLine("Error: alter - no circuit loaded");
    return;
  }
  // The words are joined again just for the error message.
  std::string text;
  for (const wordlist* w = words; w; w = w->Next) {
    if (w != words) text += ' ';
    if (w->Word) text += w->Word;
  }
  // Devices whose principal values are instance parameters only; for the
  // others a bracketed parameter is tried on the model first.
  bool modelFirst = false;
  std::string name, parameter;
  if (words && words->Word && SplitDesignation(words->Word, name, parameter))
    modelFirst = !name.empty() && !std::strchr("befghikltv", std::tolower(static_cast<unsigned char>(name[0])));

  TVectorParseNode* list = words ? ParseExpressionList(words, false) : nullptr;
  const TVectorParseNode* assignment = nullptr;
  // The form with a separate parameter, as in r1 res = 5: exactly two expressions, a plain name
  // followed by an assignment.
  if (list && IsLeaf(list) && list->Next && !list->Next->Next && IsAssignment(list->Next)) {
    name = Trimmed(list->SourceText);
    parameter = AssignedName(list->Next);
    assignment = list->Next;
  } else if (list && !list->Next && IsAssignment(list)) {
    name = AssignedName(list);
    std::string split;
    // The name goes into a separate string because the first argument is taken by reference:
    // writing to name directly would change the text before the parameter is cut from it.
    if (SplitDesignation(name, split, parameter)) name = split;
    else parameter.clear();
    assignment = list;
  }
  const TDataVector* value = assignment ? ft_evaluate(assignment->Right) : nullptr;
  if (value && value->Length >= 1 && !name.empty()) {
    // A null parameter marks the plain form, name = value.
    SetDeviceParameter(circuit, name.c_str(), parameter.empty() ? nullptr : parameter.c_str(), modelFirst, value);
  } else {
    EngineMessages().WriteErrorLine("Error: invalid command: alter " + text);
  }
  // Freed last, since assignment points into this tree.
  FreeParseTree(list);
}

void AlterValue(const std::string& name, const std::string& parameter, double value, TAlterPrecision precision) {
  // Seventeen significant digits identify a double exactly, so a restored value reads back
  // unchanged. With six, 1234567 is written as 1.23457e+06.
  const std::string number = FormatGeneral(value, precision == TAlterPrecision::Exact ? 17 : 6);
  // Everything goes into one word, such as r1=1000 or @r1[res]=1000.
  const std::string word = parameter.empty() ? name + "=" + number : "@" + name + "[" + parameter + "]=" + number;
  wordlist* words = NewWordFrom(word.c_str());
  AlterCommand(words);
  FreeWordList(words);
}
