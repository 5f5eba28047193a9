#pragma once
// The in-memory list of SIM parameters, keyed by name case-insensitively.
#include <memory>
#include <string>
#include <vector>

struct TParameterData {
  std::string Name, Value;
  int ValueType = 0;  // 0 String, 1 Boolean, 2 Integer, 3 Float
  int ReadOnlyState = 0;
  bool ComponentLevel = false;
};

class TParameterDataList {
public:
  // The index, or -1 (the item is dropped) when the name is there already.
  int Add(std::unique_ptr<TParameterData> item);
  int AddValue(const std::string& name, const std::string& value) { return AddValueEx(name, value, 0, 0); }
  int AddValueEx(const std::string& name, const std::string& value, int valueType, int readOnlyState);
  void Assign(const TParameterDataList* other);
  int Count() const { return int(items_.size()); }
  TParameterData* Items(int index) const;
  TParameterData* FindByName(const std::string& name) const;
  // Takes the item out of the list and frees it; false when it is not held.
  bool Remove(const TParameterData* item);

private:
  std::vector<std::unique_ptr<TParameterData>> items_;
};

std::string GetParameterValueText(const TParameterDataList& list, const std::string& name);
