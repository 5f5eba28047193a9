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

class TAbstractVariable : public TPellarObject {
public:
  TAbstractVariable(int32_t kind, std::string name) : Kind(kind), Name(std::move(name)) {}
  const char* ClassName() const override { return "TAbstractVariable"; }
  virtual int32_t GetKind() const { return Kind; }
  virtual std::string GetName() const { return Name; }
  virtual bool GetBoolean() const { return false; }
  virtual int32_t GetInteger() const { return 0; }
  virtual double GetReal() const { return 0.0; }
  virtual void SetReal(double) {}
  virtual std::string GetString() const { return std::string(); }
  virtual TAbstractParseTree* GetParseTree() const { return nullptr; }
  virtual TComplex GetComplex() const { return TComplex(); }
  virtual void SetComplex(const TComplex&) {}

  std::string_view NameText() const { return Name; }

private:
  int32_t Kind;
  std::string Name;
};

// Owning; Find compares names ignoring case.
class TAbstractVariableList : public TDeviceObjectList<TAbstractVariable> {};
