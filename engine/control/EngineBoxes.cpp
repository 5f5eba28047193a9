// PROVISIONAL: until the message-box provider is merged.
#include "EngineBoxes.h"

void ShowEngineWarningBox(const std::string&) {}
