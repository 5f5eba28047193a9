/*
 * Simulates sources whose output is an expression, a table, a Laplace transfer function or a
 * frequency table applied to an input expression x. Setup ties the expression's variables to
 * matrix columns; on each Load, EvaluateInput computes x with its derivatives and Output turns x
 * into the source value and its slope, which are stamped as a linearised equation. A small-signal
 * Load saves the derivatives that AcLoad later scales. For the two frequency forms, Accept records
 * the history of x and builds the impulse response that Output convolves during a transient. The
 * evaluation buffers belong to the descriptor and are overwritten by each instance in turn.
 */
#include "PSpiceSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ControlledSource.h"
#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "EFatalError.h"
#include "EngineHooks.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractMessageSink.h"
#include "TAbstractParseTree.h"
#include "TAbstractVariable.h"
#include "TMatrixElement.h"
#include "TNode.h"
#include "TextCompare.h"
#include "math/ComplexMath.h"
#include "runtime/EngineRunState.h"

namespace {
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

template <class F>
int32_t ForEachSource(TAbstractDeviceModelList* models, F f) {
  return devkit::ForEachInstance<TPSpiceSourceInstance>(
      models, [&](TAbstractDeviceModel*, TPSpiceSourceInstance* source) { return f(*source); });
}

TAbstractValueList* VariablesOf(TAbstractParseTree* tree) { return tree ? tree->Variables() : nullptr; }
int CountOf(TAbstractValueList* variables) { return variables ? variables->Count() : 0; }

// A flag byte from a value of either number kind.
uint8_t FlagByte(TAbstractValue* value) {
  // A real value is cut toward zero first, so 0.5 counts as a cleared flag.
  return static_cast<uint8_t>(value->GetKind() == vkReal ? static_cast<int>(value->AsReal()) : value->AsInteger());
}

// An unknown name ends the run: the message first, then the fatal error.
[[noreturn]] void UnknownVariable(const TPSpiceSourceInstance& source, TAbstractParseTree* tree,
                                  const std::string& name) {
  const int line = tree->GetLineNumber();
  EngineMessages().AddHostMessage(mkError, "Error: Unknown variable " + name, line);
  throw EFatalError::CreateFmt(line, "Cannot evaluate device equation for %s", devkit::NameOf(&source));
}

// These are the two forms with memory: they need an input history and an impulse response in a
// transient.
bool IsFrequencyForm(int32_t form) { return form == psLaplace || form == psFreq; }
}  // namespace

