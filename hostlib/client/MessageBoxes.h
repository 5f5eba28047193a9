#pragma once
// Message boxes with a fixed caption per kind. In the host's unattended test
// mode a box writes one line to stdout and ends the process with code 1.
#include <string>
#include "Dialogs.h"

bool IsTestModeOn();
[[noreturn]] void ExitProcessWithCode(int code);
int ShowDialogWithCaption(const std::string& caption, const std::string& message, TMsgDlgType kind,
                          TMsgDlgButtons buttons);
int ShowErrorBox(const std::string& message, const char* caption = nullptr);
int ShowInfoBox(const std::string& message, const char* caption = nullptr);
int ShowWarningBox(const std::string& message, const char* caption = nullptr);
bool ConfirmYesNo(const std::string& message);

bool IsCtrlDown();
bool IsShiftDown();
bool IsAltDown();
bool IsEscapeDown();
inline int IntMax(int a, int b) { return a > b ? a : b; }
inline int IntMin(int a, int b) { return a < b ? a : b; }
// From the version the system reports (GetVersionExA): 5.0, and a major above 5.
bool IsWindows2000();
bool IsWindowsVistaOrLater();
