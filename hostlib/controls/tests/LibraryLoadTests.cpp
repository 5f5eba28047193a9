// What the library's start-up leaves behind in a process that draws nothing:
// a batch run loads no font face until text is measured or drawn. The
// program runs its test alone, right after the start-up of the units.
#include <gtest/gtest.h>
#include "WinFontTable.h"
#include "WinGdi.h"

TEST(LibraryLoad, LoadsNoFontFaceUntilTextIsMeasured) {
  EXPECT_EQ(LoadedFontCount(), 0u);
  HDC dc = CreateCompatibleDC(0);
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "X", 1, &size));
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(LoadedFontCount(), 1u);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}
