#include "DevicePSpice_VSWITCH.h"

namespace {
const TParameterDescriptor kModelParams[] = {
    {"vswitch", swModelFlag, ptAsk | ptSet | ptFlag | ptUninteresting, "Switch model"},
    {"von", swOnValue, kSwitchRow, "On voltage"},
    {"voff", swOffValue, kSwitchRow, "Off voltage"},
    SWITCH_RESISTANCE_ROWS,
};
}  // namespace

TVSWITCHinfo::TVSWITCHinfo() : TDeviceInfoOf("PSpice Switch", "PSpice compatible voltage controlled switch") {
  SetModelParams(kModelParams);
}

double TVSWITCHinfo::SwitchConductance(TAbstractDeviceModel* model, TAbstractCircuit*, double x, double,
                                       TSwitchInstance*) {
  auto* own = dynamic_cast<TVSWITCHmodel*>(model);
  return own ? 1.0 / PSpiceSwitchResistance(*own, x) : 1.0;
}
