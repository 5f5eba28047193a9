/*
 * Runs two short animations directly on the screen, greys bitmaps, draws grip dots and keeps one
 * shared set of images. Both animations move a TEdgeWalk from one rectangle towards another; each
 * frame is flushed, reported to the observer and held for the delay, which blocks the calling
 * thread. What they draw is taken away again before they return. The observer and the image set
 * live in function-local statics, made by the first call that asks for them.
 */
#include "XPTypes.h"
#include <cmath>
#include <memory>
#include "ResourceStreams.h"
#include "WinClock.h"
#include "WinPaint.h"
#include "XPGraphics.h"

namespace {
std::function<void()>& FrameObserver() {
  static std::function<void()> observer;
  return observer;
}
void FrameShown() {
  if (FrameObserver()) FrameObserver()();
}

std::unique_ptr<TUpDownImageSet>& ImageSet() {
  static std::unique_ptr<TUpDownImageSet> set;
  return set;
}

// Halves go to the even neighbour, as the animations want.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// The four edges moving from one rectangle to another in equal steps.
struct TEdgeWalk {
  // Edges stay fractional and are rounded only in Current, so rounding errors do not add up: 0 to
  // 10 in 4 steps runs 0, 2.5, 5, 7.5 and shows as 0, 2, 5, 8. The step count is a divisor, so
  // callers raise it to at least 1 first.
  double left, top, right, bottom;
  double dl, dt, dr, db;
  TEdgeWalk(const TRect& from, const TRect& to, int steps)
      : left(from.left), top(from.top), right(from.right), bottom(from.bottom),
        dl(double(to.left - from.left) / steps), dt(double(to.top - from.top) / steps),
        dr(double(to.right - from.right) / steps), db(double(to.bottom - from.bottom) / steps) {}
  TRect Current() const { return Rect(RoundEven(left), RoundEven(top), RoundEven(right), RoundEven(bottom)); }
  void Advance() { left += dl, top += dt, right += dr, bottom += db; }
};

struct TScreenDC {
  HDC dc = GetDC(0);
  ~TScreenDC() { ReleaseDC(0, dc); }
};
}  // namespace

void ConvertBitmapToGray(TBitmap* bitmap) {
  if (bitmap->PixelFormat() != TPixelFormat::pf32bit) bitmap->SetPixelFormat(TPixelFormat::pf32bit);
  for (int y = 0; y < bitmap->Height(); ++y) {
    auto* p = static_cast<uint8_t*>(bitmap->ScanLine(y));
    for (int x = 0; x < bitmap->Width(); ++x, p += 4) {
      // A pixel's bytes lie blue, green, red, alpha, hence the reversed indexes.
      const BYTE g = GrayLevel(p[2], p[1], p[0]);
      p[0] = p[1] = p[2] = g;
    }
  }
}

void AnimateFocusRect(const TRect& fromRect, const TRect& toRect, int steps, int delayMs) {
  steps = std::max(steps, 1);
  TScreenDC screen;
  // Focus rectangles invert: the second pass takes the first one's trail away.
  for (int pass = 0; pass < 2; ++pass) {
    // Both passes must start afresh from fromRect, because only identical rectangles cancel out.
    // From left 0 to 100 in 4 steps they fall at 0, 25, 50 and 75; toRect itself is not drawn.
    TEdgeWalk walk(fromRect, toRect, steps);
    for (int i = 0; i < steps; ++i) {
      const TRect r = walk.Current();
      DrawFocusRect(screen.dc, &r);
      GdiFlush();
      FrameShown();
      Sleep(DWORD(std::max(delayMs, 0)));
      walk.Advance();
    }
  }
}

