#pragma once
// The host's common dialogs for the model file and for measured-data files.
#include <string>

// path: in, the default path without extension; out, the chosen path (".MDL"
// added when the chosen name has no extension). False when cancelled.
bool RunSaveModelDialog(std::string& path);
bool RunOpenCsvDialog(std::string& fileName);
// The saved path for a dialog's answer: ".MDL" added to a name without a dot.
std::string ModelPathFromAnswer(const std::string& chosen);
