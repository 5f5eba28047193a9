/*
 * Finds resources in tables that modules register, and turns stored bitmaps into GDI objects.
 * Tables are filed under the link map of the module that contains them, so a module handle and an
 * address inside the module lead to the same entry. A found resource is a pointer to its table
 * entry, which the size and load calls cast back. Images go through one path: locate the bytes,
 * copy them into a DIB section, then scale if a size was asked for.
 */
#include "WinResources.h"
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>
#include "WinGdi.h"
#include "WinIcons.h"
#include "WinSystemBitmaps.h"

namespace {
struct TModuleTable {
  const TResourceEntry* entries;
  size_t count;
};
struct TResourceState {
  std::map<const void*, std::vector<TModuleTable>> modules;  // by the module's link map
};
TResourceState& State() {
  static TResourceState s;
  return s;
}

// A module handle and the address of its code both lead to its link map.
const void* LinkMapOf(HMODULE module) {
  // A null module means the main program, which dlopen(nullptr) gives a handle for.
  if (!module) module = dlopen(nullptr, RTLD_NOW);
  link_map* lm = nullptr;
  return module && dlinfo(module, RTLD_DI_LINKMAP, &lm) == 0 ? lm : nullptr;
}
const void* LinkMapOfAddress(const void* address) {
  Dl_info info{};
  link_map* lm = nullptr;
  return dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) ? lm : nullptr;
}

// A wanted identifier comes in three forms: an integer packed into the pointer, a string such as
// "#10" that means the number 10, or a plain name compared without regard to case.
bool Matches(const char* wanted, WORD id, const char* have) {
  if (IS_INTRESOURCE(wanted)) return id == WORD(uintptr_t(wanted));
  if (wanted[0] == '#') return id == WORD(std::strtoul(wanted + 1, nullptr, 10));
  return have && strcasecmp(wanted, have) == 0;
}

// A stored DIB (info header, colour table, rows) as a DIB section of its own.
HBITMAP DibSectionOf(const unsigned char* data, size_t size) {
  if (size < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0) return 0;
  // Up to 8 bits per pixel there is a colour table, and a biClrUsed of 0 means the full one: 16
  // entries, or 64 bytes, at 4 bits.
  const size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : size_t(1) << h.biBitCount) : 0;
  const size_t bitsAt = h.biSize + colors * 4;
  const size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which take 32 bytes.
  const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  // Header, table and rows must all lie within the data before anything is copied.
  if (bitsAt + stride * rows > size) return 0;
  std::vector<unsigned char> info(bitsAt);
  std::memcpy(info.data(), data, bitsAt);
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof h;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bm && bits) std::memcpy(bits, data + bitsAt, stride * rows);
  return bm;
}

// Takes over source: the caller must go on with the returned bitmap only, which is either source
// itself or a scaled copy made before source was deleted. A size of 0 keeps that dimension, so 16
// by 16 with cx = 32 and cy = 0 becomes 32 by 16.
HBITMAP Stretched(HBITMAP source, int cx, int cy) {
  BITMAP b{};
  if (!GetObjectA(source, sizeof b, &b) || ((cx == 0 || cx == b.bmWidth) && (cy == 0 || cy == b.bmHeight)))
    return source;
  if (!cx) cx = b.bmWidth;
  if (!cy) cy = b.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC from = CreateCompatibleDC(0), to = CreateCompatibleDC(0);
  HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, target);
  StretchBlt(to, 0, 0, cx, cy, from, 0, 0, b.bmWidth, b.bmHeight, SRCCOPY);
  // Both bitmaps must be out of the DCs before use or deletion, as GDI does not delete a bitmap
  // that is still selected.
  SelectObject(from, oldFrom), SelectObject(to, oldTo);
  DeleteDC(from), DeleteDC(to);
  DeleteObject(source);
  return target;
}
}  // namespace

void RegisterModuleResources(const TResourceEntry* table, size_t count) {
  // Filed by the address of the table itself, so a module needs no handle of its own to register.
  // A module can have several tables, searched in the order they were added.
  if (const void* module = LinkMapOfAddress(table)) State().modules[module].push_back({table, count});
}

