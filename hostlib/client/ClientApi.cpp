/*
 * Resolves the host executable's exports by name into two tables of raw pointers and wraps each
 * call so that a missing export turns into a default answer. Both tables and the list of
 * synchronize objects live in one function-local static. A wrapper fetches its entry by name,
 * casts it to a typed function pointer and calls it when it is not null. Binding has to come
 * first: until then the entries are null and the wrappers only answer defaults. Unbinding uses the
 * client table one last time before it is cleared.
 */
#include "ClientApi.h"
#include <vector>
#include "WinModules.h"

namespace {
struct ClientApiState {
  TClientApiTable client;
  TVfsApiTable vfs;
  std::vector<TIntf<IInterface>> synchronizeObjects;
};
ClientApiState& ApiTables() {
  static ClientApiState s;
  return s;
}

constexpr int kTextBufferSize = 4096;

// The cast is unchecked, because a void* carries no signature. The type named at each call site
// must match the host's export exactly, or the call passes its arguments wrongly.
template <class F, size_t N>
F Entry(const std::array<void*, N>& entries, size_t index) {
  return reinterpret_cast<F>(entries[index]);
}
// Names and entries are parallel arrays: entry i belongs to name i, so a name's index also finds
// its pointer.
#define CLIENT_ENTRY(type, name) Entry<type>(ApiTables().client.Entries, ApiIndex(kClientApiNames, name))
#define VFS_ENTRY(type, name) Entry<type>(ApiTables().vfs.Entries, ApiIndex(kVfsApiNames, name))

bool GetBool(TClientAPI_GetBool f, bool def) { return f ? f() != 0 : def; }

// The buffer starts zeroed, so a host that writes nothing yields an empty string. The last byte is
// zeroed again after the call, so an unterminated answer that fills the buffer ends at 4095
// characters.
std::string PathText(TVFSAPI_PathText f, const std::string& path) {
  if (!f) return {};
  std::vector<char> buf(kTextBufferSize, 0);
  f(path.c_str(), buf.data(), kTextBufferSize);
  buf.back() = 0;
  return buf.data();
}
std::string PathPairText(TVFSAPI_PathPairText f, const std::string& a, const std::string& b) {
  if (!f) return {};
  std::vector<char> buf(kTextBufferSize, 0);
  f(a.c_str(), b.c_str(), buf.data(), kTextBufferSize);
  buf.back() = 0;
  return buf.data();
}
}  // namespace

// Bound is set even when some lookups gave null, so a missing export is not tried again until
// UnbindClientApi replaces the table.
void BindClientApi() {
  auto& t = ApiTables().client;
  if (t.Bound) return;
  t.HostModule = GetModuleHandleA(nullptr);
  for (size_t i = 0; i < kClientApiNames.size(); ++i)
    t.Entries[i] = GetProcAddress(t.HostModule, std::string(kClientApiNames[i]).c_str());
  ++t.LookupCount;
  t.Bound = true;
}

// There is no guard here: each call looks every name up again and overwrites entries placed by
// SetVfsApiEntry.
void BindVfsApi() {
  auto& t = ApiTables().vfs;
  t.HostModule = GetModuleHandleA(nullptr);
  if (!t.HostModule) return;
  for (size_t i = 0; i < kVfsApiNames.size(); ++i)
    t.Entries[i] = GetProcAddress(t.HostModule, std::string(kVfsApiNames[i]).c_str());
}

void ClearVfsApi() { ApiTables().vfs = TVfsApiTable{}; }

// The order matters. Client_RemoveSynchronize goes through the client table, so that table is
// cleared last. The list is moved out first, so an object added during the removals cannot disturb
// the loop. The references are dropped only after the host was told to remove the objects.
void UnbindClientApi() {
  auto objects = std::move(ApiTables().synchronizeObjects);
  for (auto& o : objects) Client_RemoveSynchronize(o.Get());
  objects.clear();
  ClearVfsApi();
  ApiTables().client = TClientApiTable{};
}

const TClientApiTable& ClientApiTable() { return ApiTables().client; }
const TVfsApiTable& VfsApiTable() { return ApiTables().vfs; }

// Null means either an unknown name or an export that was not found.
void* ClientApiEntry(std::string_view name) {
  for (size_t i = 0; i < kClientApiNames.size(); ++i)
    if (kClientApiNames[i] == name) return ApiTables().client.Entries[i];
  return nullptr;
}
void* VfsApiEntry(std::string_view name) {
  for (size_t i = 0; i < kVfsApiNames.size(); ++i)
    if (kVfsApiNames[i] == name) return ApiTables().vfs.Entries[i];
  return nullptr;
}

// An unknown name is ignored. The entry lasts until the next BindVfsApi or ClearVfsApi.
void SetVfsApiEntry(std::string_view name, void* entry) {
  for (size_t i = 0; i < kVfsApiNames.size(); ++i)
    if (kVfsApiNames[i] == name) ApiTables().vfs.Entries[i] = entry;
}

void AddSynchronizeObject(IInterface* object) {
  if (object) ApiTables().synchronizeObjects.emplace_back(object);
}

