#include "Images.h"
#include <memory>
#include "Graphics.h"
#include "ImgList.h"
#include "ResourceStreams.h"

namespace {
// The glyph strip embedded with the library; fuchsia is its mask colour.
constexpr const char* kMainImages = "MAIN_IMAGELIST";

struct TImagesState {
  std::unique_ptr<TImageListForm> Instance;
};
TImagesState& ImagesState() {
  static TImagesState state;
  return state;
}
}  // namespace

TImageListForm::TImageListForm(TComponent* owner) : TComponent(owner), Main_ImageList(new TImageList(this)) {
  Main_ImageList->SetName("Main_ImageList");
  TBitmap strip;
  strip.LoadFromResourceName(HINSTANCE(HInstance()), kMainImages);
  Main_ImageList->SetSize(16, 16);
  Main_ImageList->AddMasked(&strip, clFuchsia);
}

TImageListForm* ImageListForm() { return ImagesState().Instance.get(); }

void CreateImageListForm() { ImagesState().Instance = std::make_unique<TImageListForm>(nullptr); }

void FreeImageListForm() { ImagesState().Instance.reset(); }

namespace {
// The unit's initialization: a static of its own, so that it runs after the
// module's resource table has registered (the tables are linked ahead of the
// libraries); a library without the artwork simply has no list.
struct TImagesUnit {
  TImagesUnit() {
    try {
      CreateImageListForm();
    } catch (...) {
    }
  }
  ~TImagesUnit() { FreeImageListForm(); }
} imagesUnit;
}  // namespace
