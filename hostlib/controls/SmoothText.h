#pragma once
// Captions and labels of the controls. With the smooth flag each character is
// drawn once at 4, 8 or 16 times its size, box-filtered down to a coverage map
// and cached per font; texts are composed from those maps and blended over
// the background. Without it the system's DrawText draws them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Graphics.h"

// Text flags: one byte shared by every caller.
constexpr BYTE kTextFocusRect = 0x01;   // focus rectangle around the text
constexpr BYTE kTextDisabled = 0x02;    // (1, 1) in clBtnHighlight, then clBtnShadow
constexpr BYTE kTextWordWrap = 0x04;    // else one line (smooth: broken only at CR LF)
constexpr BYTE kTextNoPrefix = 0x08;    // "&" shown as it is
constexpr BYTE kTextSmooth = 0x10;      // anti-aliased, from the glyph cache
constexpr BYTE kTextVertical = 0x20;    // turned a quarter
constexpr BYTE kTextTopToBottom = 0x40; // with kTextVertical: clockwise; else bottom to top
// Alignments and ellipsis modes.
constexpr int kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2;  // horizontal
constexpr int kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2;  // vertical
constexpr int kEllipsisNone = 0, kEllipsisPath = 1, kEllipsisEnd = 2, kEllipsisWord = 3;

void DrawXPText(TCanvas* canvas, const TRect& rect, const std::u16string& text, int ellipsis, BYTE flags, int vAlign,
                int hAlign, TColor color, TFont* font);
void MeasureXPText(TCanvas* canvas, const TRect& rect, const std::u16string& text, SIZE& size, int ellipsis,
                   BYTE flags, TFont* font);
void DrawSmoothText(TCanvas* canvas, const TRect& rect, const std::u16string& text, int ellipsis, BYTE flags,
                    int vAlign, int hAlign, TColor color, TFont* font);
void RenderSmoothText(TCanvas* canvas, const TRect& rect, const std::u16string& text, int ellipsis, BYTE flags,
                      int vAlign, int hAlign, TColor color, TFont* font);
// The system path.
void DrawOrientedText(HDC dc, const TRect& rect, const std::u16string& text, int ellipsis, BYTE flags, int vAlign,
                      int hAlign, TColor color, TFont* font);

// Measures in the canvas's font. A line is as wide as its characters'
// advances but the last, plus the last one's columns; an empty line is 0.
int SmoothTextWidth(TCanvas* canvas, const std::u16string& text, const TRect& rect, BYTE flags);
int SmoothTextHeight(TCanvas* canvas, const std::u16string& text, const TRect& rect, BYTE flags);
int SmoothTextLinesWidth(TCanvas* canvas, const std::u16string& text);

// Word wrap: lines no wider than width (a first word that is wider gets a
// line of its own); CR LF always ends a line. A width of 0 or less breaks at
// CR LF only. Start is where the line begins in text.
struct TSmoothLine {
  std::u16string Text;
  size_t Start = 0;
  bool EndedByCrLf = false;
};
std::vector<TSmoothLine> SmoothTextLines(TCanvas* canvas, const std::u16string& text, int width);
// The text shortened with "..." to fit the available extent (Rect's width,
// its height for vertical text); mode 3 is taken as 2.
std::u16string SmoothEllipsis(TCanvas* canvas, const std::u16string& text, const TRect& rect, int ellipsis,
                              BYTE flags);

// A 24-bit top-down DIB section with its own DC and a table of row pointers.
class TFastBMP {
public:
  TFastBMP(int width, int height);
  ~TFastBMP();
  TFastBMP(const TFastBMP&) = delete;
  TFastBMP& operator=(const TFastBMP&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  int RowPadding() const { return width_ % 4; }
  int RowStride() const { return 3 * width_ + width_ % 4; }
  // Blue, green, red bytes of row y, top row first.
  uint8_t* Row(int y) const { return rows_[size_t(y)]; }
  HDC DC() const { return dc_; }
  HBITMAP Handle() const { return dib_; }
  // Through the shared ordinary bitmap, grown to at least width x height.
  void FillSolid(int x, int y, TColor color, int height, int width);
  // Box filter: each target pixel is the mean of a factor x factor block.
  void DownsampleTo(TFastBMP& target, int columns, int factor, int rows) const;

private:
  int width_, height_;
  HBITMAP dib_ = 0;
  HGDIOBJ oldBitmap_ = 0;
  HDC dc_ = 0;
  uint8_t* bits_ = nullptr;
  std::vector<uint8_t*> rows_;
};

// One UTF-16 code unit's coverage: rows x columns bytes, 255 no ink, 0 full.
struct TSmoothGlyph {
  std::vector<uint8_t> Bits;
  int Rows = -1, Columns = -1, Advance = 0;
  bool Empty() const { return Rows < 0; }
};

// The glyphs of one font. The 65536 entries are kept in pages made when a
// character of the page is first built.
class TSmoothSymbolSet {
public:
  explicit TSmoothSymbolSet(TFont* font);
  TFont* Font() const { return font_.get(); }
  const TSmoothGlyph& Entry(char16_t code) const;
  void Store(char16_t code, TSmoothGlyph glyph);
  // Rows x columns summed over the built entries.
  size_t CoverageBytes() const { return coverage_; }

private:
  static constexpr size_t kPageSize = 256;
  using TPage = std::array<TSmoothGlyph, kPageSize>;
  std::unique_ptr<TFont> font_;
  std::array<std::unique_ptr<TPage>, 65536 / kPageSize> pages_;
  size_t coverage_ = 0;
};

// The glyph cache: slots 1 to 1000.
constexpr int kSmoothSetSlots = 1000;
constexpr size_t kSmoothCoverageLimit = 1000000;
// Height, or point size when the first font's height is not positive; name,
// pitch and style. Colour and character set do not count.
bool SameSmoothFont(TFont* a, TFont* b);
// The slot whose font is the same, or 0.
int FindSmoothSymbolSet(TFont* font);
// A new set in a free slot, evicting one when the slots are full or the
// coverage held passes the limit.
int AddSmoothSymbolSet(TFont* font);
// Found, else added.
int SmoothSymbolSetSlot(TFont* font);
TSmoothSymbolSet* SmoothSymbolSet(int slot);  // null for a free slot

// 16 for an "X" less than 51 pixels high, 8 below 101, else 4.
int SmoothGlyphFactor(int xHeight);
void BuildSmoothGlyph(TSmoothSymbolSet& set, char16_t code);
// The entry, built first when empty.
const TSmoothGlyph& SmoothGlyph(TSmoothSymbolSet& set, char16_t code);

void FreeSmoothSymbolSets();
void FreeSmoothTextBuffers();
// Unit start-up and shutdown (LibraryUnits).
void StartSmoothText();
void ShutdownSmoothText();
