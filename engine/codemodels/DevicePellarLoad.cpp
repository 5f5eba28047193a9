// The code-model framework's whole-type routines: setup, load (also AC),
// truncation, convergence test, and the numerical partial derivatives.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CMevt.h"
#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "DevicePellar.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractSimulation.h"
#include "TAbstractSimulator.h"
#include "TCodeModelRunInfo.h"
#include "TConvergenceAidData.h"
#include "runtime/NumberFormat.h"

namespace {
using devkit::ForEachInstance;

// An H port counts as a voltage output whatever the direction of its connection, because it needs
// a branch of its own in either case: its input is the current through that branch.
bool IsVoltageOutput(const TCodeModelConnection& c, int32_t t) {
  return (c.isOutput && (t == cmPortV || t == cmPortVd)) || t == cmPortH || t == cmPortHd;
}
// G ports likewise count in either direction; their input is the voltage across the same two nodes
// their current flows between.
bool IsCurrentOutput(const TCodeModelConnection& c, int32_t t) {
  return (c.isOutput && (t == cmPortI || t == cmPortId)) || t == cmPortG || t == cmPortGd;
}
bool ReadsVoltage(int32_t t) { return t == cmPortV || t == cmPortVd || t == cmPortG || t == cmPortGd; }

// The ports of a connection that take part in the analog load.
template <class F>
void ForEachAnalogPort(TCodeModelConnection& c, F f) {
  if (c.isNull) return;
  for (TCodeModelPort& port : c.port)
    if (!port.isNull && !IsEventPortType(port.type)) f(port);
}

void AddComplex(TMatrixElement* e, const TCodeModelComplex& g, double sign) {
  // Elements that setup did not request stay null and are passed over.
  if (!e) return;
  e->Real += sign * g.real;
  e->Imag += sign * g.imag;
}
void Add(TMatrixElement* e, double value) {
  if (e) e->Real += value;
}

void ReportConvergenceProblem(TAbstractCircuit* circuit, TAbstractDeviceInstance* instance, const char* message) {
  const TConvergenceAidData* aid = circuit->GetEnhancementData();
  if (aid && aid->ReportFlag && ControlHooks().ReportConvProblem)
    ControlHooks().ReportConvProblem(3, devkit::NameOf(instance), message);
}

// The pointers lead straight into the instance's vectors, so they hold only until one of these is
// resized. Load uses one call record for all instances, which is why this runs again before each
// instance's evaluation.
void FillCall(TPellarDeviceInstance* instance, TCodeModelPrivate& call) {
  call.numConn = static_cast<int32_t>(instance->GetConnections().size());
  call.conn = instance->GetConnections().data();
  call.numParam = static_cast<int32_t>(instance->GetParams().size());
  call.param = instance->GetParams().data();
  call.numInstVar = static_cast<int32_t>(instance->GetInstVars().size());
  call.instVar = instance->GetInstVars().data();
}

// Gives each parameter no card has set the default of its row. isNull stays set, so a later setup
// works the size out again and the limit check skips the defaults.
int32_t SetupDefaults(TPellarDeviceModel* model, const TCodeModelDescriptor& descriptor) {
  std::vector<TCodeModelParam>& params = model->GetParams();
  for (std::size_t i = 0; i < params.size() && i < descriptor.Params.size(); ++i) {
    TCodeModelParam& p = params[i];
    if (!p.isNull) continue;
    const TCmParameterInfo& row = descriptor.Params[i];
    int32_t size = 1;
    if (row.IsArray) {
      size = 0;
      // An array default is as long as the largest referenced connection among all instances of
      // the model, since they share one parameter set: connections of 2 and 4 ports give 4 equal
      // elements. Without a valid reference the array is empty.
      for (const auto& instance : *model->GetInstances()) {
        auto& conns = static_cast<TPellarDeviceInstance*>(instance.get())->GetConnections();
        if (row.ConnectionReference >= 0 && row.ConnectionReference < static_cast<int32_t>(conns.size()))
          size = std::max(size, conns[static_cast<std::size_t>(row.ConnectionReference)].size);
      }
    }
    p.size = size;
    p.element.assign(static_cast<std::size_t>(size), TCodeModelValue());
    for (TCodeModelValue& e : p.element) switch (row.DataType) {
        case cmBoolean: e.bvalue = row.DefaultValue.bvalue; break;
        case cmInteger: e.ivalue = row.DefaultValue.ivalue; break;
        case cmReal: e.rvalue = row.DefaultValue.rvalue; break;
        case cmComplex: e.cvalue = row.DefaultValue.cvalue; break;
        // Points at the row's own text without a copy; OwnsStrings is not set, which keeps
        // FreeStrings away from it.
        case cmString: e.svalue = const_cast<char*>(row.DefaultValue.svalue); break;
        default: return rcBadParameter;
      }
  }
  return rcOk;
}

// A value the card gave outside the limits of its parameter's row would run
// the model on a value it is not written for (a divide factor of 0): the
// setup refuses it, naming the instance, the parameter and the limits.
int32_t CheckParameterLimits(TPellarDeviceInstance* instance, const TCodeModelDescriptor& descriptor) {
  const std::vector<TCodeModelParam>& params = instance->GetParams();
  for (std::size_t i = 0; i < params.size() && i < descriptor.Params.size(); ++i) {
    const TCmParameterInfo& row = descriptor.Params[i];
    const TCodeModelParam& p = params[i];
    const bool integer = row.DataType == cmInteger;
    // Only given integer and real parameters with at least one limit are checked. The limits
    // themselves are allowed values, as the comparisons below are strict.
    if (p.isNull || (!integer && row.DataType != cmReal) || (!row.HasLowerLimit && !row.HasUpperLimit)) continue;
    auto number = [&](const TCodeModelParseValue& v) {
      return integer ? std::to_string(v.ivalue) : FormatGeneral(v.rvalue, 6);
    };
    for (std::size_t k = 0; k < p.element.size(); ++k) {
      const TCodeModelValue& e = p.element[k];
      const double value = integer ? e.ivalue : e.rvalue;
      const double lower = integer ? row.LowerLimit.ivalue : row.LowerLimit.rvalue;
      const double upper = integer ? row.UpperLimit.ivalue : row.UpperLimit.rvalue;
      const bool below = row.HasLowerLimit && value < lower, above = row.HasUpperLimit && value > upper;
      // NaN compares false with both limits and would pass as in range, so it is caught by a test
      // of its own.
      if (!below && !above && !std::isnan(value)) continue;
      std::string limits;
      if (row.HasLowerLimit && row.HasUpperLimit)
        limits = "outside its limits " + number(row.LowerLimit) + " to " + number(row.UpperLimit);
      else if (row.HasLowerLimit) limits = "below its lower limit " + number(row.LowerLimit);
      else limits = "above its upper limit " + number(row.UpperLimit);
      const std::string element = row.IsArray ? "[" + std::to_string(k) + "]" : "";
      const std::string given = integer ? std::to_string(e.ivalue) : FormatGeneral(e.rvalue, 6);
      devkit::ReportSetupError(instance->GetLineNumber(), std::string(devkit::NameOf(instance)) + ": parameter " +
                                                              row.Name + element + " = " + given + " is " + limits);
      // The first bad element ends the check, so one setup reports at most one value per instance.
      return rcBadValue;
    }
  }
  return rcOk;
}

// Works in two passes. The first gives ports their branch numbers, the second requests the
// elements that couple outputs to inputs. They cannot be merged, because an output may depend on a
// port of a later connection whose branch number would not exist yet.
int32_t SetupBranches(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit, TPellarDeviceInstance* instance) {
  auto& conns = instance->GetConnections();
  auto get = [&](TMatrixElement*& e, int32_t row, int32_t col) {
    e = matrix->GetElement(row, col);
    return e != nullptr;
  };
  for (std::size_t c = 0; c < conns.size(); ++c) {
    TCodeModelConnection& connection = conns[c];
    if (connection.isNull) continue;
    for (std::size_t p = 0; p < connection.port.size(); ++p) {
      TCodeModelPort& port = connection.port[p];
      if (port.isNull || IsEventPortType(port.type)) continue;
      TCodeModelSmpData& smp = port.smp;
      const int32_t t = port.type;
      char suffix[48];
      TNode* node = nullptr;
      if (IsVoltageOutput(connection, t)) {
        // The suffix carries the zero-based connection and port, so the second port of the first
        // connection gets branch_0_1 and names stay distinct within an instance.
        std::snprintf(suffix, sizeof suffix, "branch_%d_%d", static_cast<int>(c), static_cast<int>(p));
        int32_t code = MakeCurrentNode(circuit, node, devkit::NameOf(instance), suffix);
        // An existing node of that name is used again instead of being treated as an error.
        if (code != rcOk && code != rcAlreadyExists) return code;
        // The branch that drives the voltage also serves as the sensing branch, so a port that is
        // read as a current, such as H, needs no second one.
        smp.branch = smp.ibranch = node->Number;
        if (!get(smp.posBranch, smp.posNode, smp.branch) || !get(smp.negBranch, smp.negNode, smp.branch) ||
            !get(smp.branchPos, smp.branch, smp.posNode) || !get(smp.branchNeg, smp.branch, smp.negNode))
          return rcOutOfMemory;
      }
      if (connection.isInput && (t == cmPortI || t == cmPortId)) {
        // A current input is measured by an extra branch in series between the port's nodes;
        // LoadInstance stamps it as a source of zero volts, which does not disturb the circuit.
        std::snprintf(suffix, sizeof suffix, "ibranch_%d_%d", static_cast<int>(c), static_cast<int>(p));
        int32_t code = MakeCurrentNode(circuit, node, devkit::NameOf(instance), suffix);
        if (code != rcOk && code != rcAlreadyExists) return code;
        smp.ibranch = node->Number;
        if (!get(smp.posIbranch, smp.posNode, smp.ibranch) || !get(smp.negIbranch, smp.negNode, smp.ibranch) ||
            !get(smp.ibranchPos, smp.ibranch, smp.posNode) || !get(smp.ibranchNeg, smp.ibranch, smp.negNode))
          return rcOutOfMemory;
      }
      if (connection.isInput && t == cmPortVnam) {
        // This port adds no branch: it reads the current of a source elsewhere in the circuit, and
        // 0 from the lookup means that no such branch was found.
        smp.ibranch = circuit->FindBranch(port.vsourceStr.c_str());
        if (smp.ibranch == 0) {
          devkit::ReportSetupError(instance->GetLineNumber(), std::string(devkit::NameOf(instance)) +
                                                                  ": unknown controlling source " + port.vsourceStr);
          return rcBadParameter;
        }
      }
    }
  }
  // The coupling of every analog output port to every analog input port.
  for (TCodeModelConnection& out : conns) {
    if (out.isNull || !out.isOutput) continue;
    for (TCodeModelPort& o : out.port) {
      if (o.isNull || IsEventPortType(o.type)) continue;
      for (std::size_t ic = 0; ic < conns.size(); ++ic) {
        TCodeModelConnection& in = conns[ic];
        if (in.isNull || !in.isInput) continue;
        for (std::size_t ip = 0; ip < in.port.size(); ++ip) {
          const TCodeModelPort& i = in.port[ip];
          if (i.isNull) continue;
          // The row was sized by Setup from the input connection's size, so that size and the
          // length of its port vector must agree.
          TCodeModelInputElements& e = o.smp.input[ic][ip];
          bool ok = true;
          // The kinds differ in where input and output sit in the matrix. Voltage outputs use the
          // output's branch row and current outputs its two node rows; voltage inputs use two node
          // columns and current inputs one branch column. That makes 2, 4, 1 and 2 elements for
          // kinds 0 to 3.
          switch (ControlledSourceKind(i.type, o.type)) {
            case 0: ok = get(e.e1, o.smp.branch, i.smp.posNode) && get(e.e2, o.smp.branch, i.smp.negNode); break;
            case 1:
              ok = get(e.e1, o.smp.posNode, i.smp.posNode) && get(e.e2, o.smp.posNode, i.smp.negNode) &&
                   get(e.e3, o.smp.negNode, i.smp.posNode) && get(e.e4, o.smp.negNode, i.smp.negNode);
              break;
            case 2: ok = get(e.e1, o.smp.branch, i.smp.ibranch); break;
            case 3: ok = get(e.e1, o.smp.posNode, i.smp.ibranch) && get(e.e2, o.smp.negNode, i.smp.ibranch); break;
            default: break;
          }
          if (!ok) return rcOutOfMemory;
        }
      }
    }
  }
  return rcOk;
}

// One analog input from the previous solution, limited by the code-model
// convergence aid.
double ReadInput(TAbstractCircuit* circuit, TPellarDeviceInstance* instance, const TCodeModelPort& port) {
  // Voltage-type ports read the difference of their two nodes, the others the current of their
  // sensing branch, which SetupBranches has numbered.
  const double* old = circuit->GetRhsOld();
  double value = ReadsVoltage(port.type) ? devkit::Difference(old, port.smp.posNode, port.smp.negNode)
                                         : devkit::At(old, port.smp.ibranch);
  const TConvergenceAidData* aid = circuit->GetEnhancementData();
  if (!aid || !aid->InputLimitingEnabled) return value;
  const double previous = port.input.rvalue;
  // The allowed change is measured from the value the model last saw, which may itself have been
  // limited. With a relative step of 0.25, an absolute step of 0.1 and a previous value of 2, the
  // limit is 0.5, so a new value of 5 is handed on as 2.5. The absolute step lets an input leave
  // zero.
  const double limit = std::max(aid->RelativeStep * std::fabs(previous), aid->AbsoluteStep);
  const double change = value - previous;
  if (std::fabs(change) <= limit) return value;
  // A limited input does not match the solution it came from, so the iteration is counted as not
  // converged.
  circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
  ReportConvergenceProblem(circuit, instance, "");
  return change > 0 ? previous + limit : previous - limit;
}

// Runs one evaluation in a fixed order: restore states, read inputs, clear outputs, call the
// model, then stamp. The stamps replace each output by its tangent at the present inputs, output +
// P * (x - x0), with the constant part on the right-hand side and P in the matrix.
void LoadInstance(TAbstractCircuit* circuit, TPellarDeviceInstance* instance, TCodeModelPrivate& call) {
  TCodeModelRunInfo& context = CodeModelRunInfo();
  const uint32_t mode = circuit->GetMode();
  const bool ac = call.analysisType == cmAnalysisAC;
  context.Instance = instance;
  context.ErrorMessage.clear();
  // True for the first load after a setup only, since Setup clears the mark and the end of this
  // routine sets it.
  call.init = !instance->initialized;
  context.FirstCall = call.init != 0;
  // When a transient analysis begins, the model's analog states start from the values in state
  // vector 1. The index counts doubles while the length counts bytes.
  if (call.analysisType == cmAnalysisTransient && call.analysisInit) {
    double* s0 = circuit->GetState(0);
    const double* s1 = circuit->GetState(1);
    for (const TCodeModelAnalogState& s : instance->state)
      if (s0 && s1) std::memcpy(s0 + s.index, s1 + s.index, static_cast<std::size_t>(s.bytes));
  }
  auto& conns = instance->GetConnections();
  // AC leaves the inputs as the last non-AC load set them, so the model is evaluated at that
  // operating point.
  if (!ac) {
    for (TCodeModelConnection& c : conns) {
      if (c.isNull || !c.isInput) continue;
      for (TCodeModelPort& port : c.port) {
        if (port.isNull) continue;
        if (IsEventPortType(port.type)) continue;  // the event side copies the total load
        // The start modes bypass ReadInput and its limiting: junction initialisation begins from
        // zero, and the transient start and prediction modes take the value kept in state vector
        // 1.
        if (mode & MODEINITJCT) port.input.rvalue = 0.0;
        else if (mode & (MODEINITTRAN | MODEINITPRED))
          port.input.rvalue = devkit::At(circuit->GetState(1), port.oldInput);
        else port.input.rvalue = ReadInput(circuit, instance, port);
        // Keeps the value actually handed to the model, after limiting, in the slot Setup reserved
        // for this port.
        if (double* s0 = circuit->GetState(0)) s0[port.oldInput] = port.input.rvalue;
      }
    }
  }
  for (TCodeModelConnection& c : conns) {
    if (c.isNull || !c.isOutput) continue;
    ForEachAnalogPort(c, [&](TCodeModelPort& port) {
      // Cleared on each load, so that an output, partial or gain the model leaves unwritten counts
      // as zero and not as the value of an earlier evaluation.
      port.output.rvalue = 0.0;
      for (auto& row : port.partial) std::fill(row.begin(), row.end(), 0.0);
      for (auto& row : port.acGain) std::fill(row.begin(), row.end(), TCodeModelComplex());
    });
  }
  FillCall(instance, call);
  instance->Evaluate(&call);
  // Has to come before MIFauto_partial, which clears call.init and evaluates the model again.
  if (call.init) CommitEventAllocations(instance);
  // AC is left out because its stamps use acGain, which the numerical derivatives do not supply.
  if (!ac && EngineReferences().AutoPartial) MIFauto_partial(instance, &call);

  double* rhs = circuit->GetRhs();
  for (TCodeModelConnection& c : conns)
    ForEachAnalogPort(c, [&](TCodeModelPort& port) {
      TCodeModelSmpData& smp = port.smp;
      // These four entries force equal voltages on both nodes and carry the branch current from
      // one to the other. Nothing goes on the right-hand side, which makes the source zero volts.
      if (c.isInput && (port.type == cmPortI || port.type == cmPortId)) {
        Add(smp.posIbranch, 1.0);
        Add(smp.negIbranch, -1.0);
        Add(smp.ibranchPos, 1.0);
        Add(smp.ibranchNeg, -1.0);
      }
      // The branch row states V(pos) - V(neg) = output. Here only the output value itself is
      // added; the part that depends on the inputs follows in the next loop.
      if (IsVoltageOutput(c, port.type)) {
        Add(smp.posBranch, 1.0);
        Add(smp.negBranch, -1.0);
        Add(smp.branchPos, 1.0);
        Add(smp.branchNeg, -1.0);
        if (!ac && rhs) rhs[smp.branch] += port.output.rvalue;
      } else if (IsCurrentOutput(c, port.type) && !ac && rhs) {
        // A positive output current flows out of the positive node through the device into the
        // negative one, hence the subtraction first.
        rhs[smp.posNode] -= port.output.rvalue;
        rhs[smp.negNode] += port.output.rvalue;
      }
    });
  for (TCodeModelConnection& out : conns) {
    if (out.isNull || !out.isOutput) continue;
    ForEachAnalogPort(out, [&](TCodeModelPort& o) {
      for (std::size_t ic = 0; ic < conns.size(); ++ic) {
        TCodeModelConnection& in = conns[ic];
        if (in.isNull || !in.isInput) continue;
        for (std::size_t ip = 0; ip < in.port.size(); ++ip) {
          const TCodeModelPort& i = in.port[ip];
          if (i.isNull || IsEventPortType(i.type)) continue;
          // x must be the input the model was evaluated with, even when limited; taking the raw
          // solution instead would move the tangent off the point where output and P are valid.
          const double P = o.partial[ic][ip], x = i.input.rvalue;
          const TCodeModelComplex& G = o.acGain[ic][ip];
          const TCodeModelInputElements& e = o.smp.input[ic][ip];
          const int32_t b = o.smp.branch, pos = o.smp.posNode, neg = o.smp.negNode;
          switch (ControlledSourceKind(i.type, o.type)) {
            case 0:
              // For output 4 at x = 2 with P = 4, the right-hand side becomes 4 - 4 * 2 = -4 and
              // the row reads V - 4x = -4, which gives 4 again at x = 2. AC stamps only the gain,
              // as small signals have no constant part.
              if (ac) AddComplex(e.e1, G, -1), AddComplex(e.e2, G, 1);
              else Add(e.e1, -P), Add(e.e2, P), rhs[b] -= P * x;
              break;
            case 1:
              if (ac) AddComplex(e.e1, G, 1), AddComplex(e.e2, G, -1), AddComplex(e.e3, G, -1), AddComplex(e.e4, G, 1);
              else {
                // The same tangent as a current: with output 4, x = 2 and P = 4 the positive
                // node's right-hand side is -4 + 8 = 4, so the current leaving it is 4x - 4. The
                // negative node gets the opposite signs.
                Add(e.e1, P), Add(e.e2, -P), Add(e.e3, -P), Add(e.e4, P);
                rhs[pos] += P * x;
                rhs[neg] -= P * x;
              }
              break;
            case 2:
              if (ac) AddComplex(e.e1, G, -1);
              else Add(e.e1, -P), rhs[b] -= P * x;
              break;
            case 3:
              if (ac) AddComplex(e.e1, G, 1), AddComplex(e.e2, G, -1);
              else {
                Add(e.e1, P), Add(e.e2, -P);
                rhs[pos] += P * x;
                rhs[neg] -= P * x;
              }
              break;
            default: break;
          }
        }
      }
    });
  }
  // Set last, after the model has had its first call and its event allocations are committed.
  instance->initialized = 1;
}
}  // namespace

