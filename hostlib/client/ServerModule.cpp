/*
 * Carries out the host's calls on a plug-in's server module: running commands, making and closing
 * documents, listing views and making option pages. Work that can raise an error goes through
 * HostCall, so that no C++ exception crosses into the host. The constructor publishes the module
 * as the current one, and AfterConstruction must follow before the launcher is used. Documents,
 * views, launcher and pages belong to the module and go in its destructor. A separate part at the
 * end queues forms whose freeing must wait for a later message.
 */
#include "ServerModule.h"
#include <algorithm>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "Forms.h"
#include "OptionsForms.h"
#include "StatusBar.h"
#include "WinModules.h"

namespace {
struct ServerModuleState {
  TServerModule* current = nullptr;
};
ServerModuleState& Modules() {
  static ServerModuleState s;
  return s;
}

// The address of a function in this library identifies the file that holds this code, which need
// not be the host's program file.
std::string LibraryFileName() { return ExtractFileName(ModuleFileOfAddress(reinterpret_cast<const void*>(&HostCall))); }
}  // namespace

HRESULT HostCall(const std::function<void()>& body) {
  try {
    body();
    return S_OK;
  } catch (const EHostError& e) {
    Client_SetErrorInfo(Utf8ToWide(LibraryFileName()), Utf8ToWide(e.what()), nullptr);
    // An error that carries a success code still has to reach the host as a failure, so E_FAIL
    // replaces it.
    return Succeeded(e.Code) ? E_FAIL : e.Code;
  } catch (const std::exception& e) {
    Client_SetErrorInfo(Utf8ToWide(LibraryFileName()), Utf8ToWide(e.what()), nullptr);
    return E_FAIL;
  } catch (...) {
    // Something thrown that is not a standard exception has no message to pass on, so the
    // description stays empty.
    Client_SetErrorInfo(Utf8ToWide(LibraryFileName()), u"", nullptr);
    return E_FAIL;
  }
}

void TCommandLauncher::RegisterCommand(const std::string& name, TCommandProc run, TCommandStateProc state) {
  if (commands_.count(name)) return;
  commands_.emplace(name, std::make_unique<TCommandHandler>(TCommandHandler{std::move(run), std::move(state)}));
}

bool TCommandLauncher::HasCommand(const std::string& name) const { return commands_.count(name) != 0; }

HRESULT TCommandLauncher::LaunchCommand(const char* command, char* parameters, int32_t, IServerView* view) {
  return HostCall([&] {
    auto it = commands_.find(command ? command : "");
    // An unknown command, or a null one looked up as the empty name, does nothing, refreshes
    // nothing and still answers S_OK.
    if (it == commands_.end()) return;
    if (it->second->Run) it->second->Run(view, parameters ? parameters : "");
    // The current view is asked for after the run, since the command may have changed it. With no
    // view left, the three status panes are blanked instead.
    if (auto current = GetCurrentView()) CheckHost(current->Refresh(), "Refresh");
    else
      for (int pane = 1; pane <= 3; ++pane) SetStatusBarText(pane, u"");
  });
}

HRESULT TCommandLauncher::GetCommandState(const char* command, const char* parameters, IServerView* view,
                                          int32_t& enabled, int32_t& checked, int32_t& visible, uint8_t& first,
                                          uint8_t& second) {
  // Set before the lookup, so a command that is unknown or has no State answers enabled -1,
  // checked 0 and visible -1. A State procedure need only change what differs.
  enabled = -1;
  checked = 0;
  visible = -1;
  first = second = 0;
  return HostCall([&] {
    auto it = commands_.find(command ? command : "");
    if (it != commands_.end() && it->second->State)
      it->second->State(view, parameters ? parameters : "", enabled, checked, visible, first, second);
  });
}

std::function<void(TServerModule&)>& TServerModule::CreationHook() {
  // Made on first use, so a hook can be installed during static initialisation of another source
  // file, whatever the order.
  static std::function<void(TServerModule&)> h;
  return h;
}
std::function<void(TServerModule&)>& TServerModule::DestructionHook() {
  static std::function<void(TServerModule&)> h;
  return h;
}

