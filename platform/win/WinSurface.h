#pragma once
// A pixel store behind bitmaps and window surfaces: 32-bit BGRA (alpha in the
// top byte of a pixel), 24-bit BGR, or monochrome (kept as black and white
// 32-bit pixels). Rows run top-down or bottom-up, as the DIB said.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "WinTypes.h"

// A pixel as a 32-bit word: 0xAARRGGBB, which is B, G, R, A in memory.
inline uint32_t PixelOfColor(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ColorOfPixel(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }
constexpr uint32_t kWhitePixel = 0x00FFFFFF;

class TSurface {
public:
  TSurface(int width, int height, int bitsPerPixel, bool topDown, bool monochrome);
  TSurface(const TSurface& other);
  TSurface(TSurface&&) noexcept = default;
  TSurface& operator=(TSurface&&) noexcept = default;
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return mono_ ? 1 : bpp_; }
  bool Monochrome() const { return mono_; }
  bool TopDown() const { return topDown_; }
  int Stride() const { return stride_; }
  uint8_t* Bits() { return bits_.get(); }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Reads outside answer 0; writes outside are dropped.
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t pixel);
  // A row of a 32-bit surface as pixels, for fills that write whole spans.
  uint32_t* PixelRow(int y) { return reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(Row(y))); }
  // Window surfaces follow their window's size; pixels that still fit stay.
  void Resize(int width, int height);

private:
  struct TFree {
    TFree() : mapped(0) {}
    explicit TFree(size_t length) : mapped(length) {}
    void operator()(uint8_t* p) const;
    size_t mapped;  // length of the store's own mapping; 0 for a heap block
  };
  using TBytes = std::unique_ptr<uint8_t[], TFree>;
  static TBytes NewBytes(size_t size, bool zeroed);
  const uint8_t* Row(int y) const { return bits_.get() + size_t(topDown_ ? y : height_ - 1 - y) * size_t(stride_); }
  int width_, height_, bpp_;
  bool topDown_, mono_;
  int stride_;
  // A large zeroed store is a mapping of its own: its pages stay untouched
  // until drawn on, so a surface that never is (the screen's, in a batch
  // run) costs no page faults, whatever the C heap holds free.
  TBytes bits_;
};
