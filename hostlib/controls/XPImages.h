#pragma once
// Pictures stored compressed: the "bmp" format's bitmap and the picture
// formats the library registers for the class library's pictures.
#include "Graphics.h"
#include "ImgList.h"

// A bitmap whose stored form inside forms is zlib-compressed (level 9);
// files loaded and saved through it stay plain BMP files.
class TCompressedBitmap : public TBitmap {
public:
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
};

// An image list whose form data is the layer's image-list stream inside a
// zlib stream (level 9), as the raw-data property "CompressedBitmap"; the
// class library's "Bitmap" is not defined for it. Written when the writer
// has no ancestor and the list holds an image, or when the ancestor is not
// an image list.
class TXPImageList : public TCustomImageList {
public:
  using TCustomImageList::TCustomImageList;
  void DefineProperties(TFiler* filer) override;
  // EReadError "Failed to read ImageList data from stream" when no list results.
  void ReadCompressedData(TStream* stream);
  void WriteCompressedData(TStream* stream);
};

// The unit's classes for form definitions (the converter calls it too).
void RegisterXPImagesFormClasses();

// Unit start-up (which registers the form classes): "bmp" becomes the compressed bitmap and "bmpx" the plain
// one. Shutdown gives "bmp" back to the plain bitmap.
void InitXPImages();
void FinalizeXPImages();
