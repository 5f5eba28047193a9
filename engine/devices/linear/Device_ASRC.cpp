/*
 * Turns a source given by an expression into matrix stamps by evaluating the expression and its
 * partial derivatives at the last solution. Setup maps each variable to a matrix column and
 * records element pointers in walk order; StampDerivatives later replays the same walk and
 * consumes them by position. Evaluate leaves its results in buffers shared by all instances of the
 * type, so they must be used before the next instance is evaluated. Load also saves the last value
 * for ConvTest and, in small-signal mode, the derivatives for AcLoad.
 */
#include "Device_ASRC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "EFatalError.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractMessageSink.h"
#include "TAbstractParseTree.h"
#include "TAbstractValue.h"
#include "TAbstractVariable.h"
#include "TFrontEndOps.h"
#include "TMatrixElement.h"

namespace {
const char* const kTerminalNames[] = {"src+", "src-"};

// Instance parameters by id; the asked rows are listed, but the type answers no ask.
enum TASRCparam : int32_t {
  asrcVoltage = 1,
  asrcCurrent,
  asrcPosNode,
  asrcNegNode,
  asrcAskVoltage = 6,
  asrcAskCurrent
};

// The names i and v appear twice with different ids: one row takes a parse tree when set, the
// other describes a real number when asked.
const TParameterDescriptor kASRCInstanceParams[] = {
    {"i", asrcCurrent, ptSet | ptParseTree, "Current source"},
    {"v", asrcVoltage, ptSet | ptParseTree, "Voltage source"},
    {"i", asrcAskCurrent, ptAsk | ptReal, "Current through source"},
    {"v", asrcAskVoltage, ptAsk | ptReal, "Voltage across source"},
    {"pos_node", asrcPosNode, ptAsk | ptInteger, "Positive Node"},
    {"neg_node", asrcNegNode, ptAsk | ptInteger, "Negative Node"},
};

const char* ASRCNameOf(const TAbstractDeviceInstance& instance) { return devkit::NameOf(&instance); }

template <class F>
int32_t ForEachInstance(TAbstractDeviceModelList* models, F f) {
  return devkit::ForEachInstance<TASRCinstance>(models, [&](TAbstractDeviceModel*, TASRCinstance* b) { return f(*b); });
}

// The element walk that setup and every load share, so that both see the
// elements in one order: a voltage source's branch stamp where its first
// variable needs it (at the end when nothing did), then one derivative
// column per node voltage or branch current. A named variable only needs
// the branch stamp.
template <class BranchStamp, class Column>
int32_t WalkElements(TASRCinstance& b, BranchStamp branchStamp, Column column) {
  // The tree is dereferenced without a test, so callers must have made sure that the instance has
  // an expression.
  TAbstractValueList* variables = b.Tree()->Variables();
  const int count = variables ? variables->Count() : 0;
  const bool voltage = b.SourceKind == TASRCinstance::skVoltage;
  bool stamped = false;
  auto stampOnce = [&]() -> int32_t {
    if (!voltage || stamped) return rcOk;
    stamped = true;
    return branchStamp();
  };
  for (int i = 0; i < count; ++i) {
    int kind = variables->Get(i)->GetKind();
    // Node voltages, branch currents and named variables are accepted; another kind of variable
    // ends the walk with an error.
    if (kind != vkNode && kind != vkUid && kind != vkString) return rcBadParameter;
    if (int32_t code = stampOnce()) return code;
    if (kind != vkString)
      if (int32_t code = column(i, b.Columns[static_cast<std::size_t>(i)])) return code;
  }
  return stampOnce();
}
}  // namespace

int32_t TASRCinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if ((id != asrcVoltage && id != asrcCurrent) || !value || value->GetKind() != vkParseTree) return rcBadParameter;
  // The last of v and i to be set decides the kind of source and replaces the earlier expression.
  SourceKind = id == asrcVoltage ? skVoltage : skCurrent;
  Expression = value->Clone();
  return rcOk;
}

