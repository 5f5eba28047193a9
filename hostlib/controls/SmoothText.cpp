/*
 * Draws and measures text in two ways, chosen by kTextSmooth in DrawXPText and MeasureXPText. The
 * smooth way draws each glyph enlarged, averages it down to coverage bytes and caches these in one
 * symbol set per font. RenderSmoothText lays the cached glyphs into a coverage buffer, copies what
 * is on the DC into a background buffer, blends the ink in and copies the block back. The other
 * way leaves the work to DrawTextW, under a world transform when the text is vertical. Sets,
 * buffers and work bitmap are shared through State() and made on demand until ShutdownSmoothText
 * frees them.
 */
#include "SmoothText.h"
#include <algorithm>
#include <cwctype>
#include "RT_Hooks.h"
#include "WinPaint.h"
#include "XPGraphics.h"

namespace {
struct TSmoothTextState {
  // Slot i holds a set when it is in use; index 0 is not a slot.
  // Shared, so that a set evicted while a text is composed from it lives on
  // until that text is drawn.
  std::array<std::shared_ptr<TSmoothSymbolSet>, kSmoothSetSlots + 1> sets;
  int evictedSlot = 0;  // 0 before the first eviction
  // Replaced and freed together, so both have the same size; EnsureTextBuffers relies on this and
  // checks coverage alone.
  std::unique_ptr<TFastBMP> coverage, background;
  std::unique_ptr<TBitmap> bitmap;  // glyph drawing and solid fills
};
TSmoothTextState& State() {
  static TSmoothTextState s;
  return s;
}

// Glyph building and FillSolid both resize and paint this one bitmap, so its contents can't be
// relied on from one use to the next. Its 24 bits match the three bytes per pixel of TFastBMP.
TBitmap& WorkBitmap() {
  auto& s = State();
  if (!s.bitmap) {
    s.bitmap = std::make_unique<TBitmap>();
    s.bitmap->SetPixelFormat(TPixelFormat::pf24bit);
  }
  return *s.bitmap;
}

// The work buffers grow to the largest block drawn so far and never shrink.
void EnsureTextBuffers(int width, int height) {
  // A bitmap section can't be made with a zero side, so empty text still gets a 1 x 1 buffer.
  auto& s = State();
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (s.coverage && s.coverage->Width() >= width && s.coverage->Height() >= height) return;
  // Each side keeps its larger value: buffers of 100 x 20 asked for 50 x 40 become 100 x 40.
  // References to the old buffers end here, so callers take theirs after this call.
  if (s.coverage) {
    width = std::max(width, s.coverage->Width());
    height = std::max(height, s.coverage->Height());
  }
  s.coverage = std::make_unique<TFastBMP>(width, height);
  s.background = std::make_unique<TFastBMP>(width, height);
}

// Selects a font for the length of a scope. It must end before the font is freed, because GDI does
// not delete a font that is still selected in a DC.
struct TSelectedFont {
  HDC dc;
  HGDIOBJ old;
  TSelectedFont(HDC d, TFont* font) : dc(d), old(SelectObject(d, font->Handle())) {}
  ~TSelectedFont() { SelectObject(dc, old); }
};

SIZE ExtentOf(HDC dc, const char16_t* text, int count) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text, count, &size);
  return size;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// Blanks at a line's end count neither for wrapping nor for aligning the line.
std::u16string TrimTrailingBlanks(std::u16string s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  return s;
}
// ASCII letters and digits, "_", and the letters from Latin-1 up (the
// multiplication and division signs excepted).
bool IsWordCharacter(char16_t c) {
  if (c < 0x80) return c == u'_' || std::iswalnum(wint_t(c));
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// The returned pointer keeps the set alive if its slot is evicted later. The reference from
// SetOfCanvas has no such hold and is good until that set leaves its slot.
std::shared_ptr<TSmoothSymbolSet> SetOf(TFont* font) { return State().sets[size_t(SmoothSymbolSetSlot(font))]; }
TSmoothSymbolSet& SetOfCanvas(TCanvas* canvas) { return *SmoothSymbolSet(SmoothSymbolSetSlot(canvas->Font())); }

// Each glyph but the last counts its advance; the last counts its full columns, so that ink
// reaching past the advance is not cut off. Two glyphs with advance 7 and a last one of 9 columns
// give 7 + 7 + 9 = 23.
int LineWidth(TSmoothSymbolSet& set, const std::u16string& line) {
  // An empty line has no last character to take the columns of.
  if (line.empty()) return 0;
  int width = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) width += SmoothGlyph(set, line[i]).Advance;
  return width + SmoothGlyph(set, line.back()).Columns;
}

bool IsVertical(BYTE flags) { return flags & kTextVertical; }
// The room along the text's direction, which for vertical text is the rectangle's height.
int AvailableExtent(const TRect& r, BYTE flags) {
  return IsVertical(flags) ? r.bottom - r.top : r.right - r.left;
}

