/*
 * Defines the voltage controlled current source as a thin layer over a shared controlled-source
 * base. The parameter ids and tables here tell that base how this type numbers its parameters; the
 * constructor passes them on, SetupMatrix fetches the matrix elements, and the descriptor
 * publishes the names.
 */
#include "Device_VCCS.h"
#include "ResultCodes.h"

namespace {
const char* const kVCCSTerminalNames[] = {"V+", "V-", "VC+", "VC-"};

// The ids are what tie the table below to kVCCSIds. Id 7 is unused, and voltage comes after power,
// so the numbers do not follow the order of the table rows.
enum TVCCSparam : int32_t {
  vccsGain = 1,
  vccsIc,
  vccsPosNode,
  vccsNegNode,
  vccsContPosNode,
  vccsContNegNode,
  vccsSensTrans = 8,
  vccsCurrent,
  vccsPower,
  vccsVoltage
};

const TParameterDescriptor kVCCSInstanceParams[] = {
    {"gain", vccsGain, ptReal | ptAsk | ptSet | ptUninteresting, "Transconductance of source (gain)"},
    {"sens_trans", vccsSensTrans, ptFlag | ptSet, "flag to request sensitivity WRT transconductance"},
    {"pos_node", vccsPosNode, ptInteger | ptAsk | ptUninteresting, "Positive node of source"},
    {"neg_node", vccsNegNode, ptInteger | ptAsk | ptUninteresting, "Negative node of source"},
    {"cont_p_node", vccsContPosNode, ptInteger | ptAsk | ptUninteresting, "Positive node of contr. source"},
    {"cont_n_node", vccsContNegNode, ptInteger | ptAsk | ptUninteresting, "Negative node of contr. source"},
    {"ic", vccsIc, ptReal | ptSet, "Initial condition of controlling source"},
    {"i", vccsCurrent, ptReal | ptAsk, "Output current"},
    {"v", vccsVoltage, ptReal | ptAsk, "Voltage across output"},
    {"p", vccsPower, ptReal | ptAsk, "Power"},
    CONTROLLED_SOURCE_SENSITIVITY_ROWS,
};

// Maps the roles the base class knows to this type's ids. An id changed here but not in the
// parameter table would make a keyword reach the wrong value.
const TControlledSourceIds kVCCSIds = {.Gain = vccsGain,
                                   .SensFlag = vccsSensTrans,
                                   .PosNode = vccsPosNode,
                                   .NegNode = vccsNegNode,
                                   .ContPosNode = vccsContPosNode,
                                   .ContNegNode = vccsContNegNode,
                                   .Current = vccsCurrent,
                                   .Voltage = vccsVoltage,
                                   .Power = vccsPower,
                                   .AskRoutine = "VCCSask"};
}  // namespace

TVCCSinstance::TVCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TControlledSourceInstance(model, lineNumber, kVCCSIds) {}

int32_t TVCCSinstance::SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit*) {
  // The output pair goes first and the controlling pair second, matching the terminal order V+,
  // V-, VC+, VC-. A failed fetch is reported as lack of memory.
  return Output.Fetch(matrix, Node1, Node2, Node3, Node4) ? rcOk : rcOutOfMemory;
}

TVCCSinfo::TVCCSinfo() : TDeviceInfoOf("VCCS", "Voltage controlled current source") {
  SetTerminals(kVCCSTerminalNames);
  SetInstanceParams(kVCCSInstanceParams);
}
