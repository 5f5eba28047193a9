#include "EngineBoxes.h"

#include "MessageBoxes.h"

void ShowEngineWarningBox(const std::string& text) { ShowWarningBox(text); }
