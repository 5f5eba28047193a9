#pragma once
// The common dialogs (open, save, colour, font, folder) go to a provider the
// host sets, as message boxes do; nothing here ever waits for a person. A
// request carries the dialog's settings by name (FileName, InitialDir,
// Filter, FilterIndex, DefaultExt, Color, FontName, FontSize ...); the
// answer carries the chosen values by the same names.
#include <functional>
#include <map>
#include <string>
#include "WinTypes.h"

// ModelBrowser: the library servers' model browsers (fields Name, Path).
enum class TCommonDialogKind { Open, Save, Color, Font, Folder, ModelBrowser };

// A dialog's hook procedure, called with the dialog's window: WM_INITDIALOG
// as the dialog starts, then for file dialogs WM_NOTIFY with CDN_INITDONE
// when it is ready.
using TDialogHookProc = uintptr_t (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
constexpr UINT WM_INITDIALOG = 0x0110, WM_ENTERIDLE = 0x0121;
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr UINT CDN_FIRST = 0u - 601u, CDN_INITDONE = CDN_FIRST;
struct NMHDR {
  HWND hwndFrom;
  uintptr_t idFrom;
  UINT code;
};

struct TCommonDialogRequest {
  TCommonDialogKind kind = TCommonDialogKind::Open;
  std::string title;
  std::map<std::string, std::string> fields;
  // The window that owns the dialog (disabled while it runs, and told
  // WM_ENTERIDLE with the dialog as it waits), and the hook procedure.
  HWND owner = 0;
  TDialogHookProc hook = nullptr;
  // Set while it runs: the dialog's own window, which the provider sees.
  HWND window = 0;
};
struct TCommonDialogAnswer {
  bool accepted = false;  // OK (true) or Cancel
  std::map<std::string, std::string> fields;
};

// Answers false when it has no scripted answer for the request.
using TCommonDialogProvider = std::function<bool(const TCommonDialogRequest&, TCommonDialogAnswer&)>;

WINAPI_EXPORT void SetCommonDialogProvider(TCommonDialogProvider provider);
// The dialog runs in a window of its kind's size (hidden: nobody draws its
// contents), owned by the request's owner, while the provider answers.
// False, with a message naming the dialog, when no provider answers.
WINAPI_EXPORT bool RunCommonDialog(const TCommonDialogRequest& request, TCommonDialogAnswer& answer,
                                   std::string* error);
// The dialog window's size for a kind.
WINAPI_EXPORT SIZE CommonDialogSize(TCommonDialogKind kind);
// "Open", "Save", "Color", "Font", "Folder", "ModelBrowser".
WINAPI_EXPORT const char* CommonDialogName(TCommonDialogKind kind);
