#pragma once
// Fixtures of the GDI tests: a memory DC over a DIB section, and a zoomed PNG
// of small pictures for a person to look at.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WinGdi.h"
#include "WinPng.h"

namespace gdi_test {
// A memory DC over a 32-bit top-down DIB section, filled with one colour.
struct TDib {
  HDC dc = 0;
  HBITMAP bitmap = 0, previous = 0;
  uint32_t* bits = nullptr;
  int width, height;
  bool topDown;
  TDib(int w, int h, COLORREF fill = RGB(0, 0, 0), bool topDownRows = true)
      : width(w), height(h), topDown(topDownRows) {
    BITMAPINFO info{};
    info.bmiHeader = {40, w, topDown ? -h : h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(0);
    previous = SelectObject(dc, bitmap);
    HBRUSH b = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, b);
    DeleteObject(b);
  }
  ~TDib() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // Straight from the bits, whatever the DC's clip and transform.
  COLORREF Bits(int x, int y) const {
    const uint32_t p = bits[size_t(topDown ? y : height - 1 - y) * size_t(width) + size_t(x)];
    return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
  }
  // The picture as rows of '#' (the colour) and '.' (anything else).
  std::string Mask(COLORREF c) const {
    std::string s;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) s += At(x, y) == c ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

// Small pictures side by side, each pixel a zoom-sized square, a grey line
// between the pixels: for a person to look at single pixels.
inline void WriteZoomedPng(const std::vector<std::unique_ptr<TDib>>& pictures, int zoom, const char* name) {
  int width = 0, height = 0;
  for (const auto& p : pictures) width += p->width * zoom + zoom, height = std::max(height, p->height * zoom);
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 255);
  int left = 0;
  for (const auto& p : pictures) {
    for (int y = 0; y < p->height * zoom; ++y)
      for (int x = 0; x < p->width * zoom; ++x) {
        const COLORREF c = x % zoom == 0 || y % zoom == 0 ? RGB(160, 160, 160) : p->Bits(x / zoom, y / zoom);
        uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(left + x)) * 3];
        out[0] = GetRValue(c), out[1] = GetGValue(c), out[2] = GetBValue(c);
      }
    left += p->width * zoom + zoom;
  }
  std::ofstream(name, std::ios::binary) << EncodePngRgb(width, height, rgb.data());
}
}  // namespace gdi_test