int32_t TPellarDeviceInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                                 TAbstractCircuit* circuit) {
  // Once the circuit has a right-hand side, setup leaves tables, branch numbers and state indices
  // as they are.
  if (circuit->GetRhs()) return rcOk;
  if (!models) return rcOk;
  if (!HasModelFunction()) {
    // The type's cards were read; its model comes in a later build. The
    // first A card of the type names the refusal.
    return ForEachInstance<TPellarDeviceInstance>(models, [&](TAbstractDeviceModel*, TPellarDeviceInstance* instance) {
      devkit::ReportSetupError(instance->GetLineNumber(), UnavailableDeviceTypeText(Name));
      return rcNotSupported;
    });
  }
  // Defaults are completed for all models before any instance is visited, because array sizes
  // depend on every instance of a model.
  for (const auto& model : *models)
    if (int32_t code = SetupDefaults(static_cast<TPellarDeviceModel*>(model.get()), Descriptor)) return code;
  return ForEachInstance<TPellarDeviceInstance>(models, [&](TAbstractDeviceModel*, TPellarDeviceInstance* instance) {
    instance->state.clear();
    instance->integral.clear();
    instance->conv.clear();
    instance->reported.clear();
    // The cleared tables are made again by the next first call.
    instance->initialized = 0;
    if (int32_t code = CheckParameterLimits(instance, Descriptor)) return code;
    // An instance without an analog part gets no matrix elements or input slots, but its limits
    // have been checked by now.
    if (!instance->analog) return rcOk;
    auto& conns = instance->GetConnections();
    for (TCodeModelConnection& out : conns) {
      if (out.isNull || !out.isOutput) continue;
      for (TCodeModelPort& port : out.port) {
        // All three tables are indexed by input connection, then input port. Connections that are
        // not inputs keep an empty row, so connection numbers can be used directly as indices.
        port.partial.assign(conns.size(), {});
        port.acGain.assign(conns.size(), {});
        port.smp.input.assign(conns.size(), {});
        for (std::size_t c = 0; c < conns.size(); ++c) {
          if (conns[c].isNull || !conns[c].isInput) continue;
          const std::size_t n = static_cast<std::size_t>(conns[c].size);
          port.partial[c].assign(n, 0.0);
          port.acGain[c].assign(n, TCodeModelComplex());
          port.smp.input[c].assign(n, TCodeModelInputElements());
        }
      }
    }
    for (TCodeModelConnection& in : conns) {
      if (in.isNull || !in.isInput) continue;
      // Each port takes one state value, null and event ports included: with stateCount at 10, a
      // connection of two ports gets 10 and 11 and leaves 12.
      for (TCodeModelPort& port : in.port) port.oldInput = stateCount++;
    }
    // Comes after the sizing, since the element pointers are stored in smp.input.
    return SetupBranches(matrix, circuit, instance);
  });
}