// The reset comes first so that a missing export leaves null, not the caller's earlier client.
void Client_GetClientInterface(TIntf<IClient>& client) {
  client.Reset();
  if (auto f = CLIENT_ENTRY(TClientAPI_GetClientInterface, "ClientAPI_GetClientInterface")) f(client.Put());
}
bool Client_GetPrefUseLuna() { return GetBool(CLIENT_ENTRY(TClientAPI_GetBool, "ClientAPI_GetPrefUseLuna"), false); }
bool Client_GetPrefHideFloatingPanels() {
  return GetBool(CLIENT_ENTRY(TClientAPI_GetBool, "ClientAPI_GetPrefHideFloatingPanels"), false);
}
void Client_SetPrefHideFloatingPanels(bool value) {
  if (auto f = CLIENT_ENTRY(TClientAPI_SetBool, "ClientAPI_SetPrefHideFloatingPanels")) f(value);
}
// Unlike the other flags this one defaults to true, so without the export the external browser is
// chosen.
bool Client_GetUseExternalWebBrowser() {
  return GetBool(CLIENT_ENTRY(TClientAPI_GetBool, "ClientAPI_GetUseExternalWebBrowser"), true);
}
void Client_RemoveSynchronize(IInterface* object) {
  if (auto f = CLIENT_ENTRY(TClientAPI_RemoveSynchronize, "ClientAPI_RemoveSynchronize")) f(object);
}
bool Client_GetIntegratedHelpSystem() {
  return GetBool(CLIENT_ENTRY(TClientAPI_GetBool, "ClientAPI_GetIntegratedHelpSystem"), false);
}
bool Client_GetUseSystemLocaleLanguage() {
  return GetBool(CLIENT_ENTRY(TClientAPI_GetBool, "ClientAPI_GetUseSystemLocaleLanguage"), false);
}
bool Client_GetUseLocalizedDialogs() {
  return GetBool(CLIENT_ENTRY(TClientAPI_GetBool, "ClientAPI_GetUseLocalizedDialogs"), false);
}
// Without the export the result is empty, not the unchanged file name.
std::string Client_ForceFileNameExtension(const std::string& fileName, const std::string& extension) {
  return PathPairText(CLIENT_ENTRY(TVFSAPI_PathPairText, "ClientAPI_ForceFileNameExtension"), fileName, extension);
}
void Client_GetTranslationManager(TIntf<IInterface>& manager) {
  manager.Reset();
  if (auto f = CLIENT_ENTRY(TClientAPI_GetInterface, "ClientAPI_GetTranslationManager")) f(manager.Put());
}
bool Client_UpdateFont(void* logFont) {
  auto f = CLIENT_ENTRY(TClientAPI_UpdateFont, "ClientAPI_UpdateFont");
  return f && f(logFont) != 0;
}
void Client_SetErrorInfo(const std::u16string& source, const std::u16string& description, void* object) {
  if (auto f = CLIENT_ENTRY(TClientAPI_SetErrorInfo, "ClientAPI_SetErrorInfo"))
    f(source.c_str(), description.c_str(), object);
}
void Client_ClearErrorInfo(int32_t a, int32_t b, int32_t c) {
  if (auto f = CLIENT_ENTRY(TClientAPI_ClearErrorInfo, "ClientAPI_ClearErrorInfo")) f(a, b, c);
}
void Client_HandleException(void* exception) {
  if (auto f = CLIENT_ENTRY(TClientAPI_HandleException, "ClientAPI_HandleException")) f(exception);
}
std::string Client_ExtractFileNameFromPath(const std::string& path) {
  return PathText(CLIENT_ENTRY(TVFSAPI_PathText, "ClientAPI_ExtractFileNameFromPath"), path);
}

void VFS_Assign(TVfsTextFile& file, const std::string& fileName) {
  if (auto f = VFS_ENTRY(TVFSAPI_Assign, "VFSAPI_VFSAssign")) f(&file, fileName.c_str());
}
bool VFS_DeleteFile(const std::string& fileName, int32_t flag) {
  auto f = VFS_ENTRY(TVFSAPI_DeleteFile, "VFSAPI_VFS_DeleteFile");
  return f && f(fileName.c_str(), flag) != 0;
}
std::string VFS_ExpandRelativePath(const std::string& base, const std::string& relative) {
  return PathPairText(VFS_ENTRY(TVFSAPI_PathPairText, "VFSAPI_VFS_ExpandRelativePath"), base, relative);
}
std::string VFS_ExtractFileExt(const std::string& path) {
  return PathText(VFS_ENTRY(TVFSAPI_PathText, "VFSAPI_VFS_ExtractFileExt"), path);
}
std::string VFS_ExtractFileName(const std::string& path) {
  return PathText(VFS_ENTRY(TVFSAPI_PathText, "VFSAPI_VFS_ExtractFileName"), path);
}
std::string VFS_ExtractRelativePath(const std::string& base, const std::string& path) {
  return PathPairText(VFS_ENTRY(TVFSAPI_PathPairText, "VFSAPI_VFS_ExtractRelativePath"), base, path);
}
// False also covers a missing export, so it does not prove that the file is absent.
bool VFS_FileExists(const std::string& fileName) {
  auto f = VFS_ENTRY(TVFSAPI_FileExists, "VFSAPI_VFS_FileExists");
  return f && f(fileName.c_str()) != 0;
}
// Needs no host entry. Either separator counts as trailing: "lib\" stays as it is and "lib"
// becomes "lib/". An empty path stays empty, since "/" would name the root.
std::string VFS_AddTrailingBackslash(const std::string& path) {
  if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
  return path + "/";
}
