/*
 * Draws gradients, alpha blends, colour-key copies and nine-part skins on GDI device contexts, and
 * does arithmetic on colours and captions. StartXPGraphics chooses the gradient routines and keeps
 * them, with the msimg32 handle, in one static state; GradientFillRect and FourCornerGradient go
 * through those pointers until ShutdownXPGraphics puts our own routines back. Before start-up the
 * state points at our own routines as well. The colour mixers split a colour into int channels
 * with Channels, which resolves system colours, and join the result with ColorOf, which clamps
 * each channel to 0..255. The other drawing routines keep nothing between calls.
 */
#include "XPGraphics.h"
#include <algorithm>
#include <cmath>
#include "WinModules.h"
#include "WinPaint.h"

namespace {
using TGradientFillProc = BOOL (*)(HDC, const TRIVERTEX*, ULONG, const void*, ULONG, ULONG);

// The defaults are a complete working set: the two routine pointers already name our own versions,
// so callers need not test them for null. gradientFill is valid only while msimg32 stays loaded.
struct TXPGraphicsState {
  HMODULE msimg32 = nullptr;
  TGradientFillProc gradientFill = nullptr;
  TGradientRoutine gradient = OwnGradient;
  TFourCornerRoutine fourCorner = OwnFourCornerGradient;
  void Reset() { *this = TXPGraphicsState(); }
};
TXPGraphicsState& State() {
  static TXPGraphicsState s;
  return s;
}

// The destination of a MaskBlt where the mask is set: leave what is there.
constexpr DWORD kDestinationRop = 0x00AA0029;

struct TRGB {
  int r, g, b;
};
TRGB Channels(TColor color) {
  COLORREF c = ColorToRGB(color);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}
BYTE ClampByte(int64_t v) { return BYTE(std::clamp<int64_t>(v, 0, 255)); }
TColor ColorOf(int64_t r, int64_t g, int64_t b) { return TColor(RGB(ClampByte(r), ClampByte(g), ClampByte(b))); }

// TRIVERTEX channels are 16 bits wide with the 8-bit value in the high byte: 255 becomes 65280
// (0xFF00).
COLOR16 Channel16(int channel) { return COLOR16(channel << 8); }
TRIVERTEX Vertex(LONG x, LONG y, TColor color) {
  TRGB c = Channels(color);
  return {x, y, Channel16(c.r), Channel16(c.g), Channel16(c.b), 0};
}

// Per channel round((1 - w) * Color1 + w * Color2).
TColor WeightedColor(const TRGB& c1, const TRGB& c2, double w) {
  auto mix = [w](int a, int b) { return Round((1 - w) * a + w * b); };
  return ColorOf(mix(c1.r, c2.r), mix(c1.g, c2.g), mix(c1.b, c2.b));
}

// Copies the first row (or column) over the rest of the rectangle, doubling
// the filled part each step.
void SpreadFirstLine(HDC dc, const TRect& r, bool rows) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int total = rows ? h : w;
  // done counts the lines already filled, the first being the caller's. For 10 lines the copies
  // are 1, 2, 4 and then the last 2, so source and target do not overlap and few blits are needed.
  for (int done = 1; done < total;) {
    int n = std::min(done, total - done);
    if (rows) BitBlt(dc, r.left, r.top + done, w, n, dc, r.left, r.top, SRCCOPY);
    else BitBlt(dc, r.left + done, r.top, n, h, dc, r.left, r.top, SRCCOPY);
    done += n;
  }
}

template <class S>
int RemoveAmpersandsOf(S& caption) {
  S out;
  // Written again at each single mark, so the last one wins. "Save &As" becomes "Save As" with 6,
  // and "A&&B" becomes "A&B" with 0.
  int position = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // Looks one ahead and skips the second mark of a pair, so "&&&x" reads as one literal mark
      // followed by an accelerator on x.
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += caption[i];
        ++i;
      } else {
        position = int(out.size()) + 1;
      }
      continue;
    }
    out += caption[i];
  }
  caption = out;
  return position;
}
}  // namespace

