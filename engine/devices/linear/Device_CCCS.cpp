#include "Device_CCCS.h"
#include "ResultCodes.h"


namespace {
const char* const kTerminalNames[] = {"F+", "F-"};

const TParameterDescriptor kInstanceParams[] = {
    {"gain", 1, ptReal | ptAsk | ptSet | ptUninteresting, "Gain of source"},
    {"control", 2, ptInstance | ptAsk | ptSet | ptUninteresting, "Name of controlling source"},
    {"sens_gain", 6, ptFlag | ptSet, "flag to request sensitivity WRT gain"},
    {"neg_node", 4, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"pos_node", 3, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"i", 7, ptReal | ptAsk, "CCCS output current"},
    {"v", 9, ptReal | ptAsk, "CCCS voltage at output"},
    {"p", 8, ptReal | ptAsk, "CCCS power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

const TControlledSourceIds kIds = {1, 6, 2, 3, 4, 0, 0, 7, 9, 8, "CCCSask"};
}  // namespace

TCCCSinstance::TCCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kIds) {}

int32_t TCCCSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) {
  if (int32_t code = FindControlBranch(circuit, ControlBranch)) return code;
  return Output.Fetch(matrix, Node1, Node2, ControlBranch) ? rcOk : rcOutOfMemory;
}

TCCCSinfo::TCCCSinfo() : TDeviceInfoOf("CCCS", "Current controlled current source") {
  SetTerminals(kTerminalNames);
  SetInstanceParams(kInstanceParams);
}
