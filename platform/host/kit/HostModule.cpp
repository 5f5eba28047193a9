/*
 * Gives a plug-in library its server module: named commands, a view list, and the error handling
 * between them and the host. A launched command is looked up by name and run, and then the current
 * view is refreshed or the status bar cleared. Inside the library a failed host call becomes an
 * exception through CheckHostCall; GuardHostCall turns exceptions back into result codes where the
 * host calls in, so none crosses that boundary.
 */
#include "HostModule.h"
#include <algorithm>
#include "WinModules.h"

namespace {
// Looks up the module by the address of a function linked into it, which yields this library and
// not the host program.
std::string LibraryFileName() {
  return ExtractFileName(ModuleFileOfAddress(reinterpret_cast<const void*>(&GuardHostCall)));
}

// The host's own export, looked up in the program as a plug-in would.
void ReportErrorInfo(const std::string& description) {
  using TSetErrorInfo = void (*)(const char16_t*, const char16_t*, void*);
  auto f = reinterpret_cast<TSetErrorInfo>(GetProcAddress(GetModuleHandleA(nullptr), "ClientAPI_SetErrorInfo"));
  if (f) f(Utf8ToWide(LibraryFileName()).c_str(), Utf8ToWide(description).c_str(), nullptr);
}
}  // namespace

void CheckHostCall(HRESULT code, const char* operation) {
  // The cast prints a negative code as plain hex: E_FAIL from Refresh reads "Host call Refresh
  // failed (code 0x80004005)".
  if (!Succeeded(code)) throw EHostCall(code, Format("Host call %s failed (code 0x%08X)", operation, unsigned(code)));
}

HRESULT GuardHostCall(const std::function<void()>& body) {
  try {
    body();
    return S_OK;
  } catch (const EHostCall& e) {
    ReportErrorInfo(e.what());
    // An exception must never reach the host as success, so a success code carried by one becomes
    // E_FAIL.
    return Succeeded(e.Code) ? E_FAIL : e.Code;
  } catch (const std::exception& e) {
    ReportErrorInfo(e.what());
    return E_FAIL;
  } catch (...) {
    ReportErrorInfo("");
    return E_FAIL;
  }
}

// Does nothing when the client is null or has no process launcher. A failed run throws, so calls
// coming from the host need GuardHostCall around this.
void RunHostProcess(IClient* client, const std::string& process, char* parameters, int32_t size, IServerView* view) {
  if (!client) return;
  if (auto launcher = TIntf<IClient>(client).As<IProcessLauncher>())
    CheckHostCall(launcher->RunProcess(process.c_str(), parameters, size, view), "RunProcess");
}

THostModule::THostModule(IClient* client, std::string name) : client_(client), name_(std::move(name)) {}

void THostModule::RegisterCommand(const std::string& name, TCommand run) { commands_.emplace(name, std::move(run)); }

void THostModule::AfterCommand() {
  if (!client_) return;
  TIntf<IServerView> current;
  CheckHostCall(client_->GetCurrentView(current.Put()), "GetCurrentView");
  if (current) {
    CheckHostCall(current->Refresh(), "Refresh");
    return;
  }
  for (int pane = 1; pane <= 3; ++pane) {
    TIntf<IUserInterfaceManager> ui;
    CheckHostCall(client_->GetUserInterfaceManager(ui.Put()), "GetUserInterfaceManager");
    if (ui) CheckHostCall(ui->SetStatusBarText(pane, u""), "SetStatusBarText");
  }
}

HRESULT THostModule::TLauncher::LaunchCommand(const char* command, char* parameters, int32_t, IServerView* view) {
  return GuardHostCall([&] {
    auto it = module_.commands_.find(command ? command : "");
    // An unknown command still answers S_OK, but skips the refresh. A command that throws skips it
    // too.
    if (it == module_.commands_.end()) return;
    if (it->second) it->second(view, parameters ? parameters : "");
    module_.AfterCommand();
  });
}

HRESULT THostModule::TLauncher::GetCommandState(const char*, const char*, IServerView*, int32_t& enabled,
                                                int32_t& checked, int32_t& visible, uint8_t& first, uint8_t& second) {
  // Every command is enabled and visible; none has a checked state.
  enabled = -1;
  checked = 0;
  visible = -1;
  first = second = 0;
  return S_OK;
}

// Creates no document yet reports success, so callers must test the pointer, not the code.
HRESULT THostModule::CreateServerDocument(const WideString&, const WideString&, IServerDocument** out) {
  if (out) *out = nullptr;
  return S_OK;
}

HRESULT THostModule::CreateDocumentWithFlag(const WideString&, const WideString&, bool, IServerDocument** out) {
  if (out) *out = nullptr;
  return S_OK;
}

HRESULT THostModule::DestroyDocument(IServerDocument* document) {
  return GuardHostCall([&] {
    if (document) CheckHostCall(document->TearDown(), "TearDown");
  });
}

HRESULT THostModule::GetHandle(void*& module) {
  module = GetModuleHandleA(LibraryFileName().c_str());
  return S_OK;
}

HRESULT THostModule::GetView(int32_t index, IServerView** out) {
  if (index < 0 || size_t(index) >= views_.size()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return ReturnIntf(views_[size_t(index)].Get(), out);
}

HRESULT THostModule::RemoveView(IServerView* view) {
  // Compares pointers and drops every match, so a view added twice goes in one call; an unknown
  // view changes nothing.
  std::erase_if(views_, [&](const TIntf<IServerView>& v) { return v.Get() == view; });
  return S_OK;
}

HRESULT THostModule::AddView(IServerView* view) {
  if (view) views_.emplace_back(view);
  return S_OK;
}

void ReportInStatusBar(IClient* client, const std::string& text) {
  TIntf<IUserInterfaceManager> ui;
  CheckHostCall(client->GetUserInterfaceManager(ui.Put()), "GetUserInterfaceManager");
  // Pane 4 lies outside the panes 1 to 3 that AfterCommand clears, so the text outlasts the
  // command that reported it.
  CheckHostCall(ui->SetStatusBarText(4, Utf8ToWide(text)), "SetStatusBarText");
}