// ---- Gradients.
void StartXPGraphics() {
  auto& s = State();
  s.Reset();
  s.msimg32 = LoadLibraryA("msimg32.dll");
  if (s.msimg32) s.gradientFill = reinterpret_cast<TGradientFillProc>(GetProcAddress(s.msimg32, "GradientFill"));
  if (s.gradientFill) {
    s.gradient = SystemGradient;
    s.fourCorner = SystemFourCornerGradient;
  }
}

void ShutdownXPGraphics() {
  auto& s = State();
  // The pointers are reset straight after the library goes, as gradientFill points into it. Later
  // gradient calls still work, through our own routines.
  if (s.msimg32) FreeLibrary(s.msimg32);
  s.Reset();
}

TGradientRoutine BoundGradientRoutine() { return State().gradient; }
TFourCornerRoutine BoundFourCornerRoutine() { return State().fourCorner; }

void GradientFillRect(TCanvas* canvas, const TRect& rect, TColor color1, bool horizontal, TColor color2) {
  State().gradient(canvas->Handle(), rect, color1, horizontal, color2);
}

void FourCornerGradient(HDC dc, const TRect& rect, TColor color1, TColor color2, const TCornerWeights& weights) {
  State().fourCorner(dc, rect, color1, color2, weights);
}

void SystemGradient(HDC dc, const TRect& rect, TColor color1, bool horizontal, TColor color2) {
  TGradientFillProc fill = State().gradientFill;
  if (!fill) return OwnGradient(dc, rect, color1, horizontal, color2);
  TRIVERTEX v[2] = {Vertex(rect.left, rect.top, color1), Vertex(rect.right, rect.bottom, color2)};
  GRADIENT_RECT mesh{0, 1};
  fill(dc, v, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void OwnGradient(HDC dc, const TRect& rect, TColor color1, bool horizontal, TColor color2) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  const TRGB a = Channels(color1), b = Channels(color2);
  const int count = horizontal ? w : h;
  // One pixel along the gradient is Color1 (there is no step to divide by).
  const double n = count > 1 ? count - 1 : 1;
  // Only the first row (or column) is set pixel by pixel. With 5 pixels and a channel going from 0
  // to 200, n is 4 and pixel 2 gets 100; the last of two or more pixels is exactly Color2.
  for (int i = 0; i < count; ++i) {
    TColor c = ColorOf(a.r + Round(i * (b.r - a.r) / n), a.g + Round(i * (b.g - a.g) / n),
                       a.b + Round(i * (b.b - a.b) / n));
    if (horizontal) SetPixelV(dc, rect.left + i, rect.top, COLORREF(c));
    else SetPixelV(dc, rect.left, rect.top + i, COLORREF(c));
  }
  SpreadFirstLine(dc, rect, horizontal);
}

void SystemFourCornerGradient(HDC dc, const TRect& rect, TColor color1, TColor color2, const TCornerWeights& weights) {
  TGradientFillProc fill = State().gradientFill;
  if (!fill) return OwnFourCornerGradient(dc, rect, color1, color2, weights);
  const TRGB a = Channels(color1), b = Channels(color2);
  // Vertex order: bottom-right, bottom-left, top-right, top-left.
  TRIVERTEX v[4] = {Vertex(rect.right, rect.bottom, WeightedColor(a, b, weights.BottomRight)),
                    Vertex(rect.left, rect.bottom, WeightedColor(a, b, weights.BottomLeft)),
                    Vertex(rect.right, rect.top, WeightedColor(a, b, weights.TopRight)),
                    Vertex(rect.left, rect.top, WeightedColor(a, b, weights.TopLeft))};
  // Two triangles share the edge from top-right to bottom-left. Colour is linear inside each, so
  // with weight 1 on those two corners and 0 on the others the centre gets weight 1, where
  // OwnFourCornerGradient gives 0.5.
  GRADIENT_TRIANGLE mesh[2] = {{3, 2, 1}, {0, 2, 1}};
  fill(dc, v, 4, mesh, 2, GRADIENT_FILL_TRIANGLE);
}

void OwnFourCornerGradient(HDC dc, const TRect& rect, TColor color1, TColor color2, const TCornerWeights& weights) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  const TRGB a = Channels(color1), b = Channels(color2);
  for (int y = 0; y < h; ++y) {
    // A single row or column takes the top or left weight, as there is no distance to divide by.
    // left and right are the weights at the ends of this row, and a pixel's weight lies between
    // them: from 0 to 1 over 5 columns, column 2 gets 0.5.
    const double v = h > 1 ? double(y) / (h - 1) : 0;
    const double left = weights.TopLeft + (weights.BottomLeft - weights.TopLeft) * v;
    const double right = weights.TopRight + (weights.BottomRight - weights.TopRight) * v;
    for (int x = 0; x < w; ++x) {
      const double u = w > 1 ? double(x) / (w - 1) : 0;
      SetPixelV(dc, rect.left + x, rect.top + y, COLORREF(WeightedColor(a, b, left + (right - left) * u)));
    }
  }
}

