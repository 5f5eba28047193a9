// Image lists: images and masks added from bitmaps, drawn in each style, and
// the stream they are written as, which reads back whole or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GdiTestSupport.h"
#include "WinIcons.h"
#include "WinImageList.h"
#include "WinModules.h"

namespace image_list_tests {
namespace {
using gdi_test::TDib;
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0), kKey = RGB(255, 0, 255);

// A stream over bytes; reads past the end answer what is left.
class TBytes : public IStream {
public:
  std::vector<uint8_t> bytes;
  size_t at = 0;
  BOOL Read(void* buffer, ULONG size, ULONG* read) override {
    const size_t n = std::min<size_t>(size, bytes.size() - at);
    std::copy_n(bytes.begin() + std::ptrdiff_t(at), n, static_cast<uint8_t*>(buffer));
    at += n;
    if (read) *read = ULONG(n);
    return n == size;
  }
  BOOL Write(const void* buffer, ULONG size, ULONG* written) override {
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + size);
    if (written) *written = size;
    return 1;
  }
};

// Two 4 x 4 images side by side: red with a white ring for the mask's
// transparent part, and green with a key-coloured corner.
struct TSource {
  TDib image{8, 4, kRed}, mask{8, 4, kBlack};
  TSource() {
    HBRUSH white = CreateSolidBrush(kWhite), green = CreateSolidBrush(kGreen), key = CreateSolidBrush(kKey);
    const RECT ring{0, 0, 4, 4}, right{4, 0, 8, 4}, corner{4, 0, 6, 2};
    FrameRect(mask.dc, &ring, white);
    FillRect(image.dc, &right, green);
    FillRect(image.dc, &corner, key);
    FillRect(mask.dc, &corner, white);
    DeleteObject(white), DeleteObject(green), DeleteObject(key);
  }
};

// The 4 x 4 picture drawn at (1, 1) of a blue 6 x 6 ground, as letters:
// r red, g green, b blue, w white, k black, . anything else.
std::string Picture(HIMAGELIST list, int index, UINT style, COLORREF background = CLR_DEFAULT) {
  TDib ground(6, 6, kBlue);
  ImageList_DrawEx(list, index, ground.dc, 1, 1, 0, 0, background, CLR_DEFAULT, style);
  std::string s;
  for (int y = 1; y < 5; ++y) {
    for (int x = 1; x < 5; ++x) {
      const COLORREF c = ground.Bits(x, y);
      s += c == kRed ? 'r' : c == kGreen ? 'g' : c == kBlue ? 'b' : c == kWhite ? 'w' : c == kBlack ? 'k' : '.';
    }
    s += '/';
  }
  return s;
}

HIMAGELIST SampleList() {
  TSource source;
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK | ILC_COLOR32, 2, 4);
  EXPECT_EQ(ImageList_Add(list, source.image.bitmap, source.mask.bitmap), 0);
  EXPECT_EQ(ImageList_AddMasked(list, source.image.bitmap, kKey), 2);
  return list;
}
}  // namespace

TEST(ImageLists, ImagesDrawInEachStyle) {
  HIMAGELIST list = SampleList();
  ASSERT_NE(list, 0u);
  EXPECT_EQ(ImageList_GetImageCount(list), 4) << "each bitmap gives two images";
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx * 10 + cy, 44);
  const struct {
    int index;
    UINT style;
    COLORREF background;
    const char* picture;
  } cases[] = {
      {0, ILD_TRANSPARENT, CLR_DEFAULT, "bbbb/brrb/brrb/bbbb/"},
      {0, ILD_NORMAL, CLR_DEFAULT, "bbbb/brrb/brrb/bbbb/"},  // no background colour: as transparent
      {0, ILD_NORMAL, kWhite, "wwww/wrrw/wrrw/wwww/"},
      {0, ILD_MASK, CLR_DEFAULT, "wwww/wkkw/wkkw/wwww/"},
      {0, ILD_IMAGE, CLR_DEFAULT, "rrrr/rrrr/rrrr/rrrr/"},
      {1, ILD_TRANSPARENT, CLR_DEFAULT, "bbgg/bbgg/gggg/gggg/"},
      {3, ILD_TRANSPARENT, CLR_DEFAULT, "bbgg/bbgg/gggg/gggg/"},  // the key colour, masked
      {3, ILD_IMAGE, CLR_DEFAULT, "kkgg/kkgg/gggg/gggg/"},        // and black in the image
      {2, ILD_TRANSPARENT, CLR_DEFAULT, "rrrr/rrrr/rrrr/rrrr/"},
      {0, ILD_TRANSPARENT | ILD_BLEND50, CLR_DEFAULT, "bbbb/b..b/b..b/bbbb/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Picture(list, c.index, c.style, c.background), c.picture) << c.index << " style " << c.style;
  EXPECT_FALSE(ImageList_Draw(list, 4, TDib(2, 2).dc, 0, 0, ILD_NORMAL));
  ImageList_Destroy(list);
}

TEST(ImageLists, ReplaceRemoveCountAndDuplicate) {
  HIMAGELIST list = SampleList();
  TSource source;
  ASSERT_TRUE(ImageList_Replace(list, 2, source.image.bitmap, source.mask.bitmap));
  EXPECT_EQ(Picture(list, 2, ILD_TRANSPARENT), "bbbb/brrb/brrb/bbbb/");
  ASSERT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  EXPECT_EQ(Picture(list, 0, ILD_TRANSPARENT), "bbgg/bbgg/gggg/gggg/");
  HIMAGELIST copy = ImageList_Duplicate(list);
  ASSERT_TRUE(ImageList_SetImageCount(list, 5));
  EXPECT_EQ(Picture(list, 4, ILD_TRANSPARENT), "kkkk/kkkk/kkkk/kkkk/");
  ASSERT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_GetImageCount(copy), 3) << "a duplicate keeps its own images";
  EXPECT_TRUE(ImageList_SetIconSize(copy, 8, 8));
  EXPECT_EQ(ImageList_GetImageCount(copy), 0);
  EXPECT_FALSE(ImageList_Remove(copy, 0));
  ImageList_Destroy(list), ImageList_Destroy(copy);
  EXPECT_FALSE(ImageList_Destroy(list));
}