TPSpiceSourceRows MakePSpiceSourceRows(const TPSpiceSourceIds& ids) {
  const char* const freqKeyword = "freq key word source description";
  return {{
      {"gain", ids.Gain, ptReal | ptAsk | ptSet | ptUninteresting, "Voltage gain"},
      {"sens_gain", ids.SensGain, ptFlag | ptSet, "flag to request sensitivity WRT gain"},
      {"pos_node", ids.PosNode, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
      {"neg_node", ids.NegNode, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
      {"ic", ids.Ic, ptReal | ptSet, "Initial condition of controlling source"},
      {"i", ids.Current, ptReal | ptAsk, "Output current"},
      {"v", ids.Voltage, ptReal | ptAsk, "Output voltage"},
      {"p", ids.Power, ptReal | ptAsk, "Power"},
      CONTROLLED_SOURCE_SENSITIVITY_ROWS,
      {"value", ids.Value, ptReal | ptSet | ptVector, "value source description"},
      {"table", ids.Table, ptReal | ptSet | ptVector, "table source description"},
      {"laplace", ids.Laplace, ptReal | ptSet | ptVector, "laplace source description"},
      {"freq", ids.Freq, ptReal | ptSet | ptVector, "freq source description"},
      {"chebyshev", ids.Chebyshev, ptReal | ptSet | ptVector, "chebyshev source description"},
      {"delay", ids.Delay, ptReal | ptSet, "delay"},
      {"freq_MagIsDb", ids.MagIsDb, ptReal | ptSet | ptVector, freqKeyword},
      {"freq_PhaseIsDeg", ids.PhaseIsDeg, ptReal | ptSet | ptVector, freqKeyword},
      {"freq_CmplxIsRect", ids.CmplxIsRect, ptReal | ptSet | ptVector, freqKeyword},
  }};
}

// --- instances

void TPSpiceSourceInstance::TableAt(double x, double& y, double& slope) const {
  y = slope = 0.0;
  if (Table.empty()) return;
  // Outside the table the output holds the end value and the slope stays 0, so x has no further
  // effect there.
  if (x <= Table.front().x) {
    y = Table.front().y;
    return;
  }
  if (x >= Table.back().x) {
    y = Table.back().y;
    return;
  }
  // The pairs are sorted by x, and the first segment holding x answers. At a jump such as (1, 1),
  // (1, 5) an x of exactly 1 ends the segment before it and so takes 1, the pair entered first.
  for (std::size_t i = 0; i + 1 < Table.size(); ++i) {
    const TTablePair &lo = Table[i], &hi = Table[i + 1];
    if (x < lo.x || x > hi.x) continue;
    if (hi.x == lo.x) {
      y = lo.y;
      return;
    }
    // Between (0, 0) and (2, 10), x = 0.5 gives a slope of 5 and y = 2.5.
    slope = (hi.y - lo.y) / (hi.x - lo.x);
    y = lo.y + slope * (x - lo.x);
    return;
  }
}

int32_t TPSpiceSourceInstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (!value) return rcBadParameter;
  // Both ids fill the same expression, but "gain" leaves Form as it is while "value" selects the
  // value form. Among the keywords that set Form, the last one given wins.
  if (id == Ids.Gain || id == Ids.Value) {
    Value = value->Clone();
    ValueGiven = 255;
    if (id == Ids.Value) Form = psValue;
  } else if (id == Ids.Table) {
    // A negative count is taken as 0 and leaves an empty table, for which TableAt answers 0.
    Table.assign(static_cast<std::size_t>(std::max(value->Count(), 0)), TTablePair{});
    for (int i = 0; i < value->Count(); ++i) value->GetPairItem(i, Table[static_cast<std::size_t>(i)]);
    // A stable sort keeps pairs of equal x in the order they were entered, which decides the value
    // at a jump.
    std::stable_sort(Table.begin(), Table.end(), [](const TTablePair& a, const TTablePair& b) { return a.x < b.x; });
    TableGiven = 255;
    Form = psTable;
  } else if (id == Ids.Freq) {
    FreqRows.assign(static_cast<std::size_t>(std::max(value->Count(), 0)), TFreqTriple{});
    for (int i = 0; i < value->Count(); ++i) value->GetTripleItem(i, FreqRows[static_cast<std::size_t>(i)]);
    // DcGain relies on this order, taking the front row as the one of lowest frequency.
    std::stable_sort(FreqRows.begin(), FreqRows.end(),
                     [](const TFreqTriple& a, const TFreqTriple& b) { return a.freq < b.freq; });
    FreqGiven = 255;
    Form = psFreq;
  } else if (id == Ids.Laplace) {
    Transfer = value->Clone();
    LaplaceGiven = 255;
    Form = psLaplace;
  } else if (id == Ids.Chebyshev) {
    Form = psChebyshev;
  } else if (id == Ids.Delay) {
    Delay = value->Clone();
    DelayGiven = 255;
  } else if (id == Ids.Ic) {
    Ic = value->Clone();
  } else if (id == Ids.SensGain) {
    SenParamNumber = value->GetKind() == vkReal ? static_cast<int32_t>(value->AsReal()) : value->AsInteger();
  } else if (id == Ids.MagIsDb) {
    MagIsDb = FlagByte(value);
  } else if (id == Ids.PhaseIsDeg) {
    PhaseIsDeg = FlagByte(value);
  } else if (id == Ids.CmplxIsRect) {
    CmplxIsRect = FlagByte(value);
  } else {
    return rcBadParameter;
  }
  // The rows and the three flags that say how to read them may arrive in any order, so the table
  // is assigned again after each accepted parameter.
  Freq.Assign(FreqRows, FreqFlags());
  return rcOk;
}

int32_t TPSpiceSourceInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                        int32_t) {
  const double* v = circuit ? circuit->GetRhsOld() : nullptr;
  // A value never set has nothing to answer.
  auto clone = [&](const std::unique_ptr<TAbstractValue>& held) {
    if (!held) return rcBadParameter;
    value = held->Clone();
    return rcOk;
  };
  if (id == Ids.PosNode || id == Ids.NegNode) {
    value = std::make_unique<TIntegerValue>(id == Ids.PosNode ? Node1 : Node2);
    return rcOk;
  }
  if (id == Ids.Gain || id == Ids.Value) return clone(Value);
  if (id == Ids.Laplace) return clone(Transfer);
  if (id == Ids.Delay) return clone(Delay);
  if (id == Ids.Ic) return clone(Ic);
  if (id == Ids.Table) {
    // The given flag is tested rather than the size, so a table set without pairs still answers,
    // as an empty vector.
    if (!TableGiven) return rcBadParameter;
    auto table = std::make_unique<TTableDataVectorValue>();
    for (const TTablePair& pair : Table) table->AppendPairRecord(pair);
    value = std::move(table);
    return rcOk;
  }
  if (id == Ids.Freq) {
    if (!FreqGiven) return rcBadParameter;
    auto freq = std::make_unique<TFreqTableDataVectorValue>();
    for (const TFreqTriple& row : FreqRows) freq->AppendTripleRecord(row);
    value = std::move(freq);
    return rcOk;
  }
  // A voltage source does not answer this id here and goes on to the checks below.
  if (id == Ids.SensGain && !Ids.VoltageSource) {
    value = std::make_unique<TIntegerValue>(SenParamNumber);
    return rcOk;
  }
  if (id == Ids.Voltage) {
    value = devkit::RealValue(devkit::Difference(v, Node1, Node2));
    return rcOk;
  }
  if (id == Ids.Current || id == Ids.Power) {
    // LastOutput and the branch value are real numbers, not phasors, so an AC job gets an error
    // naming the quantity asked for.
    if (devkit::InJob(circuit, jtAC)) {
      SetPendingError(Ids.AskRoutine, "Current and power not available for ac analysis");
      return id == Ids.Current ? rcCurrentNotInAC : rcPowerNotInAC;
    }
    // The G source keeps its last output, the current from V+ to V-.
    const double current = Ids.VoltageSource ? devkit::At(v, Branch) : LastOutput;
    // Power is voltage times the current from V+ through the source, with no change of sign: 5 V
    // and -1 A answer -5, a source that delivers.
    value = devkit::RealValue(id == Ids.Current ? current : devkit::Difference(v, Node1, Node2) * current);
    return rcOk;
  }
  if (devkit::IsSensitivityRow(id)) return devkit::AskSensitivity(circuit);
  return rcBadParameter;
}

