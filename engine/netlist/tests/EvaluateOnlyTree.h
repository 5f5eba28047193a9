#pragma once
// A parse tree of the tests that is only evaluated: its text, variables and
// derivatives are of no interest, and what it does not answer fails (1). A
// derived tree gives its value, its line and its copy.
#include <string>
#include <vector>

#include "TAbstractParseTree.h"

class TEvaluateOnlyTree : public TAbstractParseTree {
public:
  TAbstractValueList* Variables() override { return nullptr; }
  TAbstractParseNode* Root() override { return nullptr; }
  void GetErrorText(std::string& text) const override { text.clear(); }
  bool Parse(const char*&) override { return false; }
  bool ParseScoped(std::string&, const std::vector<std::string>&, const std::string&,
                   const std::vector<std::string>&) override {
    return false;
  }
  int EvalWithDerivatives(double&, const double*, double*, double) override { return 1; }
  int EvalWithDerivativesComplex(TComplex&, const TComplex*, TComplex*, double) override { return 1; }
  int EvaluateComplex(TComplex&) override { return 1; }
};
