/*
 * Loads, recolours, draws and saves 32-bit images held in bottom-up DIB sections. Both image
 * classes take the compressed form through ReadAlphaStream, which checks the header and
 * premultiplies the colours, and copy its pixels into a new DIB. TAlphaBitmap also accepts plain
 * bitmaps, whose alpha is derived from a key colour, and its canvas selects the DIB into a memory
 * DC. That selection dictates the order of calls: the canvas context is freed before an image is
 * replaced, and a shared image is copied before it is drawn on.
 */
#include "AlphaImage.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>
#include "ResourceStreams.h"
#include "XPGraphics.h"
#include "ZLibStreams.h"

namespace {
// LoadFromStream recognises the compressed form by these two bytes, so SaveToStream has to keep
// writing at the level that produces them.
constexpr uint8_t kZlibMax[2] = {0x78, 0xDA};  // a zlib stream written at level 9
constexpr uint32_t kHeaderSize = 40;

// Premultiplied pixels, bottom row first, as a DIB holds them.
struct TAlphaPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

// The division rounds down: 200 under alpha 128 is 25600 / 255, held as 100. With both factors at
// most 255 the result never exceeds alpha.
uint8_t Premultiplied(uint32_t channel, uint32_t alpha) { return uint8_t(channel * alpha / 255); }
// The smallest straight value that premultiplies back to the held one.
uint8_t Straight(uint32_t held, uint32_t alpha) {
  // Rounds up where Premultiplied rounds down: 50 held under alpha 100 gives 12849 / 100 = 128,
  // which premultiplies to 50 again, while 127 would give 49. The cap matters only for a held
  // value above its alpha.
  return alpha ? uint8_t(std::min<uint32_t>(255, (held * 255 + alpha - 1) / alpha)) : 0;
}

void Skip(TStream& stream, uint64_t count) {
  uint8_t scrap[4096];
  // The bytes are read and dropped in pieces of the scrap buffer: 10000 goes as 4096, 4096 and
  // 1808. Read and step use the same minimum, so count cannot wrap below 0.
  for (; count > 0; count -= std::min<uint64_t>(count, sizeof scrap))
    stream.ReadBuffer(scrap, int64_t(std::min<uint64_t>(count, sizeof scrap)));
}

// The expanded alpha stream: the length word, the header and the pixels. A
// header that cannot describe the block that follows is refused before any
// pixel is read or any memory is taken for them.
TAlphaPixels ReadAlphaStream(TStream& stream) {
  const char* bad = "Alpha image data is not valid";
  uint32_t length = 0;
  stream.ReadBuffer(&length, sizeof length);
  if (length < kHeaderSize) throw EReadError(bad);
  BITMAPINFOHEADER h{};
  stream.ReadBuffer(&h, sizeof h);
  if (h.biSize < kHeaderSize || h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount != 32) throw EReadError(bad);
  // Widened before multiplying: two sides of 2^31 - 1 times 4 still fit 64 bits, so the limit
  // below is tested against the true size.
  const uint64_t bytes = uint64_t(h.biWidth) * uint64_t(h.biHeight) * 4;
  if (bytes > uint64_t(std::numeric_limits<int32_t>::max()) || uint64_t(length) < h.biSize + bytes)
    throw EReadError(bad);
  // A header longer than 40 bytes is accepted, and its extra part is passed over to reach the
  // first pixel. The checks above keep this count and the later one from going below 0.
  Skip(stream, h.biSize - kHeaderSize);
  TAlphaPixels out{h.biWidth, h.biHeight, std::vector<uint8_t>(size_t(bytes))};
  stream.ReadBuffer(out.bgra.data(), int64_t(bytes));
  Skip(stream, length - h.biSize - bytes);
  // Asking past the block makes the zlib stream check its trailer: a damaged
  // stream that still expanded to enough bytes is caught here.
  uint8_t after;
  stream.Read(&after, 1);
  for (size_t i = 0; i < out.bgra.size(); i += 4)
    for (size_t c = 0; c < 3; ++c) out.bgra[i + c] = Premultiplied(out.bgra[i + c], out.bgra[i + 3]);
  return out;
}

BITMAPINFOHEADER AlphaHeader(int w, int h) {
  return {kHeaderSize, w, h, 1, 32, BI_RGB, DWORD(uint32_t(w) * 4 * uint32_t(h)), 0, 0, 0, 0};
}

// A 32-bit bottom-up DIB section of w x h (pixels zero).
HBITMAP NewAlphaDib(int w, int h, uint8_t*& bits) {
  BITMAPINFO info{};
  // The positive height makes the rows run bottom-up. Rows of 4-byte pixels need no padding, which
  // lets callers copy the whole block at once.
  info.bmiHeader = AlphaHeader(w, h);
  void* b = nullptr;
  HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &b, nullptr, 0);
  if (!dib || !b) {
    if (dib) DeleteObject(dib);
    throw EOutOfResources("Out of system resources");
  }
  bits = static_cast<uint8_t*>(b);
  return dib;
}

