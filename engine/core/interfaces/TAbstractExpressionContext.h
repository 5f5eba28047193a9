#pragma once
// What an expression tree needs of the circuit it is evaluated in: node and
// branch lookups, the previous solution, the circuit's variables ("time",
// "temp", "vt", "gmin" and the .param variables), its user functions, and
// the time and mode that ddt and schedule read. The circuit implements it.
#include <string>

#include "TAbstractFunctionList.h"
#include "TComplex.h"

class TNode;
class TAbstractNodeFactory;
class TAbstractParseTree;
class TAbstractParseNode;
class TAbstractExpressionContext;

// A circuit variable, cached by the trees that read it.
class TAbstractVariable {
public:
  virtual ~TAbstractVariable() = default;
  virtual double GetReal() const = 0;
  virtual void GetComplex(TComplex& value) const = 0;
};

// A .func function as the trees call it.
class TAbstractFunction {
public:
  virtual ~TAbstractFunction() = default;
  virtual void GetName(std::string& name) const = 0;
  virtual int GetArgCount() const = 0;
  virtual TAbstractParseTree* GetParseTree() const = 0;
  // error is set when the body cannot be evaluated (so the caller reports it).
  virtual double EvaluateReal(TAbstractExpressionContext* circuit, bool& error, const double* args) = 0;
  // A body that cannot be evaluated gives +infinity, the complex failure signal.
  virtual void EvaluateComplex(TAbstractExpressionContext* circuit, TComplex& result, const TComplex* args) = 0;
};

class TAbstractExpressionContext {
public:
  virtual ~TAbstractExpressionContext() = default;
  // Makes the nodes that v() names on first sight (through the symbol table).
  virtual TAbstractNodeFactory* GetNodeFactory() = 0;
  virtual int GetNodeEquation(const TNode* node) const = 0;
  // Branch equation of the named source; 0 when nothing of that name has one.
  virtual int FindBranch(const char* name) = 0;
  // The previous solution (right-hand side of the last iteration).
  virtual double GetRhsOld(int equation) const = 0;
  virtual double GetGmin() const = 0;
  virtual double GetTime() const = 0;
  virtual int GetMode() const = 0;
  // The variable object is none for the special signals, which are not cached.
  virtual double GetVariable(const char* name, bool& found, TAbstractVariable*& variable) = 0;
  virtual void GetComplexVariableValue(const char* name, bool& found, TComplex& value) = 0;
  virtual TAbstractFunction* FindFunction(const char* name) = 0;
  // A device parameter expression reads node voltages or branch currents.
  virtual void NoteNodeExpression() = 0;
};

// Mode bits the expression engine reads: transient, its operating point,
// its first step (the ddt history is kept only then).
enum : int { ExpressionModeTransient = 0x1, ExpressionModeTransientOp = 0x20, ExpressionModeInitTransient = 0x1000 };