// Without word wrap the whole text is one line, and a CR LF in it does not split it.
std::vector<TSmoothLine> LinesOf(TCanvas* canvas, const std::u16string& text, const TRect& rect, BYTE flags) {
  if (flags & kTextWordWrap) return SmoothTextLines(canvas, text, AvailableExtent(rect, flags));
  return {TSmoothLine{text, 0, false}};
}

TRect Inflated(TRect r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The block is cut to the rectangle and then grown by one pixel. That still lies inside the
// callers' clip, which is the rectangle grown by one.
void DrawFocusFrame(HDC dc, const TRect& block, const TRect& rect) {
  TRect focus{std::max(block.left, rect.left), std::max(block.top, rect.top), std::min(block.right, rect.right),
              std::min(block.bottom, rect.bottom)};
  focus = Inflated(focus, 1);
  COLORREF oldText = SetTextColor(dc, ColorToRGB(clWindowFrame));
  COLORREF oldBk = SetBkColor(dc, ColorToRGB(clBtnFace));
  DrawFocusRect(dc, &focus);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
}

// Alignments of vertical text in the rectangle, turned with the text.
void TurnAlignments(BYTE flags, int& vAlign, int& hAlign) {
  // The values index the tables below, so they are held to 0..2 first.
  const int oldV = std::min(std::max(vAlign, 0), 2), oldH = std::min(std::max(hAlign, 0), 2);
  // Indexed by the old value: left/top 0, right 1, centre 2 (middle 1 for vertical).
  static constexpr int kClockwiseV[] = {kAlignTop, kAlignBottom, kAlignMiddle};
  static constexpr int kClockwiseH[] = {kAlignRight, kAlignCenter, kAlignLeft};
  static constexpr int kAntiClockwiseV[] = {kAlignBottom, kAlignTop, kAlignMiddle};
  static constexpr int kAntiClockwiseH[] = {kAlignLeft, kAlignCenter, kAlignRight};
  const bool clockwise = flags & kTextTopToBottom;
  // The axes change places: the old horizontal value picks the new vertical one and the reverse.
  // Left and top text turned clockwise starts at the top right, and turned the other way at the
  // bottom left.
  vAlign = (clockwise ? kClockwiseV : kAntiClockwiseV)[oldH];
  hAlign = (clockwise ? kClockwiseH : kAntiClockwiseH)[oldV];
}

// Text coordinates (u along the text, v across its lines) of a block W x H
// to the device pixel of the turned block.
POINT TurnedPixel(BYTE flags, int u, int v, int textWidth, int textHeight) {
  // For a text block of 100 x 20, text pixel (0, 0) lands on (19, 0) when it runs top to bottom
  // and on (0, 99) otherwise.
  if (flags & kTextTopToBottom) return {textHeight - 1 - v, u};
  return {v, textWidth - 1 - u};
}
}  // namespace

// ---- TFastBMP.
TFastBMP::TFastBMP(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so that row 0 is the top line.
  info.bmiHeader = {40, width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(0);
  dib_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  if (!dib_ || !bits) throw EOutOfResources("Out of system resources");
  bits_ = static_cast<uint8_t*>(bits);
  oldBitmap_ = SelectObject(dc_, dib_);
  rows_.resize(size_t(height));
  // Rows are found by the stride, not by width * 3, because a bitmap section pads each row to four
  // bytes: 5 pixels take 15 bytes and occupy 16.
  for (int y = 0; y < height; ++y) rows_[size_t(y)] = bits_ + size_t(y) * size_t(RowStride());
}

TFastBMP::~TFastBMP() {
  // A bitmap can't be deleted while it is selected in a DC, so the old one goes back first.
  SelectObject(dc_, oldBitmap_);
  DeleteDC(dc_);
  DeleteObject(dib_);
}

// The colour is painted on the shared work bitmap, grown if needed, and copied over from there.
// Note that height comes before width in the arguments.
void TFastBMP::FillSolid(int x, int y, TColor color, int height, int width) {
  if (width <= 0 || height <= 0) return;
  TBitmap& b = WorkBitmap();
  if (b.Width() < width || b.Height() < height) b.SetSize(std::max(b.Width(), width), std::max(b.Height(), height));
  TCanvas* c = b.Canvas();
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(color);
  c->FillRect(Rect(0, 0, width, height));
  BitBlt(dc_, x, y, width, height, c->Handle(), 0, 0, SRCCOPY);
}

// Each target pixel is the mean of a factor x factor square, taken per channel and rounded down.
// With factor 4, a square of 12 white and 4 black pixels gives 12 * 255 / 16 = 191. The source
// must hold columns * factor by rows * factor pixels.
void TFastBMP::DownsampleTo(TFastBMP& target, int columns, int factor, int rows) const {
  const int area = factor * factor;
  for (int y = 0; y < rows; ++y) {
    uint8_t* out = target.Row(y);
    for (int x = 0; x < columns; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < factor; ++dy) {
        const uint8_t* in = Row(y * factor + dy) + size_t(x * factor) * 3;
        for (int dx = 0; dx < factor; ++dx, in += 3)
          for (int ch = 0; ch < 3; ++ch) sum[ch] += in[ch];
      }
      for (int ch = 0; ch < 3; ++ch) out[x * 3 + ch] = uint8_t(sum[ch] / area);
    }
  }
}