TASRCinfo::TASRCinfo() {
  Name = "ASRC";
  Description = "Arbitrary Source";
  SetTerminals(kTerminalNames);
  SetInstanceParams(kASRCInstanceParams);
  Flags = dfStandardDevice;
}

int32_t TASRCinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                         TAbstractCircuit* circuit) {
  return ForEachInstance(models, [&](TASRCinstance& b) -> int32_t {
    // A repeated setup has to start from an empty list, or the loads would go on using the old
    // pointers at its front.
    b.Elements.clear();
    // The branch may exist already from an earlier setup or from FindBranch, and is then reused.
    if (b.SourceKind == TASRCinstance::skVoltage && b.Branch == 0) {
      TNode* node = nullptr;
      int32_t code = MakeCurrentNode(circuit, node, b.GetName(), "branch");
      if (code != rcOk && code != rcAlreadyExists) return code;
      if (!node) return rcOutOfMemory;
      b.Branch = node->Number;
    }
    TAbstractParseTree* tree = b.Tree();
    if (!tree) return rcBadValue;
    if (b.SourceKind != TASRCinstance::skVoltage && b.SourceKind != TASRCinstance::skCurrent) return rcBadParameter;
    TAbstractValueList* variables = tree->Variables();
    const int count = variables ? variables->Count() : 0;
    // Named variables keep column 0, which is never read for them: they have a value but no
    // unknown in the matrix.
    b.Columns.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
      TAbstractValue* v = variables->Get(i);
      if (v->GetKind() == vkNode) {
        b.Columns[static_cast<std::size_t>(i)] = v->AsNode() ? v->AsNode()->Number : 0;
      } else if (v->GetKind() == vkUid) {
        // ControllingBranch ends up with the last one found; the loads rely on Columns, which
        // keeps one per variable.
        b.ControllingBranch = circuit->FindBranch(v->AsUid());
        if (b.ControllingBranch == 0) {
          const char* source = v->AsUid() ? v->AsUid() : "";
          // The front end reports the error when there is one; otherwise it goes to the engine's
          // own messages. Either way setup fails.
          if (const TFrontEndOps* ops = FrontEnd())
            ops->ErrorReport(ErrFatal, 0, "%s: unknown controlling source %s", ASRCNameOf(b), source);
          else
            EngineMessages().AddHostMessage(mkFatalError,
                                            std::string(ASRCNameOf(b)) + ": unknown controlling source " + source, -1);
          return rcBadParameter;
        }
        b.Columns[static_cast<std::size_t>(i)] = b.ControllingBranch;
      }
    }
    // One slot more than there are variables: with two variables, slots 0 and 1 hold the
    // derivatives and slot 2 the source value.
    b.SmallSignal.assign(static_cast<std::size_t>(count) + 1, 0.0);
    auto element = [&](int32_t row, int32_t column) -> int32_t {
      TMatrixElement* e = matrix->GetElement(row, column);
      if (!e) return rcOutOfMemory;
      // The position in this list is the only link between an element and its stamp. A voltage
      // source with two node variables records 4 + 2 elements, a current source 2 + 2.
      b.Elements.push_back(e);
      return rcOk;
    };
    const int32_t pos = b.GetNode1(), neg = b.GetNode2();
    return WalkElements(
        b,
        [&]() -> int32_t {
          // This order has to match the signs +1, -1, -1, +1 in StampDerivatives; the last two
          // form the equation V(pos) - V(neg).
          for (auto [row, column] : {std::pair{pos, b.Branch}, {neg, b.Branch}, {b.Branch, neg}, {b.Branch, pos}})
            if (int32_t code = element(row, column)) return code;
          return rcOk;
        },
        [&](int, int32_t column) -> int32_t {
          if (b.SourceKind == TASRCinstance::skVoltage) return element(b.Branch, column);
          if (int32_t code = element(pos, column)) return code;
          return element(neg, column);
        });
  });
}

