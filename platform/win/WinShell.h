#pragma once
// The shell's execute service. There is no shell here: every request is
// recorded and handed to the observer the host sets (its trace); when the host
// shows its windows on a display, an "open" is passed on to the desktop's
// opener (xdg-open), started directly with the target as its one argument.
#include <functional>
#include <string>
#include <vector>
#include "WinTypes.h"

// What ShellExecuteA answers: above 32 is success.
constexpr int SE_ERR_NOASSOC = 31;
constexpr int kShellExecuteDone = 42;

struct TShellRequest {
  std::string verb;  // "open" for a null or empty verb
  std::string file, parameters, directory;
  int show = 0;
  bool launched = false;  // handed to the desktop's opener
  int process = 0;        // the opener's process id, when launched
  int result = 0;
};
using TShellObserver = std::function<void(const TShellRequest&)>;

WINAPI_EXPORT void SetShellObserver(TShellObserver observer);
// On: "open" requests start the desktop's opener (when it is installed).
WINAPI_EXPORT void SetShellLaunches(bool on);
// The opener's program name, looked up in PATH ("xdg-open").
WINAPI_EXPORT void SetShellOpener(const std::string& program);
// Every request since the last clearing, oldest first.
WINAPI_EXPORT std::vector<TShellRequest> ShellRequests();
WINAPI_EXPORT void ClearShellRequests();

WINAPI_EXPORT HINSTANCE ShellExecuteA(HWND window, const char* verb, const char* file, const char* parameters,
                                      const char* directory, int showCommand);

// The index-th icon of a module file as a new icon; 0 when it has no such
// icon or cannot be loaded. A module's resources register when it loads, so
// the file is loaded for the look-up and freed again.
WINAPI_EXPORT HICON ExtractIconA(HINSTANCE instance, const char* file, UINT index);
