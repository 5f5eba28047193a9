/*
 * Converts UTF-8 text to single bytes of the Western code page. Utf8ToAnsi decodes one sequence at
 * a time, and CodePageTextByteOf finds the byte for its code point, by table for 0x80 to 0x9F.
 */
#include "CodePageText.h"

#include <cstdint>

namespace {

// 0x80 .. 0x9F of the Western code page; 0 where it has no character.
constexpr char16_t kCodePageHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte for a character; '?' when the code page lacks it.
char CodePageTextByteOf(char32_t c) {
  // These characters have the same number in Unicode and in the code page.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (int i = 0; i < 32; ++i)
    if (kCodePageHigh[i] && kCodePageHigh[i] == c) return char(0x80 + i);
  return '?';
}

}  // namespace

std::string Utf8ToAnsi(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = text[i];
    const int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool whole = length > 0 && i + size_t(length) <= text.size();
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; whole && k < length; ++k) {
      const unsigned char next = text[i + size_t(k)];
      whole = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // A byte that begins no whole sequence is copied unchanged and the scan moves on by one, so
    // 0xE9 before a space stays 0xE9.
    if (!whole) {
      out += char(b);
      ++i;
      continue;
    }
    out += CodePageTextByteOf(c);
    i += size_t(length);
  }
  return out;
}
