/*
 * Packs known data in memory, unpacks it again and checks the bytes in between, the stream
 * positions and the errors raised for damaged or cut input. Packed produces the compressed bytes
 * and Fill loads bytes into a stream and rewinds it, so a test can alter them on the way. The last
 * test checks the layout of a bitmap's data form.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Graphics.h"
#include "ZLibStreams.h"

namespace zlibstream_tests {
std::vector<uint8_t> Packed(const std::string& text, TCompressionLevel level, const std::string& after = "") {
  TMemoryStream s;
  {
    TCompressionStream z(level, s);
    z.WriteBuffer(text.data(), int64_t(text.size()));
    EXPECT_EQ(z.Position(), int64_t(text.size()));
  }
  // The inner block has ended, so the compression stream is finished and these bytes land behind
  // its end.
  s.WriteBuffer(after.data(), int64_t(after.size()));
  return {s.Memory(), s.Memory() + s.Size()};
}
void Fill(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
}
}  // namespace zlibstream_tests
using namespace zlibstream_tests;

TEST(ZLibStreams, RoundTripAndTheSourceIsLeftJustAfterTheStream) {
  std::string text;
  // 7919 leaves 919 modulo 1000, so the numbers run 0, 919, 838 and repeat after 1000 lines:
  // varied text that still packs well.
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  struct {
    TCompressionLevel level;
    uint8_t second;  // the zlib header's level byte
  } levels[] = {{TCompressionLevel::clFastest, 0x01}, {TCompressionLevel::clDefault, 0x9C}, {TCompressionLevel::clMax, 0xDA}};
  for (auto& l : levels) {
    const std::vector<uint8_t> bytes = Packed(text, l.level, "TAIL");
    ASSERT_GT(bytes.size(), 2u);
    // The first zlib header byte, deflate with a 32K window, is the same at the three levels.
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[1], l.second);
    EXPECT_LT(bytes.size(), text.size() / 3);
    TMemoryStream s;
    Fill(s, bytes);
    std::string out(text.size(), '\0');
    {
      TDecompressionStream z(s);
      z.ReadBuffer(out.data(), int64_t(out.size()));
      char more;
      // TAIL still follows in the source, yet the read gives 0 bytes.
      EXPECT_EQ(z.Read(&more, 1), 0);  // the end of the zlib stream
    }
    EXPECT_EQ(out, text);
    char tail[4];
    s.ReadBuffer(tail, 4);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
  }
}

TEST(ZLibStreams, DamagedDataRaisesAndShortDataReadsShort) {
  const std::vector<uint8_t> bytes = Packed(std::string(2000, 'x') + "end", TCompressionLevel::clMax);
  std::vector<uint8_t> damaged = bytes;
  // A zlib stream ends in a four-byte checksum, so this flips one bit there and leaves the packed
  // text intact.
  damaged[damaged.size() - 2] ^= 0x40;  // the checksum
  TMemoryStream s;
  Fill(s, damaged);
  // The text has 2003 characters; asking for one more makes the read run past them to the
  // checksum.
  std::vector<char> out(2004);
  TDecompressionStream z(s);
  EXPECT_THROW(z.Read(out.data(), int64_t(out.size())), EDecompressionError);

  TMemoryStream shortSource;
  // Six bytes are the two header bytes and four of packed data, too few for the 2003 characters
  // that ReadBuffer insists on.
  Fill(shortSource, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6));
  TDecompressionStream y(shortSource);
  EXPECT_THROW(y.ReadBuffer(out.data(), 2003), EStreamError);
}

TEST(ZLibStreams, BitmapDataIsTheFilesLengthThenTheFile) {
  TBitmap b(3, 2);
  b.SetPixelFormat(TPixelFormat::pf24bit);
  b.Canvas()->SetPixel(2, 1, clRed);
  TMemoryStream data, file;
  b.WriteData(data);
  b.SaveToStream(file);
  uint32_t n = 0;
  std::memcpy(&n, data.Memory(), 4);
  ASSERT_EQ(int64_t(n), file.Size());
  EXPECT_EQ(std::vector<uint8_t>(data.Memory() + 4, data.Memory() + data.Size()),
            std::vector<uint8_t>(file.Memory(), file.Memory() + file.Size()));
  data.SetPosition(0);
  TBitmap reread;
  reread.ReadData(data);
  EXPECT_EQ(reread.Canvas()->Pixels(2, 1), RGB(255, 0, 0));
  EXPECT_EQ(data.Position(), data.Size());
}
