/*
 * Draws short texts on in-memory bitmaps and checks the pixels, and calls the measuring,
 * line-breaking and glyph cache functions directly. The kTextSmooth flag picks the blended path;
 * without it the same call takes the system path, so several checks come in pairs. Smooth drawing
 * and measuring leave the font's glyph set in a cache shared by the whole process, where slots
 * count from 1 and 0 means not found. The cache tests therefore empty it before they expect given
 * slot numbers. PNG files are written along the way for viewing and take no part in the checks.
 */
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include "ControlsTestSupport.h"
#include "SmoothText.h"
#include "XPGraphics.h"

namespace smooth_text_tests {
using controls_test::InkBox;
using controls_test::NewBitmap;
using controls_test::PixelAt;

// A bitmap to draw on, with the font the texts are drawn in.
struct TTextSheet {
  std::unique_ptr<TBitmap> bitmap;
  // Kept apart from the canvas's own font. Draw passes it along, but code that measures through
  // the canvas has to assign it there first.
  TFont font;
  // A negative height asks for the character height without its leading, a positive one for the
  // whole cell.
  TTextSheet(int width, int height, int fontHeight = -16) : bitmap(NewBitmap(width, height)) {
    font.SetName("Tahoma");
    font.SetHeight(fontHeight);
    font.SetColor(clBlack);
  }
  TCanvas* Canvas() { return bitmap->Canvas(); }
  void Draw(const std::u16string& text, BYTE flags, const TRect& r, int hAlign = kAlignLeft, int vAlign = kAlignTop,
            int ellipsis = kEllipsisNone) {
    // DrawXPText takes the vertical alignment before the horizontal one, the reverse of Draw's own
    // order.
    DrawXPText(Canvas(), r, text, ellipsis, flags, vAlign, hAlign, clDefault, &font);
  }
  // Columns (or rows) where this sheet and another differ.
  TRect DifferenceBox(TTextSheet& other) {
    // The box starts inside out, so the first differing pixel sets all four sides. Equal sheets
    // leave it so, and callers read right == 0 as "no difference". The other sheet is read at this
    // one's coordinates and must be the same size.
    TRect box{bitmap->Width(), bitmap->Height(), 0, 0};
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x)
        if (PixelAt(*bitmap, x, y) != PixelAt(*other.bitmap, x, y)) {
          box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
          // Right and bottom are exclusive: a single difference at (7, 3) gives 7, 3, 8, 4.
          box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
  // The paper counts as a colour too, so plain black text on white gives two.
  std::set<COLORREF> Colours() {
    std::set<COLORREF> all;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) all.insert(PixelAt(*bitmap, x, y));
    return all;
  }
};

// Leaves a margin of 4 pixels on a 200 by 40 sheet. Left-aligned text starts at column 4, which is
// what the underline's position is measured from.
const TRect kLine = Rect(4, 4, 196, 36);

TEST(SmoothTextAccelerators, TheMarkedLetterAloneIsUnderlinedAndDoubledOrIgnoredMarksShow) {
  TTextSheet marked(200, 40), plain(200, 40), doubled(200, 40), ignored(200, 40);
  marked.Draw(u"&File", kTextSmooth, kLine);
  plain.Draw(u"File", kTextSmooth, kLine);
  doubled.Draw(u"&&File", kTextSmooth, kLine);
  ignored.Draw(u"&File", kTextSmooth | kTextNoPrefix, kLine);
  controls_test::WritePng(*marked.bitmap, "smooth_accelerator.png");

  // Smooth edges: greys between the ink and the paper.
  EXPECT_GT(marked.Colours().size(), 4u);
  // The underline is the only difference from the unmarked text, and it stays under the F.
  const TRect underline = marked.DifferenceBox(plain);
  // If no underline was drawn, left is still 200 and right 0, and the test stops here rather than
  // judging an inside-out box.
  ASSERT_LT(underline.left, underline.right);
  // Looks the set up without making one; the smooth draws above have already put it in the cache.
  TSmoothSymbolSet* set = SmoothSymbolSet(FindSmoothSymbolSet(&marked.font));
  ASSERT_NE(set, nullptr);
  const TSmoothGlyph& f = SmoothGlyph(*set, u'F');
  EXPECT_GE(underline.left, kLine.left);
  // The F is the first glyph, so its cell spans Columns pixels from the line's left edge.
  EXPECT_LE(underline.right, kLine.left + f.Columns);
  EXPECT_GE(underline.bottom, InkBox(*plain.bitmap).bottom);  // below the letters
  // "&&File" and "&File" without accelerators draw the same "&File", not underlined.
  EXPECT_EQ(doubled.DifferenceBox(ignored).right, 0);
  // Without this, the check above would also pass if both sheets had dropped the mark and shown a
  // bare "File".
  EXPECT_GT(doubled.DifferenceBox(plain).right, 0);
}

TEST(SmoothTextSystemPath, DrawsInTwoColoursAndUnderlinesWithTheSystem) {
  TTextSheet sheet(200, 40), plain(200, 40);
  sheet.Draw(u"&File", 0, kLine);
  plain.Draw(u"File", 0, kLine);
  controls_test::WritePng(*sheet.bitmap, "system_accelerator.png");
  // The exact set is compared, so a single grey pixel from a smoothed edge fails it.
  EXPECT_EQ(sheet.Colours(), (std::set<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}));
  const TRect underline = sheet.DifferenceBox(plain);
  EXPECT_GT(underline.right, underline.left);
  // TextWidth measures in the canvas's font, so the sheet's font has to be assigned before the
  // comparison.
  plain.Canvas()->Font()->Assign(&plain.font);
  // An underline narrower than "Fi" cannot run under the whole word.
  EXPECT_LT(underline.right - underline.left, plain.Canvas()->TextWidth("Fi"));
}