// The top row lies last in memory: in a 3 x 2 image pixel (1, 0) is at byte (1 * 3 + 1) * 4 = 16
// and (1, 1) at byte 4.
uint8_t* Pixel(uint8_t* bits, int width, int height, int x, int y) {
  return bits + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;  // y from the top
}

void BlendFromDC(HDC dc, HDC source, const TRect& s, const TRect& d) {
  SetStretchBltMode(dc, HALFTONE);
  // AC_SRC_ALPHA expects premultiplied colours; the constant 255 adds no fading on top of each
  // pixel's alpha.
  AlphaBlend(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, source, s.left, s.top, s.right - s.left,
             s.bottom - s.top, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
}
}  // namespace

// ---- TAlphaImage.
TAlphaImage::TAlphaImage(const std::string& resourceName) { LoadFromResource(resourceName); }
TAlphaImage::~TAlphaImage() { Clear(); }

void TAlphaImage::Clear() {
  if (dib_) DeleteObject(dib_);
  dib_ = 0, bits_ = nullptr, width_ = height_ = 0;
}

void TAlphaImage::LoadFromResource(const std::string& name) {
  TResourceStream s(HInstance(), name, RT_RCDATA);
  // Recorded before decoding, so the name is the new one even if LoadFromStream then throws.
  resourceName_ = name;
  LoadFromStream(s);
}

void TAlphaImage::LoadFromStream(TStream& stream) {
  TDecompressionStream z(stream);
  Clear();
  TAlphaPixels p = ReadAlphaStream(z);
  uint8_t* bits = nullptr;
  dib_ = NewAlphaDib(p.width, p.height, bits);
  std::memcpy(bits, p.bgra.data(), p.bgra.size());
  bits_ = bits, width_ = p.width, height_ = p.height;
}

void TAlphaImage::ReplaceColor(TColor color, TColor newColor) {
  const COLORREF from = ColorToRGB(color), to = ColorToRGB(newColor);
  const uint8_t fromBgr[3] = {GetBValue(from), GetGValue(from), GetRValue(from)};
  const uint8_t toBgr[3] = {GetBValue(to), GetGValue(to), GetRValue(to)};
  // GDI may still have drawing queued for the DIB, which must land before its memory is touched
  // directly.
  GdiFlush();
  // Held pixels are premultiplied: a colour matches as its loader would
  // have stored it under the pixel's alpha, and is stored the same way.
  for (size_t i = 0, n = size_t(width_) * size_t(height_) * 4; i < n; i += 4) {
    uint8_t* p = bits_ + i;
    const uint32_t a = p[3];
    if (!a) continue;
    bool same = true;
    // Under alpha 128 a searched 200 is compared as 100. Since 201 is held as 100 too, a near
    // colour can match in partly transparent pixels.
    for (int c = 0; c < 3; ++c) same = same && p[c] == Premultiplied(fromBgr[c], a);
    if (same)
      for (int c = 0; c < 3; ++c) p[c] = Premultiplied(toBgr[c], a);
  }
}

void TAlphaImage::DrawPart(HDC dc, const TRect& source, const TRect& dest) const {
  if (!dib_) return;
  HDC memory = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(memory, dib_);
  BlendFromDC(dc, memory, source, dest);
  // The DIB has to leave the DC, since GDI does not delete a bitmap that is still selected.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void TAlphaImage::Draw(HDC dc, int x, int y) const {
  DrawPart(dc, Rect(0, 0, width_, height_), Bounds(x, y, width_, height_));
}

// ---- TAlphaBitmapImage and its canvas.
TAlphaBitmapImage::~TAlphaBitmapImage() {
  if (Handle) DeleteObject(Handle);
}

void TAlphaBitmapCanvas::FreeContext() {
  if (!HandleAllocated()) return;
  HDC dc = Handle();
  // The canvas lets go of the DC before it is deleted, and a repeated call then ends at the check
  // above.
  SetHandle(0);
  if (oldBitmap_) SelectObject(dc, oldBitmap_);
  oldBitmap_ = 0;
  DeleteDC(dc);
}

void TAlphaBitmapCanvas::CreateHandle() {
  FreeContext();
  // This may install a new image, so the handle is read only afterwards. The FreeContext inside
  // Install finds nothing to do, because the context was already freed above.
  bitmap_->MakePrivate();  // drawing must not reach another bitmap's pixels
  HDC dc = CreateCompatibleDC(0);
  oldBitmap_ = bitmap_->image_->Handle ? SelectObject(dc, bitmap_->image_->Handle) : 0;
  SetHandle(dc);
}

