// The engine library's image list: made from the embedded glyph strip when
// the module loads, and gone again when freed.
#include <gtest/gtest.h>
#include "Graphics.h"
#include "Images.h"
#include "ImgList.h"

TEST(ImageListForm, HoldsTheGlyphStripUntilFreed) {
  TImageListForm* form = ImageListForm();
  ASSERT_NE(form, nullptr);
  TImageList* list = form->Main_ImageList;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Owner(), form);
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Width(), 16);
  EXPECT_EQ(list->Height(), 16);
  // Each glyph's ink at its centre (run, stop, wave, disc); the fuchsia
  // ground reads back white.
  const TColor centres[] = {TColor(0x28961E), TColor(0x1E1EC8), TColor(0xBE461E), TColor(0x808080)};
  for (int i = 0; i < list->Count(); ++i) {
    TBitmap image;
    list->GetBitmap(i, &image);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Canvas()->Pixels(8, 8), centres[i]) << i;
    EXPECT_EQ(image.Canvas()->Pixels(0, 0), clWhite) << i;
  }
  FreeImageListForm();
  EXPECT_EQ(ImageListForm(), nullptr);
  FreeImageListForm();  // nothing left to free
  CreateImageListForm();
  EXPECT_EQ(ImageListForm()->Main_ImageList->Count(), 4);
  FreeImageListForm();
}
