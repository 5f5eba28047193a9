#pragma once
// The simulation's .func functions, as the circuit finds them for the
// expressions that call them.
#include <string>

class TAbstractFunction;

class TAbstractFunctionList {
public:
  virtual ~TAbstractFunctionList() = default;
  // Names compared ignoring case; the first match, none when there is none.
  virtual TAbstractFunction* FindFunction(const std::string& name) const = 0;
};