TEST(SmoothTextGlyphs, TheXHeightChoosesTheFactorAndTheGlyphKeepsTheNormalRows) {
  struct {
    // The pairs sit on both sides of each limit, and the limits are inclusive: 50 still gets 16,
    // 51 drops to 8, 100 still gets 8 and 101 drops to 4.
    int xHeight, factor;
  } factors[] = {{1, 16}, {50, 16}, {51, 8}, {100, 8}, {101, 4}, {400, 4}};
  for (auto& f : factors) EXPECT_EQ(SmoothGlyphFactor(f.xHeight), f.factor) << f.xHeight;

  // A font whose "X" measures 50 pixels: its glyphs are 50 rows high.
  TTextSheet sheet(10, 10);
  // How many pixels a font height gives depends on the font's metrics, so heights from -30 down to
  // -59 are tried until one measures 50.
  for (int height = -30; height > -60; --height) {
    sheet.font.SetHeight(height);
    sheet.Canvas()->Font()->Assign(&sheet.font);
    if (sheet.Canvas()->TextHeight("X") != 50) continue;
    // Unlike FindSmoothSymbolSet, this call makes a set for the font when the cache has none, so
    // its result can be used straight away.
    TSmoothSymbolSet* set = SmoothSymbolSet(SmoothSymbolSetSlot(&sheet.font));
    const TSmoothGlyph& x = SmoothGlyph(*set, u'X');
    // The factor for 50 is 16, yet the finished glyph has 50 rows, not 800.
    EXPECT_EQ(x.Rows, 50);
    EXPECT_GT(x.Columns, 10);
    // One value for each pixel, row after row without padding; the italic test below indexes the
    // cells by this layout.
    EXPECT_EQ(x.Bits.size(), size_t(x.Rows) * size_t(x.Columns));
    // The first matching height is enough. Falling out of the loop means that none matched, which
    // is reported as a failure.
    return;
  }
  ADD_FAILURE() << "no font height gives an X of 50 pixels";
}

