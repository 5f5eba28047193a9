#pragma once
// A small fake host client for the tests: it records the status bar's calls,
// has no current view and answers a module set by the test.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include "HostClient.h"

// A document of a file and a kind that takes every other call as done.
// Counted by default; a test that keeps one as a member takes the uncounted base.
template <class Base = TInterfacedObject<IServerDocument>>
class FakeServerDocument : public Base {
public:
  FakeServerDocument() = default;
  explicit FakeServerDocument(WideString fileName, WideString kindName = {})
      : file(std::move(fileName)), kind(std::move(kindName)) {}
  WideString file, kind;
  HRESULT GetFileName(WideString& f) override {
    f = file;
    return S_OK;
  }
  HRESULT GetKind(WideString& k) override {
    k = kind;
    return S_OK;
  }
  HRESULT GetServerModule(IServerModule** out) override { return ReturnIntf<IServerModule>(nullptr, out); }
  HRESULT TearDown() override { return S_OK; }
  HRESULT BeginExternalChange() override { return S_OK; }
  HRESULT EndExternalChange() override { return S_OK; }
  HRESULT Reload() override { return S_OK; }
  HRESULT GetModified(bool& m) override {
    m = false;
    return S_OK;
  }
  HRESULT SaveAs(const WideString&, const WideString&) override { return S_OK; }
};

class FakeStatusBar : public TInterfacedObjectNoRef<IUserInterfaceManager> {
public:
  std::vector<std::pair<int, std::u16string>> calls;
  HRESULT SetStatusBarText(int32_t pane, const WideString& text) override {
    calls.emplace_back(pane, text);
    return S_OK;
  }
  HRESULT GetStatusBarText(int32_t, WideString& text) override {
    text = u"caption";
    return S_OK;
  }
  // Offered shortcuts as "key shift ctrl alt"; those in `taken` are taken.
  std::vector<std::string> offered, taken;
  int afterShortcut = 0;
  HRESULT OfferShortcut(uint16_t key, bool shift, bool ctrl, bool alt, bool& wasTaken) override {
    const std::string offer =
        std::to_string(key) + " " + std::to_string(shift) + std::to_string(ctrl) + std::to_string(alt);
    offered.push_back(offer);
    wasTaken = std::find(taken.begin(), taken.end(), offer) != taken.end();
    return S_OK;
  }
  HRESULT AfterShortcut() override {
    ++afterShortcut;
    return S_OK;
  }
  int Count(int pane) const {
    int n = 0;
    for (auto& c : calls) n += c.first == pane;
    return n;
  }
};
class FakeClient : public TInterfacedObjectNoRef<IClient> {
public:
  FakeStatusBar bar;
  HRESULT GetApplicationHandle(THostWindow& h) override {
    h = 77;
    return S_OK;
  }
  HRESULT GetServerModuleCount(int32_t& c) override {
    c = 0;
    return S_OK;
  }
  HRESULT GetCurrentView(IServerView** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT GetObjectAtPath(const WideString&, IInterface** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT GetMainWindowHandle(THostWindow& h) override {
    h = 77;
    return S_OK;
  }
  HRESULT GetUserInterfaceManager(IUserInterfaceManager** out) override {
    return ReturnIntf<IUserInterfaceManager>(&bar, out);
  }
  HRESULT GetServerModuleByIndex(int32_t, IServerModule** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  // The module answered for any name, and the code the lookup answers.
  IServerModule* namedModule = nullptr;
  HRESULT namedModuleResult = S_OK;
  std::vector<WideString> askedModules;
  HRESULT GetServerModuleByName(const WideString& name, IServerModule** out) override {
    askedModules.push_back(name);
    ReturnIntf(namedModule, out);
    return namedModuleResult;
  }
  bool freeFormsAtOnce = true;
  HRESULT GetFreeFormsAtOnce(bool& v) override {
    v = freeFormsAtOnce;
    return S_OK;
  }
  HRESULT GetDocumentKind(const WideString& f, WideString& k) override {
    k = f.find(u".IntLib") != WideString::npos ? u"INTLIBRARY" : f == u"Models" ? u"UNKNOWN" : u"SCHLIB";
    return S_OK;
  }
  HRESULT ShowDocument(IServerDocument*) override { return S_OK; }
  HRESULT GetHelpFileOfTopic(const WideString&, WideString& f) override {
    f.clear();
    return S_OK;
  }
  HRESULT GetFontSettings(int32_t, TFontSettings&) override { return S_OK; }
  HRESULT GetNavigation(IInterface** out) override {
    *out = nullptr;
    return S_OK;
  }
  // The store the client answers, none unless a test sets one.
  IOptionsManager* optionsStore = nullptr;
  HRESULT GetOptionsStore(IOptionsManager** out) override { return ReturnIntf(optionsStore, out); }
  HRESULT GetDocumentByPath(const WideString&, IServerDocument** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT IsDocumentOpen(const WideString&, bool& o) override {
    o = false;
    return S_OK;
  }
  HRESULT OpenDocument(const WideString&, const WideString&, bool, IServerDocument** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  HRESULT CloseDocument(IServerDocument*) override { return S_OK; }
  HRESULT StartServer(const WideString&) override { return E_FAIL; }
  HRESULT GetOptionsManager(IOptionsManager** out) override {
    *out = nullptr;
    return S_OK;
  }
};
