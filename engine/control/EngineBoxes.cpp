/*
 * Shows engine messages as boxes; the error text is written first, since the box may end the
 * program in test mode.
 */
#include "EngineBoxes.h"

#include "EngineHooks.h"
#include "MessageBoxes.h"

void ShowEngineWarningBox(const std::string& text) { ShowWarningBox(text); }

void ShowEngineErrorBox(const std::string& text, const char* caption) {
  EngineMessages().WriteErrorLine(text);
  ShowErrorBox(text, caption);
}