// ---- Alpha blending.
BOOL AlphaBlendSame(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy) {
  return AlphaBlendConst(dest, x, y, w, h, source, sx, sy, w, h, 255, AC_SRC_ALPHA);
}

BOOL AlphaBlendStretch(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh) {
  return AlphaBlendConst(dest, x, y, w, h, source, sx, sy, sw, sh, 255, AC_SRC_ALPHA);
}

BOOL AlphaBlendConst(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                     BYTE constantAlpha, BYTE alphaFormat) {
  // The constant alpha scales the whole source, and 255 leaves it as it is. AC_SRC_ALPHA adds the
  // per-pixel alpha, for which GDI expects colour channels already multiplied by it.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, alphaFormat};
  return AlphaBlend(dest, x, y, w, h, source, sx, sy, sw, sh, blend);
}

BOOL AlphaBlendBitmapTo(HDC dest, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, int sw, int sh) {
  // The screen DC is only the model for the memory DC, so it can go back at once. The bitmap must
  // not be selected into another DC during the call, since GDI allows one at a time.
  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BOOL done = AlphaBlendStretch(dest, x, y, w, h, memory, sx, sy, sw, sh);
  SelectObject(memory, old);
  DeleteDC(memory);
  return done;
}

// ---- Colour-key drawing.
namespace {
// A monochrome mask, 1 where the (stretched) source shows the key colour.
struct TKeyMask {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  TKeyMask(HDC source, int w, int h, int sx, int sy, int sw, int sh, TColor keyColor) {
    bitmap = CreateBitmap(w, h, 1, 1, nullptr);
    dc = CreateCompatibleDC(source);
    old = SelectObject(dc, bitmap);
    // GDI turns colour into monochrome by comparing with the source DC's background colour: equal
    // pixels become 1, the rest 0. The caller's background colour is put back right after the
    // copy.
    COLORREF oldBk = SetBkColor(source, ColorToRGB(keyColor));
    StretchBlt(dc, 0, 0, w, h, source, sx, sy, sw, sh, SRCCOPY);
    SetBkColor(source, oldBk);
  }
  ~TKeyMask() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// Source XOR destination, AND the mask (key pixels white, others black),
// source XOR again: the key pixels are back as they were.
void ThreeStepDraw(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                   const TKeyMask& mask) {
  // The target DC colours a monochrome source: 0 takes the text colour and 1 the background
  // colour. Black and white make the AND clear the ordinary pixels and keep the key ones.
  COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0)), oldBk = SetBkColor(dest, RGB(255, 255, 255));
  StretchBlt(dest, x, y, w, h, source, sx, sy, sw, sh, SRCINVERT);
  BitBlt(dest, x, y, w, h, mask.dc, 0, 0, SRCAND);
  // Must stretch exactly as the first pass did, since only the same source pixel cancels: D ^ S ^
  // S is D for a key pixel, and 0 ^ S is S for the others.
  StretchBlt(dest, x, y, w, h, source, sx, sy, sw, sh, SRCINVERT);
  SetTextColor(dest, oldText);
  SetBkColor(dest, oldBk);
}
}  // namespace

