#pragma once
// Message boxes go to a provider the host sets; nothing here ever waits for a
// person. Without a provider the box is written to stderr and the safe answer
// (OK for a notice, else Cancel or No) is taken.
#include <functional>
#include <string>
#include "WinTypes.h"

enum class TMessageBoxKind { None, Warning, Error, Information, Confirmation };

struct TMessageBoxRequest {
  std::string caption;
  std::string text;
  TMessageBoxKind kind = TMessageBoxKind::None;
  unsigned buttons = 1u << IDOK;  // bit n set: the button answering n is shown
};

using TMessageBoxProvider = std::function<int(const TMessageBoxRequest&)>;

WINAPI_EXPORT void SetMessageBoxProvider(TMessageBoxProvider provider);
WINAPI_EXPORT int ShowMessageBox(const TMessageBoxRequest& request);
// The safe answer of a box: OK for a notice, else Cancel, No, or its first button.
WINAPI_EXPORT int DefaultMessageBoxAnswer(unsigned buttons);

constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
               MB_ICONINFORMATION = 0x40;
WINAPI_EXPORT int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// The request's buttons of a box type's button set (MB_OK ... MB_RETRYCANCEL).
WINAPI_EXPORT unsigned MessageBoxButtons(UINT type);

// The system's sound of a box's kind (MB_OK, MB_ICONERROR, MB_ICONQUESTION,
// MB_ICONWARNING, MB_ICONINFORMATION). There is no speaker: the observer the
// host sets hears of each.
using TBeepObserver = std::function<void(UINT type)>;
WINAPI_EXPORT void SetBeepObserver(TBeepObserver observer);
WINAPI_EXPORT BOOL MessageBeep(UINT type);
