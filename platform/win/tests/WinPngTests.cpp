/*
 * Checks that the PNG writer puts the same bytes in a file as the string encoder returns for the
 * same pixels. The string is then split into chunks, its packed data is unpacked with zlib, and
 * the rows are compared with the source pixels. A second test hands the writer a pipe, where it
 * has to report failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "WinPng.h"

namespace {
// PNG stores its numbers most significant byte first. Going through uint8_t keeps a byte of 0x80
// or more from being sign-extended over the higher bits.
uint32_t Get32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

// Noise packs badly, so a large image gives the compressor's output buffer
// several turns.
std::vector<uint8_t> Noise(int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  uint32_t x = 12345;
  for (auto& b : rgb) b = uint8_t((x = x * 1103515245 + 12345) >> 16);
  return rgb;
}

std::string WrittenToFile(int w, int h, const uint8_t* rgb) {
  std::FILE* f = std::tmpfile();
  EXPECT_TRUE(WritePngRgb(f, w, h, rgb));
  // The length comes from the position the writer leaves behind, so the writer has to finish at
  // the end of the file.
  std::string bytes(size_t(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  return bytes;
}
}  // namespace

TEST(Png, FileAndStringHoldTheSameChunksWithRightLengthsCrcsAndRows) {
  for (auto [w, h] : {std::pair(1, 1), std::pair(7, 3), std::pair(300, 200), std::pair(2000, 4)}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::vector<uint8_t> rgb = Noise(w, h);
    const std::string png = EncodePngRgb(w, h, rgb.data());
    EXPECT_EQ(WrittenToFile(w, h, rgb.data()), png);
    // Walk the chunks: each length and CRC must hold, the data must unpack to the rows.
    std::string packed, types;
    // The walk starts after the 8-byte signature. A chunk takes 12 bytes besides its data (length,
    // type, CRC), so a 13-byte IHDR at 8 puts the next chunk at 33.
    for (size_t at = 8; at + 12 <= png.size();) {
      const uint32_t length = Get32(png, at);
      ASSERT_LE(at + 12 + length, png.size());
      // The CRC covers the type and the data but not the length, so the body starts at the type.
      const std::string body = png.substr(at + 4, 4 + length);
      EXPECT_EQ(Get32(png, at + 8 + length), crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
      types += body.substr(0, 4) + " ";
      if (body.compare(0, 4, "IDAT") == 0) packed += body.substr(4);
      at += 12 + length;
    }
    EXPECT_EQ(types, "IHDR IDAT IEND ");
    // A row is one filter byte and then its pixels: 7 x 3 gives 22 * 3 = 66 bytes.
    std::vector<uint8_t> rows(size_t(w * 3 + 1) * h);
    uLongf size = uLongf(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())),
              Z_OK);
    ASSERT_EQ(size, rows.size());
    for (int y = 0; y < h; ++y) {
      EXPECT_EQ(rows[size_t(y) * (w * 3 + 1)], 0);  // no filter
      EXPECT_EQ(0, std::memcmp(&rows[size_t(y) * (w * 3 + 1) + 1], &rgb[size_t(y) * w * 3], size_t(w) * 3));
    }
    // The stream is the library's own at the fastest level, header and sum
    // included, byte for byte.
    std::string own(compressBound(uLong(rows.size())), '\0');
    uLongf ownSize = uLongf(own.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(own.data()), &ownSize, rows.data(), uLong(rows.size()), Z_BEST_SPEED),
              Z_OK);
    own.resize(ownSize);
    EXPECT_TRUE(packed == own);
  }
}

TEST(Png, WritingToAFileThatCannotSeekFails) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* f = fdopen(ends[1], "w");
  const uint8_t pixel[3] = {1, 2, 3};
  EXPECT_FALSE(WritePngRgb(f, 1, 1, pixel));
  // The read end stays open until after this close, because flushing leftover bytes into a pipe
  // without a reader raises SIGPIPE.
  std::fclose(f);
  close(ends[0]);
}