void AnimateControlSlide(TWinControl* control, bool fadeOut, const TRect& fromRect, const TRect& toRect, int steps,
                         int delayMs) {
  steps = std::max(steps, 1);
  TBitmap image;
  image.SetPixelFormat(TPixelFormat::pf32bit);
  image.SetSize(control->Width(), control->Height());
  // The control is rendered once at its own size; each frame blends this picture into the current
  // rectangle.
  control->PaintTo(image.Canvas()->Handle(), 0, 0);
  TScreenDC screen;
  TBitmap saved;
  saved.SetPixelFormat(TPixelFormat::pf32bit);
  TEdgeWalk walk(fromRect, toRect, steps);
  for (int i = 1; i <= steps; ++i) {
    const TRect r = walk.Current();
    const int w = r.right - r.left, h = r.bottom - r.top;
    saved.SetSize(w, h);
    // The background is saved before blending and put back before the next frame saves its own;
    // otherwise overlapping frames would pick up the earlier picture.
    BitBlt(saved.Canvas()->Handle(), 0, 0, w, h, screen.dc, r.left, r.top, SRCCOPY);
    // Dividing by steps + 1 avoids both extremes: 4 steps give 51, 102, 153, 204, and a fade-out
    // runs from 204 down to 51.
    int alpha = RoundEven(i * 255.0 / (steps + 1));
    if (fadeOut) alpha = 255 - alpha;
    AlphaBlendConst(screen.dc, r.left, r.top, w, h, image.Canvas()->Handle(), 0, 0, image.Width(), image.Height(),
                    BYTE(alpha), 0);
    GdiFlush();
    FrameShown();
    Sleep(DWORD(std::max(delayMs, 0)));
    BitBlt(screen.dc, r.left, r.top, w, h, saved.Canvas()->Handle(), 0, 0, SRCCOPY);
    GdiFlush();
    walk.Advance();
  }
}

void DrawGripDots(TCanvas* canvas, int width, int height, bool vertical, int count) {
  // Dots are 3 pixels wide, 4 apart. A 40 by 9 horizontal grip with 5 dots starts at x = 10, y =
  // 3.
  int x = vertical ? (width - 3) / 2 : (width - 4 * count) / 2;
  int y = vertical ? (height - 4 * count) / 2 : (height - 3) / 2;
  const TColor dark = TColor(RGB(32, 64, 64)), mid = TColor(RGB(96, 128, 128)), light = clWhite;
  // The corners (2, 0) and (0, 2) of each dot stay as they were.
  const struct {
    int dx, dy;
    TColor color;
  } pattern[] = {{0, 0, dark}, {1, 0, dark}, {0, 1, dark}, {1, 1, mid}, {2, 1, light}, {1, 2, light}, {2, 2, light}};
  for (int i = 0; i < count; ++i) {
    for (const auto& p : pattern) canvas->SetPixel(x + p.dx, y + p.dy, p.color);
    (vertical ? y : x) += 4;
  }
}

void SetAnimationFrameObserver(std::function<void()> observer) { FrameObserver() = std::move(observer); }

void LoadUpDownImageSet() {
  if (ImageSet()) return;
  // Filled locally and handed over last, so an exception while loading leaves the holder empty and
  // a later call can try again.
  auto set = std::make_unique<TUpDownImageSet>();
  const struct {
    TAlphaImage TUpDownImageSet::*image;
    const char* name;
  } images[] = {
      {&TUpDownImageSet::BtnDown, "XPSPINBTNDOWN"},     {&TUpDownImageSet::BtnLeft, "XPSPINBTNLEFT"},
      {&TUpDownImageSet::BtnRight, "XPSPINBTNRIGHT"},   {&TUpDownImageSet::BtnUp, "XPSPINBTNUP"},
      {&TUpDownImageSet::GlyphDown, "XPSPINGLYPHDOWN"}, {&TUpDownImageSet::GlyphLeft, "XPSPINGLYPHLEFT"},
      {&TUpDownImageSet::GlyphRight, "XPSPINGLYPHRIGHT"}, {&TUpDownImageSet::GlyphUp, "XPSPINGLYPHUP"},
  };
  for (const auto& i : images) ((*set).*(i.image)).LoadFromResource(i.name);
  set->StdArrows.LoadFromResourceName(HInstance(), "STDARROWS");
  ImageSet() = std::move(set);
}

TUpDownImageSet* UpDownImageSet() { return ImageSet().get(); }
void FreeUpDownImageSet() { ImageSet().reset(); }
// Merely calling ImageSet constructs its static; statics are destroyed in reverse order of
// construction, so an early call makes it outlast later ones.
void InitUpDownImageSet() { (void)ImageSet(); }
