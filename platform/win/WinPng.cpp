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

static void PutLength(char* at, size_t length) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(length >> (24 - 8 * i));
}

// Fills in the length of the chunk that starts at start and adds its CRC.
static void Close(std::string& out, size_t start) {
  const size_t length = out.size() - start - 8;
  PutLength(&out[start], length);
  const auto* body = reinterpret_cast<const Bytef*>(out.data() + start + 4);
  Put32(out, static_cast<uint32_t>(crc32(0, body, static_cast<uInt>(length + 4))));
}

// The signature, the header chunk and the start of the image data chunk.
static std::string Head(int w, int h) {
  std::string out = "\x89PNG\r\n\x1a\n";
  const size_t chunk = Open(out, "IHDR");
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  out.append("\x08\x02\x00\x00\x00", 5);  // depth 8, RGB, deflate, no filter, no interlace
  Close(out, chunk);
  Open(out, "IDAT");
  return out;
}

// The rows go to the compressor one at a time and what it gives goes to
// put(data, size) as it comes: no copy of the image nor of the packed data
// is made.
template <class TPut>
static void Deflate(int w, int h, const uint8_t* pixels, TPut&& put) {
  const size_t stride = static_cast<size_t>(w) * 3;
  z_stream z{};
  // The fastest level: pictures here are mostly flat colour, which it packs
  // within some 15% of the default level in half the time.
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("PNG compression failed");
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
      put(buffer, sizeof buffer - z.avail_out);
    } while (status == Z_OK && z.avail_out == 0);
  }
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("PNG compression failed");
}

// The image data chunk's CRC and the end chunk.
static std::string Tail(uLong crc) {
  std::string out;
  Put32(out, static_cast<uint32_t>(crc));
  Close(out, Open(out, "IEND"));
  return out;
}

std::string EncodePngRgb(int w, int h, const uint8_t* pixels) {
  std::string out = Head(w, h);
  const size_t chunk = out.size() - 8;
  Deflate(w, h, pixels, [&](const Bytef* data, size_t size) { out.append(reinterpret_cast<const char*>(data), size); });
  const size_t length = out.size() - chunk - 8;
  PutLength(&out[chunk], length);
  const auto* body = reinterpret_cast<const Bytef*>(out.data() + chunk + 4);
  out += Tail(crc32(0, body, static_cast<uInt>(length + 4)));
  return out;
}

bool WritePngRgb(std::FILE* file, int w, int h, const uint8_t* pixels) {
  const std::string head = Head(w, h);
  const long start = std::ftell(file);
  if (start < 0 || std::fwrite(head.data(), 1, head.size(), file) != head.size()) return false;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
  size_t length = 0;
  bool written = true;
  Deflate(w, h, pixels, [&](const Bytef* data, size_t size) {
    written = written && std::fwrite(data, 1, size, file) == size;
    crc = crc32(crc, data, static_cast<uInt>(size));
    length += size;
  });
  const std::string tail = Tail(crc);
  char field[4];
  PutLength(field, length);
  // The data chunk's length is known once it is written: it goes back in.
  return written && std::fwrite(tail.data(), 1, tail.size(), file) == tail.size() &&
         std::fseek(file, start + static_cast<long>(head.size()) - 8, SEEK_SET) == 0 &&
         std::fwrite(field, 1, 4, file) == 4 && std::fseek(file, 0, SEEK_END) == 0;
}
