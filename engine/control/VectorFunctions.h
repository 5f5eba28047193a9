#pragma once
// The function table of vector expressions. A routine maps the elements of
// one vector to new elements; "v" has none (the evaluator looks up v(name)).
#include <optional>
#include <vector>

#include "TComplex.h"

class TDataVector;

namespace vexpr {

struct TElements {
  bool Complex = false;
  std::vector<double> Real;
  std::vector<TComplex> Cx;
  int Length = 0;
  // The argument vector itself: interpolate and deriv read its plot's scale
  // and its grouping (first dimension).
  const TDataVector* Source = nullptr;
};

using TVectorRoutine = std::optional<TElements> (*)(const TElements& argument);

struct TFunctionEntry {
  const char* Name;
  TVectorRoutine Routine;
};

// The user-visible table, first match without regard to case; none when absent.
const TFunctionEntry* FindFunction(const char* name);
// The records behind unary minus and logical not.
const TFunctionEntry& MinusFunction();
const TFunctionEntry& NotFunction();

}  // namespace vexpr
