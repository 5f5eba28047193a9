#include "FontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

FontRenderer::FontRenderer(int pixelSize) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  library_ = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, FontPath, 0, &face) != 0) return;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return;
  }
  face_ = face;
  ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
  lineHeight_ = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
}

FontRenderer::~FontRenderer() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

TTextMask FontRenderer::Render(const std::string& text) {
  TTextMask mask;
  if (!face_ || text.empty()) return mask;
  FT_Face face = static_cast<FT_Face>(face_);
  mask.width = TextWidth(text) + 2;
  mask.height = lineHeight_;
  mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  int penX = 0;
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (previous && glyph && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
      penX += static_cast<int>(kern.x >> 6);
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int x = penX + slot->bitmap_left + static_cast<int>(col);
        const int y = ascent_ - slot->bitmap_top + static_cast<int>(row);
        if (x < 0 || x >= mask.width || y < 0 || y >= mask.height) continue;
        uint8_t& cell = mask.coverage[static_cast<size_t>(y) * mask.width + x];
        cell = std::max(cell, bitmap.buffer[row * bitmap.pitch + col]);
      }
    penX += static_cast<int>(slot->advance.x >> 6);
    previous = glyph;
  }
  return mask;
}

int FontRenderer::TextWidth(const std::string& text) {
  if (!face_) return 0;
  FT_Face face = static_cast<FT_Face>(face_);
  int width = 0;
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (previous && glyph && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
      width += static_cast<int>(kern.x >> 6);
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
    previous = glyph;
  }
  return width;
}

void FontRenderer::Draw(RasterImage& image, int x, int y, const std::string& text, TColor color, TAlign align) {
  const TTextMask mask = Render(text);
  if (align == TAlign::Center) x -= (mask.width - 2) / 2;
  else if (align == TAlign::Right) x -= mask.width - 2;
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx)
      image.Blend(x + mx, y + my, color, mask.coverage[static_cast<size_t>(my) * mask.width + mx]);
}

void FontRenderer::DrawUpwards(RasterImage& image, int x, int y, const std::string& text, TColor color) {
  const TTextMask mask = Render(text);
  const int top = y + mask.width / 2;  // where the text's first character stands
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx)
      image.Blend(x + my, top - mx, color, mask.coverage[static_cast<size_t>(my) * mask.width + mx]);
}
