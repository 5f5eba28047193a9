#include "WinDialogs.h"

namespace {
TCommonDialogProvider& Provider() {
  static TCommonDialogProvider p;
  return p;
}
}  // namespace

void SetCommonDialogProvider(TCommonDialogProvider provider) { Provider() = std::move(provider); }

const char* CommonDialogName(TCommonDialogKind kind) {
  static const char* names[] = {"Open", "Save", "Color", "Font", "Folder"};
  return names[int(kind)];
}

bool RunCommonDialog(const TCommonDialogRequest& request, TCommonDialogAnswer& answer, std::string* error) {
  answer = {};
  if (Provider() && Provider()(request, answer)) return true;
  if (error)
    *error = std::string("no scripted answer for the ") + CommonDialogName(request.kind) + " dialog \"" +
             request.title + "\"";
  return false;
}