// ---- Symbol sets and the cache.
TSmoothSymbolSet::TSmoothSymbolSet(TFont* font) : font_(std::make_unique<TFont>()) {
  font_->SetName(font->Name());
  // The set keeps a font of its own, so later changes to the caller's font don't reach it. Height
  // or size is chosen by the same test as in SameSmoothFont, so that a later lookup with an equal
  // font finds this set.
  if (font->Height() > 0) font_->SetHeight(font->Height());
  else font_->SetSize(font->Size());
  font_->SetColor(font->Color());
  font_->SetPitch(font->Pitch());
  font_->SetStyle(font->Style());
}

const TSmoothGlyph& TSmoothSymbolSet::Entry(char16_t code) const {
  static const TSmoothGlyph kEmpty;
  const auto& page = pages_[code / kPageSize];
  // Reading a code whose page was not made yet gives the shared empty glyph and allocates nothing;
  // pages are made in Store.
  return page ? (*page)[code % kPageSize] : kEmpty;
}

void TSmoothSymbolSet::Store(char16_t code, TSmoothGlyph glyph) {
  auto& page = pages_[code / kPageSize];
  if (!page) page = std::make_unique<TPage>();
  TSmoothGlyph& entry = (*page)[code % kPageSize];
  // The replaced glyph's bytes come off the count first. TotalCoverage adds these counts up to
  // decide on eviction, so they must match what is stored.
  if (!entry.Empty()) coverage_ -= size_t(entry.Rows) * size_t(entry.Columns);
  entry = std::move(glyph);
  coverage_ += size_t(entry.Rows) * size_t(entry.Columns);
}

// Colour is left out on purpose: glyphs hold coverage, and the ink colour comes in when
// RenderSmoothText blends. One set thus serves a font in all its colours.
bool SameSmoothFont(TFont* a, TFont* b) {
  const bool sizeMatches = a->Height() > 0 ? a->Height() == b->Height() : a->Size() == b->Size();
  // Every font here is at the screen's 96 pixels per inch.
  return sizeMatches && a->Name() == b->Name() && a->Pitch() == b->Pitch() && a->Style() == b->Style();
}

int FindSmoothSymbolSet(TFont* font) {
  auto& s = State();
  // The search stops at the first empty slot, so used slots must follow each other from 1 without
  // a gap. AddSmoothSymbolSet keeps this by filling the first free slot or the one just evicted.
  for (int slot = 1; slot <= kSmoothSetSlots && s.sets[size_t(slot)]; ++slot)
    if (SameSmoothFont(s.sets[size_t(slot)]->Font(), font)) return slot;
  return 0;
}

namespace {
size_t TotalCoverage() {
  size_t total = 0;
  for (const auto& set : State().sets)
    if (set) total += set->CoverageBytes();
  return total;
}

// The next used slot after the last evicted one, wrapping after 1000; it is freed.
int EvictSmoothSymbolSet() {
  auto& s = State();
  for (int tries = 0; tries < kSmoothSetSlots; ++tries) {
    // Steps round the slots 1 to kSmoothSetSlots: both 0 and kSmoothSetSlots lead to 1.
    s.evictedSlot = s.evictedSlot % kSmoothSetSlots + 1;
    if (s.sets[size_t(s.evictedSlot)]) {
      s.sets[size_t(s.evictedSlot)].reset();
      return s.evictedSlot;
    }
  }
  // Reached when no slot is in use, so slot 1 is free to take.
  return 1;
}
}  // namespace

int AddSmoothSymbolSet(TFont* font) {
  auto& s = State();
  // The limit is looked at when a set is added, and one add evicts at most one set. Glyphs built
  // in between can therefore take the total past the limit.
  const bool overLimit = TotalCoverage() > kSmoothCoverageLimit;
  int slot = 1;
  for (;;) {
    // Eviction goes round the sets in turn. With slots 1 to 3 in use and the total over the limit
    // at each add, the new sets replace slot 1, then 2, then 3, then 1 again. Under the limit,
    // eviction waits until every slot is taken.
    if (slot > kSmoothSetSlots || (overLimit && (s.evictedSlot == 0 || slot == s.evictedSlot + 1))) {
      slot = EvictSmoothSymbolSet();
      break;
    }
    if (!s.sets[size_t(slot)]) break;
    ++slot;
  }
  s.sets[size_t(slot)] = std::make_shared<TSmoothSymbolSet>(font);
  return slot;
}

