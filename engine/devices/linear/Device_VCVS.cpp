/*
 * Joins the four-terminal voltage-controlled voltage source to the shared controlled-source code
 * and gives it a matrix row of its own. SetupMatrix has to run before Stamp, because it numbers
 * the branch and fetches the elements that Stamp loads. The same branch number is where the output
 * current is read from the solution.
 */
#include "Device_VCVS.h"
#include "ResultCodes.h"

namespace {
const char* const kVCVSTerminalNames[] = {"V+", "V-", "VC+", "VC-"};

enum TVCVSparam : int32_t {
  vcvsGain = 1,
  vcvsPosNode,
  vcvsNegNode,
  vcvsContPosNode,
  vcvsContNegNode,
  vcvsIc = 7,
  vcvsSensGain = 9,
  vcvsCurrent,
  vcvsPower,
  vcvsVoltage
};

const TParameterDescriptor kInstanceParams[] = {
    {"gain", vcvsGain, ptReal | ptAsk | ptSet | ptUninteresting, "Voltage gain"},
    {"sens_gain", vcvsSensGain, ptFlag | ptSet, "flag to request sensitivity WRT gain"},
    {"pos_node", vcvsPosNode, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"neg_node", vcvsNegNode, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"cont_p_node", vcvsContPosNode, ptInteger | ptAsk | ptUninteresting, "Positive node of contr. source"},
    {"cont_n_node", vcvsContNegNode, ptInteger | ptAsk | ptUninteresting, "Negative node of contr. source"},
    {"ic", vcvsIc, ptReal | ptSet, "Initial condition of controlling source"},
    {"i", vcvsCurrent, ptReal | ptAsk, "Output current"},
    {"v", vcvsVoltage, ptReal | ptAsk, "Output voltage"},
    {"p", vcvsPower, ptReal | ptAsk, "Power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

const TControlledSourceIds kIds = {.Gain = vcvsGain,
                                   .SensFlag = vcvsSensGain,
                                   .PosNode = vcvsPosNode,
                                   .NegNode = vcvsNegNode,
                                   .ContPosNode = vcvsContPosNode,
                                   .ContNegNode = vcvsContNegNode,
                                   .Current = vcvsCurrent,
                                   .Voltage = vcvsVoltage,
                                   .Power = vcvsPower,
                                   .AskRoutine = "VCVSask"};
}  // namespace

TVCVSinstance::TVCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kIds) {}

int32_t TVCVSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) {
  // The branch comes first, since its number is a row and column in both fetches; a nonzero code
  // leaves before the matrix is touched.
  if (int32_t code = MakeBranch(circuit, Branch)) return code;
  bool fetched = Output.Fetch(matrix, Node1, Node2, Branch);
  // Standing left of &&, this fetch runs even when the first one failed, and fetched still ends up
  // false if either did.
  fetched = Control.Fetch(matrix, Branch, Node3, Node4) && fetched;
  return fetched ? rcOk : rcOutOfMemory;
}

void TVCVSinstance::Stamp(double gain) {
  Output.Load();
  // The gain term moves to the left side of the branch equation, hence the minus: a gain of 2 puts
  // -2 at VC+ and +2 at VC-.
  Control.Load(-gain);
}

// Creates the branch when setup has not yet done so, and answers 0 when that fails.
int32_t TVCVSinstance::OwnBranch(TAbstractCircuit* circuit) { return MakeBranch(circuit, Branch) ? 0 : Branch; }

TVCVSinfo::TVCVSinfo() : TDeviceInfoOf("VCVS", "Voltage controlled voltage source") {
  SetTerminals(kVCVSTerminalNames);
  SetInstanceParams(kInstanceParams);
}
