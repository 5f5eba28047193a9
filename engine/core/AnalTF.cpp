/*
 * Computes the small-signal DC gain from a source to an output and the resistances at both ports.
 * Run solves the operating point, then solves its matrix again for one or two right-hand sides: a
 * unit drive at the input gives the gain and the input resistance, a unit drive at the output
 * gives the output resistance. Every solve overwrites the same array, so the first two values must
 * be read before the second drive. All three go to the plot as one point.
 */
#include "AnalTF.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "AnalysisCharts.h"
#include "AnalysisRun.h"
#include "EngineReferences.h"
#include "Outitf.h"
#include "SaveRequests.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"
#include "TFrontEndOps.h"
#include "TNode.h"
#include "TValue.h"

#include "ResultCodes.h"
#include "TAbstractValue.h"

namespace {
const TParameterDescriptor kTfParams[] = {
    {"outpos", 1, ptNode | ptSet, "Positive output node"},
    {"outneg", 2, ptNode | ptSet, "Negative output node"},
    {"outname", 5, ptString | ptSet, "Name of output variable"},
    {"outsrc", 3, ptInstance | ptSet, "Output source"},
    {"insrc", 4, ptInstance | ptSet, "Input source"},
};
}  // namespace

TTransferFunctionAnalysis::TTransferFunctionAnalysis() {
  TypeIndex = jtTransferFunction;
  Keyword = "TF";
  Description = "transfer function analysis";
  ParamTable = kTfParams;
  ParamCount = static_cast<int32_t>(std::size(kTfParams));
  Domain = jdNone;
  DoIc = false;
}

int32_t TTransferFunctionAnalysis::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return rcBadParameter;
  switch (id) {
    case 1:
      OutPos = value->AsNode();
      OutIsVoltage = true;
      return rcOk;
    case 2:
      OutNeg = value->AsNode();
      OutIsVoltage = true;
      return rcOk;
    case 3:
      OutSource = value->AsUid();
      // Does not clear OutIsVoltage, nor do the nodes clear this flag. Run decides by
      // OutIsCurrent, so a source outranks output nodes whatever the order.
      OutIsCurrent = true;
      return rcOk;
    case 4: InSource = value->AsUid(); return rcOk;
    case 5: value->AsString(OutName); return rcOk;
    default: return rcBadParameter;
  }
}

namespace {
std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

int NodeNumber(const TNode* node) { return node ? node->Number : 0; }

// The resistance at a voltage source's port from the branch current x that a
// unit drive at its branch equation gives; 1e20 for a port that draws none.
double BranchResistance(double x) { return std::fabs(x) < 1e-20 ? 1e20 : -1.0 / x; }
}  // namespace

int32_t TTransferFunctionAnalysis::Run(TAbstractCircuit* circuit, bool) {
  BeginCodeModelDcAnalysis();
  if (int32_t code = SolveDcOperatingPoint(circuit, MODEDCOP, circuit->GetDcMaxIter())) return code;

  const char* input = InSource ? InSource : "";
  TAbstractDeviceInstance* source = nullptr;
  int32_t type = FindDeviceTypeNoCase("Isource");
  bool inputIsCurrent = type >= 0 && circuit->FindInstance(type, source, nullptr, nullptr, input) == 0 && source;
  if (!inputIsCurrent) {
    // Cleared so that the test below judges the voltage source lookup alone, not what the current
    // source lookup left behind.
    source = nullptr;
    type = FindDeviceTypeNoCase("Vsource");
    if (type < 0 || circuit->FindInstance(type, source, nullptr, nullptr, input) != 0 || !source) {
      if (const TFrontEndOps* ops = FrontEnd())
        ops->ErrorReport(ErrWarning, 0, "Transfer function source %s not in circuit", input);
      return rcNotFound;
    }
  }
  InIsCurrent = inputIsCurrent;
  InIsVoltage = !inputIsCurrent;

  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  double* rhs = circuit->GetRhs();
  if (!matrix || !rhs) return rcInternalFailure;
  const int32_t size = matrix->GetSize();
  // Entry 0 is ground, hence size + 1 entries. A drive may add to it freely, and resetting it
  // after the solve lets a node difference against ground read ground as 0.
  auto solve = [&](auto drive) {
    std::fill(rhs, rhs + size + 1, 0.0);
    drive();
    matrix->Solve(rhs, circuit->GetRhsSpare());
    rhs[0] = 0.0;
  };
  const int32_t inputBranch = InIsVoltage ? circuit->FindBranch(input) : 0;
  solve([&] {
    if (InIsCurrent) {
      // A unit current is taken out of the first node and fed into the second.
      rhs[source->GetNode1()] -= 1.0;
      rhs[source->GetNode2()] += 1.0;
    } else {
      rhs[inputBranch] += 1.0;
    }
  });

  const std::string outName = OutIsCurrent && OutSource ? std::string(OutSource) : OutName;
  // For output "V(out)" and input "vin" the names are TF_V(OUT)/VIN, IN(OUT)_VIN and OUT_V(OUT).
  // The middle one drops the first character of the output name, and the test for empty is needed
  // because substr(1) throws on an empty string.
  const std::string names[3] = {UpperCase("TF_" + outName + "/" + input),
                                UpperCase("IN" + (outName.empty() ? std::string() : outName.substr(1)) + "_" + input),
                                UpperCase("OUT_" + outName)};
  char* interned[3] = {};
  for (int i = 0; i < 3; ++i)
    if (int code = NewUniqueName(circuit, interned[i], nullptr, nullptr, 32, names[i].c_str())) return code;

  const int32_t outputBranch = OutIsCurrent && OutSource ? circuit->FindBranch(OutSource) : 0;
  double values[3] = {};
  // The drive is one unit, so the response is the gain itself and needs no division.
  values[0] = OutIsCurrent ? rhs[outputBranch] : rhs[NodeNumber(OutPos)] - rhs[NodeNumber(OutNeg)];
  if (InIsCurrent) {
    // The current enters at the second node, so this order of the difference makes a passive
    // resistance positive.
    values[1] = rhs[source->GetNode2()] - rhs[source->GetNode1()];
  } else {
    // A branch current of -0.001 for the unit voltage gives 1000 ohms.
    values[1] = BranchResistance(rhs[inputBranch]);
  }
  // When the measured current is that of the input source itself, both ports are the same and the
  // second solve is spared.
  if (OutIsCurrent && OutSource && CiEqual(OutSource, input)) {
    values[2] = values[1];
  } else {
    // For a voltage output the unit current enters at OutNeg and leaves at OutPos, which is why
    // the difference read afterwards is negative node minus positive node.
    solve([&] {
      if (OutIsCurrent) {
        rhs[outputBranch] += 1.0;
      } else {
        rhs[NodeNumber(OutPos)] -= 1.0;
        rhs[NodeNumber(OutNeg)] += 1.0;
      }
    });
    // At a source's branch, as for the input: the current that a unit
    // voltage drives out of the port is -x.
    values[2] = OutIsCurrent ? BranchResistance(rhs[outputBranch]) : rhs[NodeNumber(OutNeg)] - rhs[NodeNumber(OutPos)];
  }

  // The save lists are set aside while the plot of the three values lives.
  TSaveListsAside setAside;
  TRunDesc* plot = nullptr;
  if (int code = BeginPlot(circuit, this, GetName(), nullptr, OutputReal, 3, interned, OutputReal, plot)) return code;
  TRealValue reference(0.0);
  TRealVectorValue outputs(3, values);
  AppendData(plot, &reference, &outputs);
  EndPlot(plot);
  return rcOk;
}