bool TASRCinfo::Evaluate(TASRCinstance& b, TAbstractCircuit* circuit, bool withLineNumber) {
  TAbstractParseTree* tree = b.Tree();
  if (!tree) return false;
  TAbstractValueList* variables = tree->Variables();
  const int count = variables ? variables->Count() : 0;
  if (b.Columns.size() != static_cast<std::size_t>(count)) return false;  // not set up
  // The buffers grow but do not shrink, so they can be longer than this instance's variable count,
  // and users must go by the count.
  if (Values.size() < static_cast<std::size_t>(count)) {
    Values.resize(static_cast<std::size_t>(count));
    Derivatives.resize(static_cast<std::size_t>(count));
  }
  const double* rhsOld = circuit->GetRhsOld();
  for (int i = 0; i < count; ++i) {
    TAbstractValue* v = variables->Get(i);
    double& out = Values[static_cast<std::size_t>(i)];
    if (v->GetKind() == vkNode || v->GetKind() == vkUid) {
      out = rhsOld ? rhsOld[b.Columns[static_cast<std::size_t>(i)]] : 0.0;
      continue;
    }
    if (v->GetKind() != vkString) return false;
    // A variable found earlier is cached in the value's tag, which saves the lookup by name on
    // later evaluations.
    if (auto* cached = static_cast<TAbstractVariable*>(v->GetTag())) {
      out = cached->GetReal();
      continue;
    }
    // First use of a named variable. An unknown name is fatal and leaves by exception, not through
    // the return value.
    std::string name;
    v->AsString(name);
    bool found = false;
    TAbstractVariable* variable = nullptr;
    out = circuit->GetVariable(name.c_str(), found, variable);
    if (!found) {
      const int line = tree->GetLineNumber();
      EngineMessages().AddHostMessage(mkError, "Error: Unknown variable " + name, withLineNumber ? line : -1);
      throw EFatalError::CreateFmt(line, "Cannot evaluate device equation for %s", ASRCNameOf(b));
    }
    // A lookup can succeed without handing back a variable object; nothing is cached then, and the
    // name is looked up again next time.
    if (variable) v->SetTag(variable);
  }
  // Fills Value and Derivatives; a nonzero code from the tree becomes false.
  return tree->EvalWithDerivatives(Value, Values.data(), Derivatives.data(), circuit->GetGmin()) == 0;
}

void TASRCinfo::StampDerivatives(TASRCinstance& b, const double* derivatives) {
  std::size_t k = 0;
  WalkElements(
      b,
      [&]() -> int32_t {
        // The branch current leaves the positive node and enters the negative one, followed by the
        // -1 and +1 of the voltage equation.
        b.Elements[k++]->Real += 1.0;
        b.Elements[k++]->Real -= 1.0;
        b.Elements[k++]->Real -= 1.0;
        b.Elements[k++]->Real += 1.0;
        return rcOk;
      },
      [&](int i, int32_t) -> int32_t {
        const double d = derivatives[i];
        if (b.SourceKind == TASRCinstance::skVoltage) {
          // The expression's terms move to the left-hand side of V(pos) - V(neg) = f, hence the
          // minus sign.
          b.Elements[k++]->Real -= d;
        } else {
          // The current flows out of the positive node and into the negative node, so the two rows
          // get opposite signs.
          b.Elements[k++]->Real += d;
          b.Elements[k++]->Real -= d;
        }
        return rcOk;
      });
}

