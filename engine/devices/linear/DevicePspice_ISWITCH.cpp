#include "DevicePspice_ISWITCH.h"

namespace {
const TParameterDescriptor kModelParams[] = {
    {"iswitch", swModelFlag, ptAsk | ptSet | ptFlag | ptUninteresting, "Current controlled switch model"},
    {"ion", swOnValue, kSwitchRow, "On current"},
    {"ioff", swOffValue, kSwitchRow, "Off current"},
    CSWITCH_RESISTANCE_ROWS,
};
}  // namespace

TISWITCHinfo::TISWITCHinfo() : TDeviceInfoOf("PSpice CSwitch", "PSpice compatible current controlled ideal switch") {
  SetModelParams(kModelParams);
}

double TISWITCHinfo::SwitchConductance(TAbstractDeviceModel* model, TAbstractCircuit*, double x, double,
                                       TSwitchInstance*) {
  auto* own = dynamic_cast<TISWITCHmodel*>(model);
  return own ? 1.0 / PSpiceSwitchResistance(*own, x) : 1.0;
}