// Adds a set when none matches, so the answer is a used slot and not 0. That add may evict another
// font's set.
int SmoothSymbolSetSlot(TFont* font) {
  int slot = FindSmoothSymbolSet(font);
  return slot ? slot : AddSmoothSymbolSet(font);
}

TSmoothSymbolSet* SmoothSymbolSet(int slot) {
  if (slot < 1 || slot > kSmoothSetSlots) return nullptr;
  return State().sets[size_t(slot)].get();
}

// ---- Glyphs.
int SmoothGlyphFactor(int xHeight) { return xHeight < 51 ? 16 : xHeight < 101 ? 8 : 4; }

// Draws one character black on white at factor times its size, averages it down and stores the
// result. In the stored bytes 255 means no ink and 0 full ink.
void BuildSmoothGlyph(TSmoothSymbolSet& set, char16_t code) {
  TBitmap& bitmap = WorkBitmap();
  TCanvas* canvas = bitmap.Canvas();
  int h0 = 0, extent = 0, inkWidth = 0, space = 0;
  {
    HDC dc = canvas->Handle();
    TSelectedFont normal(dc, set.Font());
    // The extent's height belongs to the font and not to the letter, so all glyphs of a set have
    // the same number of rows.
    h0 = ExtentOf(dc, u"X", 1).cy;
  }
  // Small text gets more samples and large text a smaller bitmap: height 13 is drawn 16 times
  // enlarged, 60 is drawn 8 times and 120 is drawn 4 times.
  const int factor = SmoothGlyphFactor(h0);
  TFont large;
  large.Assign(set.Font());
  large.SetColor(clBlack);
  // Scales whichever of size and height describes the font, since a font set by a positive height
  // has no positive size.
  if (large.Size() > 0) large.SetSize(large.Size() * factor);
  else large.SetHeight(large.Height() * factor);
  {
    HDC dc = canvas->Handle();
    TSelectedFont selected(dc, &large);
    extent = ExtentOf(dc, &code, 1).cx;
    space = ExtentOf(dc, u" ", 1).cx;
    // The cell holds the ink where it reaches past the advance (italics):
    // A + B where the font has ABC widths, else the font's overhang.
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ABC abc{};
    if ((metrics.tmPitchAndFamily & TMPF_TRUETYPE) && GetCharABCWidthsW(dc, code, code, &abc))
      inkWidth = abc.abcA + int(abc.abcB);
    else inkWidth = extent + metrics.tmOverhang;
  }
  TSmoothGlyph glyph;
  glyph.Rows = h0;
  // Adding 0.99 before cutting off the fraction rounds up, as the smallest step is 1/16. With
  // factor 16, an extent of 100 and ink of 120, the advance is int(6.25 + 0.99) = 7 and the
  // columns are int(7.5 + 0.99) = 8.
  glyph.Columns = std::max(0, int(std::max(extent, inkWidth) / double(factor) + 0.99));
  glyph.Advance = int(extent / double(factor) + 0.99);
  // A glyph without area skips the drawing and is stored with no bits.
  if (glyph.Columns > 0 && h0 > 0) {
    const int bw = factor * glyph.Columns, bh = factor * h0;
    bitmap.SetSize(bw, bh);
    HDC dc = canvas->Handle();
    TSelectedFont selected(dc, &large);
    RECT all{0, 0, bw, bh};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // Transparent, so that the character's background does not wipe out the underline drawn before
    // it.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, RGB(0, 0, 0));
    // The underline runs to the cell's end.
    if (large.Style() & fsUnderline) TextOutW(dc, bw - space / 2, 0, u" ", 1);
    TextOutW(dc, 0, 0, &code, 1);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    TFastBMP big(bw, bh), small(glyph.Columns, h0);
    // The copy gives direct access to the pixel rows, which the averaging needs.
    BitBlt(big.DC(), 0, 0, bw, bh, dc, 0, 0, SRCCOPY);
    big.DownsampleTo(small, glyph.Columns, factor, h0);
    // One byte per pixel is kept. Averaging the three channels removes any colour fringes that
    // GDI's own font smoothing left.
    glyph.Bits.resize(size_t(glyph.Columns) * size_t(h0));
    for (int y = 0; y < h0; ++y) {
      const uint8_t* p = small.Row(y);
      for (int x = 0; x < glyph.Columns; ++x, p += 3)
        glyph.Bits[size_t(y) * size_t(glyph.Columns) + size_t(x)] = uint8_t((p[0] + p[1] + p[2]) / 3);
    }
  }
  set.Store(code, std::move(glyph));
}

