/*
 * Lets callers use one interface for numbers, strings, names, nodes, expression trees and vectors.
 * The base answers an operation its kind does not support with zero, empty or null, or ignores it,
 * so the kind should be checked before an answer is trusted as data. An offset with its own flag
 * sits in the base, and AsReal of the real and tree values adds it when active. Array vectors
 * share TItemVector, which may borrow an array until the first append makes it owned. TValueVector
 * instead forwards to a list of values.
 */
#pragma once
// The typed-value family: TValue implements every operation of
// TAbstractValue with its neutral default, each kind overrides what it
// carries. Vector items live on the engine heap.
#include <memory>
#include <string>

#include "TAbstractParseTree.h"
#include "TAbstractValue.h"
#include "TPellarObject.h"

class TValue : public TPellarObject, public TAbstractValue {
public:
  const char* ClassName() const override { return "TValue"; }
  TValue() : TValue(vkNone) {}

  int GetKind() const override { return Kind; }
  int AsInteger() const override { return 0; }
  void SetInteger(int) override {}
  // Kinds without a real number of their own still report an active offset.
  double AsReal() override { return OffsetActive ? Offset : 0.0; }
  void SetReal(double) override {}
  void AsComplex(TComplex& value) const override { value = TComplex{}; }
  void SetComplex(const TComplex&) override {}
  void SetRealPart(double) override {}
  void SetImagPart(double) override {}
  void AsString(std::string& value) const override { value.clear(); }
  void SetString(const std::string&) override {}
  const char* AsUid() const override { return nullptr; }
  void SetUid(const char*) override {}
  TNode* AsNode() const override { return nullptr; }
  void SetNode(TNode*) override {}
  TAbstractParseTree* AsParseTree() const override { return nullptr; }
  // The tree is neither stored nor freed here, so it stays with the caller; only TParseTreeValue
  // takes it over.
  void SetParseTree(TAbstractParseTree*) override {}
  void* GetTag() const override { return Tag; }
  // The pointer is kept as given and never freed by the value.
  void SetTag(void* tag) override { Tag = tag; }
  int Count() const override { return 0; }
  int GetIntegerItem(int) const override { return 0; }
  void SetIntegerItem(int, int) override {}
  double GetRealItem(int) const override { return 0.0; }
  void SetRealItem(int, double) override {}
  void GetComplexItem(int, TComplex& value) const override { value = TComplex{}; }
  void SetComplexItem(int, const TComplex&) override {}
  void SetComplexItemRe(int, double) override {}
  void SetComplexItemIm(int, double) override {}
  void GetStringItem(int, std::string& value) const override { value.clear(); }
  void SetStringItem(int, const std::string&) override {}
  void* GetReservedItem1(int) const override { return nullptr; }
  void SetReservedItem1(int, void*) override {}
  void* GetReservedItem2(int) const override { return nullptr; }
  void SetReservedItem2(int, void*) override {}
  TAbstractValue* GetValueItem(int) const override { return nullptr; }
  // Nothing stores the value, so it is destroyed when the call ends, as in AppendValue below.
  void SetValueItem(int, std::unique_ptr<TAbstractValue>) override {}
  double GetOffset() const override { return Offset; }
  // Stores the number without activating it, unlike SetOffset, which does both.
  void SetOffsetValue(double offset) override { Offset = offset; }
  bool GetOffsetActive() const override { return OffsetActive; }
  void SetOffsetActive(bool active) override { OffsetActive = active; }
  void GetPairItem(int, TTablePair& pair) const override { pair = TTablePair{}; }
  void SetPairItem(int, const TTablePair&) override {}
  // The caller's triple is left untouched, so it must hold something sensible before the call.
  void GetTripleItem(int, TFreqTriple&) const override {}
  void SetTripleItem(int, const TFreqTriple&) override {}
  void SetOffset(double offset) override {
    Offset = offset;
    OffsetActive = true;
  }
  void AppendInteger(int) override {}
  void AppendReal(double) override {}
  void AppendPairRecord(const TTablePair&) override {}
  void AppendPair(double, double) override {}
  void AppendTripleRecord(const TFreqTriple&) override {}
  void AppendTriple(double, double, double) override {}
  void AppendComplexRecord(const TComplex&) override {}
  void AppendComplex(double, double) override {}
  void AppendString(const std::string&) override {}
  void AppendReserved1(void*) override {}
  void AppendReserved2(void*) override {}
  void AppendValue(std::unique_ptr<TAbstractValue>) override {}
  // Null means there is no array to take over; only the real vector hands one out.
  double* DetachRealItems() override { return nullptr; }
  TAbstractValueList* GetValueList() const override { return nullptr; }
  void Clear() override {}
  void ClearOffset() override {
    OffsetActive = false;
    Offset = 0.0;
  }
  // The vector classes do not override this, so cloning one gives null and callers must test the
  // result.
  std::unique_ptr<TAbstractValue> Clone() const override { return nullptr; }
  void Sort(int, int) override {}
  // -1 stands for not found, since 0 is a valid index.
  int IndexOfString(const std::string&) const override { return -1; }

protected:
  explicit TValue(int kind) : Kind(kind) {}
  // Offset and active flag to a clone; the tag stays behind.
  void CopyOffsetTo(TValue& clone) const {
    clone.Offset = Offset;
    clone.OffsetActive = OffsetActive;
  }

private:
  // Fixed at construction, so an object keeps its kind for life even when its contents change.
  const int Kind;
  // While this is false, AsReal ignores whatever number Offset holds.
  bool OffsetActive = false;
  double Offset = 0.0;
  void* Tag = nullptr;
};

