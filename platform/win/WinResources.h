#pragma once
// Resources: each module (the host executable, a plug-in .so) carries a table
// of named resources, embedded at build time (suite_embed_resources) and
// registered when the module loads; a module handle finds its table. Names and
// types are strings or small ids (MAKEINTRESOURCE); names match ignoring case.
#include <cstddef>
#include <cstdint>
#include "WinTypes.h"

using HRSRC = uintptr_t;
using HGLOBAL = void*;

inline const char* MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<const char*>(uintptr_t(id)); }
inline bool IS_INTRESOURCE(const char* p) { return (uintptr_t(p) >> 16) == 0; }
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_RCDATA MAKEINTRESOURCEA(10)
// An icon resource here is one 32-bit DIB with its alpha, kept under the
// group type that icons are named by.
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000, LR_LOADFROMFILE = 0x0010, LR_CREATEDIBSECTION = 0x2000;

// One embedded resource, as the generated table lists it.
struct TResourceEntry {
  WORD Type;  // RT_BITMAP's, RT_RCDATA's or RT_GROUP_ICON's id
  const char* Name;
  const unsigned char* Data;
  size_t Size;
};

// Called by a module's generated table when the module loads and unloads; the
// module is the one whose image holds the table.
WINAPI_EXPORT void RegisterModuleResources(const TResourceEntry* table, size_t count);
WINAPI_EXPORT void UnregisterModuleResources(const TResourceEntry* table);
// The module whose code or data holds the address (the class library's HInstance).
WINAPI_EXPORT HMODULE ModuleOfAddress(const void* address);

// A null module is the process executable; 0 when the module has no such resource.
WINAPI_EXPORT HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
WINAPI_EXPORT DWORD SizeofResource(HMODULE module, HRSRC resource);
WINAPI_EXPORT HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes stay where the module holds them, as long as it is loaded.
WINAPI_EXPORT void* LockResource(HGLOBAL data);
WINAPI_EXPORT BOOL FreeResource(HGLOBAL data);
// The name of the module's index-th resource of the type, in table order;
// null when it has fewer.
WINAPI_EXPORT const char* ResourceNameAt(HMODULE module, const char* type, size_t index);

// A bitmap resource as a DIB section in its stored format (24 or 32 bits);
// with no module and an OBM_ id, the system's own bitmap.
WINAPI_EXPORT HBITMAP LoadBitmapA(HMODULE module, const char* name);
// Check boxes and radio buttons: 4 x 3 cells of 13 x 13 pixels, 52 x 39.
constexpr WORD OBM_CHECKBOXES = 32759;
// IMAGE_BITMAP from a resource or, with LR_LOADFROMFILE, a .bmp file; a
// non-zero size other than the stored one stretches it. IMAGE_ICON from an
// icon resource: a new icon that the caller destroys.
WINAPI_EXPORT HANDLE LoadImageA(HMODULE module, const char* name, UINT type, int cx, int cy, UINT flags);
