// The class library's image list over the layer's: its handle, its data in
// the layer's stream, and that data as the "Bitmap" property of form streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormStreams.h"
#include "Forms.h"
#include "ImgList.h"

namespace img_list_tests {
namespace {
using Bytes = std::vector<uint8_t>;

// Two 4 x 4 images on a fuchsia ground: a black square, a black top row.
void FillTwoImages(TCustomImageList& list) {
  list.SetSize(4, 4);
  TBitmap strip(8, 4);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(Rect(0, 0, 8, 4));
  strip.Canvas()->Brush()->SetColor(clBlack);
  strip.Canvas()->FillRect(Rect(1, 1, 3, 3));
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(4, 0, 8, 1));
  ASSERT_EQ(list.AddMasked(&strip, clDefault), 0);
}

// Every image drawn on a white ground, pixel by pixel.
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

Bytes Data(TCustomImageList& list) {
  TMemoryStream s;
  list.WriteData(&s);
  return Bytes(s.Memory(), s.Memory() + s.Size());
}

bool Contains(const Bytes& all, const std::string& text) {
  const Bytes wanted(text.begin(), text.end());
  return std::search(all.begin(), all.end(), wanted.begin(), wanted.end()) != all.end();
}

Bytes WrittenForm(TComponent* root, TComponent* ancestor = nullptr) {
  TMemoryStream s;
  TWriter(s).WriteDescendent(root, ancestor);
  return Bytes(s.Memory(), s.Memory() + s.Size());
}
}  // namespace

TEST(ImageListData, TheLayersListAndStreamCarryTheImages) {
  TImageList list(nullptr);
  EXPECT_FALSE(list.HandleAllocated());
  FillTwoImages(list);
  ASSERT_TRUE(list.HandleAllocated());
  EXPECT_EQ(ImageList_GetImageCount(list.Handle()), 2);
  const Bytes data = Data(list);
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 2), "IL");

  TImageList copy(nullptr);
  TMemoryStream in;
  in.WriteBuffer(data.data(), int64_t(data.size()));
  in.SetPosition(0);
  copy.ReadData(&in);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(Pixels(copy), Pixels(list));
  EXPECT_EQ(Pixels(list)[0], RGB(255, 255, 255)) << "the fuchsia ground is masked away";

  // A damaged stream raises and leaves the list as it was.
  TMemoryStream shortened;
  shortened.WriteBuffer(data.data(), int64_t(data.size() / 2));
  shortened.SetPosition(0);
  try {
    copy.ReadData(&shortened);
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Failed to read ImageList data from stream");
  }
  EXPECT_EQ(copy.Count(), 2);

  // A handle taken over brings its size.
  TImageList other(nullptr);
  other.SetHandle(ImageList_Create(8, 6, ILC_MASK | ILC_COLOR32, 0, 4));
  EXPECT_EQ(other.Width() * 10 + other.Height(), 86);
}

TEST(ImageListData, FormStreamsHoldTheListAsItsBitmapProperty) {
  TForm form(nullptr), ancestor(nullptr);
  form.SetName("Holder"), ancestor.SetName("Holder");
  auto* images = new TImageList(&form);
  auto* inherited = new TImageList(&ancestor);
  images->SetName("Images"), inherited->SetName("Images");
  EXPECT_FALSE(Contains(WrittenForm(&form), "Bitmap")) << "an empty list has no data";

  FillTwoImages(*images);
  const Bytes bytes = WrittenForm(&form);
  const std::string bitmap = std::string(
                                 "\x06"
                                 "Bitmap") +
                             char(vaBinary);
  ASSERT_TRUE(Contains(bytes, bitmap));
  TMemoryStream in;
  in.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  in.SetPosition(0);
  TForm read(nullptr);
  ReadComponentFromStream(in, &read);
  auto* readImages = dynamic_cast<TImageList*>(read.FindComponent("Images"));
  ASSERT_NE(readImages, nullptr);
  EXPECT_EQ(readImages->Count(), 2);
  EXPECT_EQ(Pixels(*readImages), Pixels(*images));

  // Against an ancestor: only images that differ from its own are written.
  EXPECT_TRUE(Contains(WrittenForm(&form, &ancestor), bitmap));
  FillTwoImages(*inherited);
  EXPECT_FALSE(Contains(WrittenForm(&form, &ancestor), bitmap));
}
}  // namespace img_list_tests