void TransparentDraw(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, TColor keyColor) {
  if (w <= 0 || h <= 0) return;
  TKeyMask mask(source, w, h, sx, sy, w, h, keyColor);
  // The layer is of the NT family, which has MaskBlt: source where the mask
  // is 0, the destination where it is 1.
  MaskBlt(dest, x, y, w, h, source, sx, sy, mask.bitmap, 0, 0, MAKEROP4(kDestinationRop, SRCCOPY));
}

void TransparentStretchDraw(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                            TColor keyColor) {
  if (w <= 0 || h <= 0) return;
  TKeyMask mask(source, w, h, sx, sy, sw, sh, keyColor);
  ThreeStepDraw(dest, x, y, w, h, source, sx, sy, sw, sh, mask);
}

// ---- Nine-part drawing.
void DrawBitmapNineGrid(const TRect& dest, const TRect& centre, const TRect& source, bool useAlpha, HBITMAP bitmap,
                        HDC dc) {
  // The margins follow from where Centre lies in the cell. A cell 20 wide with Centre from 5 to 15
  // has margins of 5 and a middle of 10; drawn 100 wide, the corners stay 5 and the middle
  // stretches to 90.
  const int lm = centre.left, tm = centre.top;
  const int rm = (source.right - source.left) - centre.right, bm = (source.bottom - source.top) - centre.bottom;
  const int cw = centre.right - centre.left, ch = centre.bottom - centre.top;
  const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  struct TPart {
    int x, y, w, h, sx, sy, sw, sh;
    bool corner;
  };
  const TPart parts[] = {
      {dest.left, dest.top, lm, tm, source.left, source.top, lm, tm, true},
      {dest.left, dest.top + tm, lm, dh - bm - tm, source.left, source.top + tm, lm, ch, false},
      {dest.left, dest.bottom - bm, lm, bm, source.left, source.top + centre.bottom, lm, bm, true},
      {dest.left + lm, dest.top, dw - lm - rm, tm, source.left + lm, source.top, cw, tm, false},
      {dest.left + lm, dest.top + tm, dw - lm - rm, dh - tm - bm, source.left + lm, source.top + tm, cw, ch, false},
      {dest.left + lm, dest.bottom - bm, dw - lm - rm, bm, source.left + lm, source.top + centre.bottom, cw, bm,
       false},
      {dest.right - rm, dest.top, rm, tm, source.right - rm, source.top, rm, tm, true},
      {dest.right - rm, dest.top + tm, rm, dh - bm - tm, source.left + centre.right, source.top + tm, rm, ch, false},
      {dest.right - rm, dest.bottom - bm, rm, bm, source.left + centre.right, source.top + centre.bottom, rm, bm,
       true},
  };
  SetStretchBltMode(dc, HALFTONE);
  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (const TPart& p : parts) {
    // A target smaller than its margins gives the middle parts a negative size, and a margin of 0
    // gives empty parts; neither reaches GDI.
    if (p.w <= 0 || p.h <= 0 || p.sw <= 0 || p.sh <= 0) continue;
    if (p.corner) {
      if (useAlpha) AlphaBlendSame(dc, p.x, p.y, p.w, p.h, memory, p.sx, p.sy);
      else BitBlt(dc, p.x, p.y, p.w, p.h, memory, p.sx, p.sy, SRCCOPY);
    } else {
      if (useAlpha) AlphaBlendStretch(dc, p.x, p.y, p.w, p.h, memory, p.sx, p.sy, p.sw, p.sh);
      else StretchBlt(dc, p.x, p.y, p.w, p.h, memory, p.sx, p.sy, p.sw, p.sh, SRCCOPY);
    }
  }
  SelectObject(memory, old);
  DeleteDC(memory);
}

// ---- Colours.
void SplitRGB(TColor color, BYTE& r, BYTE& g, BYTE& b) {
  COLORREF c = ColorToRGB(color);
  r = GetRValue(c);
  g = GetGValue(c);
  b = GetBValue(c);
}

TColor JoinRGB(BYTE r, BYTE g, BYTE b) { return TColor(RGB(r, g, b)); }