// --- descriptors

TPSpiceSourceInfo::TPSpiceSourceInfo(const char* name, const char* description,
                                     const TParameterDescriptor (&rows)[23]) {
  static const char* const kTerminalNames[] = {"V+", "V-"};
  Name = name;
  Description = description;
  SetTerminals(kTerminalNames);
  SetInstanceParams(rows);
  Flags = dfStandardDevice;
}

int32_t TPSpiceSourceInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                                 TAbstractCircuit* circuit) {
  return ForEachSource(models, [&](TPSpiceSourceInstance& s) -> int32_t {
    const int32_t pos = s.GetNode1(), neg = s.GetNode2();
    if (s.IsVoltageSource()) {
      // FindBranch may have made the branch already, and a repeated setup finds it here; either
      // way the number is kept.
      if (s.Branch == 0) {
        TNode* node = nullptr;
        int32_t code = MakeCurrentNode(circuit, node, s.GetName(), "branch");
        // A node that already exists under this name counts as the branch; other codes end the
        // setup.
        if (code != rcOk && !(code == rcAlreadyExists && node)) return code;
        s.Branch = node->Number;
      }
      if (!s.Output.Fetch(matrix, pos, neg, s.Branch)) return rcOutOfMemory;
    }
    TAbstractParseTree* tree = s.ValueTree();
    // The input expression is needed by each form, the frequency ones included, as it supplies x.
    if (!tree) {
      devkit::ReportSetupError(s.GetLineNumber(),
                               std::string("Cannot find expression for ") + devkit::NameOf(&s) + ".");
      return rcNotFound;
    }
    TAbstractValueList* variables = tree->Variables();
    const int count = CountOf(variables);
    // One column per variable. EvaluateInput compares this size with the variable count to tell
    // whether the source was set up.
    s.Columns.assign(static_cast<std::size_t>(count), 0);
    // Elements is filled by push_back, so a second setup would double it without this.
    s.Elements.clear();
    s.SmallSignal.assign(static_cast<std::size_t>(count), 0.0);
    // Every form reads the columns: the table's slope and the transfer
    // function's gain are stamped through them too.
    for (int i = 0; i < count; ++i) {
      TAbstractValue* variable = variables->Get(i);
      int32_t column = 0;
      if (variable->GetKind() == vkNode) {
        // A variable without a node reads column 0, which is ground.
        column = variable->AsNode() ? variable->AsNode()->Number : 0;
      } else if (variable->GetKind() == vkUid) {
        // A variable that names another source stands for the current through it, so the column is
        // that source's branch.
        if (int32_t code =
                FindControllingBranch(circuit, s.GetName(), variable->AsUid(), s.GetLineNumber(), s.ControllingBranch))
          return code;
        column = s.ControllingBranch;
      } else if (variable->GetKind() == vkString) {
        // A named variable is no unknown of the circuit and gets no elements. Load and AcLoad skip
        // the same kind, which keeps their running index in step with Elements.
        continue;
      } else {
        return rcBadParameter;
      }
      s.Columns[static_cast<std::size_t>(i)] = column;
      // The order matters to the loads: one element per variable for a voltage source, and two, V+
      // row then V- row, for a current source. Two node variables and one named variable on a
      // current source give four elements.
      for (int32_t row : s.IsVoltageSource() ? std::vector<int32_t>{s.Branch} : std::vector<int32_t>{pos, neg}) {
        TMatrixElement* element = matrix->GetElement(row, column);
        if (!element) return rcOutOfMemory;
        s.Elements.push_back(element);
      }
    }
    return rcOk;
  });
}

