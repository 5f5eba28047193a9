#pragma once
// A PNG as the layer writes it (8-bit RGB, one deflate stream, filter 0 on
// every row), read back for tests that check what a program drew.
#include <zlib.h>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

struct TTestPng {
  int width = 0, height = 0;
  std::string rows;  // each row: its filter byte, then R, G, B per pixel
  bool Empty() const { return width == 0; }
  uint32_t At(int x, int y) const {  // as RGB() packs it
    const size_t i = size_t(y) * (size_t(width) * 3 + 1) + 1 + size_t(x) * 3;
    return uint32_t(uint8_t(rows[i])) | uint32_t(uint8_t(rows[i + 1])) << 8 | uint32_t(uint8_t(rows[i + 2])) << 16;
  }
};

// Empty when the file is missing or its image data does not inflate.
inline TTestPng ReadTestPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
           uint32_t(uint8_t(file[at + 2])) << 8 | uint32_t(uint8_t(file[at + 3]));
  };
  TTestPng png;
  std::string packed;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = be32(at);
    const std::string type = file.substr(at + 4, 4);
    if (type == "IHDR") png.width = int(be32(at + 8)), png.height = int(be32(at + 12));
    if (type == "IDAT") packed += file.substr(at + 8, length);
    at += 12 + length;
  }
  uLongf size = uLongf(png.height) * (uLongf(png.width) * 3 + 1);
  png.rows.assign(size, '\0');
  if (png.width <= 0 || uncompress(reinterpret_cast<Bytef*>(png.rows.data()), &size,
                                   reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK)
    png = {};
  return png;
}
