/*
 * Measures and draws 8-bit text with glyphs rendered from font files. A LOGFONTA is mapped to a
 * file and a size, and the resulting instance, with its metrics and 256 advance widths, is kept in
 * a cache that owns it. The text calls reach it through the font selected in the DC: measuring
 * uses the instance at logical size, while ExtTextOutA lays the text out with that one and then
 * draws with the instance scaled for the canvas. Nothing here removes cache entries, so the
 * pointers handed out stay valid while the cache lives.
 */
#include "WinText.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "WinGdiObjects.h"
#include "WinRaster.h"

namespace {
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Courier and the other fixed faces map onto Mono, everything else onto Sans.
std::string FontFile(const LOGFONTA& f) {
  static const char* fixed[] = {"Courier", "Courier New", "Lucida Console", "Consolas", "Terminal", "Fixedsys"};
  // The low two bits of lfPitchAndFamily hold the pitch. Either a fixed pitch or a listed face
  // name, compared without regard to case, selects Mono.
  bool mono = (f.lfPitchAndFamily & 3) == FIXED_PITCH;
  for (const char* name : fixed) mono = mono || strcasecmp(f.lfFaceName, name) == 0;
  const bool bold = f.lfWeight >= 600, italic = f.lfItalic != 0;
  std::string file = mono ? "DejaVuSansMono" : "DejaVuSans";
  // The style suffix is built from both flags, so a bold italic fixed face ends in
  // "Mono-BoldOblique.ttf" and a plain one gets no hyphen.
  if (bold || italic) file += std::string("-") + (bold ? "Bold" : "") + (italic ? "Oblique" : "");
  return kFontDir + file + ".ttf";
}

std::unique_ptr<TFontInstance> MakeInstance(const LOGFONTA& f) {
  auto font = std::make_unique<TFontInstance>(FontFile(f).c_str());
  TFontFace& face = font->face;
  if (!face.Loaded()) return nullptr;
  const double units = face.UnitsPerEm(), cellUnits = face.CellAscent() + face.CellDescent();
  // A positive height is the cell (tmHeight), a negative one the em.
  const LONG requested = f.lfHeight == 0 ? -11 : f.lfHeight;
  // With 1000 units per em and a cell of 1200 units, a height of 24 gives an em of 20, and a
  // height of -20 gives that same em and a cell of 24. The internal leading is then 24 - 20 = 4.
  const double em = requested > 0 ? requested * units / cellUnits : -requested;
  const int cell = requested > 0 ? requested : int(std::lround(em * cellUnits / units));
  // The em goes over in 64ths of a pixel, which keeps the fraction that a cell height often
  // leaves.
  if (!face.SetEmSize(std::lround(em * 64))) return nullptr;
  font->mono = f.lfQuality != ANTIALIASED_QUALITY;
  TEXTMETRICA& m = font->metrics;
  m.tmHeight = cell;
  m.tmAscent = LONG(std::lround(cell * face.CellAscent() / cellUnits));
  // Taken as the remainder rather than rounded by itself, so that ascent and descent always add up
  // to tmHeight.
  m.tmDescent = cell - m.tmAscent;
  m.tmInternalLeading = std::max(cell - int(std::lround(em)), 0);
  m.tmAveCharWidth = LONG(std::lround(face.AverageWidth() * em / units));
  m.tmWeight = f.lfWeight ? f.lfWeight : FW_NORMAL;
  m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
  m.tmFirstChar = 0x20, m.tmLastChar = char(0xFF), m.tmDefaultChar = 0x1F, m.tmBreakChar = 0x20;
  m.tmItalic = f.lfItalic, m.tmUnderlined = f.lfUnderline, m.tmStruckOut = f.lfStrikeOut;
  // Read from the chosen file name, so the reported pitch follows the face really used and not the
  // one asked for.
  const bool fixed = FontFile(f).find("Mono") != std::string::npos;
  // TMPF_FIXED_PITCH set means variable pitch, as Windows has it.
  m.tmPitchAndFamily = BYTE((fixed ? FF_MODERN : FF_SWISS | TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
  m.tmCharSet = ANSI_CHARSET;
  for (int c = 0; c < 256; ++c) {
    // Widths are indexed by the 8-bit text's byte, so each byte goes through the Western code page
    // before the glyph lookup. Control codes get a width too but do not count towards
    // tmMaxCharWidth.
    font->widths[c] = face.Advance(face.GlyphIndex(WesternCodePoint(uint8_t(c))), font->mono);
    if (c >= 0x20) m.tmMaxCharWidth = std::max(m.tmMaxCharWidth, LONG(font->widths[c]));
  }
  return font;
}
}  // namespace

// Windows' Western code page above 0x7F differs from Latin-1 in 0x80..0x9F.
unsigned WesternCodePoint(unsigned char c) {
  // A 0 marks a byte to which the page gives no character, such as 0x81.
  static constexpr unsigned k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
}

char WesternByte(unsigned codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100)) return char(codePoint);
  // The reverse search over the range where the page differs from Latin-1: 0x20AC finds 0x80. Code
  // points 0x80 to 0x9F themselves are not in the table and end as '?'.
  for (unsigned c = 0x80; c < 0xA0; ++c)
    if (WesternCodePoint((unsigned char)c) == codePoint && codePoint) return char(c);
  return '?';
}

