#pragma once
// A form definition as its text gives it: objects with their properties and
// nested objects, each value as written, every part with its line.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A fault of a definition at a line of its text.
class EFormTextError : public std::runtime_error {
public:
  EFormTextError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

private:
  int line_;
};

struct TTextProperty;

// One item of a collection: its properties.
struct TTextItem {
  int line = 0;
  std::vector<TTextProperty> properties;
};

struct TTextValue {
  enum TKind { Integer, Float, Single, Currency, Date, String, Ident, Set, List, Collection, Binary };
  TKind kind = Integer;
  int line = 0;
  int64_t integer = 0;             // Integer; Currency in ten-thousandths
  long double number = 0;          // Float, Single, Date
  std::u16string text;             // String
  std::string ident;               // Ident
  std::vector<std::string> set;    // Set members
  std::vector<TTextValue> list;    // List
  std::vector<TTextItem> items;    // Collection
  std::vector<uint8_t> binary;     // Binary
};

struct TTextProperty {
  int line = 0;
  std::string name;  // dotted for a property of an object property ("Font.Style")
  TTextValue value;
};

struct TTextObject {
  int line = 0;
  uint8_t flags = 0;  // ffInherited, ffInline, ffChildPos of the binary prefix
  int childPos = 0;
  std::string name, className;
  std::vector<TTextProperty> properties;
  std::vector<TTextObject> children;
};
