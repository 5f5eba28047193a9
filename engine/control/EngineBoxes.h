#pragma once
// Engine-side message boxes, through the client library's boxes: test mode
// prints and exits as for every box; otherwise the host's provider answers at
// once and never blocks the engine's thread.
#include <string>

void ShowEngineWarningBox(const std::string& text);
// An error box with its caption; the text also goes to the error file, so
// that a batch run, where the provider answers unseen, keeps it.
void ShowEngineErrorBox(const std::string& text, const char* caption);
