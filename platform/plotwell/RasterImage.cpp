#include "RasterImage.h"

#include <algorithm>
#include <cstdlib>

RasterImage::RasterImage(int width, int height, TColor background)
    : width_(width), height_(height), clip_{0, 0, width, height}, pixels_(static_cast<size_t>(width) * height * 3) {
  for (size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = background.r;
    pixels_[i + 1] = background.g;
    pixels_[i + 2] = background.b;
  }
}

void RasterImage::SetClip(const TRect& clip) {
  clip_ = {std::max(0, clip.left), std::max(0, clip.top), std::min(width_, clip.right), std::min(height_, clip.bottom)};
}

void RasterImage::ClearClip() { clip_ = {0, 0, width_, height_}; }

void RasterImage::Plot(int x, int y, TColor color) { Blend(x, y, color, 255); }

void RasterImage::Blend(int x, int y, TColor color, int coverage) {
  if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom || coverage <= 0) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
  const int a = std::min(coverage, 255);
  p[0] = static_cast<uint8_t>((color.r * a + p[0] * (255 - a) + 127) / 255);
  p[1] = static_cast<uint8_t>((color.g * a + p[1] * (255 - a) + 127) / 255);
  p[2] = static_cast<uint8_t>((color.b * a + p[2] * (255 - a) + 127) / 255);
}

void RasterImage::Line(int x0, int y0, int x1, int y1, TColor color, int thickness) {
  // Far-off ends come from wild data; the caller clips first, this only
  // keeps the loop bounded.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const int lo = -(thickness - 1) / 2, hi = thickness / 2;
  int err = dx + dy;
  for (;;) {
    for (int oy = lo; oy <= hi; ++oy)
      for (int ox = lo; ox <= hi; ++ox) Plot(x0 + ox, y0 + oy, color);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void RasterImage::DashedLine(int x0, int y0, int x1, int y1, TColor color, int dash) {
  // Only axis-parallel lines are dashed (grid lines).
  if (x0 == x1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      if ((y / dash) % 2 == 0) Plot(x0, y, color);
  } else {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
      if ((x / dash) % 2 == 0) Plot(x, y0, color);
  }
}

void RasterImage::FillRect(const TRect& rect, TColor color) {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) Plot(x, y, color);
}

void RasterImage::FrameRect(const TRect& rect, TColor color) {
  Line(rect.left, rect.top, rect.right - 1, rect.top, color);
  Line(rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1, color);
  Line(rect.left, rect.top, rect.left, rect.bottom - 1, color);
  Line(rect.right - 1, rect.top, rect.right - 1, rect.bottom - 1, color);
}
