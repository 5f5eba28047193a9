#pragma once
// Where engine units write lines of the listing (.sim). The simulation
// provides one; without it, listing output goes nowhere.
#include <string_view>

class TListingSink {
public:
  virtual ~TListingSink() = default;
  virtual void WriteLine(std::string_view line) = 0;
};
