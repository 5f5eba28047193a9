#pragma once
// Text through FreeType from DejaVu Sans. Text is 8-bit; each byte is taken as
// the Latin-1 character of that code. Without the font file the renderer draws
// nothing and measures every text as empty.
#include "RasterImage.h"
#include "WinFontFace.h"

#include <memory>
#include <string>
#include <vector>

struct TTextMask {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width * height, row by row
};

enum class TAlign { Left, Center, Right };

class FontRenderer {
public:
  static constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  explicit FontRenderer(int pixelSize);
  // The same face as another renderer's at a size of its own: the file is read once for both.
  FontRenderer(int pixelSize, const FontRenderer& sameFace);
  ~FontRenderer();
  FontRenderer(const FontRenderer&) = delete;
  FontRenderer& operator=(const FontRenderer&) = delete;

  bool Loaded() const { return face_ != nullptr; }
  int LineHeight() const { return lineHeight_; }
  int TextWidth(const std::string& text);
  // The text as it fits in maxWidth pixels: whole, or its longest beginning
  // that fits with "..." after it. Measures no further than the width, so a
  // name of megabytes costs what the pixels cost.
  std::string Fitted(const std::string& text, int maxWidth);
  // Both draws fit the text to the image first: a label never costs more
  // than the image it is drawn on.
  // Draws text with its top at y, aligned at x as given.
  void Draw(RasterImage& image, int x, int y, const std::string& text, TColor color, TAlign align = TAlign::Left);
  // Draws text turned a quarter to the left, reading upwards, centred on y;
  // x is the left edge of the turned text.
  void DrawUpwards(RasterImage& image, int x, int y, const std::string& text, TColor color);

private:
  // What FreeType gives for one character, asked once: a chart draws the
  // same few characters many times, and each load runs the font's hinting.
  struct TCharacter {
    unsigned glyph = 0;
    int advance = 0;
    bool measured = false, rendered = false, drawable = false;
    TFontFace::TGlyph bitmap;
  };
  TCharacter& Measured(unsigned char c);
  const TCharacter& Rendered(unsigned char c);
  TTextMask Render(const std::string& text);
  void SetSize(int pixelSize);
  std::unique_ptr<TFontFace> face_;
  std::vector<TCharacter> characters_;  // by character code, once measured
  int lineHeight_ = 0, ascent_ = 0;
};
