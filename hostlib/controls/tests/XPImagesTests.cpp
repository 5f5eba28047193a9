/*
 * Checks the picture formats, the compressed bitmap and the image list that stores its images
 * packed in form data. Each group fills a picture or list with pixels that differ by position,
 * writes it to a stream or file, looks at the raw bytes, and reads it back to compare the pixels.
 * The form tests go through the component writer and reader, so property names, type bytes and
 * zlib headers are checked where they stand in the stream. The format test unloads and reloads the
 * global registry and must leave it as it found it, since other tests share it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Forms.h"
#include "PictureTestSupport.h"
#include "ZLibStreams.h"

namespace xpimages_tests {
// The process id goes in front so that test processes running side by side do not overwrite each
// other's files.
std::string TempFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string();
}

// A 24-bit picture whose every pixel differs, so that a swapped or flipped
// reread shows.
void Paint(TBitmap& b) {
  // The largest values are 40 * 4 = 160, 80 * 2 = 160 and 7 + 4 * 2 = 15, so no colour wraps in a
  // BYTE.
  b.SetPixelFormat(TPixelFormat::pf24bit);
  b.SetSize(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.Canvas()->SetPixel(x, y, TColor(RGB(BYTE(40 * x), BYTE(80 * y), BYTE(7 + x * y))));
}
void ExpectSamePixels(TBitmap& a, TBitmap& b) {
  // A size mismatch leaves the helper here, before the loops read pixels that b lacks. It does not
  // stop the calling test.
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) EXPECT_EQ(a.Canvas()->Pixels(x, y), b.Canvas()->Pixels(x, y)) << x << "," << y;
}
// A plain TBitmap writes the file in each case, so a different answer for another extension comes
// from the format registry.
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

// "BMPX" in capitals also shows that the extension is matched without regard to case.
TEST(PictureFormats, RegisteredAtLoadInOrderAndThePlainBitmapRestoredAtUnload) {
  const std::vector<std::string> loaded{"bmp (Bitmaps)", "bmpx (Bitmaps)",
                                        "img (Compressed bitmaps with alpha channel)"};
  EXPECT_EQ(TPicture::FileFormats(), loaded);
  EXPECT_EQ(ClassLoadedFor("bmp"), "TCompressedBitmap");
  EXPECT_EQ(ClassLoadedFor("BMPX"), "TBitmap");
  // The unload's order: "bmpx" stays; "bmp" is the plain bitmap's again, registered last.
  FinalizeAlphaImage();
  // The unload runs in the reverse order of the two Init calls below.
  FinalizeXPImages();
  EXPECT_EQ(TPicture::FileFormats(), (std::vector<std::string>{"bmpx (Bitmaps)", "bmp (Bitmaps)"}));
  EXPECT_EQ(ClassLoadedFor("bmp"), "TBitmap");
  // A second load registers the same formats in the same order.
  InitXPImages();
  // Must follow InitXPImages: formats are listed in the order they register, and "img" is expected
  // last.
  InitAlphaImage();
  EXPECT_EQ(TPicture::FileFormats(), loaded);
}

TEST(CompressedBitmap, FormDataIsZlibAtLevelNineAndRereadsIdentical) {
  TCompressedBitmap original;
  Paint(original);
  // Its file stays a plain BMP file.
  TMemoryStream file;
  original.SaveToStream(file);
  // A BMP file starts with "BM", while a zlib stream would start with 0x78, so the first byte
  // tells the two apart.
  EXPECT_EQ(file.Memory()[0], 'B');

  TPicture picture;
  picture.SetGraphic(&original);
  TMemoryStream data;
  picture.WriteData(data);
  const std::vector<uint8_t> bytes = BytesOf(data);
  const std::string name = "TCompressedBitmap";
  // Picture data is a length byte, the class name, then the graphic's own data. The name has 17
  // characters, so it fills bytes 1 to 17 and the zlib header is at 18 and 19.
  ASSERT_GT(bytes.size(), name.size() + 3);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + long(name.size())), name);
  EXPECT_EQ(bytes[1 + name.size()], 0x78);
  // 0x78 means deflate with a 32K window, and 0xDA carries the flag for the strongest compression.
  EXPECT_EQ(bytes[2 + name.size()], 0xDA);

  // Read back as a form holding it in an image's picture.
  TMemoryStream form;
  TWriter w(form);
  w.WriteSignature();
  w.BeginComponent("TForm", "Holder");
  // Ends the form's property list, which is empty. The components that follow are its children.
  w.WriteListEnd();
  w.BeginComponent("TImage", "Image1");
  w.WritePropName("Picture.Data"), w.WriteBinary(bytes);
  // The first end closes the image's properties, the second its empty child list. The one on the
  // next line closes the form's children.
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
  // Equal bytes show that a form loaded and saved again does not change its data.
  EXPECT_EQ(BytesOf(again), bytes);
}

TEST(CompressedBitmap, DamagedFormDataRaises) {
  TCompressedBitmap b;
  Paint(b);
  TMemoryStream data;
  b.WriteData(data);
  std::vector<uint8_t> bytes = BytesOf(data);
  // Flips four bits of one byte in the middle. Even where the damaged data still inflates, zlib's
  // checksum at its end no longer fits.
  bytes[bytes.size() / 2] ^= 0x55;
  Rewind(data, bytes);
  TCompressedBitmap reread;
  EXPECT_THROW(reread.ReadData(data), Exception);
}

namespace xpimages_list_tests {
namespace {
using Bytes = std::vector<uint8_t>;

// Two 4 x 4 images, every pixel told apart by its colour.
void FillTwoImages(TCustomImageList& list) {
  list.SetSize(4, 4);
  // The strip is twice the list's image width, so one Add makes images 0 and 1 and answers the
  // index of the first. The colours reach 30 * 7 = 210 and 60 * 3 = 180, within a BYTE.
  TBitmap strip(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) strip.Canvas()->SetPixel(x, y, TColor(RGB(BYTE(30 * x), BYTE(60 * y), 90)));
  ASSERT_EQ(list.Add(&strip, nullptr), 0);
}

// Image by image, each in rows from the top, so comparing two results also compares the number of
// images. Two 4 x 4 images give 32 colours.
std::vector<COLORREF> Pixels(TCustomImageList& list) {
  std::vector<COLORREF> out;
  for (int i = 0; i < list.Count(); ++i) {
    TBitmap b;
    list.GetBitmap(i, &b);
    for (int y = 0; y < list.Height(); ++y)
      for (int x = 0; x < list.Width(); ++x) out.push_back(b.Canvas()->Pixels(x, y));
  }
  return out;
}

// Without an ancestor the form is written in full; with one, as its differences from it. The
// temporary writer is gone before the stream's memory is copied.
Bytes WrittenForm(TComponent* root, TComponent* ancestor = nullptr) {
  TMemoryStream s;
  TWriter(s).WriteDescendent(root, ancestor);
  return Bytes(s.Memory(), s.Memory() + s.Size());
}

// The property as it stands in the stream: its length, 16 or 0x10, the name, then the type byte of
// a binary value. The length is a literal of its own because "\x10C" would take the C as another
// hex digit.
const std::string kProperty = std::string("\x10") + "CompressedBitmap" + char(vaBinary);

size_t Find(const Bytes& all, const std::string& text) {
  auto it = std::search(all.begin(), all.end(), text.begin(), text.end());
  return it == all.end() ? std::string::npos : size_t(it - all.begin());
}

// A form holding an image list named Images of the given class.
template <class List>
struct THolder {
  TForm form{nullptr};
  // The form owns the list and frees it. It is declared first because the list's construction
  // needs it.
  List* images = new List(&form);
  THolder() {
    form.SetName("Holder");
    images->SetName("Images");
  }
};
}  // namespace

TEST(XPImageList, WritesCompressedBitmapOnlyWithoutAnImageListAncestor) {
  THolder<TXPImageList> filled, empty;
  FillTwoImages(*filled.images);
  THolder<TXPImageList> listAncestor, filledAncestor;
  FillTwoImages(*filledAncestor.images);
  TForm otherAncestor(nullptr);
  otherAncestor.SetName("Holder");
  auto* notAList = new TTimer(&otherAncestor);
  // The timer carries the list's name, so the writer pairs the two although their classes differ.
  notAList->SetName("Images");
  // Without an ancestor the list's own images decide. An ancestor that is an image list suppresses
  // the property even if its images differ, and an ancestor of another class has it written even
  // for an empty list.
  struct {
    const char* what;
    TComponent* root;
    TComponent* ancestor;
    bool written;
  } cases[] = {
      {"images, no ancestor", &filled.form, nullptr, true},
      {"no images, no ancestor", &empty.form, nullptr, false},
      {"ancestor an empty image list", &filled.form, &listAncestor.form, false},
      {"ancestor a list of other images", &empty.form, &filledAncestor.form, false},
      {"ancestor not an image list", &empty.form, &otherAncestor, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = WrittenForm(c.root, c.ancestor);
    EXPECT_EQ(Find(bytes, kProperty) != std::string::npos, c.written);
    // The length byte 6 keeps this from matching the end of "CompressedBitmap", where "Bitmap"
    // follows a "d".
    EXPECT_EQ(Find(bytes, std::string("\x06") + "Bitmap"), std::string::npos) << "never the plain property";
  }
}

TEST(XPImageList, FormDataIsTheLayersStreamZlibPackedAndRereadsTheSameImages) {
  THolder<TXPImageList> holder;
  FillTwoImages(*holder.images);
  const Bytes bytes = WrittenForm(&holder.form);
  const size_t at = Find(bytes, kProperty);
  ASSERT_NE(at, std::string::npos);
  // The binary value's four-byte length, then zlib at level 9.
  const size_t data = at + kProperty.size() + 4;
  ASSERT_GT(bytes.size(), data + 2);
  EXPECT_EQ(bytes[data], 0x78);
  EXPECT_EQ(bytes[data + 1], 0xDA);

  TMemoryStream in;
  in.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  in.SetPosition(0);
  TForm read(nullptr);
  ReadComponentFromStream(in, &read);
  auto* images = dynamic_cast<TXPImageList*>(read.FindComponent("Images"));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Count(), 2);
  EXPECT_EQ(images->Width(), 4);
  EXPECT_EQ(Pixels(*images), Pixels(*holder.images));
}

TEST(XPImageList, DataWithoutAListRaisesAndKeepsTheImages) {
  THolder<TXPImageList> holder;
  FillTwoImages(*holder.images);
  // A whole zlib stream around bytes that are no image list.
  TMemoryStream packed;
  {
    // The inner block ends the compressor before the stream is rewound, since its destructor
    // writes out the rest of the packed data.
    TCompressionStream z(TCompressionLevel::clMax, packed);
    z.WriteBuffer("XX not a list", 13);
  }
  packed.SetPosition(0);
  // Caught by hand so that the message can be compared too. An exception of another type leaves
  // the test and fails it.
  try {
    holder.images->ReadCompressedData(&packed);
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Failed to read ImageList data from stream");
  }
  EXPECT_EQ(holder.images->Count(), 2);
}
}  // namespace xpimages_list_tests
