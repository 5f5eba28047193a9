/*
 * Keeps a browser view's address as plain text and loads no page. The document hands its own path
 * to the view it creates as the starting address; a later navigation replaces the view's address,
 * while the document's path stays as it was.
 */
#include "HostBrowserView.h"
#include "HostTrace.h"
#include "SysUtils.h"

HRESULT TBrowserView::GetOwnerDocument(IServerDocument** out) { return ReturnIntf<IServerDocument>(document_, out); }
HRESULT TBrowserView::GetViewName(WideString& name) {
  name = Utf8ToWide(name_);
  return S_OK;
}
HRESULT TBrowserView::Refresh() {
  Trace("view refresh " + Quote(name_));
  return S_OK;
}
// An address that is blank after trimming gives result 0 and leaves the old address in place. The
// call still returns S_OK, so callers must read result.
HRESULT TBrowserView::Navigate(const WideString& address, int32_t& result) {
  const std::string a = Trim(WideToUtf8(address));
  result = a.empty() ? 0 : 1;
  if (result) address_ = a;
  Trace("browser " + Quote(name_) + " navigate " + Quote(a) + " -> " + std::to_string(result));
  return S_OK;
}
HRESULT TBrowserView::GetAddress(WideString& address) {
  address = Utf8ToWide(address_);
  return S_OK;
}

TBrowserDocument::TBrowserDocument(const std::string& name, std::string path) : path_(std::move(path)) {
  view_ = TIntf<TBrowserView>(new TBrowserView(this, name, path_));
}
HRESULT TBrowserDocument::GetFileName(WideString& fileName) {
  fileName = Utf8ToWide(path_);
  return S_OK;
}
HRESULT TBrowserDocument::GetKind(WideString& kind) {
  kind = u"BROWSER";
  return S_OK;
}
HRESULT TBrowserDocument::GetServerModule(IServerModule** out) {
  if (out) *out = nullptr;
  return S_OK;
}
