/*
 * Evaluates a parsed vector expression by walking its tree. ft_evaluate returns a node's stored
 * vector or passes its operands to a function or operator routine, and these call ft_evaluate
 * again for their own operands, so the recursion runs down to the stored vectors. Two-operand
 * arithmetic, comparison and logic share one loop that applies a small per-element rule, while
 * indexing, scale ranges and functions build their results themselves. A null pointer means
 * failure and is passed straight up, which abandons the whole expression. Results are handed to
 * vec_new, and the plain pointer it returns is what travels on.
 */
#include "VectorEvaluation.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "EngineHooks.h"
#include "Plots.h"
#include "Variables.h"
#include "VectorFunctions.h"
#include "VectorParser.h"
#include "ControlText.h"

namespace vexpr {
namespace {

using control_text::ErrorLine;

// Widens a real element to a complex one with zero imaginary part, so that the element rules need
// a single operand type. There is no bounds check here; the caller must keep i inside the vector's
// length.
TComplex ElementAt(const TDataVector* v, int i) {
  return v->IsReal() ? TComplex{v->RealData[i], 0.0} : v->ComplexData[i];
}

// One element of a two-operand operation; false after its message.
using TElementRule = bool (*)(TComplex a, TComplex b, bool real, TComplex& r);

// The result is always false, so a rule can report the error and fail in one return statement.
bool OutOfRange(const char* what) {
  ErrorLine(std::string("Error: argument out of range for ") + what);
  return false;
}
bool Sum(TComplex a, TComplex b, bool, TComplex& r) { return r = {a.Real + b.Real, a.Imag + b.Imag}, true; }
bool Difference(TComplex a, TComplex b, bool, TComplex& r) { return r = {a.Real - b.Real, a.Imag - b.Imag}, true; }
bool Product(TComplex a, TComplex b, bool, TComplex& r) {
  return r = {a.Real * b.Real - a.Imag * b.Imag, a.Real * b.Imag + a.Imag * b.Real}, true;
}
// A zero divisor fails the whole operation. Complex division scales by the ratio of the smaller to
// the larger part of b, which avoids squaring both parts and overflowing on large values. For
// (1+2i)/(3+4i) the second branch runs: t = 0.75, s = 4 + 0.75*3 = 6.25, giving 0.44+0.08i.
bool Quotient(TComplex a, TComplex b, bool real, TComplex& r) {
  if (b.Real == 0.0 && b.Imag == 0.0) return OutOfRange("divide");
  if (real) return r = {a.Real / b.Real, 0.0}, true;
  double t, s;
  if (std::fabs(b.Real) > std::fabs(b.Imag)) {
    t = b.Imag / b.Real;
    s = b.Real + t * b.Imag;
    if (s == 0.0) return ErrorLine("Error: divide by 0"), r = {}, true;
    r = {(a.Real + t * a.Imag) / s, (a.Imag - t * a.Real) / s};
  } else {
    t = b.Real / b.Imag;
    s = b.Imag + t * b.Real;
    if (s == 0.0) return ErrorLine("Error: divide by 0"), r = {}, true;
    r = {(t * a.Real + a.Imag) / s, (t * a.Imag - a.Real) / s};
  }
  return true;
}
// Works on whole magnitudes: signs and fractions are dropped first, so -7.9 and 3.2 become 7 and 3
// and give 1. Each operand must still be at least 1 after that, in the imaginary parts too when
// either vector is complex; otherwise the operation fails.
bool Remainder(TComplex a, TComplex b, bool real, TComplex& r) {
  double ar = std::trunc(std::fabs(a.Real)), br = std::trunc(std::fabs(b.Real));
  double ai = std::trunc(std::fabs(a.Imag)), bi = std::trunc(std::fabs(b.Imag));
  if (ar < 1 || br < 1 || (!real && (ai < 1 || bi < 1))) return OutOfRange("mod");
  r = {std::fmod(ar, br), real ? 0.0 : std::fmod(ai, bi)};
  return true;
}
bool Power(TComplex a, TComplex b, bool real, TComplex& r) {
  if (real) {
    // A negative base has a real power only for a whole exponent, which is when floor and ceil
    // agree: -2 to the 3 passes, -2 to the 0.5 is refused.
    if (a.Real < 0 && std::floor(b.Real) != std::ceil(b.Real)) return OutOfRange("power");
    return r = {std::pow(a.Real, b.Real), 0.0}, true;
  }
  // Zero must leave before the logarithm below, which would be minus infinity.
  if (a.Real == 0.0 && a.Imag == 0.0) return r = {}, true;
  TComplex ln{std::log(std::hypot(a.Real, a.Imag)), a.Imag == 0.0 ? 0.0 : std::atan2(a.Imag, a.Real)};
  // The power is formed as exp(b * ln a). This is the complex product b * ln a; its real part sets
  // the magnitude of the result and its imaginary part the angle.
  TComplex e{b.Real * ln.Real - b.Imag * ln.Imag, b.Real * ln.Imag + b.Imag * ln.Real};
  double m = std::exp(e.Real);
  // With a zero angle the imaginary part is set to zero directly, since an infinite m times sin(0)
  // would be NaN.
  r = {m * std::cos(e.Imag), e.Imag == 0.0 ? 0.0 : m * std::sin(e.Imag)};
  return true;
}
// For two real operands this joins them into one complex value, 3 and 7 giving 3+7i. Index and
// ScaleRange read two bounds from one element in this form.
bool Pair(TComplex a, TComplex b, bool, TComplex& r) { return r = {a.Real + b.Imag, a.Imag + b.Real}, true; }
bool Truth(bool value, TComplex& r) { return r = {value ? 1.0 : 0.0, 0.0}, true; }
bool Equal(TComplex a, TComplex b, bool, TComplex& r) { return Truth(a.Real == b.Real && a.Imag == b.Imag, r); }
bool NotEqual(TComplex a, TComplex b, bool real, TComplex& r) {
  return Truth(real ? a.Real != b.Real : (a.Real != b.Real && a.Imag != b.Imag), r);
}
// For complex operands both parts must satisfy the comparison, here and in the other three order
// rules. Some pairs are therefore unordered: neither of 3+1i and 2+4i is greater than the other.
bool Greater(TComplex a, TComplex b, bool real, TComplex& r) {
  return Truth(a.Real > b.Real && (real || a.Imag > b.Imag), r);
}
bool Less(TComplex a, TComplex b, bool real, TComplex& r) {
  return Truth(a.Real < b.Real && (real || a.Imag < b.Imag), r);
}
bool GreaterEqual(TComplex a, TComplex b, bool real, TComplex& r) {
  return Truth(a.Real >= b.Real && (real || a.Imag >= b.Imag), r);
}
bool LessEqual(TComplex a, TComplex b, bool real, TComplex& r) {
  return Truth(a.Real <= b.Real && (real || a.Imag <= b.Imag), r);
}
bool And(TComplex a, TComplex b, bool real, TComplex& r) {
  return Truth(a.Real != 0 && b.Real != 0 && (real || (a.Imag != 0 && b.Imag != 0)), r);
}
bool Or(TComplex a, TComplex b, bool real, TComplex& r) {
  return Truth((a.Real != 0 || b.Real != 0) && (real || a.Imag != 0 || b.Imag != 0), r);
}

// A vector's own scale wins over the default scale of its plot. The result is null when it has
// neither, so callers that read the scale must check.
TDataVector* ScaleOf(const TDataVector* v) { return v->Scale ? v->Scale : (v->Plot ? v->Plot->ScaleVector : nullptr); }

// Evaluates both operands, checks that they fit together, and runs the rule once per element. The
// character picks the kind of result and is also the infix in the result's name, so it has to
// match the rule it is paired with. The right operand is not evaluated if the left one fails.
TDataVector* Binary(char character, TElementRule rule, const TVectorParseNode* ln, const TVectorParseNode* rn) {
  TDataVector* l = ft_evaluate(ln);
  TDataVector* r = l ? ft_evaluate(rn) : nullptr;
  if (!l || !r) return nullptr;
  if (l->ListNext || r->ListNext) {
    ErrorLine("Warning: No operations on wildcards yet.");
    if (l->ListNext && r->ListNext) ErrorLine("\t(You couldn't do that one anyway)");
    return nullptr;
  }
  // Shapes are compared only when both operands have several dimensions, and the first dimension
  // is left out: 2x3 with 4x3 passes, 2x3 with 2x4 does not.
  if (l->NumDims > 1 && r->NumDims > 1) {
    bool same = l->NumDims == r->NumDims;
    for (int i = 1; same && i < l->NumDims; i++) same = l->Dims[i] == r->Dims[i];
    if (!same) {
      ErrorLine("Warning: Operands " + l->Name + " and " + r->Name + " have incompatible shapes.");
      return nullptr;
    }
  }
  int length = std::max(l->Length, r->Length);
  bool bothReal = l->IsReal() && r->IsReal();
  bool logical = std::strchr("=><GLN&|", character) != nullptr;
  // Comparisons and logic give real 0 or 1 even for complex operands. The comma gives a complex
  // result even for two reals, because its second operand is stored in the imaginary part.
  bool complex = !logical && (!bothReal || character == ',');
  std::vector<double> reals;
  std::vector<TComplex> complexes;
  // A shorter operand repeats its last element.
  for (int i = 0; i < length; i++) {
    TComplex e;
    // Clamping to Length - 1 relies on ft_evaluate having refused empty vectors. With lengths 5
    // and 2, element 4 of the longer one meets element 1 of the shorter.
    if (!rule(ElementAt(l, std::min(i, l->Length - 1)), ElementAt(r, std::min(i, r->Length - 1)), bothReal, e))
      return nullptr;
    if (complex) complexes.push_back(e);
    else reals.push_back(e.Real);
  }
  auto out = std::make_unique<TDataVector>();
  out->RealData = std::move(reals);
  out->ComplexData = std::move(complexes);
  // The other flags of both operands are merged, but the data kind must be set afresh to agree
  // with the array that was filled. The permanent mark is removed, as the result is a new vector.
  out->Flags = ((l->Flags | r->Flags) & ~(VF_REAL | VF_COMPLEX)) | (complex ? VF_COMPLEX : VF_REAL);
  out->Flags &= ~VF_PERMANENT;
  out->Name = MakeCompositeName(character, l->Name, r->Name);
  out->Length = length;
  TDataVector* scale = ScaleOf(l);
  // Scales are compared by pointer, so two separate scales with equal values still count as
  // different. That only draws a warning; the result is returned without either scale being
  // assigned.
  if (scale == ScaleOf(r)) {
    out->Scale = scale;
  } else {
    ErrorLine("Warning: Scales of " + l->Name + " and " + r->Name + " are different.");
  }
  out->GridType = l->GridType;
  out->PlotType = l->PlotType;
  out->Type = l->Type;
  const TDataVector* shape = l->NumDims > r->NumDims ? l : r;
  out->NumDims = shape->NumDims;
  std::memcpy(out->Dims, shape->Dims, sizeof out->Dims);
  // The copied shape holds only if its vector has the result's length. A 10-element vector plus a
  // 1-element one, each with one dimension, takes the shape of the right operand, whose length 1
  // does not match 10, so the shape is dropped.
  if (length != shape->Length) out->NumDims = 0;  // one dimension of the result length
  return vec_new(std::move(out));
}

// Binds character and rule at compile time, so each instance has the plain two-node signature that
// the operator table stores.
template <char C, TElementRule Rule>
TDataVector* Operate(const TVectorParseNode* l, const TVectorParseNode* r) {
  return Binary(C, Rule, l, r);
}

// Length 1 or less cannot be indexed; positions are clamped with warnings.
TDataVector* Index(const TVectorParseNode* vn, const TVectorParseNode* in) {
  TDataVector* v = ft_evaluate(vn);
  TDataVector* ix = v ? ft_evaluate(in) : nullptr;
  if (!v || !ix) return nullptr;
  // The product must equal the length, because the block size and all copy positions below are
  // derived from the dimensions. As the length is not zero, this also rules out a zero first
  // dimension as divisor.
  if (v->NumDims > 1) {
    int product = 1;
    for (int i = 0; i < v->NumDims; i++) product *= v->Dims[i];
    if (product != v->Length) {
      ErrorLine("Error: op_ind len " + std::to_string(v->Length) + " should be " + std::to_string(product));
      return nullptr;
    }
  } else {
    // A vector with no recorded dimensions gets an explicit first one, written into the operand
    // itself, because the code below takes its limits from Dims[0].
    v->NumDims = 1;
    v->Dims[0] = v->Length;
    if (v->Length <= 1) {
      ErrorLine("Error: No indexing on a scalar (" + v->Name + ")");
      return nullptr;
    }
  }
  if (ix->Length != 1) {
    ErrorLine("Error: Index " + ix->Name + " is not of length 1");
    return nullptr;
  }
  // Indexing works on the first dimension, and a block is everything beneath one position of it. A
  // 2x3 vector has major 2 and block 3, so index 1 selects elements 3 to 5.
  int major = v->Dims[0], block = v->Length / major;
  TComplex at = ElementAt(ix, 0);
  // Fractions are cut off toward zero. A real index selects one position; a complex one gives a
  // range from its real to its imaginary part.
  int lower = static_cast<int>(at.Real), upper = ix->IsReal() ? lower : static_cast<int>(at.Imag);
  bool reversed = upper < lower;
  if (reversed) std::swap(lower, upper);
  auto warn = [](const char* which, int value, int bound) {
    ErrorLine(std::string("Warning: ") + which + " limit " + std::to_string(value) + " should be " +
              std::to_string(bound));
  };
  // The limits are already in order, and clamping both to 0..major-1 keeps them so; at least one
  // block therefore remains. For major 10, limits 8 and 12 become 8 and 9.
  if (upper < 0) warn("Upper", upper, 0), upper = 0;
  if (upper >= major) warn("Upper", upper, major - 1), upper = major - 1;
  if (lower < 0) warn("Lower", lower, 0), lower = 0;
  if (lower >= major) warn("Lower", lower, major - 1), lower = major - 1;
  auto out = std::make_unique<TDataVector>();
  int blocks = upper - lower + 1;
  out->Length = block * blocks;
  // A single position removes the leading dimension, so 2x3 becomes 3. A range keeps the number of
  // dimensions and only shortens the first.
  if (upper == lower) {
    out->NumDims = v->NumDims - 1;
    std::copy(v->Dims + 1, v->Dims + 8, out->Dims);
  } else {
    out->NumDims = v->NumDims;
    std::copy(v->Dims, v->Dims + 8, out->Dims);
    out->Dims[0] = blocks;
  }
  if (v->IsReal()) out->RealData.resize(out->Length);
  else out->ComplexData.resize(out->Length);
  for (int j = 0; j < blocks; j++) {
    // Reversal changes the order of the blocks, not of the elements inside them. With three
    // blocks, block 0 of the source range lands at position 2.
    int k = reversed ? blocks - 1 - j : j;
    for (int e = 0; e < block; e++) {
      int from = (lower + j) * block + e, to = k * block + e;
      if (v->IsReal()) out->RealData[to] = v->RealData[from];
      else out->ComplexData[to] = v->ComplexData[from];
    }
  }
  out->Name = MakeCompositeName('[', v->Name, ix->Name);
  out->Type = v->Type;
  out->Flags = v->Flags & ~VF_PERMANENT;
  out->GridType = v->GridType;
  out->PlotType = v->PlotType;
  return vec_new(std::move(out));
}

// Positions past the end of the scale have no scale value and are skipped.
TDataVector* ScaleRange(const TVectorParseNode* vn, const TVectorParseNode* bn) {
  TDataVector* v = ft_evaluate(vn);
  TDataVector* bounds = v ? ft_evaluate(bn) : nullptr;
  if (!v || !bounds) return nullptr;
  TDataVector* scale = ScaleOf(v);
  if (!scale) {
    ErrorLine("Error: No scale for vector " + v->Name);
    return nullptr;
  }
  if (bounds->Length != 1) {
    ErrorLine("Error: Strange range specification");
    return nullptr;
  }
  TComplex b = ElementAt(bounds, 0);
  // A real bound makes both limits equal, so only points whose scale value matches it exactly are
  // selected.
  double low = b.Real, high = bounds->IsReal() ? b.Real : b.Imag;
  bool reversed = high < low;
  if (reversed) std::swap(low, high);
  auto within = [&](int i) {
    double s = ElementAt(scale, i).Real;
    return low <= s && s <= high;
  };
  // The matches are counted over the full scale first; the copy loop uses the count to stop early
  // and to notice a shortfall.
  int count = 0;
  for (int i = 0; i < scale->Length; i++) count += within(i);
  auto out = std::make_unique<TDataVector>();
  int reach = std::min(v->Length, scale->Length), copied = 0;
  for (int n = 0; n < reach && copied < count; n++) {
    // Bounds given high to low walk the vector backwards. With scale 0,1,2,3,4 and bounds 3 and 1,
    // the elements at 3, 2 and 1 are copied in that order.
    int i = reversed ? reach - 1 - n : n;
    if (!within(i)) continue;
    if (v->IsReal()) out->RealData.push_back(v->RealData[i]);
    else out->ComplexData.push_back(v->ComplexData[i]);
    copied++;
  }
  // The counts differ when the scale is longer than the vector and has matches past the vector's
  // end. The shorter result is still returned.
  if (copied != count) ErrorLine("Error: Something funny..");
  out->Length = copied;
  out->NumDims = 1;
  out->Dims[0] = copied;
  out->Name = MakeCompositeName('R', v->Name, bounds->Name);
  out->Type = v->Type;
  out->Flags = v->Flags & ~VF_PERMANENT;
  out->GridType = v->GridType;
  out->PlotType = v->PlotType;
  out->Scale = scale;
  return vec_new(std::move(out));
}

// Unary operators go through apply_func and so work on each member of a wildcard list, which
// Binary refuses. The unnamed second parameter is there to fit the table's signature.
TDataVector* Minus(const TVectorParseNode* operand, const TVectorParseNode*) {
  return apply_func(&MinusFunction(), operand);
}
TDataVector* Not(const TVectorParseNode* operand, const TVectorParseNode*) {
  return apply_func(&NotFunction(), operand);
}

// The last entry, with its null name, ends the search in Find and must stay last.
const TOperatorEntry kBinary[] = {{tkPlus, "+", 2, Operate<'+', Sum>},
                                  {tkMinus, "-", 2, Operate<'-', Difference>},
                                  {tkTimes, "*", 2, Operate<'*', Product>},
                                  {tkMod, "%", 2, Operate<'%', Remainder>},
                                  {tkDivide, "/", 2, Operate<'/', Quotient>},
                                  {tkComma, ";", 2, Operate<',', Pair>},
                                  {tkPower, "^", 2, Operate<'^', Power>},
                                  {tkEqual, "=", 2, Operate<'=', Equal>},
                                  {tkGreater, ">", 2, Operate<'>', Greater>},
                                  {tkLess, "<", 2, Operate<'<', Less>},
                                  {tkGreaterEqual, ">=", 2, Operate<'G', GreaterEqual>},
                                  {tkLessEqual, "<=", 2, Operate<'L', LessEqual>},
                                  {tkNotEqual, "<>", 2, Operate<'N', NotEqual>},
                                  {tkAnd, "&", 2, Operate<'&', And>},
                                  {tkOr, "|", 2, Operate<'|', Or>},
                                  {tkIndex, "[", 2, Index},
                                  {tkRange, "[[", 2, ScaleRange},
                                  {0, nullptr, 0, nullptr}};
const TOperatorEntry kUnary[] = {{tkUnaryMinus, "-", 1, Minus}, {tkNot, "~", 1, Not}, {0, nullptr, 0, nullptr}};

// An unknown kind yields the closing entry rather than a null pointer, so callers have to test its
// Name.
const TOperatorEntry* Find(const TOperatorEntry* table, int kind) {
  while (table->Name && table->Kind != kind) table++;
  return table;
}

// The data arrays are copied, so a routine can change or move its input without touching the
// operand. Source still points at the operand itself.
TElements ElementsOf(const TDataVector* v) {
  TElements e;
  e.Complex = !v->IsReal();
  e.Real = v->RealData;
  e.Cx = v->ComplexData;
  e.Length = v->Length;
  e.Source = v;
  return e;
}

}  // namespace

const TOperatorEntry* FindBinaryOperator(int kind) { return Find(kBinary, kind); }
const TOperatorEntry* FindUnaryOperator(int kind) { return Find(kUnary, kind); }

// Operands are put in parentheses so that nested names keep their grouping: '+' with a and b gives
// (a)+(b). The characters with their own case here must not be used as the infix of a two-operand
// operator.
std::string MakeCompositeName(char kind, const std::string& first, const std::string& second) {
  switch (kind) {
    case 'R': return first + "[[" + second + "]]";
    case '[': return first + "[" + second + "]";
    case 'a': return first + "(" + second + ")";
    case 'b': return "-(" + first + ")";
    case 'c': return "~(" + first + ")";
    default: return "(" + first + ")" + kind + "(" + second + ")";
  }
}

TDataVector* apply_func(const TFunctionEntry* function, const TVectorParseNode* argument) {
  // A function entry without a routine stands for v(...). Its argument is not evaluated: only the
  // name of its vector is used, to look up for example v(5) in the current plot. The caller gets a
  // copy, so the plot's vector stays apart from the result.
  if (!function->Routine) {
    if (!argument->Value) {
      ErrorLine("Error: Bad v syntax");
      return nullptr;
    }
    std::string name = "v(" + argument->Value->Name + ")";
    TDataVector* found = FindVectorInPlot(name.c_str(), Plots().CurrentPlot);
    if (!found) {
      ErrorLine("Error: No such vector " + name);
      return nullptr;
    }
    return vec_new(CopyVector(found));
  }
  TDataVector* operand = ft_evaluate(argument);
  if (!operand) return nullptr;
  TDataVector* first = nullptr;
  TDataVector* last = nullptr;
  // Each member of a list is processed on its own, and the results are linked in the same order.
  // If one member fails, the whole call returns null.
  for (TDataVector* v = operand; v; v = v->ListNext) {
    std::optional<TElements> result = function->Routine(ElementsOf(v));
    if (!result) return nullptr;
    auto out = std::make_unique<TDataVector>();
    out->Flags =
        (v->Flags & ~(VF_REAL | VF_COMPLEX | VF_PERMANENT | 32 | 64)) | (result->Complex ? VF_COMPLEX : VF_REAL);
    out->RealData = std::move(result->Real);
    out->ComplexData = std::move(result->Cx);
    const char* fn = function->Name;
    // Negation and "not" arrive here as functions but are named in operator form, -(x) and ~(x),
    // instead of name(x).
    out->Name = strcasecmp(fn, "minus") == 0 ? MakeCompositeName('b', v->Name, "")
                : strcasecmp(fn, "not") == 0 ? MakeCompositeName('c', v->Name, "")
                                             : MakeCompositeName('a', fn, v->Name);
    out->Length = result->Length;
    out->Type = v->Type;
    out->Scale = v->Scale;
    out->GridType = v->GridType;
    out->PlotType = v->PlotType;
    out->NumDims = v->NumDims;
    std::memcpy(out->Dims, v->Dims, sizeof out->Dims);
    if (out->Length != v->Length) out->NumDims = 0;  // one dimension of the result length
    if (Variables().DebugClasses[dcEval])
      ErrorLine(std::string("Error: apply_func() func ") + fn + " to " + v->Name + " len " +
                std::to_string(out->Length) + ", type " + std::to_string(result->Complex ? 2 : 1));
    // vec_new takes over the new vector; the plain pointer it returns is then linked behind the
    // previous result, or becomes the head of the list.
    TDataVector* held = vec_new(std::move(out));
    if (!held) return nullptr;
    (last ? last->ListNext : first) = held;
    last = held;
  }
  return first;
}

// A stored vector takes precedence over a function, and a function over an operator. A stored
// vector is returned itself, not as a copy, so changes made to the result reach the original.
TDataVector* ft_evaluate(const TVectorParseNode* node) {
  if (!node) return nullptr;
  TDataVector* result = nullptr;
  if (node->Value) result = node->Value;
  else if (node->Function) result = apply_func(node->Function, node->Left);
  else if (node->Operator) {
    if (node->Operator->Arity == 1) result = node->Operator->Evaluate(node->Left, nullptr);
    else if (node->Operator->Arity == 2) result = node->Operator->Evaluate(node->Left, node->Right);
  } else {
    ErrorLine("Error: ft_evaluate bad node");
  }
  if (!result) return nullptr;
  if (!node->SourceText.empty() && Variables().DebugClasses[dcEval] && !result->ListNext)
    result->Name = node->SourceText;
  // An empty result counts as a failure, for instance a scale range that matched nothing. The
  // callers depend on this when they read the last element or divide by a dimension.
  if (result->Length == 0) {
    ErrorLine("Error: No such vector " + result->Name);
    return nullptr;
  }
  return result;
}

}  // namespace vexpr
