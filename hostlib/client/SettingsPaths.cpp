/*
 * Works out the host's folders, its registry keys and a few facts about paths. Folder functions
 * build on each other from the executable's folder, through System and Resources, down to a
 * language folder. The application folder name can be overridden in the registry or an ini file,
 * and the registry keys and the user's data folder follow from it. Folder names, the language map
 * and the host's cursor exports are kept in one static state, so later changes to their sources
 * show only after ResetSettingsPathsState.
 */
#include "SettingsPaths.h"
#include <map>
#include <optional>
#include "ClientApi.h"
#include "IniFiles.h"
#include "Registry.h"
#include "WinModules.h"
#include "WinSystem.h"

namespace {
struct SettingsPathsState {
  std::map<std::string, std::string> preferenceLocations;
  // Stays empty when the mapping file is missing or cannot be loaded; languageMapTried is kept
  // apart so that a failed load is not repeated on each call.
  std::optional<std::map<unsigned, unsigned>> languageMap;
  bool languageMapTried = false;
  TClientAPI_Cursor beginCursor = nullptr, endCursor = nullptr;
  bool cursorsBound = false;
};
SettingsPathsState& Paths() {
  static SettingsPathsState s;
  return s;
}

const char* kDefaultFolderName = "Corvane2004";

// Asks the registry first, then PrefFolder.ini, then takes the default. The result starts with
// "/", so a value of Halvard7 gives "/Halvard7". That prefix also means location is no longer
// empty once a source has the value, which is what stops the search.
std::string PreferenceLocation(const std::string& name) {
  auto& cache = Paths().preferenceLocations;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string location;
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.KeyExists("Software\\Corvane2004")) {
    TRegistryIniFile ini("Software\\Corvane2004");
    if (ini.ValueExists("Preference Location", name))
      location = std::string("/").append(ini.ReadString("Preference Location", name, kDefaultFolderName));
  }
  if (location.empty()) {
    TMemIniFile ini(GetSystemFolder() + "PrefFolder.ini");
    if (ini.ValueExists("Preference Location", name))
      location = std::string("/").append(ini.ReadString("Preference Location", name, kDefaultFolderName));
  }
  if (location.empty()) location = std::string("/") + kDefaultFolderName;
  // The default is cached too, so a value added later is not seen until the state is reset.
  cache[name] = location;
  return location;
}

void BindCursors() {
  auto& s = Paths();
  if (s.cursorsBound) return;
  // Set before the lookup, so a host without the exports is asked just once.
  s.cursorsBound = true;
  // A null name gives the process's executable, so the exports are looked up in the host program
  // itself and not in a library.
  HMODULE host = GetModuleHandleA(nullptr);
  s.beginCursor = reinterpret_cast<TClientAPI_Cursor>(GetProcAddress(host, "ClientAPI_BeginCursor"));
  s.endCursor = reinterpret_cast<TClientAPI_Cursor>(GetProcAddress(host, "ClientAPI_EndCursor"));
}
}  // namespace

// The host names its folder in capitals for Windows' sake; on disk the case
// is kept, since a Linux path would break otherwise.
std::string GetExeFolder() { return ExtractFilePath(GetModuleFileNameStr(nullptr)); }
std::string GetSystemFolder() { return GetExeFolder() + "System/"; }
std::string GetResourcesFolder() { return GetSystemFolder() + "Resources/"; }
std::string GetHelpFolder() { return GetExeFolder() + "Help/"; }
std::string GetLibraryFolder() { return GetExeFolder() + "Library/"; }
std::string GetSpecialFolder(int shellFolder) { return GetSpecialFolderPath(shellFolder); }
std::string GetAppDataFolder() { return GetSpecialFolder(CSIDL_APPDATA); }
std::string GetApplicationFolderName() { return PreferenceLocation("Application"); }
std::string GetUserAppDataFolder() {
  // The application name brings its own leading "/", which is why the two parts are joined without
  // one.
  std::string folder = IncludeTrailingPathDelimiter(GetAppDataFolder() + GetApplicationFolderName());
  ForceDirectories(folder);
  return folder;
}
// The name has at least its leading "/", so substr(1) stays in range: "/Halvard7" gives
// "Software\Halvard7".
std::string GetProductRegistryKey() {
  std::string name = GetApplicationFolderName();
  // The folder name starts with the path separator; the key uses "\".
  return std::string("Software\\").append(name.substr(1));
}
std::string GetSettingsRegistryKey() { return GetProductRegistryKey() + "\\Brevant"; }
std::string GetFormsSettingsKey() { return GetSettingsRegistryKey() + "\\Forms"; }
void FormsSettingsRoot(std::string& path) { path = GetFormsSettingsKey(); }

