#pragma once
// The owning lists of device types, models and instances. Items are found by
// name ignoring ASCII case, first match in list order. New models and
// instances go to the front, so the list is a deque: thousands of cards stay
// linear. The deque is made on the first item: an empty one already holds
// two blocks, and a circuit has a model list for every device type, most of
// them never used.
#include <cstddef>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>

#include "TPellarObject.h"
#include "TextCompare.h"

// Item must offer NameText() (its name, empty when it has none).
template <class Item>
class TDeviceObjectList : public TPellarObject {
public:
  int Count() const { return Items ? static_cast<int>(Items->size()) : 0; }
  Item* Get(int i) const { return InRange(i) ? (*Items)[static_cast<std::size_t>(i)].get() : nullptr; }
  // Replaces (and frees) the item at i; an index outside the list does nothing.
  void Put(int i, std::unique_ptr<Item> item) {
    if (InRange(i)) (*Items)[static_cast<std::size_t>(i)] = std::move(item);
  }
  int Add(std::unique_ptr<Item> item) {
    Made().push_back(std::move(item));
    return Count() - 1;
  }
  Item* InsertFirst(std::unique_ptr<Item> item) {
    TItems& items = Made();
    items.push_front(std::move(item));
    return items.front().get();
  }
  // Hands the item at i to the caller and leaves an empty slot.
  std::unique_ptr<Item> Take(int i) {
    return InRange(i) ? std::move((*Items)[static_cast<std::size_t>(i)]) : nullptr;
  }
  void Delete(int i) {
    if (InRange(i)) Items->erase(Items->begin() + i);
  }
  void Clear() {
    if (Items) Items->clear();
  }
  Item* Find(std::string_view name) const {
    for (const auto& item : Held())
      if (item && CiEqual(item->NameText(), name)) return item.get();
    return nullptr;
  }
  bool Exists(std::string_view name) const { return Find(name) != nullptr; }

  auto begin() const { return Held().begin(); }
  auto end() const { return Held().end(); }

private:
  using TItems = std::deque<std::unique_ptr<Item>>;
  bool InRange(int i) const { return i >= 0 && i < Count(); }
  TItems& Made() {
    if (!Items) Items = std::make_unique<TItems>();
    return *Items;
  }
  const TItems& Held() const {
    static const TItems none;
    return Items ? *Items : none;
  }
  std::unique_ptr<TItems> Items;
};