namespace {
using TFontKey = std::tuple<std::string, LONG, bool, BYTE, BYTE>;
std::map<TFontKey, std::unique_ptr<TFontInstance>>& FontCache() {
  static std::map<TFontKey, std::unique_ptr<TFontInstance>> cache;
  return cache;
}

TFontInstance* FontInstanceOf(const LOGFONTA& f) {
  auto& cache = FontCache();
  // Weight and slant are already in the file name. Underline and strike-out belong in the key
  // because the instance's metrics carry them and DrawGlyphs reads them from there.
  const TFontKey key{FontFile(f), f.lfHeight, f.lfQuality == ANTIALIASED_QUALITY, f.lfUnderline, f.lfStrikeOut};
  auto it = cache.find(key);
  // A face that fails to load is stored as null, so later calls answer null without trying the
  // file again.
  if (it == cache.end()) it = cache.emplace(key, MakeInstance(f)).first;
  return it->second.get();
}
}  // namespace

// Constructs the cache ahead of the first text call; no font is loaded by it.
void MakeFontTable() { FontCache(); }

size_t LoadedFontCount() { return FontCache().size(); }

TFontInstance* FontOfDC(const TDC& dc) {
  TGdiObject* o = FindGdiObject(dc.state.font, OBJ_FONT);
  return o ? FontInstanceOf(o->font) : nullptr;
}

TFontInstance* CanvasFontOf(const TCanvas& c) {
  TGdiObject* o = FindGdiObject(c.dc->state.font, OBJ_FONT);
  if (!o) return nullptr;
  if (c.ay.scale.Unit()) return FontInstanceOf(o->font);
  LOGFONTA f = o->font;
  const LONG height = f.lfHeight == 0 ? -11 : f.lfHeight;
  // The sign says whether the height means cell or em, so it is taken off here and put back below,
  // even if the mapping flips the y axis. At a scale of 2 a height of -12 becomes -24. The floor
  // of 1 keeps a tiny scale from yielding 0, which would select the default height.
  const LONG scaled = std::max(1, std::abs(c.ay.scale.Apply(height)));
  f.lfHeight = height < 0 ? -scaled : scaled;
  return FontInstanceOf(f);
}

int TextWidth(TFontInstance& font, const std::string& text) {
  int width = 0;
  for (unsigned char c : text) width += font.widths[c];
  return width;
}

