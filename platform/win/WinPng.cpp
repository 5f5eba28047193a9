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

// A chunk's length and type; its data follows, then Close.
static size_t Open(std::string& out, const char type[4]) {
  const size_t start = out.size();
  Put32(out, 0);
  out.append(type, 4);
  return start;
}

// Fills in the length of the chunk that starts at start and adds its CRC.
static void Close(std::string& out, size_t start) {
  const size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i) out[start + static_cast<size_t>(i)] = static_cast<char>(length >> (24 - 8 * i));
  const auto* body = reinterpret_cast<const Bytef*>(out.data() + start + 4);
  Put32(out, static_cast<uint32_t>(crc32(0, body, static_cast<uInt>(length + 4))));
}

// The rows go to the compressor one at a time and what it gives is appended
// to out in place: no copy of the image nor of the packed data is made.
static void Deflate(int w, int h, const uint8_t* pixels, std::string& out) {
  const size_t stride = static_cast<size_t>(w) * 3;
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("PNG compression failed");
  std::vector<Bytef> row(stride + 1, 0);  // filter byte 0: none
  Bytef buffer[16384];
  int status = Z_OK;
  for (int y = 0; y <= h && status == Z_OK; ++y) {
    const bool last = y == h;
    if (!last) std::copy_n(pixels + stride * y, stride, row.begin() + 1);
    z.next_in = row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {  // until the compressor leaves room in its output
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_BUF_ERROR) status = Z_OK;  // nothing more to give yet
      out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - z.avail_out);
    } while (status == Z_OK && z.avail_out == 0);
  }
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("PNG compression failed");
}

std::string EncodePngRgb(int w, int h, const uint8_t* pixels) {
  std::string out = "\x89PNG\r\n\x1a\n";
  size_t chunk = Open(out, "IHDR");
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  out.append("\x08\x02\x00\x00\x00", 5);  // depth 8, RGB, deflate, no filter, no interlace
  Close(out, chunk);
  chunk = Open(out, "IDAT");
  Deflate(w, h, pixels, out);
  Close(out, chunk);
  Close(out, Open(out, "IEND"));
  return out;
}
