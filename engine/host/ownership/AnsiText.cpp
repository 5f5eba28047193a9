#include "AnsiText.h"

#include <cstdint>

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the page has none. From
// 0xA0 on the page is Latin-1.
constexpr char16_t kAnsiHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char AnsiTextByteOf(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (int i = 0; i < 32; ++i)
    if (kAnsiHighControls[i] && kAnsiHighControls[i] == c) return char(0x80 + i);
  return '?';
}

// The length of the well-formed UTF-8 character at i and its code point; 0
// when the bytes there are no such character.
size_t AnsiTextDecode(const std::string& s, size_t i, uint32_t& c) {
  const auto b = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t lead = b(i);
  size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (lead >= 0xF5) n = 0;
  if (n == 0 || i + n > s.size()) return 0;
  c = lead & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = c << 6 | (b(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past the last plane are no characters.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

void AnsiTextAppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) out += char(c);
  else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf8ToAnsi(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    if (uint8_t(text[i]) < 0x80) out += text[i++];
    else if (size_t n = AnsiTextDecode(text, i, c)) {
      out += AnsiTextByteOf(c);
      i += n;
    } else out += text[i++];
  }
  return out;
}

std::string AnsiToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    uint8_t b = uint8_t(ch);
    if (b < 0x80) out += ch;
    else if (b < 0xA0) AnsiTextAppendUtf8(out, kAnsiHighControls[b - 0x80] ? kAnsiHighControls[b - 0x80] : 0xFFFD);
    else AnsiTextAppendUtf8(out, b);
  }
  return out;
}
