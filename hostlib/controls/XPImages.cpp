/*
 * Wraps the form data of bitmaps and image lists in zlib streams, and changes which bitmap class
 * the picture class uses for "bmp". Reading and writing put a short-lived zlib stream over the
 * caller's stream and let the base class handle the actual format inside it.
 */
#include "XPImages.h"
#include "FormStreams.h"
#include "ZLibStreams.h"

void TCompressedBitmap::WriteData(TStream& stream) {
  TCompressionStream z(TCompressionLevel::clMax, stream);
  TBitmap::WriteData(z);
}

void TCompressedBitmap::ReadData(TStream& stream) {
  TDecompressionStream z(stream);
  TBitmap::ReadData(z);
}

void TXPImageList::DefineProperties(TFiler* filer) {
  // Goes to TComponent's version, past the one of TCustomImageList, which is how the plain
  // "Bitmap" property stays out of the form.
  TComponent::DefineProperties(filer);
  const bool hasData = filer->Ancestor ? !dynamic_cast<TCustomImageList*>(filer->Ancestor) : Count() > 0;
  filer->DefineBinaryProperty(
      "CompressedBitmap", [this](TStream* s) { ReadCompressedData(s); },
      [this](TStream* s) { WriteCompressedData(s); }, hasData);
}

void TXPImageList::ReadCompressedData(TStream* stream) {
  TDecompressionStream z(*stream);
  ReadData(&z);
}

void TXPImageList::WriteCompressedData(TStream* stream) {
  TCompressionStream z(TCompressionLevel::clMax, *stream);
  WriteData(&z);
}

void RegisterXPImagesFormClasses() {
  RegisterComponentClass("TXPImageList", [](TComponent* owner) { return new TXPImageList(owner); });
}

namespace {
TGraphic* NewPlainBitmap() { return new TBitmap; }
TGraphic* NewCompressedBitmap() { return new TCompressedBitmap; }
}  // namespace

void InitXPImages() {
  RegisterXPImagesFormClasses();
  // The plain class goes first, so that "bmp" is free for the compressed one.
  TPicture::UnregisterGraphicClass("TBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", "TCompressedBitmap", NewCompressedBitmap);
  TPicture::RegisterFileFormat("bmpx", "Bitmaps", "TBitmap", NewPlainBitmap);
}

void FinalizeXPImages() {
  TPicture::UnregisterGraphicClass("TCompressedBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", "TBitmap", NewPlainBitmap);
}
