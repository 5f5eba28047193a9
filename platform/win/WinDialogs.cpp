#include "WinDialogs.h"
#include "WinMessages.h"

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
  const std::string waiting = std::string("the ") + CommonDialogName(request.kind) + " dialog \"" + request.title + "\"";
  std::string failure;
  // A script may give the answer on a later line: it goes on until it does.
  do {
    answer = {};
    if (Provider() && Provider()(request, answer)) return true;
  } while (RequestMoreInput(waiting, false, &failure));
  if (error) *error = !failure.empty() ? failure : "no scripted answer for " + waiting;
  return false;
}
