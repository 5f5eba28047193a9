/*
 * Shows message boxes and answers small questions about the keyboard and the system version. The
 * error, information and warning boxes pick a default caption and go through
 * ShowDialogWithCaption, which in test mode prints the text and ends the process, so that nothing
 * waits for a user.
 */
#include "MessageBoxes.h"
#include <cstdio>
#include "Registry.h"
#include "SettingsPaths.h"
#include "WinSystem.h"
#include "WinVersion.h"

// The key's existence alone decides, and it is looked up anew at each call.
bool IsTestModeOn() {
  TRegistry reg(HKEY_LOCAL_MACHINE);
  return reg.KeyExists(kTestModeKey);
}

void ExitProcessWithCode(int code) {
  // Flushed first, so that text still buffered is written before the process ends.
  std::fflush(stdout);
  ExitProcess(UINT(code));
  __builtin_unreachable();
}

int ShowDialogWithCaption(const std::string& caption, const std::string& message, TMsgDlgType kind,
                          TMsgDlgButtons buttons) {
  if (IsTestModeOn()) {
    // A box breaks its lines at a CR alone, which a terminal or a log file
    // takes for a return to the start of the same line.
    std::string text;
    // "a\rb" prints as "a\nb", while "a\r\nb" stays as it is; a CR at the very end also becomes
    // LF.
    for (std::size_t i = 0; i < message.size(); ++i)
      text += message[i] == '\r' && (i + 1 == message.size() || message[i + 1] != '\n') ? '\n' : message[i];
    std::printf("ShowDialogWithCaption with%s %s\n", caption.c_str(), text.c_str());
    ExitProcessWithCode(1);
  }
  return MessageDlgWithCaption(caption, message, kind, buttons);
}

int ShowErrorBox(const std::string& message, const char* caption) {
  return ShowDialogWithCaption(caption ? caption : "Error", message, TMsgDlgType::mtError, mbOK);
}
int ShowInfoBox(const std::string& message, const char* caption) {
  return ShowDialogWithCaption(caption ? caption : "Information", message, TMsgDlgType::mtInformation, mbOK);
}
int ShowWarningBox(const std::string& message, const char* caption) {
  return ShowDialogWithCaption(caption ? caption : "Warning", message, TMsgDlgType::mtWarning, mbOK);
}
bool ConfirmYesNo(const std::string& message) {
  return MessageDlg(message, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

// GetKeyState sets the top bit of its 16-bit answer while the key is down, which makes it
// negative; the toggle state in the lowest bit does not matter here.
bool IsCtrlDown() { return GetKeyState(VK_CONTROL) < 0; }
bool IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool IsAltDown() { return GetKeyState(VK_MENU) < 0; }
bool IsEscapeDown() { return GetKeyState(VK_ESCAPE) < 0; }

namespace {
bool MessageBoxesVersion(OSVERSIONINFOA& v) {
  v = {};
  // GetVersionExA needs the size filled in beforehand.
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExA(&v) != 0;
}
}  // namespace

bool IsWindows2000() {
  OSVERSIONINFOA v;
  return MessageBoxesVersion(v) && v.dwMajorVersion == 5 && v.dwMinorVersion == 0;
}
// Vista is 6.0. When the version cannot be read, both version checks answer false.
bool IsWindowsVistaOrLater() {
  OSVERSIONINFOA v;
  return MessageBoxesVersion(v) && v.dwMajorVersion > 5;
}
