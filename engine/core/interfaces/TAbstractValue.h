#pragma once
// The typed value every parameter, option and expression variable travels as.
// A caller asks the kind and calls the accessor for that kind; an accessor
// that does not fit answers a neutral default, a setter that does not fit
// does nothing. The order of the operations is part of the interface.
#include <memory>
#include <string>

#include "TComplex.h"

class TNode;
class TAbstractParseTree;
class TAbstractValueList;

// Kind codes: the base-type bits of the parameter type flags.
enum : int {
  vkNone = 0,
  vkInteger = 2,
  vkReal = 4,
  vkComplex = 8,
  vkNode = 16,
  vkString = 32,
  vkUid = 64,
  vkParseTree = 128,
  vkVector = 0x8000,
  vkIntegerVector = 0x8002,
  vkRealVector = 0x8004,
  vkComplexVector = 0x8008,
  vkStringVector = 0x8020,
};

struct TTablePair {
  double x = 0.0;
  double y = 0.0;
};

struct TFreqTriple {
  double freq = 0.0;
  double a = 0.0;
  double b = 0.0;
};

class TAbstractValue {
public:
  virtual ~TAbstractValue() = default;
  virtual int GetKind() const = 0;
  virtual int AsInteger() const = 0;
  virtual void SetInteger(int value) = 0;
  virtual double AsReal() = 0;
  virtual void SetReal(double value) = 0;
  virtual void AsComplex(TComplex& value) const = 0;
  virtual void SetComplex(const TComplex& value) = 0;
  virtual void SetRealPart(double value) = 0;
  virtual void SetImagPart(double value) = 0;
  virtual void AsString(std::string& value) const = 0;
  virtual void SetString(const std::string& value) = 0;
  virtual const char* AsUid() const = 0;
  virtual void SetUid(const char* name) = 0;
  virtual TNode* AsNode() const = 0;
  virtual void SetNode(TNode* node) = 0;
  virtual TAbstractParseTree* AsParseTree() const = 0;
  // Takes the tree; the previous one is not freed (the system's rule).
  virtual void SetParseTree(TAbstractParseTree* tree) = 0;
  virtual void* GetTag() const = 0;
  virtual void SetTag(void* tag) = 0;
  virtual int Count() const = 0;
  virtual int GetIntegerItem(int i) const = 0;
  virtual void SetIntegerItem(int i, int value) = 0;
  virtual double GetRealItem(int i) const = 0;
  virtual void SetRealItem(int i, double value) = 0;
  virtual void GetComplexItem(int i, TComplex& value) const = 0;
  virtual void SetComplexItem(int i, const TComplex& value) = 0;
  virtual void SetComplexItemRe(int i, double value) = 0;
  virtual void SetComplexItemIm(int i, double value) = 0;
  virtual void GetStringItem(int i, std::string& value) const = 0;
  virtual void SetStringItem(int i, const std::string& value) = 0;
  virtual void* GetReservedItem1(int i) const = 0;
  virtual void SetReservedItem1(int i, void* value) = 0;
  virtual void* GetReservedItem2(int i) const = 0;
  virtual void SetReservedItem2(int i, void* value) = 0;
  virtual TAbstractValue* GetValueItem(int i) const = 0;
  virtual void SetValueItem(int i, std::unique_ptr<TAbstractValue> value) = 0;
  virtual double GetOffset() const = 0;
  virtual void SetOffsetValue(double offset) = 0;
  virtual bool GetOffsetActive() const = 0;
  virtual void SetOffsetActive(bool active) = 0;
  virtual void GetPairItem(int i, TTablePair& pair) const = 0;
  virtual void SetPairItem(int i, const TTablePair& pair) = 0;
  virtual void GetTripleItem(int i, TFreqTriple& triple) const = 0;
  virtual void SetTripleItem(int i, const TFreqTriple& triple) = 0;
  virtual void SetOffset(double offset) = 0;
  virtual void AppendInteger(int value) = 0;
  virtual void AppendReal(double value) = 0;
  virtual void AppendPairRecord(const TTablePair& pair) = 0;
  virtual void AppendPair(double x, double y) = 0;
  virtual void AppendTripleRecord(const TFreqTriple& triple) = 0;
  virtual void AppendTriple(double freq, double a, double b) = 0;
  virtual void AppendComplexRecord(const TComplex& value) = 0;
  virtual void AppendComplex(double re, double im) = 0;
  virtual void AppendString(const std::string& value) = 0;
  virtual void AppendReserved1(void* value) = 0;
  virtual void AppendReserved2(void* value) = 0;
  virtual void AppendValue(std::unique_ptr<TAbstractValue> value) = 0;
  // The caller owns the array afterwards (free it with EngineFree).
  virtual double* DetachRealItems() = 0;
  virtual TAbstractValueList* GetValueList() const = 0;
  virtual void Clear() = 0;
  virtual void ClearOffset() = 0;
  virtual std::unique_ptr<TAbstractValue> Clone() const = 0;
  virtual void Sort(int first, int last) = 0;
  virtual int IndexOfString(const std::string& value) const = 0;
};

class TAbstractValueList {
public:
  virtual ~TAbstractValueList() = default;
  virtual int Count() const = 0;
  virtual int Add(std::unique_ptr<TAbstractValue> value) = 0;
  virtual void Clear() = 0;
  // The item when it is a value, else none.
  virtual TAbstractValue* Get(int i) const = 0;
  virtual void Put(int i, std::unique_ptr<TAbstractValue> value) = 0;
};