int32_t TPellarDeviceInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  TCodeModelRunInfo& context = CodeModelRunInfo();
  const uint32_t mode = circuit->GetMode();
  // The flag is only raised here; in MODEINITFLOAT it keeps whatever value it has.
  if (!(mode & MODEINITFLOAT)) context.AnalysisInit = true;
  TCodeModelPrivate call;
  call.analysisType = context.AnalysisType;
  call.analysisInit = context.AnalysisInit;
  call.frequency = call.analysisType == cmAnalysisAC ? circuit->GetOmega() : 0.0;
  if (call.analysisType == cmAnalysisTransient) {
    call.time = call.t[0] = circuit->GetTime();
    // Rebuilds the past time points from the step history: at time 10 with steps 1 and 2 the list
    // begins 10, 9, 7. Points before the start are held at 0.
    for (int k = 1; k < 8; ++k) call.t[k] = std::max(0.0, call.t[k - 1] - circuit->GetDeltaOld(k - 1));
  }
  call.temperature = circuit->GetTemp() - devkit::kCelsiusOffset;
  context.CallKind = 0;
  context.Circuit = circuit;
  for (const auto& model : *models) {
    auto* own = static_cast<TPellarDeviceModel*>(model.get());
    // Model and instance both have to be marked analog; the instance mark is also the condition
    // under which Setup made the tables LoadInstance uses.
    if (!own || !own->GetAnalog()) continue;
    for (const auto& instance : *own->GetInstances()) {
      auto* cm = static_cast<TPellarDeviceInstance*>(instance.get());
      if (cm && cm->analog) LoadInstance(circuit, cm, call);
    }
  }
  return rcOk;
}

