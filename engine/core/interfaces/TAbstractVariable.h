#pragma once
// The named values of .param cards, as expressions and the circuit read them.
// Kinds: 3 real, 4 complex, 5 string, 6 expression.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "TComplex.h"
#include "TDeviceObjectList.h"
#include "TPellarObject.h"

class TAbstractParseTree;

enum : int32_t { vaReal = 3, vaComplex = 4, vaString = 5, vaParseTree = 6 };

// A number given during a run (a swept parameter, the "s" of a transfer
// function) is stored in the variable itself, whatever its kind was: trees
// that cached the object keep reading a live one, and an expression the
// variable held stays owned.
class TAbstractVariable : public TPellarObject {
public:
  TAbstractVariable(int32_t kind, std::string name) : Kind(kind), Name(std::move(name)) {}
  const char* ClassName() const override { return "TAbstractVariable"; }
  virtual int32_t GetKind() const { return Kind; }
  virtual std::string GetName() const { return Name; }
  virtual bool GetBoolean() const { return false; }
  virtual int32_t GetInteger() const { return 0; }
  virtual double GetReal() const { return Number.Real; }
  virtual void SetReal(double value) {
    Number = TComplex{value, 0.0};
    Kind = vaReal;
  }
  virtual std::string GetString() const { return std::string(); }
  virtual TAbstractParseTree* GetParseTree() const { return nullptr; }
  virtual TComplex GetComplex() const { return Number; }
  virtual void SetComplex(const TComplex& value) {
    Number = value;
    Kind = vaComplex;
  }

  std::string_view NameText() const { return Name; }

protected:
  // True once a number replaced what the variable was made with.
  bool HoldsNumber() const { return Kind == vaReal || Kind == vaComplex; }

private:
  int32_t Kind;
  std::string Name;
  TComplex Number;
};

// The plain numbers, real and complex.
class TRealVariable : public TAbstractVariable {
public:
  TRealVariable(std::string name, double value) : TAbstractVariable(vaReal, std::move(name)) { SetReal(value); }
  const char* ClassName() const override { return "TRealVariable"; }
};

class TComplexVariable : public TAbstractVariable {
public:
  TComplexVariable(std::string name, const TComplex& value) : TAbstractVariable(vaComplex, std::move(name)) {
    SetComplex(value);
  }
  const char* ClassName() const override { return "TComplexVariable"; }
};

// Owning; Find compares names ignoring case.
class TAbstractVariableList : public TDeviceObjectList<TAbstractVariable> {};
