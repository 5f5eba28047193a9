// The engine library's image list seen from outside: made in the layer when
// Pellar.so loads, destroyed when it unloads.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <vector>
#include "WinImageList.h"

namespace {
// The layer hands out image-list handles in rising order among its other
// objects; every live list made between the two markers is the library's.
std::vector<HIMAGELIST> ListsBetween(HIMAGELIST first, HIMAGELIST last) {
  std::vector<HIMAGELIST> lists;
  int cx = 0, cy = 0;
  for (HIMAGELIST h = first + 1; h < last; ++h)
    if (ImageList_GetIconSize(h, &cx, &cy)) lists.push_back(h);
  return lists;
}

COLORREF DrawnPixel(HIMAGELIST list, int index, int x, int y) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 16, 16, WHITENESS);
  ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
  COLORREF pixel = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixel;
}
}  // namespace

TEST(PellarImages, TheLibraryHoldsItsImageListFromLoadToUnload) {
  HIMAGELIST before = ImageList_Create(1, 1, ILC_COLOR32, 0, 0);
  void* pellar = dlopen(SUITE_BIN "/Pellar.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pellar, nullptr) << dlerror();
  HIMAGELIST after = ImageList_Create(1, 1, ILC_COLOR32, 0, 0);
  auto lists = ListsBetween(before, after);
  ASSERT_EQ(lists.size(), 1u);
  HIMAGELIST list = lists[0];
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_EQ(ImageList_GetImageCount(list), 4);
  EXPECT_EQ(DrawnPixel(list, 0, 8, 8), RGB(30, 150, 40));    // the run glyph's ink
  EXPECT_EQ(DrawnPixel(list, 0, 0, 0), RGB(255, 255, 255));  // its masked ground

  ASSERT_EQ(dlclose(pellar), 0);
  EXPECT_FALSE(ImageList_GetIconSize(list, &cx, &cy)) << "freed at unload";
  ImageList_Destroy(before);
  ImageList_Destroy(after);
}
