#pragma once
// The host's side of opening help and web addresses: its navigation object,
// its browser views and document views, and the shell's "open".
#include <string>
#include "HostClient.h"

struct THelpAddress {
  std::string Resolved;  // the address as the host resolves it
  std::string Protocol;  // "http", "file" ... (empty when it has none)
  std::string File;      // the file part
};
THelpAddress ResolveHelpAddress(const std::string& address);
// The shell's "open" verb on the address, shown normally.
void ShellOpen(const std::string& address);
// The host's current view, when it is a browser view: true, with the result of
// navigating it to the address (0 without navigating when it shows it already).
bool NavigateCurrentBrowserView(const std::string& address, int& result);
// A view of any document of any server module whose path is the address:
// its document is shown and the view focused; true when found.
bool ShowDocumentViewOf(const std::string& address);
// The navigation object opens the file; its result.
int OpenFileByNavigation(const std::string& file);
// Navigates a browser view to the address; 0 when the object is none.
int NavigateBrowser(const TIntf<IInterface>& view, const std::string& address);

// The path a view is found again by: its own (a named view), else the file
// path of its document, "?ViewName=" + its name when the document has more
// than one view, then its parameters ("|" as ";") after "?" or ";".
struct TDocumentViewPathParts {
  bool HasView = false, HasDocument = false;
  std::string NamedPath;  // the view's own path; empty when it gives none
  std::string FilePath;
  int ViewCount = 1;
  std::string ViewName;
  std::string Parameters;
};
std::string BuildDocumentViewPath(const TDocumentViewPathParts& parts);
