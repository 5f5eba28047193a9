#pragma once
// What a typed value needs of an expression tree: evaluate it with the
// circuit's current values, clone it, and say which netlist line it came from.
// The expression engine's TParseTree implements it.
#include <memory>

class TAbstractParseTree {
public:
  virtual ~TAbstractParseTree() = default;
  // False when the expression cannot be evaluated.
  virtual bool Evaluate(double& result) = 0;
  virtual std::unique_ptr<TAbstractParseTree> Clone() const = 0;
  virtual int GetLineNumber() const = 0;
};
