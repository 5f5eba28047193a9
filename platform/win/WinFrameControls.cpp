// DrawEdge and DrawFrameControl in the classic look.
#include <algorithm>
#include <vector>

#include "WinDC.h"
#include "WinRaster.h"

namespace {
void Fill(HDC dc, int l, int t, int r, int b, int sysColor) {
  const RECT rect{l, t, r, b};
  FillRect(dc, &rect, GetSysColorBrush(sysColor));
}

// One ring of an edge: top-left in one colour, bottom-right in another; the
// bottom-right lines own the corners they share.
void Ring(HDC dc, const RECT& r, UINT flags, int topLeft, int bottomRight) {
  if (flags & BF_LEFT) Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
  if (flags & BF_TOP) Fill(dc, r.left, r.top, r.right - 1, r.top + 1, topLeft);
  if (flags & BF_RIGHT) Fill(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
  if (flags & BF_BOTTOM) Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
}

RECT Shrink(RECT r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
  return r;
}
}  // namespace

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (!FindDC(dc) || !rect) return 0;
  RECT r = *rect;
  const bool soft = flags & BF_SOFT;
  // Outer and inner rings: (top-left, bottom-right) colours per kind.
  struct TRing {
    UINT bit;
    int topLeft, bottomRight;
  };
  const TRing rings[2][2] = {
      {{BDR_RAISEDOUTER, soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW},
       {BDR_SUNKENOUTER, soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT}},
      {{BDR_RAISEDINNER, soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
       {BDR_SUNKENINNER, soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT}},
  };
  for (int level = 0; level < 2; ++level) {
    for (const TRing& ring : rings[level]) {
      if (!(edge & ring.bit)) continue;
      int tl = ring.topLeft, br = ring.bottomRight;
      if (flags & BF_MONO) tl = br = level == 0 ? COLOR_WINDOWFRAME : COLOR_WINDOW;
      else if (flags & BF_FLAT) tl = br = level == 0 ? COLOR_BTNSHADOW : COLOR_BTNFACE;
      Ring(dc, r, flags, tl, br);
      break;
    }
    if (edge & (level == 0 ? (BDR_RAISEDOUTER | BDR_SUNKENOUTER) : (BDR_RAISEDINNER | BDR_SUNKENINNER)))
      r = Shrink(r, flags);
  }
  if (flags & BF_MIDDLE) Fill(dc, r.left, r.top, r.right, r.bottom, flags & BF_MONO ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rect = r;
  return 1;
}

namespace {
// Small glyphs drawn as rows of pixels, '#' set.
void Glyph(HDC dc, int x, int y, const char* const* rows, int count, int sysColor) {
  for (int j = 0; j < count; ++j)
    for (int i = 0; rows[j][i]; ++i)
      if (rows[j][i] == '#') SetPixelV(dc, x + i, y + j, GetSysColor(sysColor));
}

constexpr const char* kCheck[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
constexpr const char* kArrowUp[] = {"...#...", "..###..", ".#####.", "#######"};
constexpr const char* kArrowDown[] = {"#######", ".#####.", "..###..", "...#..."};
constexpr const char* kArrowLeft[] = {"...#", "..##", ".###", "####", ".###", "..##", "...#"};
constexpr const char* kArrowRight[] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
constexpr const char* kDot[] = {".##.", "####", "####", ".##."};

// The classic round radio box, 12 pixels: a sunken two-ring edge split along
// the diagonal, 'w' the well inside.
constexpr const char* kRadio[] = {"....aaaa....", "..aabbbbaa..", ".abbwwwwbcd.", ".abwwwwwwcd.",
                                  "abwwwwwwwwcd", "abwwwwwwwwcd", "abwwwwwwwwcd", "abwwwwwwwwcd",
                                  ".abwwwwwwcd.", ".accwwwwccd.", "..ddccccdd..", "....dddd...."};
constexpr int kRadioSize = 12;

void RadioBox(HDC dc, int x, int y, int wellColour) {
  for (int j = 0; j < kRadioSize; ++j)
    for (int i = 0; i < kRadioSize; ++i) {
      int colour = -1;
      switch (kRadio[j][i]) {
        case 'a': colour = COLOR_BTNSHADOW; break;
        case 'b': colour = COLOR_3DDKSHADOW; break;
        case 'c': colour = COLOR_3DLIGHT; break;
        case 'd': colour = COLOR_BTNHIGHLIGHT; break;
        case 'w': colour = wellColour; break;
      }
      if (colour >= 0) SetPixelV(dc, x + i, y + j, GetSysColor(colour));
    }
}

// A caption button's glyph as rectangles in a box of its own. Every glyph
// scales with one size: n, the height of the close cross (odd, half the
// button's height: 7 on the 14-pixel button), and t, its stroke (2 there).
struct TCaptionGlyph {
  int width = 0, height = 0;
  std::vector<RECT> parts;
  void Add(int l, int t, int r, int b) { parts.push_back({l, t, r, b}); }
  // A window: one-pixel sides and bottom, a title bar of the stroke's height.
  void Window(int x, int y, int size, int stroke) {
    Add(x, y, x + size, y + stroke);
    Add(x, y, x + 1, y + size);
    Add(x + size - 1, y, x + size, y + size);
    Add(x, y + size - 1, x + size, y + size);
  }
};

// The question mark at the 14-pixel button; other sizes take it scaled.
constexpr const char* kQuestion[] = {".####.", "##..##", "....##", "...##.", "..##..",
                                     "..##..", "......", "..##..", "..##.."};

TCaptionGlyph CaptionGlyph(UINT kind, int buttonHeight) {
  const int half = std::max(3, buttonHeight / 2), n = half % 2 ? half : half - 1, t = std::max(1, n / 3);
  TCaptionGlyph g;
  switch (kind) {
    case DFCS_CAPTIONCLOSE:  // two strokes corner to corner
      g.width = n + t - 1, g.height = n;
      for (int i = 0; i < n; ++i) g.Add(i, i, i + t, i + 1), g.Add(n - 1 - i, i, n - 1 - i + t, i + 1);
      break;
    case DFCS_CAPTIONMIN:  // a bar along the bottom
      g.width = n + t - 1, g.height = n;
      g.Add(t / 2, n - t, t / 2 + n - 1, n);
      break;
    case DFCS_CAPTIONMAX: g.width = g.height = n + 2, g.Window(0, 0, n + 2, t); break;
    case DFCS_CAPTIONRESTORE: {  // a window behind another, its hidden lines left out
      const int size = n - 1, shift = n + 2 - size;
      g.width = g.height = n + 2;
      g.Add(shift, 0, shift + size, t);
      g.Add(shift, 0, shift + 1, shift);
      g.Add(shift + size - 1, 0, shift + size, size);
      g.Add(size, size - 1, shift + size, size);
      g.Window(0, shift, size, t);
      break;
    }
    case DFCS_CAPTIONHELP: {
      g.width = n - 1, g.height = n + 2;
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
          if (kQuestion[y * 9 / g.height][x * 6 / g.width] == '#') g.Add(x, y, x + 1, y + 1);
      break;
    }
  }
  return g;
}

void PaintGlyph(HDC dc, const TCaptionGlyph& g, int x, int y, int sysColor) {
  for (const RECT& p : g.parts) Fill(dc, x + p.left, y + p.top, x + p.right, y + p.bottom, sysColor);
}

void PushFace(HDC dc, RECT* rect, UINT state) {
  RECT r = *rect;
  if (state & (DFCS_PUSHED | DFCS_CHECKED)) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
  else DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
  if (state & DFCS_ADJUSTRECT) *rect = r;
}
}  // namespace

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (!FindDC(dc) || !rect) return 0;
  const UINT kind = state & 0xFF;
  const int glyphColour = state & DFCS_INACTIVE ? COLOR_BTNSHADOW : COLOR_BTNTEXT;
  switch (type) {
    case DFC_BUTTON: {
      if (kind & DFCS_BUTTONPUSH) {
        PushFace(dc, rect, state);
        return 1;
      }
      const bool grey = state & (DFCS_PUSHED | DFCS_INACTIVE);
      if (kind & DFCS_BUTTONRADIO) {  // round, centred on the left of the rectangle
        const int x = rect->left, y = rect->top + (rect->bottom - rect->top - kRadioSize) / 2;
        RadioBox(dc, x, y, grey ? COLOR_BTNFACE : COLOR_WINDOW);
        if (state & DFCS_CHECKED) Glyph(dc, x + 4, y + 4, kDot, 4, glyphColour);
        if (state & DFCS_ADJUSTRECT) *rect = {x + 2, y + 2, x + kRadioSize - 2, y + kRadioSize - 2};
        return 1;
      }
      // Check boxes: a 13-pixel sunken square centred on the left of the rectangle.
      const int size = std::min({13, int(rect->right - rect->left), int(rect->bottom - rect->top)});
      const int x = rect->left, y = rect->top + (rect->bottom - rect->top - size) / 2;
      RECT box{x, y, x + size, y + size};
      DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      Fill(dc, box.left, box.top, box.right, box.bottom, grey ? COLOR_BTNFACE : COLOR_WINDOW);
      const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
      if (state & DFCS_CHECKED) Glyph(dc, cx - 3, cy - 3, kCheck, 7, glyphColour);
      if (state & DFCS_ADJUSTRECT) *rect = box;
      return 1;
    }
    case DFC_SCROLL: {
      PushFace(dc, rect, state);
      const int cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2;
      switch (kind) {
        case DFCS_SCROLLUP: Glyph(dc, cx - 3, cy - 2, kArrowUp, 4, glyphColour); break;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX: Glyph(dc, cx - 3, cy - 2, kArrowDown, 4, glyphColour); break;
        case DFCS_SCROLLLEFT: Glyph(dc, cx - 2, cy - 3, kArrowLeft, 7, glyphColour); break;
        case DFCS_SCROLLRIGHT: Glyph(dc, cx - 2, cy - 3, kArrowRight, 7, glyphColour); break;
      }
      return 1;
    }
    case DFC_CAPTION: {
      const RECT button = *rect;
      PushFace(dc, rect, state);
      const int w = button.right - button.left, h = button.bottom - button.top;
      const TCaptionGlyph g = CaptionGlyph(kind, h);
      const int shift = state & DFCS_PUSHED ? 1 : 0;
      const int x = button.left + (w - g.width) / 2 + shift, y = button.top + (h - g.height) / 2 + shift;
      if (state & DFCS_INACTIVE) {  // greyed: engraved, a highlight below and right of the shadow
        PaintGlyph(dc, g, x + 1, y + 1, COLOR_BTNHIGHLIGHT);
        PaintGlyph(dc, g, x, y, COLOR_BTNSHADOW);
      } else PaintGlyph(dc, g, x, y, COLOR_BTNTEXT);
      return 1;
    }
    default: return 0;
  }
}
