#pragma once
// Help requests go to a provider the host sets; there is no help viewer.
// Without a provider a request is written to stderr and refused.
#include <functional>
#include <string>
#include "WinTypes.h"

constexpr UINT HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_CONTEXTPOPUP = 0x0008, HELP_FINDER = 0x000B,
               HELP_SETPOPUP_POS = 0x000D, HELP_KEY = 0x0101;

struct THelpRequest {
  std::string file;
  UINT command = HELP_CONTEXT;
  uintptr_t data = 0;  // the help context for HELP_CONTEXT
  bool html = false;   // an HTML help call (there is no HTML help library)
  std::string keyword;  // HELP_KEY: the keyword its data points to
};
using THelpProvider = std::function<bool(const THelpRequest&)>;

WINAPI_EXPORT void SetHelpProvider(THelpProvider provider);
WINAPI_EXPORT BOOL WinHelpA(HWND window, const char* file, UINT command, uintptr_t data);
// An HTML help call made without the HTML help library: told to the provider,
// so that the host records it; the caller answers its own failure.
WINAPI_EXPORT void ReportHtmlHelpRequest(const char* file, UINT command, uintptr_t data);
