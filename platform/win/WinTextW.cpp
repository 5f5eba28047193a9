// The wide text calls over the 8-bit ones: one UTF-16 unit or surrogate pair
// becomes one byte of the Western code page, so extents stay per character.
#include <string>
#include <vector>

#include "WinText.h"

namespace {
bool HighSurrogate(WCHAR c) { return c >= 0xD800 && c < 0xDC00; }

// A negative count means that the text ends at its first zero unit.
size_t Length(const WCHAR* text, int count) {
  if (!text) return 0;
  if (count >= 0) return size_t(count);
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// The bytes, and for each byte the number of UTF-16 units it stands for.
struct TNarrow {
  // Both members have the same length; the conversions back to UTF-16 positions below depend on
  // it.
  std::string bytes;
  std::vector<int> units;
};

TNarrow Narrow(const WCHAR* text, size_t length) {
  TNarrow n;
  for (size_t i = 0; i < length; ++i) {
    const bool pair = HighSurrogate(text[i]) && i + 1 < length;
    // A pair stands for a code point above 0xFFFF, which the page never has, so it becomes one '?'
    // worth two units. A high surrogate at the very end counts as a single unit.
    n.bytes += pair ? '?' : WesternByte(text[i]);
    n.units.push_back(pair ? 2 : 1);
    i += pair ? 1 : 0;
  }
  return n;
}
}  // namespace

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const int* dx) {
  const TNarrow n = Narrow(text, count);
  std::vector<int> advances;
  // The caller gives one advance per UTF-16 unit, so the two of a pair are added: a letter and a
  // pair with 7, 4 and 3 become 7 and 7. The increment reads units[i] before stepping i.
  for (size_t i = 0, unit = 0; dx && i < n.units.size(); unit += size_t(n.units[i++]))
    advances.push_back(dx[unit] + (n.units[i] == 2 ? dx[unit + 1] : 0));
  return ExtTextOutA(dc, x, y, options, rect, n.bytes.data(), UINT(n.bytes.size()), dx ? advances.data() : nullptr);
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths) {
  TDC* d = FindDC(dc);
  TFontInstance* font = d ? FontOfDC(*d) : nullptr;
  if (!font || !widths || first > last || last > 0x10FFFF) return 0;
  for (UINT c = first; c <= last; ++c) widths[c - first] = CharABC(*font, uint8_t(WesternByte(c)));
  return 1;
}

BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count) {
  return count >= 0 && ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size) {
  if (count < 0) return 0;
  const TNarrow n = Narrow(text, size_t(count));
  return GetTextExtentPoint32A(dc, n.bytes.data(), int(n.bytes.size()), size);
}

BOOL GetTextExtentExPointW(HDC dc, const WCHAR* text, int count, int maxExtent, int* fit, int* extents, SIZE* size) {
  if (count < 0) return 0;
  const TNarrow n = Narrow(text, size_t(count));
  std::vector<int> narrow(n.bytes.size());
  int fitting = 0;
  if (!GetTextExtentExPointA(dc, n.bytes.data(), int(n.bytes.size()), maxExtent, &fitting, narrow.data(), size))
    return 0;
  // Back to UTF-16 units: both halves of a pair end where their character does.
  int units = 0;
  // Byte extents 7 and 13 for a letter and a pair spread to 7, 13 and 13.
  for (size_t i = 0; i < narrow.size(); ++i) {
    for (int k = 0; k < n.units[i]; ++k)
      if (extents) extents[units + k] = narrow[i];
    units += n.units[i];
  }
  if (fit) {
    // The narrow call counted bytes; in the same example a fit of 2 is reported as 3 units.
    int fitUnits = 0;
    for (int i = 0; i < fitting; ++i) fitUnits += n.units[size_t(i)];
    *fit = fitUnits;
  }
  return 1;
}

int DrawTextExW(HDC dc, WCHAR* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  if (!text) return 0;
  TNarrow n = Narrow(text, Length(text, count));
  std::string buffer = n.bytes;
  buffer.resize(buffer.size() + 8, '\0');  // room for an ellipsis written back
  const int height = DrawTextExA(dc, buffer.data(), int(n.bytes.size()), rect, format, params);
  // The comparison takes in the terminator, so a text that only grew is noticed as well. An
  // unchanged text is left alone, since writing it back would replace characters that had narrowed
  // to '?'. The caller's array must have room for a longer result.
  if ((format & DT_MODIFYSTRING) && buffer.compare(0, n.bytes.size() + 1, n.bytes.c_str(), n.bytes.size() + 1) != 0) {
    size_t i = 0;
    for (; buffer[i]; ++i) text[i] = WCHAR(WesternCodePoint(uint8_t(buffer[i])));
    text[i] = 0;
  }
  return height;
}

int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format) {
  // The text is written to only when format has DT_MODIFYSTRING; a caller that passes it must own
  // writable text.
  return DrawTextExW(dc, const_cast<WCHAR*>(text), count, rect, format, nullptr);
}
