/*
 * Describes the voltage-controlled switch to the shared switch code by way of terminal names,
 * parameter tables and an id map. The instance constructor passes the map to TSwitchInstance,
 * which lets the common code work with this device's own parameter ids. Terminals and instance
 * parameters are registered in the base descriptor, while TSWinfo adds the model table of its own
 * form.
 */
#include "Device_SW.h"

namespace {
// The order is that of the nodes: ControlValue takes the third minus the fourth as the controlling
// voltage.
const char* const kSWTerminalNames[] = {"S+", "S-", "SC+", "SC-"};

enum TSWinstanceParam : int32_t {
  swOn = 1,
  swOff,
  swPosNode,
  swNegNode,
  swContPosNode,
  swContNegNode,
  swCurrent,
  swPower
};

// Nodes can be asked for; only the switch's own two rows add the right to set them, so the
// controlling nodes are read-only here.
const uint32_t kNodeRow = ptAsk | ptInteger | ptUninteresting;

const TParameterDescriptor kSWInstanceParams[] = {
    {"on", swOn, ptSet | ptFlag, "Switch initially closed"},
    {"off", swOff, ptSet | ptFlag, "Switch initially open"},
    {"pos_node", swPosNode, kNodeRow | ptSet, "Positive node of switch"},
    {"neg_node", swNegNode, kNodeRow | ptSet, "Negative node of switch"},
    {"cont_p_node", swContPosNode, kNodeRow, "Positive contr. node of switch"},
    {"cont_n_node", swContNegNode, kNodeRow, nullptr},
    {"i", swCurrent, ptAsk | ptReal, "Switch current"},
    {"p", swPower, ptAsk | ptReal, "Switch power"},
};

const TParameterDescriptor kSWModelParams[] = {
    {"sw", swModelFlag, ptAsk | ptSet | ptFlag | ptUninteresting, "Switch model"},
    {"vt", swThreshold, kSwitchRow, "Threshold voltage"},
    {"vh", swHysteresis, kSwitchRow, "Hysteresis voltage"},
    SWITCH_RESISTANCE_ROWS,
};

const TSwitchInstanceIds kIds = {.On = swOn,
                                 .Off = swOff,
                                 .PosNode = swPosNode,
                                 .NegNode = swNegNode,
                                 .ContPosNode = swContPosNode,
                                 .ContNegNode = swContNegNode,
                                 .Current = swCurrent,
                                 .Power = swPower,
                                 .AskRoutine = "SWask"};
}  // namespace

TSWBaseInstance::TSWBaseInstance(TAbstractDeviceModel* model, int32_t lineNumber, bool keepsState)
    : TSwitchInstance(model, lineNumber, kIds, keepsState) {}

TSWBaseInfo::TSWBaseInfo(const char* name, const char* description) : TSwitchInfo(name, description) {
  SetTerminals(kSWTerminalNames);
  SetInstanceParams(kSWInstanceParams);
}

TSWinfo::TSWinfo() : TSpiceSwitchInfoOf("Switch", "Ideal voltage controlled switch") { SetModelParams(kSWModelParams); }
