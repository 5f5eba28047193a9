#pragma once
// Where the host keeps its files and settings, and the settings keys. Folder
// texts end with the separator ("/" here); registry keys keep "\".
#include <string>

std::string GetExeFolder();
std::string GetSystemFolder();
std::string GetResourcesFolder();
std::string GetHelpFolder();
std::string GetLibraryFolder();
std::string GetSpecialFolder(int shellFolder);
std::string GetAppDataFolder();
std::string GetApplicationFolderName();  // "/Corvane2004" by default
std::string GetUserAppDataFolder();      // created when missing
std::string GetProductRegistryKey();     // "Software\Corvane2004" by default
std::string GetSettingsRegistryKey();    // ... + "\Brevant"
std::string GetFormsSettingsKey();       // ... + "\Forms"
// The routine the sections panels ask for their settings root: the forms key.
void FormsSettingsRoot(std::string& path);
std::string GetLocalizedResourceFolder();
std::string GetLocalizedHelpFolder();
std::string ResolveHelpFileName(const std::string& fileName);
unsigned GetMappedLanguageId();
unsigned GetSystemPrimaryLanguageId();
bool IsRelativePath(const std::string& path);
bool IsExistingFullPath(const std::string& fileName);
void* GetHostModule();
// The host's cursor bracket (nothing when the host lacks the exports).
void BeginHostCursor();
void EndHostCursor();
// Clears the caches (start-up and unload of the unit).
void ResetSettingsPathsState();

inline constexpr const char* kTestModeKey = "\\Software\\Corvane\\TestMode";
