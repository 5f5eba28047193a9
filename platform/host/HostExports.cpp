// The host's exported client and file-system functions, over the real file
// system. Only these names leave the executable (see halvard.dynlist).
#include "HostExports.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include "HalvardHost.h"
#include "HostSettings.h"
#include "HostTrace.h"
#include "HostTranslations.h"
#include "SysUtils.h"
#include "WinLook.h"

// C linkage keeps each name unmangled, so a module can look it up by the plain name, and default
// visibility keeps it exported when the build hides symbols.
#define HOST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Text too long for the buffer is cut and still ends in a zero: "abcdef" into size 4 gives "abc".
// The caller isn't told of the cut. A null buffer or a size of zero or less is left untouched,
// which also keeps a negative size from turning huge in the cast.
void Answer(const std::string& text, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, size_t(size), "%s", text.c_str());
}
// A null path becomes an empty string, and "a\b.txt" becomes "a/b.txt", the separator the real
// file system takes.
std::string Norm(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}
// Built on the first call and shared by all later ones.
THostTranslationManager& Translations() {
  static THostTranslationManager m(HostTranslationTable());
  return m;
}
}  // namespace

// The reference added here belongs to the caller, who has to release it.
HOST_EXPORT void ClientAPI_GetClientInterface(IClient** out) {
  if (!out) return;
  *out = Host().Client();
  (*out)->AddRef();
}
HOST_EXPORT int32_t ClientAPI_GetPrefUseLuna() { return GetHostLookPreference(); }
// The host's settings (host-setting in a script); a plug-in's change is traced.
HOST_EXPORT int32_t ClientAPI_GetPrefHideFloatingPanels() { return HostSettings().HideFloatingPanels; }
HOST_EXPORT void ClientAPI_SetPrefHideFloatingPanels(int32_t v) {
  SetHostSwitch("HideFloatingPanels", HostSettings().HideFloatingPanels, v != 0);
}
HOST_EXPORT int32_t ClientAPI_GetUseExternalWebBrowser() { return HostSettings().UseExternalWebBrowser; }
HOST_EXPORT void ClientAPI_SetUseExternalWebBrowser(int32_t v) {
  SetHostSwitch("UseExternalWebBrowser", HostSettings().UseExternalWebBrowser, v != 0);
}
HOST_EXPORT void ClientAPI_RemoveSynchronize(IInterface*) {}
HOST_EXPORT int32_t ClientAPI_GetIntegratedHelpSystem() { return HostSettings().IntegratedHelpSystem; }
HOST_EXPORT void ClientAPI_SetIntegratedHelpSystem(int32_t v) {
  SetHostSwitch("IntegratedHelpSystem", HostSettings().IntegratedHelpSystem, v != 0);
}
HOST_EXPORT int32_t ClientAPI_GetUseSystemLocaleLanguage() { return HostSettings().UseSystemLocaleLanguage; }
HOST_EXPORT int32_t ClientAPI_GetUseLocalizedDialogs() { return HostSettings().UseLocalizedDialogs; }
HOST_EXPORT void ClientAPI_SetUseLocalizedDialogs(int32_t v) {
  SetHostSwitch("UseLocalizedDialogs", HostSettings().UseLocalizedDialogs, v != 0);
}
// The extension may come with or without its dot: "txt" and ".txt" give the same result. The file
// name does not go through Norm, so its backslashes reach ChangeFileExt as they are.
HOST_EXPORT void ClientAPI_ForceFileNameExtension(const char* fileName, const char* ext, char* buffer, int32_t size) {
  std::string e = ext ? ext : "";
  if (!e.empty() && e[0] != '.') e = "." + e;
  Answer(ChangeFileExt(fileName ? fileName : "", e), buffer, size);
}
HOST_EXPORT void ClientAPI_GetTranslationManager(IInterface** out) {
  if (out) ReturnIntf<IInterface>(static_cast<ITranslationManager*>(&Translations()), out);
}
// A plug-in's font in its localized form: the face the host's setting names.
HOST_EXPORT int32_t ClientAPI_UpdateFont(void* logFont) {
  auto* font = static_cast<LOGFONTA*>(logFont);
  const std::string& face = HostSettings().LocalizedFontFace;
  // Returns 0 with the font untouched when no face is set or the font already has it; 1 tells the
  // caller that the face was replaced.
  if (!font || face.empty() || SameText(font->lfFaceName, face)) return 0;
  // Traced before the copy below, which overwrites the old name.
  Trace("font " + Quote(font->lfFaceName) + " becomes " + Quote(face));
  std::snprintf(font->lfFaceName, sizeof font->lfFaceName, "%s", face.c_str());
  return 1;
}
HOST_EXPORT void ClientAPI_SetErrorInfo(const char16_t* source, const char16_t* description, void*) {
  Trace("errorinfo " + Quote(WideToUtf8(source ? source : u"")) + " " +
        Quote(WideToUtf8(description ? description : u"")));
}
HOST_EXPORT void ClientAPI_ClearErrorInfo(int32_t, int32_t, int32_t) {}
HOST_EXPORT void ClientAPI_HandleException(void*) { Trace("exception reported"); }
HOST_EXPORT void ClientAPI_BeginCursor() {}
HOST_EXPORT void ClientAPI_EndCursor() {}
HOST_EXPORT void ClientAPI_ExtractFileNameFromPath(const char* path, char* buffer, int32_t size) {
  Answer(ExtractFileName(Norm(path)), buffer, size);
}

