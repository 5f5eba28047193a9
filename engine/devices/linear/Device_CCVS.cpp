/*
 * Describes a voltage source driven by the current of another branch. Unlike a current output it
 * needs a branch of its own, whose row holds the voltage equation; SetupMatrix creates it, finds
 * the controlling branch and fetches the elements, and Stamp fills them. Parameters are handled by
 * the shared base through the role table passed to the constructor.
 */
#include "Device_CCVS.h"
#include "ResultCodes.h"

namespace {
const char* const kCCVSTerminalNames[] = {"H+", "H-"};

enum TCCVSparam : int32_t {
  ccvsGain = 1,
  ccvsControl,
  ccvsPosNode,
  ccvsNegNode,
  ccvsSensTrans = 7,
  ccvsCurrent,
  ccvsPower,
  ccvsVoltage
};

const TParameterDescriptor kCCVSInstanceParams[] = {
    {"gain", ccvsGain, ptReal | ptAsk | ptSet | ptUninteresting, "Transresistance (gain)"},
    {"control", ccvsControl, ptInstance | ptAsk | ptSet | ptUninteresting, "Controlling voltage source"},
    {"sens_trans", ccvsSensTrans, ptFlag | ptSet, "flag to request sens. WRT transimpedance"},
    {"pos_node", ccvsPosNode, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"neg_node", ccvsNegNode, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"i", ccvsCurrent, ptReal | ptAsk, "CCVS output current"},
    {"v", ccvsVoltage, ptReal | ptAsk, "CCVS output voltage"},
    {"p", ccvsPower, ptReal | ptAsk, "CCVS power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

const TControlledSourceIds kCCVSIds = {.Gain = ccvsGain,
                                   .SensFlag = ccvsSensTrans,
                                   .Control = ccvsControl,
                                   .PosNode = ccvsPosNode,
                                   .NegNode = ccvsNegNode,
                                   .Current = ccvsCurrent,
                                   .Voltage = ccvsVoltage,
                                   .Power = ccvsPower,
                                   .AskRoutine = "CCVSask"};
}  // namespace

TCCVSinstance::TCCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kCCVSIds) {}

int32_t TCCVSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) {
  // Both branch numbers must exist before any element is fetched, since they serve as row and
  // column indices.
  if (int32_t code = MakeBranch(circuit, Branch)) return code;
  if (int32_t code = FindControlBranch(circuit, ControlBranch)) return code;
  bool fetched = Output.Fetch(matrix, Node1, Node2, Branch);
  BranchControl = matrix->GetElement(Branch, ControlBranch);
  // Both fetches are attempted before either is tested; one missing element makes the setup fail.
  return fetched && BranchControl ? rcOk : rcOutOfMemory;
}

void TCCVSinstance::Stamp(double gain) {
  Output.Load();
  // The branch equation is v(H+) - v(H-) - gain·i(control) = 0, so the gain enters with a minus: a
  // gain of 50 adds -50 to this element.
  BranchControl->Real -= gain;
}

// A failure to make the branch is reported as 0 here, since the return value is a branch number
// and cannot carry the code.
int32_t TCCVSinstance::OwnBranch(TAbstractCircuit* circuit) { return MakeBranch(circuit, Branch) ? 0 : Branch; }

TCCVSinfo::TCCVSinfo() : TDeviceInfoOf("CCVS", "Linear current controlled current source") {
  SetTerminals(kCCVSTerminalNames);
  SetInstanceParams(kCCVSInstanceParams);
}
