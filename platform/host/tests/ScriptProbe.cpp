// A plug-in for the script tests only, module "Probe". Its processes put what
// they saw in status-bar pane 4, where the host's trace shows it:
//   Open       the probe form, modally: "ModalResult=<n>"; while it is open, the
//              application window's activation messages: "Activation=lost|regained"
//   Confirm    a Yes/No box: "Confirm=<answer>"
//   OpenFile   the Open dialog: "File=<name>" or "File=(cancelled)"
//   Clipboard  the clipboard's text: "Clipboard=<text>"
//   Look       what the look is chosen from, as a plug-in sees it:
//              "Look=<major>.<minor> Themes=<0|1> Luna=<0|1> ReadOnlyEdit=<r,g,b|none>"
// and the host's help services as a plug-in reaches them:
//   Settings   the host's switches: "IntegratedHelpSystem=<0|1>|UseExternalWebBrowser=..
//              |UseLocalizedDialogs=..|HideFloatingPanels=.."
//   Navigate   Address=A[|Open=True]: the navigation object's answers,
//              "Resolved=..|Protocol=..|File=..|Location=..[|Opened=<n>]"
//   HelpFile   Topic=T: "HelpFile=<the host's help file of T>"
//   Translate  [Form=F|]Context=C|Key=K: within form F (when given),
//              "Translation=<text>" or "Translation=(none)"
//   TaskView   Address=A: the task view through the workspace, sent to A:
//              "Navigated=<n>|Path=<its path>|Current=<the current view's path>"
//   Shell      Verb=V|File=F: "Shell=<ShellExecuteA's answer>"
#include <memory>
#include "Dialogs.h"
#include "Forms.h"
#include "HostModule.h"
#include "HostNavigation.h"
#include "HostParameters.h"
#include "HostTranslation.h"
#include "HostWorkspace.h"
#include "ScriptProbeForm.h"
#include "StdCtrls.h"
#include "Themes.h"
#include "WinClipboard.h"
#include "WinModules.h"
#include "WinShell.h"
#include "WinUser.h"
#include "WinVersion.h"

namespace {
std::string ProbeParameter(const char* parameters, const char* name) {
  std::string value;
  THostParameters(parameters ? parameters : "").Find(name, value);
  return value;
}
std::string ProbeW(const WideString& s) { return WideToUtf8(s); }
template <class T>
T ProbeHostExport(const char* name) {
  return reinterpret_cast<T>(GetProcAddress(GetModuleHandleA(nullptr), name));
}

class TProbeModule : public THostModule {
public:
  explicit TProbeModule(IClient* client) : THostModule(client, "Probe") {
    RegisterCommand("Open", [this](IServerView*, const char* parameters) {
      auto form = std::make_unique<TProbeForm>(nullptr);
      // Hooked only when asked: a run that ends with the form still open
      // would leave the hook on the host's window as the process ends.
      const bool hooked = ProbeParameter(parameters, "Hook") == "True";
      const TWindowHook hook = TWindowHook::Of<&TProbeModule::ActivationHook>(this);
      if (hooked) Application().HookMainWindow(hook);
      const int result = form->ShowModal();
      if (hooked) Application().UnhookMainWindow(hook);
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
    RegisterHelpCommands();
  }

private:
  void RegisterHelpCommands() {
    RegisterCommand("Settings", [this](IServerView*, const char*) {
      std::string text;
      for (const char* name :
           {"IntegratedHelpSystem", "UseExternalWebBrowser", "UseLocalizedDialogs", "PrefHideFloatingPanels"}) {
        auto get = ProbeHostExport<int32_t (*)()>(("ClientAPI_Get" + std::string(name)).c_str());
        std::string shown = StartsText("Pref", name) ? std::string(name).substr(4) : std::string(name);
        text += (text.empty() ? "" : "|") + shown + "=" + (get ? IntToStr(get()) : std::string("-"));
      }
      Report(text);
    });
    RegisterCommand("Navigate", [this](IServerView*, const char* parameters) {
      TIntf<IInterface> object;
      Client()->GetNavigation(object.Put());
      auto navigation = object.As<INavigation>();
      if (!navigation) return Report("Navigation=(none)");
      WideString resolved, protocol, file, location;
      navigation->ResolveAddress(Utf8ToWide(ProbeParameter(parameters, "Address")), resolved);
      navigation->SplitAddress(resolved, protocol, file, location);
      std::string text = "Resolved=" + ProbeW(resolved) + "|Protocol=" + ProbeW(protocol) + "|File=" + ProbeW(file) +
                         "|Location=" + ProbeW(location);
      if (SameText(ProbeParameter(parameters, "Open"), "True")) {
        int32_t opened = 0;
        navigation->OpenFile(file, opened);
        text += "|Opened=" + IntToStr(opened);
      }
      Report(text);
    });
    RegisterCommand("HelpFile", [this](IServerView*, const char* parameters) {
      WideString file;
      Client()->GetHelpFileOfTopic(Utf8ToWide(ProbeParameter(parameters, "Topic")), file);
      Report("HelpFile=" + ProbeW(file));
    });
    RegisterCommand("Translate", [this](IServerView*, const char* parameters) {
      TIntf<IInterface> object;
      if (auto get = ProbeHostExport<void (*)(IInterface**)>("ClientAPI_GetTranslationManager")) get(object.Put());
      auto manager = object.As<ITranslationManager>();
      if (!manager) return Report("Translation=(no manager)");
      const std::string form = ProbeParameter(parameters, "Form");
      if (!form.empty()) manager->BeginContext(Utf8ToWide(form));
      WideString text;
      bool found = false;
      manager->Translate(Utf8ToWide(ProbeParameter(parameters, "Context")),
                         Utf8ToWide(ProbeParameter(parameters, "Key")), text, found);
      if (!form.empty()) manager->BeginContext(WideString());
      Report("Translation=" + (found ? ProbeW(text) : std::string("(none)")));
    });
    RegisterCommand("TaskView", [this](IServerView*, const char* parameters) {
      auto get = reinterpret_cast<TGetWorkspace>(GetProcAddress(GetModuleHandleA("Quaystone.so"), "GetWorkspace"));
      TIntf<IWorkspace> workspace;
      if (get) get(workspace.Put());
      WideString path, viewPath, currentPath;
      if (workspace) workspace->GetObjectFullPath(u"PickATask", path);
      TIntf<IInterface> object;
      if (!path.empty()) Client()->GetObjectAtPath(path, object.Put());
      auto browser = object.As<IBrowserView>();
      if (!browser) return Report("Navigated=(no task view)|Path=" + ProbeW(path));
      int32_t result = 0;
      browser->Navigate(Utf8ToWide(ProbeParameter(parameters, "Address")), result);
      if (auto named = object.As<INamedView>()) named->GetViewPath(viewPath);
      TIntf<IServerView> current;
      Client()->GetCurrentView(current.Put());
      if (auto named = current.As<INamedView>()) named->GetViewPath(currentPath);
      Report("Navigated=" + IntToStr(result) + "|Path=" + ProbeW(viewPath) + "|Current=" + ProbeW(currentPath));
    });
    RegisterCommand("Shell", [this](IServerView*, const char* parameters) {
      HINSTANCE h = ShellExecuteA(0, ProbeParameter(parameters, "Verb").c_str(),
                                  ProbeParameter(parameters, "File").c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      Report("Shell=" + IntToStr(intptr_t(h)));
    });
  }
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