int32_t TPellarDeviceInfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  static const double kGearFactors[] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};
  const int32_t order = circuit->GetOrder(), method = circuit->GetIntegrateMethod();
  const double delta = circuit->GetDelta();
  return ForEachInstance<TPellarDeviceInstance>(models, [&](TAbstractDeviceModel*, TPellarDeviceInstance* instance) {
    for (int32_t b : instance->integral) {
      // The tables keep byte offsets, so offset 16 is value 2 of the state vector.
      const std::size_t at = static_cast<std::size_t>(b) / sizeof(double);
      double s[8];
      for (int k = 0; k < 8; ++k) s[k] = devkit::At(circuit->GetState(k), static_cast<int32_t>(at));
      // Two tolerances, one on the rate of change and one on the size of the stored value, both
      // divided by the present step; the larger one applies.
      const double voltTol = circuit->GetAbsTol() + circuit->GetRelTol() * std::fabs(s[0] - s[1]) / delta;
      const double chargeTol =
          circuit->GetRelTol() * std::max({circuit->GetChgTol(), std::fabs(s[0]), std::fabs(s[1])}) / delta;
      const double tol = std::max(voltTol, chargeTol);
      double diff[9] = {}, dt[8] = {};
      for (int k = 0; k <= order + 1 && k < 8; ++k) diff[k] = s[k];
      for (int k = 0; k <= order && k < 7; ++k) dt[k] = circuit->GetDeltaOld(k);
      // Builds divided differences in place until diff[0] holds the one of order + 1, while dt
      // widens to the span each pass covers. At order 1 with values 9, 4, 1 and steps of 1, the
      // first pass gives 5 and 3, the second (5 - 3) / 2 = 1.
      for (int j = order; j >= 0; --j) {
        for (int i = 0; i <= j; ++i) diff[i] = (diff[i] - diff[i + 1]) / dt[i];
        if (j > 0)
          for (int i = 0; i < j; ++i) dt[i] = circuit->GetDeltaOld(i) + dt[i + 1];
      }
      double factor = 0.0;
      // A method and order without a listed coefficient leave the factor at 0, and the absolute
      // tolerance alone is then the divisor below.
      if (method == 1) factor = order == 1 ? 0.5 : order == 2 ? 0.08333333333 : 0.0;
      else if (method == 2 && order >= 1 && order <= 6) factor = kGearFactors[order - 1];
      double del = circuit->GetTrTol() * tol / std::max(circuit->GetAbsTol(), factor * std::fabs(diff[0]));
      // The bound is a power of the step, so the root of the order is taken: at order 2 a value of
      // 0.0004 allows a step of 0.02, at order 3 a value of 8 allows 2.
      if (order == 2) del = std::sqrt(del);
      else if (order > 2) del = std::exp(std::log(del) / order);
      // The step can only shrink here, so the strictest integral of all instances decides.
      timeStep = std::min(timeStep, del);
    }
    return rcOk;
  });
}