void UnregisterModuleResources(const TResourceEntry* table) {
  auto& modules = State().modules;
  for (auto it = modules.begin(); it != modules.end(); ++it) {
    std::erase_if(it->second, [table](const TModuleTable& t) { return t.entries == table; });
    if (it->second.empty()) {
      modules.erase(it);
      // Erasing the map entry ends the validity of the iterator, and a table belongs to one
      // module, so the search stops here.
      return;
    }
  }
}

HMODULE ModuleOfAddress(const void* address) { return const_cast<void*>(LinkMapOfAddress(address)); }

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  if (!name || !type) return 0;
  auto it = State().modules.find(LinkMapOf(module));
  if (it == State().modules.end()) return 0;
  // The first match wins. Types are compared by number and names by text, and the handle returned
  // is the address of the entry, valid as long as the table is.
  for (const TModuleTable& t : it->second)
    for (size_t i = 0; i < t.count; ++i)
      if (Matches(type, t.entries[i].Type, nullptr) && Matches(name, 0xFFFF, t.entries[i].Name))
        return HRSRC(&t.entries[i]);
  return 0;
}

const char* ResourceNameAt(HMODULE module, const char* type, size_t index) {
  if (!type) return nullptr;
  auto it = State().modules.find(LinkMapOf(module));
  if (it == State().modules.end()) return nullptr;
  for (const TModuleTable& t : it->second)
    for (size_t i = 0; i < t.count; ++i)
      if (Matches(type, t.entries[i].Type, nullptr) && index-- == 0) return t.entries[i].Name;
  return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? DWORD(reinterpret_cast<const TResourceEntry*>(resource)->Size) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  // Points at the module's own bytes, not at a copy; the cast only fits the handle type and does
  // not make them writable.
  return resource ? const_cast<unsigned char*>(reinterpret_cast<const TResourceEntry*>(resource)->Data) : nullptr;
}

void* LockResource(HGLOBAL data) { return data; }
BOOL FreeResource(HGLOBAL) { return 0; }  // module-held bytes: nothing to free

HBITMAP LoadBitmapA(HMODULE module, const char* name) {
  // An integer name without a module asks for one of the system's own bitmaps, which are in no
  // resource table.
  if (!module && name && IS_INTRESOURCE(name)) return LoadSystemBitmap(WORD(uintptr_t(name)));
  return HBITMAP(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, 0));
}

HANDLE LoadImageA(HMODULE module, const char* name, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_ICON && name) {
    HRSRC r = FindResourceA(module, name, RT_GROUP_ICON);
    if (!r) return nullptr;
    auto* e = reinterpret_cast<const TResourceEntry*>(r);
    HBITMAP bm = DibSectionOf(e->Data, e->Size);
    if (!bm) return nullptr;
    bm = Stretched(bm, cx, cy);
    ICONINFO info{1, 0, 0, 0, bm};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect makes its own copies of the bitmaps, so this one is still ours to delete.
    DeleteObject(bm);
    return reinterpret_cast<HANDLE>(icon);
  }
  if (type != IMAGE_BITMAP || !name) return nullptr;
  HBITMAP bm = 0;
  if (flags & LR_LOADFROMFILE) {
    std::ifstream in(name, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    constexpr size_t kFileHeader = 14;  // "BM", size, reserved, offset
    // A file that cannot be opened leaves the vector empty and fails here. After the file header
    // the layout is the same as that of a stored resource.
    if (file.size() > kFileHeader && file[0] == 'B' && file[1] == 'M')
      bm = DibSectionOf(file.data() + kFileHeader, file.size() - kFileHeader);
  } else if (HRSRC r = FindResourceA(module, name, RT_BITMAP)) {
    auto* e = reinterpret_cast<const TResourceEntry*>(r);
    bm = DibSectionOf(e->Data, e->Size);
  }
  return bm ? reinterpret_cast<HANDLE>(Stretched(bm, cx, cy)) : nullptr;
}