// Only the integer operations are overridden. AsReal comes from the base, so a value of 5 with no
// active offset reads as 5 through AsInteger but as 0.0 through AsReal.
class TIntegerValue : public TValue {
public:
  const char* ClassName() const override { return "TIntegerValue"; }
  TIntegerValue() : TValue(vkInteger) {}
  explicit TIntegerValue(int value) : TValue(vkInteger), Value(value) {}
  int AsInteger() const override { return Value; }
  void SetInteger(int value) override { Value = value; }
  std::unique_ptr<TAbstractValue> Clone() const override;

private:
  int Value = 0;
};

class TRealValue : public TValue {
public:
  const char* ClassName() const override { return "TRealValue"; }
  explicit TRealValue(double value = 0.0) : TValue(vkReal), Value(value) {}
  // A value of 5.0 with an active offset of 1.5 reads as 6.5, while the stored value stays 5.0.
  double AsReal() override { return GetOffsetActive() ? Value + GetOffset() : Value; }
  // An active offset survives this, and the next AsReal adds it to the new value.
  void SetReal(double value) override { Value = value; }
  std::unique_ptr<TAbstractValue> Clone() const override;

private:
  double Value;
};

class TComplexValue : public TValue {
public:
  const char* ClassName() const override { return "TComplexValue"; }
  TComplexValue() : TValue(vkComplex) {}
  TComplexValue(double re, double im) : TValue(vkComplex), Value{re, im} {}
  static std::unique_ptr<TComplexValue> CreateFrom(const TComplex& value) {
    return std::make_unique<TComplexValue>(value.Real, value.Imag);
  }
  void AsComplex(TComplex& value) const override { value = Value; }
  void SetComplex(const TComplex& value) override { Value = value; }
  std::unique_ptr<TAbstractValue> Clone() const override;

private:
  TComplex Value;
};

class TStringValue : public TValue {
public:
  const char* ClassName() const override { return "TStringValue"; }
  TStringValue() : TValue(vkString) {}
  explicit TStringValue(const std::string& value) : TValue(vkString), Value(value) {}
  void AsString(std::string& value) const override { value = Value; }
  void SetString(const std::string& value) override { Value = value; }
  std::unique_ptr<TAbstractValue> Clone() const override;

private:
  std::string Value;
};

// Refers to an interned name of the symbol table; never frees it.
class TUidValue : public TValue {
public:
  const char* ClassName() const override { return "TUidValue"; }
  explicit TUidValue(const char* name = nullptr) : TValue(vkUid), Name(name) {}
  const char* AsUid() const override { return Name; }
  void SetUid(const char* name) override { Name = name; }
  std::unique_ptr<TAbstractValue> Clone() const override;

private:
  // Only the pointer is held, so the value must not be read after the symbol table frees the name.
  const char* Name;
};

// Refers to a circuit node; never frees it.
class TNodeValue : public TValue {
public:
  const char* ClassName() const override { return "TNodeValue"; }
  // The node is fixed here: SetNode is not overridden and does nothing on this class.
  explicit TNodeValue(TNode* node) : TValue(vkNode), Node(node) {}
  TNode* AsNode() const override { return Node; }
  std::unique_ptr<TAbstractValue> Clone() const override;

private:
  TNode* Node;
};

