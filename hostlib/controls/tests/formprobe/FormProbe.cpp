// A plug-in for the whole-road tests of forms only, server "Probe". One
// preference page, "Page1", with a check box and a button: the check box is
// kept as "Checked" (-1 or 0) in section "Probe" of Probe.ini; the page paints
// green stripes, and a transparent holder panel over them lets them show
// through. The process "ShowDialog" shows the sizeable dialog "Options"
// (Kind=Wizard: a wizard dialog instead), whose document button opens the
// parameter Address as a help document, whose link label opens the parameter
// Link (when given) and whose browse button asks for a file with the open
// dialog. The process "RaiseError" raises an error of the
// class its parameter Class names and hands it to the application's error
// handling, as an error in an event handler is. The process "RunModelWizard"
// starts the front end's model wizard of kind "general", subkind "generic
// editor" at once, as a model editor does, and prints the wizard's result.
#include <cstdio>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "ContextHelp.h"
#include "Dialogs.h"
#include "FormBases.h"
#include "FormStreams.h"
#include "LinkLabel.h"
#include "OptionsForms.h"
#include "ParameterList.h"
#include "ResourceStreams.h"
#include "ServerModule.h"
#include "StdCtrls.h"
#include "WinInput.h"
#include "WinModules.h"
#include "WinWindows.h"
#include "WinXPButtons.h"

namespace {
constexpr WPARAM kProbeSizeFromBottomRight = 8;

class TProbeDialog : public TServerDialog {
public:
  TProbeDialog(TComponent* owner, std::string address, const std::string& link)
      : TServerDialog(owner), address_(std::move(address)) {
    static const bool registered =
        (RegisterMethodTable({IsInstanceOf<TProbeDialog>,
                              {PublishedMethod("DocumentButtonClick", &TProbeDialog::DocumentButtonClick),
                               PublishedMethod("BrowseButtonClick", &TProbeDialog::BrowseButtonClick)}}),
         true);
    (void)registered;
    CreateDialog(HInstance());
    if (auto* label = dynamic_cast<TLinkLabel*>(FindComponent("Link_Guide")); label && !link.empty())
      label->Link = link;
    // The grip sizes the dialog from its corner, as a size grip does.
    if (auto* grip = dynamic_cast<TControl*>(FindComponent("Panel_Grip")))
      grip->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        POINT at{};
        GetCursorPos(&at);
        ReleaseCapture();
        SendMessageA(Handle(), WM_SYSCOMMAND, SC_SIZE + kProbeSizeFromBottomRight, MAKELPARAM(at.x, at.y));
      };
  }
  void DocumentButtonClick(TObject*) { OpenHelpDocument(address_); }
  void BrowseButtonClick(TObject*) {
    TOpenDialog dialog(this);
    dialog.Title = "Probe file";
    if (!dialog.Execute()) return;
    if (auto* edit = dynamic_cast<TEdit*>(FindComponent("Edit1"))) edit->SetText(dialog.FileName);
  }

private:
  std::string address_;
};

class TProbeWizard : public TWizardDialog {
public:
  explicit TProbeWizard(TComponent* owner) : TWizardDialog(owner) { CreateDialog(HInstance()); }
};

void ShowProbeDialog(IServerView*, const char* parameters) {
  std::string address, kind, link;
  GetParameterValue(parameters, "Address", address);
  GetParameterValue(parameters, "Kind", kind);
  GetParameterValue(parameters, "Link", link);
  std::unique_ptr<TServerDialog> dialog;
  if (SameText(kind, "Wizard")) dialog = std::make_unique<TProbeWizard>(nullptr);
  else dialog = std::make_unique<TProbeDialog>(nullptr, address, link);
  dialog->ShowModal();
}

// The front end is reached through its module only when the host loaded it.
void RunProbeModelWizard(IServerView*, const char*) {
  using TRunWizardDialog = void (*)(const char* kind, const char* subKind, char* result);
  HMODULE kestra = GetModuleHandleA("Kestra.dll");
  auto run = kestra ? reinterpret_cast<TRunWizardDialog>(GetProcAddress(kestra, "RunWizardDialog")) : nullptr;
  if (!run) {
    std::printf("model wizard: the front end is not loaded\n");
    return;
  }
  char result[1024] = {};
  run("general", "generic editor", result);
  std::printf("model wizard result: %s\n", result);
  // Late calls of a wizard find no chooser any more and do nothing.
  for (const char* name : {"HideFirstWizard", "CloseFirstWizard"})
    if (auto late = reinterpret_cast<void (*)()>(GetProcAddress(kestra, name))) late();
  if (auto show = reinterpret_cast<void (*)(int32_t, int32_t)>(GetProcAddress(kestra, "ShowFirstWizard"))) show(5, 5);
  std::fflush(stdout);
}

