#pragma once
// The owning lists of device types, models and instances. Items are found by
// name ignoring ASCII case, first match in list order. New models and
// instances go to the front, so the list is a deque: thousands of cards stay
// linear.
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
  int Count() const { return static_cast<int>(Items.size()); }
  Item* Get(int i) const { return InRange(i) ? Items[static_cast<std::size_t>(i)].get() : nullptr; }
  // Replaces (and frees) the item at i; an index outside the list does nothing.
  void Put(int i, std::unique_ptr<Item> item) {
    if (InRange(i)) Items[static_cast<std::size_t>(i)] = std::move(item);
  }
  int Add(std::unique_ptr<Item> item) {
    Items.push_back(std::move(item));
    return Count() - 1;
  }
  Item* InsertFirst(std::unique_ptr<Item> item) {
    Items.push_front(std::move(item));
    return Items.front().get();
  }
  // Hands the item at i to the caller and leaves an empty slot.
  std::unique_ptr<Item> Take(int i) { return InRange(i) ? std::move(Items[static_cast<std::size_t>(i)]) : nullptr; }
  void Delete(int i) {
    if (InRange(i)) Items.erase(Items.begin() + i);
  }
  void Clear() { Items.clear(); }
  Item* Find(std::string_view name) const {
    for (const auto& item : Items)
      if (item && CiEqual(item->NameText(), name)) return item.get();
    return nullptr;
  }
  bool Exists(std::string_view name) const { return Find(name) != nullptr; }

  auto begin() const { return Items.begin(); }
  auto end() const { return Items.end(); }

private:
  bool InRange(int i) const { return i >= 0 && i < Count(); }
  std::deque<std::unique_ptr<Item>> Items;
};