// An italic letter's ink reaches past its advance: its cell is as wide as
// the ink (A + B), and the ink at the cell's right edge is kept.
TEST(SmoothTextGlyphs, ACellHoldsInkThatReachesPastTheAdvance) {
  TTextSheet sheet(10, 10, -48);  // large enough for an overhang of pixels
  sheet.font.SetStyle(fsItalic);
  // GetCharABCWidthsW measures the font selected into the device context, so the font goes to the
  // canvas before its handle is used.
  sheet.Canvas()->Font()->Assign(&sheet.font);
  char16_t letter = 0;
  // Zero stands for "not found yet" and ends the loop once a letter is taken.
  for (char16_t c = u'a'; c <= u'z' && !letter; ++c) {
    ABC abc{};
    ASSERT_TRUE(GetCharABCWidthsW(sheet.Canvas()->Handle(), c, c, &abc));
    // The advance is A + B + C, so a negative C means that the ink ends past it. With A = 1, B =
    // 24 and C = -2 the advance is 23 and the ink reaches 25.
    if (abc.abcC < 0) letter = c;
  }
  ASSERT_NE(letter, 0) << "no italic letter overhangs its advance";
  TSmoothSymbolSet* set = SmoothSymbolSet(SmoothSymbolSetSlot(&sheet.font));
  const TSmoothGlyph& glyph = SmoothGlyph(*set, letter);
  EXPECT_GT(glyph.Columns, glyph.Advance) << char(letter);
  bool inkAtRight = false;
  // Looks just at the columns from the advance to the cell's edge, the part that would be lost if
  // cells were cut to the advance. 255 is blank paper and a lower value is ink.
  for (int row = 0; row < glyph.Rows; ++row)
    for (int col = glyph.Advance; col < glyph.Columns; ++col)
      inkAtRight = inkAtRight || glyph.Bits[size_t(row * glyph.Columns + col)] < 255;
  EXPECT_TRUE(inkAtRight) << char(letter);
}

TEST(SmoothTextCache, FontsAreMatchedBySizeNameAndStyleAndTheThousandAndFirstEvictsInTurn) {
  TFont a, b;
  a.SetHeight(-11);
  b.Assign(&a);
  b.SetColor(clRed);
  EXPECT_TRUE(SameSmoothFont(&a, &b));  // colour does not count
  b.SetStyle(fsBold);
  EXPECT_FALSE(SameSmoothFont(&a, &b));
  // The style goes back to plain so that the next comparison differs by size alone.
  b.SetStyle(0);
  // At 96 dots per inch 11 pixels are 8.25 points and 12 pixels are 9, so the two round to
  // different sizes.
  b.SetHeight(-12);  // 9 points against 8
  EXPECT_FALSE(SameSmoothFont(&a, &b));
  a.SetHeight(20);  // positive heights compare as heights
  b.SetHeight(20);
  EXPECT_TRUE(SameSmoothFont(&a, &b));

  // Sets left by earlier tests would shift the slot numbers expected below.
  FreeSmoothSymbolSets();
  std::vector<std::unique_ptr<TFont>> fonts;
  // Each height from 1 up is a different font to the cache. Two more fonts than slots are made, to
  // force two evictions; the font of height i sits at index i - 1.
  for (int i = 1; i <= kSmoothSetSlots + 2; ++i) {
    fonts.push_back(std::make_unique<TFont>());
    fonts.back()->SetHeight(i);
  }
  // An empty cache hands out its slots in order, so index 0 gets slot 1. A break in that order
  // would make the eviction checks below meaningless, hence the assertion.
  for (int i = 0; i < kSmoothSetSlots; ++i) ASSERT_EQ(SmoothSymbolSetSlot(fonts[size_t(i)].get()), i + 1);
  // With every slot taken, the new font replaces the one in slot 1, and the next new font the one
  // in slot 2. The turn moves on by one for each eviction.
  EXPECT_EQ(SmoothSymbolSetSlot(fonts[size_t(kSmoothSetSlots)].get()), 1);
  EXPECT_EQ(FindSmoothSymbolSet(fonts[0].get()), 0);
  EXPECT_EQ(SmoothSymbolSetSlot(fonts[size_t(kSmoothSetSlots) + 1].get()), 2);
  EXPECT_EQ(FindSmoothSymbolSet(fonts[1].get()), 0);
  // The third font is still in place: a request evicts one set, not several.
  EXPECT_EQ(FindSmoothSymbolSet(fonts[2].get()), 3);
  FreeSmoothSymbolSets();
  // Freeing empties the slots as well, so a slot number kept from before gives null.
  EXPECT_EQ(SmoothSymbolSet(1), nullptr);
}