// Leaves its results in X, Values and Derivatives, which the next instance overwrites, so a caller
// has to use or copy them before moving on. False means the source was not set up or the
// expression could not be evaluated.
bool TPSpiceSourceInfo::EvaluateInput(TPSpiceSourceInstance& s, TAbstractCircuit* circuit) {
  TAbstractParseTree* tree = s.ValueTree();
  TAbstractValueList* variables = VariablesOf(tree);
  const int count = CountOf(variables);
  if (!tree || s.Columns.size() != static_cast<std::size_t>(count)) return false;  // not set up
  // The buffers grow to the largest expression met and do not shrink, so entries from count on may
  // be left from another source.
  if (Values.size() < static_cast<std::size_t>(count)) {
    Values.resize(static_cast<std::size_t>(count));
    Derivatives.resize(static_cast<std::size_t>(count));
  }
  const double* rhsOld = circuit->GetRhsOld();
  for (int i = 0; i < count; ++i) {
    TAbstractValue* v = variables->Get(i);
    double& out = Values[static_cast<std::size_t>(i)];
    if (v->GetKind() != vkString) {
      // Nodes and branch currents are read from the previous solution, the point about which Load
      // linearises.
      out = devkit::At(rhsOld, s.Columns[static_cast<std::size_t>(i)]);
      continue;
    }
    // The tag holds the variable found by an earlier lookup, which saves the search by name on
    // later iterations while still reading the current value.
    if (auto* cached = static_cast<TAbstractVariable*>(v->GetTag())) {
      out = cached->GetReal();
      continue;
    }
    std::string name;
    v->AsString(name);
    bool found = false;
    TAbstractVariable* variable = nullptr;
    out = circuit->GetVariable(name.c_str(), found, variable);
    if (!found) UnknownVariable(s, tree, name);
    // A name that yields a value but no variable object is left untagged and is looked up again
    // next time.
    if (variable) v->SetTag(variable);
  }
  return tree->EvalWithDerivatives(X, Values.data(), Derivatives.data(), circuit->GetGmin()) == 0;
}

