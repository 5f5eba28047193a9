/*
 * Opens addresses by several routes: the host's navigation object, the browser view shown now, a
 * document view found by its path, or the system shell. ResolveHelpAddress yields the parts a
 * caller can choose a route by; the routes share no state and do not depend on one another's
 * order. A search by path builds the path of each candidate view from what the view, its document
 * and its module report, and compares it with the address ignoring case.
 */
#include "HelpNavigation.h"
#include "ClientHolder.h"
#include "HostNavigation.h"
#include "SysUtils.h"
#include "WinShell.h"
#include "WinUser.h"

namespace {
// Empty when there is no client, so callers test it before use.
TIntf<INavigation> HelpNavigationObject() {
  TIntf<IInterface> object;
  if (auto client = GetClient()) CheckHost(client->GetNavigation(object.Put()), "GetNavigation");
  return object.As<INavigation>();
}

// Empty for a view without INamedView; BuildDocumentViewPath then falls back to the document's
// file path.
std::string HelpNavigationViewPath(const TIntf<IInterface>& view) {
  WideString path;
  if (auto named = view.As<INamedView>()) CheckHost(named->GetViewPath(path), "GetViewPath");
  return WideToUtf8(path);
}

// The path of a module's view, its document's view count taken from the module.
std::string HelpNavigationModuleViewPath(IServerModule* module, const TIntf<IServerView>& view) {
  TDocumentViewPathParts parts;
  parts.HasView = bool(view);
  if (!view) return {};
  parts.NamedPath = HelpNavigationViewPath(view.As<IInterface>());
  TIntf<IServerDocument> document;
  CheckHost(view->GetOwnerDocument(document.Put()), "GetOwnerDocument");
  parts.HasDocument = bool(document);
  if (!document) return BuildDocumentViewPath(parts);
  WideString text;
  CheckHost(document->GetFileName(text), "GetFileName");
  parts.FilePath = WideToUtf8(text);
  CheckHost(view->GetViewName(text), "GetViewName");
  parts.ViewName = WideToUtf8(text);
  int32_t count = 0;
  // Starts from 0 and not from the default of 1, because the loop meets the view itself too: a
  // lone view ends at 1, a second view of the same document makes 2, and above 1 the view name
  // enters the path.
  parts.ViewCount = 0;
  CheckHost(module->GetViewCount(count), "GetViewCount");
  for (int32_t i = 0; i < count; ++i) {
    TIntf<IServerView> other;
    TIntf<IServerDocument> owner;
    if (Succeeded(module->GetView(i, other.Put())) && other && Succeeded(other->GetOwnerDocument(owner.Put())) &&
        owner.Get() == document.Get())
      ++parts.ViewCount;
  }
  return BuildDocumentViewPath(parts);
}
}  // namespace

THelpAddress ResolveHelpAddress(const std::string& address) {
  THelpAddress a{address, {}, {}};
  auto navigation = HelpNavigationObject();
  // Without a navigation object the address stands as its own resolved form, with no protocol and
  // no file part.
  if (!navigation) return a;
  WideString resolved, protocol, file, location;
  CheckHost(navigation->ResolveAddress(Utf8ToWide(address), resolved), "ResolveAddress");
  // The split works on the resolved form, not on the address as given; the location part is
  // dropped.
  CheckHost(navigation->SplitAddress(resolved, protocol, file, location), "SplitAddress");
  a.Resolved = WideToUtf8(resolved);
  a.Protocol = WideToUtf8(protocol);
  a.File = WideToUtf8(file);
  return a;
}

void ShellOpen(const std::string& address) {
  ShellExecuteA(0, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The result is written only when the answer is true.
bool NavigateCurrentBrowserView(const std::string& address, int& result) {
  TIntf<IServerView> view = GetCurrentView();
  if (!view) return false;
  auto browser = view.As<IBrowserView>();
  // The browser interface may sit on the view or on the document that owns it; the view is asked
  // first.
  if (!browser) {
    TIntf<IServerDocument> document;
    CheckHost(view->GetOwnerDocument(document.Put()), "GetOwnerDocument");
    browser = document.As<IBrowserView>();
  }
  if (!browser) return false;
  if (SameText(HelpNavigationViewPath(view.As<IInterface>()), address)) {
    result = 0;
    return true;
  }
  result = NavigateBrowser(browser.As<IInterface>(), address);
  return true;
}

// The first match in module and view order wins. A module or view that cannot be fetched is passed
// over, so that it does not end the search.
bool ShowDocumentViewOf(const std::string& address) {
  auto client = GetClient();
  if (!client) return false;
  int32_t modules = 0;
  CheckHost(client->GetServerModuleCount(modules), "GetServerModuleCount");
  for (int32_t m = 0; m < modules; ++m) {
    TIntf<IServerModule> module;
    if (!Succeeded(client->GetServerModuleByIndex(m, module.Put())) || !module) continue;
    int32_t views = 0;
    CheckHost(module->GetViewCount(views), "GetViewCount");
    for (int32_t v = 0; v < views; ++v) {
      TIntf<IServerView> view;
      if (!Succeeded(module->GetView(v, view.Put())) || !view) continue;
      if (!SameText(HelpNavigationModuleViewPath(module.Get(), view), address)) continue;
      TIntf<IServerDocument> document;
      CheckHost(view->GetOwnerDocument(document.Put()), "GetOwnerDocument");
      if (document) CheckHost(client->ShowDocument(document.Get()), "ShowDocument");
      // Focus is optional: a view without this interface still counts as found.
      if (auto focusable = view.As<IFocusableView>()) CheckHost(focusable->FocusView(), "FocusView");
      return true;
    }
  }
  return false;
}

int OpenFileByNavigation(const std::string& file) {
  auto navigation = HelpNavigationObject();
  int32_t result = 0;
  if (navigation) CheckHost(navigation->OpenFile(Utf8ToWide(file), result), "OpenFile");
  return result;
}

int NavigateBrowser(const TIntf<IInterface>& view, const std::string& address) {
  auto browser = view.As<IBrowserView>();
  int32_t result = 0;
  if (browser) CheckHost(browser->Navigate(Utf8ToWide(address), result), "Navigate");
  return result;
}

// For the file "a.doc" and the parameters "A=1|B=2", one view gives "a.doc?A=1;B=2"; with two
// views, one named "Main", it gives "a.doc?ViewName=Main;A=1;B=2". A "|" left in place would end
// the item if the path were put into a host parameter string.
std::string BuildDocumentViewPath(const TDocumentViewPathParts& p) {
  if (!p.HasView || !p.HasDocument) return {};
  if (!p.NamedPath.empty()) return p.NamedPath;
  std::string path = p.FilePath;
  const bool several = p.ViewCount > 1;
  if (several) path += "?ViewName=" + p.ViewName;
  std::string parameters = p.Parameters;
  for (char& c : parameters)
    if (c == '|') c = ';';
  if (!parameters.empty()) path += (several ? ";" : "?") + parameters;
  return path;
}
