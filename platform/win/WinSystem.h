#pragma once
// Run folder, special folders, computer and user names.
#include <string>
#include "WinTypes.h"

// The folder everything a run writes goes to. Set by the host at start; also
// taken from $HALVARD_RUN_DIR, which SetRunFolder exports to child processes.
// Setting it reloads the registry from there.
WINAPI_EXPORT void SetRunFolder(const std::string& folder);
WINAPI_EXPORT std::string GetRunFolder();

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;

// Application data ($XDG_CONFIG_HOME or ~/.config) and the home folder; the
// answer has no trailing separator. False for an unknown folder number.
WINAPI_EXPORT BOOL SHGetSpecialFolderPathA(HWND owner, char* path, int csidl, BOOL create);
WINAPI_EXPORT std::string GetSpecialFolderPath(int csidl);
// $TMPDIR or /tmp, with a trailing "/".
WINAPI_EXPORT DWORD GetTempPathA(DWORD size, char* buffer);
WINAPI_EXPORT std::string GetTempFolder();

WINAPI_EXPORT BOOL GetComputerNameA(char* buffer, DWORD* size);
WINAPI_EXPORT BOOL GetUserNameA(char* buffer, DWORD* size);
WINAPI_EXPORT std::string GetComputerNameStr();
WINAPI_EXPORT std::string GetUserNameStr();

// The locale identifier the system texts are written for (US English: the
// stand-in never takes the user's locale, so numbers keep '.').
WINAPI_EXPORT DWORD GetSystemDefaultLCID();
// Writes stdout out and ends the process at once, no clean-up.
WINAPI_EXPORT void ExitProcess(UINT code);
// State of a virtual key as of the message being handled (the input unit
// keeps it: scripted input, or a test holding a key down).
WINAPI_EXPORT short GetKeyState(int virtualKey);
WINAPI_EXPORT void SetKeyDownForTest(int virtualKey, bool down);
constexpr int VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B;

// number * numerator / denominator through 64 bits, rounded half away from
// zero; -1 when the denominator is 0 or the result does not fit 32 bits.
WINAPI_EXPORT int MulDiv(int number, int numerator, int denominator);
