/*
 * Passes engine requests on to the host's client, workspace and helper libraries: panel messages,
 * boxes, parameter texts, settings and document updates. Most functions are a single forwarded
 * call; those that need a workspace or client fetch it afresh and do without when it is absent.
 * THostDocumentUpdate spans several calls, holding a document reference from its constructor until
 * End or the destructor closes the external change.
 */
#include "HostLinks.h"

#include <utility>

#include "ClientApi.h"
#include "ClientHolder.h"
#include "IniFiles.h"
#include "MessageBoxes.h"
#include "ParameterList.h"
#include "SettingsPaths.h"
#include "StringHelpers.h"
#include "SysUtils.h"
#include "WinSystem.h"

namespace {

// The result is empty without a workspace, so callers must test it before use.
TIntf<IMessagesManager> MessagePanel() {
  TIntf<IWorkspace> workspace;
  GetWorkspaceInterface(workspace);
  TIntf<IMessagesManager> panel;
  if (workspace) workspace->GetMessagesManager(panel.Put());
  return panel;
}

}  // namespace

bool HostWorkspaceAvailable() {
  TIntf<IWorkspace> workspace;
  GetWorkspaceInterface(workspace);
  return static_cast<bool>(workspace);
}

bool PostHostPanelMessages(const std::vector<THostPanelMessage>& lines) {
  TIntf<IMessagesManager> panel = MessagePanel();
  if (!panel) return false;
  // A failing AddMessage throws out of the loop, so earlier lines are already in the panel and
  // later ones are not posted.
  for (const THostPanelMessage& m : lines)
    CheckHost(panel->AddMessage(Utf8ToWide(m.Kind), Utf8ToWide(m.Text), Utf8ToWide(m.Source), Utf8ToWide(m.Document),
                                Utf8ToWide(m.CallbackProcess), Utf8ToWide(m.CallbackParameters), m.ImageIndex, 0, 0, 0),
              "AddMessage");
  return true;
}

// The engine's boxes are the client library's: the host's test mode ends the
// process as for every other box; otherwise the host's provider answers at
// once, so a batch run never waits.
void ShowHostWarningBox(const std::string& text) { ShowWarningBox(text); }
void ShowHostErrorBox(const std::string& text) { ShowErrorBox(text); }

std::string GetComputerNameText() { return GetComputerNameStr(); }
std::string GetUserNameText() { return GetUserNameStr(); }

bool HostGetParameterValue(const char* parameters, const std::string& name, std::string& value) {
  return GetParameterValue(parameters, name, value);
}

void HostSetParameterValue(std::string& parameters, const std::string& name, const std::string& value) {
  // The writer works in a caller's buffer; this one has room for the text.
  std::string buffer = parameters;
  // Zero filled, so that the assign below stops at the end of the text and drops the unused room.
  buffer.resize(parameters.size() + name.size() + value.size() + 8, '\0');
  SetParameterValue(buffer.data(), buffer.size(), name, value);
  parameters.assign(buffer.c_str());
}

THostIniFile::THostIniFile(const std::string& file) : Ini(std::make_unique<TMemIniFile>(file)) {}
// Defaulted here, where TMemIniFile is a complete type, as its unique_ptr needs for the deletion.
THostIniFile::~THostIniFile() = default;

std::string THostIniFile::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
  return Ini->ReadString(section, key, defaultValue);
}

int THostIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
  return Ini->ReadInteger(section, key, defaultValue);
}

std::string HostExtractFileName(const std::string& path) { return Client_ExtractFileNameFromPath(path); }
int HostNaturalCompare(const std::string& a, const std::string& b, bool caseSensitive) {
  return NaturalCompare(a, b, caseSensitive);
}
std::string HostUserAppDataFolder() { return GetUserAppDataFolder(); }
std::string HostTempFolder() { return GetTempFolder(); }

THostDocumentUpdate::THostDocumentUpdate(const std::string& path) {
  TIntf<IClient> client = GetClient();
  // Without a client or a document found for the path, Document stays null, and End and the
  // destructor then do nothing.
  if (!client) return;
  IServerDocument* document = nullptr;
  CheckHost(client->GetDocumentByPath(Utf8ToWide(path), &document), "GetDocumentByPath");
  if (!document) return;
  Document = document;  // the reference the lookup handed out, released at the end
  try {
    CheckHost(document->BeginExternalChange(), "BeginExternalChange");
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the reference must be
    // released here.
    document->Release();
    Document = nullptr;
    throw;
  }
}

void THostDocumentUpdate::End() {
  if (!Document) return;
  // Cleared before anything can fail, so that the destructor does not close the change or release
  // the document a second time.
  auto* document = static_cast<IServerDocument*>(std::exchange(Document, nullptr));
  // The result is checked only after Release, since a throw in between would lose the reference.
  HRESULT r = document->EndExternalChange();
  document->Release();
  CheckHost(r, "EndExternalChange");
}

THostDocumentUpdate::~THostDocumentUpdate() {
  if (!Document) return;
  auto* document = static_cast<IServerDocument*>(Document);
  document->EndExternalChange();  // a destructor reports nothing; the bracket closes in every case
  document->Release();
}
