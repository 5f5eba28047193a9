#pragma once
// An 8-bit RGB image with the few drawing rules a plot needs: integer-pixel
// lines (Bresenham, optionally thickened) for frames and grids, anti-aliased
// paths for data, rectangles and coverage blending for text. Everything
// outside the image or the clip rectangle is dropped.
#include <cstdint>
#include <vector>

#include "PictureMemory.h"

struct TColor {
  uint8_t r, g, b;
};

// A point in pixel space: (0, 0) is the top left corner of the first pixel,
// so the centre of pixel (i, j) is (i + 0.5, j + 0.5).
struct TPointF {
  double x, y;
};

struct TRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

class RasterImage {
public:
  RasterImage(int width, int height, TColor background);
  // The bytes of a picture of that size's pixels.
  static size_t Bytes(int width, int height) {
    return static_cast<size_t>(width > 0 ? width : 0) * 3 * static_cast<size_t>(height > 0 ? height : 0);
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const TPixels& Pixels() const { return pixels_; }  // rows of RGB

  void SetClip(const TRect& clip);
  void ClearClip();
  void Plot(int x, int y, TColor color);
  // Blends color over the pixel by coverage 0..255.
  void Blend(int x, int y, TColor color, int coverage);
  void Line(int x0, int y0, int x1, int y1, TColor color, int thickness = 1);
  // A polyline of that width with round joins and ends, each pixel covered by
  // the share of it under the stroke. Coverage is taken once per pixel over
  // the whole path, so joins of short segments do not darken.
  void StrokePath(const std::vector<TPointF>& points, TColor color, double width);
  void DashedLine(int x0, int y0, int x1, int y1, TColor color, int dash);
  void FillRect(const TRect& rect, TColor color);
  void FrameRect(const TRect& rect, TColor color);

private:
  // A path's coverage while it is stroked, kept zero between paths: only
  // the pixels a path touched are cleared after it, not its whole box (a
  // waveform across the plot has a box of the plot, and a chart hundreds of
  // them). Not copied with the picture. Its room lies beside the pixels,
  // in pages their making touched already.
  struct TStrokeRoom {
    std::vector<uint8_t, TPictureAllocator<uint8_t>> coverage;  // by pixel of the path's box, row by row
    std::vector<uint32_t> touched;  // the cells of coverage above zero
    TStrokeRoom() = default;
    TStrokeRoom(const TStrokeRoom&) {}
    TStrokeRoom& operator=(const TStrokeRoom&) { return *this; }
    TStrokeRoom(TStrokeRoom&&) = default;
    TStrokeRoom& operator=(TStrokeRoom&&) = default;
  };
  int width_, height_;
  TRect clip_;
  TPixels pixels_;
  TStrokeRoom stroke_;
};
