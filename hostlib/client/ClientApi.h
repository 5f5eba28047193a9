#pragma once
// Binding of the host executable's exported client and file-system
// functions. A missing export leaves its entry empty; its wrapper then does
// nothing and answers its default.
#include <string>
#include "ClientApiNames.h"
#include "HostExports.h"

struct TClientApiTable {
  void* HostModule = nullptr;
  std::array<void*, kClientApiNames.size()> Entries{};
  bool Bound = false;
  int LookupCount = 0;  // how many times names were looked up (bind once)
};
struct TVfsApiTable {
  void* HostModule = nullptr;
  std::array<void*, kVfsApiNames.size()> Entries{};
};

void BindClientApi();
void BindVfsApi();
void ClearVfsApi();
// The library's unload: empties the synchronize objects, clears the tables.
void UnbindClientApi();
const TClientApiTable& ClientApiTable();
const TVfsApiTable& VfsApiTable();
void* ClientApiEntry(std::string_view name);  // null when missing
void* VfsApiEntry(std::string_view name);
// Sets one entry of this module's table: tests stand in for the host with it.
void SetVfsApiEntry(std::string_view name, void* entry);

// Objects handed to the host's synchronize service; removed at unload.
void AddSynchronizeObject(IInterface* object);

void Client_GetClientInterface(TIntf<IClient>& client);
bool Client_GetPrefUseLuna();
bool Client_GetPrefHideFloatingPanels();
void Client_SetPrefHideFloatingPanels(bool value);
bool Client_GetUseExternalWebBrowser();
void Client_RemoveSynchronize(IInterface* object);
bool Client_GetIntegratedHelpSystem();
bool Client_GetUseSystemLocaleLanguage();
bool Client_GetUseLocalizedDialogs();
std::string Client_ForceFileNameExtension(const std::string& fileName, const std::string& extension);
void Client_GetTranslationManager(TIntf<IInterface>& manager);
bool Client_UpdateFont(void* logFont);
void Client_SetErrorInfo(const std::u16string& source, const std::u16string& description, void* object);
void Client_ClearErrorInfo(int32_t a, int32_t b, int32_t c);
void Client_HandleException(void* exception);
std::string Client_ExtractFileNameFromPath(const std::string& path);

void VFS_Assign(TVfsTextFile& file, const std::string& fileName);
bool VFS_DeleteFile(const std::string& fileName, int32_t flag);
std::string VFS_ExpandRelativePath(const std::string& base, const std::string& relative);
std::string VFS_ExtractFileExt(const std::string& path);
std::string VFS_ExtractFileName(const std::string& path);
std::string VFS_ExtractRelativePath(const std::string& base, const std::string& path);
bool VFS_FileExists(const std::string& fileName);
// Appends "\" (this system's separator, "/" here) unless empty or already there.
std::string VFS_AddTrailingBackslash(const std::string& path);
