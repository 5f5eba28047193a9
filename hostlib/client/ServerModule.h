#pragma once
// The base of a plug-in's server module, its command launcher and process
// control. Every operation the host calls answers a host code: an error
// raised inside becomes a failure code with error information for the host.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "HostClient.h"
#include "SysUtils.h"
#include "WinTypes.h"

class TCustomForm;
class TOptionsForm;
class TDocumentOptionsForm;

// Runs a host-called operation; an error becomes E_FAIL with error
// information (source: this library's file name, description: the message).
HRESULT HostCall(const std::function<void()>& body);

using TCommandProc = std::function<void(IServerView* view, const char* parameters)>;
using TCommandStateProc = std::function<void(IServerView* view, const char* parameters, int32_t& enabled,
                                             int32_t& checked, int32_t& visible, uint8_t& first, uint8_t& second)>;

struct TCommandHandler {
  TCommandProc Run;
  TCommandStateProc State;  // may be empty
};

class TCommandLauncher : public TInterfacedObjectNoRef<ICommandLauncher> {
public:
  explicit TCommandLauncher(std::string moduleName) : moduleName_(std::move(moduleName)) {}
  // A second registration of a name (in any letter case) is ignored.
  void RegisterCommand(const std::string& name, TCommandProc run, TCommandStateProc state = nullptr);
  bool HasCommand(const std::string& name) const;
  HRESULT LaunchCommand(const char* command, char* parameters, int32_t size, IServerView* view) override;
  HRESULT GetCommandState(const char* command, const char* parameters, IServerView* view, int32_t& enabled,
                          int32_t& checked, int32_t& visible, uint8_t& first, uint8_t& second) override;

private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
  };
  std::string moduleName_;
  std::map<std::string, std::unique_ptr<TCommandHandler>, NoCase> commands_;
};

class TProcessControl : public TInterfacedObjectNoRef<IProcessControl> {
public:
  HRESULT GetCounter(int32_t& value) override {
    value = counter_;
    return S_OK;
  }
  HRESULT Decrement() override {
    --counter_;
    return S_OK;
  }
  HRESULT Increment() override {
    ++counter_;
    return S_OK;
  }
  HRESULT SetCounter(int32_t value) override {
    counter_ = value;
    return S_OK;
  }

private:
  int32_t counter_ = 0;
};

class TServerModule : public TInterfacedObject<IServerModule, IServerModulePreferences> {
public:
  TServerModule(IClient* client, const std::string& moduleName);
  ~TServerModule() override;
  // The creation steps that call the module's own overrides; NewServerModule
  // runs them right after construction.
  void AfterConstruction();

  // A preference-form class: makes a new form of it, with no owner.
  using TOptionsFormClass = std::function<std::unique_ptr<TOptionsForm>()>;
  void RegisterPreferencePage(const std::string& pageName, TOptionsFormClass formClass);
  template <class TPageForm>
  void RegisterPreferencePage(const std::string& pageName) {
    RegisterPreferencePage(pageName, [] { return std::unique_ptr<TOptionsForm>(new TPageForm(nullptr)); });
  }
  TCommandLauncher& CommandLauncher() { return *launcher_; }
  const std::string& ModuleName() const { return moduleName_; }
  IClient* Client() const { return client_.Get(); }

