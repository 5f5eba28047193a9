// The expression parser on any text: parsed as a brace expression is, then
// checked, evaluated (real and complex) and differentiated against a small
// circuit with a few nodes, a branch and a parameter.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "EngineHooks.h"
#include "ParseFunctions.h"
#include "ParseTree.h"
#include "SymbolTable.h"
#include "TAbstractExpressionContext.h"
#include "TAbstractNodeFactory.h"
#include "UserFunctions.h"
#include "runtime/EngineHeap.h"

namespace {
class TFuzzVariable : public TAbstractVariable {
public:
  // The value is fixed, and its complex form has no imaginary part, so real and complex evaluation
  // start from the same number.
  explicit TFuzzVariable(double v) : TAbstractVariable(vaReal, ""), Value(v) {}
  double GetReal() const override { return Value; }
  TComplex GetComplex() const override { return TComplex{Value, 0}; }
  double Value;
};

class TFuzzCircuit : public TAbstractExpressionContext, public TAbstractNodeFactory {
public:
  int NewNode(TNode*& node, const char* name) override {
    // Nodes get equations 1 to 30 and further ones are refused with 1, so none shares 31, the
    // equation of v1#branch.
    if (Equations.size() >= 30) return 1;
    Equations.push_back(static_cast<int>(Equations.size()) + 1);
    (void)name;
    // The handle is the address of the node's equation number, which GetNodeEquation reads back.
    // This relies on the deque: push_back leaves its elements where they are, while a growing
    // vector would move them and break earlier handles.
    node = reinterpret_cast<TNode*>(&Equations.back());
    return 0;
  }
  int NewGroundNode(TNode*& node, const char* name) override { return NewNode(node, name); }
  TAbstractNodeFactory* GetNodeFactory() override { return this; }
  int GetNodeEquation(const TNode* node) const override { return *reinterpret_cast<const int*>(node); }
  int FindBranch(const char* name) override { return std::string(name) == "v1#branch" ? 31 : 0; }
  // Each equation has its own nonzero value: 1.5 for equation 1, 31.5 for the branch.
  double GetRhsOld(int equation) const override { return 0.5 + equation; }
  double GetGmin() const override { return 1e-12; }
  double GetTime() const override { return 1e-6; }
  uint32_t GetMode() const override { return 0; }
  double GetVariable(const char* name, bool& found, TAbstractVariable*& variable) override {
    found = std::string(name) == "p";
    variable = found ? &P : nullptr;
    return found ? P.Value : 0;
  }
  void GetComplexVariableValue(const char* name, bool& found, TComplex& value) override {
    TAbstractVariable* v = nullptr;
    // A missing name gives 0 here, as GetVariable returns 0 and clears found.
    value = TComplex{GetVariable(name, found, v), 0};
  }
  TAbstractFunction* FindFunction(const char* name) override { return Functions.Find(name); }
  void NoteNodeExpression() override {}

  std::deque<int> Equations;
  TFuzzVariable P{2.5};
  TFunctionList Functions;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static TNullMessageSink sink;
  CreateEngineHeap();
  SetLogicLevels(1.5, 4.5, 0.0);
  // The context keeps a pointer to the sink, which is static and so outlives each run.
  EngineContext().Messages = &sink;
  {
    TFuzzCircuit circuit;
    // This points into the local circuit, so it is cleared below before the circuit goes out of
    // scope.
    ParseTrees().Functions = &circuit.Functions;
    TSymbolTable* table = NewSymbolTable(16);
    std::string error;
    // Text that does not parse skips the block, but the table is still freed. The tree's scope
    // ends with the block, ahead of the table and the heap.
    if (auto tree = ParseExpression(text, &circuit, 1, table, false, error)) {
      double value = 0;
      tree->Evaluate(value);
      TComplex complex{};
      tree->EvaluateComplex(complex);
      const int count = tree->VariableCount();
      // Both arrays need one entry per variable of the tree, as only bare pointers are passed on,
      // without a length.
      std::vector<double> values(static_cast<std::size_t>(count), 0.75), derivatives(values.size());
      tree->EvalWithDerivatives(value, values.data(), derivatives.data(), 1e-30);
      // The imaginary part of 0.25 gives the complex pass operands that the real one cannot have.
      std::vector<TComplex> cvalues(values.size(), TComplex{0.75, 0.25}), cderivatives(values.size());
      tree->EvalWithDerivativesComplex(complex, cvalues.data(), cderivatives.data(), 1e-30);
      tree->Clone();
    }
    FreeSymbolTable(table);
    ParseTrees().Functions = nullptr;
  }
  ResetEngineContext();
  ResetParseFunctions();
  // The heap goes last, after the circuit, the table and the engine's context are done with.
  DestroyEngineHeap();
  return 0;
}
