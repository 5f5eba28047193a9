#include "Device_VCCS.h"
#include "ResultCodes.h"


namespace {
const char* const kTerminalNames[] = {"V+", "V-", "VC+", "VC-"};

const TParameterDescriptor kInstanceParams[] = {
    {"gain", 1, ptReal | ptAsk | ptSet | ptUninteresting, "Transconductance of source (gain)"},
    {"sens_trans", 8, ptFlag | ptSet, "flag to request sensitivity WRT transconductance"},
    {"pos_node", 3, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"neg_node", 4, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"cont_p_node", 5, ptInteger | ptAsk | ptUninteresting, "Positive node of contr. source"},
    {"cont_n_node", 6, ptInteger | ptAsk | ptUninteresting, "Negative node of contr. source"},
    {"ic", 2, ptReal | ptSet, "Initial condition of controlling source"},
    {"i", 9, ptReal | ptAsk, "Output current"},
    {"v", 11, ptReal | ptAsk, "Voltage across output"},
    {"p", 10, ptReal | ptAsk, "Power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

const TControlledSourceIds kIds = {1, 8, 0, 3, 4, 5, 6, 9, 11, 10, "VCCSask"};
}  // namespace

TVCCSinstance::TVCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kIds) {}

int32_t TVCCSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit*) {
  return Output.Fetch(matrix, Node1, Node2, Node3, Node4) ? rcOk : rcOutOfMemory;
}

TVCCSinfo::TVCCSinfo() : TDeviceInfoOf("VCCS", "Voltage controlled current source") {
  SetTerminals(kTerminalNames);
  SetInstanceParams(kInstanceParams);
}
