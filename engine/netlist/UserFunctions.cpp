/*
 * Turns .func cards into callable functions and evaluates them and their derivatives.
 * ParseFuncDefinition cuts a card into name, argument names and body text, has a TParseTree parse
 * the body and adds the function to the list that Find searches. Evaluation gathers the argument
 * values for the body's variables and runs the tree from RootNode. A derivative function has a
 * root of its own but borrows its parent's body, so it must not outlive the parent, which owns it.
 */
#include "UserFunctions.h"

#include <cmath>

#include "DeckReader.h"
#include "EngineHooks.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

// The body must not be null. OwnBody is declared before Body and RootNode, so it is already set
// when they are read from it; the parameter is empty by then.
TFunction::TFunction(TAbstractExpressionContext*, const std::vector<std::string>& argNames,
                     std::unique_ptr<TParseTree> body, const std::string& name)
    : Name(name), ArgNames(argNames), OwnBody(std::move(body)), Body(OwnBody.get()), RootNode(Body->RootNodePtr()) {}

TFunction::TFunction(TFunction& parent, std::unique_ptr<TParseNode> root, const std::string& name)
    : Name(name), ArgNames(parent.ArgNames), Body(parent.Body), OwnRoot(std::move(root)), RootNode(OwnRoot.get()) {}

double TFunction::EvaluateReal(TAbstractExpressionContext* circuit, bool& error, const double* args) {
  error = false;
  // The circuit argument is tested for null but not read: gmin comes from the circuit of the body.
  // Without a circuit or a root the result is 0 and error stays false.
  if (!circuit || !Body->GetCircuit() || !RootNode) return 0.0;
  std::vector<double> values;
  double result = 0.0;
  // The body's failures reach the caller, which reports the call.
  if (!Body->GatherValues(&ArgNames, args, values) ||
      Body->EvalNode(*RootNode, values.data(), Body->GetCircuit()->GetGmin(), result) != 0) {
    error = true;
    return 0.0;
  }
  return result;
}

void TFunction::EvaluateComplex(TAbstractExpressionContext* circuit, TComplex& result, const TComplex* args) {
  result = TComplex{};
  if (!circuit || !Body->GetCircuit() || !RootNode) return;
  std::vector<TComplex> values;
  // There is no error flag here, so a failure shows as an infinite real part, which also replaces
  // whatever the evaluation had left in result.
  if (!Body->GatherComplexValues(&ArgNames, args, values) ||
      Body->EvalNodeComplex(*RootNode, values.data(), Body->GetCircuit()->GetGmin(), result) != 0)
    result = TComplex{HUGE_VAL, 0.0};
}

// Fills one tree per argument, in argument order, so that k indexes both lists. It runs once;
// later calls find the list filled. An argument the body does not use has no variable there and
// gets the constant 0: for f(a,b)={2*a} the second tree is 0.
void TFunction::BuildDerivatives() {
  if (!DerivativeTrees.empty() || ArgNames.empty()) return;
  TAbstractValueList* variables = Body->Variables();
  for (const auto& arg : ArgNames) {
    int index = -1;
    for (int i = 0; i < variables->Count() && index < 0; ++i) {
      TAbstractValue* v = variables->Get(i);
      std::string name;
      if (v->GetKind() == vkString) v->AsString(name);
      if (v->GetKind() == vkString && CiEqual(name.c_str(), arg.c_str())) index = i;
    }
    std::unique_ptr<TParseNode> d;
    if (index >= 0 && RootNode) d = Body->Derivative(*RootNode, index);
    DerivativeTrees.push_back(d ? std::move(d) : Body->MakeConstant(0.0));
  }
}

std::unique_ptr<TParseNode> TFunction::GetDerivative(int k) {
  BuildDerivatives();
  if (k < 0 || k >= static_cast<int>(DerivativeTrees.size())) return nullptr;
  return DerivativeTrees[static_cast<std::size_t>(k)]->DeepCopy();
}