bool TPSpiceSourceInfo::TransferAt(TPSpiceSourceInstance& s, TAbstractCircuit* circuit, const TComplex& sValue,
                                   TComplex& h) {
  TAbstractParseTree* tree = s.TransferTree();
  if (!tree) return false;
  TAbstractValueList* variables = tree->Variables();
  const std::size_t count = static_cast<std::size_t>(CountOf(variables));
  if (ComplexValues.size() < count) {
    ComplexValues.resize(count);
    ComplexDerivatives.resize(count);
  }
  const double* rhsOld = circuit->GetRhsOld();
  for (std::size_t i = 0; i < count; ++i) {
    TAbstractValue* v = variables->Get(static_cast<int>(i));
    TComplex& out = ComplexValues[i];
    // Cleared first, because nodes and branches set just the real part and the buffer may hold
    // another source's values.
    out = TComplex{};
    if (v->GetKind() == vkNode) {
      out.Real = devkit::At(rhsOld, v->AsNode() ? v->AsNode()->Number : 0);
    } else if (v->GetKind() == vkUid) {
      out.Real = devkit::At(rhsOld, circuit->FindBranch(v->AsUid()));
    } else if (v->GetKind() == vkString) {
      std::string name;
      v->AsString(name);
      // The name "s", in either case, is the complex frequency itself and hides a circuit variable
      // of that name.
      if (CiEqual(name, "s")) {
        out = sValue;
        continue;
      }
      bool found = false;
      circuit->GetComplexVariableValue(name.c_str(), found, out);
      if (!found) UnknownVariable(s, tree, name);
    }
  }
  // The derivatives are computed because the call delivers them; only h is passed on.
  return tree->EvalWithDerivativesComplex(h, ComplexValues.data(), ComplexDerivatives.data(), circuit->GetGmin()) == 0;
}

double TPSpiceSourceInfo::DcGain(TPSpiceSourceInstance& s, TAbstractCircuit* circuit) {
  if (s.Form == psFreq)
    return s.FreqRows.empty() ? 0.0
                              : FreqDcGain(s.FreqRows.front(), {s.MagIsDb != 0, s.PhaseIsDeg != 0, s.CmplxIsRect != 0});
  TComplex h;
  // H is taken at s = 0 and its real part kept. NaN marks an expression that failed, which Output
  // turns into false.
  return TransferAt(s, circuit, TComplex{}, h) ? h.Real : std::nan("");
}