  // IServerModule
  HRESULT ApplicationIdle() override;
  HRESULT ReceiveNotification(INotification* notification) override;
  HRESULT CreateServerDocument(const WideString& kind, const WideString& fileName, IServerDocument** out) override;
  HRESULT DestroyDocument(IServerDocument* document) override;
  HRESULT GetClient(IClient** out) override { return ReturnIntf(client_.Get(), out); }
  HRESULT GetCommandLauncher(ICommandLauncher** out) override;
  HRESULT GetDocumentCount(int32_t& count) override {
    count = int32_t(documents_.size());
    return S_OK;
  }
  HRESULT GetDocument(int32_t index, IServerDocument** out) override;
  HRESULT GetHandle(void*& module) override;
  HRESULT GetModuleName(WideString& name) override {
    name = Utf8ToWide(moduleName_);
    return S_OK;
  }
  HRESULT GetProcessControl(IProcessControl** out) override;
  HRESULT GetViewCount(int32_t& count) override {
    count = int32_t(views_.size());
    return S_OK;
  }
  HRESULT GetView(int32_t index, IServerView** out) override;
  HRESULT CreateDocumentOptionsView(const WideString& name, IInterface** out) override;
  HRESULT ReservedQuery1(IInterface*, IInterface** out) override {
    if (out) *out = nullptr;
    return S_OK;
  }
  HRESULT ReservedQuery2(IInterface*, IInterface*, IInterface** out) override {
    if (out) *out = nullptr;
    return S_OK;
  }
  HRESULT RemoveView(IServerView* view) override;
  HRESULT AddView(IServerView* view) override;
  HRESULT CreateDocumentWithFlag(const WideString& kind, const WideString& fileName, bool load,
                                 IServerDocument** out) override;
  // IServerModulePreferences
  HRESULT CreateOptionsPage(const WideString& pageName, IInterface** out) override;
  HRESULT SavePreferences() override {
    return HostCall([this] { DoSavePreferences(); });
  }
  HRESULT LoadPreferences() override {
    return HostCall([this] { DoLoadPreferences(); });
  }

  // Hooks run at creation and destruction (the recent-expression lists use them).
  static std::function<void(TServerModule&)>& CreationHook();
  static std::function<void(TServerModule&)>& DestructionHook();

protected:
  virtual TIntf<IServerDocument> NewDocument(const std::string& kind, const std::string& fileName, bool load) = 0;
  virtual TIntf<IServerDocument> CreateDocument(const std::string& kind, const std::string& fileName, bool load) {
    return NewDocument(kind, fileName, load);
  }
  virtual void DoReceiveNotification(INotification*) {}
  virtual void RegisterCommands() {}
  virtual std::unique_ptr<TCommandLauncher> CreateCommandLauncher();
  virtual void DoSavePreferences() {}
  virtual void DoLoadPreferences() {}
  virtual void RegisterPreferencePages() {}
  // The document-options form of a name; none in the base.
  virtual std::unique_ptr<TDocumentOptionsForm> GetDocumentOptionsForm(const std::string& name);

private:
  TIntf<IClient> client_;
  std::string moduleName_;
  std::unique_ptr<TCommandLauncher> launcher_;
  std::unique_ptr<TProcessControl> processControl_;
  std::vector<TIntf<IServerDocument>> documents_;
  std::vector<TIntf<IServerView>> views_;
  struct PageOrder {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
  };
  std::unique_ptr<std::map<std::string, TOptionsFormClass, PageOrder>> pages_;
};

// Frees a form once the message being handled is done: a hidden window of
// its own gets the release message and frees the form, then itself.
class TDelayedDestroyer {
public:
  explicit TDelayedDestroyer(std::unique_ptr<TCustomForm> form);
  ~TDelayedDestroyer();
  TDelayedDestroyer(const TDelayedDestroyer&) = delete;
  TDelayedDestroyer& operator=(const TDelayedDestroyer&) = delete;
  HWND Handle() const { return window_; }

private:
  static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = 0;
  std::unique_ptr<TCustomForm> form_;
};
// The class library's release message, which a destroyer posts to itself.
constexpr UINT WM_DELAYEDFREE = 0xB021;
void DelayedFree(std::unique_ptr<TCustomForm> form);
// Frees every form still waiting; the library's unloading runs it, since the
// waiting messages would reach a window procedure that is gone.
void FreePendingDestroyers();
size_t PendingDestroyerCount();

// The library's current module (none outside its life).
TServerModule* CurrentServerModule();

template <class T, class... Args>
TIntf<T> NewServerModule(Args&&... args) {
  TIntf<T> module(new T(std::forward<Args>(args)...));
  module->AfterConstruction();
  return module;
}
