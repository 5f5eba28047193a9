#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "WinFontFace.h"

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TSeen {
  long ascender = 0, descender = 0;
  std::string glyphs;  // advances, kerning and coverage of a few characters, as text
};

// What a face answers at its current size, asked in the order a chart asks it.
TSeen Seen(const TFontFace& face, bool mono) {
  TSeen seen{face.Ascender(), face.Descender(), {}};
  unsigned previous = 0;
  for (unsigned char c : std::string("AVWa.y9")) {
    const unsigned glyph = face.GlyphIndex(c);
    seen.glyphs += std::to_string(face.Advance(glyph, mono)) + "," + std::to_string(face.Kerning(previous, glyph)) + ":";
    TFontFace::TGlyph g;
    EXPECT_TRUE(face.Render(glyph, mono, g));
    seen.glyphs += std::to_string(g.left) + "," + std::to_string(g.top) + "," + std::to_string(g.width) + "x" +
                   std::to_string(g.height) + ";";
    seen.glyphs.append(g.coverage.begin(), g.coverage.end());
    previous = glyph;
  }
  return seen;
}
}  // namespace

// Two sizes of one face take turns: each answers what a face of its own
// loaded at that size answers, whichever of them was asked last.
TEST(FontFace, AnotherSizeOfAFaceAnswersAsAFaceOfItsOwnAtThatSize) {
  TFontFace small(kFontPath), alone(kFontPath);
  if (!small.Loaded()) GTEST_SKIP() << "no " << kFontPath;
  std::unique_ptr<TFontFace> large = small.AnotherSize();
  ASSERT_TRUE(large->Loaded());
  ASSERT_TRUE(small.SetPixelSize(12));
  ASSERT_TRUE(large->SetPixelSize(16));
  for (bool mono : {false, true}) {
    ASSERT_TRUE(alone.SetPixelSize(12));
    const TSeen small12 = Seen(alone, mono);
    ASSERT_TRUE(alone.SetPixelSize(16));
    const TSeen large16 = Seen(alone, mono);
    ASSERT_NE(small12.glyphs, large16.glyphs);
    for (int turn = 0; turn < 2; ++turn) {
      const TSeen a = Seen(small, mono), b = Seen(*large, mono);
      EXPECT_EQ(a.ascender, small12.ascender);
      EXPECT_EQ(a.descender, small12.descender);
      EXPECT_EQ(a.glyphs, small12.glyphs);
      EXPECT_EQ(b.ascender, large16.ascender);
      EXPECT_EQ(b.glyphs, large16.glyphs);
    }
  }
  // The first face may go before the other: the face stays while a size of it does.
  std::unique_ptr<TFontFace> first = std::make_unique<TFontFace>(kFontPath);
  std::unique_ptr<TFontFace> second = first->AnotherSize();
  first.reset();
  ASSERT_TRUE(second->SetPixelSize(16));
  EXPECT_EQ(Seen(*second, false).glyphs, Seen(*large, false).glyphs);
}

TEST(FontFace, AnotherSizeOfAFaceThatDidNotLoadDoesNotLoad) {
  TFontFace missing("/nonexistent/font.ttf");
  EXPECT_FALSE(missing.Loaded());
  std::unique_ptr<TFontFace> other = missing.AnotherSize();
  EXPECT_FALSE(other->Loaded());
  EXPECT_FALSE(other->SetPixelSize(12));
  EXPECT_EQ(other->Advance(other->GlyphIndex('A'), false), 0);
}
