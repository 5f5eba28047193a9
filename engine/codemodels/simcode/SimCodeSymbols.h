#pragma once
// The compiler's symbol table: pins, variables, labels and constant groups of
// one model, each looked up by exact name under a mask of the kinds asked for.
#include <cstdint>
#include <string>
#include <vector>

enum TSimCodeSymbolKind : uint16_t {
  skInput = 1,
  skOutput = 2,
  skShort = 4,
  skReal = 8,
  skLabel = 16,
  skTimes = 32,
  skShortArray = 64,
  skRealArray = 128,
};

struct TSimCodeSymbol {
  std::string Name;
  int32_t Index = 0;  // pin, variable, label address or first value
  uint16_t Kind = 0;
  int32_t References = 0;
  int32_t Size = 0;  // elements of an array, values of a constant group
  double Initial = 0.0;
  std::vector<double> Values;  // the values of a constant group
};

class TSimCodeSymbols {
public:
  static constexpr int kMaxSymbols = 1024;
  // Adds a name; 25 when the table is full, 26 when the name exists. Answers 0.
  int Add(const TSimCodeSymbol& symbol);
  // The symbol of that name whose kind is in mask, counting the reference.
  TSimCodeSymbol* Find(const std::string& name, uint16_t mask);
  TSimCodeSymbol* FindQuiet(const std::string& name);
  const std::vector<TSimCodeSymbol>& All() const { return symbols_; }
  void Clear() { symbols_.clear(); }

private:
  std::vector<TSimCodeSymbol> symbols_;
};