// Builds the glyph on first use. The reference points into the set, so the caller must keep the
// set alive while using it.
const TSmoothGlyph& SmoothGlyph(TSmoothSymbolSet& set, char16_t code) {
  if (set.Entry(code).Empty()) BuildSmoothGlyph(set, code);
  return set.Entry(code);
}

// ---- Measuring.
std::vector<TSmoothLine> SmoothTextLines(TCanvas* canvas, const std::u16string& text, int width) {
  std::vector<TSmoothLine> lines;
  TSmoothSymbolSet& set = SetOfCanvas(canvas);
  size_t at = 0;
  do {
    TSmoothLine line;
    line.Start = at;
    // One search per line is enough, because the line ends at the first CR LF at the latest.
    const size_t crlf = text.find(u"\r\n", at);
    if (width <= 0) {
      const size_t end = crlf == std::u16string::npos ? text.size() : crlf;
      line.Text = text.substr(at, end - at);
      line.EndedByCrLf = crlf != std::u16string::npos;
      at = line.EndedByCrLf ? crlf + 2 : end;
    } else {
      while (at < text.size()) {
        if (at == crlf) {
          line.EndedByCrLf = true;
          at += 2;
          break;
        }
        // A token is a run of word characters or any other single character, so a line may break
        // before or after punctuation and blanks.
        size_t end = at + 1;
        if (IsWordCharacter(text[at]))
          while (end < text.size() && IsWordCharacter(text[end])) ++end;
        const std::u16string token = text.substr(at, end - at);
        // With width 50, "one" measuring 24 and "one two" 55, the lines are "one " and "two": the
        // blank is trimmed for the test and stays on the first line. An empty line takes its token
        // whatever the width, so every pass moves on.
        if (LineWidth(set, TrimTrailingBlanks(line.Text + token)) > width && !line.Text.empty()) break;
        line.Text += token;
        at = end;
        // A first token wider than the line stands alone.
        if (LineWidth(set, TrimTrailingBlanks(line.Text)) > width) break;
      }
    }
    lines.push_back(std::move(line));
  } while (at < text.size());
  return lines;
}

int SmoothTextWidth(TCanvas* canvas, const std::u16string& text, const TRect& rect, BYTE flags) {
  TSmoothSymbolSet& set = SetOfCanvas(canvas);
  int widest = 0;
  for (const TSmoothLine& line : LinesOf(canvas, text, rect, flags)) widest = std::max(widest, LineWidth(set, line.Text));
  return widest;
}

int SmoothTextHeight(TCanvas* canvas, const std::u16string& text, const TRect& rect, BYTE flags) {
  TSmoothSymbolSet& set = SetOfCanvas(canvas);
  // Empty text is measured as "X", so that it still has the height of a line.
  const std::u16string measured = text.empty() ? u"X" : text;
  int64_t rows = 0;
  for (char16_t c : measured) rows += SmoothGlyph(set, c).Rows;
  const int64_t average = Round(double(rows) / double(measured.size()));
  const size_t lines = flags & kTextWordWrap ? LinesOf(canvas, text, rect, flags).size() : 1;
  return int(average * int64_t(lines));
}

int SmoothTextLinesWidth(TCanvas* canvas, const std::u16string& text) {
  // The empty rectangle gives a width of 0, for which SmoothTextLines splits at CR LF alone.
  return SmoothTextWidth(canvas, text, Rect(0, 0, 0, 0), kTextWordWrap);
}

std::u16string SmoothEllipsis(TCanvas* canvas, const std::u16string& text, const TRect& rect, int ellipsis,
                              BYTE flags) {
  const int available = AvailableExtent(rect, flags);
  auto fits = [&](const std::u16string& s) { return SmoothTextWidth(canvas, s, rect, flags) <= available; };
  if (ellipsis == kEllipsisNone || fits(text)) return text;
  const size_t slash = text.rfind(u'\\');
  std::u16string candidate;
  if (ellipsis == kEllipsisPath && slash != std::u16string::npos) {
    const std::u16string tail = text.substr(slash);
    // Takes characters away before the last backslash and keeps the tail: "C:\docs\a.txt" is tried
    // as "C:\docs...\a.txt", then "C:\doc...\a.txt", and so on. The last try, "...\a.txt", is
    // returned even if it is too wide.
    for (size_t n = slash + 1; n-- > 0;) {
      candidate = text.substr(0, n) + u"..." + tail;
      if (fits(candidate)) break;
    }
    return candidate;
  }
  // Also serves a path without a backslash. At least the first character stays, and that shortest
  // form is returned whether or not it fits.
  for (size_t n = text.size(); n >= 1; --n) {
    candidate = text.substr(0, n) + u"...";
    if (fits(candidate)) break;
  }
  return candidate;
}