// Owns its expression tree.
class TParseTreeValue : public TValue {
public:
  const char* ClassName() const override { return "TParseTreeValue"; }
  TParseTreeValue() : TValue(vkParseTree) {}
  explicit TParseTreeValue(std::unique_ptr<TAbstractParseTree> tree) : TValue(vkParseTree), Tree(std::move(tree)) {}
  // Evaluates the tree; raises EFatalError "Could not evaluate value" with
  // the tree's line number when that fails.
  double AsReal() override;
  // The tree is lent, not given. The pointer is good until the tree is replaced, released or
  // destroyed with the value.
  TAbstractParseTree* AsParseTree() const override { return Tree.get(); }
  // Takes ownership of the tree, so the caller must not free it afterwards.
  void SetParseTree(TAbstractParseTree* tree) override;
  std::unique_ptr<TAbstractValue> Clone() const override;
  // Hands the tree to a new owner (a .param variable); the value keeps none.
  std::unique_ptr<TAbstractParseTree> ReleaseTree() { return std::move(Tree); }

private:
  std::unique_ptr<TAbstractParseTree> Tree;
};

// Holds what the array vectors share. TValueVector also derives from it but takes its count from
// its list, so ItemCount stays 0 there.
class TVectorValue : public TValue {
public:
  const char* ClassName() const override { return "TVectorValue"; }
  int Count() const override { return ItemCount; }

protected:
  explicit TVectorValue(int kind) : TValue(kind) {}
  int ItemCount = 0;
  // False means the array is borrowed and is left alone on release. The first append sets it,
  // after which the vector frees the array.
  bool OwnsItems = false;
};

// The array vectors share one storage scheme: items on the engine heap,
// grown by one per append, owned after the first append.
template <typename T>
class TItemVector : public TVectorValue {
public:
  // When this runs the derived part is already gone, so ReleaseItems reaches only the empty
  // ReleaseItemContents of this class. A class whose items own memory must clear itself in its own
  // destructor.
  ~TItemVector() override { ReleaseItems(); }
  // A borrowed array is only forgotten. The kind, offset and tag stay, and the vector can be
  // appended to again.
  void Clear() override {
    ReleaseItems();
    Items = nullptr;
    ItemCount = 0;
    OwnsItems = false;
  }

protected:
  TItemVector(int kind, int count, T* items);
  // Each call resizes the array by one item, so pointers into it taken earlier may no longer be
  // valid.
  void AppendItem(const T& item);
  // Hook for items that own memory. ReleaseItems calls it for an owned array, just before the
  // array itself is freed.
  virtual void ReleaseItemContents() {}
  void ReleaseItems();
  T* Items = nullptr;
};

class TIntegerVectorValue : public TItemVector<int> {
public:
  const char* ClassName() const override { return "TIntegerVectorValue"; }
  TIntegerVectorValue(int count = 0, int* items = nullptr) : TItemVector(vkIntegerVector, count, items) {}
  // There is no range check here or in the other array vectors: i must lie between 0 and Count() -
  // 1.
  int GetIntegerItem(int i) const override { return Items[i]; }
  void SetIntegerItem(int i, int value) override { Items[i] = value; }
  void AppendInteger(int value) override { AppendItem(value); }
};

class TRealVectorValue : public TItemVector<double> {
public:
  const char* ClassName() const override { return "TRealVectorValue"; }
  TRealVectorValue(int count = 0, double* items = nullptr) : TItemVector(vkRealVector, count, items) {}
  double GetRealItem(int i) const override { return Items[i]; }
  void SetRealItem(int i, double value) override { Items[i] = value; }
  void AppendReal(double value) override { AppendItem(value); }
  // The vector stops owning the array, so freeing it is up to the caller. Items and the count
  // stay, which keeps reads working while the array lives. An append after this would resize the
  // array and claim it again, so detach last.
  double* DetachRealItems() override {
    OwnsItems = false;
    return Items;
  }
};

// Reports the real-vector kind; its users know it holds (x, y) pairs.
class TTableDataVectorValue : public TItemVector<TTablePair> {
public:
  const char* ClassName() const override { return "TTableDataVectorValue"; }
  TTableDataVectorValue(int count = 0, TTablePair* items = nullptr) : TItemVector(vkRealVector, count, items) {}
  void GetPairItem(int i, TTablePair& pair) const override { pair = Items[i]; }
  void SetPairItem(int i, const TTablePair& pair) override { Items[i] = pair; }
  void AppendPairRecord(const TTablePair& pair) override { AppendItem(pair); }
  void AppendPair(double x, double y) override { AppendItem(TTablePair{x, y}); }
  // Orders by x over an inclusive range, moving whole pairs; 0 and Count() - 1 sort everything.
  void Sort(int first, int last) override;
};