TServerModule::TServerModule(IClient* client, const std::string& moduleName) {
  ::SetClient(client);
  SetServerModule(this);
  Modules().current = this;
  client_ = TIntf<IClient>(client);
  moduleName_ = moduleName;
}

void TServerModule::AfterConstruction() {
  // Comes before RegisterCommands, because CommandLauncher() dereferences launcher_.
  launcher_ = CreateCommandLauncher();
  processControl_ = std::make_unique<TProcessControl>();
  RegisterCommands();
  RegisterPreferencePages();
  // Runs after the module's own registrations, so a hook that registers a command under a name
  // already taken leaves the module's command in place.
  if (CreationHook()) CreationHook()(*this);
  if (client_) {
    THostWindow handle = 0;
    if (Succeeded(client_->GetApplicationHandle(handle))) Application().Handle = handle;
  }
}

TServerModule::~TServerModule() {
  // The hook comes first, while views, documents and launcher still exist. The derived class is
  // already destroyed, so virtual calls made from the hook reach the base versions.
  if (DestructionHook()) DestructionHook()(*this);
  views_.clear();
  launcher_.reset();
  documents_.clear();
  processControl_.reset();
  pages_.reset();
  ClearServerModule(this);
  // A module created later may have taken over as current; its entry must survive the end of this
  // one.
  if (Modules().current == this) Modules().current = nullptr;
}

TServerModule* CurrentServerModule() { return Modules().current; }

void TServerModule::RegisterPreferencePage(const std::string& pageName, TOptionsFormClass formClass) {
  if (!pages_) pages_ = std::make_unique<std::map<std::string, TOptionsFormClass, PageOrder>>();
  // emplace keeps the first form class registered for a name; a later one, in any letter case, is
  // dropped.
  pages_->emplace(pageName, std::move(formClass));
}

std::unique_ptr<TDocumentOptionsForm> TServerModule::GetDocumentOptionsForm(const std::string&) { return nullptr; }

std::unique_ptr<TCommandLauncher> TServerModule::CreateCommandLauncher() {
  return std::make_unique<TCommandLauncher>(moduleName_);
}

HRESULT TServerModule::ApplicationIdle() {
  return HostCall([] {
    MSG msg;
    // PM_NOREMOVE only looks: a waiting message stays in the queue for the normal loop.
    if (PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE) && Application().Handle)
      PostMessageA(Application().Handle, WM_USER, 0, 0);
    Application().DoIdle();
  });
}

HRESULT TServerModule::ReceiveNotification(INotification* n) {
  return HostCall([&] { DoReceiveNotification(n); });
}

HRESULT TServerModule::CreateServerDocument(const WideString& kind, const WideString& fileName, IServerDocument** out) {
  return CreateDocumentWithFlag(kind, fileName, true, out);
}

HRESULT TServerModule::CreateDocumentWithFlag(const WideString& kind, const WideString& fileName, bool load,
                                              IServerDocument** out) {
  // Cleared before the work starts, so the caller reads null when creation fails or yields no
  // document.
  if (out) *out = nullptr;
  return HostCall([&] {
    TIntf<IServerDocument> doc = CreateDocument(WideToUtf8(kind), WideToUtf8(fileName), load);
    // The module keeps its own reference; Detach below hands the other one to the caller.
    if (doc) documents_.push_back(doc);
    if (out) *out = doc.Detach();
  });
}

HRESULT TServerModule::DestroyDocument(IServerDocument* document) {
  return HostCall([&] {
    if (!document) return;
    // Holds the document through TearDown and the erase, which may drop the last other reference
    // to it.
    TIntf<IServerDocument> keep(document);
    CheckHost(document->TearDown(), "TearDown");
    std::erase_if(documents_, [&](const TIntf<IServerDocument>& d) { return d.Get() == document; });
  });
}

HRESULT TServerModule::GetCommandLauncher(ICommandLauncher** out) {
  // The module owns the launcher through a unique_ptr, so a pointer handed out here must not be
  // used after the module is gone.
  return ReturnIntf<ICommandLauncher>(launcher_.get(), out);
}
HRESULT TServerModule::GetProcessControl(IProcessControl** out) {
  return ReturnIntf<IProcessControl>(processControl_.get(), out);
}