// Clears bits 10 to 15, the sublanguage, and leaves the primary language in the low ten bits: 1033
// (0x0409) gives 9.
unsigned GetSystemPrimaryLanguageId() { return GetSystemDefaultLCID() & ~0xFC00u; }

// Maps the system locale through lines of the form "number=number", read at the first call. Lines
// that do not parse are skipped, a repeated left side takes the last value, and a locale without
// an entry is returned unchanged.
unsigned GetMappedLanguageId() {
  unsigned locale = GetSystemDefaultLCID();
  auto& s = Paths();
  if (!s.languageMapTried) {
    s.languageMapTried = true;
    std::string file = GetResourcesFolder() + "LanguageMappings.dat";
    TStringList lines;
    if (FileExists(file) && lines.LoadFromFile(file)) {
      std::map<unsigned, unsigned> map;
      for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines.Strings(i);
        size_t eq = line.find('=');
        int a, b;
        if (eq != std::string::npos && TryStrToInt(line.substr(0, eq), a) && TryStrToInt(line.substr(eq + 1), b))
          map[unsigned(a)] = unsigned(b);
      }
      s.languageMap = std::move(map);
    }
  }
  if (s.languageMap)
    if (auto it = s.languageMap->find(locale); it != s.languageMap->end()) return it->second;
  return locale;
}

// With the setting off this is the System folder. Otherwise the mapped language is tried first and
// the primary language is the fallback, so 1033 without a mapping gives Resources/1033/ or else
// Resources/9/. The fallback is returned without testing that it exists.
std::string GetLocalizedResourceFolder() {
  if (!Client_GetUseSystemLocaleLanguage()) return GetSystemFolder();
  std::string folder = GetResourcesFolder() + IntToStr(GetMappedLanguageId()) + "/";
  if (DirectoryExists(folder)) return folder;
  return GetResourcesFolder() + IntToStr(GetSystemPrimaryLanguageId()) + "/";
}
std::string GetLocalizedHelpFolder() { return GetLocalizedResourceFolder() + "Help/"; }

// A name that already has a folder is returned untouched. A bare name falls back to the general
// help folder, and the caller must still check that the file is there.
std::string ResolveHelpFileName(const std::string& fileName) {
  if (!ExtractFilePath(fileName).empty()) return fileName;
  std::string localized = GetLocalizedHelpFolder() + fileName;
  return FileExists(localized) ? localized : GetHelpFolder() + fileName;
}

// A colon anywhere or a leading "\\" rules a path out, which covers drive letters and network
// shares. An empty text counts as relative.
bool IsRelativePath(const std::string& path) {
  if (path.find(':') != std::string::npos) return false;
  if (path.rfind("\\\\", 0) == 0) return false;
  // A Linux absolute path is not relative either.
  return path.empty() || path[0] != '/';
}

// A bare file name gives false even when such a file exists in the current folder.
bool IsExistingFullPath(const std::string& fileName) {
  return !ExtractFilePath(fileName).empty() && FileExists(fileName);
}

void* GetHostModule() { return GetModuleHandleA(nullptr); }
void BeginHostCursor() {
  BindCursors();
  if (Paths().beginCursor) Paths().beginCursor();
}
void EndHostCursor() {
  BindCursors();
  if (Paths().endCursor) Paths().endCursor();
}
// Replacing the whole state also clears the two "already tried" flags, so the mapping file and the
// host's exports are looked up afresh.
void ResetSettingsPathsState() { Paths() = SettingsPathsState{}; }