// ---- TAlphaBitmap.
namespace {
// A new image of w x h holding what fits of from's pixels (top-left kept),
// the rest opaque black; no DIB when either side is 0.
std::shared_ptr<TAlphaBitmapImage> CopiedImage(const TAlphaBitmapImage& from, int w, int h) {
  auto image = std::make_shared<TAlphaBitmapImage>();
  image->Grayed = from.Grayed;
  if (w <= 0 || h <= 0) return image;
  image->Handle = NewAlphaDib(w, h, image->Bits);
  image->Width = w, image->Height = h;
  GdiFlush();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* d = Pixel(image->Bits, w, h, x, y);
      // Enlarging 2 x 1 to 3 x 2 copies the two old pixels and fills column 2 and the whole lower
      // row.
      if (from.Bits && x < from.Width && y < from.Height) std::memcpy(d, Pixel(from.Bits, from.Width, from.Height, x, y), 4);
      else d[0] = d[1] = d[2] = 0, d[3] = 255;
    }
  return image;
}
}  // namespace

TAlphaBitmap::TAlphaBitmap() : image_(std::make_shared<TAlphaBitmapImage>()) {}

TAlphaBitmap::~TAlphaBitmap() {
  // The context goes first so that the DIB is no longer selected when the image's last reference
  // deletes it.
  if (canvas_) canvas_->FreeContext();
  image_.reset();
  canvas_.reset();
}

TAlphaBitmapCanvas* TAlphaBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TAlphaBitmapCanvas>(this);
    canvas_->OnChange = [this](TObject*) { Changed(); };
  }
  return canvas_.get();
}

void TAlphaBitmap::Install(std::shared_ptr<TAlphaBitmapImage> image) {
  if (canvas_) canvas_->FreeContext();
  image_ = std::move(image);
}

void TAlphaBitmap::MakePrivate() {
  // An image with one owner is left alone, which keeps its DIB and the canvas context.
  if (image_.use_count() > 1) Install(CopiedImage(*image_, image_->Width, image_->Height));
}

void TAlphaBitmap::Resize(int w, int h) { Install(CopiedImage(*image_, w, h)); }

void TAlphaBitmap::SetGrayed(bool v) {
  image_->Grayed = v;
  if (v) {
    MakePrivate();
    GdiFlush();
    // On the straight colours, so that partly transparent edges grey as
    // their opaque neighbours do and stay premultiplied.
    for (size_t i = 0, n = size_t(Width()) * size_t(Height()) * 4; i < n; i += 4) {
      uint8_t* p = image_->Bits + i;
      const uint32_t a = p[3];
      if (!a) continue;
      const uint32_t b = Straight(p[0], a), g = Straight(p[1], a), r = Straight(p[2], a);
      // The weights add up to 256, so white stays 255. The next line moves the level halfway to
      // white: 0 becomes 128 and 100 becomes 178.
      const uint32_t level = (77 * r + 151 * g + 28 * b) / 256;
      p[0] = p[1] = p[2] = Premultiplied(255 - (255 - level) / 2, a);
    }
  }
  Changed();
}

void TAlphaBitmap::SetTransparent(bool v) {
  TGraphic::SetTransparent(v);
  DeriveAlpha();
}

void TAlphaBitmap::DeriveAlpha() {
  // An image with its own alpha channel must keep it, so only colour-keyed ones go on.
  if (hasAlpha_ || Empty()) return;
  GdiFlush();
  const int w = Width(), h = Height();
  uint8_t* bits = image_->Bits;
  // Row h - 1 from the top is the first in memory, so this is the bottom-left pixel, whose colour
  // becomes transparent wherever it occurs.
  const uint8_t* key = Pixel(bits, w, h, 0, h - 1);
  const uint8_t k[3] = {key[0], key[1], key[2]};
  for (size_t i = 0, n = size_t(w) * size_t(h) * 4; i < n; i += 4) {
    const bool keyed = Transparent() && std::memcmp(bits + i, k, 3) == 0;
    bits[i + 3] = keyed ? 0 : 255;
  }
}