bool TPSpiceSourceInfo::Output(TPSpiceSourceInstance& s, TAbstractCircuit* circuit, double& g, double& slope) {
  switch (s.Form) {
    case psValue:
      // The expression is the output itself, so its derivatives need no further factor.
      g = X;
      slope = 1.0;
      return true;
    case psTable: s.TableAt(X, g, slope); return true;
    case psLaplace:
    case psFreq: {
      const double gain = DcGain(s, circuit);
      if (std::isnan(gain)) return false;
      // All three must hold: a transient mode, at least one accepted point, and a response built
      // by Accept. The first transient solution comes before the first Accept and so takes the
      // other path.
      if ((circuit->GetMode() & MODETRAN) && !s.History.Empty() && s.Impulse.Built()) {
        double a = 0.0, b = 0.0;
        s.History.OutputAt(s.Impulse, gain, circuit->GetTime(), a, b);
        // The convolution comes back as a + b·x, where b is the weight of the present input and so
        // the slope for the iteration. With a = 0.2, b = 0.5 and x = 2 the output is 1.2.
        g = a + b * X;
        slope = b;
      } else {
        // DC, the operating points and a transient not yet begun: H(0)·x.
        g = gain * X;
        slope = gain;
      }
      return true;
    }
    default: return false;
  }
}

int32_t TPSpiceSourceInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const bool smallSignal = (circuit->GetMode() & MODEINITSMSIG) != 0;
  return ForEachSource(models, [&](TPSpiceSourceInstance& s) -> int32_t {
    // The branch stamps of a voltage source go in ahead of the form test, so its row is present
    // for each form.
    if (s.IsVoltageSource()) s.Output.Load();
    if (s.Form == psChebyshev) return rcOk;
    double g = 0.0, slope = 0.0;
    if (!EvaluateInput(s, circuit) || !Output(s, circuit, g, slope)) return rcBadParameter;
    TAbstractValueList* variables = s.ValueTree()->Variables();
    const int count = CountOf(variables);
    // AcLoad runs after the shared buffer has moved on to other sources, so the derivatives at the
    // operating point are copied into the instance. Just count entries are valid.
    if (smallSignal) {
      std::copy(Derivatives.begin(), Derivatives.begin() + count, s.SmallSignal.begin());
      s.SmallSignalSlope = slope;
    }
    // The constant part of g(x0) + g'·Σ d_i·(v_i − v_i0); named variables
    // are constants.
    double constant = g;
    // Counts elements rather than variables, as named variables have none.
    std::size_t k = 0;
    for (int i = 0; i < count; ++i) {
      if (variables->Get(i)->GetKind() == vkString) continue;
      const double c = slope * Derivatives[static_cast<std::size_t>(i)];
      // For the value form with expression v² at v = 3, g is 9 and c is 6, so constant becomes 9 -
      // 18 = -9 and the source is stamped as 6v - 9, which gives 9 again at v = 3.
      constant -= c * Values[static_cast<std::size_t>(i)];
      if (s.IsVoltageSource()) {
        // In the branch row the controlled terms stand on the left beside v(V+) - v(V-), hence the
        // minus.
        s.Elements[k++]->Real -= c;
      } else {
        // The current leaves the V+ node and enters the V- node, so the two rows get opposite
        // signs, in the order Setup stored them.
        s.Elements[k++]->Real += c;
        s.Elements[k++]->Real -= c;
      }
    }
    double* rhs = circuit->GetRhs();
    if (s.IsVoltageSource()) rhs[s.Branch] += constant;
    else LoadCurrentSource(rhs, s.GetNode1(), s.GetNode2(), constant);
    // Kept for AskParam, since a current source has no branch to read its current from.
    s.LastOutput = g;
    return rcOk;
  });
}

