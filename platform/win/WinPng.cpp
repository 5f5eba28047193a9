#include "WinPng.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// The Adler-32 sum of a zlib stream (RFC 1950), 32 bytes at a step where
// the processor has the vector instructions for it: a chart's picture is
// over a megabyte, and the library's own sum takes a sixth of its packing.
constexpr uint32_t kAdlerBase = 65521;
constexpr size_t kAdlerRun = 5536;  // bytes summed before the sums overflow 32 bits, a multiple of 32

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) static uint64_t Total(__m256i v) {
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  uint64_t t = 0;
  for (const uint32_t lane : lanes) t += lane;
  return t;
}

__attribute__((target("avx2"))) static uLong Adler32Wide(uLong adler, const uint8_t* data, size_t size) {
  uint32_t s1 = adler & 0xffff, s2 = adler >> 16;
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi16(1);
  const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                           13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  while (size >= 32) {
    const size_t run = std::min(size, kAdlerRun) / 32 * 32;
    // Over the run: the sum of the bytes, the sum before each step (each
    // such byte counts 32 more times in s2 at every later step), and the
    // weighted sum within each step.
    __m256i sum = zero, before = zero, weighted = zero;
    for (const uint8_t *at = data, *end = data + run; at != end; at += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      before = _mm256_add_epi32(before, sum);
      sum = _mm256_add_epi32(sum, _mm256_sad_epu8(bytes, zero));
      weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    const uint64_t s2Run = s2 + uint64_t{s1} * run + 32 * Total(before) + Total(weighted);
    s1 = static_cast<uint32_t>((s1 + Total(sum)) % kAdlerBase);
    s2 = static_cast<uint32_t>(s2Run % kAdlerBase);
    data += run;
    size -= run;
  }
  for (; size; --size) {
    s1 += *data++;
    s2 += s1;
  }
  return (s2 % kAdlerBase) << 16 | (s1 % kAdlerBase);
}
#endif

static uLong Adler32(uLong adler, const uint8_t* data, size_t size) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return Adler32Wide(adler, data, size);
#endif
  return adler32_z(adler, data, size);
}

// The rows go to the compressor one at a time and what it gives goes to
// put(data, size) as it comes: no copy of the image nor of the packed data
// is made. The compressor packs raw data; the zlib header and the sum after
// it are written here, as the library would write them (its sum is the slow
// part of its work).
template <class TPut>
static void Deflate(int w, int h, const uint8_t* pixels, TPut&& put) {
  const size_t stride = static_cast<size_t>(w) * 3;
  z_stream z{};
  // The fastest level: pictures here are mostly flat colour, which it packs
  // within some 15% of the default level in half the time.
  constexpr int kLevel = Z_BEST_SPEED, kWindowBits = 15;
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -kWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("PNG compression failed");
  // Deflate with a 32 KiB window; levels below 2 are flagged the fastest.
  unsigned header = (Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8;
  header += 31 - header % 31;
  const Bytef head[2] = {static_cast<Bytef>(header >> 8), static_cast<Bytef>(header)};
  put(head, 2);
  uLong adler = adler32_z(0, nullptr, 0);
  std::vector<Bytef> row(stride + 1, 0);  // filter byte 0: none
  Bytef buffer[16384];
  int status = Z_OK;
  for (int y = 0; y <= h && status == Z_OK; ++y) {
    const bool last = y == h;
    if (!last) std::copy_n(pixels + stride * y, stride, row.begin() + 1);
    z.next_in = row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    adler = Adler32(adler, row.data(), z.avail_in);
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
  const Bytef sum[4] = {static_cast<Bytef>(adler >> 24), static_cast<Bytef>(adler >> 16),
                        static_cast<Bytef>(adler >> 8), static_cast<Bytef>(adler)};
  put(sum, 4);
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