// ---- Drawing.
void RenderSmoothText(TCanvas* canvas, const TRect& rect, const std::u16string& source, int ellipsis, BYTE flags,
                      int vAlign, int hAlign, TColor color, TFont* font) {
  HDC dc = canvas->Handle();
  HRGN savedClip = 0;
  // The clip is one pixel larger than the rectangle to leave room for the focus frame.
  SaveAndClipRegion(dc, Inflated(rect, 1), savedClip, false);
  // The measuring functions find their symbol set through the canvas font, so it must be set
  // before them. The canvas keeps this font afterwards.
  canvas->Font()->Assign(font);
  EnsureTextBuffers(1, 1);

  std::u16string text = source;
  int accelerator = 0;  // 1-based
  if (!(flags & kTextNoPrefix)) accelerator = RemoveAmpersandsW(text);
  // Lines are aligned within the block before it is turned, so they need the value from before
  // TurnAlignments; the turned values place the block in the rectangle.
  const int lineAlign = hAlign;
  if (IsVertical(flags)) TurnAlignments(flags, vAlign, hAlign);

  // Shortening comes before measuring, because the block's size must be that of the text drawn.
  text = SmoothEllipsis(canvas, text, rect, ellipsis, flags);
  const int width = SmoothTextWidth(canvas, text, rect, flags);
  const int height = SmoothTextHeight(canvas, text, rect, flags);
  EnsureTextBuffers(width, height);
  auto& s = State();
  TFastBMP& coverage = *s.coverage;
  TFastBMP& background = *s.background;

  // Compose the coverage of the whole block, in the text's own orientation.
  for (int y = 0; y < height; ++y) std::fill_n(coverage.Row(y), size_t(width) * 3, uint8_t(255));
  // Held by pointer because looking up the underlined set below may add one and evict this one.
  const std::shared_ptr<TSmoothSymbolSet> plain = SetOf(canvas->Font());
  std::shared_ptr<TSmoothSymbolSet> underlined;
  // An accelerator position past the end of the shortened text gets no underline.
  if (accelerator > 0 && size_t(accelerator) <= text.size()) {
    TFont marked;
    marked.Assign(canvas->Font());
    marked.SetStyle(marked.Style() | fsUnderline);
    underlined = SetOf(&marked);
  }
  TSmoothSymbolSet& set = *plain;
  const int lineHeight = SmoothGlyph(set, u'X').Rows;
  int top = 0;
  for (const TSmoothLine& line : LinesOf(canvas, text, rect, flags)) {
    const int lineWidth = LineWidth(set, TrimTrailingBlanks(line.Text));
    int pen = lineAlign == kAlignRight ? width - lineWidth : lineAlign == kAlignCenter ? (width - lineWidth) / 2 : 0;
    for (size_t i = 0; i < line.Text.size(); ++i) {
      // Turns the index in the line into a 1-based position in the whole text: a line starting at
      // 4 has its third character at 4 + 2 + 1 = 7.
      const bool marked = underlined && line.Start + i + 1 == size_t(accelerator);
      const TSmoothGlyph& g = SmoothGlyph(marked ? *underlined : set, line.Text[i]);
      for (int gy = 0; gy < g.Rows && top + gy < height; ++gy) {
        uint8_t* row = coverage.Row(top + gy);
        for (int gx = 0; gx < g.Columns; ++gx) {
          const int x = pen + gx;
          const uint8_t k = g.Bits[size_t(gy) * size_t(g.Columns) + size_t(gx)];
          // Pixels without ink are skipped and not written, so a glyph's empty edge does not erase
          // ink that the previous glyph left past its advance.
          if (k == 255 || x < 0 || x >= width) continue;
          std::fill_n(row + size_t(x) * 3, 3, k);
        }
      }
      pen += g.Advance;
    }
    top += lineHeight;
  }

  // Where the block lies in the rectangle (turned sizes for vertical text).
  const bool vertical = IsVertical(flags);
  const int w = vertical ? height : width, h = vertical ? width : height;
  const int x0 = hAlign == kAlignRight    ? rect.right - w
                 : hAlign == kAlignCenter ? (rect.left + rect.right - w) / 2
                                          : rect.left;
  const int y0 = vAlign == kAlignMiddle   ? (rect.top + rect.bottom - h) / 2
                 : vAlign == kAlignBottom ? rect.bottom - h
                                          : rect.top;
  if (width > 0 && height > 0) {
    std::unique_ptr<TFastBMP> turned;
    if (vertical) {
      turned = std::make_unique<TFastBMP>(w, h);
      // For vertical text the DC's pixels are turned into the text's orientation, blended there,
      // and turned back through the same TurnedPixel mapping.
      BitBlt(turned->DC(), 0, 0, w, h, dc, x0, y0, SRCCOPY);
      for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
          POINT p = TurnedPixel(flags, u, v, width, height);
          std::copy_n(turned->Row(p.y) + size_t(p.x) * 3, 3, background.Row(v) + size_t(u) * 3);
        }
    } else {
      BitBlt(background.DC(), 0, 0, w, h, dc, x0, y0, SRCCOPY);
    }
    const COLORREF ink = ColorToRGB(color);
    // Blue first, as the bytes lie in a 24-bit bitmap.
    const int ch[3] = {GetBValue(ink), GetGValue(ink), GetRValue(ink)};
    for (int y = 0; y < height; ++y) {
      uint8_t* bg = background.Row(y);
      const uint8_t* cov = coverage.Row(y);
      for (int x = 0; x < width; ++x, bg += 3, cov += 3) {
        const int k = cov[0];
        if (k == 255) continue;
        // The shift divides by 256 and not 255, so full ink is copied directly: 255 would
        // otherwise come out as 255 * 255 >> 8 = 254. At k = 128, black ink on 200 gives 200 * 128
        // >> 8 = 100.
        for (int c = 0; c < 3; ++c) bg[c] = k == 0 ? uint8_t(ch[c]) : uint8_t((bg[c] * k + ch[c] * (255 - k)) >> 8);
      }
    }
    if (vertical) {
      for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
          POINT p = TurnedPixel(flags, u, v, width, height);
          std::copy_n(background.Row(v) + size_t(u) * 3, 3, turned->Row(p.y) + size_t(p.x) * 3);
        }
      BitBlt(dc, x0, y0, w, h, turned->DC(), 0, 0, SRCCOPY);
    } else {
      BitBlt(dc, x0, y0, w, h, background.DC(), 0, 0, SRCCOPY);
    }
  }
  if (flags & kTextFocusRect) DrawFocusFrame(dc, Rect(x0, y0, x0 + w, y0 + h), rect);
  RestoreClipRegion(dc, savedClip);
}

