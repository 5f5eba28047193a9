#pragma once
// 32-bit images with an alpha channel: the light TAlphaImage the skins are
// loaded into, and TAlphaBitmap, the picture class of the "img" format.
//
// Both hold premultiplied pixels in a bottom-up DIB section. Their stream
// (resources, "img" files, form data) is zlib-compressed at level 9: a length
// word L, a 40-byte info header and W x H straight BGRA pixels, bottom row first.
#include <cstdint>
#include <memory>
#include <string>
#include "Graphics.h"

// An alpha image read from the module's RCDATA resources or a stream. After
// a failed load it is 0 x 0 without a DIB and draws nothing.
class TAlphaImage : public TObject {
public:
  TAlphaImage() = default;
  explicit TAlphaImage(const std::string& resourceName);
  ~TAlphaImage() override;
  TAlphaImage(const TAlphaImage&) = delete;
  TAlphaImage& operator=(const TAlphaImage&) = delete;

  // The RCDATA resource of that name in the module this library is linked
  // into (EResNotFound without it); the name is kept for reloads.
  void LoadFromResource(const std::string& name);
  // The compressed alpha stream; the old DIB goes first.
  void LoadFromStream(TStream& stream);
  // Pixels of exactly that colour take newColor's; alpha stays.
  void ReplaceColor(TColor color, TColor newColor);

  HBITMAP Handle() const { return dib_; }
  // Premultiplied B, G, R, A; rows bottom-up, Width() * 4 bytes each.
  uint8_t* Bits() const { return bits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return !dib_; }
  const std::string& ResourceName() const { return resourceName_; }
  // Blends source (in image pixels) into dest, stretching as needed.
  void DrawPart(HDC dc, const TRect& source, const TRect& dest) const;
  void Draw(HDC dc, int x, int y) const;

private:
  void Clear();
  HBITMAP dib_ = 0;
  uint8_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  std::string resourceName_;
};

// The image that assigned alpha bitmaps share; its DIB goes with the last
// reference.
struct TAlphaBitmapImage {
  HBITMAP Handle = 0;
  uint8_t* Bits = nullptr;
  int Height = 0, Width = 0;
  bool Grayed = false;
  TAlphaBitmapImage() = default;
  TAlphaBitmapImage(const TAlphaBitmapImage&) = delete;
  TAlphaBitmapImage& operator=(const TAlphaBitmapImage&) = delete;
  ~TAlphaBitmapImage();
};

class TAlphaBitmap;

// The canvas of an alpha bitmap: a memory DC made on demand with the image's
// DIB selected; what is drawn on it notifies the bitmap.
class TAlphaBitmapCanvas : public TCanvas {
public:
  explicit TAlphaBitmapCanvas(TAlphaBitmap* bitmap) : bitmap_(bitmap) {}
  ~TAlphaBitmapCanvas() override { FreeContext(); }
  // Gives the DIB back and deletes the DC; the next drawing makes a new one.
  void FreeContext();

protected:
  void CreateHandle() override;

private:
  TAlphaBitmap* bitmap_;
  HGDIOBJ oldBitmap_ = 0;
};

class TAlphaBitmap : public TGraphic {
public:
  TAlphaBitmap();
  ~TAlphaBitmap() override;
  void Assign(TPersistent* source) override;

  int Width() override { return image_->Width; }
  int Height() override { return image_->Height; }
  // A new DIB of the new size keeping what fits; the rest is opaque black.
  void SetWidth(int v) override { Resize(v, image_->Height); }
  void SetHeight(int v) override { Resize(image_->Width, v); }
  void SetSize(int w, int h) override { Resize(w, h); }
  bool Empty() override { return !image_->Handle || !image_->Width || !image_->Height; }
  // Also derives the alpha of an image without its own from the colour of
  // its bottom-left pixel.
  void SetTransparent(bool v) override;
  bool HasAlpha() const { return hasAlpha_; }
  bool Grayed() const { return image_->Grayed; }
  void SetGrayed(bool v);
  TAlphaBitmapCanvas* Canvas();
  HBITMAP Handle() const { return image_->Handle; }
  uint8_t* Bits() const { return image_->Bits; }

  void Draw(TCanvas* canvas, const TRect& r) override;
  void DrawAt(TCanvas* canvas, int x, int y);
  // Per-pixel alpha blend, or, without an alpha channel, the bottom-left
  // colour keyed out.
  virtual void DrawPart(TCanvas* canvas, const TRect& source, const TRect& dest);
  // The compressed alpha stream (after its zlib header was recognised);
  // the image changes only once the whole stream was read.
  virtual void ReadAlphaData(TStream& stream);

  // The compressed alpha stream, or a plain BMP file (with or without a
  // leading length word), which is colour-keyed.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void LoadFromClipboardFormat(UINT format, HANDLE data) override;
  void SaveToClipboardFormat(UINT& format, HANDLE& data) override;

private:
  friend class TAlphaBitmapCanvas;
  void Resize(int w, int h);
  void MakePrivate();
  void Install(std::shared_ptr<TAlphaBitmapImage> image);
  void DeriveAlpha();
  std::shared_ptr<TAlphaBitmapImage> image_;
  std::unique_ptr<TAlphaBitmapCanvas> canvas_;
  bool hasAlpha_ = true;
};

// Unit start-up: registers "img"; shutdown unregisters it.
void InitAlphaImage();
void FinalizeAlphaImage();
