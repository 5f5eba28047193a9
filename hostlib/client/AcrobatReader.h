#pragma once
// Opening PDF help documents at a page through the installed reader, as the
// registry's document classes name it.
#include <string>

// The reader's open command with its file placeholders and "/u" switch taken
// out; empty when no reader is registered.
std::string GetAcrobatCommand();
// The reader's major version from its registered classes, else from the
// command's file version (none here: 4).
int GetAcrobatVersion(const std::string& command);
// Tells a running reader a command; there is no DDE here, so nothing happens,
// as when the reader cannot be reached.
void SendAcroViewDdeCommand(const std::string& text);
// False when the file cannot be found (also in the help folder), no reader
// is registered, or the reader cannot be started.
bool OpenPdfAtPage(const std::string& fileName, int page);
// Warns that the reader is too old, unless the user turned the warning off.
void ShowAcrobatReaderWarning();
// Stores the off state of the warning.
void DisableAcrobatReaderWarning();

inline constexpr const char* kAcrobatWarningValue = "EnableAcrobatVersionPopup";
