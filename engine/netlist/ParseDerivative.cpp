// Derivative trees of expressions and the folding node builders they use.
#include <cmath>

#include "ParseFunctions.h"
#include "ParseTree.h"
#include "UserFunctions.h"

namespace {
using Node = std::unique_ptr<TParseNode>;

// The comparison is exact, so folding touches constants that are precisely 0 or 1; a factor of
// 1e-20 stays in the tree.
bool IsConstantValue(const TParseNode& n, double v) { return n.IsConstant() && n.Constant == v; }

// Copies a table row into a new node that has no children and no owner yet; MakeFunction and the
// If builder add both. A row that needs history gets a TArgHistory of its own for this node, so
// two nodes of one function do not mix their stored arguments. The name is the row's, and
// FindFunctionByType returns the first row of a type, so a node made for the Log type is called
// "log" even if the user wrote "log10".
Node MakeFunctionNode(const TFunctionRow& row) {
  auto node = std::make_unique<TParseNode>(eParseNodeType_Function);
  node->Name = row.Name;
  node->FunctionType = row.Type;
  node->MinArgs = row.MinArgs;
  node->MaxArgs = row.MaxArgs;
  node->Parity = row.Parity;
  node->NeedsHistory = row.NeedsHistory;
  if (row.NeedsHistory) node->History = std::make_unique<TArgHistory>();
  node->RealFunction = row.Real;
  node->ComplexFunction = row.Complex;
  return node;
}
}  // namespace

std::unique_ptr<TParseNode> TParseTree::MakeConstant(double value) {
  auto node = std::make_unique<TParseNode>(eParseNodeType_Constant);
  node->Constant = value;
  node->Owner = this;
  return node;
}

// Builds "a op b" for the derivative trees and folds first, which keeps the product and quotient
// rules from piling up terms in 0 and 1. For 3*x the product rule asks for 0*x + 3*1, and the
// calls return 0, 3 and 3. Both operands are copied, so the caller keeps its nodes and may use
// them again. The comma has a row but no real routine, so it is refused here with an error text
// and none.
std::unique_ptr<TParseNode> TParseTree::MakeBinary(int nodeType, const TParseNode& a, const TParseNode& b) {
  const TOperatorRow* row = FindOperatorByNodeType(nodeType);
  if (!row || !row->Real) {
    AddError(std::string("Internal Error: bad type ") + ParseNodeTypeName(nodeType));
    return nullptr;
  }
  if (a.IsConstant() && b.IsConstant()) {
    // The same arithmetic as evaluation, division unguarded.
    bool error = false;
    double value =
        nodeType == eParseNodeType_Divide ? a.Constant / b.Constant : row->Real(a.Constant, b.Constant, 0.0, error);
    return MakeConstant(value);
  }
  switch (nodeType) {
    case eParseNodeType_Plus:
      if (IsConstantValue(a, 0)) return b.DeepCopy();
      if (IsConstantValue(b, 0)) return a.DeepCopy();
      break;
    case eParseNodeType_Minus:
      if (IsConstantValue(b, 0)) return a.DeepCopy();
      // 0 - b needs a unary minus; returning b as the sum does would lose the sign.
      if (IsConstantValue(a, 0)) return MakeFunction(eParseNodeFunctionType_UMinus, b);
      break;
    case eParseNodeType_Times:
      // One zero constant is enough, so a part that does not depend on the variable drops out
      // together with its whole other operand.
      if (IsConstantValue(a, 0) || IsConstantValue(b, 0)) return MakeConstant(0);
      if (IsConstantValue(a, 1)) return b.DeepCopy();
      if (IsConstantValue(b, 1)) return a.DeepCopy();
      break;
    case eParseNodeType_Divide:
      if (IsConstantValue(a, 0)) return a.DeepCopy();
      if (IsConstantValue(b, 1)) return a.DeepCopy();
      break;
    case eParseNodeType_Power:
      // Folded on the exponent alone: x^0 is 1 whatever x is, while 0^x stays a node because its
      // value depends on x.
      if (IsConstantValue(b, 0)) return MakeConstant(1);
      if (IsConstantValue(b, 1)) return a.DeepCopy();
      break;
    default:
      // Comparisons and logic operators are not simplified: 0 is neutral for
      // none of them (x < 0 is not x).
      break;
  }
  auto node = TBinOperatorNode::Make(row->TokenKind, a.DeepCopy(), b.DeepCopy());
  node->Owner = this;
  return node;
}

