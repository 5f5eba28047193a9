/*
 * Keeps parameters in insertion order with names unique regardless of case, a rule that Add
 * enforces for every way in. The list owns its items, and lookups hand out plain pointers that
 * stay good until the item is removed or the list is destroyed.
 */
#include "ParameterData.h"
#include "SysUtils.h"

int TParameterDataList::Add(std::unique_ptr<TParameterData> item) {
  if (!item || FindByName(item->Name)) return -1;
  items_.push_back(std::move(item));
  return Count() - 1;
}

int TParameterDataList::AddValueEx(const std::string& name, const std::string& value, int valueType,
                                   int readOnlyState) {
  auto item = std::make_unique<TParameterData>();
  item->Name = name;
  item->Value = value;
  item->ValueType = valueType;
  item->ReadOnlyState = readOnlyState;
  return Add(std::move(item));
}

// Merges rather than replaces: items are copied, and where a name is already present the existing
// value stays.
void TParameterDataList::Assign(const TParameterDataList* other) {
  if (!other) return;
  for (auto& item : other->items_) Add(std::make_unique<TParameterData>(*item));
}

TParameterData* TParameterDataList::Items(int index) const {
  return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

TParameterData* TParameterDataList::FindByName(const std::string& name) const {
  for (auto& item : items_)
    if (SameText(item->Name, name)) return item.get();
  return nullptr;
}

// Matches by address, not by name, so an equal copy is not found. After true the pointer must no
// longer be used.
bool TParameterDataList::Remove(const TParameterData* item) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->get() == item) {
      items_.erase(it);
      return true;
    }
  return false;
}

std::string GetParameterValueText(const TParameterDataList& list, const std::string& name) {
  auto* item = list.FindByName(name);
  return item ? item->Value : std::string();
}
