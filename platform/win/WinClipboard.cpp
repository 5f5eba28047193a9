/*
 * Holds global memory blocks and a clipboard made of such blocks, both in one static state. A
 * writer opens the clipboard, empties it, sets its formats and closes it; reading data also needs
 * it open. A missing text format is made from the other one when first asked for, then kept in the
 * list like the rest.
 */
#include "WinClipboard.h"
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "WinMessages.h"

namespace {
struct TBlock {
  std::vector<BYTE> bytes;
};
struct TClipboardState {
  // Owns the blocks. A handle is the block's address and is looked up here before use, so an
  // unknown one is refused without being dereferenced.
  std::map<HGLOBAL, std::unique_ptr<TBlock>> blocks;
  std::vector<std::pair<UINT, HGLOBAL>> formats;  // in the order they were set
  bool open = false;
  HWND openBy = 0, owner = 0;
};
TClipboardState& State() {
  static TClipboardState s;
  return s;
}

HGLOBAL Find(UINT format) {
  for (auto& [f, h] : State().formats)
    if (f == format) return h;
  return nullptr;
}

HGLOBAL Copy(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  std::memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  return h;
}

// One text format made from the other: 8-bit text is Latin-1 here.
HGLOBAL Synthesize(UINT format) {
  if (format == CF_UNICODETEXT)
    if (HGLOBAL t = Find(CF_TEXT)) {
      const char* s = static_cast<const char*>(GlobalLock(t));
      size_t n = strnlen(s, GlobalSize(t));
      // One extra unit stays zero as the terminator: 3 characters make 4 units, 8 bytes.
      std::vector<char16_t> w(n + 1, 0);
      for (size_t i = 0; i < n; ++i) w[i] = char16_t((unsigned char)s[i]);
      return Copy(w.data(), w.size() * 2);
    }
  if (format == CF_TEXT)
    if (HGLOBAL u = Find(CF_UNICODETEXT)) {
      const char16_t* w = static_cast<const char16_t*>(GlobalLock(u));
      // The scan stops at the terminator or at the end of the block, whichever comes first.
      size_t max = GlobalSize(u) / 2, n = 0;
      while (n < max && w[n]) ++n;
      std::string s(n, 0);
      // U+00E9 fits in one byte and is kept; U+20AC becomes a question mark.
      for (size_t i = 0; i < n; ++i) s[i] = w[i] < 0x100 ? char(w[i]) : '?';
      return Copy(s.c_str(), n + 1);
    }
  return nullptr;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto b = std::make_unique<TBlock>();
  // A request for 0 bytes gets one, so locking the block still gives a usable pointer.
  b->bytes.assign(bytes ? bytes : 1, 0);
  (void)flags;  // blocks are always zeroed and never move
  // Taken before the move, which leaves b empty.
  HGLOBAL h = b.get();
  State().blocks[h] = std::move(b);
  return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  if (!h) return nullptr;
  // Null means success; an unknown handle comes back to the caller. Pointers obtained from
  // GlobalLock are dead afterwards.
  return State().blocks.erase(h) ? nullptr : h;
}

void* GlobalLock(HGLOBAL h) {
  auto it = State().blocks.find(h);
  return it == State().blocks.end() ? nullptr : it->second->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL) { return 0; }  // unlocked: blocks never move

size_t GlobalSize(HGLOBAL h) {
  auto it = State().blocks.find(h);
  return it == State().blocks.end() ? 0 : it->second->bytes.size();
}

UINT RegisterClipboardFormatA(const char* name) { return RegisterWindowMessageA(name); }

BOOL OpenClipboard(HWND owner) {
  auto& s = State();
  // A second open fails, even for the same window.
  if (s.open) return 0;
  s.open = true;
  s.openBy = owner;
  return 1;
}

BOOL CloseClipboard() {
  auto& s = State();
  if (!s.open) return 0;
  s.open = false;
  return 1;
}

BOOL EmptyClipboard() {
  auto& s = State();
  if (!s.open) return 0;
  // The clipboard owns the handles given to it and frees them here.
  for (auto& [f, h] : s.formats) GlobalFree(h);
  s.formats.clear();
  s.owner = s.openBy;
  return 1;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& s = State();
  if (!s.open || !format || !data) return nullptr;
  for (auto& [f, h] : s.formats)
    if (f == format) {
      // Setting the same handle again must not free it. The entry is replaced in place and keeps
      // its position.
      if (h != data) GlobalFree(h);
      h = data;
      return data;
    }
  s.formats.emplace_back(format, data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto& s = State();
  if (!s.open) return nullptr;
  if (HGLOBAL h = Find(format)) return h;
  if (HGLOBAL h = Synthesize(format)) {
    s.formats.emplace_back(format, h);  // kept, as a rendered format is
    return h;
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (Find(format)) return 1;
  // Reports a text format that could be made, without making it or needing the clipboard open.
  return (format == CF_TEXT && Find(CF_UNICODETEXT)) || (format == CF_UNICODETEXT && Find(CF_TEXT)) ? 1 : 0;
}

UINT EnumClipboardFormats(UINT format) {
  auto& f = State().formats;
  if (!State().open) return 0;
  // 0 starts the enumeration, and each returned format is passed in to get the next. The last one
  // and an unknown one both give 0.
  if (!format) return f.empty() ? 0 : f.front().first;
  for (size_t i = 0; i + 1 < f.size(); ++i)
    if (f[i].first == format) return f[i + 1].first;
  return 0;
}

int CountClipboardFormats() { return int(State().formats.size()); }
HWND GetClipboardOwner() { return State().owner; }