int32_t TASRCinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const bool smallSignal = (circuit->GetMode() & MODEINITSMSIG) != 0;
  return ForEachInstance(models, [&](TASRCinstance& b) -> int32_t {
    if (!Evaluate(b, circuit, true)) return rcBadParameter;
    // ConvTest compares against this value, so it must be the one this load was linearised from.
    b.LastValue = Value;
    TAbstractValueList* variables = b.Tree()->Variables();
    const int count = variables ? variables->Count() : 0;
    if (smallSignal) std::copy(Derivatives.begin(), Derivatives.begin() + count, b.SmallSignal.begin());
    // The constant part of the linearisation f(x0) + f'(x0)·(x - x0).
    double r = Value;
    // For f = V² at 3 V the value is 9 and the slope 6, leaving r = 9 - 18 = -9. Named variables
    // are skipped because they have no column; their effect stays in the value.
    for (int i = 0; i < count; ++i)
      if (variables->Get(i)->GetKind() != vkString)
        r -= Values[static_cast<std::size_t>(i)] * Derivatives[static_cast<std::size_t>(i)];
    StampDerivatives(b, Derivatives.data());
    double* rhs = circuit->GetRhs();
    if (b.SourceKind == TASRCinstance::skVoltage) {
      rhs[b.Branch] += r;
    } else {
      // A constant outflow at the positive node moves to the right-hand side with a minus sign.
      rhs[b.GetNode1()] -= r;
      rhs[b.GetNode2()] += r;
    }
    if (smallSignal) b.SmallSignal[static_cast<std::size_t>(count)] = Value;
    return rcOk;
  });
}

int32_t TASRCinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  return ForEachInstance(models, [&](TASRCinstance& b) -> int32_t {
    if (!b.Tree()) return rcBadValue;
    // Nothing is evaluated here: the derivatives are those saved by the last Load in small-signal
    // mode, or the zeros from Setup if there was none.
    StampDerivatives(b, b.SmallSignal.data());
    return rcOk;
  });
}

int32_t TASRCinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex&) {
  return ForEachInstance(models, [&](TASRCinstance& b) -> int32_t {
    // Unlike AcLoad, this evaluates again at the last solution, so it needs no earlier
    // small-signal load.
    if (!Evaluate(b, circuit, false)) return rcBadParameter;
    StampDerivatives(b, Derivatives.data());
    return rcOk;
  });
}

int32_t TASRCinfo::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  constexpr int32_t kNotConverged = -1;
  int32_t code = ForEachInstance(models, [&](TASRCinstance& b) -> int32_t {
    // Evaluates at the newest solution and compares with the value stored by Load. With reltol
    // 0.001, a floor of 1e-6 and values 5 and 4.999, the tolerance is 0.005001 and the change of
    // 0.001 passes.
    if (!Evaluate(b, circuit, false)) return rcBadParameter;
    const double f = Value, f0 = b.LastValue;
    const double floor = b.SourceKind == TASRCinstance::skVoltage ? circuit->GetVoltTol() : circuit->GetAbsTol();
    const double tolerance = circuit->GetRelTol() * std::max(std::fabs(f), std::fabs(f0)) + floor;
    if (std::fabs(f0 - f) <= tolerance) return rcOk;
    circuit->SetTroubleInstance(&b);
    circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
    return kNotConverged;  // one instance out of tolerance ends the test
  });
  // The private code exists to stop the walk. Non-convergence is reported through the circuit's
  // counter, so the caller gets 0, while real errors pass through.
  return code == kNotConverged ? 0 : code;
}

int32_t TASRCinfo::FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) {
  if (!name) return 0;
  int32_t branch = 0;
  ForEachInstance(models, [&](TASRCinstance& b) -> int32_t {
    // Equal pointers settle the match quickly, and the text comparison covers names held in
    // different storage.
    if (!b.GetName() || (b.GetName() != name && std::strcmp(b.GetName(), name) != 0)) return 0;
    // Creating the branch here lets another device refer to this source before its own Setup,
    // which then finds the number and keeps it. If creation fails, the answer is 0.
    if (b.Branch == 0) {
      TNode* node = nullptr;
      int32_t code = MakeCurrentNode(circuit, node, b.GetName(), "branch");
      if ((code == rcOk || code == rcAlreadyExists) && node) b.Branch = node->Number;
    }
    branch = b.Branch;
    return 1;
  });
  return branch;
}
