#pragma once
// One FreeType face at one size: metrics, advances and glyph coverage, grey
// or monochrome. Shared by GDI's text and the waveform viewer's labels.
#include <memory>
#include <vector>

#include "WinTypes.h"

class WINAPI_EXPORT TFontFace {
public:
  struct TGlyph {
    int left = 0, top = 0;  // bitmap offset from the pen position, top above the baseline
    int width = 0, height = 0, advance = 0;
    std::vector<uint8_t> coverage;  // width * height, row by row, 0..255
  };

  explicit TFontFace(const char* path);
  ~TFontFace();
  // Another size of this face: the file is opened and its tables read once
  // for both, each keeping a size (and its hinting state) of its own. Not
  // loaded when this face is not. The sizes of a face take turns on one
  // thread.
  std::unique_ptr<TFontFace> AnotherSize() const;
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  bool Loaded() const { return face_ != nullptr; }
  bool SetPixelSize(int pixels);
  // The em size in 26.6 pixels, fractions allowed.
  bool SetEmSize(long em64);
  // Scaled metrics of the current size, 26.6.
  long Ascender() const;
  long Descender() const;
  // Design metrics: the em, the cell above and below the baseline, the average width.
  int UnitsPerEm() const;
  int CellAscent() const;
  int CellDescent() const;
  int AverageWidth() const;

  unsigned GlyphIndex(unsigned code) const;
  // Kerning between two glyphs in whole pixels; 0 where the face has none.
  int Kerning(unsigned previous, unsigned glyph) const;
  // Advance in whole pixels, hinted for the renderer asked for; 0 on failure.
  int Advance(unsigned glyph, bool mono) const;
  bool Render(unsigned glyph, bool mono, TGlyph& out) const;

private:
  TFontFace() = default;
  struct TFile;    // the font file, read where FreeType asks
  struct TShared;  // the file, the library and the face, counted by the sizes of it
  TShared* shared_ = nullptr;
  void* face_ = nullptr;  // FT_Face, null when nothing loaded
  void* size_ = nullptr;  // FT_Size: the face's own for the first, a new one for another size
  bool ownSize_ = false;  // a new one, done with here
};
