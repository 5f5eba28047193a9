/*
 * Finds the SIMetrix installation folder and remembers it. FindSIMetrixInstallation takes
 * candidates from the stored setting, the registry and, if allowed, a folder dialog, and accepts
 * the first that IsValidSIMetrixFolder confirms on disk. The setting lives in the SIMetrix
 * preferences, or in the options store when those are absent.
 */
#include "SIMetrixDetection.h"
#include <cstring>
#include <vector>
#include "ClientHolder.h"
#include "Dialogs.h"
#include "KestraServerModule.h"
#include "Simulator.h"
#include "SysUtils.h"
#include "WinRegistry.h"

namespace {
constexpr const char* kSIMetrixCommandKey = "Software\\Classes\\SIMetrixComponent\\shell\\Open\\command\\";
constexpr DWORD kSIMetrixCommandMaxBytes = 1024;

bool SIMetrixDetectionIsSeparator(char c) { return c == '/' || c == '\\'; }

// The folder must end with a separator, as the names are simply appended. Both programs have to be
// there.
bool SIMetrixDetectionHasPrograms(const std::string& folder) {
  return FileExists(folder + "bin/SIMetrix.exe") && FileExists(folder + "bin/sxCommand.exe");
}

TIntf<IOptionsManager> SIMetrixDetectionOptions() {
  TIntf<IOptionsManager> options;
  if (auto client = GetClient()) CheckHost(client->GetOptionsManager(options.Put()), "GetOptionsManager");
  return options;
}
}  // namespace

TIntf<ISIMetrixPreferences> GetSIMetrixPreferences() {
  TIntf<ISIMetrixPreferences> result;
  if (auto prefs = GetSimPreferences())
    CheckHost(prefs->GetSIMetrixPreferences(result.Put()), "GetSIMetrixPreferences");
  return result;
}

// Tries the same two places in the same order as StoreSIMetrixInstallPath. Section, key and file
// name must agree in both, or a stored path would not be read back.
std::string GetStoredSIMetrixInstallPath() {
  if (!GetClient()) return {};
  if (auto sx = GetSIMetrixPreferences()) {
    WideString path;
    CheckHost(sx->GetInstallPath(path), "GetInstallPath");
    return WideToUtf8(path);
  }
  auto options = SIMetrixDetectionOptions();
  if (!options) return {};
  TIntf<IOptionsReader> reader;
  CheckHost(options->GetOptionsReader(u"Sim", Utf8ToWide(GetKestraIniFileName()), reader.Put()), "GetOptionsReader");
  if (!reader) return {};
  WideString path;
  CheckHost(reader->ReadString(u"SIMetrix", u"InstallPath", u"", path), "ReadString");
  return WideToUtf8(path);
}

void StoreSIMetrixInstallPath(const std::string& path) {
  if (!GetClient()) return;
  if (auto sx = GetSIMetrixPreferences()) {
    CheckHost(sx->SetInstallPath(Utf8ToWide(path)), "SetInstallPath");
    return;
  }
  auto options = SIMetrixDetectionOptions();
  if (!options) return;
  TIntf<IOptionsWriter> writer;
  CheckHost(options->GetOptionsWriter(u"Sim", Utf8ToWide(GetKestraIniFileName()), writer.Put()), "GetOptionsWriter");
  if (writer) CheckHost(writer->WriteString(u"SIMetrix", u"InstallPath", Utf8ToWide(path)), "WriteString");
}

std::string SIMetrixFolderOfCommand(const std::string& command) {
  size_t start = !command.empty() && command[0] == '"' ? 1 : 0;
  size_t end = command.find('"', start);
  const std::string program = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t slash = program.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  std::string folder = program.substr(0, slash + 1);
  // The programs sit in the installation's "bin" folder. Only a whole last
  // folder name counts: "robin/" is no "bin/".
  const std::string lower = LowerCase(folder);
  const size_t n = lower.size();
  // The folder ends in a separator here, so "bin" starts four characters from the end. The n == 4
  // case is a bare "bin/", which has no character before it to test and leaves an empty folder.
  if (n >= 4 && lower.compare(n - 4, 3, "bin") == 0 && (n == 4 || SIMetrixDetectionIsSeparator(lower[n - 5])))
    folder.resize(n - 4);
  return folder;
}

std::string ReadSIMetrixRegistryPath() {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSIMetrixCommandKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  // Registry text need not end in a zero. The buffer is zeroed and one byte longer than the size
  // passed in, and strnlen stops at the size returned. A value over 1024 bytes makes the query
  // fail and gives an empty path.
  std::vector<BYTE> data(kSIMetrixCommandMaxBytes + 1, 0);
  DWORD type = 0, size = kSIMetrixCommandMaxBytes;
  // The empty value name reads the key's default value, where the open command is kept.
  const bool ok = RegQueryValueExA(key, "", nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!ok) return {};
  const char* text = reinterpret_cast<const char*>(data.data());
  return SIMetrixFolderOfCommand(std::string(text, strnlen(text, size)));
}

std::string BrowseForSIMetrixFolder() {
  std::string folder = "C:/Program Files/";
  if (!SelectDirectory("Select the installation directory for SIMetrix", "", folder)) return {};
  return folder;
}

// Accepts the installation folder or a folder directly inside it, and rewrites path to the
// installation folder with a separator at the end. On false, path is left as it was.
bool IsValidSIMetrixFolder(std::string& path) {
  if (path.empty() || !DirectoryExists(path)) return false;
  std::string folder = path;
  if (!SIMetrixDetectionIsSeparator(folder.back())) folder += '/';
  if (SIMetrixDetectionHasPrograms(folder)) {
    path = folder;
    return true;
  }
  // Starting two from the end steps over the closing separator: "C:/SIMetrix/bin/" is cut to
  // "C:/SIMetrix/".
  const size_t cut = folder.find_last_of("/\\", folder.size() - 2);
  if (cut == std::string::npos) return false;
  std::string parent = folder.substr(0, cut + 1);
  if (!SIMetrixDetectionHasPrograms(parent)) return false;
  path = parent;
  return true;
}

// Later sources are tried only while path is empty, so the dialog appears only after the setting
// and the registry have both failed. When nothing valid is found, path comes back empty.
void FindSIMetrixInstallation(bool allowBrowse, bool storeResult, std::string& path) {
  path.clear();
  bool stored = false;
  std::string candidate = GetStoredSIMetrixInstallPath();
  if (IsValidSIMetrixFolder(candidate)) {
    path = candidate;
    stored = true;
  }
  if (path.empty()) {
    candidate = ReadSIMetrixRegistryPath();
    if (IsValidSIMetrixFolder(candidate)) path = candidate;
  }
  if (path.empty() && allowBrowse) {
    candidate = BrowseForSIMetrixFolder();
    if (IsValidSIMetrixFolder(candidate)) path = candidate;
  }
  // A path that came from the setting is not written again, and an empty one never replaces what
  // is stored.
  if (storeResult && !stored && !path.empty()) StoreSIMetrixInstallPath(path);
}

bool IsSIMetrixInstalled() {
  std::string path;
  // Both flags are false, so this check opens no dialog and changes no setting.
  FindSIMetrixInstallation(false, false, path);
  return IsValidSIMetrixFolder(path);
}