TEST(SmoothTextCache, CoveragePastTheLimitEvictsInTurnThoughSlotsAreFree) {
  FreeSmoothSymbolSets();
  TFont fonts[4];
  for (int i = 0; i < 4; ++i) fonts[i].SetHeight(30 + i);
  // Puts one huge glyph into a slot's set. Its 1001 * 1000 = 1,001,000 values have to be more than
  // the cache's limit on coverage, or nothing below is evicted.
  auto fill = [](int slot) {
    TSmoothGlyph big;
    big.Rows = 1001;
    big.Columns = 1000;
    big.Bits.assign(size_t(big.Rows) * size_t(big.Columns), 255);
    SmoothSymbolSet(slot)->Store(u'W', std::move(big));
  };
  ASSERT_EQ(SmoothSymbolSetSlot(&fonts[0]), 1);
  fill(1);
  // Slot 2 and those after it are free, yet the request reuses slot 1, because the coverage limit
  // is checked as well as the slots.
  EXPECT_EQ(SmoothSymbolSetSlot(&fonts[1]), 1);  // the first eviction takes slot 1
  EXPECT_EQ(FindSmoothSymbolSet(&fonts[0]), 0);
  // The huge glyph went with the evicted set, so this font gets a free slot without an eviction.
  EXPECT_EQ(SmoothSymbolSetSlot(&fonts[2]), 2);  // under the limit again
  // Slot 1 now belongs to fonts[1], whose set takes the cache past the limit again.
  fill(1);
  // The turn goes by slot and not by size: slot 2 is evicted although the huge glyph lies in slot
  // 1, so fonts[1] keeps its place.
  EXPECT_EQ(SmoothSymbolSetSlot(&fonts[3]), 2);  // the slot after the last evicted one
  EXPECT_EQ(FindSmoothSymbolSet(&fonts[2]), 0);
  EXPECT_EQ(FindSmoothSymbolSet(&fonts[1]), 1);
  // Drops the huge glyph, which would make requests in later tests evict.
  FreeSmoothSymbolSets();
}

TEST(SmoothTextLayout, LinesBreakAtWordsAndCrLfAndAnEmptyLineIsNoWidth) {
  TTextSheet sheet(10, 10);
  TCanvas* c = sheet.Canvas();
  // The layout functions measure with the canvas's font, so it has to be set before the first
  // width is taken.
  c->Font()->Assign(&sheet.font);
  const int narrow = SmoothTextWidth(c, u"very", Rect(0, 0, 0, 0), 0);
  // A word wider than the limit stays whole on its own line, and the spaces around it stay with
  // the neighbouring lines. A CR LF pair is one break, so two in a row give an empty line between
  // them. An empty text still gives one line.
  struct {
    std::u16string text;
    int width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"a verylongword b", narrow, {u"a ", u"verylongword", u" b"}},
      {u"ab\r\n\r\ncd", 0, {u"ab", u"", u"cd"}},
      {u"one two", 1000, {u"one two"}},
      {u"", 50, {u""}},
  };
  for (auto& k : cases) {
    std::vector<std::u16string> got;
    for (const TSmoothLine& line : SmoothTextLines(c, k.text, k.width)) got.push_back(line.Text);
    EXPECT_EQ(got, k.lines) << WideToUtf8(k.text);
  }
  EXPECT_EQ(SmoothTextWidth(c, u"", Rect(0, 0, 100, 20), kTextWordWrap), 0);
  // The widest line counts, and the break characters add nothing to it.
  EXPECT_EQ(SmoothTextLinesWidth(c, u"ab\r\n\r\ncd"),
            std::max(SmoothTextWidth(c, u"ab", Rect(0, 0, 0, 0), 0), SmoothTextWidth(c, u"cd", Rect(0, 0, 0, 0), 0)));
  SIZE empty{};
  MeasureXPText(c, Rect(0, 0, 100, 20), u"", empty, kEllipsisNone, kTextSmooth, &sheet.font);
  EXPECT_EQ(empty.cx, 0);
  // An empty text has no width but keeps the height of one row, which is the rows of the "X"
  // glyph.
  EXPECT_EQ(empty.cy, SmoothGlyph(*SmoothSymbolSet(FindSmoothSymbolSet(&sheet.font)), u'X').Rows);
  // Vertical text measures turned.
  SIZE flat{}, turned{};
  MeasureXPText(c, Rect(0, 0, 100, 20), u"Wide", flat, kEllipsisNone, kTextSmooth, &sheet.font);
  MeasureXPText(c, Rect(0, 0, 100, 20), u"Wide", turned, kEllipsisNone, kTextSmooth | kTextVertical, &sheet.font);
  // The length of the run moves from cx to cy, and the row height from cy to cx.
  EXPECT_EQ(turned.cx, flat.cy);
  EXPECT_EQ(turned.cy, flat.cx);
}

