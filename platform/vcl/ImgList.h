#pragma once
// The image list: images of one size, each with its mask, drawn by index,
// kept in the layer's image list (its handle) and streamed as its data.
#include <memory>
#include <vector>
#include "Graphics.h"
#include "WinImageList.h"

// The layer's image-list stream over one of ours.
class TStreamAdapter : public IStream {
public:
  explicit TStreamAdapter(TStream& stream) : stream_(stream) {}
  BOOL Read(void* buffer, ULONG size, ULONG* read) override;
  BOOL Write(const void* buffer, ULONG size, ULONG* written) override;

private:
  TStream& stream_;
};

class TCustomImageList;
// A watcher of an image list's changes (the Images property of a control):
// registered with the list, told of every change, and unregistered when
// either side goes.
class TChangeLink {
public:
  TChangeLink() = default;
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  ~TChangeLink();
  TCustomImageList* Sender() const { return sender_; }
  TNotifyEvent OnChange;

private:
  friend class TCustomImageList;
  TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
public:
  explicit TCustomImageList(TComponent* owner) : TComponent(owner) {}
  ~TCustomImageList() override;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size empties the list, as the system's image list does.
  void SetSize(int width, int height);
  void SetWidth(int v) { SetSize(v, height_); }
  void SetHeight(int v) { SetSize(width_, v); }
  int Count() const;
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

  // The layer's list, made on first use; the list owns it.
  HIMAGELIST Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  // Takes over the handle (the size becomes its image size); 0 empties the list.
  void SetHandle(HIMAGELIST handle);
  // The layer's image-list stream: EReadError "Failed to read ImageList data
  // from stream" when it holds no list.
  void ReadData(TStream* stream);
  void WriteData(TStream* stream);
  // "Bitmap": the list's data, written when it has images (with an ancestor
  // list, when they differ from the ancestor's).
  void DefineProperties(TFiler* filer) override;
  TNotifyEvent OnChange;
  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);

protected:
  void Change();

private:
  std::vector<TChangeLink*> links_;
  void DrawGreyed(HDC dc, int x, int y, int index);
  int width_ = 16, height_ = 16;
  HIMAGELIST handle_ = 0;
};

class TImageList : public TCustomImageList {
public:
  using TCustomImageList::TCustomImageList;
};