namespace {
// A 2 x 2 icon: the top-left pixel clear, the others opaque in the colour (0xRRGGBB).
HICON SmallIcon(uint32_t colour) {
  TDib dib(2, 2);
  for (int i = 0; i < 4; ++i) dib.bits[i] = i == 0 ? 0 : 0xFF000000u | colour;
  ICONINFO info{1, 0, 0, 0, dib.bitmap};
  return CreateIconIndirect(&info);
}
}  // namespace

// An icon comes in at the list's size, its clear part as the mask.
TEST(ImageLists, IconsAreAddedAtTheListsSize) {
  HICON red = SmallIcon(0xFF0000), green = SmallIcon(0x00FF00);
  const struct {
    UINT flags;
    const char* picture;
  } cases[] = {{ILC_MASK | ILC_COLOR24, "bbrr/bbrr/rrrr/rrrr/"},
               {ILC_MASK | ILC_COLOR32, "bbrr/bbrr/rrrr/rrrr/"},
               {ILC_COLOR24, "kkrr/kkrr/rrrr/rrrr/"}};  // no mask: every pixel draws
  for (const auto& c : cases) {
    HIMAGELIST list = ImageList_Create(4, 4, c.flags, 1, 1);
    EXPECT_EQ(ImageList_AddIcon(list, red), 0);
    EXPECT_EQ(Picture(list, 0, ILD_TRANSPARENT), c.picture) << c.flags;
    EXPECT_EQ(ImageList_AddIcon(list, green), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, green), 0);
    EXPECT_EQ(Picture(list, 0, ILD_TRANSPARENT)[2], 'g');
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 2, green), -1);
    EXPECT_EQ(ImageList_AddIcon(list, HICON(0xDEAD)), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    ImageList_Destroy(list);
  }
  DestroyIcon(red), DestroyIcon(green);
}

TEST(ImageLists, StreamsReadBackWholeOrNotAtAll) {
  HIMAGELIST list = SampleList();
  ImageList_Remove(list, 3);  // three images: the grid's second row is part full
  ImageList_SetBkColor(list, kWhite);
  TBytes stream;
  ASSERT_TRUE(ImageList_Write(list, &stream));
  const std::vector<uint8_t> head(stream.bytes.begin(), stream.bytes.begin() + 20);
  EXPECT_EQ(head, (std::vector<uint8_t>{'I', 'L', 1, 1, 3, 0, 4, 0, 4, 0, 4, 0, 255, 255, 255, 0, 0x21, 0, 'B', 'M'}));

  HIMAGELIST read = ImageList_Read(&stream);
  ASSERT_NE(read, 0u);
  EXPECT_EQ(ImageList_GetImageCount(read), 3);
  EXPECT_EQ(ImageList_GetBkColor(read), kWhite);
  for (int i = 0; i < 3; ++i)
    for (UINT style : {ILD_NORMAL, ILD_TRANSPARENT, ILD_MASK, ILD_IMAGE})
      EXPECT_EQ(Picture(read, i, style), Picture(list, i, style)) << i << " style " << style;
  TBytes again;
  ASSERT_TRUE(ImageList_Write(read, &again));
  EXPECT_EQ(again.bytes, stream.bytes);

  // Every shortened stream, and damage to the header or a block's size.
  for (size_t n = 0; n < stream.bytes.size(); ++n) {
    TBytes part;
    part.bytes.assign(stream.bytes.begin(), stream.bytes.begin() + std::ptrdiff_t(n));
    ASSERT_EQ(ImageList_Read(&part), 0u) << n << " bytes";
  }
  for (size_t at : {size_t(0), size_t(2), size_t(8), size_t(18), size_t(18 + 18), size_t(18 + 22)}) {
    TBytes damaged;
    damaged.bytes = stream.bytes;
    damaged.bytes[at] ^= 0x40;
    EXPECT_EQ(ImageList_Read(&damaged), 0u) << "byte " << at;
  }
  TBytes huge;
  huge.bytes = {'I', 'L', 1, 1, 255, 255, 0, 0, 0, 16, 0, 16, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ImageList_Read(&huge), 0u);
  ImageList_Destroy(list), ImageList_Destroy(read);
}

TEST(ImageLists, CommonControlsAnswerTheirVersion) {
  HMODULE comctl = LoadLibraryA("comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  auto get = reinterpret_cast<int32_t (*)(DLLVERSIONINFO*)>(GetProcAddress(comctl, "DllGetVersion"));
  ASSERT_NE(get, nullptr);
  DLLVERSIONINFO info{sizeof info, 0, 0, 0, 0};
  EXPECT_EQ(get(&info), 0);
  EXPECT_EQ(info.dwMajorVersion * 100 + info.dwMinorVersion, 581u);
  info.cbSize = 4;
  EXPECT_NE(get(&info), 0);
  FreeLibrary(comctl);
}
}  // namespace image_list_tests
