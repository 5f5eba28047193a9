#pragma once
// The image list: images of one size, each with its mask, drawn by index.
#include <memory>
#include <vector>
#include "Graphics.h"

class TCustomImageList : public TComponent {
public:
  explicit TCustomImageList(TComponent* owner) : TComponent(owner) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size empties the list, as the system's image list does.
  void SetSize(int width, int height);
  void SetWidth(int v) { SetSize(v, height_); }
  void SetHeight(int v) { SetSize(width_, v); }
  int Count() const { return int(images_.size()); }
  // A strip wider than the list adds one image per Width pixels; white mask
  // pixels are transparent. Answers the index of the first image added.
  int Add(TBitmap* image, TBitmap* mask);
  // Pixels of maskColor (clDefault: the bottom-left pixel's) are transparent.
  int AddMasked(TBitmap* image, TColor maskColor);
  void Delete(int index);
  void Clear();
  // Disabled images are drawn greyed.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  // The image on a white ground, as a bitmap of the list's size.
  void GetBitmap(int index, TBitmap* image);
  TNotifyEvent OnChange;

protected:
  void Change();

private:
  using TMaskTest = std::function<bool(TBitmap* image, int x, int y)>;
  int AddImages(TBitmap* image, const TMaskTest& transparent);
  int width_ = 16, height_ = 16;
  std::vector<std::unique_ptr<TBitmap>> images_;  // 32-bit, premultiplied alpha
};

class TImageList : public TCustomImageList {
public:
  using TCustomImageList::TCustomImageList;
};
