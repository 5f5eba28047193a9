#include "XPImages.h"
#include "ZLibStreams.h"

void TCompressedBitmap::WriteData(TStream& stream) {
  TCompressionStream z(TCompressionLevel::clMax, stream);
  TBitmap::WriteData(z);
}

void TCompressedBitmap::ReadData(TStream& stream) {
  TDecompressionStream z(stream);
  TBitmap::ReadData(z);
}

namespace {
TGraphic* NewPlainBitmap() { return new TBitmap; }
TGraphic* NewCompressedBitmap() { return new TCompressedBitmap; }
}  // namespace

void InitXPImages() {
  // The plain class goes first, so that "bmp" is free for the compressed one.
  TPicture::UnregisterGraphicClass("TBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", "TCompressedBitmap", NewCompressedBitmap);
  TPicture::RegisterFileFormat("bmpx", "Bitmaps", "TBitmap", NewPlainBitmap);
}

void FinalizeXPImages() {
  TPicture::UnregisterGraphicClass("TCompressedBitmap");
  TPicture::RegisterFileFormat("bmp", "Bitmaps", "TBitmap", NewPlainBitmap);
}