TFunction* TFunction::GetDerivativeFunction(int k) {
  if (DerivativeFunctions.empty())
    for (std::size_t i = 0; i < ArgNames.size(); ++i) DerivativeFunctions.push_back(nullptr);
  if (k < 0 || k >= static_cast<int>(DerivativeFunctions.size())) return nullptr;
  auto& slot = DerivativeFunctions[static_cast<std::size_t>(k)];
  // Made on first request and kept, so the pointer stays good as long as this function. The name
  // adds the argument: f gives f'x, and asking that one again gives f'x'x, the second derivative.
  // The constructor is private, which rules out make_unique.
  if (!slot) slot.reset(new TFunction(*this, GetDerivative(k), Name + "'" + ArgNames[static_cast<std::size_t>(k)]));
  return slot.get();
}

TFunction* TFunctionList::Find(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    TFunction* f = Get(i);
    std::string n;
    f->GetName(n);
    if (CiEqual(n, name)) return f;
  }
  return nullptr;
}

namespace {
void AddCardError(TCard* card, const std::string& text) { card->ErrorText = ConcatErrorString(card->ErrorText, text); }
}  // namespace

int ParseFuncDefinition(TAbstractExpressionContext* circuit, TCard* card, TSymbolTable* table,
                        TFunctionList& functions) {
  const char* cursor = card->Text;
  char* keyword = nullptr;
  char* nameToken = nullptr;
  GetCardToken(cursor, keyword, true);
  GetCardToken(cursor, nameToken, true);
  std::string name = nameToken;
  EngineFree(keyword);
  EngineFree(nameToken);
  if (name.empty()) return rcOk;
  // The first definition stays. The test comes before the body is parsed, so a duplicate's syntax
  // is not looked at.
  if (functions.Exists(name)) {
    AddCardError(card, "Warning: Duplicate function definition \"" + name + "\" ignored.");
    return rcOk;
  }
  const char* p = cursor;
  while (*p == '\t' || *p == ' ') ++p;
  if (*p != '(') {
    AddCardError(card, "Error: Syntax error defining function arguments, \"(\" expected after function name");
    return rcBadParameter;
  }
  ++p;
  std::vector<std::string> args;
  std::string current;
  for (; *p != ')'; ++p) {
    if (*p == '\0') {
      AddCardError(card, "Error: Syntax error defining function arguments, closing \")\" expected");
      return rcBadParameter;
    }
    if (*p != '\t' && *p != ' ' && *p != ',') current += *p;
    char next = p[1];
    // A name ends where the next character is a separator or the closing parenthesis, so "(a, b)"
    // gives a and b, and "()" gives no arguments.
    if ((next == '\t' || next == ' ' || next == ')' || next == ',') && !current.empty()) {
      args.push_back(current);
      current.clear();
    }
  }
  ++p;
  while (*p == '\t' || *p == ' ') ++p;
  std::string body;
  if (*p == '{') {
    int depth = 0;
    const char* q = p;
    // Stops at the brace that matches the first: "{a*{b}}" gives the body "a*{b}".
    for (; *q; ++q) {
      if (*q == '{') ++depth;
      else if (*q == '}' && --depth == 0) break;
    }
    if (!*q) {
      AddCardError(card, "Error: Closing \"}\" expected in function definition");
      return rcBadParameter;
    }
    body.assign(p + 1, q);
  } else {
    EngineMessages().AddHostMessage(mkWarning, "Warning: \"{\" expected before function definition", card->LineNumber);
    body = p;
    int depth = 0;
    for (char c : body) {
      if (c == '{') ++depth;
      else if (c == '}' && depth > 0) --depth;
    }
    if (depth > 0) {
      AddCardError(card, "Error: Closing \"}\" expected in function definition");
      return rcBadParameter;
    }
  }
  auto tree = std::make_unique<TParseTree>(circuit, false, card->LineNumber, table);
  const char* bodyCursor = body.c_str();
  if (!tree->Parse(bodyCursor)) {
    std::string treeError;
    tree->GetErrorText(treeError);
    if (!treeError.empty()) AddCardError(card, treeError);
    AddCardError(card, "Error parsing function expression.");
    return rcBadParameter;
  }
  // Added last, so a card that fails leaves the list as it was.
  functions.Add(std::make_unique<TFunction>(circuit, args, std::move(tree), name));
  return rcOk;
}
