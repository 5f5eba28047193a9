/*
 * Manages an image-list handle that is created on demand, replaced whole when data is read, and
 * destroyed with the object. Successful changes to the images or their size end in Change(), which
 * calls the list's own handler first and then the registered links. List and links point at each
 * other, so both destructors undo the tie. Streaming wraps a TStream in an adapter for the
 * image-list functions, and the same written bytes decide whether a list differs from its
 * ancestor.
 */
#include "ImgList.h"
#include <algorithm>
#include <vector>
#include "FormStreams.h"

BOOL TStreamAdapter::Read(void* buffer, ULONG size, ULONG* read) {
  const int64_t n = stream_.Read(buffer, size);
  // A negative count would turn huge in the unsigned ULONG, so it is reported as 0. A short read
  // reports its real count but still answers false.
  if (read) *read = ULONG(std::max<int64_t>(n, 0));
  return n == int64_t(size);
}

BOOL TStreamAdapter::Write(const void* buffer, ULONG size, ULONG* written) {
  const int64_t n = stream_.Write(buffer, size);
  if (written) *written = ULONG(std::max<int64_t>(n, 0));
  return n == int64_t(size);
}

TCustomImageList::~TCustomImageList() {
  // A link may outlive the list; with its sender cleared, its destructor does not call into a
  // destroyed list.
  for (TChangeLink* link : links_) link->sender_ = nullptr;
  if (handle_) ImageList_Destroy(handle_);
}

HIMAGELIST TCustomImageList::Handle() {
  if (!handle_) handle_ = ImageList_Create(width_, height_, ILC_MASK | ILC_COLOR32, 4, 4);
  return handle_;
}

void TCustomImageList::SetHandle(HIMAGELIST handle) {
  // Setting the same handle again must stop here, or the next line would destroy the list about to
  // be kept.
  if (handle == handle_) return;
  if (handle_) ImageList_Destroy(handle_);
  handle_ = handle;
  if (handle_) ImageList_GetIconSize(handle_, &width_, &height_);
  Change();
}

void TCustomImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width, height_ = height;
  if (handle_) ImageList_SetIconSize(handle_, width, height);
  Change();
}

void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
  // A copy is walked because a handler may register or unregister links, which would invalidate
  // iterators into links_.
  for (TChangeLink* link : std::vector<TChangeLink*>(links_))
    if (link->OnChange) link->OnChange(this);
}

void TCustomImageList::RegisterChanges(TChangeLink* link) {
  if (link->sender_ == this) return;
  // A link has at most one sender, so it leaves its former list before joining this one.
  if (link->sender_) link->sender_->UnRegisterChanges(link);
  link->sender_ = this;
  links_.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
  if (link->sender_ != this) return;
  link->sender_ = nullptr;
  std::erase(links_, link);
}

TChangeLink::~TChangeLink() {
  if (sender_) sender_->UnRegisterChanges(this);
}

int TCustomImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image || image->Empty() || width_ <= 0 || height_ <= 0) return -1;
  const int first = ImageList_Add(Handle(), image->Handle(), mask && !mask->Empty() ? mask->Handle() : 0);
  if (first >= 0) Change();
  return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty() || width_ <= 0 || height_ <= 0) return -1;
  const COLORREF key = maskColor == clDefault ? image->Canvas()->Pixels(0, image->Height() - 1) : ColorToRGB(maskColor);
  const int first = ImageList_AddMasked(Handle(), image->Handle(), key);
  if (first >= 0) Change();
  return first;
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EInvalidGraphicOperation("Invalid ImageList Index");
  ImageList_Remove(handle_, index);
  Change();
}

void TCustomImageList::Clear() {
  // ImageList_Remove takes -1 as all images; the handle itself stays for later adds.
  if (handle_) ImageList_Remove(handle_, -1);
  Change();
}

// The image's luminance halved towards white, through its own mask.
void TCustomImageList::DrawGreyed(HDC dc, int x, int y, int index) {
  TBitmap image(width_, height_), mask(width_, height_);
  image.SetPixelFormat(TPixelFormat::pf32bit);
  // Colours and mask are drawn apart, so the loop changes only the colours and the untouched mask
  // still cuts the shape.
  ImageList_DrawEx(handle_, index, image.Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_IMAGE);
  ImageList_DrawEx(handle_, index, mask.Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
  for (int row = 0; row < height_; ++row) {
    auto* p = static_cast<uint32_t*>(image.ScanLine(row));
    for (int col = 0; col < width_; ++col) {
      const uint32_t r = (p[col] >> 16) & 0xFF, g = (p[col] >> 8) & 0xFF, b = p[col] & 0xFF;
      // The weights add up to 256, so white stays 255. Pure red gives l = 77 * 255 / 256 = 76 and
      // v = 255 - 179 / 2 = 166; black gives 128, the darkest result.
      const uint32_t l = (77 * r + 151 * g + 28 * b) / 256, v = 255 - (255 - l) / 2;
      p[col] = (p[col] & 0xFF000000) | (v << 16) | (v << 8) | v;
    }
  }
  HIMAGELIST greyed = ImageList_Create(width_, height_, ILC_MASK | ILC_COLOR32, 1, 0);
  ImageList_Add(greyed, image.Handle(), mask.Handle());
  ImageList_Draw(greyed, 0, dc, x, y, ILD_TRANSPARENT);
  ImageList_Destroy(greyed);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  if (!canvas || index < 0 || index >= Count()) return;
  if (enabled) ImageList_Draw(handle_, index, canvas->Handle(), x, y, ILD_TRANSPARENT);
  else DrawGreyed(canvas->Handle(), x, y, index);
  canvas->Changed();
}

void TCustomImageList::GetBitmap(int index, TBitmap* image) {
  if (!image || index < 0 || index >= Count()) return;
  image->SetSize(width_, height_);
  // Draw leaves transparent pixels as they are, so the white ground must be laid first.
  image->Canvas()->Brush()->SetColor(clWhite);
  image->Canvas()->FillRect(Rect(0, 0, width_, height_));
  Draw(image->Canvas(), 0, 0, index);
}

void TCustomImageList::ReadData(TStream* stream) {
  TStreamAdapter adapter(*stream);
  HIMAGELIST read = ImageList_Read(&adapter);
  // Thrown before SetHandle, so a failed read leaves the present images in place.
  if (!read) throw EReadError("Failed to read ImageList data from stream");
  SetHandle(read);
}

void TCustomImageList::WriteData(TStream* stream) {
  TStreamAdapter adapter(*stream);
  // Handle() rather than handle_ lets a list that was never used write itself as an empty one,
  // creating its handle on the way.
  if (!ImageList_Write(Handle(), &adapter)) throw EStreamError("Failed to write ImageList data to stream");
}

namespace {
std::vector<uint8_t> DataOf(TCustomImageList& list) {
  TMemoryStream bytes;
  list.WriteData(&bytes);
  return std::vector<uint8_t>(bytes.Memory(), bytes.Memory() + bytes.Size());
}
}  // namespace

void TCustomImageList::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  auto* ancestor = dynamic_cast<TCustomImageList*>(filer->Ancestor);
  // An ancestor that is not an image list casts to null and counts as none.
  const bool hasData = ancestor ? DataOf(*ancestor) != DataOf(*this) : Count() > 0;
  filer->DefineBinaryProperty(
      "Bitmap", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, hasData);
}
