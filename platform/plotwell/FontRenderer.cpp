/*
 * Measures text and draws it onto an image, asking the font face for each byte's glyph once per
 * renderer. TextWidth and Fitted need only the advances from Measured; Render also takes bitmaps
 * from Rendered and builds a coverage mask, which Draw and DrawUpwards blend in. A null face_
 * means there is no usable font, and it must be checked before Measured or Rendered, which use it
 * unchecked. The size is set only in the constructors, so cached characters never go stale.
 */
#include "FontRenderer.h"

#include <algorithm>

FontRenderer::FontRenderer(int pixelSize) : face_(std::make_unique<TFontFace>(FontPath)) { SetSize(pixelSize); }

FontRenderer::FontRenderer(int pixelSize, const FontRenderer& sameFace)
    : face_(sameFace.face_ ? sameFace.face_->AnotherSize() : nullptr) {
  SetSize(pixelSize);
}

// Any failure drops the face, so Loaded() turns false and the line height stays 0.
void FontRenderer::SetSize(int pixelSize) {
  if (!face_ || !face_->Loaded() || !face_->SetPixelSize(pixelSize)) {
    face_.reset();
    return;
  }
  // The metrics are in 64ths of a pixel. FreeType's descender is negative below the baseline, so
  // 960 and -256 give an ascent of 15 and a line height of 19.
  ascent_ = static_cast<int>(face_->Ascender() >> 6);
  lineHeight_ = static_cast<int>((face_->Ascender() - face_->Descender()) >> 6);
}

FontRenderer::~FontRenderer() = default;

// The table gets its 256 places at once and never grows, so references into it stay valid.
FontRenderer::TCharacter& FontRenderer::Measured(unsigned char c) {
  if (characters_.empty()) characters_.resize(256);
  TCharacter& character = characters_[c];
  if (!character.measured) {
    character.glyph = face_->GlyphIndex(c);
    character.advance = face_->Advance(character.glyph, false);
    character.measured = true;
  }
  return character;
}

const FontRenderer::TCharacter& FontRenderer::Rendered(unsigned char c) {
  TCharacter& character = Measured(c);
  if (!character.rendered) {
    // A failure is remembered as well, and the character is not tried again.
    character.drawable = face_->Render(character.glyph, false, character.bitmap);
    character.rendered = true;
  }
  return character;
}

TTextMask FontRenderer::Render(const std::string& text) {
  TTextMask mask;
  if (!face_ || text.empty()) return mask;
  // The 2 extra columns lie to the right of the advances; Draw takes them off again when it
  // aligns.
  mask.width = TextWidth(text) + 2;
  mask.height = lineHeight_;
  mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  int penX = 0;
  unsigned previous = 0;
  for (unsigned char c : text) {
    const TCharacter& character = Rendered(c);
    const unsigned glyph = character.glyph;
    penX += face_->Kerning(previous, glyph);
    if (!character.drawable) continue;
    const TFontFace::TGlyph& bitmap = character.bitmap;
    for (int row = 0; row < bitmap.height; ++row)
      for (int col = 0; col < bitmap.width; ++col) {
        const int x = penX + bitmap.left + col;
        const int y = ascent_ - bitmap.top + row;
        // Bitmaps can reach outside the mask, for example with a negative left, and are clipped
        // here.
        if (x < 0 || x >= mask.width || y < 0 || y >= mask.height) continue;
        uint8_t& cell = mask.coverage[static_cast<size_t>(y) * mask.width + x];
        // The larger coverage wins where glyphs overlap; a sum could overflow the byte.
        cell = std::max(cell, bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col]);
      }
    penX += bitmap.advance;
    previous = glyph;
  }
  return mask;
}

int FontRenderer::TextWidth(const std::string& text) {
  if (!face_) return 0;
  int width = 0;
  unsigned previous = 0;
  for (unsigned char c : text) {
    const TCharacter& character = Measured(c);
    width += face_->Kerning(previous, character.glyph);
    width += character.advance;
    previous = character.glyph;
  }
  return width;
}

std::string FontRenderer::Fitted(const std::string& text, int maxWidth) {
  if (!face_) return text;
  static const std::string kEllipsis = "...";
  // With dots 12 wide, characters 10 wide and maxWidth 50, room is 38: five characters stay whole,
  // six become three and the dots. A negative room leaves the dots alone.
  const int room = maxWidth - TextWidth(kEllipsis);
  int width = 0;
  size_t fitting = 0;  // characters that fit with the ellipsis after them
  unsigned previous = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const TCharacter& character = Measured(static_cast<unsigned char>(text[i]));
    width += face_->Kerning(previous, character.glyph) + character.advance;
    previous = character.glyph;
    if (width <= room) fitting = i + 1;
    if (width > maxWidth) return text.substr(0, fitting) + kEllipsis;
  }
  return text;
}

void FontRenderer::Draw(RasterImage& image, int x, int y, const std::string& text, TColor color, TAlign align) {
  const TTextMask mask = Render(Fitted(text, image.Width()));
  if (align == TAlign::Center) x -= (mask.width - 2) / 2;
  else if (align == TAlign::Right) x -= mask.width - 2;
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx)
      image.Blend(x + mx, y + my, color, mask.coverage[static_cast<size_t>(my) * mask.width + mx]);
}

void FontRenderer::DrawUpwards(RasterImage& image, int x, int y, const std::string& text, TColor color) {
  const TTextMask mask = Render(Fitted(text, image.Height()));
  // Mask columns run up the image: at y = 100 a mask 40 wide covers rows 120 down to 81.
  const int top = y + mask.width / 2;  // where the text's first character stands
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx)
      image.Blend(x + my, top - mx, color, mask.coverage[static_cast<size_t>(my) * mask.width + mx]);
}
