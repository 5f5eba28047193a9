/*
 * Stores symbols in insertion order and finds them by linear scan; a later Add can reallocate the
 * vector and invalidate pointers handed out earlier.
 */
#include "SimCodeSymbols.h"

int TSimCodeSymbols::Add(const TSimCodeSymbol& symbol) {
  if (static_cast<int>(symbols_.size()) >= kMaxSymbols) return 25;
  if (FindQuiet(symbol.Name)) return 26;
  symbols_.push_back(symbol);
  return 0;
}

TSimCodeSymbol* TSimCodeSymbols::FindQuiet(const std::string& name) {
  for (auto& s : symbols_)
    if (s.Name == name) return &s;
  return nullptr;
}

TSimCodeSymbol* TSimCodeSymbols::Find(const std::string& name, uint16_t mask) {
  TSimCodeSymbol* s = FindQuiet(name);
  // A name of another kind answers null like an absent one, leaving References unchanged.
  if (!s || !(s->Kind & mask)) return nullptr;
  ++s->References;
  return s;
}
