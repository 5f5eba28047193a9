/*
 * Moves 8-bit text to and from the clipboard as CF_TEXT blocks; apart from HasFormat, the methods
 * open the clipboard first and do nothing when that fails.
 */
#include "Clipbrd.h"

#include <cstring>

#include "WinClipboard.h"
#include "WinUser.h"

bool TClipboard::HasFormat(UINT format) const { return IsClipboardFormatAvailable(format) != 0; }

std::string TClipboard::AsText() const {
  std::string text;
  if (!OpenClipboard(0)) return text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(block));
    const size_t limit = GlobalSize(block);
    // Stops at the NUL or the block's end, whichever comes first.
    for (size_t i = 0; p && i < limit && p[i]; ++i) text += p[i];
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

void TClipboard::SetAsText(const std::string& text) {
  if (!OpenClipboard(0)) return;
  EmptyClipboard();
  // One byte more for the terminating NUL that CF_TEXT requires.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (char* p = static_cast<char*>(GlobalLock(block))) {
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
  }
  CloseClipboard();
}

void TClipboard::Clear() {
  if (!OpenClipboard(0)) return;
  EmptyClipboard();
  CloseClipboard();
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}