// Errors as another library's copies of these classes name them.
class EOleError : public Exception {
  using Exception::Exception;
};
class EOleSysError : public EOleError {
  using EOleError::EOleError;
};
class EPTStgException : public Exception {
  using Exception::Exception;
};

void RaiseProbeError(IServerView*, const char* parameters) {
  std::string className, message;
  GetParameterValue(parameters, "Class", className);
  GetParameterValue(parameters, "Message", message);
  struct TRaise {
    const char* name;
    void (*raise)(const std::string& message);
  };
  static const TRaise kRaises[] = {
      {"EOleSysError", [](const std::string& m) { throw EOleSysError(m); }},
      {"EPTStgException", [](const std::string& m) { throw EPTStgException(m); }},
      {"EExternal", [](const std::string& m) { throw EExternal(m, 0xC0000005); }},
      {"EConvertError", [](const std::string& m) { throw EConvertError(m); }},
  };
  for (const TRaise& r : kRaises) {
    if (!SameText(className, r.name)) continue;
    try {
      r.raise(message);
    } catch (const std::exception& e) {
      Application().HandleException(e);
    }
  }
}

class TProbePage : public TOptionsForm {
public:
  explicit TProbePage(TComponent* owner) : TOptionsForm(owner) {
    SetName("ProbePage");
    SetCaption("Page1");
    SetBounds(0, 0, 360, 280);
    check_ = new TXPCheckBox(this);
    check_->SetName("CheckBox_Probe");
    check_->SetParent(this);
    check_->SetCaption("Probe option");
    check_->SetBounds(16, 16, 160, 17);
    check_->SetTabStop(true);
    auto* button = new TXPBitBtn(this);
    button->SetName("BitBtn_Probe");
    button->SetParent(this);
    button->SetCaption("Details");
    button->SetBounds(16, 48, 90, 25);
    button->SetTabStop(true);
    auto* panel = new TExternalFormComponent(this);
    panel->SetName("Panel_Transparent");
    panel->SetParent(this);
    panel->SetBounds(200, 16, 120, 60);
    panel->SetTabStop(false);
    panel->Perform(CM_SETTRANSPARENT, 1);
    OnPaint = [this](TObject*) {
      Canvas()->Brush()->SetColor(TColor(RGB(40, 90, 60)));
      for (int y = 0; y < Height(); y += 8) Canvas()->FillRect(Rect(190, y, 330, y + 4));
    };
  }

protected:
  void LoadControls() override {
    int32_t value = 0;
    if (auto reader = Reader()) reader->ReadInteger(u"Probe", u"Checked", 0, value);
    check_->SetState(value != 0 ? cbChecked : cbUnchecked);
    // Filling the controls is no change of the user's.
    SetModified(true);
  }
  void DoSaveToPreferences() override {
    TIntf<IOptionsWriter> writer;
    if (auto options = Options()) options->GetOptionsWriter(u"Probe", u"", writer.Put());
    if (writer) writer->WriteInteger(u"Probe", u"Checked", check_->Checked() ? -1 : 0);
  }
  void DoSetDefaults() override { check_->SetState(cbUnchecked); }

private:
  TIntf<IOptionsReader> Reader() {
    TIntf<IOptionsReader> reader;
    if (auto options = Options()) options->GetOptionsReader(u"Probe", u"", reader.Put());
    return reader;
  }
  static TIntf<IOptionsManager> Options() {
    TIntf<IOptionsManager> options;
    if (auto client = GetClient()) client->GetOptionsManager(options.Put());
    return options;
  }
  TXPCheckBox* check_;
};

class TProbeModule : public TServerModule {
public:
  TProbeModule(IClient* client, const std::string& name) : TServerModule(client, name) {}

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
  void RegisterCommands() override {
    CommandLauncher().RegisterCommand("ShowDialog", ShowProbeDialog);
    CommandLauncher().RegisterCommand("RunModelWizard", RunProbeModelWizard);
    CommandLauncher().RegisterCommand("RaiseError", RaiseProbeError);
  }
  void RegisterPreferencePages() override { RegisterPreferencePage<TProbePage>("Page1"); }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HostCall([&] {
    InitClientLibrary();
    auto module = NewServerModule<TProbeModule>(client, "Probe");
    *out = module.Detach();
  });
}
