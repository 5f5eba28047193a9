/*
 * Checks how alpha images are loaded, saved, edited and drawn, for the light TAlphaImage and the
 * fuller TAlphaBitmap. Most tests build a small pixel block in memory, compress it, load it
 * through a memory stream and compare the held pixels. The rest read resources or a plain bitmap
 * file. Input pixels are straight while the held ones are premultiplied by alpha, so expected
 * values differ from the input wherever alpha is below 255. Pixel tables here are written top row
 * first, although the stream stores the bottom row first.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include "PictureTestSupport.h"
#include "ResourceStreams.h"
#include "WinPng.h"
#include "ZLibStreams.h"

namespace alphaimage_tests {
// The uncompressed alpha stream of straight pixels (top row first here),
// with its header open to damage.
struct TAlphaBlock {
  // Counts the info header and the pixels but not itself: 40 + 16 = 56 for a two by two image.
  uint32_t length;
  BITMAPINFOHEADER header;
  std::vector<uint8_t> pixels;  // bottom row first, as stored
};
// Rows are walked from the last to the first because a positive biHeight means bottom-up storage.
// For two by two pixels, topDown[0] therefore lands at byte 8 of the pixels, after the bottom row.
// topDown must hold at least w * h entries.
TAlphaBlock Block(int w, int h, const std::vector<TBgra>& topDown) {
  TAlphaBlock b{uint32_t(40 + w * 4 * h), {40, w, h, 1, 32, BI_RGB, DWORD(w * 4 * h), 0, 0, 0, 0}, {}};
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const TBgra& p = topDown[size_t(y * w + x)];
      b.pixels.insert(b.pixels.end(), {uint8_t(p.b), uint8_t(p.g), uint8_t(p.r), uint8_t(p.a)});
    }
  return b;
}
// The pixel count written comes from the vector and not from the length or header, so a test can
// falsify either and still get a well-formed zlib stream around it.
std::vector<uint8_t> Compressed(const TAlphaBlock& b) {
  TMemoryStream s;
  {
    // The inner scope destroys the compressor before the bytes are taken, since its destruction
    // writes out the end of the zlib data.
    TCompressionStream z(TCompressionLevel::clMax, s);
    z.WriteBuffer(&b.length, 4);
    z.WriteBuffer(&b.header, 40);
    z.WriteBuffer(b.pixels.data(), int64_t(b.pixels.size()));
  }
  return BytesOf(s);
}
// In blue, green, red, alpha order: half covered, opaque red, fully transparent with a colour, and
// quarter covered white. The first is held as 100, 50, 25, 128, as 200 * 128 / 255 rounds to 100.
const std::vector<TBgra> kQuad{{200, 100, 50, 128}, {0, 0, 255, 255}, {10, 20, 30, 0}, {255, 255, 255, 64}};

// Errors from the load pass through to the caller, so a whole call can stand inside EXPECT_THROW.
void Load(TAlphaBitmap& b, const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  Rewind(s, bytes);
  b.LoadFromStream(s);
}

// A 24-bit bitmap's colours as a PNG, for a person to look at.
void WritePng(TBitmap& b, const std::string& name) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      // A COLORREF keeps red in its lowest byte, so the channels are picked out by macro to give
      // the encoder red first.
      const COLORREF c = b.Canvas()->Pixels(x, y);
      rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  std::ofstream(std::filesystem::current_path() / name, std::ios::binary) << EncodePngRgb(b.Width(), b.Height(), rgb.data());
}
}  // namespace alphaimage_tests
using namespace alphaimage_tests;

TEST(AlphaImage, ResourcePixelsAreHeldPremultiplied) {
  // The probe's pixel (0, 1) is stored blue 200, green 100, red 50, alpha 128.
  TAlphaImage image("PROBEALPHA");
  TAlphaBitmap bitmap;
  TResourceStream resource(HInstance(), "PROBEALPHA", RT_RCDATA);
  bitmap.LoadFromStream(resource);
  // The rows hold bare pointers into image and bitmap, so both objects must stay alive and
  // unchanged while the loop runs.
  struct {
    const char* loader;
    const uint8_t* bits;
    int w, h;
  } loaded[] = {{"TAlphaImage", image.Bits(), image.Width(), image.Height()},
                {"TAlphaBitmap", bitmap.Bits(), bitmap.Width(), bitmap.Height()}};
  for (auto& l : loaded) {
    SCOPED_TRACE(l.loader);
    // A wrong size has to end the test here, because the pixel lookups below index the bits as
    // three by two.
    ASSERT_EQ(l.w, 3);
    ASSERT_EQ(l.h, 2);
    EXPECT_EQ(PixelAt(l.bits, 3, 2, 0, 1), (TBgra{100, 50, 25, 128}));
    EXPECT_EQ(PixelAt(l.bits, 3, 2, 0, 0), (TBgra{0, 0, 255, 255}));
  }
  EXPECT_EQ(image.ResourceName(), "PROBEALPHA");
  EXPECT_TRUE(bitmap.HasAlpha());
}

TEST(AlphaBitmap, SavedStreamIsZlibAndRereadsIdentical) {
  TAlphaBitmap b;
  TResourceStream glyph(HInstance(), "TESTGLYPH", RT_RCDATA);
  Load(b, Compressed(Block(2, 2, kQuad)));  // partial alpha, zero alpha with colour
  for (const char* source : {"quad", "glyph"}) {
    SCOPED_TRACE(source);
    // The second pass loads over the quad already held, so replacing an image is covered as well.
    if (std::string(source) == "glyph") {
      glyph.SetPosition(0);
      b.LoadFromStream(glyph);
    }
    TMemoryStream saved;
    b.SaveToStream(saved);
    const std::vector<uint8_t> bytes = BytesOf(saved);
    ASSERT_GE(bytes.size(), 2u);
    // 0x78 0xDA is the zlib header for deflate with a 32K window at the highest compression level.
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[1], 0xDA);
    TAlphaBitmap reread;
    Load(reread, bytes);
    // Held pixels are compared with held pixels, so rounding in the first premultiplication does
    // not count. A further save must then give the same bytes, which shows that repeated saving
    // does not drift.
    EXPECT_EQ(PixelBytes(reread), PixelBytes(b));
    TMemoryStream again;
    reread.SaveToStream(again);
    EXPECT_EQ(BytesOf(again), bytes);
  }
}

TEST(AlphaBitmap, BadStreamsRaiseAndTheOldImageStays) {
  const std::vector<uint8_t> good = Compressed(Block(2, 2, kQuad));
  using TDamage = std::function<std::vector<uint8_t>()>;
  // Damages the block before compression, so the zlib layer stays valid and the fault is met in
  // the content. The change is captured by copy because the parameter is gone by the time the
  // returned function runs.
  auto header = [](std::function<void(TAlphaBlock&)> change) -> TDamage {
    return [change] {
      TAlphaBlock b = Block(2, 2, kQuad);
      change(b);
      return Compressed(b);
    };
  };
  // The limits are tight: the good length is 56, so 55 is one byte short, and a biSize of 44 would
  // end the pixels at 60. A width and height of 0x10000 need 2^34 bytes, which wraps to 0 in 32
  // bits and would pass a check done in that width. The short pixel block has a sound header, but
  // its data ends after 8 of 16 bytes.
  struct {
    const char* what;
    TDamage bytes;
    bool readError;  // the header check, rather than the stream classes
  } cases[] = {
      {"damaged zlib data", [&] { auto d = good; d[d.size() / 2] ^= 0xFF, d[d.size() / 2 + 1] ^= 0xFF; return d; }, false},
      {"damaged checksum", [&] { auto d = good; d.back() ^= 1; return d; }, false},
      {"short stream", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)); }, false},
      {"short pixel block", header([](TAlphaBlock& b) { b.pixels.resize(8); }), false},
      {"length below the header", header([](TAlphaBlock& b) { b.length = 39; }), true},
      {"length below the pixels", header([](TAlphaBlock& b) { b.length = 40 + 15; }), true},
      {"info header below 40 bytes", header([](TAlphaBlock& b) { b.header.biSize = 36; }), true},
      {"pixels past the length", header([](TAlphaBlock& b) { b.header.biSize = 44; }), true},
      {"zero width", header([](TAlphaBlock& b) { b.header.biWidth = 0; }), true},
      {"zero height", header([](TAlphaBlock& b) { b.header.biHeight = 0; }), true},
      {"top-down rows", header([](TAlphaBlock& b) { b.header.biHeight = -2; }), true},
      {"24 bits", header([](TAlphaBlock& b) { b.header.biBitCount = 24; }), true},
      {"size overflowing 32 bits", header([](TAlphaBlock& b) { b.header.biWidth = b.header.biHeight = 0x10000; }), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TAlphaBitmap b;
    Load(b, good);
    const std::vector<uint8_t> before = PixelBytes(b);
    // The same handle afterwards, along with equal pixels, shows that the failed load did not
    // replace the DIB.
    const HBITMAP handle = b.Handle();
    if (c.readError) EXPECT_THROW(Load(b, c.bytes()), EReadError);
    else EXPECT_THROW(Load(b, c.bytes()), EStreamError);
    EXPECT_EQ(b.Handle(), handle);
    EXPECT_EQ(PixelBytes(b), before);

    // The light image has let its DIB go: nothing to draw.
    TAlphaImage image;
    TMemoryStream s;
    Rewind(s, c.bytes());
    EXPECT_ANY_THROW(image.LoadFromStream(s));
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    // Pixel (1, 1) lies inside the area a two by two image would cover, so it would show a stray
    // draw.
    TBitmap ground(4, 4);
    image.Draw(ground.Canvas()->Handle(), 0, 0);
    EXPECT_EQ(ground.Canvas()->Pixels(1, 1), RGB(255, 255, 255));
  }
  // A longer header and trailing bytes are allowed: the pixels start biSize bytes in.
  TAlphaBlock longer = Block(2, 2, kQuad);
  // The stored header is still 40 bytes, so four filler bytes bring the pixels to offset 44. The
  // length is 44 + 16 + 3 = 63. A reader starting at 40 would take the 0xEE filler for a pixel.
  longer.header.biSize = 44;
  longer.length = 44 + 16 + 3;
  longer.pixels.insert(longer.pixels.begin(), 4, 0xEE);
  longer.pixels.insert(longer.pixels.end(), 3, 0xEE);
  TAlphaBitmap b;
  Load(b, Compressed(longer));
  EXPECT_EQ(PixelAt(b.Bits(), 2, 2, 0, 0), (TBgra{100, 50, 25, 128}));
}

TEST(AlphaBitmap, PlainBmpLoadsColourKeyedByItsBottomLeftPixel) {
  TBitmap plain;
  plain.SetPixelFormat(TPixelFormat::pf24bit);
  plain.SetSize(3, 2);
  const TColor key = clFuchsia;
  // The bottom left entry, colours[1][0], sets the key, and the same colour at (1, 0) must turn
  // transparent with it.
  const TColor colours[2][3] = {{clRed, key, clLime}, {key, clBlue, clWhite}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) plain.Canvas()->SetPixel(x, y, colours[y][x]);
  TMemoryStream file;
  plain.SaveToStream(file);
  std::vector<uint8_t> bmp = BytesOf(file);
  // The second form puts the file size in four bytes ahead of the bitmap file, and both forms must
  // load alike.
  std::vector<uint8_t> withLength(4);
  const uint32_t n = uint32_t(bmp.size());
  std::memcpy(withLength.data(), &n, 4);
  withLength.insert(withLength.end(), bmp.begin(), bmp.end());

  for (const auto* bytes : {&bmp, &withLength}) {
    SCOPED_TRACE(bytes == &bmp ? "BM first" : "length word first");
    TAlphaBitmap b;
    Load(b, *bytes);
    EXPECT_FALSE(b.HasAlpha());
    EXPECT_TRUE(b.Transparent());
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(b.Bits(), 3, 2, x, y).a, colours[y][x] == key ? 0 : 255) << x << "," << y;
    // Drawn, the keyed pixels leave the ground as it was.
    TBitmap ground(3, 2);
    b.Draw(ground.Canvas(), Rect(0, 0, 3, 2));
    EXPECT_EQ(ground.Canvas()->Pixels(0, 1), RGB(255, 255, 255));
    EXPECT_EQ(ground.Canvas()->Pixels(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(ground.Canvas()->Pixels(0, 0), RGB(255, 0, 0));
    // Stretched to twice the size, each keyed cell leaves two by two pixels.
    TBitmap twice(6, 4);
    b.Draw(twice.Canvas(), Rect(0, 0, 6, 4));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(twice.Canvas()->Pixels(x, y), colours[y / 2][x / 2] == key ? RGB(255, 255, 255)
                                                                              : ColorToRGB(colours[y / 2][x / 2]))
            << x << "," << y;
    // Without Transparent every pixel is opaque.
    b.SetTransparent(false);
    // Pixel (0, 1) is the key's own and had alpha 0 until now. This comes last in the pass because
    // it changes b.
    EXPECT_EQ(PixelAt(b.Bits(), 3, 2, 0, 1).a, 255);
  }
}

TEST(AlphaBitmap, ResizingAssigningAndGreying) {
  TAlphaBitmap b;
  Load(b, Compressed(Block(2, 2, kQuad)));
  int changes = 0;
  // Attached after the load, so that the load itself is not counted.
  b.OnChange = [&](TObject*) { ++changes; };
  // Taken before the resize and read below with the old width of 2, as the row length changes with
  // the width.
  const std::vector<uint8_t> quad = PixelBytes(b);

  b.SetWidth(3);  // the four pixels stay, two opaque black ones come at x = 2
  ASSERT_EQ(b.Width(), 3);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(b.HasAlpha());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(PixelAt(b.Bits(), 3, 2, x, y), PixelAt(quad.data(), 2, 2, x, y));
    EXPECT_EQ(PixelAt(b.Bits(), 3, 2, 2, y), (TBgra{0, 0, 0, 255}));
  }
  TAlphaBitmap blank;
  blank.SetHeight(2);  // no DIB for a width of 0
  EXPECT_TRUE(blank.Empty());

  TAlphaBitmap copy;
  copy.Assign(&b);
  EXPECT_NE(copy.Handle(), b.Handle());  // a private DIB
  EXPECT_EQ(PixelBytes(copy), PixelBytes(b));

  // Greying: L = (77 R + 151 G + 28 B) div 256, then 255 - (255 - L) div 2.
  struct {
    // The greyed value is premultiplied too. Opaque red gives L = 77 * 255 div 256 = 76, then 255
    // - 179 div 2 = 166. Black at alpha 128 greys to 128 and is held as 64.
    TBgra straight, greyed;
  } greys[] = {{{0, 0, 0, 255}, {128, 128, 128, 255}},
               {{255, 255, 255, 255}, {255, 255, 255, 255}},
               {{0, 0, 255, 255}, {166, 166, 166, 255}},
               {{0, 0, 0, 128}, {64, 64, 64, 128}},
               {{9, 9, 9, 0}, {0, 0, 0, 0}}};
  std::vector<TBgra> row;
  for (auto& g : greys) row.push_back(g.straight);
  TAlphaBitmap grey;
  Load(grey, Compressed(Block(int(row.size()), 1, row)));
  grey.SetGrayed(true);
  EXPECT_TRUE(grey.Grayed());
  for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(PixelAt(grey.Bits(), int(row.size()), 1, int(i), 0), greys[i].greyed) << i;

  changes = 0;
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_TRUE(b.HasAlpha());
  EXPECT_EQ(changes, 1);

  UINT format = 0;
  HANDLE data = nullptr;
  for (auto use : {std::function<void()>([&] { b.SaveToClipboardFormat(format, data); }),
                   std::function<void()>([&] { b.LoadFromClipboardFormat(format, data); })}) {
    // Caught by hand because the message is checked too. ADD_FAILURE records a failure without
    // throwing, so the second direction is still tried.
    try {
      use();
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_STREQ(e.what(), "Clipboard does not support alpha images");
    }
  }
}

TEST(AlphaImage, ReplacesAColourKeepingAlpha) {
  TAlphaImage image;
  TMemoryStream s;
  Rewind(s, Compressed(Block(3, 1, {{0, 0, 0, 255}, {192, 192, 192, 128}, {1, 0, 0, 255}})));
  image.LoadFromStream(s);
  // The half covered silver is held as 96 and not 192, so matching has to allow for alpha. The
  // last pixel differs from black by one in blue and must stay, which shows the match is exact.
  image.ReplaceColor(clBlack, clRed);
  image.ReplaceColor(clSilver, clWhite);
  EXPECT_EQ(PixelAt(image.Bits(), 3, 1, 0, 0), (TBgra{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(image.Bits(), 3, 1, 1, 0), (TBgra{128, 128, 128, 128}));  // white under half alpha
  EXPECT_EQ(PixelAt(image.Bits(), 3, 1, 2, 0), (TBgra{1, 0, 0, 255}));
}

TEST(AlphaImage, DrawnOverAGroundAsAPicture) {
  // The glyph at its size and four times, greyed, and over two grounds.
  TAlphaImage glyph("TESTGLYPH");
  TAlphaBitmap greyed;
  TResourceStream s(HInstance(), "TESTGLYPH", RT_RCDATA);
  greyed.LoadFromStream(s);
  greyed.SetGrayed(true);
  TBitmap ground;
  ground.SetPixelFormat(TPixelFormat::pf24bit);
  ground.SetSize(176, 72);
  for (int y = 0; y < 72; y += 8)
    for (int x = 0; x < 176; x += 8) {
      ground.Canvas()->Brush()->SetColor(((x + y) / 8) % 2 ? clSilver : clWhite);
      ground.Canvas()->FillRect(Bounds(x, y, 8, 8));
    }
  ground.Canvas()->Brush()->SetColor(clNavy);
  ground.Canvas()->FillRect(Rect(88, 0, 176, 72));
  // Each half is 88 wide: the glyph at its own size from 4, the enlarged one from 24 to 88, and
  // the greyed one below the first.
  for (int half : {0, 88}) {
    HDC dc = ground.Canvas()->Handle();
    glyph.Draw(dc, half + 4, 4);
    glyph.DrawPart(dc, Rect(0, 0, 16, 16), Bounds(half + 24, 4, 64, 64));
    greyed.DrawAt(ground.Canvas(), half + 4, 28);
  }
  WritePng(ground, "controls_alpha_images.png");
  const COLORREF white = RGB(255, 255, 255);
  EXPECT_EQ(ground.Canvas()->Pixels(4 + 7, 4 + 7), white);   // the opaque centre
  EXPECT_EQ(ground.Canvas()->Pixels(4, 4), white);           // the transparent corner shows the ground
  EXPECT_EQ(ground.Canvas()->Pixels(88 + 4, 4), RGB(0, 0, 128));
  // A partly covered rim pixel over navy: held colour plus the ground's share.
  int partial = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const TBgra p = PixelAt(glyph.Bits(), 16, 16, x, y);
      if (p.a == 0 || p.a == 255) continue;
      ++partial;
      // Each glyph pixel covers a four by four block here, and the added 1 samples inside the
      // block, off its edge.
      const COLORREF seen = ground.Canvas()->Pixels(88 + 24 + 4 * x + 1, 4 + 4 * y + 1);
      // Navy is blue 128 with no red, so at alpha 128 the ground adds 128 * 127 / 255 = 63 to blue
      // and nothing to red. The tolerance of 1 absorbs rounding in the blend.
      EXPECT_NEAR(GetBValue(seen), p.b + 128 * (255 - p.a) / 255, 1) << x << "," << y;
      EXPECT_NEAR(GetRValue(seen), p.r, 1) << x << "," << y;
    }
  // Guards against a glyph without soft edges, for which the loop would check nothing.
  EXPECT_GT(partial, 8);
}