// Reports the real-vector kind although it holds triples. GetRealItem is not overridden and
// answers 0.0, so a user must know to call the triple operations.
class TFreqTableDataVectorValue : public TItemVector<TFreqTriple> {
public:
  const char* ClassName() const override { return "TFreqTableDataVectorValue"; }
  TFreqTableDataVectorValue(int count = 0, TFreqTriple* items = nullptr) : TItemVector(vkRealVector, count, items) {}
  void GetTripleItem(int i, TFreqTriple& triple) const override { triple = Items[i]; }
  void SetTripleItem(int i, const TFreqTriple& triple) override { Items[i] = triple; }
  void AppendTripleRecord(const TFreqTriple& triple) override { AppendItem(triple); }
  void AppendTriple(double freq, double a, double b) override { AppendItem(TFreqTriple{freq, a, b}); }
  // Orders by freq, and both other numbers of a triple move with it. The bounds are inclusive.
  void Sort(int first, int last) override;
};

class TComplexVectorValue : public TItemVector<TComplex> {
public:
  const char* ClassName() const override { return "TComplexVectorValue"; }
  TComplexVectorValue(int count = 0, TComplex* items = nullptr) : TItemVector(vkComplexVector, count, items) {}
  void GetComplexItem(int i, TComplex& value) const override { value = Items[i]; }
  void SetComplexItem(int i, const TComplex& value) override { Items[i] = value; }
  // Changes one part in place and keeps the other, which SetComplexItem would overwrite.
  void SetComplexItemRe(int i, double value) override { Items[i].Real = value; }
  void SetComplexItemIm(int i, double value) override { Items[i].Imag = value; }
  void AppendComplexRecord(const TComplex& value) override { AppendItem(value); }
  void AppendComplex(double re, double im) override { AppendItem(TComplex{re, im}); }
};

// Strings are engine-heap copies; an owning vector frees them with its array.
class TStringVectorValue : public TItemVector<char*> {
public:
  const char* ClassName() const override { return "TStringVectorValue"; }
  TStringVectorValue(int count = 0, char** items = nullptr) : TItemVector(vkStringVector, count, items) {}
  // Must clear here, while the override of ReleaseItemContents can still be reached; in the base
  // destructor the strings would leak. The base then finds no array and does nothing.
  ~TStringVectorValue() override { Clear(); }
  // A null item reads as an empty string, though IndexOfString never matches it.
  void GetStringItem(int i, std::string& value) const override { value = Items[i] ? Items[i] : ""; }
  void SetStringItem(int i, const std::string& value) override;
  void AppendString(const std::string& value) override;
  int IndexOfString(const std::string& value) const override;

protected:
  void ReleaseItemContents() override;
};

// Joins the object list, which does the storing, to the value-list interface. Values that are not
// engine objects are wrapped on entry, so items should be read through Get rather than as raw list
// items.
class TValueList : public TPellarObjectList, public TAbstractValueList {
public:
  const char* ClassName() const override { return "TValueList"; }
  // Both bases have a Count, so this override ties the interface's one to the object list; Clear
  // does the same.
  int Count() const override { return TPellarObjectList::Count(); }
  int Add(std::unique_ptr<TAbstractValue> value) override;
  void Clear() override { TPellarObjectList::Clear(); }
  // Gives null for an item that holds no value. The list keeps ownership of what it returns.
  TAbstractValue* Get(int i) const override;
  void Put(int i, std::unique_ptr<TAbstractValue> value) override;
};

class TValueVector : public TVectorValue {
public:
  const char* ClassName() const override { return "TValueVector"; }
  // With no list it makes and owns its own; a given list is only referred to.
  explicit TValueVector(TAbstractValueList* list = nullptr);
  // Asks the list each time, so items added to a shared list from outside are counted too.
  int Count() const override { return List->Count(); }
  TAbstractValue* GetValueItem(int i) const override { return List->Get(i); }
  void SetValueItem(int i, std::unique_ptr<TAbstractValue> value) override { List->Put(i, std::move(value)); }
  void AppendValue(std::unique_ptr<TAbstractValue> value) override { List->Add(std::move(value)); }
  TAbstractValueList* GetValueList() const override { return List; }
  // Empties the list even when it was given from outside, so its other users see it empty as well.
  void Clear() override { List->Clear(); }

private:
  // Set only when the constructor was given no list; it then frees the list with the vector.
  std::unique_ptr<TValueList> OwnList;
  // Never null after construction, so the methods above use it unchecked. A list given from
  // outside must outlive the vector.
  TAbstractValueList* List;
};
