#pragma once
// .func functions: a named body expression of named arguments, called from
// any expression like a built-in function, with derivative functions per
// argument for the Newton iteration of the trees that call it.
#include <memory>
#include <string>
#include <vector>

#include "ParseTree.h"
#include "TPellarObject.h"

struct TCard;

class TFunction : public TPellarObject, public TAbstractFunction {
public:
  const char* ClassName() const override { return "TFunction"; }
  // Takes the body; the names are copied.
  TFunction(TAbstractExpressionContext* circuit, const std::vector<std::string>& argNames,
            std::unique_ptr<TParseTree> body, const std::string& name);

  void GetName(std::string& name) const override { name = Name; }
  int GetArgCount() const override { return static_cast<int>(ArgNames.size()); }
  TAbstractParseTree* GetParseTree() const override { return Body; }
  double EvaluateReal(TAbstractExpressionContext* circuit, bool& error, const double* args) override;
  void EvaluateComplex(TAbstractExpressionContext* circuit, TComplex& result, const TComplex* args) override;

  // A new copy of the body's derivative with respect to argument k; its
  // variables are those of the body.
  std::unique_ptr<TParseNode> GetDerivative(int k);
  // That derivative as a function of the same arguments (kept here), so a
  // calling tree can evaluate it on its own argument values.
  TFunction* GetDerivativeFunction(int k);

private:
  TFunction(TFunction& parent, std::unique_ptr<TParseNode> root, const std::string& name);
  void BuildDerivatives();

  std::string Name;
  std::vector<std::string> ArgNames;
  std::unique_ptr<TParseTree> OwnBody;
  TParseTree* Body;  // the parent's body for a derivative function
  std::unique_ptr<TParseNode> OwnRoot;
  const TParseNode* RootNode;
  std::vector<std::unique_ptr<TParseNode>> DerivativeTrees;
  std::vector<std::unique_ptr<TFunction>> DerivativeFunctions;
};

class TFunctionList : public TPellarObjectList, public TAbstractFunctionList {
public:
  const char* ClassName() const override { return "TFunctionList"; }
  TAbstractFunction* FindFunction(const std::string& name) const override { return Find(name); }
  TFunction* Get(int i) const { return static_cast<TFunction*>(Item(i)); }
  void Put(int i, std::unique_ptr<TFunction> function) { PutItem(i, std::move(function)); }
  // Names compared ignoring case; the first match.
  TFunction* Find(const std::string& name) const;
  bool Exists(const std::string& name) const { return Find(name) != nullptr; }
};

// A .func card: 0 handled (also empty or duplicate), 7 syntax error; the
// messages go to the card's error text, the missing-brace warning to the
// simulation's messages.
int ParseFuncDefinition(TAbstractExpressionContext* circuit, TCard* card, TSymbolTable* table,
                        TFunctionList& functions);