// Wraps a copy of x in a one-argument function node, or returns the value itself when x is
// constant. An unknown type adds an error text and gives none.
std::unique_ptr<TParseNode> TParseTree::MakeFunction(int functionType, const TParseNode& x) {
  const TFunctionRow* row = FindFunctionByType(functionType);
  if (!row) {
    AddError(std::string("Internal Error: bad type ") + FunctionTypeName(functionType));
    return nullptr;
  }
  // Folding calls the routine with exactly one argument, so a row that may read more must not come
  // this way. It also waits for a circuit, which the routine receives, and leaves out functions
  // with history, whose result depends on earlier time points.
  if (Circuit && x.IsConstant() && row->MaxArgs == 1 && !row->NeedsHistory) {
    bool error = false;
    return MakeConstant(row->Real(Circuit, 1, &x.Constant, nullptr, error));
  }
  auto node = MakeFunctionNode(*row);
  node->Owner = this;
  node->Children.push_back(x.DeepCopy());
  return node;
}

// Returns a new tree for the slope of node by variable number index, calling itself on the
// operands and joining the parts with the folding builders. Run it after Check: that step turns
// place holders into variables, which are refused here, and it proves the argument counts that
// make args[1] and args[2] exist below. None means failure and is handed up through the builders
// to Parse.
std::unique_ptr<TParseNode> TParseTree::Derivative(const TParseNode& node, int index) {
  // Small builders over owned operands; a failed build stays none.
  auto K = [this](double v) { return MakeConstant(v); };
  auto Bin = [this](int type, const Node& a, const Node& b) -> Node {
    return a && b ? MakeBinary(type, *a, *b) : nullptr;
  };
  auto Fn = [this](int type, const Node& x) -> Node { return x ? MakeFunction(type, *x) : nullptr; };
  auto Copy = [](const TParseNode& n) { return n.DeepCopy(); };
  auto If = [this](Node c, Node a, Node b) -> Node {
    // The operands are moved in, not copied, and a constant condition is not folded away.
    if (!c || !a || !b) return nullptr;
    auto n = MakeFunctionNode(*FindFunctionByType(eParseNodeFunctionType_If));
    n->Owner = this;
    n->Children.push_back(std::move(c));
    n->Children.push_back(std::move(a));
    n->Children.push_back(std::move(b));
    return n;
  };
  // d(base ^ exponent) for "^", "pwr" and "pwrs"; whole is the power node.
  auto PowerRule = [&](const TParseNode& whole, const TParseNode& a, const TParseNode& b, bool signedPower) -> Node {
    Node da = Derivative(a, index);
    if (!da) return nullptr;
    // With a constant exponent c the slope is c * a^(c-1) * D(a), which avoids the ln a of the
    // general rule. For x^3 this gives 3 * x^2, the factor D(x) = 1 being folded away.
    if (b.IsConstant()) {
      double c = b.Constant;
      Node factor;
      if (signedPower) {
        // The signed power of a negative base rises as the base rises, so the magnitude is enough:
        // pwrs(-3, 2) is -9 and its slope there is 2 * 3 = 6.
        factor = Bin(eParseNodeType_Power, Fn(eParseNodeFunctionType_Abs, Copy(a)), K(c - 1));
      } else {
        // Worked at x = -4 for x^1.5: the power itself is 4^1.5 = 8, and its slope is 1.5 * 4^0.5
        // * -1 = -3.
        factor = Bin(eParseNodeType_Power, Copy(a), K(c - 1));
        // A non-integral power takes the base's magnitude, so its slope takes
        // the base's sign.
        if (c != std::trunc(c)) factor = Bin(eParseNodeType_Times, factor, Fn(eParseNodeFunctionType_Sgn, Copy(a)));
      }
      return Bin(eParseNodeType_Times, Bin(eParseNodeType_Times, K(c), factor), da);
    }
    Node db = Derivative(b, index);
    if (!db) return nullptr;
    // f * (b * D(a) / a + D(b) * ln a): exact for both sign rules of the power.
    Node inner = Bin(eParseNodeType_Plus, Bin(eParseNodeType_Divide, Bin(eParseNodeType_Times, Copy(b), da), Copy(a)),
                     Bin(eParseNodeType_Times, db, Fn(eParseNodeFunctionType_Ln, Copy(a))));
    // For x^x at x = 2 this is 4 * (2 * 1 / 2 + 1 * ln 2), about 6.77. The power node is copied
    // whole, so its value is computed again inside the slope.
    return Bin(eParseNodeType_Times, Copy(whole), inner);
  };

  switch (node.NodeType) {
    case eParseNodeType_Constant: return K(0);
    case eParseNodeType_Var: return K(node.VarIndex == index ? 1 : 0);
    case eParseNodeType_PlaceHolder:
    case eParseNodeType_Comma:
      AddError(std::string("Internal error: bad node type ") + ParseNodeTypeName(node.NodeType));
      return nullptr;
    case eParseNodeType_Function: break;
    default: {
      if (node.Children.size() != 2) return nullptr;
      const TParseNode& a = *node.Children[0];
      const TParseNode& b = *node.Children[1];
      switch (node.NodeType) {
        case eParseNodeType_Plus:
        case eParseNodeType_Minus: return Bin(node.NodeType, Derivative(a, index), Derivative(b, index));
        case eParseNodeType_Times:
          return Bin(eParseNodeType_Plus, Bin(eParseNodeType_Times, Derivative(a, index), Copy(b)),
                     Bin(eParseNodeType_Times, Copy(a), Derivative(b, index)));
        case eParseNodeType_Divide:
          // The quotient rule, (D(a) * b - a * D(b)) / b^2. For x/2 the folding leaves (2 - 0) / 4
          // = 0.5, a plain constant.
          return Bin(eParseNodeType_Divide,
                     Bin(eParseNodeType_Minus, Bin(eParseNodeType_Times, Derivative(a, index), Copy(b)),
                         Bin(eParseNodeType_Times, Copy(a), Derivative(b, index))),
                     Bin(eParseNodeType_Power, Copy(b), K(2)));
        case eParseNodeType_Power: return PowerRule(node, a, b, false);
        default:
          // Comparisons and logic give steps: flat wherever they are smooth.
          return K(0);
      }
    }
  }

  const auto& args = node.Children;
  // Chain rule over the arguments: the sum of the function's derivative by argument k, called with
  // the same arguments, times D(argument k). A call whose function is not resolved to a TFunction
  // counts as constant.
  if (node.FunctionType == eParseNodeFunctionType_UserDefined) {
    auto* function = dynamic_cast<TFunction*>(node.UserFunction);
    Node sum = K(0);
    if (!function) return sum;
    for (std::size_t k = 0; k < args.size() && sum; ++k) {
      Node dk = Derivative(*args[k], index);
      if (!dk) return nullptr;
      // An argument that does not depend on the variable adds nothing; skipping it also avoids
      // asking for a derivative function that nobody needs. In f(x, 2) just k = 0 is used.
      if (IsConstantValue(*dk, 0)) continue;
      auto call = std::make_unique<TParseNode>(eParseNodeType_Function);
      call->Owner = this;
      TFunction* derivative = function->GetDerivativeFunction(static_cast<int>(k));
      derivative->GetName(call->Name);
      call->FunctionType = eParseNodeFunctionType_UserDefined;
      call->UserFunction = derivative;
      call->MinArgs = call->MaxArgs = static_cast<int>(args.size());
      // The derivative function is evaluated at the same point as f, so it needs copies of the
      // full argument list, not just argument k.
      for (const auto& a : args) call->Children.push_back(a->DeepCopy());
      sum = Bin(eParseNodeType_Plus, sum, Bin(eParseNodeType_Times, call, dk));
    }
    return sum;
  }
  // Table is the highest built-in type, so anything beyond it, or below zero, has no rule in the
  // switch that follows.
  if (node.FunctionType > eParseNodeFunctionType_Table || node.FunctionType < 0) {
    AddError(std::string("Internal Error: bad function # ") + FunctionTypeName(node.FunctionType));
    return nullptr;
  }
  if (args.empty()) return K(0);
  const TParseNode& x = *args[0];
  auto sq = [&](Node n) { return Bin(eParseNodeType_Power, n, K(2)); };
  auto recip = [&](Node n) { return Bin(eParseNodeType_Divide, K(1), n); };
  Node factor;
  switch (node.FunctionType) {
    case eParseNodeFunctionType_Abs: factor = Fn(eParseNodeFunctionType_Sgn, Copy(x)); break;
    case eParseNodeFunctionType_ACos:
      // The outer slopes below leave out D(x), which the last line of the method multiplies in.
      // Here it is -1 / sqrt(1 - x^2), so x = 0.6 gives -1 / 0.8 = -1.25.
      factor = Bin(eParseNodeType_Divide, K(-1),
                   Fn(eParseNodeFunctionType_Sqrt, Bin(eParseNodeType_Minus, K(1), sq(Copy(x)))));
      break;
    case eParseNodeFunctionType_ACosh:
      factor = recip(Fn(eParseNodeFunctionType_Sqrt, Bin(eParseNodeType_Minus, sq(Copy(x)), K(1))));
      break;
    case eParseNodeFunctionType_ASin:
      factor = recip(Fn(eParseNodeFunctionType_Sqrt, Bin(eParseNodeType_Minus, K(1), sq(Copy(x)))));
      break;
    case eParseNodeFunctionType_ASinh:
      factor = recip(Fn(eParseNodeFunctionType_Sqrt, Bin(eParseNodeType_Plus, sq(Copy(x)), K(1))));
      break;
    case eParseNodeFunctionType_ATan: factor = recip(Bin(eParseNodeType_Plus, sq(Copy(x)), K(1))); break;
    case eParseNodeFunctionType_ATanh: factor = recip(Bin(eParseNodeType_Minus, K(1), sq(Copy(x)))); break;
    case eParseNodeFunctionType_Cos:
      factor = Fn(eParseNodeFunctionType_UMinus, Fn(eParseNodeFunctionType_Sin, Copy(x)));
      break;
    case eParseNodeFunctionType_Cosh: factor = Fn(eParseNodeFunctionType_Sinh, Copy(x)); break;
    case eParseNodeFunctionType_Exp: factor = Fn(eParseNodeFunctionType_Exp, Copy(x)); break;
    case eParseNodeFunctionType_Ln: factor = recip(Copy(x)); break;
    // The constant is 1 / ln 10, because log is the decimal logarithm.
    case eParseNodeFunctionType_Log: factor = Bin(eParseNodeType_Divide, K(0.4342944819032518), Copy(x)); break;
    case eParseNodeFunctionType_Sin: factor = Fn(eParseNodeFunctionType_Cos, Copy(x)); break;
    case eParseNodeFunctionType_Sinh: factor = Fn(eParseNodeFunctionType_Cosh, Copy(x)); break;
    case eParseNodeFunctionType_Sqrt:
      // sqrt takes |x|: the slope carries the sign of x.
      factor = Bin(eParseNodeType_Divide, Fn(eParseNodeFunctionType_Sgn, Copy(x)),
                   Bin(eParseNodeType_Times, K(2), Fn(eParseNodeFunctionType_Sqrt, Copy(x))));
      break;
    case eParseNodeFunctionType_Tan: factor = recip(sq(Fn(eParseNodeFunctionType_Cos, Copy(x)))); break;
    case eParseNodeFunctionType_Tanh: factor = recip(sq(Fn(eParseNodeFunctionType_Cosh, Copy(x)))); break;
    case eParseNodeFunctionType_UMinus: factor = K(-1); break;
    case eParseNodeFunctionType_URamp: factor = Fn(eParseNodeFunctionType_UStep, Copy(x)); break;
    case eParseNodeFunctionType_Sgn:
    case eParseNodeFunctionType_UStep:
    case eParseNodeFunctionType_Not:
    case eParseNodeFunctionType_Schedule:
    case eParseNodeFunctionType_Table: return K(0);
    case eParseNodeFunctionType_ATan2: {
      // Follows the real routine, which computes atan(x / args[1]): with q as that quotient the
      // slope is D(q) / (1 + q^2). The case returns at once because D(q) already holds the inner
      // derivative.
      Node q = Bin(eParseNodeType_Divide, Copy(x), Copy(*args[1]));
      if (!q) return nullptr;
      Node dq = Derivative(*q, index);
      return Bin(eParseNodeType_Divide, dq, Bin(eParseNodeType_Plus, K(1), sq(Copy(*q))));
    }
    case eParseNodeFunctionType_DDT: {
      Node dx = Derivative(x, index);
      return dx ? Derivative(*dx, index) : nullptr;
    }
    // The condition is kept and both branches are differentiated, so the slope switches exactly
    // where the value does.
    case eParseNodeFunctionType_If: return If(Copy(x), Derivative(*args[1], index), Derivative(*args[2], index));
    case eParseNodeFunctionType_Limit:
      // Flat outside [lo, hi]; the comparisons give 0 or 1, so "||" joins them.
      return If(Bin(eParseNodeType_Logic_Or, Bin(eParseNodeType_Lesser, Copy(x), Copy(*args[1])),
                    Bin(eParseNodeType_Greater, Copy(x), Copy(*args[2]))),
                K(0), Derivative(x, index));
    case eParseNodeFunctionType_Max:
      // The test is strict, so when both arguments are equal the slope of the second one is taken;
      // the Min case settles a tie the same way.
      return If(Bin(eParseNodeType_Greater, Copy(x), Copy(*args[1])), Derivative(x, index),
                Derivative(*args[1], index));
    case eParseNodeFunctionType_Min:
      return If(Bin(eParseNodeType_Lesser, Copy(x), Copy(*args[1])), Derivative(x, index), Derivative(*args[1], index));
    case eParseNodeFunctionType_Pwr: return PowerRule(node, x, *args[1], false);
    case eParseNodeFunctionType_Pwrs: return PowerRule(node, x, *args[1], true);
    default: return K(0);
  }
  // The chain rule for the cases that left an outer slope in factor; a factor that could not be
  // built gives none.
  return Bin(eParseNodeType_Times, factor, Derivative(x, index));
}
