/*
 * Exercises drawing, bitmaps, pictures, image lists and colour names, mostly by drawing into small
 * in-memory bitmaps and reading single pixels back. A brush, pen or font is set on a canvas, a
 * drawing call follows, and Pixels gives the value to compare with RGB. The picture test changes a
 * list of file formats that is reached through static calls and so outlives the test; it registers
 * a plain bitmap format again before it ends.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include "Graphics.h"
#include "ImgList.h"

namespace {
// The process id keeps test processes that run side by side from sharing a file. Nothing is
// created here; the caller removes what it writes.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string();
}
}  // namespace

TEST(Canvas, BrushPenFontAndPixelsGoThroughGdi) {
  TBitmap b(20, 10);
  TCanvas* c = b.Canvas();
  EXPECT_EQ(c->Pixels(3, 3), RGB(255, 255, 255));  // a new bitmap is white
  c->Brush()->SetColor(clRed);
  // FillRect leaves out the right and bottom edges: this fill covers x 0 to 9 and the next x 10 to
  // 19, so the checks at (9, 9) and (10, 0) touch the seam from both sides.
  c->FillRect(Rect(0, 0, 10, 10));
  c->Brush()->SetColor(clBtnFace);  // a system colour, resolved on use
  c->FillRect(Rect(10, 0, 20, 10));
  EXPECT_EQ(c->Pixels(9, 9), RGB(255, 0, 0));
  EXPECT_EQ(c->Pixels(10, 0), GetSysColor(COLOR_BTNFACE));
  c->Pen()->SetColor(clBlue);
  c->MoveTo(0, 5);
  c->LineTo(20, 5);
  EXPECT_EQ(c->Pixels(15, 5), RGB(0, 0, 255));
  c->SetPixel(1, 1, clLime);
  EXPECT_EQ(c->Pixels(1, 1), RGB(0, 255, 0));
  // Text: the font's size and height agree at 96 dpi; a clipped TextRect stays inside.
  struct {
    // The height is -size * 96 / 72, rounded: 8 gives -10.67 and so -11, 10 gives -13.33 and so
    // -13.
    int size, height;
  } fonts[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}};
  for (auto& f : fonts) {
    c->Font()->SetSize(f.size);
    EXPECT_EQ(c->Font()->Height(), f.height);
    EXPECT_EQ(c->Font()->Size(), f.size);
  }
  TBitmap t(60, 20);
  t.Canvas()->Font()->SetColor(clBlack);
  // A clear brush leaves the text's background unpainted, so the pixels counted below as not white
  // come from the letters alone.
  t.Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  EXPECT_GT(t.Canvas()->TextWidth("Wide text"), t.Canvas()->TextWidth("i"));
  t.Canvas()->TextRect(Rect(0, 0, 20, 20), 0, 2, "WWWWWWWW");
  int dark = 0, darkOutside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (t.Canvas()->Pixels(x, y) != RGB(255, 255, 255)) ++(x < 20 ? dark : darkOutside);
  // Without this check the next one would also pass if no text had been drawn at all.
  EXPECT_GT(dark, 20);
  EXPECT_EQ(darkOutside, 0);
}

TEST(Bitmap, AssignedBitmapsShareTheirImageUntilOneChanges) {
  TBitmap a(4, 4);
  a.SetPixelFormat(TPixelFormat::pf24bit);
  a.Canvas()->SetPixel(0, 0, clRed);
  TBitmap b;
  b.Assign(&a);
  EXPECT_EQ(b.Handle(), a.Handle());
  // Drawing through b's canvas must first give b an image of its own, or a's pixel would turn blue
  // too.
  b.Canvas()->SetPixel(0, 0, clBlue);
  EXPECT_NE(b.Handle(), a.Handle());
  EXPECT_EQ(a.Canvas()->Pixels(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), RGB(0, 0, 255));
  // ScanLine counts rows from the top: BGR bytes of the red pixel.
  auto* row = static_cast<uint8_t*>(a.ScanLine(0));
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[2], 255);
  EXPECT_THROW(a.ScanLine(4), EInvalidGraphicOperation);
  // Resizing keeps what fits.
  a.SetSize(8, 2);
  EXPECT_EQ(a.Canvas()->Pixels(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(a.Canvas()->Pixels(7, 1), RGB(255, 255, 255));
}

TEST(Bitmap, BmpStreamsRoundTripInEachDepthAndTransparentDrawsSkipTheKey) {
  for (TPixelFormat f : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap a(5, 3);
    a.SetPixelFormat(f);
    // The two marked pixels are opposite corners, so flipped rows or columns would show. Five
    // pixels at 24 bits take 15 bytes, which BMP pads to 16, so row padding is covered as well.
    a.Canvas()->SetPixel(4, 0, clNavy);
    a.Canvas()->SetPixel(0, 2, clOlive);
    TMemoryStream s;
    a.SaveToStream(s);
    EXPECT_EQ(s.Memory()[0], 'B');
    s.SetPosition(0);
    TBitmap b;
    b.LoadFromStream(s);
    EXPECT_EQ(b.PixelFormat(), f);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Canvas()->Pixels(4, 0), RGB(0, 0, 0x80));
    EXPECT_EQ(b.Canvas()->Pixels(0, 2), RGB(0x80, 0x80, 0));
  }
  TMemoryStream junk;
  // The 17 bytes outlast BMP's 14 byte file header but begin with XY instead of BM.
  junk.Write("XY123456789012345", 17);
  junk.SetPosition(0);
  TBitmap bad;
  EXPECT_THROW(bad.LoadFromStream(junk), EInvalidGraphic);
  // The bottom-left pixel is the key of a transparent bitmap.
  TBitmap sprite(2, 2), ground(2, 2);
  sprite.Canvas()->Brush()->SetColor(clFuchsia);
  sprite.Canvas()->FillRect(Rect(0, 0, 2, 2));
  sprite.Canvas()->SetPixel(1, 0, clRed);
  sprite.SetTransparent(true);
  ground.Canvas()->Draw(0, 0, &sprite);
  EXPECT_EQ(ground.Canvas()->Pixels(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(ground.Canvas()->Pixels(1, 0), RGB(255, 0, 0));
}

TEST(Picture, FileFormatsAreChosenByExtensionAndCanBeReplaced) {
  // Adds nothing to TBitmap but a type of its own, so that ClassName tells which factory made the
  // graphic.
  struct TPlain : TBitmap {};
  TPicture::UnregisterGraphicClass("TBitmap");
  TPicture::RegisterFileFormat("bmpx", "Bitmaps", "TBitmap", [] { return new TBitmap; });
  TPicture::RegisterFileFormat("BMP", "Bitmaps", "TPlain", [] { return new TPlain; });
  EXPECT_EQ(TPicture::FileFormats(), (std::vector<std::string>{"bmpx (Bitmaps)", "bmp (Bitmaps)"}));
  TBitmap a(3, 3);
  a.Canvas()->SetPixel(2, 2, clTeal);
  std::string bmp = TempPath("pic.bmp"), bmpx = TempPath("pic.bmpx");
  // The same bitmap goes into both files, so a difference in class after loading can come only
  // from the extension.
  a.SaveToFile(bmp);
  a.SaveToFile(bmpx);
  TPicture p;
  p.LoadFromFile(bmp);
  EXPECT_EQ(p.Graphic()->ClassName(), "TPlain");
  p.LoadFromFile(bmpx);
  EXPECT_EQ(p.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(p.Bitmap()->Canvas()->Pixels(2, 2), RGB(0, 0x80, 0x80));
  EXPECT_THROW(p.LoadFromFile(TempPath("pic.gif")), EInvalidGraphic);
  TPicture::UnregisterGraphicClass("TPlain");
  TPicture::UnregisterGraphicClass("TBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", "TBitmap", [] { return new TBitmap; });
  std::filesystem::remove(bmp);
  std::filesystem::remove(bmpx);
}

TEST(ImageList, StripsSplitIntoImagesDrawnThroughTheirMasks) {
  TImageList list(nullptr);
  // The size comes before the images because it decides how a strip is cut: 8 by 4 pixels give two
  // images of 4 by 4.
  list.SetSize(4, 4);
  TBitmap strip(8, 4);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(Rect(0, 0, 8, 4));
  strip.Canvas()->Brush()->SetColor(clBlack);
  strip.Canvas()->FillRect(Rect(1, 1, 3, 3));  // the first image's square
  strip.Canvas()->FillRect(Rect(4, 0, 8, 1));  // the second image's top row
  // The result is the index of the first image added, although this call adds two.
  EXPECT_EQ(list.AddMasked(&strip, clDefault), 0);
  EXPECT_EQ(list.Count(), 2);
  TBitmap ground(8, 4);
  list.Draw(ground.Canvas(), 0, 0, 0);
  list.Draw(ground.Canvas(), 4, 0, 1, false);
  EXPECT_EQ(ground.Canvas()->Pixels(0, 0), RGB(255, 255, 255));  // masked away
  EXPECT_EQ(ground.Canvas()->Pixels(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(ground.Canvas()->Pixels(5, 0), RGB(128, 128, 128));  // black greyed
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_THROW(list.Delete(3), EInvalidGraphicOperation);
}

TEST(Colors, NamesAndNumbersConvertBothWays) {
  struct {
    TColor color;
    const char* text;
  } cases[] = {
      {clBtnFace, "clBtnFace"}, {clRed, "clRed"}, {0x00804020, "$00804020"}, {TColor(0xFF00001F), "$FF00001F"}};
  for (auto& c : cases) {
    EXPECT_EQ(ColorToString(c.color), c.text);
    EXPECT_EQ(StringToColor(c.text), c.color);
  }
  EXPECT_EQ(StringToColor("CLWINDOW"), clWindow);
  // The lowest byte of a colour is its red part, so decimal 255 is pure red.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("reddish"), EConvertError);
  // Both markings of a system colour resolve to it.
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(TColor(0x80000000 | COLOR_BTNFACE)), GetSysColor(COLOR_BTNFACE));
}