void RGBToHSL(TColor color, BYTE& h, BYTE& s, BYTE& l) {
  const TRGB c = Channels(color);
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double light = (mx + mn) / 2;
  if (mx == mn) {
    // A grey has no hue; 0 stands for it.
    h = 0;
    s = 0;
    l = ClampByte(Round(mn * 255));
    return;
  }
  const double d = mx - mn;
  // mx is greater than mn here, so neither divisor can be 0.
  const double sat = light < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  // Each branch covers the third of the circle around its strongest channel: red at 0, green at 2
  // and blue at 4 of 6. Pure green gives 2 / 6, stored as 85, and pure blue 4 / 6, stored as 170.
  double hue = mx == r ? (g - b) / d : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
  hue /= 6;
  // Red with more blue than green lands below 0: (255, 0, 128) gives about -0.084, which wraps to
  // 0.916 and is stored as 234.
  if (hue < 0) hue += 1;
  h = ClampByte(Round(hue * 255));
  s = ClampByte(Round(sat * 255));
  l = ClampByte(Round(light * 255));
}

TColor HSLToRGB(BYTE hByte, BYTE sByte, BYTE lByte) {
  const double s = sByte / 255.0;
  if (s == 0) return JoinRGB(lByte, lByte, lByte);
  const double l = lByte / 255.0;
  // m2 is the highest channel and m1 the lowest. Hue 85, saturation 255 and lightness 128 give m2
  // = 1 and m1 = 1 / 255, so the colour is (1, 255, 1).
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  auto hue = [m1, m2](double x) {
    if (x < 0) x += 1;
    else if (x > 1) x -= 1;
    if (6 * x < 1) return m1 + (m2 - m1) * 6 * x;
    if (2 * x < 1) return m2;
    if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
    return m1;
  };
  const double h = hByte / 255.0;
  return ColorOf(Round(hue(h + 1.0 / 3) * 255), Round(hue(h) * 255), Round(hue(h - 1.0 / 3) * 255));
}

TColor MixColors(TColor color1, TColor color2, double x) {
  const TRGB a = Channels(color1), b = Channels(color2);
  return ColorOf(a.r + Round(x * (b.r - a.r)), a.g + Round(x * (b.g - a.g)), a.b + Round(x * (b.b - a.b)));
}

// The weights add up to 256, so the shift divides them out again and white stays 255.
BYTE GrayLevel(BYTE r, BYTE g, BYTE b) { return BYTE((77 * r + 151 * g + 28 * b) >> 8); }

TColor ScaleColor(TColor color, double factor) {
  const TRGB c = Channels(color);
  return ColorOf(Round(c.r * factor), Round(c.g * factor), Round(c.b * factor));
}

TColor BlendColors(TColor color1, TColor color2) {
  const TRGB a = Channels(color1), b = Channels(color2);
  // A fixed mix of 76 parts Color1 and 179 parts Color2, together 255, so two equal colours come
  // back unchanged. A channel of 255 mixed with 0 gives 76.
  auto blend = [](int x, int y) { return Round((76 * x + 179 * y) / 255.0); };
  return ColorOf(blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b));
}

// ---- Captions and small helpers.
int RemoveAmpersands(std::string& caption) { return RemoveAmpersandsOf(caption); }
int RemoveAmpersandsW(std::u16string& caption) { return RemoveAmpersandsOf(caption); }

void StripAmpersands(const std::string& caption, std::string& result) {
  result = caption;
  RemoveAmpersands(result);
}

void StripAmpersandsW(const std::u16string& caption, std::u16string& result) {
  result = caption;
  RemoveAmpersandsW(result);
}

bool IsCtrlShortcut(char letter, char16_t key, TShiftState shift) {
  if (!(shift & ssCtrl)) return false;
  // Both cases are compared because key may come in either. The cast through unsigned char keeps a
  // letter above 127 from being sign-extended into a different char16_t.
  auto upper = char16_t(static_cast<unsigned char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter));
  auto lower = char16_t(static_cast<unsigned char>(letter >= 'A' && letter <= 'Z' ? letter + 32 : letter));
  return key == upper || key == lower;
}

int FontHeightOf(TFont* font) {
  HDC screen = GetDC(0);
  HGDIOBJ old = SelectObject(screen, font->Handle());
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(0, screen);
  return metrics.tmHeight;
}
