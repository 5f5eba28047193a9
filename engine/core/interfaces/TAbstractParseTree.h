#pragma once
// An expression tree as the rest of the engine sees it: parse a text, list
// the variables it reads, evaluate it (real or complex) with one derivative
// per variable, clone it. The expression engine's TParseTree implements it.
// Codes: 0 success, 11 unknown variable or value out of range, 1 internal.
#include <memory>
#include <string>
#include <vector>

#include "TComplex.h"

class TAbstractValueList;

class TAbstractParseNode {
public:
  virtual ~TAbstractParseNode() = default;
};

class TAbstractArgHistory {
public:
  virtual ~TAbstractArgHistory() = default;
};

class TAbstractParseTree {
public:
  virtual ~TAbstractParseTree() = default;
  virtual int GetLineNumber() const = 0;
  // One value per distinct variable in order of first appearance: a node
  // value for v(node), a uid value for i(source), a string value for a name.
  virtual TAbstractValueList* Variables() = 0;
  virtual TAbstractParseNode* Root() = 0;
  virtual void GetErrorText(std::string& text) const = 0;
  // On success the cursor moves to the first character not consumed.
  virtual bool Parse(const char*& cursor) = 0;
  // Local names and local function names get the form name + "\" + scope;
  // when any did, text is replaced by the printed tree.
  virtual bool ParseScoped(std::string& text, const std::vector<std::string>& localNames, const std::string& scope,
                           const std::vector<std::string>& localFunctionNames) = 0;
  // values and derivatives have one entry per variable.
  virtual int EvalWithDerivatives(double& value, const double* values, double* derivatives, double divideGuard) = 0;
  virtual int EvalWithDerivativesComplex(TComplex& value, const TComplex* values, TComplex* derivatives,
                                         double divideGuard) = 0;
  // Gathers the variables from the circuit; gmin is the divide guard.
  virtual int Evaluate(double& value) = 0;
  virtual int EvaluateComplex(TComplex& value) = 0;
  virtual std::unique_ptr<TAbstractParseTree> Clone() const = 0;
};