TEST(SmoothTextLayout, EllipsesKeepThePathsTailOrCutTheEnd) {
  TTextSheet sheet(10, 10, -11);
  TCanvas* c = sheet.Canvas();
  c->Font()->Assign(&sheet.font);
  const TRect box = Rect(0, 0, 60, 20);
  const std::u16string path = SmoothEllipsis(c, u"C:\\dir\\file.txt", box, kEllipsisPath, 0);
  // "...\file.txt" has 12 characters. A shorter result would make size() - 12 wrap round and
  // substr throw, so the test stops first.
  ASSERT_GE(path.size(), 12u);
  EXPECT_EQ(path.substr(path.size() - 12), u"...\\file.txt") << WideToUtf8(path);
  const std::u16string end = SmoothEllipsis(c, u"abcdefghijklmnop", box, kEllipsisEnd, 0);
  EXPECT_EQ(end.substr(end.size() - 3), u"...");
  // The three dots count towards the 60 pixels.
  EXPECT_LE(SmoothTextWidth(c, end, box, 0), 60);
  // A text that already fits comes back without dots.
  EXPECT_EQ(SmoothEllipsis(c, u"short", box, kEllipsisEnd, 0), u"short");
  // The system path shortens the same path the same way.
  TTextSheet system(80, 20, -11);
  system.Draw(u"C:\\dir\\file.txt", 0, Rect(0, 0, 60, 20), kAlignLeft, kAlignTop, kEllipsisPath);
  // The sheet is 80 wide and the box 60, so an unshortened path would leave ink in the spare
  // columns. One pixel past the box is allowed.
  EXPECT_LE(InkBox(*system.bitmap).right, 61);
}

TEST(SmoothTextVertical, TopToBottomStartsAtTheTopAndBottomToTopAtTheBottom) {
  // Left alignment means the start of the text: the top of the box when it reads downwards, the
  // bottom when it reads upwards.
  struct {
    BYTE flags;
    bool atTop;
  } cases[] = {{kTextSmooth | kTextVertical | kTextTopToBottom, true}, {kTextSmooth | kTextVertical, false}};
  for (auto& k : cases) {
    TTextSheet sheet(40, 160);
    // The box is 150 rows high, far longer than the word, so the end the ink touches tells the
    // direction.
    const TRect r = Rect(5, 5, 35, 155);
    sheet.Draw(u"Vertical", k.flags, r, kAlignLeft);
    controls_test::WritePng(*sheet.bitmap, k.atTop ? "smooth_vertical_down.png" : "smooth_vertical_up.png");
    const TRect ink = InkBox(*sheet.bitmap);
    // Text that was not turned would be wider than it is high and fail here.
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    if (k.atTop) {
      // The start may lie up to 3 pixels inside the box, which leaves room for the first letter's
      // blank edge.
      EXPECT_LE(ink.top, r.top + 3);
    } else {
      EXPECT_GE(ink.bottom, r.bottom - 3);
    }
  }
}
}  // namespace smooth_text_tests

