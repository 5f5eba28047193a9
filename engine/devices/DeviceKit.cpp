/*
 * Routes device messages to the engine's message list or, for setup errors, the front end.
 */
#include "DeviceKit.h"

#include "EngineHooks.h"
#include "EngineReferences.h"
#include "MessageKinds.h"
#include "TFrontEndOps.h"

namespace devkit {

void ReportDeviceMessage(int severity, const std::string& text) {
  EngineMessages().AddHostMessage(severity == 1 ? 3 : 1, text, -1);
}

void ReportSetupError(int32_t lineNumber, const std::string& text) {
  // Passing the text through "%s" keeps percent signs in it from being read as format directives.
  if (const TFrontEndOps* frontEnd = FrontEnd()) frontEnd->ErrorReport(ErrFatal, lineNumber, "%s", text.c_str());
  else EngineMessages().AddHostMessage(mkFatalError, text, lineNumber);
}

}  // namespace devkit