void DrawSmoothText(TCanvas* canvas, const TRect& rect, const std::u16string& text, int ellipsis, BYTE flags,
                    int vAlign, int hAlign, TColor color, TFont* font) {
  if (flags & kTextDisabled) {
    // The highlight copy, one pixel down and right, goes first so that the shadow copy lies on top
    // and the text looks engraved.
    const TRect moved{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    RenderSmoothText(canvas, moved, text, ellipsis, flags, vAlign, hAlign, clBtnHighlight, font);
    RenderSmoothText(canvas, rect, text, ellipsis, flags, vAlign, hAlign, clBtnShadow, font);
  } else {
    RenderSmoothText(canvas, rect, text, ellipsis, flags, vAlign, hAlign, color, font);
  }
}

namespace {
UINT OrientedFormat(int ellipsis, BYTE flags) {
  static constexpr UINT kEllipsisFormats[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
  // The ellipsis value is held to 0..3 because it indexes the table.
  return (flags & kTextWordWrap ? DT_WORDBREAK : DT_SINGLELINE) | kEllipsisFormats[std::min(std::max(ellipsis, 0), 3)] |
         (flags & kTextNoPrefix ? DT_NOPREFIX : 0);
}

RECT CalcTextRect(HDC dc, const std::u16string& text, RECT r, UINT format) {
  // DT_CALCRECT makes DrawTextW adjust the rectangle to the text without drawing; r is a copy, so
  // the caller's rectangle stays.
  DrawTextW(dc, text.c_str(), int(text.size()), &r, format | DT_CALCRECT);
  return r;
}
}  // namespace

namespace {
// The quarter turn of vertical text, and the working rectangle that it maps
// onto rect (the text's width along rect's height).
XFORM VerticalTransform(const TRect& r, BYTE flags, TRect& working) {
  // For a rectangle (10, 20, 40, 120) the working one is (10, 90, 110, 120), 100 wide and 30 high.
  // The transform sends its top left (10, 90) to x = 130 - 90 = 40 and y = 10 + 10 = 20, the top
  // right corner of the rectangle.
  if (flags & kTextTopToBottom) {
    working = {r.left, r.left + r.bottom - r.right, r.left + r.bottom - r.top, r.bottom};
    return {0, 1, -1, 0, FLOAT(r.left + r.bottom), FLOAT(r.top - r.left)};
  }
  // The same rectangle gives (-60, 20, 40, 50), whose top left maps to (10, 120), the bottom left
  // corner.
  working = {r.top + r.right - r.bottom, r.top, r.right, r.top + r.right - r.left};
  return {0, -1, 1, 0, FLOAT(r.left - r.top), FLOAT(r.top + r.right)};
}
}  // namespace

void DrawOrientedText(HDC dc, const TRect& rect, const std::u16string& text, int ellipsis, BYTE flags, int vAlign,
                      int hAlign, TColor color, TFont* font) {
  const int saved = SaveDC(dc);
  SelectObject(dc, font->Handle());
  const TRect clip = Inflated(rect, 1);
  // Clipping happens before the transform is set, while the coordinates are still those of the
  // unturned rectangle.
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  SetBkMode(dc, TRANSPARENT);
  const UINT format = OrientedFormat(ellipsis, flags);
  TRect area = rect;
  const bool turned = IsVertical(flags);
  if (turned) {
    const XFORM transform = VerticalTransform(rect, flags, area);
    // SetWorldTransform works only in advanced graphics mode, so the mode changes first.
    SetGraphicsMode(dc, GM_ADVANCED);
    SetWorldTransform(dc, &transform);
  }
  RECT placed = CalcTextRect(dc, text, area, format);
  // OrientedFormat has no alignment flags, so the text is placed by hand: in an area 100 wide,
  // text 60 wide moves by 40 for right and 20 for centre. The alignments need no turning here, as
  // the transform turns the whole area.
  const int freeWidth = (area.right - area.left) - (placed.right - placed.left);
  const int freeHeight = (area.bottom - area.top) - (placed.bottom - placed.top);
  const int dx = hAlign == kAlignRight ? freeWidth : hAlign == kAlignCenter ? freeWidth / 2 : 0;
  const int dy = vAlign == kAlignBottom ? freeHeight : vAlign == kAlignMiddle ? freeHeight / 2 : 0;
  placed = {placed.left + dx, placed.top + dy, placed.right + dx, placed.bottom + dy};
  auto draw = [&](RECT r, TColor c) {
    SetTextColor(dc, ColorToRGB(c));
    DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
  };
  if (flags & kTextDisabled) {
    draw({placed.left + 1, placed.top + 1, placed.right + 1, placed.bottom + 1}, clBtnHighlight);
    draw(placed, clBtnShadow);
  } else {
    draw(placed, color);
  }
  if ((flags & kTextFocusRect) && !text.empty()) DrawFocusFrame(dc, placed, area);
  if (turned) {
    // The mode can't go back to compatible while a transform other than the identity is set, so
    // the order of these two calls matters.
    const XFORM identity{1, 0, 0, 1, 0, 0};
    SetWorldTransform(dc, &identity);
    SetGraphicsMode(dc, GM_COMPATIBLE);
  }
  RestoreDC(dc, saved);
}

void DrawXPText(TCanvas* canvas, const TRect& rect, const std::u16string& text, int ellipsis, BYTE flags, int vAlign,
                int hAlign, TColor color, TFont* font) {
  // clDefault stands for the font's own colour and is resolved here, before either way of drawing
  // sees it.
  if (color == clDefault) color = font->Color();
  if (flags & kTextSmooth) DrawSmoothText(canvas, rect, text, ellipsis, flags, vAlign, hAlign, color, font);
  else DrawOrientedText(canvas->Handle(), rect, text, ellipsis, flags, vAlign, hAlign, color, font);
}

void MeasureXPText(TCanvas* canvas, const TRect& rect, const std::u16string& text, SIZE& size, int ellipsis,
                   BYTE flags, TFont* font) {
  canvas->Font()->Assign(font);
  if (flags & kTextSmooth) {
    std::u16string measured = text;
    if (!(flags & kTextNoPrefix)) RemoveAmpersandsW(measured);
    // The vertical flags are taken out so that measuring follows the text's own direction, with
    // the rectangle's width as the wrapping width.
    const BYTE flat = flags & BYTE(~(kTextVertical | kTextTopToBottom));
    size.cx = SmoothTextWidth(canvas, measured, rect, flat);
    size.cy = SmoothTextHeight(canvas, measured, rect, flat);
  } else {
    HDC dc = canvas->Handle();
    TSelectedFont selected(dc, font);
    RECT r = CalcTextRect(dc, text, rect, OrientedFormat(ellipsis, flags));
    size = {r.right - r.left, r.bottom - r.top};
  }
  // The sides are exchanged at the end for both ways: vertical text 80 long and 16 high gives cx
  // 16 and cy 80.
  if (flags & kTextVertical) std::swap(size.cx, size.cy);
}

// ---- Lifetime.
void FreeSmoothSymbolSets() {
  auto& s = State();
  for (auto& set : s.sets) set.reset();
  s.evictedSlot = 0;
}

// The next smooth drawing makes the buffers and the bitmap again at the size it needs.
void FreeSmoothTextBuffers() {
  auto& s = State();
  s.coverage.reset();
  s.background.reset();
  s.bitmap.reset();
}

// The unit's state exists before the table's run object is complete, so it
// outlives the shutdown that frees what it holds.
void StartSmoothText() { State(); }

void ShutdownSmoothText() {
  FreeSmoothSymbolSets();
  FreeSmoothTextBuffers();
}
