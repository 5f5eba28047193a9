#include "Device_VCVS.h"
#include "ResultCodes.h"


namespace {
const char* const kTerminalNames[] = {"V+", "V-", "VC+", "VC-"};

const TParameterDescriptor kInstanceParams[] = {
    {"gain", 1, ptReal | ptAsk | ptSet | ptUninteresting, "Voltage gain"},
    {"sens_gain", 9, ptFlag | ptSet, "flag to request sensitivity WRT gain"},
    {"pos_node", 2, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"neg_node", 3, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"cont_p_node", 4, ptInteger | ptAsk | ptUninteresting, "Positive node of contr. source"},
    {"cont_n_node", 5, ptInteger | ptAsk | ptUninteresting, "Negative node of contr. source"},
    {"ic", 7, ptReal | ptSet, "Initial condition of controlling source"},
    {"i", 10, ptReal | ptAsk, "Output current"},
    {"v", 12, ptReal | ptAsk, "Output voltage"},
    {"p", 11, ptReal | ptAsk, "Power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

const TControlledSourceIds kIds = {1, 9, 0, 2, 3, 4, 5, 10, 12, 11, "VCVSask"};
}  // namespace

TVCVSinstance::TVCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kIds) {}

int32_t TVCVSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) {
  if (int32_t code = MakeBranch(circuit, Branch)) return code;
  bool fetched = Output.Fetch(matrix, Node1, Node2, Branch);
  fetched = Control.Fetch(matrix, Branch, Node3, Node4) && fetched;
  return fetched ? rcOk : rcOutOfMemory;
}

void TVCVSinstance::Stamp(double gain) {
  Output.Load();
  Control.Load(-gain);
}

int32_t TVCVSinstance::OwnBranch(TAbstractCircuit* circuit) { return MakeBranch(circuit, Branch) ? 0 : Branch; }

TVCVSinfo::TVCVSinfo() : TDeviceInfoOf("VCVS", "Voltage controlled voltage source") {
  SetTerminals(kTerminalNames);
  SetInstanceParams(kInstanceParams);
}
