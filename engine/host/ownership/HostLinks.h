#pragma once
// What the engine-side host units take from the host and the platform, in
// one place: the workspace's message panel, boxes, the identity of this
// process, the host's documents and file-name routine, and the folders.
// Every call answers its default when the host or the export is missing.
#include <memory>
#include <string>
#include <vector>

class TMemIniFile;

struct THostPanelMessage {
  std::string Kind;  // "[Error]", "[Locked File]" ...
  std::string Text;
  std::string Source;
  std::string Document;
  std::string CallbackProcess;
  std::string CallbackParameters;
  int ImageIndex = 0;
};

// Adds the lines to the workspace's message panel, then tells the workspace
// that the batch is complete. FALSE when there is no workspace (nothing is
// shown).
bool PostHostPanelMessages(const std::vector<THostPanelMessage>& lines);
bool HostWorkspaceAvailable();

void ShowHostWarningBox(const std::string& text);
void ShowHostErrorBox(const std::string& text);

std::string GetComputerNameText();
std::string GetUserNameText();

// Host parameter strings (name=value items joined by "|").
bool HostGetParameterValue(const char* parameters, const std::string& name, std::string& value);
void HostSetParameterValue(std::string& parameters, const std::string& name, const std::string& value);

// A settings file, read once for all the values taken from it (a missing
// file reads as empty).
class THostIniFile {
public:
  explicit THostIniFile(const std::string& file);
  ~THostIniFile();
  THostIniFile(const THostIniFile&) = delete;
  THostIniFile& operator=(const THostIniFile&) = delete;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

private:
  std::unique_ptr<TMemIniFile> Ini;
};

std::string HostExtractFileName(const std::string& path);
int HostNaturalCompare(const std::string& a, const std::string& b, bool caseSensitive);
std::string HostUserAppDataFolder();
std::string HostTempFolder();

// Brackets a change of a file that the host may hold as a document: the
// document's first bracket call when it is created, the second when it ends,
// whatever happened in between.
class THostDocumentUpdate {
public:
  explicit THostDocumentUpdate(const std::string& path);
  // Ends the bracket now; a failure the host reports is raised.
  void End();
  ~THostDocumentUpdate();
  THostDocumentUpdate(const THostDocumentUpdate&) = delete;
  THostDocumentUpdate& operator=(const THostDocumentUpdate&) = delete;

private:
  void* Document = nullptr;
};
