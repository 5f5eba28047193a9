#pragma once
// Base of every engine object, and the owning list the engine keeps them in.
// Minimal on purpose: the engine shell extends it.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class TPellarObject {
public:
  virtual ~TPellarObject() = default;
  virtual const char* ClassName() const { return "TPellarObject"; }
};

// Owns its items: deleting, replacing or clearing an item destroys it.
class TPellarObjectList : public TPellarObject {
public:
  const char* ClassName() const override { return "TPellarObjectList"; }
  int Count() const { return static_cast<int>(Items.size()); }
  TPellarObject* Item(int i) const {
    return i >= 0 && i < Count() ? Items[static_cast<std::size_t>(i)].get() : nullptr;
  }
  int Add(std::unique_ptr<TPellarObject> item) {
    Items.push_back(std::move(item));
    return Count() - 1;
  }
  void PutItem(int i, std::unique_ptr<TPellarObject> item) {
    if (i >= 0 && i < Count()) Items[static_cast<std::size_t>(i)] = std::move(item);
  }
  void Delete(int i) {
    if (i >= 0 && i < Count()) Items.erase(Items.begin() + i);
  }
  void Clear() { Items.clear(); }

private:
  std::vector<std::unique_ptr<TPellarObject>> Items;
};