HOST_EXPORT void VFSAPI_VFSAssign(TVfsTextFile* file, const char* fileName) {
  if (file) std::snprintf(file->Name, sizeof file->Name, "%s", Norm(fileName).c_str());
}
HOST_EXPORT int32_t VFSAPI_VFS_DeleteFile(const char* fileName, int32_t) {
  // The error code keeps remove from throwing through the C interface.
  std::error_code ec;
  std::filesystem::remove(Norm(fileName), ec);
  return !ec;  // a file that was not there is no error
}
HOST_EXPORT void VFSAPI_VFS_ExpandRelativePath(const char* base, const char* relative, char* buffer, int32_t size) {
  // An absolute path ignores the base. Otherwise the base's folder goes in front: "/a/b/c.txt"
  // with "../d.txt" gives "/a/d.txt". A base without any folder part, such as "proj", is taken as
  // the folder itself. The work is on the text alone, so nothing has to exist and links aren't
  // followed.
  std::filesystem::path r(Norm(relative));
  std::string b = Norm(base);
  std::filesystem::path full =
      r.is_absolute() ? r : std::filesystem::path(ExtractFilePath(b).empty() ? b : ExtractFilePath(b)) / r;
  Answer(full.lexically_normal().string(), buffer, size);
}
HOST_EXPORT void VFSAPI_VFS_ExtractFileExt(const char* path, char* buffer, int32_t size) {
  Answer(ExtractFileExt(Norm(path)), buffer, size);
}
HOST_EXPORT void VFSAPI_VFS_ExtractFileName(const char* path, char* buffer, int32_t size) {
  Answer(ExtractFileName(Norm(path)), buffer, size);
}
HOST_EXPORT void VFSAPI_VFS_ExtractRelativePath(const char* base, const char* path, char* buffer, int32_t size) {
  std::string b = ExtractFilePath(Norm(base));
  // Base "/a/b/c.txt" and path "/a/d.txt" give "../d.txt". When only one of the two is absolute
  // there is no relative form, and the answer is empty.
  Answer(std::filesystem::path(Norm(path)).lexically_relative(b.empty() ? "." : b).string(), buffer, size);
}
HOST_EXPORT int32_t VFSAPI_VFS_FileExists(const char* fileName) { return FileExists(Norm(fileName)); }
