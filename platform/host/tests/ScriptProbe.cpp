// A plug-in for the script tests only, module "Probe". Its processes put what
// they saw in status-bar pane 4, where the host's trace shows it:
//   Open       the probe form, modally: "ModalResult=<n>"; while it is open, the
//              application window's activation messages: "Activation=lost|regained"
//   Confirm    a Yes/No box: "Confirm=<answer>"
//   OpenFile   the Open dialog: "File=<name>" or "File=(cancelled)"
//   Clipboard  the clipboard's text: "Clipboard=<text>"
//   Look       what the look is chosen from, as a plug-in sees it:
//              "Look=<major>.<minor> Themes=<0|1> Luna=<0|1> ReadOnlyEdit=<r,g,b|none>"
#include <memory>
#include "Dialogs.h"
#include "Forms.h"
#include "HostModule.h"
#include "ScriptProbeForm.h"
#include "StdCtrls.h"
#include "Themes.h"
#include "WinClipboard.h"
#include "WinModules.h"
#include "WinVersion.h"

namespace {
class TProbeModule : public THostModule {
public:
  explicit TProbeModule(IClient* client) : THostModule(client, "Probe") {
    RegisterCommand("Open", [this](IServerView*, const char*) {
      auto form = std::make_unique<TProbeForm>(nullptr);
      const TWindowHook hook = TWindowHook::Of<&TProbeModule::ActivationHook>(this);
      Application().HookMainWindow(hook);
      const int result = form->ShowModal();
      Application().UnhookMainWindow(hook);
      Report("ModalResult=" + IntToStr(result));
    });
    RegisterCommand("Confirm", [this](IServerView*, const char*) {
      Report("Confirm=" + IntToStr(MessageDlg("Proceed?", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0)));
    });
    RegisterCommand("OpenFile", [this](IServerView*, const char*) {
      TOpenDialog dialog(nullptr);
      dialog.Title = "Probe deck";
      Report("File=" + (dialog.Execute() ? dialog.FileName : std::string("(cancelled)")));
    });
    RegisterCommand("Clipboard", [this](IServerView*, const char*) {
      std::string text;
      if (OpenClipboard(0)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
          text = static_cast<const char*>(GlobalLock(data));
          GlobalUnlock(data);
        }
        CloseClipboard();
      }
      Report("Clipboard=" + text);
    });
    RegisterCommand("Look", [this](IServerView*, const char*) {
      OSVERSIONINFOA v{};
      v.dwOSVersionInfoSize = sizeof v;
      GetVersionExA(&v);
      using TGetBool = int32_t (*)();
      auto luna = reinterpret_cast<TGetBool>(GetProcAddress(GetModuleHandleA(nullptr), "ClientAPI_GetPrefUseLuna"));
      TColor fill = clNone;
      std::string edit = "none";
      if (ThemeServices().GetColor(TThemeServices::GetElementDetails(TThemedEditText::ReadOnly), TMT_FILLCOLOR, fill))
        edit = Format("%d,%d,%d", GetRValue(fill), GetGValue(fill), GetBValue(fill));
      Report(Format("Look=%u.%u Themes=%d Luna=%d ReadOnlyEdit=", v.dwMajorVersion, v.dwMinorVersion,
                    int(ThemeServices().ThemesEnabled()), luna ? int(luna() != 0) : -1) +
             edit);
    });
  }

private:
  void Report(const std::string& text) { ReportInStatusBar(Client(), text); }
  bool ActivationHook(TMessage& m) {
    if (m.Msg == WM_ACTIVATEAPP) Report(m.WParam ? "Activation=regained" : "Activation=lost");
    return false;
  }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  return CreateServerModule<TProbeModule>(client, out);
}
