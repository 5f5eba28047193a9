#pragma once
// The variables of .param cards: reals, complex values, strings and
// expressions evaluated whenever they are read.
#include <memory>
#include <string>

#include "TAbstractParseTree.h"
#include "TAbstractVariable.h"

class TAbstractCircuit;
struct TCard;
struct TSymbolTable;

using TVariable = TAbstractVariable;
using TVariableList = TAbstractVariableList;

class TStringVariable : public TVariable {
public:
  TStringVariable(std::string name, std::string value)
      : TVariable(vaString, std::move(name)), Value(std::move(value)) {}
  const char* ClassName() const override { return "TStringVariable"; }
  std::string GetString() const override { return HoldsNumber() ? std::string() : Value; }

private:
  std::string Value;
};

class TParseTreeVariable : public TVariable {
public:
  TParseTreeVariable(std::string name, std::unique_ptr<TAbstractParseTree> expression)
      : TVariable(vaParseTree, std::move(name)), Expression(std::move(expression)) {}
  const char* ClassName() const override { return "TParseTreeVariable"; }
  // Raises EFatalError "Could not evaluate <name>" at the expression's line,
  // or "Parameter <name> refers to itself" when its value needs itself.
  double GetReal() const override;
  TComplex GetComplex() const override;
  TAbstractParseTree* GetParseTree() const override { return HoldsNumber() ? nullptr : Expression.get(); }

private:
  std::unique_ptr<TAbstractParseTree> Expression;
  mutable bool Evaluating = false;  // while the expression is being evaluated
};

// A .param card: name = value pairs (numbers or brace expressions) become
// the simulation's variables, in card order; a name defined before is
// ignored with a warning. 0, or 7 at the first bad value (the parameters
// before it stay defined). Messages go into the card's error text.
int ParseParamCard(TAbstractCircuit* circuit, TCard* card, TSymbolTable* table);
