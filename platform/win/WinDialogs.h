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

enum class TCommonDialogKind { Open, Save, Color, Font, Folder };

struct TCommonDialogRequest {
  TCommonDialogKind kind = TCommonDialogKind::Open;
  std::string title;
  std::map<std::string, std::string> fields;
};
struct TCommonDialogAnswer {
  bool accepted = false;  // OK (true) or Cancel
  std::map<std::string, std::string> fields;
};

// Answers false when it has no scripted answer for the request.
using TCommonDialogProvider = std::function<bool(const TCommonDialogRequest&, TCommonDialogAnswer&)>;

WINAPI_EXPORT void SetCommonDialogProvider(TCommonDialogProvider provider);
// False, with a message naming the dialog, when no provider answers.
WINAPI_EXPORT bool RunCommonDialog(const TCommonDialogRequest& request, TCommonDialogAnswer& answer,
                                   std::string* error);
// "Open", "Save", "Color", "Font", "Folder".
WINAPI_EXPORT const char* CommonDialogName(TCommonDialogKind kind);
