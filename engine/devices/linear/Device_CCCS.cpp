/*
 * Describes a current source driven by the current of another branch, leaving parameter handling
 * and loading to the shared controlled-source base. The constructor hands that base a table saying
 * which id plays which role, and SetupMatrix finds the controlling branch and fetches the two
 * elements that Stamp later fills with the gain.
 */
#include "Device_CCCS.h"
#include "ResultCodes.h"

namespace {
const char* const kCCCSTerminalNames[] = {"F+", "F-"};

// Numbering restarts at 6, so the current, power and voltage ids are 7, 8 and 9. The parameter
// table and the role table below both use these values.
enum TCCCSparam : int32_t {
  cccsGain = 1,
  cccsControl,
  cccsPosNode,
  cccsNegNode,
  cccsSensGain = 6,
  cccsCurrent,
  cccsPower,
  cccsVoltage
};

const TParameterDescriptor kCCCSInstanceParams[] = {
    {"gain", cccsGain, ptReal | ptAsk | ptSet | ptUninteresting, "Gain of source"},
    {"control", cccsControl, ptInstance | ptAsk | ptSet | ptUninteresting, "Name of controlling source"},
    {"sens_gain", cccsSensGain, ptFlag | ptSet, "flag to request sensitivity WRT gain"},
    {"neg_node", cccsNegNode, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"pos_node", cccsPosNode, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"i", cccsCurrent, ptReal | ptAsk, "CCCS output current"},
    {"v", cccsVoltage, ptReal | ptAsk, "CCCS voltage at output"},
    {"p", cccsPower, ptReal | ptAsk, "CCCS power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

const TControlledSourceIds kCCCSIds = {.Gain = cccsGain,
                                   .SensFlag = cccsSensGain,
                                   .Control = cccsControl,
                                   .PosNode = cccsPosNode,
                                   .NegNode = cccsNegNode,
                                   .Current = cccsCurrent,
                                   .Voltage = cccsVoltage,
                                   .Power = cccsPower,
                                   .AskRoutine = "CCCSask"};
}  // namespace

TCCCSinstance::TCCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kCCCSIds) {}

int32_t TCCCSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) {
  // The controlling branch is the column of both elements, so it has to be known before the fetch.
  // A failed lookup is passed on unchanged.
  if (int32_t code = FindControlBranch(circuit, ControlBranch)) return code;
  return Output.Fetch(matrix, Node1, Node2, ControlBranch) ? rcOk : rcOutOfMemory;
}

TCCCSinfo::TCCCSinfo() : TDeviceInfoOf("CCCS", "Current controlled current source") {
  SetTerminals(kCCCSTerminalNames);
  SetInstanceParams(kCCCSInstanceParams);
}