void DrawGlyphs(const TCanvas& c, TFontInstance& font, int x, int top, const std::string& text, const int* advances,
                int quarterTurns, POINT pivot) {
  const uint32_t color = PixelOfColor(c.dc->state.textColor);
  const int baseline = top + font.metrics.tmAscent;
  // A point of the upright text, turned counter-clockwise about the pivot.
  auto place = [&](int px, int py) -> POINT {
    const int dx = px - pivot.x, dy = py - pivot.y;
    // The mask also folds negative turns: -1 becomes 3. Since y grows downwards, one
    // counter-clockwise turn sends a point to the right of the pivot above it.
    switch (quarterTurns & 3) {
      case 1: return {pivot.x + dy, pivot.y - dx};
      case 2: return {pivot.x - dx, pivot.y - dy};
      case 3: return {pivot.x - dy, pivot.y + dx};
      default: return {px, py};
    }
  };
  // Mixes the text colour into one pixel by a coverage of 0 to 255. The clip test comes after the
  // turn, on the pixel really written. Black on a channel of 255 at coverage 128 gives 255 - 128 =
  // 127, and the destination's top byte is kept.
  auto blend = [&](int px, int py, int cover) {
    const POINT p = place(px, py);
    if (!cover || !c.Visible(p.x, p.y)) return;
    const uint32_t d = c.Get(p.x, p.y);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = int((color >> shift) & 0xFF), b = int((d >> shift) & 0xFF);
      out |= uint32_t(b + (a - b) * cover / 255) << shift;
    }
    c.Set(p.x, p.y, out | (d & 0xFF000000));
  };
  TFontFace::TGlyph g;
  int penX = x;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char ch = uint8_t(text[i]);
    if (font.face.Render(font.face.GlyphIndex(WesternCodePoint(ch)), font.mono, g))
      for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
          blend(penX + g.left + col, baseline - g.top + row, g.coverage[size_t(row) * size_t(g.width) + size_t(col)]);
    // The pen moves even when a glyph does not render, so the rest of the text keeps its place.
    penX += advances ? advances[i] : font.widths[ch];
  }
  // Underline and strike-out as lines of the text's width.
  const int thickness = std::max(1, int(font.metrics.tmHeight / 14));
  // Runs after the glyph loop because penX must already stand at the end of the text. Turned lines
  // go pixel by pixel through blend, which applies the same turn as for the glyphs.
  auto rule = [&](int y) {
    if ((quarterTurns & 3) == 0) {
      FillSurfaceRect(c, RECT{x, y, penX, y + thickness}, TBrushSource(c.dc->state.textColor), 0xF0);
      return;
    }
    for (int py = y; py < y + thickness; ++py)
      for (int px = x; px < penX; ++px) blend(px, py, 255);
  };
  if (font.metrics.tmUnderlined) rule(baseline + 1);
  if (font.metrics.tmStruckOut) rule(baseline - font.metrics.tmAscent / 3);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx) {
  TDC* d = FindDC(dc);
  if (!d) return 0;
  TCanvas c = CanvasOf(dc);
  TFontInstance* font = FontOfDC(*d);
  const std::string s = text ? std::string(text, count) : std::string();
  int width = 0;
  for (size_t i = 0; font && i < s.size(); ++i) width += dx ? dx[i] : font->widths[uint8_t(s[i])];
  if (d->state.textAlign & TA_UPDATECP) x = d->state.position.x, y = d->state.position.y;
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so each serves as
  // the mask of its group.
  const UINT h = d->state.textAlign & TA_CENTER, v = d->state.textAlign & TA_BASELINE;
  const int left = h == TA_CENTER ? x - width / 2 : h == TA_RIGHT ? x - width : x;
  const int height = font ? font->metrics.tmHeight : 0;
  const int top = v == TA_BASELINE ? y - (font ? font->metrics.tmAscent : 0) : v == TA_BOTTOM ? y - height : y;
  // The current position moves to the text's end, or to its start when right aligned, and stays
  // when centred. This happens before the canvas test, so it moves even if nothing can be drawn.
  if (d->state.textAlign & TA_UPDATECP)
    d->state.position.x = h == TA_RIGHT ? x - width : h == TA_CENTER ? x : x + width;
  if (!c) return 1;
  if (rect && (options & ETO_OPAQUE)) FillSurfaceRect(c, c.ToCanvas(*rect), TBrushSource(d->state.bkColor), 0xF0);
  if (rect && (options & ETO_CLIPPED)) c.clip = c.clip.Intersect(c.ToCanvas(*rect));
  if (!font || s.empty()) return 1;
  // Quarter turns of the escapement (tenths of a degree) turn the text about
  // its reference point; other angles are drawn upright.
  TGdiObject* fontObject = FindGdiObject(d->state.font, OBJ_FONT);
  const LONG escapement = fontObject ? fontObject->font.lfEscapement : 0;
  // Adding 4 before the last remainder keeps negative angles in range: -900 gives (-1 + 4) % 4 =
  // 3, while 450 is no quarter turn and gives 0.
  const int turns = escapement % 900 == 0 ? int((escapement / 900 % 4 + 4) % 4) : 0;
  const RECT box = c.ToCanvas(RECT{left, top, left + width, top + height});
  const RECT origin = c.ToCanvas(RECT{x, y, x, y});
  const POINT pivot{origin.left, origin.top};
  if (d->state.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
    // The cell turned with the text.
    const LONG ax = box.left - pivot.x, ay = box.top - pivot.y, bx = box.right - pivot.x, by = box.bottom - pivot.y;
    // Corners trade places so that left stays below right and top below bottom. For one turn about
    // 0,0 a box 0,0 to 30,10 becomes 0,-30 to 10,0.
    RECT turned = box;
    if (turns == 1) turned = {pivot.x + ay, pivot.y - bx, pivot.x + by, pivot.y - ax};
    if (turns == 2) turned = {pivot.x - bx, pivot.y - by, pivot.x - ax, pivot.y - ay};
    if (turns == 3) turned = {pivot.x - by, pivot.y + ax, pivot.x - ay, pivot.y + bx};
    FillSurfaceRect(c, turned, TBrushSource(d->state.bkColor), 0xF0);
  }
  TFontInstance* drawn = CanvasFontOf(c);
  if (!drawn) return 1;
  // Given advances are logical: each glyph lands where its logical position maps.
  std::vector<int> advances;
  // Each advance is the difference of two mapped positions, so rounding does not add up along the
  // text: at half scale, advances of 3 and 3 total 3 however the middle is rounded. Without dx,
  // DrawGlyphs uses the widths of the scaled font.
  if (dx && c.Scaled())
    for (int i = 0, at = left; i < int(s.size()); at += dx[i], ++i) advances.push_back(c.X(at + dx[i]) - c.X(at));
  DrawGlyphs(c, *drawn, box.left, box.top, s, advances.empty() ? dx : advances.data(), turns, pivot);
  return 1;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
  // A negative count is refused here because it would turn into a huge UINT.
  return count >= 0 && ExtTextOutA(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
  TDC* d = FindDC(dc);
  TFontInstance* font = d ? FontOfDC(*d) : nullptr;
  if (!font || !size || count < 0 || (!text && count)) return 0;
  *size = {TextWidth(*font, std::string(text ? text : "", size_t(count))), font->metrics.tmHeight};
  return 1;
}

BOOL GetTextExtentExPointA(HDC dc, const char* text, int count, int maxExtent, int* fit, int* extents, SIZE* size) {
  TDC* d = FindDC(dc);
  TFontInstance* font = d ? FontOfDC(*d) : nullptr;
  if (!font || !size || count < 0 || (!text && count)) return 0;
  int x = 0, fitting = 0;
  for (int i = 0; i < count; ++i) {
    x += font->widths[uint8_t(text[i])];
    if (extents) extents[i] = x;
    // Counts only an unbroken run from the start. With widths of 5 and a limit of 12 the extents
    // are 5, 10 and 15 and the fit is 2; *size still covers the whole text.
    if (fitting == i && x <= maxExtent) fitting = i + 1;
  }
  if (fit) *fit = fitting;
  *size = {x, font->metrics.tmHeight};
  return 1;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  TDC* d = FindDC(dc);
  TFontInstance* font = d ? FontOfDC(*d) : nullptr;
  if (!font || !metrics) return 0;
  *metrics = font->metrics;
  return 1;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths) {
  TDC* d = FindDC(dc);
  TFontInstance* font = d ? FontOfDC(*d) : nullptr;
  if (!font || !widths || first > last || last > 255) return 0;
  for (UINT c = first; c <= last; ++c) widths[c - first] = font->widths[c];
  return 1;
}

BOOL GetCharWidthA(HDC dc, UINT first, UINT last, int* widths) { return GetCharWidth32A(dc, first, last, widths); }

// The three parts always add up to the advance: advance 10, left 1 and width 7 give 1, 7 and 2.
// The last may be negative when a glyph overhangs. A blank glyph puts the whole advance there.
ABC CharABC(TFontInstance& font, unsigned char c) {
  TFontFace::TGlyph g;
  const int advance = font.widths[c];
  if (!font.face.Render(font.face.GlyphIndex(WesternCodePoint(c)), font.mono, g) || g.width == 0)
    return {0, 0, advance};
  return {g.left, UINT(g.width), advance - g.left - g.width};
}

BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
  TDC* d = FindDC(dc);
  TFontInstance* font = d ? FontOfDC(*d) : nullptr;
  if (!font || !widths || first > last || last > 255) return 0;
  for (UINT c = first; c <= last; ++c) widths[c - first] = CharABC(*font, uint8_t(c));
  return 1;
}

int GetTextFaceA(HDC dc, int size, char* face) {
  TDC* d = FindDC(dc);
  TGdiObject* o = d ? FindGdiObject(d->state.font, OBJ_FONT) : nullptr;
  if (!o) return 0;
  const int n = int(std::strlen(o->font.lfFaceName));
  if (!face) return n + 1;
  if (size <= 0) return 0;
  // One byte is kept for the terminator, and the answer counts it: "Arial" into a size of 4 stores
  // "Ari" and returns 4.
  const int copied = std::min(n, size - 1);
  std::memcpy(face, o->font.lfFaceName, size_t(copied));
  face[copied] = 0;
  return copied + 1;
}
