#include "RasterImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

RasterImage::RasterImage(int width, int height, TColor background)
    : width_(width), height_(height), clip_{0, 0, width, height} {
  // One row of the background, then copies of it: the picture is written
  // once, not cleared first and then painted a byte at a time.
  const size_t stride = static_cast<size_t>(std::max(width, 0)) * 3;
  const size_t rows = static_cast<size_t>(std::max(height, 0));
  std::vector<uint8_t> row(stride);
  for (size_t i = 0; i < stride; i += 3) {
    row[i] = background.r;
    row[i + 1] = background.g;
    row[i + 2] = background.b;
  }
  pixels_.reserve(Bytes(width, height));
  for (size_t y = 0; y < rows; ++y) pixels_.insert(pixels_.end(), row.begin(), row.end());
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

namespace {
// The offset from (px, py) to the nearest point of the segment from a to b.
struct TOffset {
  double dx, dy;
};
TOffset SegmentOffset(double px, double py, const TPointF& a, const TPointF& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return {px - (a.x + t * dx), py - (a.y + t * dy)};
}
// The share of a pixel under an edge at distance d from its centre, for a
// box filter one pixel wide, as 0..255. The root of the squared distance
// is within a few units in the last place of the exact distance, so only a
// share that lies about halfway between two steps needs the exact one
// (hypot, many times as dear) to round as it does.
uint8_t EdgeCoverage(double radius, double distance2, const TOffset& d) {
  const double near = std::clamp(radius + 0.5 - std::sqrt(distance2), 0.0, 1.0) * 255;
  if (std::abs(near - std::floor(near) - 0.5) > 1e-6) return static_cast<uint8_t>(std::lround(near));
  return static_cast<uint8_t>(std::lround(std::clamp(radius + 0.5 - std::hypot(d.dx, d.dy), 0.0, 1.0) * 255));
}
}  // namespace

void RasterImage::StrokePath(const std::vector<TPointF>& points, TColor color, double width) {
  if (points.empty()) return;
  const double radius = width / 2, reach = radius + 1;
  // A pixel whose centre is surely farther than radius + 0.5 from the path
  // gets nothing, one surely nearer than radius - 0.5 all: decided on the
  // squared distance, with a margin far wider than the rounding between it
  // and the exact distance, so only the pixels on the edge take a root.
  const double outside = (radius + 0.5) * (radius + 0.5) * (1 + 1e-9);
  const double inside = radius > 0.5 ? (radius - 0.5) * (radius - 0.5) * (1 - 1e-9) : -1;
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const TPointF& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // the caller clips wild values
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const TRect box{std::max(clip_.left, static_cast<int>(std::floor(minX - reach))),
                  std::max(clip_.top, static_cast<int>(std::floor(minY - reach))),
                  std::min(clip_.right, static_cast<int>(std::ceil(maxX + reach))),
                  std::min(clip_.bottom, static_cast<int>(std::ceil(maxY + reach)))};
  if (box.left >= box.right || box.top >= box.bottom) return;
  const size_t boxWidth = static_cast<size_t>(box.right - box.left);
  const size_t cells = boxWidth * static_cast<size_t>(box.bottom - box.top);
  auto& coverage = stroke_.coverage;
  std::vector<uint32_t>& touched = stroke_.touched;
  if (coverage.size() < cells) coverage.resize(cells, 0);
  touched.clear();
  for (size_t i = 0; i < points.size(); ++i) {
    const TPointF& a = points[i];
    const TPointF& b = points[i + 1 < points.size() ? i + 1 : i];
    const int x0 = std::max(box.left, static_cast<int>(std::floor(std::min(a.x, b.x) - reach)));
    const int x1 = std::min(box.right, static_cast<int>(std::ceil(std::max(a.x, b.x) + reach)));
    const int y0 = std::max(box.top, static_cast<int>(std::floor(std::min(a.y, b.y) - reach)));
    const int y1 = std::min(box.bottom, static_cast<int>(std::ceil(std::max(a.y, b.y) + reach)));
    for (int y = y0; y < y1; ++y) {
      const size_t row = static_cast<size_t>(y - box.top) * boxWidth;
      for (int x = x0; x < x1; ++x) {
        const TOffset d = SegmentOffset(x + 0.5, y + 0.5, a, b);
        const double distance2 = d.dx * d.dx + d.dy * d.dy;
        if (distance2 > outside) continue;
        const auto value = distance2 < inside ? uint8_t{255} : EdgeCoverage(radius, distance2, d);
        const size_t at = row + static_cast<size_t>(x - box.left);
        uint8_t& c = coverage[at];
        if (value <= c) continue;
        if (!c) touched.push_back(static_cast<uint32_t>(at));
        c = value;
      }
    }
  }
  // Each pixel is blended once, whatever the order: by the cells touched.
  for (const uint32_t at : touched) {
    const int x = box.left + static_cast<int>(at % boxWidth), y = box.top + static_cast<int>(at / boxWidth);
    Blend(x, y, color, coverage[at]);
    coverage[at] = 0;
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
