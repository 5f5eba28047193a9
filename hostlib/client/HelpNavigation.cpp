#include "HelpNavigation.h"
#include "ClientHolder.h"
#include "SysUtils.h"

THelpAddress ResolveHelpAddress(const std::string& address) {
  THelpAddress a{address, {}, address};
  if (const size_t colon = address.find("://"); colon != std::string::npos) {
    a.Protocol = address.substr(0, colon);
    a.File = address.substr(colon + 3);
  }
  if (const size_t help = a.File.find("::"); help != std::string::npos) a.File.resize(help);
  return a;
}

void ShellOpen(const std::string&) {}

bool NavigateCurrentBrowserView(const std::string&, int&) { return false; }

bool ShowDocumentViewOf(const std::string&) { return false; }

int OpenFileByNavigation(const std::string&) { return 0; }

int NavigateBrowser(const TIntf<IInterface>&, const std::string&) { return 0; }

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
