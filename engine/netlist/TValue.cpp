/*
 * Carries out the parts of the value classes that copy, sort, grow and free. A scalar Clone builds
 * a new object of its own type and passes it through WithOffset, so the offset and its flag follow
 * the copy. The array vectors get, grow and free their arrays through TItemVector, where OwnsItems
 * decides who frees them. A value list wraps values with AsObject on the way in, and Get undoes
 * that on the way out.
 */
#include "TValue.h"

#include <cstring>
#include <utility>

#include "EFatalError.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
template <typename V>
std::unique_ptr<V> WithOffset(std::unique_ptr<V> clone, const TAbstractValue& source) {
  // Storing the offset does not activate it, so the flag is copied separately and an inactive
  // offset stays inactive in the clone.
  clone->SetOffsetValue(source.GetOffset());
  clone->SetOffsetActive(source.GetOffsetActive());
  return clone;
}

// Keeps a value that is not itself an engine object in the owning list.
class TValueHolder : public TPellarObject {
public:
  explicit TValueHolder(std::unique_ptr<TAbstractValue> value) : Value(std::move(value)) {}
  std::unique_ptr<TAbstractValue> Value;
};

// A null value fails the cast and lands in a holder with nothing inside, which TValueList::Get
// reads back as null.
std::unique_ptr<TPellarObject> AsObject(std::unique_ptr<TAbstractValue> value) {
  if (auto* object = dynamic_cast<TPellarObject*>(value.get())) {
    // The same object is now owned through its other base; without the release two owners would
    // delete it.
    value.release();
    return std::unique_ptr<TPellarObject>(object);
  }
  return std::make_unique<TValueHolder>(std::move(value));
}

// In-place quicksort of table items by their first double.
template <typename T, typename Key>
void QuickSortItems(T* items, int first, int last, Key key) {
  // Keys 3, 1, 2 over 0..2 take pivot 1: j stops at 1, the swap gives 1, 3, 2, and i=1, j=0 end
  // the loop. Only 1..2 is left to sort, which gives 1, 2, 3. Items with equal keys may change
  // their relative order.
  int i = first;
  int j = last;
  // The key is copied, so the pivot survives the swaps. It is read before any check, so the range
  // must not be empty.
  double pivot = key(items[(first + last) / 2]);
  while (i <= j) {
    while (key(items[i]) < pivot) ++i;
    while (key(items[j]) > pivot) --j;
    if (i <= j) {
      std::swap(items[i], items[j]);
      ++i;
      --j;
    }
  }
  // Here j is below i, so the two parts never overlap and an item between them is already in
  // place.
  if (first < j) QuickSortItems(items, first, j, key);
  if (i < last) QuickSortItems(items, i, last, key);
}
}  // namespace

std::unique_ptr<TAbstractValue> TIntegerValue::Clone() const {
  auto clone = std::make_unique<TIntegerValue>();
  clone->SetInteger(Value);
  return WithOffset(std::move(clone), *this);
}

std::unique_ptr<TAbstractValue> TRealValue::Clone() const {
  return WithOffset(std::make_unique<TRealValue>(Value), *this);
}

std::unique_ptr<TAbstractValue> TComplexValue::Clone() const {
  auto clone = std::make_unique<TComplexValue>();
  clone->SetComplex(Value);
  return WithOffset(std::move(clone), *this);
}

std::unique_ptr<TAbstractValue> TStringValue::Clone() const {
  auto clone = std::make_unique<TStringValue>();
  clone->SetString(Value);
  return WithOffset(std::move(clone), *this);
}

// The clone shares the name pointer, so comparing names by pointer still works on it.
std::unique_ptr<TAbstractValue> TUidValue::Clone() const {
  auto clone = std::make_unique<TUidValue>();
  clone->SetUid(Name);
  return WithOffset(std::move(clone), *this);
}

std::unique_ptr<TAbstractValue> TNodeValue::Clone() const {
  return WithOffset(std::make_unique<TNodeValue>(Node), *this);
}

double TParseTreeValue::AsReal() {
  // Without a tree the answer is the active offset alone, or 0.0.
  if (!Tree) return TValue::AsReal();
  double result = 0.0;
  if (Tree->Evaluate(result) != 0) throw EFatalError("Could not evaluate value", Tree->GetLineNumber());
  // A tree result of 2.5 with an active offset of 0.5 gives 3.0.
  return GetOffsetActive() ? result + GetOffset() : result;
}

