/*
 * Finds the help topic of a control and gets it on screen, and opens help, PDF and web addresses.
 * FindHelpContext looks a name up in a THelpTopicMap, follows references into other help files and
 * hands back the file and topic it ended on; these go to ShowHelpTopic, or the number goes to
 * ShowPopupHelp. ShowHelpTopic builds a "file::/page.htm" address and picks dynamic help, the
 * integrated viewer or HtmlHelpCall. OpenHelpDocument tries its targets in a fixed order and ends
 * with the task view. InstallLinkHooks puts the openers behind the link labels until
 * RemoveLinkHooks empties the table.
 */
#include "ContextHelp.h"
#include <algorithm>
#include "AcrobatReader.h"
#include "ClientApi.h"
#include "ClientHolder.h"
#include "FormLibraryServices.h"
#include "Forms.h"
#include "HelpNavigation.h"
#include "LinkLabel.h"
#include "ResourceStreams.h"
#include "SettingsPaths.h"
#include "StatusBar.h"
#include "SysUtils.h"
#include "WinClock.h"
#include "WinHelp.h"
#include "WinInput.h"
#include "WinModules.h"

namespace {
struct TContextHelpState {
  HMODULE htmlHelp = 0;
  bool htmlHelpTried = false;
};
TContextHelpState& ContextHelpState() {
  static TContextHelpState s;
  return s;
}

// A referenced topic may refer on; a map that refers back to itself ends here.
constexpr int kContextHelpReferenceDepth = 8;

// The map is loaded just when it is empty, so a filled one must belong to helpFile. helpFile
// changes once a referenced file is known to exist, while topicName holds the last name looked up
// even when the result is 0.
int FindHelpContextAt(const std::string& topic, const std::string& prefix, std::string& topicName, THelpTopicMap& map,
                      std::string& helpFile, int depth) {
  if (map.Empty()) map.LoadFor(helpFile);
  topicName = prefix.empty() ? topic : "Dlg_" + prefix + "_" + topic;
  int number = 0;
  if (!map.Find(topicName, number)) return 0;
  if (number >= 0) return number;
  // References are stored as -1 - index, so -3 gives index 2. With depth starting at 0, eight
  // references are followed and a ninth gives 0.
  const size_t n = size_t(-1 - number);
  if (n >= map.References().size() || depth >= kContextHelpReferenceDepth) return 0;
  const std::string reference = map.References()[n];
  auto client = GetClient();
  if (!client) return 0;
  WideString file;
  CheckHost(client->GetHelpFileOfTopic(Utf8ToWide(reference), file), "GetHelpFileOfTopic");
  const std::string referenced = ResolveHelpFileName(ChangeFileExt(WideToUtf8(file), ".chm"));
  // The raw name is tested for emptiness, because ChangeFileExt has already given the resolved one
  // an extension.
  if (WideToUtf8(file).empty() || !FileExists(referenced)) return 0;
  // A reference "Board:Rules" is looked up in the other map as "Board_Rules".
  std::string name = reference;
  std::replace(name.begin(), name.end(), ':', '_');
  // A separate map keeps the caller's filled with the names of its own help file.
  THelpTopicMap referencedMap;
  helpFile = referenced;
  return FindHelpContextAt(name, "", topicName, referencedMap, helpFile, depth + 1);
}

bool IsWebProtocol(const std::string& protocol) {
  return SameText(protocol, "http") || SameText(protocol, "https") || SameText(protocol, "ftp");
}
}  // namespace

// ---- Topic maps.
std::string HelpTopicMapFile(const std::string& helpFile) { return ChangeFileExt(helpFile, ".id"); }

void THelpTopicMap::Clear() {
  names_.clear();
  references_.clear();
}

