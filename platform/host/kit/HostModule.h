#pragma once
// The server module of the host's built-in editors and of the peer
// stand-ins: named commands run for the host, and host calls that answer a
// failure code instead of letting an error out.
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "HostClient.h"
#include "SysUtils.h"

// A failure code from the host, raised as an error in the caller.
class EHostCall : public Exception {
public:
  EHostCall(HRESULT code, const std::string& what) : Exception(what), Code(code) {}
  HRESULT Code;
};
void CheckHostCall(HRESULT code, const char* operation);

// Runs an operation the host called. An error becomes a failure code and its
// text goes to the host as error information, with this library as source.
HRESULT GuardHostCall(const std::function<void()>& body);

// Runs "Server:Process" through the client's process launcher; the answers
// come back in the buffer. Nothing without a client.
void RunHostProcess(IClient* client, const std::string& process, char* parameters, int32_t size, IServerView* view);

class THostModule : public TInterfacedObject<IServerModule> {
public:
  using TCommand = std::function<void(IServerView* view, const char* parameters)>;
  THostModule(IClient* client, std::string name);
  IClient* Client() const { return client_.Get(); }
  // A second registration of a name (in any letter case) is ignored.
  void RegisterCommand(const std::string& name, TCommand run);

  HRESULT ApplicationIdle() override { return S_OK; }
  HRESULT ReceiveNotification(INotification*) override { return S_OK; }
  // The stand-ins' documents belong to the host: a module makes none.
  HRESULT CreateServerDocument(const WideString&, const WideString&, IServerDocument** out) override;
  HRESULT CreateDocumentWithFlag(const WideString&, const WideString&, bool, IServerDocument** out) override;
  HRESULT DestroyDocument(IServerDocument* document) override;
  HRESULT GetDocumentCount(int32_t& count) override {
    count = 0;
    return S_OK;
  }
  HRESULT GetDocument(int32_t, IServerDocument** out) override {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  HRESULT GetClient(IClient** out) override { return ReturnIntf(client_.Get(), out); }
  HRESULT GetCommandLauncher(ICommandLauncher** out) override { return ReturnIntf<ICommandLauncher>(&launcher_, out); }
  HRESULT GetHandle(void*& module) override;
  HRESULT GetModuleName(WideString& name) override {
    name = Utf8ToWide(name_);
    return S_OK;
  }
  HRESULT GetProcessControl(IProcessControl** out) override { return ReturnIntf<IProcessControl>(&counter_, out); }
  HRESULT GetViewCount(int32_t& count) override {
    count = int32_t(views_.size());
    return S_OK;
  }
  HRESULT GetView(int32_t index, IServerView** out) override;
  HRESULT CreateDocumentOptionsView(const WideString&, IInterface** out) override {
    if (out) *out = nullptr;
    return S_OK;
  }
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

private:
  // Runs a command, then refreshes the current view or, without one, clears
  // status-bar panes 1 to 3.
  class TLauncher : public TInterfacedObjectNoRef<ICommandLauncher> {
  public:
    explicit TLauncher(THostModule& module) : module_(module) {}
    HRESULT LaunchCommand(const char* command, char* parameters, int32_t size, IServerView* view) override;
    HRESULT GetCommandState(const char* command, const char* parameters, IServerView* view, int32_t& enabled,
                            int32_t& checked, int32_t& visible, uint8_t& first, uint8_t& second) override;

  private:
    THostModule& module_;
  };
  class TCounter : public TInterfacedObjectNoRef<IProcessControl> {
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
  void AfterCommand();
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
  };

  TIntf<IClient> client_;
  std::string name_;
  std::map<std::string, TCommand, NoCase> commands_;
  TLauncher launcher_{*this};
  TCounter counter_;
  std::vector<TIntf<IServerView>> views_;
};

// The body of a module's ServerFactory export: a new module for the host.
template <class TModule>
int32_t CreateServerModule(IClient* client, IServerModule** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return GuardHostCall([&] {
    TIntf<IServerModule> module(new TModule(client));
    *out = module.Detach();
  });
}

// Shows a text in status-bar pane 4, where the host's trace records it: the
// test plug-ins report what they saw that way.
void ReportInStatusBar(IClient* client, const std::string& text);