void TAlphaBitmap::Assign(TPersistent* source) {
  if (!source) {
    Install(std::make_shared<TAlphaBitmapImage>());
    hasAlpha_ = true;
    return Changed();
  }
  if (auto* a = dynamic_cast<TAlphaBitmap*>(source)) {
    if (a == this) return;
    Install(a->image_);
    hasAlpha_ = a->hasAlpha_;
    // The source still holds the image at this point, so this makes the copy at once, and later
    // changes to either bitmap do not reach the other.
    MakePrivate();
    return Changed();
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    Install(CopiedImage(TAlphaBitmapImage{}, b->Width(), b->Height()));
    // Must be false before SetTransparent below, or DeriveAlpha would return without doing
    // anything. That call in turn follows the copy, because the key colour is taken from the
    // copied pixels.
    hasAlpha_ = false;
    if (!Empty()) {
      Canvas()->CopyMode = SRCCOPY;
      Canvas()->CopyRect(Rect(0, 0, Width(), Height()), b->Canvas(), Rect(0, 0, Width(), Height()));
    }
    SetTransparent(true);
    return Changed();
  }
  TGraphic::Assign(source);
}

void TAlphaBitmap::Draw(TCanvas* canvas, const TRect& r) { DrawPart(canvas, Rect(0, 0, Width(), Height()), r); }

void TAlphaBitmap::DrawAt(TCanvas* canvas, int x, int y) {
  DrawPart(canvas, Rect(0, 0, Width(), Height()), Bounds(x, y, Width(), Height()));
}

void TAlphaBitmap::DrawPart(TCanvas* canvas, const TRect& s, const TRect& d) {
  if (Empty()) return;
  HDC dc = canvas->Handle(), source = Canvas()->Handle();
  SetStretchBltMode(dc, HALFTONE);
  if (hasAlpha_) return BlendFromDC(dc, source, s, d);
  const COLORREF key = GetPixel(source, 0, Height() - 1);
  TransparentStretchDraw(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, source, s.left, s.top,
                         s.right - s.left, s.bottom - s.top, TColor(key));
}

void TAlphaBitmap::ReadAlphaData(TStream& stream) {
  TAlphaPixels p = ReadAlphaStream(stream);
  // Built apart from the current image and installed last, so an exception on the way leaves the
  // bitmap as it was.
  auto image = std::make_shared<TAlphaBitmapImage>();
  image->Handle = NewAlphaDib(p.width, p.height, image->Bits);
  image->Width = p.width, image->Height = p.height;
  std::memcpy(image->Bits, p.bgra.data(), p.bgra.size());
  Install(std::move(image));
  hasAlpha_ = true;
}

void TAlphaBitmap::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t head[2] = {};
  stream.ReadBuffer(head, sizeof head);
  // The two bytes were only a peek; each of the readers below needs the stream from its beginning.
  stream.SetPosition(start);
  if (head[0] == kZlibMax[0] && head[1] == kZlibMax[1]) {
    TDecompressionStream z(stream);
    return ReadAlphaData(z);
  }
  if (head[0] != 'B' || head[1] != 'M') stream.Seek(4, soCurrent);  // a length word first
  TBitmap plain;
  plain.LoadFromStream(stream);
  Assign(&plain);
}

void TAlphaBitmap::SaveToStream(TStream& stream) {
  const int w = Width(), h = Height();
  const uint32_t bytes = uint32_t(w) * 4 * uint32_t(h);
  // Holds the length word, the header and the pixels. For 2 x 2 that is 4 + 40 + 16 = 60 bytes,
  // with a length word of 56, since it does not count itself.
  std::vector<uint8_t> block(sizeof(uint32_t) + kHeaderSize + bytes);
  const uint32_t length = kHeaderSize + bytes;
  const BITMAPINFOHEADER header = AlphaHeader(w, h);
  std::memcpy(block.data(), &length, sizeof length);
  std::memcpy(block.data() + sizeof length, &header, kHeaderSize);
  // Straight channels, which the reader's multiplication gives back exactly.
  GdiFlush();
  uint8_t* out = block.data() + sizeof length + kHeaderSize;
  for (uint32_t i = 0; i < bytes; i += 4) {
    const uint8_t* p = image_->Bits + i;
    for (int c = 0; c < 3; ++c) out[i + c] = Straight(p[c], p[3]);
    out[i + 3] = p[3];
  }
  TCompressionStream z(TCompressionLevel::clMax, stream);
  z.WriteBuffer(block.data(), int64_t(block.size()));
}

void TAlphaBitmap::LoadFromClipboardFormat(UINT, HANDLE) {
  throw EInvalidGraphicOperation("Clipboard does not support alpha images");
}
void TAlphaBitmap::SaveToClipboardFormat(UINT&, HANDLE&) {
  throw EInvalidGraphicOperation("Clipboard does not support alpha images");
}

void InitAlphaImage() {
  TPicture::RegisterFileFormat("img", "Compressed bitmaps with alpha channel", "TAlphaBitmap",
                               [] { return new TAlphaBitmap; });
}
// The same class name as in InitAlphaImage; the two strings have to change together.
void FinalizeAlphaImage() { TPicture::UnregisterGraphicClass("TAlphaBitmap"); }
