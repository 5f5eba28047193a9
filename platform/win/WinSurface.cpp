/*
 * Allocates, copies, resizes and frees a surface's pixel store, and reads and writes single pixels
 * in it. The constructors fix the format and stride first, since the size of the store follows
 * from them. Get and Set then find a pixel through its row, which hides the row order from
 * callers. Resize builds a second surface and moves it in, so pointers into the old store end
 * there.
 */
#include "WinSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {
// Rows are padded to four bytes, as in a DIB: 5 pixels of 24 bits take 15 bytes and get 16.
int StrideOf(int width, int bpp) { return ((width * (bpp / 8)) + 3) & ~3; }

// From this size a zeroed store is mapped on its own (see bits_).
constexpr size_t kOwnMapping = size_t(1) << 20;
}  // namespace

// Unmapping needs the length, so the deleter carries it along with the pointer.
void TSurface::TFree::operator()(uint8_t* p) const {
  if (mapped) munmap(p, mapped);
  else std::free(p);
}

// An empty surface has no pixel store, as an empty vector had none.
TSurface::TBytes TSurface::NewBytes(size_t size, bool zeroed) {
  if (size == 0) return nullptr;
  if (zeroed && size >= kOwnMapping) {
    // Anonymous pages read as zero, so no clearing is needed.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return TBytes(static_cast<uint8_t*>(p), TFree{size});
  }
  auto* p = static_cast<uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size));
  if (!p) throw std::bad_alloc();
  return TBytes(p);
}

TSurface::TSurface(int width, int height, int bitsPerPixel, bool topDown, bool monochrome)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bpp_(monochrome ? 32 : bitsPerPixel),
      topDown_(topDown),
      mono_(monochrome),
      stride_(StrideOf(width_, bpp_)),
      bits_(NewBytes(size_t(stride_) * size_t(height_), true)) {}

TSurface::TSurface(const TSurface& other)
    : width_(other.width_),
      height_(other.height_),
      bpp_(other.bpp_),
      topDown_(other.topDown_),
      mono_(other.mono_),
      stride_(other.stride_),
      bits_(NewBytes(size_t(stride_) * size_t(height_), false)) {
  // An empty surface has a null store, which must not reach memcpy.
  if (bits_) std::memcpy(bits_.get(), other.bits_.get(), size_t(stride_) * size_t(height_));
}

uint32_t TSurface::Get(int x, int y) const {
  if (!Contains(x, y)) return 0;
  const uint8_t* p = Row(y) + size_t(x) * size_t(bpp_ / 8);
  if (bpp_ == 24) return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void TSurface::Set(int x, int y, uint32_t pixel) {
  if (!Contains(x, y)) return;
  uint8_t* p = const_cast<uint8_t*>(Row(y)) + size_t(x) * size_t(bpp_ / 8);
  if (mono_) {
    // The nearer of black and white.
    const int sum = int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
    // 384 is three times 128: a grey of 128 turns white, one of 127 (sum 381) black.
    pixel = sum >= 384 ? kWhitePixel : 0;
  }
  if (bpp_ == 24) {
    p[0] = uint8_t(pixel), p[1] = uint8_t(pixel >> 8), p[2] = uint8_t(pixel >> 16);
    return;
  }
  std::memcpy(p, &pixel, 4);
}

void TSurface::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  TSurface next(width, height, bpp_, topDown_, mono_);
  // Copied by coordinates, not as a block, because the stride and the place of bottom-up rows
  // change with the size. Newly exposed pixels stay 0.
  for (int y = 0; y < std::min(height_, next.height_); ++y)
    for (int x = 0; x < std::min(width_, next.width_); ++x) next.Set(x, y, Get(x, y));
  *this = std::move(next);
}
