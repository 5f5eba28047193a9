#pragma once
// Engine-side message boxes. They go through the platform's message-box
// provider, which in a batch run answers with the default button at once and
// never blocks the engine's thread.
#include <string>

void ShowEngineWarningBox(const std::string& text);