// Adds to what the map already holds. Without an ".id" file the map stays as it was, so an empty
// one is tried again at the next lookup.
void THelpTopicMap::LoadFor(const std::string& helpFile) {
  const std::string file = HelpTopicMapFile(helpFile);
  TStringList lines;
  if (!FileExists(file) || !lines.LoadFromFile(file)) return;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines.Strings(i);
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string value = line.substr(eq + 1);
    int number = 0;
    // The first line of this kind, say "Setup=x,Board:Rules", stores "Board:Rules" as reference 0
    // and the number -1; the text before the comma is dropped.
    if (const size_t comma = value.find(','); comma != std::string::npos) {
      references_.push_back(value.substr(comma + 1));
      number = -int(references_.size());
    } else if (!TryStrToInt(Trim(value), number)) {
      // A value that is no number becomes 0, which the lookup's callers take as no context.
      number = 0;
    }
    // The name is not trimmed: a space before the "=" stays part of the key.
    names_.emplace_back(UpperCase(line.substr(0, eq)), number);
  }
  // Find does a binary search and needs this order. A stable sort lets the earlier line win for a
  // repeated name: with "A=1" before "a=2", Find("a") gives 1.
  std::stable_sort(names_.begin(), names_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool THelpTopicMap::Find(const std::string& name, int& number) const {
  const std::string key = UpperCase(name);
  auto it = std::lower_bound(names_.begin(), names_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  if (it == names_.end() || it->first != key) return false;
  number = it->second;
  return true;
}

int FindHelpContext(const std::string& topic, const std::string& prefix, std::string& topicName, THelpTopicMap& map,
                    std::string& helpFile) {
  return FindHelpContextAt(topic, prefix, topicName, map, helpFile, 0);
}

std::string LibraryHelpFile() {
  return ResolveHelpFileName(ChangeFileExt(ExtractFileName(GetModuleFileNameStr(HInstance())), ".chm"));
}
std::string ControlHelpFile(const std::string& formHelpFile) { return ChangeFileExt(formHelpFile, "") + "wth.hlp"; }

// ---- Containers.
bool IsHelpContainer(TControl* control) {
  if (!control) return false;
  if (dynamic_cast<TCustomForm*>(control)) return true;
  TWinControl* page = nullptr;
  auto kind = FormLibraryServices().HelpContainerKind;
  // Without the service, forms alone count as containers.
  return kind && kind(control, &page) != 0;
}

TWinControl* HelpContainerTarget(TWinControl* container) {
  TWinControl* page = nullptr;
  auto kind = FormLibraryServices().HelpContainerKind;
  // Kind 2 is answered with its page, which may be null, so callers have to test the result.
  if (container && kind && kind(container, &page) == 2) return page;
  return container;
}

// ---- Showing topics.
void ShowDynamicHelp(const std::string& address, bool forceUpdate) {
  std::string text = std::string(forceUpdate ? "ForceUpdate=True|" : "") + "Address=" + address;
  std::vector<char> buffer(text.begin(), text.end());
  // The closing zero is counted in the size passed on. The buffer is a writable copy, since the
  // process may answer in it.
  buffer.push_back(0);
  RunClientProcess("HelpAdvisor:ShowDynamicHelp", buffer.data(), int32_t(buffer.size()));
}

int HtmlHelpCall(HWND window, const std::string& helpFile, int command, const std::string& data) {
  if (command == 0) {
    char panel[] = "ObjectKind=Panel|Action=Show|Id=KnowledgeCenter";
    RunClientProcess("Client:CustomizeResources", panel, int32_t(sizeof panel));
    ShowDynamicHelp(helpFile + "::" + data, true);
    return 0;
  }
  auto& s = ContextHelpState();
  // The library is looked for once; after a failed load the handle stays 0 and later calls go
  // straight to the report below.
  if (!s.htmlHelpTried) {
    s.htmlHelpTried = true;
    s.htmlHelp = LoadLibraryA("HHCtrl.ocx");
  }
  // Command 0 was taken above for the host's own panel, so -1 is how a caller asks for the HTML
  // help library's command 0.
  const UINT htmlCommand = UINT(command == -1 ? 0 : command);
  using THtmlHelpA = HWND (*)(HWND, const char*, UINT, uintptr_t);
  if (auto entry = s.htmlHelp ? reinterpret_cast<THtmlHelpA>(GetProcAddress(s.htmlHelp, "HtmlHelpA")) : nullptr)
    return entry(window, helpFile.c_str(), htmlCommand, uintptr_t(data.c_str())) ? 0 : -1;
  // No HTML help library on this platform: the host is told of the call, which fails.
  ReportHtmlHelpRequest((data.empty() ? helpFile : helpFile + "::" + data).c_str(), htmlCommand, 0);
  return -1;
}

void ShowHelpTopic(const std::string& helpFile, const std::string& topic, bool asDynamicHelp) {
  std::string file = ChangeFileExt(helpFile, ".chm");
  // A bare file name is resolved to a full one; a name with a folder is used as it is.
  if (ExtractFilePath(file).empty()) file = ResolveHelpFileName(file);
  std::string page = ChangeFileExt(topic, ".htm");
  // Topic "Dlg_Options" of "C:\Help\Main.hlp" becomes "C:\Help\Main.chm::/Dlg_Options.htm".
  if (page.empty() || page[0] != '/') page = "/" + page;
  if (asDynamicHelp) ShowDynamicHelp(file + "::" + page, false);
  else if (Client_GetIntegratedHelpSystem()) OpenHelpDocument(file + "::" + page);
  else HtmlHelpCall(HWND(Application().Handle), file, 0, page);
}

void ShowPopupHelp(const std::string& helpFile, int context, POINT at) {
  const bool hidePanels = Client_GetPrefHideFloatingPanels();
  Client_SetPrefHideFloatingPanels(false);
  const HWND window = HWND(Application().Handle);
  // The position applies to the next popup, so it has to be set before the popup is asked for.
  WinHelpA(window, helpFile.c_str(), HELP_SETPOPUP_POS, uintptr_t(MAKELPARAM(at.x, at.y)));
  WinHelpA(window, helpFile.c_str(), HELP_CONTEXTPOPUP, uintptr_t(context));
  // The popup takes a moment to come up before the panels may hide again.
  Sleep(200);
  // Waiting messages are handled while the preference is still off; it gets its old value back
  // after that.
  Application().ProcessMessages();
  Client_SetPrefHideFloatingPanels(hidePanels);
}

// ---- Documents.
int OpenHelpDocument(const std::string& address) {
  if (!GetClient()) return 0;
  THelpAddress parts = ResolveHelpAddress(address);
  if (Client_GetUseExternalWebBrowser() && IsWebProtocol(parts.Protocol)) {
    ShellOpen(address);
    return 1;
  }
  // The position found in the upper-case copy is used to cut the address itself, so UpperCase must
  // keep every character in its place.
  const std::string upper = UpperCase(address);
  if (const size_t at = upper.find("#PAGE=");
      at != std::string::npos && SameText(ExtractFileExt(upper.substr(0, at)), ".PDF")) {
    int page = -1;
    // For "Guide.pdf#page=12" the mark is at 9 and the number starts at 15, giving page 12. Text
    // that is no number gives -1.
    if (!TryStrToInt(address.substr(at + 6), page)) page = -1;
    OpenPdfAtPage(ResolveHelpFileName(address.substr(0, at)), page);
    return 1;
  }
  int result = 0;
  // A browser view already in front is reused first, then an open view of the document, then a
  // file that exists; the task view takes what is left.
  if (NavigateCurrentBrowserView(address, result)) return result;
  if (ShowDocumentViewOf(address)) return 0;
  if (VFS_FileExists(parts.File)) return OpenFileByNavigation(parts.File);
  return OpenInPickATaskView(address);
}

int OpenInPickATaskView(const std::string& address) {
  if (!GetClient()) return 0;
  if (Client_GetUseExternalWebBrowser() && IsWebProtocol(ResolveHelpAddress(address).Protocol)) {
    ShellOpen(address);
    return 1;
  }
  return NavigateBrowser(OpenObjectByName("PickATask"), address);
}

// ---- Links.
void OpenLink(const std::string& address) {
  if ((KeyboardShiftState() & ssCtrl) && !StartsText("OrbexProcess", address)) OpenInPickATaskView(address);
  else OpenHelpDocument(address);
}
void ShowLinkText(const std::string& text) { ShowStatusText(Utf8ToWide(text)); }
void HideLinkText() { HideStatusText(); }

void InstallLinkHooks() {
  TLinkHooks& hooks = LinkHooks();
  hooks.OpenAddress = [](const std::string& address) { OpenHelpDocument(address); };
  hooks.OpenInTaskView = [](const std::string& address) { OpenInPickATaskView(address); };
  hooks.OpenLink = OpenLink;
  hooks.ShowText = ShowLinkText;
  hooks.HideText = HideLinkText;
}
void RemoveLinkHooks() { LinkHooks() = {}; }

void ResetContextHelpState() {
  auto& s = ContextHelpState();
  if (s.htmlHelp) FreeLibrary(s.htmlHelp);
  // This forgets the attempt as well as the handle, so a later HtmlHelpCall loads the library
  // again.
  s = {};
}