namespace smooth_text_tests {
TEST(SmoothTextVertical, TheSystemPathTurnsTheTextToo) {
  struct {
    BYTE flags;
    // The same two directions as in the smooth test, without kTextSmooth, so both paths have to
    // agree on where the text starts.
    bool atTop;
  } cases[] = {{kTextVertical | kTextTopToBottom, true}, {kTextVertical, false}};
  for (auto& k : cases) {
    TTextSheet sheet(40, 160);
    const TRect r = Rect(5, 5, 35, 155);
    sheet.Draw(u"Vertical", k.flags, r, kAlignLeft);
    controls_test::WritePng(*sheet.bitmap, k.atTop ? "system_vertical_down.png" : "system_vertical_up.png");
    const TRect ink = InkBox(*sheet.bitmap);
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    if (k.atTop) {
      EXPECT_LE(ink.top, r.top + 3);
    } else {
      EXPECT_GE(ink.bottom, r.bottom - 3);
    }
  }
}

// Rows of texts in both paths, for a person to look at; each row must show ink
// inside its own rectangle only.
TEST(SmoothTextSheet, EachCaseDrawsInsideItsRectangle) {
  // The order matters: the disabled check at the end takes the third row by its index.
  struct {
    const char16_t* text;
    BYTE flags;
    int hAlign, ellipsis;
  } rows[] = {
      {u"&File (smooth)", kTextSmooth, kAlignLeft, kEllipsisNone},
      {u"&File (system)", 0, kAlignLeft, kEllipsisNone},
      {u"&Disabled smooth", kTextSmooth | kTextDisabled, kAlignLeft, kEllipsisNone},
      {u"&Disabled system", kTextDisabled, kAlignLeft, kEllipsisNone},
      {u"Focused", kTextSmooth | kTextFocusRect, kAlignCenter, kEllipsisNone},
      {u"Right", kTextSmooth, kAlignRight, kEllipsisNone},
      {u"C:\\dir\\file.txt", kTextSmooth, kAlignLeft, kEllipsisPath},
      {u"C:\\dir\\file.txt", 0, kAlignLeft, kEllipsisPath},
      {u"Words that wrap onto lines", kTextSmooth | kTextWordWrap, kAlignLeft, kEllipsisNone},
  };
  const int rowHeight = 36, width = 150;
  // Nine rows of 36 pixels and 10 for the margins give a height of 334.
  TTextSheet sheet(width + 20, int(std::size(rows)) * rowHeight + 10, -13);
  // A gradient under the smooth rows shows the blending over a background.
  TCanvas* c = sheet.Canvas();
  GradientFillRect(c, Rect(0, 0, width + 20, sheet.bitmap->Height()), TColor(RGB(255, 255, 255)), true,
                   TColor(RGB(190, 210, 240)));
  std::vector<TRect> boxes;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const int top = 5 + int(i) * rowHeight;
    // The path rows get a box of 60 columns, 10 to 70, so that they have to be shortened; the
    // others run from 10 to 150. Testing ellipsis as a condition needs kEllipsisNone to be zero.
    TRect r = Rect(10, top + 4, rows[i].ellipsis ? 70 : 10 + width - 10, top + rowHeight - 4);
    boxes.push_back(r);
    sheet.Draw(rows[i].text, rows[i].flags, r, rows[i].hAlign, kAlignMiddle, rows[i].ellipsis);
  }
  controls_test::WritePng(*sheet.bitmap, "smooth_text_sheet.png");
  // The same gradient without text. A pixel that differs from it was drawn by a text, so both
  // gradient calls must keep the same size and colours.
  std::unique_ptr<TBitmap> background(NewBitmap(sheet.bitmap->Width(), sheet.bitmap->Height()));
  GradientFillRect(background->Canvas(), Rect(0, 0, width + 20, sheet.bitmap->Height()), TColor(RGB(255, 255, 255)),
                   true, TColor(RGB(190, 210, 240)));
  for (size_t i = 0; i < boxes.size(); ++i) {
    const TRect& r = boxes[i];
    int inside = 0, outside = 0;
    const int top = 5 + int(i) * rowHeight;
    // The whole band of the row is scanned across the full width, so ink that spills above, below
    // or beside the box is counted as outside.
    for (int y = top; y < top + rowHeight; ++y)
      for (int x = 0; x < sheet.bitmap->Width(); ++x) {
        if (PixelAt(*sheet.bitmap, x, y) == PixelAt(*background, x, y)) continue;
        // One pixel of slack at the left and top, two at the right and bottom. For the first row,
        // whose box is 10, 9, 150, 37, columns 9 to 151 and rows 8 to 38 count as inside.
        const bool in = x >= r.left - 1 && x < r.right + 2 && y >= r.top - 1 && y < r.bottom + 2;
        ++(in ? inside : outside);
      }
    EXPECT_GT(inside, 20) << WideToUtf8(rows[i].text);
    EXPECT_EQ(outside, 0) << WideToUtf8(rows[i].text);
  }
  // The disabled look: highlight under shadow.
  std::set<COLORREF> disabled;
  // Row 2 is the smooth disabled text. Blended edges give in-between colours, so finding the two
  // exact system colours needs pixels that are fully covered.
  for (int y = boxes[2].top; y < boxes[2].bottom; ++y)
    for (int x = boxes[2].left; x < boxes[2].right; ++x) disabled.insert(PixelAt(*sheet.bitmap, x, y));
  EXPECT_TRUE(disabled.count(ColorToRGB(clBtnShadow)));
  EXPECT_TRUE(disabled.count(ColorToRGB(clBtnHighlight)));
}
}  // namespace smooth_text_tests