int32_t TPSpiceSourceInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachSource(models, [&](TPSpiceSourceInstance& s) -> int32_t {
    if (s.IsVoltageSource()) s.Output.Load();
    if (s.Form == psChebyshev || !s.ValueTree()) return rcOk;
    // The small-signal gain from x to the output at this frequency.
    TComplex h{s.SmallSignalSlope, 0.0};
    // The table form keeps the saved slope; the value form has unit gain, as its derivatives hold
    // the whole effect.
    if (s.Form == psValue) h = TComplex{1.0, 0.0};
    // The transfer function is evaluated on the imaginary axis, at s = j·omega.
    if (s.Form == psLaplace && !TransferAt(s, circuit, TComplex{0.0, circuit->GetOmega()}, h)) return rcBadParameter;
    // The frequency table is read in hertz, so an omega of about 6283.19 asks for 1000.
    if (s.Form == psFreq) h = s.Freq.At(circuit->GetOmega() / kTwoPi);
    TAbstractValueList* variables = s.ValueTree()->Variables();
    std::size_t k = 0;
    for (int i = 0; i < CountOf(variables); ++i) {
      if (variables->Get(i)->GetKind() == vkString) continue;
      // Saved by the last small-signal Load, which must therefore come before this. Multiplying by
      // h gives the complex gain from this variable to the output.
      const double d = s.SmallSignal[static_cast<std::size_t>(i)];
      const double re = h.Real * d, im = h.Imag * d;
      const double sign = s.IsVoltageSource() ? -1.0 : 1.0;
      s.Elements[k]->Real += sign * re;
      s.Elements[k++]->Imag += sign * im;
      if (!s.IsVoltageSource()) {
        s.Elements[k]->Real -= re;
        s.Elements[k++]->Imag -= im;
      }
    }
    return rcOk;
  });
}

int32_t TPSpiceSourceInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex&) {
  return Load(models, circuit);
}

void TPSpiceSourceInfo::BuildImpulse(TPSpiceSourceInstance& s, TAbstractCircuit* circuit) {
  if (s.Form == psFreq) {
    // The span is twice the highest frequency of the table.
    double span = 2.0 * s.Freq.LastFrequency();
    // A table of one row at DC is flat: any span holds it.
    if (!(span > 0.0)) span = 10.0 / (circuit->GetFinalTime() * circuit->GetRelTol());
    s.Impulse.Build([&](double f) { return s.Freq.At(f); }, span);
    return;
  }
  auto response = [&](double f) {
    TComplex h;
    // A frequency at which the expression fails counts as zero response, so the build goes on.
    if (!TransferAt(s, circuit, TComplex{0.0, kTwoPi * f}, h)) h = TComplex{};
    return h;
  };
  TSpanLimits limits{circuit->GetFinalTime(), circuit->GetStep(), circuit->GetMaxStep(), circuit->GetRelTol(),
                     circuit->MaxSourceFrequency()};
  // The magnitude alone decides the span; the complex response is then sampled over it.
  const double span = LaplaceSpan([&](double f) { return ComplexAbs(response(f)); }, limits);
  s.Impulse.Build(response, span);
}

int32_t TPSpiceSourceInfo::Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachSource(models, [&](TPSpiceSourceInstance& s) -> int32_t {
    // The other forms depend on the present input alone and have nothing to record.
    if (!IsFrequencyForm(s.Form)) return rcOk;
    // X has to be computed again for this source, as the buffer may still hold the input of
    // another one.
    if (!EvaluateInput(s, circuit)) return rcBadParameter;
    // The first point of a transient analysis (its time no later than the
    // history's last) starts a new history and a new response.
    if (s.History.Accept(circuit->GetTime(), X)) BuildImpulse(s, circuit);
    return rcOk;
  });
}

int32_t TPSpiceBranchSourceInfo::FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                                            const char* name) {
  int32_t branch = 0;
  int32_t code = ForEachSource(models, [&](TPSpiceSourceInstance& s) -> int32_t {
    if (s.GetName() != name) return rcOk;  // names are interned
    // Another device may ask before this source is set up; Setup later sees the nonzero number and
    // keeps it.
    if (s.Branch == 0) {
      TNode* node = nullptr;
      int32_t made = MakeCurrentNode(circuit, node, s.GetName(), "branch");
      if (made != rcOk && !(made == rcAlreadyExists && node)) return made;
      s.Branch = node->Number;
    }
    branch = s.Branch;
    // A negative result stops the walk without being an error code, and the test below then lets
    // the branch number through. When no name matches, the answer is 0.
    return -1;  // found: the walk ends
  });
  return code > 0 ? code : branch;
}
