/*
 * Keeps the library's connection to its host: the client interface, the server module and the
 * workspace module's entry, all in one static state. InitClientLibrary binds the export tables and
 * fetches the client, and the query functions then go through that client. Failing host codes
 * become EHostError through CheckHost, while an absent client gives an empty or zero answer.
 * FinalizeClientLibrary undoes all of it, after which initialising can run again.
 */
#include "ClientHolder.h"
#include "ClientApi.h"
#include "ModuleNames.h"
#include "ParameterList.h"
#include "ResourceStreams.h"
#include "WinModules.h"

namespace {
using TGetInterfaceExport = int32_t (*)(IInterface** out);
struct ClientHolderState {
  TIntf<IClient> client;
  IServerModule* serverModule = nullptr;  // not counted: the module holds itself here
  void* workspaceModule = nullptr;
  TGetWorkspace getWorkspace = nullptr;
  bool initialised = false;
  bool lunaRead = false, useLuna = false;
};
ClientHolderState& Holder() {
  static ClientHolderState s;
  return s;
}

// GetModuleHandleA finds only modules already loaded and loads none. An absent module or export
// gives null, while a failing call throws.
TIntf<IInterface> CallInterfaceExport(std::string_view module, const char* exportName) {
  TIntf<IInterface> out;
  HMODULE h = GetModuleHandleA(std::string(module).c_str());
  auto f = h ? reinterpret_cast<TGetInterfaceExport>(GetProcAddress(h, exportName)) : nullptr;
  if (f) CheckHost(f(out.Put()), exportName);
  return out;
}
}  // namespace

void CheckHost(HRESULT code, const char* operation) {
  if (!Succeeded(code)) throw EHostError(code, Format("Host call %s failed (code 0x%08X)", operation, unsigned(code)));
}

TIntf<IClient> GetClient() { return Holder().client; }
void SetClient(IClient* client) { Holder().client = TIntf<IClient>(client); }
TIntf<IServerModule> GetServerModule() { return TIntf<IServerModule>(Holder().serverModule); }
void SetServerModule(IServerModule* module) { Holder().serverModule = module; }
// Clears only its own registration, so a module that goes away late does not remove a successor.
// The pointer is not counted, so a module must call this before it is destroyed.
void ClearServerModule(IServerModule* module) {
  if (Holder().serverModule == module) Holder().serverModule = nullptr;
}

void InitClientLibrary() {
  auto& s = Holder();
  if (s.initialised) return;
  // Set before the work, so a nested call returns at once.
  s.initialised = true;
  BindVfsApi();
  BindClientApi();
  InitHostModuleFlag();
  TIntf<IClient> client;
  Client_GetClientInterface(client);
  // A client given earlier through SetClient stays when the host supplies none.
  if (client) s.client = client;
}

void FinalizeClientLibrary() {
  // Comes first because it still calls the host; the client reference is released by the state
  // reset at the end.
  UnbindClientApi();
  ResetParameterListState();
  Holder() = ClientHolderState{};
}

void InitHostModuleFlag() {
  auto& s = Holder();
  if (s.lunaRead) return;
  s.lunaRead = true;
  // Inside the executable itself there is no separate host to ask, so the flag keeps its value.
  if (HInstance() == GetModuleHandleA(nullptr)) return;
  BindClientApi();
  s.useLuna = Client_GetPrefUseLuna();
}
bool HostUseLuna() { return Holder().useLuna; }
void SetHostUseLuna(bool on) { Holder().useLuna = on; }

