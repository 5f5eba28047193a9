#pragma once
// The host's browser views: a document of kind "BROWSER" with one view that
// records the address it is sent to. The task view "PickATask" is one.
#include <string>
#include "HostNavigation.h"

class TBrowserDocument;

class TBrowserView : public TInterfacedObject<IServerView, IBrowserView, INamedView> {
public:
  TBrowserView(TBrowserDocument* document, std::string name, std::string home)
      : document_(document), name_(std::move(name)), address_(std::move(home)) {}
  HRESULT GetOwnerDocument(IServerDocument** out) override;
  HRESULT GetViewName(WideString& name) override;
  HRESULT Refresh() override;
  HRESULT Navigate(const WideString& address, int32_t& result) override;
  HRESULT GetAddress(WideString& address) override;
  // The address it shows: it is found again by it.
  HRESULT GetViewPath(WideString& path) override { return GetAddress(path); }
  const std::string& Address() const { return address_; }
  void Detach() { document_ = nullptr; }

private:
  TBrowserDocument* document_;  // the document owns its view
  std::string name_, address_;
};

class TBrowserDocument : public TInterfacedObject<IServerDocument> {
public:
  // path: the document's own path, where its view starts.
  TBrowserDocument(const std::string& name, std::string path);
  ~TBrowserDocument() override { view_->Detach(); }
  HRESULT GetFileName(WideString& fileName) override;
  HRESULT GetKind(WideString& kind) override;
  HRESULT GetServerModule(IServerModule** out) override;
  HRESULT TearDown() override { return S_OK; }
  HRESULT BeginExternalChange() override { return S_OK; }
  HRESULT EndExternalChange() override { return S_OK; }
  HRESULT Reload() override { return S_OK; }
  HRESULT GetModified(bool& modified) override {
    modified = false;
    return S_OK;
  }
  HRESULT SaveAs(const WideString&, const WideString&) override { return E_NOTIMPL; }
  TBrowserView* View() const { return view_.Get(); }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  TIntf<TBrowserView> view_;
};
