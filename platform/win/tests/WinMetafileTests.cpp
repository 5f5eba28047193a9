// Enhanced metafiles: recorded, written in the standard layout, read back
// with their records checked, and played onto DCs of any size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GdiTestSupport.h"
#include "WinGdi.h"
#include "WinMetafile.h"

namespace {
using gdi_test::TDib;

std::vector<uint8_t> ReadMetafileTestFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteMetafileTestFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

COLORREF Pattern(int x, int y) { return RGB(x, y, (x * 7 + y * 3) & 0xFF); }

// A 256 x 180 picture recorded the way the preview painter records one: a
// bitmap blitted into a metafile of its size, and a mark drawn over it.
struct TRecordedPicture {
  static constexpr int kWidth = 256, kHeight = 180;
  // One file per test: the tests run side by side in one folder.
  std::string file =
      std::string("winmetafile_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".emf";
  RECT frame{0, 0, LONG(std::lround(kWidth * 2540.0 / 96)), LONG(std::lround(kHeight * 2540.0 / 96))};
  TRecordedPicture() {
    TDib picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) SetPixel(picture.dc, x, y, Pattern(x, y));
    HDC dc = CreateEnhMetaFileA(0, file.c_str(), &frame, "Suite\0Preview\0");
    EXPECT_NE(dc, 0u);
    EXPECT_TRUE(StretchBlt(dc, 0, 0, kWidth, kHeight, picture.dc, 0, 0, kWidth, kHeight, SRCCOPY));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT mark{10, 10, 20, 20};
    FillRect(dc, &mark, red);
    DeleteObject(red);
    metafile = CloseEnhMetaFile(dc);
  }
  ~TRecordedPicture() { DeleteEnhMetaFile(metafile); }
  HENHMETAFILE metafile = 0;
};

TEST(GdiMetafile, TheFileHoldsTheStandardHeaderAndRecords) {
  TRecordedPicture picture;
  ASSERT_NE(picture.metafile, 0u);
  const std::vector<uint8_t> bytes = ReadMetafileTestFile(picture.file);
  const HENHMETAFILE read = GetEnhMetaFileA(picture.file.c_str());
  ASSERT_NE(read, 0u);
  ENHMETAHEADER h{};
  EXPECT_EQ(GetEnhMetaFileHeader(read, 0, nullptr), sizeof h);
  ASSERT_EQ(GetEnhMetaFileHeader(read, sizeof h, &h), sizeof h);
  EXPECT_EQ(h.iType, EMR_HEADER);
  EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
  EXPECT_EQ(h.nBytes, bytes.size());
  EXPECT_EQ(h.nRecords, 3u);
  EXPECT_EQ(h.rclBounds.right, 255);
  EXPECT_EQ(h.rclBounds.bottom, 179);
  EXPECT_EQ(h.rclFrame.right, picture.frame.right);
  EXPECT_EQ(h.nDescription, 15u);  // two names, their zeros and the closing zero
  // The records after the header: the picture, then the end with its size last.
  const uint32_t second = bytes[h.nSize] | bytes[h.nSize + 1] << 8;
  EXPECT_EQ(second, EMR_STRETCHDIBITS);
  EXPECT_EQ(bytes[bytes.size() - 20], EMR_EOF);
  EXPECT_EQ(bytes[bytes.size() - 4], 20);
  // A copy keeps the bytes.
  const HENHMETAFILE copy = CopyEnhMetaFileA(read, "winmetafile_copy.emf");
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(ReadMetafileTestFile("winmetafile_copy.emf"), bytes);
  EXPECT_TRUE(DeleteEnhMetaFile(copy));
  EXPECT_TRUE(DeleteEnhMetaFile(read));
  EXPECT_FALSE(DeleteEnhMetaFile(read));
}

TEST(GdiMetafile, PlayingGivesThePictureBackAtAnySize) {
  TRecordedPicture picture;
  const HENHMETAFILE read = GetEnhMetaFileA(picture.file.c_str());
  ASSERT_NE(read, 0u);
  TDib same(TRecordedPicture::kWidth, TRecordedPicture::kHeight, RGB(255, 255, 255));
  const RECT all{0, 0, same.width, same.height};
  ASSERT_TRUE(PlayEnhMetaFile(same.dc, read, &all));
  int wrong = 0;
  for (int y = 0; y < same.height; ++y)
    for (int x = 0; x < same.width; ++x) {
      const bool mark = x >= 10 && x < 20 && y >= 10 && y < 20;
      wrong += same.Bits(x, y) != (mark ? RGB(255, 0, 0) : Pattern(x, y));
    }
  EXPECT_EQ(wrong, 0);
  // Half the size, placed through the target's mapping: a doubled logical
  // rectangle at an offset.
  TDib half(200, 120, RGB(0, 0, 255));
  SetMapMode(half.dc, MM_ANISOTROPIC);
  SetWindowExtEx(half.dc, 2, 2, nullptr);
  SetViewportExtEx(half.dc, 1, 1, nullptr);
  const RECT target{20, 20, 20 + 256, 20 + 180};
  ASSERT_TRUE(PlayEnhMetaFile(half.dc, read, &target));
  EXPECT_EQ(half.Bits(9, 9), RGB(0, 0, 255));
  EXPECT_EQ(half.Bits(10 + 64, 10 + 45), Pattern(129, 91));  // nearest pixel centre
  EXPECT_EQ(half.Bits(10 + 7, 10 + 7), RGB(255, 0, 0));
  EXPECT_EQ(half.Bits(10 + 128, 10 + 90), RGB(0, 0, 255));
  DeleteEnhMetaFile(read);
  // The host's emf-png renders the frame's pixels.
  SIZE size{};
  ASSERT_TRUE(WinGdi_MetafileToPng(picture.file.c_str(), "winmetafile_picture.png", &size));
  EXPECT_EQ(size.cx, 256);
  EXPECT_EQ(size.cy, 180);
  const std::vector<uint8_t> png = ReadMetafileTestFile("winmetafile_picture.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ((png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]), 256);
  EXPECT_EQ((png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]), 180);
}

TEST(GdiMetafile, DamagedFilesAreRefused) {
  TRecordedPicture picture;
  const std::vector<uint8_t> whole = ReadMetafileTestFile(picture.file);
  ASSERT_GT(whole.size(), 300u);
  const size_t record = whole[4] | whole[5] << 8;  // the header's size: the picture record follows
  struct TDamage {
    const char* name;
    size_t at;
    int value;  // -1: cut the file at `at`
  };
  const TDamage damages[] = {
      {"cut short", 200, -1},
      {"no signature", 40, 0},
      {"a record past the end", record + 4 + 3, 0x7F},
      {"an unaligned record size", record + 4, 0x51},
  };
  for (const TDamage& d : damages) {
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> bytes = whole;
    if (d.value < 0) bytes.resize(d.at);
    else bytes[d.at] = uint8_t(d.value);
    WriteMetafileTestFile("winmetafile_damaged.emf", bytes);
    EXPECT_EQ(GetEnhMetaFileA("winmetafile_damaged.emf"), 0u);
    EXPECT_FALSE(WinGdi_MetafileToPng("winmetafile_damaged.emf", "winmetafile_damaged.png"));
  }
  EXPECT_EQ(GetEnhMetaFileA("winmetafile_missing.emf"), 0u);
  // A picture record whose bitmap claims more bits than it holds is skipped.
  std::vector<uint8_t> bytes = whole;
  const size_t info = record + 80;                 // the bitmap header after the record's fixed part
  bytes[info + 8] = 0xFF, bytes[info + 9] = 0x7F;  // height 32767
  WriteMetafileTestFile("winmetafile_overlong.emf", bytes);
  const HENHMETAFILE m = GetEnhMetaFileA("winmetafile_overlong.emf");
  ASSERT_NE(m, 0u);
  TDib target(8, 8, RGB(0, 0, 255));
  const RECT all{0, 0, 8, 8};
  EXPECT_TRUE(PlayEnhMetaFile(target.dc, m, &all));
  EXPECT_EQ(target.Bits(0, 0), RGB(0, 0, 255));
  DeleteEnhMetaFile(m);
}
}  // namespace
