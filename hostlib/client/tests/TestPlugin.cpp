// Results go to pane 4, which the command dispatch does not clear.
// A small plug-in for the host tests: a server module over TServerModule with
// commands that reach the host through the client library.
#include <vector>
#include "AcrobatReader.h"
#include "ClientApi.h"
#include "ClientHolder.h"
#include "Forms.h"
#include "MessageBoxes.h"
#include "ParameterList.h"
#include "ServerModule.h"
#include "StatusBar.h"

namespace {
// Hands back whatever GetParameterValue leaves in v, which starts empty; its result is not looked
// at, so callers needing a number supply their own default through StrToIntDef.
std::string Param(const char* params, const char* name) {
  std::string v;
  GetParameterValue(params, name, v);
  return v;
}
void Pane(int pane, const std::string& text) { SetStatusBarText(pane, Utf8ToWide(text)); }

class TTestPluginModule : public TServerModule {
public:
  using TServerModule::TServerModule;

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
  void RegisterCommands() override {
    // The handlers capture nothing: a command's inputs are its parameter string and what it asks
    // of the host.
    auto& c = CommandLauncher();
    c.RegisterCommand("Progress", [](IServerView*, const char* p) {
      int total = StrToIntDef(Param(p, "Total"), 0), steps = StrToIntDef(Param(p, "Steps"), 0);
      StatusPercentInit(u"Working", total);
      // Steps is independent of Total, so a caller can end the progress early: Total=10 with
      // Steps=4 makes four updates of 1 and then finishes.
      for (int i = 0; i < steps; ++i) StatusPercentUpdate(1);
      StatusPercentFinish();
      Pane(4, "done " + Param(p, "Label"));
    });
    c.RegisterCommand("Bindings", [](IServerView*, const char*) {
      Pane(4, Format("web=%d force=%s name=%s exists=%d", int(Client_GetUseExternalWebBrowser()),
                     Client_ForceFileNameExtension("dir/a.txt", "nsx").c_str(), VFS_ExtractFileName("/x/b.c").c_str(),
                     int(VFS_FileExists("/no/such/file"))));
    });
    c.RegisterCommand("ShowError", [](IServerView*, const char* p) { ShowErrorBox(Param(p, "Message")); });
    c.RegisterCommand("Confirm", [](IServerView*, const char*) { Pane(4, ConfirmYesNo("Proceed?") ? "yes" : "no"); });
    c.RegisterCommand("AskDialog", [](IServerView*, const char*) {
      // The buffer carries the request out and the answer back, so the call is given its full size
      // and not the length of the text. The zero fill makes it an empty string for
      // SetParameterValue to start from.
      std::vector<char> buf(65535, 0);
      SetParameterValue(buf.data(), buf.size(), "Dialog", "Open");
      RunClientProcess("Client:RunCommonDialog", buf.data(), int32_t(buf.size()));
      Pane(4, Param(buf.data(), "Result") + " " + Param(buf.data(), "Path"));
    });
    c.RegisterCommand("Mark", [](IServerView*, const char* p) { Pane(3, Param(p, "Label")); });
    c.RegisterCommand("Pump", [](IServerView*, const char*) {
      // The pane is written only after the pending messages were handled, so "pumped" marks the
      // end of the pump.
      Application().ProcessMessages();
      Pane(2, "pumped");
    });
    c.RegisterCommand("OpenPdfAtPage", [](IServerView*, const char* p) {
      Pane(4, Format("opened=%d", int(OpenPdfAtPage(Param(p, "File"), StrToIntDef(Param(p, "Page"), 1)))));
    });
    c.RegisterCommand("Prefs", [](IServerView*, const char*) {
      TIntf<IOptionsManager> options;
      CheckHost(Client()->GetOptionsManager(options.Put()), "GetOptionsManager");
      TIntf<IOptionsReader> reader;
      CheckHost(options->GetOptionsReader(u"TestPlugin", u"missing.ini", reader.Put()), "GetOptionsReader");
      int32_t missing = 0;
      // The default of 5 tells a missing entry apart from the 0 the variable starts with.
      reader->ReadInteger(u"Section", u"Key", 5, missing);
      TIntf<IOptionsWriter> writer;
      CheckHost(options->GetOptionsWriter(u"TestPlugin", u"", writer.Put()), "GetOptionsWriter");
      writer->WriteInteger(u"Simulation", u"Runs", 3);
      CheckHost(options->GetOptionsReader(u"TestPlugin", u"", reader.Put()), "GetOptionsReader");
      int32_t runs = 0;
      // Section and key are spelled in another case than when written, and the default is 0, so
      // runs=3 shows that the stored value was found regardless of case.
      reader->ReadInteger(u"SIMULATION", u"runs", 0, runs);
      Pane(4, Format("missing=%d runs=%d", missing, runs));
    });
  }
  static IClient* Client() { return ::GetClient().Get(); }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  // A null out is refused before the next line writes through it; that write leaves the host a
  // null module if a later step fails.
  if (!out) return E_POINTER;
  *out = nullptr;
  return HostCall([&] {
    InitClientLibrary();
    // Detach gives the module's reference to the host instead of releasing it at the end of the
    // lambda.
    auto module = NewServerModule<TTestPluginModule>(client, "TestPlugin");
    *out = module.Detach();
  });
}
