/*
 * Connects the plug-in to the host as the server module "SIM": it registers commands and
 * preference pages, answers interface queries and reacts to closing documents.
 * CreateKestraServerModule builds the module, records it as the process's instance and then loads
 * the preferences; the destructor saves them and clears the instance. Some of the free functions
 * use that instance directly, while others ask the host for the server named "Sim" and query it
 * for an interface.
 */
#include "KestraServerModule.h"
#include "ClientApi.h"
#include "ClientHolder.h"
#include "ModelPainters.h"
#include "RecentExpressions.h"
#include "SimCommands.h"
#include "Simulator.h"

namespace {
// The host's document notification that a document is about to close.
constexpr int32_t kDocumentClosing = 8;
// A plain pointer that holds no reference, so it does not keep the module alive; the destructor
// resets it.
TKestraServerModule*& Instance() {
  static TKestraServerModule* m = nullptr;
  return m;
}

TIntf<IOptionsManager> OptionsManager() {
  TIntf<IOptionsManager> options;
  if (auto client = GetClient()) CheckHost(client->GetOptionsManager(options.Put()), "GetOptionsManager");
  return options;
}
}  // namespace

TKestraServerModule::TKestraServerModule(IClient* client) : TServerModule(client, "SIM") {
  CreateSimulator();
  preferences_ = std::make_unique<TSimPreferences>(static_cast<IServerModule*>(this));
  LoadEngineLibrary();
}

// Runs after the base's creation steps, which registered the commands.
void TKestraServerModule::AfterCreation() { LoadKestraPreferences(); }

// Saving comes first because it needs preferences_, and the engine library is freed only after the
// simulator.
TKestraServerModule::~TKestraServerModule() {
  try {
    SaveKestraPreferences();
  } catch (const std::exception&) {
    // The host is going away; preferences that cannot be written are lost.
  }
  FreeSimulator();
  preferences_.reset();
  FreeEngineLibrary();
  // Another module may have been recorded since, and its pointer must not be cleared.
  if (Instance() == this) Instance() = nullptr;
}

// The preferences, the simulation server and the model server's interfaces belong to this module,
// so AddRef counts on the module itself: a caller holding one of them keeps the whole module
// alive. A null out, or an interface not found here, goes on to the base class.
HRESULT TKestraServerModule::QueryInterface(const TGUID& iid, void** out) {
  if (iid == ISimPreferences::IID && preferences_ && out) {
    *out = static_cast<ISimPreferences*>(preferences_.get());
    AddRef();
    return S_OK;
  }
  if (iid == ISimServerModule::IID && out) {
    *out = static_cast<ISimServerModule*>(&simServerModule_);
    AddRef();
    return S_OK;
  }
  if (void* found = out ? modelServer_.Find(iid) : nullptr) {
    *out = found;
    AddRef();
    return S_OK;
  }
  return TServerModule::QueryInterface(iid, out);
}

std::unique_ptr<TCommandLauncher> TKestraServerModule::CreateCommandLauncher() {
  return std::make_unique<TCommandLauncher>(ModuleName());
}

void TKestraServerModule::RegisterCommands() {
  // Used for the two commands that need a netlist document in focus; the others are registered
  // without such a check.
  auto enabledIfNetlist = [](IServerView* view, const char*, int32_t& enabled, int32_t&, int32_t&, uint8_t&, uint8_t&) {
    IsNetlistDocumentFocused(view, enabled);
  };
  auto& c = CommandLauncher();
  c.RegisterCommand("RunSimulator", RunSimulatorCommand, enabledIfNetlist);
  c.RegisterCommand("StopSimulator", StopSimulatorCommand);
  c.RegisterCommand("ViewError", ViewErrorCommand);
  c.RegisterCommand("RunDialog_AnalysesSetup", AnalysesSetupCommand, enabledIfNetlist);
  c.RegisterCommand("AddNsxToNewProject", AddNsxToNewProjectCommand);
  c.RegisterCommand("RunPellarModelWizard", RunModelWizardCommand);
}

void TKestraServerModule::RegisterPreferencePages() {
  RegisterPreferencePage("SIMetrix", SimPrefsForm_SIMetrixClass());
  RegisterPreferencePage("CharCircuits", SimPrefsForm_CharacteristicCircuitsClass());
}

