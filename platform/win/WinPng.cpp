#include "WinPng.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

static void Put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

static void Chunk(std::string& out, const char type[4], const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The rows go to the compressor one at a time: no copy of the whole image
// is made on the way.
static std::string Deflate(int w, int h, const uint8_t* pixels) {
  const size_t stride = static_cast<size_t>(w) * 3;
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("PNG compression failed");
  std::string packed;
  std::vector<Bytef> row(stride + 1, 0);  // filter byte 0: none
  Bytef out[16384];
  int status = Z_OK;
  for (int y = 0; y <= h && status == Z_OK; ++y) {
    const bool last = y == h;
    if (!last) std::copy_n(pixels + stride * y, stride, row.begin() + 1);
    z.next_in = row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {  // until the compressor leaves room in its output
      z.next_out = out;
      z.avail_out = sizeof out;
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_BUF_ERROR) status = Z_OK;  // nothing more to give yet
      packed.append(reinterpret_cast<const char*>(out), sizeof out - z.avail_out);
    } while (status == Z_OK && z.avail_out == 0);
  }
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("PNG compression failed");
  return packed;
}

std::string EncodePngRgb(int w, int h, const uint8_t* pixels) {
  const std::string packed = Deflate(w, h, pixels);

  std::string ihdr;
  Put32(ihdr, static_cast<uint32_t>(w));
  Put32(ihdr, static_cast<uint32_t>(h));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // depth 8, RGB, deflate, no filter, no interlace
  std::string out = "\x89PNG\r\n\x1a\n";
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", std::string());
  return out;
}