int32_t TPellarDeviceInfo::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance<TPellarDeviceInstance>(models, [&](TAbstractDeviceModel*, TPellarDeviceInstance* instance) {
    // An instance adds at most one to the non-convergence count, however many of its records have
    // moved.
    bool failed = false;
    for (TCodeModelConvergence& record : instance->conv) {
      const double v = devkit::At(circuit->GetState(0), record.byteIndex / static_cast<int32_t>(sizeof(double)));
      // With a relative tolerance of 0.001, values 2 and 2.001 differ by 0.001 against about 0.002
      // allowed and pass. A new record holds 1e30 and so fails its first test for any relative
      // tolerance below 1.
      if (!failed &&
          std::fabs(v - record.lastValue) >
              circuit->GetRelTol() * std::max(std::fabs(v), std::fabs(record.lastValue)) + circuit->GetAbsTol()) {
        failed = true;
        ReportConvergenceProblem(circuit, instance, "");
        circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
      }
      // Updated after a failure too, so the next test compares with this iteration's value. The
      // result travels through the count, not the return code.
      record.lastValue = v;
    }
    return rcOk;
  });
}

// Takes forward differences: each analog input is raised by a small step in turn, the model is
// called again, and the change of each output is divided by the step. Expects outputs and inputs
// as LoadInstance's evaluation left them.
void MIFauto_partial(TPellarDeviceInstance* instance, TCodeModelPrivate* call) {
  TCodeModelRunInfo& context = CodeModelRunInfo();
  // The repeated calls must not look like first calls, or the model would go through its
  // initialisation again for each input.
  call->init = call->analysisInit = 0;
  context.FirstCall = context.AnalysisInit = false;
  auto& conns = instance->GetConnections();
  auto eachOutput = [&](auto f) {
    for (TCodeModelConnection& c : conns)
      if (!c.isNull && c.isOutput) ForEachAnalogPort(c, f);
  };
  eachOutput([](TCodeModelPort& o) { o.savedOutput = o.output.rvalue; });
  // The model writes its own partials on every call: the numerical ones are
  // kept aside and put in place after the last call.
  std::vector<std::pair<double*, double>> numerical;
  for (std::size_t ic = 0; ic < conns.size(); ++ic) {
    TCodeModelConnection& in = conns[ic];
    if (in.isNull || !in.isInput) continue;
    for (std::size_t ip = 0; ip < in.port.size(); ++ip) {
      TCodeModelPort& port = in.port[ip];
      if (port.isNull || IsEventPortType(port.type)) continue;
      // The step follows the quantity: 1e-6 for inputs read as voltages, 1e-12 for currents.
      // Another type is reported and still evaluated with the tiny starting value.
      double delta = 1e-30;
      if (ReadsVoltage(port.type)) delta = 1e-6;
      else if (port.type == cmPortI || port.type == cmPortId || port.type == cmPortVnam || port.type == cmPortH ||
               port.type == cmPortHd)
        delta = 1e-12;
      else if (TAbstractCircuit* circuit = context.Circuit; circuit && circuit->GetSimulation())
        circuit->GetSimulation()->WriteErrorLine("INTERNAL ERROR - MIFauto_partial.  Invalid port type", false);
      const double kept = port.input.rvalue;
      port.input.rvalue = kept + delta;
      instance->Evaluate(call);
      eachOutput([&](TCodeModelPort& o) {
        // A saved output of 4 that becomes 4.000004 for a step of 1e-6 gives 4. The pointers stay
        // good because nothing resizes the partial tables before they are used.
        numerical.emplace_back(&o.partial[ic][ip], (o.output.rvalue - o.savedOutput) / delta);
        o.output.rvalue = 0.0;
      });
      // Restored before the next input is raised, so each difference belongs to one input; the
      // stamps later need the unshifted value as well.
      port.input.rvalue = kept;
    }
  }
  // One more call at the original inputs brings back the outputs that the loop shifted and zeroed,
  // as LoadInstance stamps them next.
  instance->Evaluate(call);
  for (const auto& [at, value] : numerical) *at = value;
}
