/*
 * Converts text between UTF-16 and either UTF-8 or page 437. Both directions check their
 * arguments, build the whole result in a local string, one code point or byte at a time, and hand
 * it to Deliver, which applies the length rules. Page 437 uses one table both ways: indexed by
 * byte when reading, searched when writing.
 */
#include "WinCodePages.h"
#include <string>

namespace {
// The upper half of page 437.
constexpr char16_t kOem437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

bool IsUtf8Page(UINT page) { return page == CP_ACP || page == CP_UTF8; }

// One code point from UTF-8; a malformed sequence gives U+FFFD for its first byte.
char32_t NextUtf8(const unsigned char* s, int length, int& i) {
  // The index has already moved past the first byte when a sequence is refused, so the bytes after
  // it are decoded afresh: E2 41 at the end of the text gives U+FFFD, then A.
  const unsigned char c = s[i++];
  if (c < 0x80) return c;
  // C0 and C1 could only begin overlong forms and 80 to BF are continuation bytes, so none of them
  // may start a sequence.
  const int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (extra < 0 || i + extra > length) return 0xFFFD;
  // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F, so v
  // goes 0x2, 0x82, 0x20AC.
  char32_t v = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0xFFFD;
    v = v << 6 | (s[i + k] & 0x3F);
  }
  i += extra;
  return v;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) return out.push_back(char16_t(c));
  // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
  c -= 0x10000;
  out.push_back(char16_t(0xD800 + (c >> 10)));
  out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) return out.push_back(char(c));
  if (c < 0x800) {
    out.push_back(char(0xC0 | c >> 6));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | c >> 12));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
  } else {
    out.push_back(char(0xF0 | c >> 18));
    out.push_back(char(0x80 | (c >> 12 & 0x3F)));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
  }
  out.push_back(char(0x80 | (c & 0x3F)));
}

int Deliver(size_t length, int destLength, auto copy) {
  // The copy runs only when the whole result fits, so a destination that is too short is left
  // untouched.
  if (destLength == 0) return int(length);
  if (int(length) > destLength) return 0;
  copy();
  return int(length);
}
}  // namespace

int MultiByteToWideChar(UINT page, DWORD, const char* source, int sourceLength, char16_t* dest, int destLength) {
  if (!source || (page != CP_OEMCP && !IsUtf8Page(page)) || destLength < 0 || (destLength > 0 && !dest)) return 0;
  if (sourceLength < 0) sourceLength = int(std::char_traits<char>::length(source)) + 1;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  std::u16string out;
  for (int i = 0; i < sourceLength;) {
    if (page == CP_OEMCP) {
      const unsigned char c = s[i++];
      out.push_back(c < 0x80 ? char16_t(c) : kOem437[c - 0x80]);
    } else AppendUtf16(out, NextUtf8(s, sourceLength, i));
  }
  return Deliver(out.size(), destLength, [&] { out.copy(dest, out.size()); });
}

int WideCharToMultiByte(UINT page, DWORD, const char16_t* source, int sourceLength, char* dest, int destLength,
                        const char* defaultChar, BOOL* usedDefault) {
  // Cleared before the arguments are checked, so a refused call also leaves it at 0.
  if (usedDefault) *usedDefault = 0;
  if (!source || (page != CP_OEMCP && !IsUtf8Page(page)) || destLength < 0 || (destLength > 0 && !dest)) return 0;
  if (sourceLength < 0) sourceLength = int(std::char_traits<char16_t>::length(source)) + 1;
  std::string out;
  for (int i = 0; i < sourceLength; ++i) {
    char32_t c = source[i];
    // A pair is joined first, so on page 437 it costs one default character, not two.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < sourceLength && source[i + 1] >= 0xDC00 && source[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (source[++i] - 0xDC00);
    if (page != CP_OEMCP) {
      // A surrogate without its partner has no UTF-8 form and becomes U+FFFD.
      AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
      continue;
    }
    int byte = c < 0x80 ? int(c) : -1;
    for (int k = 0; byte < 0 && k < 128; ++k)
      if (kOem437[k] == c) byte = 0x80 + k;
    if (byte < 0) {
      byte = (unsigned char)(defaultChar ? *defaultChar : '?');
      if (usedDefault) *usedDefault = 1;
    }
    out.push_back(char(byte));
  }
  return Deliver(out.size(), destLength, [&] { out.copy(dest, out.size()); });
}

BOOL IsDBCSLeadByte(BYTE) { return 0; }
