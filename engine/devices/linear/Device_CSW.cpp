/*
 * Binds the current-controlled switch to the shared switch code: the tables give it its netlist
 * keywords and terminals, and the base constructor hands over the ids under which that code finds
 * them. Its control is one branch number rather than a pair of nodes; SetupControl looks it up and
 * ControlValue then reads that entry of the solution.
 */
#include "Device_CSW.h"

#include "ControlledSource.h"

namespace {
const char* const kCSWTerminalNames[] = {"W+", "W-"};

enum TCSWinstanceParam : int32_t { cswControl = 1, cswOn, cswOff, cswPosNode, cswNegNode, cswCurrent, cswPower };

const uint32_t kCSWNodeRow = ptAsk | ptInteger | ptUninteresting;

const TParameterDescriptor kCSWInstanceParams[] = {
    {"control", cswControl, ptAsk | ptSet | ptInstance, "Name of controlling source"},
    {"on", cswOn, ptSet | ptFlag, "Initially closed"},
    {"off", cswOff, ptSet | ptFlag, "Initially open"},
    {"pos_node", cswPosNode, kCSWNodeRow, "Positive node of switch"},
    {"neg_node", cswNegNode, kCSWNodeRow, "Negative node of switch"},
    {"i", cswCurrent, ptAsk | ptReal, "Switch current"},
    {"p", cswPower, ptAsk | ptReal, "Instantaneous power"},
};

const TParameterDescriptor kCSWModelParams[] = {
    {"csw", swModelFlag, ptAsk | ptSet | ptFlag | ptUninteresting, "Current controlled switch model"},
    {"it", swThreshold, kSwitchRow, "Threshold current"},
    {"ih", swHysteresis, kSwitchRow, "Hysterisis current"},
    CSWITCH_RESISTANCE_ROWS,
};

// Tells TSwitchInstance which number stands for which keyword, so these must stay the ids used in
// the instance rows above.
const TSwitchInstanceIds kCSWIds = {.Control = cswControl,
                                 .On = cswOn,
                                 .Off = cswOff,
                                 .PosNode = cswPosNode,
                                 .NegNode = cswNegNode,
                                 .Current = cswCurrent,
                                 .Power = cswPower,
                                 .AskRoutine = "CSWask"};
}  // namespace

TCSWBaseInstance::TCSWBaseInstance(TAbstractDeviceModel* model, int32_t lineNumber, bool keepsState)
    : TSwitchInstance(model, lineNumber, kCSWIds, keepsState) {}

// Finds the source called ControlName and leaves its branch in ControlBranch, which must succeed
// before ControlValue can read the controlling current.
int32_t TCSWBaseInstance::SetupControl(TAbstractCircuit* circuit) {
  return FindControllingBranch(circuit, Name, ControlName, LineNumber, ControlBranch);
}

TCSWBaseInfo::TCSWBaseInfo(const char* name, const char* description) : TSwitchInfo(name, description) {
  SetTerminals(kCSWTerminalNames);
  SetInstanceParams(kCSWInstanceParams);
}

TCSWinfo::TCSWinfo() : TSpiceSwitchInfoOf("CSwitch", "Current controlled ideal switch") {
  SetModelParams(kCSWModelParams);
}
