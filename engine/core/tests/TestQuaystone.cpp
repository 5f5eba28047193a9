// A workspace manager for the engine's tests: GetWorkspace with a message
// panel that hands every message to a listener the test sets. Built with the
// file name and SONAME Quaystone.so.
#include <string>

#include "HostWorkspace.h"

// C linkage and default visibility keep the names unmangled and visible, so they can be looked up
// in the shared library by name.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using TListener = void (*)(const char* kind, const char* text, const char* source, const char* document,
                           const char* process, const char* parameters, int image);
// One listener serves the whole library. While it is null, messages are accepted and dropped.
TListener listener = nullptr;

// Each wide unit is cut down to a char, so only plain ASCII text comes through unchanged.
std::string Narrow(const WideString& w) { return std::string(w.begin(), w.end()); }

class TPanel : public TInterfacedObjectNoRef<IMessagesManager> {
public:
  HRESULT AddMessage(const WideString& kind, const WideString& text, const WideString& source,
                     const WideString& document, const WideString& process, const WideString& parameters, int32_t image,
                     int32_t, int32_t, int32_t) override {
    // The narrowed strings are temporaries that last until the listener returns, so it must copy
    // any text it wants to keep. The last three integers are not passed on.
    if (listener)
      listener(Narrow(kind).c_str(), Narrow(text).c_str(), Narrow(source).c_str(), Narrow(document).c_str(),
               Narrow(process).c_str(), Narrow(parameters).c_str(), image);
    return S_OK;
  }
  HRESULT ClearMessages() override { return S_OK; }
  // AddMessage stores nothing, so the count is zero however many messages have arrived.
  HRESULT GetMessageCount(int32_t& count) override {
    count = 0;
    return S_OK;
  }
  HRESULT GetMessageText(int32_t, WideString& text) override {
    text.clear();
    return S_OK;
  }
};

class TWorkspace : public TInterfacedObjectNoRef<IWorkspace> {
public:
  HRESULT GetMessagesManager(IMessagesManager** out) override { return ReturnIntf<IMessagesManager>(&Panel, out); }
  HRESULT GetProjectCount(int32_t& count) override {
    count = 0;
    return S_OK;
  }
  // The workspace has no projects, so every way of asking for one hands out null.
  HRESULT GetProject(int32_t, IProject** out) override { return ReturnIntf<IProject>(nullptr, out); }
  HRESULT GetFocusedProject(IProject** out) override { return ReturnIntf<IProject>(nullptr, out); }
  HRESULT GetProjectByPath(const WideString&, IProject** out) override { return ReturnIntf<IProject>(nullptr, out); }
  HRESULT OpenProject(const WideString&, IProject** out) override { return ReturnIntf<IProject>(nullptr, out); }
  HRESULT GetObjectFullPath(const WideString&, WideString& path) override {
    path.clear();
    return S_OK;
  }
  TPanel Panel;
};

// Static storage holds the workspace and the panel inside it, so pointers handed out stay valid
// between calls, and each GetWorkspace call gives the same object.
TWorkspace workspace;

}  // namespace

TEST_EXPORT void TestWorkspace_SetListener(TListener l) { listener = l; }
TEST_EXPORT int32_t GetWorkspace(IWorkspace** out) { return ReturnIntf<IWorkspace>(&workspace, out); }