// S_OK with a null workspace means that the module or its export is absent, so callers must test
// the pointer too.
HRESULT GetWorkspaceInterface(TIntf<IWorkspace>& workspace) {
  workspace.Reset();
  auto& s = Holder();
  // Looked up on each call: the workspace module may be unloaded and loaded
  // again, and an entry kept from before would point into freed code.
  const HMODULE module = GetModuleHandleA(std::string(kQuaystoneModule).c_str());
  // The export is looked up again only when the handle changes. An unloaded module gives a null
  // handle, which also drops the old entry.
  if (module != s.workspaceModule) {
    s.workspaceModule = module;
    s.getWorkspace = module ? reinterpret_cast<TGetWorkspace>(GetProcAddress(module, "GetWorkspace")) : nullptr;
  }
  if (!s.getWorkspace) return S_OK;
  try {
    CheckHost(s.getWorkspace(workspace.Put()), "GetWorkspace");
  } catch (const EHostError& e) {
    // This function reports by code, so the exception ends here and nothing the failed call stored
    // is passed on.
    workspace.Reset();
    return e.Code;
  }
  return S_OK;
}

TIntf<IServerView> GetCurrentView() {
  TIntf<IServerView> view;
  if (auto c = GetClient()) CheckHost(c->GetCurrentView(view.Put()), "GetCurrentView");
  return view;
}

THostWindow GetMainWindowHandle() {
  THostWindow h = 0;
  if (auto c = GetClient()) CheckHost(c->GetMainWindowHandle(h), "GetMainWindowHandle");
  return h;
}

TIntf<IInterface> OpenObjectByName(const std::string& name) {
  TIntf<IInterface> object;
  TIntf<IWorkspace> ws;
  // The code can be ignored: a failure leaves ws null, which ends in the same null result as an
  // absent workspace.
  GetWorkspaceInterface(ws);
  auto client = GetClient();
  if (!ws || !client) return object;
  WideString path;
  CheckHost(ws->GetObjectFullPath(Utf8ToWide(name), path), "GetObjectFullPath");
  if (!path.empty()) CheckHost(client->GetObjectAtPath(path, object.Put()), "GetObjectAtPath");
  return object;
}

// Silently does nothing without a client or when the client offers no launcher, so the caller
// cannot tell that the process was not run.
void RunClientProcess(const std::string& process, char* parameters, int32_t size, IServerView* view) {
  auto client = GetClient();
  if (!client) return;
  auto launcher = client.As<IProcessLauncher>();
  if (launcher) CheckHost(launcher->RunProcess(process.c_str(), parameters, size, view), "RunProcess");
}

// Empty without a client, which makes the library tests based on the kind false. IsDesignLibFile
// goes by the extension and needs no host.
std::string GetDocumentKindOf(const std::string& fileName) {
  WideString kind;
  if (auto c = GetClient()) CheckHost(c->GetDocumentKind(Utf8ToWide(fileName), kind), "GetDocumentKind");
  return WideToUtf8(kind);
}

bool IsIntLibraryFile(const std::string& f) { return SameText(GetDocumentKindOf(f), "INTLIBRARY"); }
bool IsDatabaseLibraryFile(const std::string& f) {
  std::string k = GetDocumentKindOf(f);
  return SameText(k, "DATABASELIB") || SameText(k, "SVNDATABASELIB");
}
bool IsDesignLibFile(const std::string& f) { return SameText(ExtractFileExt(f), ".DesignLib"); }
bool IsLibraryFile(const std::string& f) {
  return IsIntLibraryFile(f) || IsDatabaseLibraryFile(f) || IsDesignLibFile(f);
}

// Judges the part before the first "/". "/usr/x" has an empty head and gives 0; "C:/lib/x" has the
// head "C:" and gives 3. For "deck/part" the host is asked about "deck": a kind starting with
// UNKNOWN gives 1, any other gives 2, including the empty kind when there is no client.
uint8_t ClassifyModelLocation(const std::string& location) {
  std::string head = location.substr(0, location.find('/'));
  if (head.empty()) return 0;
  if (head.size() >= 2 && head[1] == ':' && std::isalpha((unsigned char)head[0])) return 3;
  return StartsText("UNKNOWN", GetDocumentKindOf(head)) ? 1 : 2;
}

TIntf<IInterface> GetLibraryManager() { return CallInterfaceExport(kRavelinModule, "LibApi_GetLibraryManager"); }
TIntf<IInterface> GetModelTypeManager() { return CallInterfaceExport(kRavelinModule, "LibApi_GetModelTypeManager"); }