// Passing the tree already held changes nothing; resetting to the same pointer would delete it and
// keep a dangling one. Null drops the tree.
void TParseTreeValue::SetParseTree(TAbstractParseTree* tree) {
  // The value owns its tree, so the one it replaces goes with the change.
  if (tree != Tree.get()) Tree.reset(tree);
}

std::unique_ptr<TAbstractValue> TParseTreeValue::Clone() const {
  auto clone = std::make_unique<TParseTreeValue>(Tree ? Tree->Clone() : nullptr);
  return WithOffset(std::move(clone), *this);
}

// A given array is only borrowed, with count taken as its length. Without one, a positive count
// allocates an owned array, and zero or less leaves the vector empty.
template <typename T>
TItemVector<T>::TItemVector(int kind, int count, T* items) : TVectorValue(kind) {
  if (items) {
    Items = items;
    ItemCount = count;
  } else if (count > 0) {
    Items = static_cast<T*>(EngineAlloc(sizeof(T) * static_cast<std::size_t>(count)));
    ItemCount = count;
    OwnsItems = true;
  }
}

template <typename T>
void TItemVector<T>::AppendItem(const T& item) {
  std::size_t count = static_cast<std::size_t>(ItemCount) + 1;
  // Caller-supplied items (engine-heap arrays) are taken over here. Both
  // raise when the memory runs out, and the items stay as they were.
  T* grown = (ItemCount == 0 || !Items) ? static_cast<T*>(EngineAlloc(sizeof(T) * count))
                                        : static_cast<T*>(EngineGrow(Items, sizeof(T) * count));
  // The members change only after the allocation has succeeded, which keeps the old array valid if
  // it raises.
  Items = grown;
  Items[count - 1] = item;
  ItemCount = static_cast<int>(count);
  OwnsItems = true;
}

template <typename T>
void TItemVector<T>::ReleaseItems() {
  if (OwnsItems && Items) {
    // The contents go first, because they are found through the array freed next.
    ReleaseItemContents();
    EngineFree(Items);
  }
  Items = nullptr;
  OwnsItems = false;
}

// The template bodies are in this file, so an item type needs its line here or its vector class
// will not link.
template class TItemVector<int>;
template class TItemVector<double>;
template class TItemVector<TTablePair>;
template class TItemVector<TFreqTriple>;
template class TItemVector<TComplex>;
template class TItemVector<char*>;

void TTableDataVectorValue::Sort(int first, int last) {
  // Both bounds are inclusive. The test also covers an empty vector, where 0 and -1 would make the
  // sort read a missing item.
  if (first < last) QuickSortItems(Items, first, last, [](const TTablePair& p) { return p.x; });
}

void TFreqTableDataVectorValue::Sort(int first, int last) {
  if (first < last) QuickSortItems(Items, first, last, [](const TFreqTriple& t) { return t.freq; });
}

void TStringVectorValue::SetStringItem(int i, const std::string& value) {
  char* copy = CopyPascalString(value);  // first: a failed copy leaves the item alive
  // Strings in a borrowed array belong to its owner and are not freed here.
  if (OwnsItems) EngineFree(Items[i]);
  Items[i] = copy;
}

void TStringVectorValue::AppendString(const std::string& value) {
  char* copy = CopyPascalString(value);
  try {
    // The array takes over the copy only when this succeeds, so the handler frees it before
    // passing the error on.
    AppendItem(copy);
  } catch (const EFatalError&) {
    EngineFree(copy);
    throw;
  }
}

// Null items are skipped, the first match wins, and -1 means none.
int TStringVectorValue::IndexOfString(const std::string& value) const {
  for (int i = 0; i < ItemCount; ++i)
    if (Items[i] && CiEqual(Items[i], value)) return i;
  return -1;
}

void TStringVectorValue::ReleaseItemContents() {
  for (int i = 0; i < ItemCount; ++i) EngineFree(Items[i]);
}

int TValueList::Add(std::unique_ptr<TAbstractValue> value) {
  return TPellarObjectList::Add(AsObject(std::move(value)));
}

TAbstractValue* TValueList::Get(int i) const {
  TPellarObject* item = Item(i);
  // The holder is tested first, since it is not itself a value; any other item is cast across to
  // its value base.
  if (auto* holder = dynamic_cast<TValueHolder*>(item)) return holder->Value.get();
  return dynamic_cast<TAbstractValue*>(item);
}

void TValueList::Put(int i, std::unique_ptr<TAbstractValue> value) { PutItem(i, AsObject(std::move(value))); }

TValueVector::TValueVector(TAbstractValueList* list) : TVectorValue(vkVector) {
  if (!list) {
    OwnList = std::make_unique<TValueList>();
    list = OwnList.get();
  }
  List = list;
}
