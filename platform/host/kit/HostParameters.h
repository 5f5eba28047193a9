#pragma once
// Host parameter strings as the host and its stand-ins read and write them:
// items "Name=Value" joined by "|".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class THostParameters {
public:
  THostParameters() = default;
  explicit THostParameters(std::string_view text) { Parse(text); }
  // Names and values are trimmed; an item without "=" or without a name is dropped.
  void Parse(std::string_view text);
  // Names match ignoring the case of ASCII letters.
  bool Find(std::string_view name, std::string& value) const;
  // Replaces the value of a name, or appends the item.
  void Set(std::string_view name, std::string_view value);
  // An empty value is written as one blank.
  std::string Text() const;
  // Writes the text and its zero into a buffer of that size; false when cut.
  bool WriteTo(char* buffer, size_t size) const;
  size_t Count() const { return items_.size(); }
  const std::string& Name(size_t i) const { return items_.at(i).name; }
  const std::string& Value(size_t i) const { return items_.at(i).value; }

private:
  struct Item {
    std::string name, value;
  };
  static constexpr size_t npos = size_t(-1);
  size_t IndexOf(std::string_view name) const;
  std::vector<Item> items_;
};

// Sets one value in the parameter string held in a buffer of that size;
// false when the result had to be cut to fit.
bool SetHostParameter(char* buffer, size_t size, std::string_view name, std::string_view value);
