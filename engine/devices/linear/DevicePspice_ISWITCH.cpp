/*
 * Gives the current-controlled switch its model table, in which ion and ioff use the same generic
 * ids as a voltage switch's thresholds.
 */
#include "DevicePspice_ISWITCH.h"

namespace {
const TParameterDescriptor kModelParams[] = {
    {"iswitch", swModelFlag, ptAsk | ptSet | ptFlag | ptUninteresting, "Current controlled switch model"},
    {"ion", swOnValue, kSwitchRow, "On current"},
    {"ioff", swOffValue, kSwitchRow, "Off current"},
    CSWITCH_RESISTANCE_ROWS,
};
}  // namespace

TISWITCHinfo::TISWITCHinfo()
    : TPSpiceSwitchInfoOf("PSpice CSwitch", "PSpice compatible current controlled ideal switch") {
  SetModelParams(kModelParams);
}
