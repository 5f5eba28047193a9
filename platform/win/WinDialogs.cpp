/*
 * Runs a common dialog without a person by asking a provider the host has set. RunCommonDialog
 * copies the request and builds a TCommonDialogWindow, which creates the window, disables the
 * owner and calls the hook. It then asks the provider until it answers or RequestMoreInput gives
 * up. Leaving the function destroys that object, which hands back the owner and the focus.
 */
#include "WinDialogs.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinUser.h"
#include "WinWindows.h"

namespace {
TCommonDialogProvider& Provider() {
  static TCommonDialogProvider p;
  return p;
}
}  // namespace

void SetCommonDialogProvider(TCommonDialogProvider provider) { Provider() = std::move(provider); }

// Indexed by the enum's value, so the order must follow TCommonDialogKind, as in CommonDialogSize:
// Folder is 4 and gives "Folder".
const char* CommonDialogName(TCommonDialogKind kind) {
  static const char* names[] = {"Open", "Save", "Color", "Font", "Folder", "ModelBrowser"};
  return names[int(kind)];
}

SIZE CommonDialogSize(TCommonDialogKind kind) {
  static const SIZE sizes[] = {{563, 419}, {563, 419}, {229, 326}, {430, 340}, {326, 400}, {500, 400}};
  return sizes[int(kind)];
}

namespace {
constexpr const char* kCommonDialogClass = "#32770";

// The dialog's window for as long as it runs; the owner is disabled meanwhile.
class TCommonDialogWindow {
public:
  explicit TCommonDialogWindow(TCommonDialogRequest& request) : owner_(request.owner) {
    WNDCLASSA cls{};
    if (!GetClassInfoA(0, kCommonDialogClass, &cls)) {
      cls.lpfnWndProc = DefWindowProcA;
      cls.lpszClassName = kCommonDialogClass;
      RegisterClassA(&cls);
    }
    const SIZE size = CommonDialogSize(request.kind);
    window_ = CreateWindowExA(WS_EX_DLGMODALFRAME, kCommonDialogClass, request.title.c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, size.cx, size.cy, owner_, 0, 0, nullptr);
    request.window = window_;
    // Disabling the owner takes the focus from it; the end gives it back, as a modal dialog's does.
    focus_ = GetFocus();
    // An owner that was already disabled, say by an outer dialog, stays disabled at the end.
    ownerWasEnabled_ = owner_ && IsWindowEnabled(owner_);
    if (ownerWasEnabled_) EnableWindow(owner_, 0);
    if (request.hook && window_) {
      request.hook(window_, WM_INITDIALOG, 0, 0);
      if (request.kind == TCommonDialogKind::Open || request.kind == TCommonDialogKind::Save) {
        NMHDR done{window_, 0, CDN_INITDONE};
        request.hook(window_, WM_NOTIFY, 0, LPARAM(&done));
      }
    }
    if (owner_ && window_) SendMessageA(owner_, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(window_));
  }
  ~TCommonDialogWindow() {
    // The owner is enabled before the dialog goes, since Windows does not activate a disabled
    // window.
    if (ownerWasEnabled_) EnableWindow(owner_, 1);
    if (window_) DestroyWindow(window_);
    if (focus_ && IsWindow(focus_) && GetFocus() != focus_) SetFocus(focus_);
  }

private:
  HWND owner_, window_ = 0, focus_ = 0;
  bool ownerWasEnabled_ = false;
};
}  // namespace

bool RunCommonDialog(const TCommonDialogRequest& request, TCommonDialogAnswer& answer, std::string* error) {
  const std::string waiting =
      std::string("the ") + CommonDialogName(request.kind) + " dialog \"" + request.title + "\"";
  // A copy, because the window handle is written into it and the caller's request is const.
  TCommonDialogRequest running = request;
  TCommonDialogWindow window(running);
  std::string failure;
  // A script may give the answer on a later line: it goes on until it does.
  do {
    // Cleared on each pass, so fields left by a failed attempt don't leak into the next. True also
    // covers Cancel, which shows as accepted being false.
    answer = {};
    if (Provider() && Provider()(running, answer)) return true;
  } while (RequestMoreInput(waiting, false, &failure));
  if (error) *error = !failure.empty() ? failure : "no scripted answer for " + waiting;
  return false;
}