// Stops the simulator when the data file of its current netlist is being closed. Other
// notifications and other documents are ignored.
void TKestraServerModule::DoReceiveNotification(INotification* notification) {
  if (!notification) return;
  TIntf<IDocumentNotification> n = TIntf<INotification>(notification).As<IDocumentNotification>();
  if (!n) return;
  int32_t code = 0;
  CheckHost(n->GetCode(code), "GetCode");
  if (code != kDocumentClosing) return;
  TIntf<IServerDocument> doc;
  CheckHost(n->GetDocument(doc.Put()), "GetDocument");
  if (!doc) return;
  WideString file;
  CheckHost(doc->GetFileName(file), "GetFileName");
  const std::string& netlist = Simulator().NetlistFileName;
  // With the netlist "Amp.nsx", closing "Amp.sdf" in the same folder stops the run, while closing
  // "Amp.nsx" does not. An empty netlist name matches nothing.
  if (!netlist.empty() && SameText(WideToUtf8(file), Client_ForceFileNameExtension(netlist, "sdf"))) Simulator().Stop();
}

// Without an options manager or a reader, preferences_ keeps the values it was constructed with.
void TKestraServerModule::LoadKestraPreferences() {
  auto options = OptionsManager();
  if (!options) return;
  TIntf<IOptionsReader> reader;
  CheckHost(options->GetOptionsReader(u"SIM", Utf8ToWide(GetKestraIniFileName()), reader.Put()), "GetOptionsReader");
  if (reader) preferences_->Read(*reader.Get());
}

void TKestraServerModule::SaveKestraPreferences() {
  auto options = OptionsManager();
  if (!options || !preferences_) return;
  TIntf<IOptionsWriter> writer;
  CheckHost(options->GetOptionsWriter(u"SIM", Utf8ToWide(GetKestraIniFileName()), writer.Put()), "GetOptionsWriter");
  if (writer) preferences_->Write(*writer.Get());
}

TKestraServerModule* KestraServerModule() { return Instance(); }
// Must be called only while a module is recorded, since the instance is dereferenced;
// GetServerSimPreferences returns an empty interface in that case.
TSimPreferences& GetServerPreferences() { return Instance()->Preferences(); }

TIntf<ISimPreferences> GetServerSimPreferences() {
  return Instance() ? TIntf<ISimPreferences>(&Instance()->Preferences()) : TIntf<ISimPreferences>();
}

// Asks for the server, starts it if it is not there and asks again. The result is empty when there
// is no client or the start fails, so callers have to check it.
TIntf<IServerModule> GetSimServer() {
  TIntf<IServerModule> server;
  auto client = GetClient();
  if (!client) return server;
  CheckHost(client->GetServerModuleByName(u"Sim", server.Put()), "GetServerModuleByName");
  if (!server && Succeeded(client->StartServer(u"Sim")))
    CheckHost(client->GetServerModuleByName(u"Sim", server.Put()), "GetServerModuleByName");
  return server;
}

TIntf<ISimPreferences> GetSimPreferences() { return GetSimServer().As<ISimPreferences>(); }
TIntf<IGetLibraryReportInfo> GetSimLibraryReportInfo() { return GetSimServer().As<IGetLibraryReportInfo>(); }
HRESULT TKestraSimServerModule::CreateModelPainter(ISimModelPainter** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Detach passes the painter's reference to the caller, who must release it; out was set to null
  // beforehand, so a failure leaves no stale pointer.
  return HostCall([&] { *out = NewModelPainter().Detach(); });
}

TIntf<ISimServerModule> GetSimServerModule() { return GetSimServer().As<ISimServerModule>(); }

TIntf<TKestraServerModule> CreateKestraServerModule(IClient* client) {
  // The module keeps its recent and favourite filter expressions.
  InstallExpressionListHooks();
  auto module = NewServerModule<TKestraServerModule>(client);
  // Recorded only after construction, so code that runs in the constructor or the base's creation
  // steps does not find this module through Instance yet. It is set before AfterCreation, so
  // loading the preferences can already rely on it.
  Instance() = module.Get();
  module->AfterCreation();
  return module;
}
