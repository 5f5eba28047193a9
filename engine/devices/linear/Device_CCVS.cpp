#include "Device_CCVS.h"
#include "ResultCodes.h"


namespace {
const char* const kTerminalNames[] = {"H+", "H-"};

const TParameterDescriptor kInstanceParams[] = {
    {"gain", 1, ptReal | ptAsk | ptSet | ptUninteresting, "Transresistance (gain)"},
    {"control", 2, ptInstance | ptAsk | ptSet | ptUninteresting, "Controlling voltage source"},
    {"sens_trans", 7, ptFlag | ptSet, "flag to request sens. WRT transimpedance"},
    {"pos_node", 3, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"neg_node", 4, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"i", 8, ptReal | ptAsk, "CCVS output current"},
    {"v", 10, ptReal | ptAsk, "CCVS output voltage"},
    {"p", 9, ptReal | ptAsk, "CCVS power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

const TControlledSourceIds kIds = {1, 7, 2, 3, 4, 0, 0, 8, 10, 9, "CCVSask"};
}  // namespace

TCCVSinstance::TCCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kIds) {}

int32_t TCCVSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) {
  if (int32_t code = MakeBranch(circuit, Branch)) return code;
  if (int32_t code = FindControlBranch(circuit, ControlBranch)) return code;
  bool fetched = Output.Fetch(matrix, Node1, Node2, Branch);
  BranchControl = matrix->GetElement(Branch, ControlBranch);
  return fetched && BranchControl ? rcOk : rcOutOfMemory;
}

void TCCVSinstance::Stamp(double gain) {
  Output.Load();
  BranchControl->Real -= gain;
}

int32_t TCCVSinstance::OwnBranch(TAbstractCircuit* circuit) { return MakeBranch(circuit, Branch) ? 0 : Branch; }

TCCVSinfo::TCCVSinfo() : TDeviceInfoOf("CCVS", "Linear current controlled current source") {
  SetTerminals(kTerminalNames);
  SetInstanceParams(kInstanceParams);
}
