#include "DeviceKit.h"

#include "EngineHooks.h"

namespace devkit {

void ReportDeviceMessage(int severity, const std::string& text) {
  EngineMessages().AddHostMessage(severity == 1 ? 3 : 1, text, -1);
}

}  // namespace devkit
