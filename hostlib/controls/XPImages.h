#pragma once
// Pictures stored compressed: the "bmp" format's bitmap and the picture
// formats the library registers for the class library's pictures.
#include "Graphics.h"

// A bitmap whose stored form inside forms is zlib-compressed (level 9);
// files loaded and saved through it stay plain BMP files.
class TCompressedBitmap : public TBitmap {
public:
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
};

// Unit start-up: "bmp" becomes the compressed bitmap and "bmpx" the plain
// one. Shutdown gives "bmp" back to the plain bitmap.
void InitXPImages();
void FinalizeXPImages();
