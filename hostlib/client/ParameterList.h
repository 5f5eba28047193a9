#pragma once
// Host parameter strings: "Name=Value" items joined by "|".
#include <memory>
#include <string>
#include <vector>

struct TParameter {
  TParameter(std::string name, const std::string& value);
  std::string Name;
  std::string Value;
};

// Names are equal ignoring ASCII case, after dropping control characters
// (not blanks) at both ends.
bool SameParameterName(const std::string& a, const std::string& b);

class TParameterList {
public:
  void ClearParameters() { items_.clear(); }
  void AddParameter(const std::string& name, const std::string& value);
  TParameter* FindParameter(const std::string& name) const;
  bool FindValue(const std::string& name, std::string& value) const;
  bool GetValue(const std::string& name, std::string& value) const;  // cut to 255 characters
  bool RemoveParameter(const std::string& name);
  void ParseParameterString(const char* text);
  void ParseParameterText(const std::string& text) { ParseParameterString(text.c_str()); }
  // Writes at most size-1 characters and the zero; answers false when the
  // text was cut to fit.
  bool BuildParameterString(char* buffer, size_t size) const;
  std::string BuildParameterText() const;
  int Count() const { return int(items_.size()); }
  const TParameter& Item(int i) const { return *items_.at(size_t(i)); }

private:
  std::vector<std::unique_ptr<TParameter>> items_;
};

bool GetParameterValue(const char* text, const std::string& name, std::string& value);
// Replaces or appends one value inside the buffer (of the given capacity).
// Answers false when the result had to be cut to fit.
bool SetParameterValue(char* buffer, size_t size, const std::string& name, const std::string& value);
TParameterList& GetSharedParameterList();
// Frees the shared parse (the library's unload).
void ResetParameterListState();
