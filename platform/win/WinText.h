#pragma once
// The DC's font as FreeType sees it, and the glyph drawing shared by the text calls.
#include <string>

#include "WinDC.h"
#include "WinFontFace.h"
#include "WinFontTable.h"

struct TFontInstance {
  TFontFace face;
  TEXTMETRICA metrics{};
  bool mono = true;  // grey levels only for ANTIALIASED_QUALITY
  int widths[256] = {};
  explicit TFontInstance(const char* path) : face(path) {}
};

// Windows' Western code page, the 8-bit text's: a byte's Unicode code point,
// and the byte of a code point ('?' when the page has none).
unsigned WesternCodePoint(unsigned char c);
char WesternByte(unsigned codePoint);

// The instance for the DC's selected font; null when no face loads.
TFontInstance* FontOfDC(const TDC& dc);
// The same font at the size the canvas draws it: its height through the
// mapping's vertical scale. Layout stays in logical units with FontOfDC.
TFontInstance* CanvasFontOf(const TCanvas& canvas);
int TextWidth(TFontInstance& font, const std::string& text);
// The byte's glyph measured as it is drawn, its advance the text's.
ABC CharABC(TFontInstance& font, unsigned char c);
// Draws text with its cell's top left at the canvas point, in the DC's text
// colour; quarterTurns turns it counter-clockwise about the pivot (a font's
// escapement of 900 runs the text upwards).
void DrawGlyphs(const TCanvas& canvas, TFontInstance& font, int x, int top, const std::string& text,
                const int* advances = nullptr, int quarterTurns = 0, POINT pivot = {});
