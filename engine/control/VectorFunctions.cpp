#include "VectorFunctions.h"

#include <strings.h>

namespace vexpr {
namespace {

std::optional<TElements> Negate(const TElements& in) {
  TElements out = in;
  for (double& x : out.Real) x = -x;
  for (TComplex& z : out.Cx) z = {-z.Real, -z.Imag};
  return out;
}

// A complex element counts as true when its imaginary part is nonzero.
std::optional<TElements> LogicalNot(const TElements& in) {
  TElements out;
  out.Length = in.Length;
  out.Real.resize(in.Length);
  for (int i = 0; i < in.Length; i++) out.Real[i] = (in.Complex ? in.Cx[i].Imag : in.Real[i]) == 0.0 ? 1.0 : 0.0;
  return out;
}

// The element functions join this table as they are built.
const TFunctionEntry kFunctions[] = {{"v", nullptr}};
const TFunctionEntry kMinus{"minus", Negate};
const TFunctionEntry kNot{"not", LogicalNot};

}  // namespace

const TFunctionEntry* FindFunction(const char* name) {
  for (const TFunctionEntry& f : kFunctions)
    if (strcasecmp(f.Name, name) == 0) return &f;
  return nullptr;
}
const TFunctionEntry& MinusFunction() { return kMinus; }
const TFunctionEntry& NotFunction() { return kNot; }

}  // namespace vexpr
