#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Forms.h"
#include "PictureTestSupport.h"

namespace xpimages_tests {
std::string TempFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string();
}

// A 24-bit picture whose every pixel differs, so that a swapped or flipped
// reread shows.
void Paint(TBitmap& b) {
  b.SetPixelFormat(TPixelFormat::pf24bit);
  b.SetSize(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.Canvas()->SetPixel(x, y, TColor(RGB(BYTE(40 * x), BYTE(80 * y), BYTE(7 + x * y))));
}
void ExpectSamePixels(TBitmap& a, TBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) EXPECT_EQ(a.Canvas()->Pixels(x, y), b.Canvas()->Pixels(x, y)) << x << "," << y;
}
std::string ClassLoadedFor(const std::string& extension) {
  TBitmap b;
  Paint(b);
  const std::string path = TempFile("format." + extension);
  b.SaveToFile(path);
  TPicture p;
  p.LoadFromFile(path);
  std::filesystem::remove(path);
  return p.Graphic()->ClassName();
}
}  // namespace xpimages_tests
using namespace xpimages_tests;

TEST(PictureFormats, RegisteredAtLoadInOrderAndThePlainBitmapRestoredAtUnload) {
  const std::vector<std::string> loaded{"bmp (Bitmaps)", "bmpx (Bitmaps)",
                                        "img (Compressed bitmaps with alpha channel)"};
  EXPECT_EQ(TPicture::FileFormats(), loaded);
  EXPECT_EQ(ClassLoadedFor("bmp"), "TCompressedBitmap");
  EXPECT_EQ(ClassLoadedFor("BMPX"), "TBitmap");
  // The unload's order: "bmpx" stays; "bmp" is the plain bitmap's again, registered last.
  FinalizeAlphaImage();
  FinalizeXPImages();
  EXPECT_EQ(TPicture::FileFormats(), (std::vector<std::string>{"bmpx (Bitmaps)", "bmp (Bitmaps)"}));
  EXPECT_EQ(ClassLoadedFor("bmp"), "TBitmap");
  // A second load registers the same formats in the same order.
  InitXPImages();
  InitAlphaImage();
  EXPECT_EQ(TPicture::FileFormats(), loaded);
}

TEST(CompressedBitmap, FormDataIsZlibAtLevelNineAndRereadsIdentical) {
  TCompressedBitmap original;
  Paint(original);
  // Its file stays a plain BMP file.
  TMemoryStream file;
  original.SaveToStream(file);
  EXPECT_EQ(file.Memory()[0], 'B');

  TPicture picture;
  picture.SetGraphic(&original);
  TMemoryStream data;
  picture.WriteData(data);
  const std::vector<uint8_t> bytes = BytesOf(data);
  const std::string name = "TCompressedBitmap";
  ASSERT_GT(bytes.size(), name.size() + 3);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + long(name.size())), name);
  EXPECT_EQ(bytes[1 + name.size()], 0x78);
  EXPECT_EQ(bytes[2 + name.size()], 0xDA);

  // Read back as a form holding it in an image's picture.
  TMemoryStream form;
  TWriter w(form);
  w.WriteSignature();
  w.BeginComponent("TForm", "Holder");
  w.WriteListEnd();
  w.BeginComponent("TImage", "Image1");
  w.WritePropName("Picture.Data"), w.WriteBinary(bytes);
  w.WriteListEnd(), w.WriteListEnd();
  w.WriteListEnd();
  form.SetPosition(0);
  TForm holder(nullptr);
  ReadComponentFromStream(form, &holder);
  auto* image = dynamic_cast<TImage*>(holder.FindComponent("Image1"));
  ASSERT_NE(image, nullptr);
  auto* reread = dynamic_cast<TCompressedBitmap*>(image->Picture()->Graphic());
  ASSERT_NE(reread, nullptr);
  ExpectSamePixels(original, *reread);
  TMemoryStream again;
  image->Picture()->WriteData(again);
  EXPECT_EQ(BytesOf(again), bytes);
}

TEST(CompressedBitmap, DamagedFormDataRaises) {
  TCompressedBitmap b;
  Paint(b);
  TMemoryStream data;
  b.WriteData(data);
  std::vector<uint8_t> bytes = BytesOf(data);
  bytes[bytes.size() / 2] ^= 0x55;
  Rewind(data, bytes);
  TCompressedBitmap reread;
  EXPECT_THROW(reread.ReadData(data), Exception);
}
