#pragma once
// What the picture tests share: streams of bytes and pixels of 32-bit images.
// The library's formats are registered when the test program loads, as in a
// deliverable.
#include <cstdint>
#include <string>
#include <vector>
#include "AlphaImage.h"
#include "XPImages.h"

inline std::vector<uint8_t> BytesOf(TMemoryStream& s) { return {s.Memory(), s.Memory() + s.Size()}; }
inline void Rewind(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.Clear();
  s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
}

// Pixel (x, y), y from the top, of bottom-up 32-bit rows: B, G, R, A.
struct TBgra {
  int b, g, r, a;
  bool operator==(const TBgra&) const = default;
};
inline TBgra PixelAt(const uint8_t* bits, int width, int height, int x, int y) {
  const uint8_t* p = bits + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}
inline std::vector<uint8_t> PixelBytes(TAlphaBitmap& b) {
  GdiFlush();
  return {b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()) * 4};
}
