#pragma once
// What the control library's tests share: bitmaps to draw on, their pixels,
// and PNG copies of them for a person to look at.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "ClientHolder.h"
#include "Graphics.h"
#include "WinLook.h"
#include "XPControls.h"
#include "WinPng.h"

namespace controls_test {
// A 24-bit bitmap filled with one colour.
inline TBitmap* NewBitmap(int width, int height, TColor fill = clWhite) {
  auto* b = new TBitmap();
  b->SetPixelFormat(TPixelFormat::pf24bit);
  b->SetSize(width, height);
  b->Canvas()->Brush()->SetColor(fill);
  b->Canvas()->FillRect(Rect(0, 0, width, height));
  return b;
}

inline COLORREF PixelAt(TBitmap& b, int x, int y) { return b.Canvas()->Pixels(x, y); }

// The smallest rectangle holding every pixel that differs from the background.
inline TRect InkBox(TBitmap& b, COLORREF background = RGB(255, 255, 255)) {
  TRect box{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (PixelAt(b, x, y) != background) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

// Written beside the test's working folder.
inline std::string WritePng(TBitmap& b, const std::string& name) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(b.Width()) * size_t(b.Height()) * 3);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      COLORREF c = PixelAt(b, x, y);
      rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  const std::string path = (std::filesystem::current_path() / name).string();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    WritePngRgb(f, b.Width(), b.Height(), rgb.data());
    std::fclose(f);
  }
  return path;
}
// A look for the length of a test (the host's preference on at look 1 unless
// given), the classic look again afterwards; the colour table follows both.
struct TLook {
  explicit TLook(int level) : TLook(level, level == 1) {}
  TLook(int level, bool luna) {
    SetSystemLook(level);
    SetHostUseLuna(luna);
    InitXPColors();
  }
  ~TLook() {
    SetSystemLook(0);
    SetHostUseLuna(false);
    InitXPColors();
  }
};
}  // namespace controls_test