HRESULT TServerModule::GetDocument(int32_t index, IServerDocument** out) {
  if (index < 0 || size_t(index) >= documents_.size()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return ReturnIntf(documents_[size_t(index)].Get(), out);
}

HRESULT TServerModule::GetView(int32_t index, IServerView** out) {
  if (index < 0 || size_t(index) >= views_.size()) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return ReturnIntf(views_[size_t(index)].Get(), out);
}

HRESULT TServerModule::GetHandle(void*& module) {
  // GetModuleHandleA adds no reference to the library, so the host must not free the handle.
  module = GetModuleHandleA(LibraryFileName().c_str());
  return S_OK;
}

HRESULT TServerModule::CreateDocumentOptionsView(const WideString& name, IInterface** out) {
  if (out) *out = nullptr;
  return HostCall([&] {
    auto form = GetDocumentOptionsForm(WideToUtf8(name));
    // A name without a form is no error: the host gets S_OK and a null view.
    if (!form || !out) return;
    TIntf<IDocumentOptionsView> view(new TDocumentOptionsView(std::move(form)));
    *out = view.Detach();
  });
}

HRESULT TServerModule::RemoveView(IServerView* view) {
  // AddView does not check for duplicates, so a view added twice counts as two, and one call here
  // drops both entries.
  std::erase_if(views_, [&](const TIntf<IServerView>& v) { return v.Get() == view; });
  return S_OK;
}
HRESULT TServerModule::AddView(IServerView* view) {
  if (view) views_.emplace_back(view);
  return S_OK;
}

HRESULT TServerModule::CreateOptionsPage(const WideString& pageName, IInterface** out) {
  if (out) *out = nullptr;
  return HostCall([&] {
    if (!pages_ || !out) return;
    auto it = pages_->find(WideToUtf8(pageName));
    if (it == pages_->end()) return;
    // Each call makes a new form from the registered class, and the page takes it over.
    TIntf<IOptionsPage> page(new TOptionsPage(it->second()));
    *out = page.Detach();
  });
}

// ---- Delayed freeing.
namespace {
struct DestroyerState {
  std::vector<std::unique_ptr<TDelayedDestroyer>> pending;
  // This body runs before the member pending is destroyed, so the list can still be emptied here.
  ~DestroyerState() { FreePendingDestroyers(); }
};
DestroyerState& Destroyers() {
  static DestroyerState s;
  return s;
}
}  // namespace

TDelayedDestroyer::TDelayedDestroyer(std::unique_ptr<TCustomForm> form) : form_(std::move(form)) {
  window_ = AllocateHWnd(&TDelayedDestroyer::WindowProcedure, LPARAM(this));
  // Posted, not sent: the message is handled only when the thread next takes messages, by which
  // time DelayedFree has put this object in the pending list where WindowProcedure looks for it.
  PostMessageA(window_, WM_DELAYEDFREE, 0, 0);
}

TDelayedDestroyer::~TDelayedDestroyer() {
  form_.reset();
  if (window_) DestroyWindow(window_);
}

LRESULT TDelayedDestroyer::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DELAYEDFREE) return DefWindowProcA(window, message, wParam, lParam);
  auto& pending = Destroyers().pending;
  auto it = std::find_if(pending.begin(), pending.end(), [&](auto& d) { return d->window_ == window; });
  if (it == pending.end()) return 0;
  // Taken out of the list before anything is freed. The form's destructor may call DelayedFree,
  // which would otherwise change the vector in the middle of the erase.
  std::unique_ptr<TDelayedDestroyer> self = std::move(*it);
  pending.erase(it);
  return 0;  // self frees the form, then the destroyer
}

void DelayedFree(std::unique_ptr<TCustomForm> form) {
  if (form) Destroyers().pending.push_back(std::make_unique<TDelayedDestroyer>(std::move(form)));
}

void FreePendingDestroyers() {
  // Moving the list out first lets a destructor queue another form without touching the vector
  // being cleared; such a form lands in the now empty shared list and stays pending.
  auto pending = std::move(Destroyers().pending);
  pending.clear();
}

size_t PendingDestroyerCount() { return Destroyers().pending.size(); }
