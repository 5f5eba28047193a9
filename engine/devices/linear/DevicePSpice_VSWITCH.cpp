/*
 * Supplies the model parameter table of the voltage-controlled switch, mapping von and voff to the
 * generic on and off ids of the shared switch code.
 */
#include "DevicePSpice_VSWITCH.h"

namespace {
const TParameterDescriptor kPSpiceVSWITCHModelParams[] = {
    {"vswitch", swModelFlag, ptAsk | ptSet | ptFlag | ptUninteresting, "Switch model"},
    {"von", swOnValue, kSwitchRow, "On voltage"},
    {"voff", swOffValue, kSwitchRow, "Off voltage"},
    SWITCH_RESISTANCE_ROWS,
};
}  // namespace

TVSWITCHinfo::TVSWITCHinfo() : TPSpiceSwitchInfoOf("PSpice Switch", "PSpice compatible voltage controlled switch") {
  SetModelParams(kPSpiceVSWITCHModelParams);
}
