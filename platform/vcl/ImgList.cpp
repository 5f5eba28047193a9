#include "ImgList.h"
#include <algorithm>

void TCustomImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width, height_ = height;
  images_.clear();
  Change();
}
void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
}

int TCustomImageList::AddImages(TBitmap* image, const TMaskTest& transparent) {
  if (!image || image->Empty() || width_ <= 0 || height_ <= 0) return -1;
  const int first = Count(), n = std::max(1, image->Width() / width_);
  TCanvas* source = image->Canvas();
  for (int i = 0; i < n; ++i) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(TPixelFormat::pf32bit);
    b->SetSize(width_, height_);
    for (int y = 0; y < height_; ++y) {
      auto* row = static_cast<uint32_t*>(b->ScanLine(y));
      for (int x = 0; x < width_; ++x) {
        int sx = i * width_ + x;
        bool inside = sx < image->Width() && y < image->Height();
        COLORREF c = inside ? source->Pixels(sx, y) : 0;
        bool clear = !inside || transparent(image, sx, y);
        row[x] = clear ? 0 : 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
    }
    images_.push_back(std::move(b));
  }
  Change();
  return first;
}
int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  return AddImages(image, [mask](TBitmap*, int x, int y) {
    return mask && !mask->Empty() && mask->Canvas()->Pixels(x, y) == RGB(255, 255, 255);
  });
}
int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  COLORREF key = maskColor == clDefault && image && !image->Empty() ? image->Canvas()->Pixels(0, image->Height() - 1)
                                                                    : ColorToRGB(maskColor);
  return AddImages(image, [key](TBitmap* b, int x, int y) { return b->Canvas()->Pixels(x, y) == key; });
}
void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EInvalidGraphicOperation("Invalid ImageList Index");
  images_.erase(images_.begin() + index);
  Change();
}
void TCustomImageList::Clear() {
  images_.clear();
  Change();
}
void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  if (index < 0 || index >= Count()) return;
  TBitmap* b = images_[size_t(index)].get();
  TBitmap grey;
  if (!enabled) {  // luminance halved towards white, alpha kept
    grey.Assign(b);
    for (int row = 0; row < height_; ++row) {
      auto* p = static_cast<uint32_t*>(grey.ScanLine(row));
      for (int col = 0; col < width_; ++col) {
        uint32_t a = p[col] >> 24, r = (p[col] >> 16) & 0xFF, g = (p[col] >> 8) & 0xFF, bl = p[col] & 0xFF;
        if (!a) continue;
        uint32_t l = (77 * r + 151 * g + 28 * bl) / 256, v = 255 - (255 - l) / 2;
        p[col] = (a << 24) | (v << 16) | (v << 8) | v;
      }
    }
    b = &grey;
  }
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(canvas->Handle(), x, y, width_, height_, b->Canvas()->Handle(), 0, 0, width_, height_, blend);
  canvas->Changed();
}
void TCustomImageList::GetBitmap(int index, TBitmap* image) {
  if (!image || index < 0 || index >= Count()) return;
  image->SetSize(width_, height_);
  image->Canvas()->Brush()->SetColor(clWhite);
  image->Canvas()->FillRect(Rect(0, 0, width_, height_));
  Draw(image->Canvas(), 0, 0, index);
}
