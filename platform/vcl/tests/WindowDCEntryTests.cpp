// The module's GetWindowDC entry: a code hook written at its start sees the
// class library's non-client painting; with the bytes restored the layer's
// routine runs again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Forms.h"
#include "VclTestSupport.h"
#include "WinGdi.h"
#include "WinHooks.h"
#include "WinPaint.h"
#include "WinUser.h"
#include "WindowDC.h"

namespace window_dc_entry_tests {
namespace {
// Where the replacement sends the painting: a memory DC over a DIB.
struct TRedirect {
  int calls = 0;
  HDC dc = 0;
};
TRedirect& Redirect() {
  static TRedirect r;
  return r;
}
HDC Replacement(HWND) {
  ++Redirect().calls;
  return Redirect().dc;
}

COLORREF WindowCorner(HWND h) {
  HDC dc = GetWindowDC(h);
  const COLORREF c = GetPixel(dc, 0, 0);
  ReleaseDC(h, dc);
  return c;
}
void PaintWindowRed(HWND h) {
  HDC dc = GetWindowDC(h);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, 400, 400};
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(h, dc);
}
}  // namespace

TEST(WindowDCEntry, ACodeHookAtTheEntrySeesNonClientPainting) {
  TVirtualTime time;
  TForm form(nullptr);
  form.SetClientSize(120, 80);
  form.Show();
  Pump();
  const HWND h = form.Handle();
  const COLORREF frame = GetSysColor(COLOR_3DLIGHT), red = RGB(255, 0, 0);

  BITMAPINFO info{};
  info.bmiHeader = {40, 200, -200, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  Redirect().dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(Redirect().dc, target);

  // A jump from the entry to the replacement, its saved bytes put back after.
  auto* entry = static_cast<uint8_t*>(VclGetWindowDCEntry());
  const intptr_t distance = reinterpret_cast<intptr_t>(&Replacement) - reinterpret_cast<intptr_t>(entry + 5);
  ASSERT_TRUE(distance == int32_t(distance));
  uint8_t jump[5] = {0xE9}, saved[5] = {};
  const int32_t rel = int32_t(distance);
  std::memcpy(jump + 1, &rel, 4);
  ASSERT_TRUE(ReadProcessMemory(GetCurrentProcess(), entry, saved, 5, nullptr));
  ASSERT_TRUE(WriteProcessMemory(GetCurrentProcess(), entry, jump, 5, nullptr));

  PaintWindowRed(h);
  SendMessageA(h, WM_NCPAINT, 1, 0);
  EXPECT_EQ(Redirect().calls, 1);
  EXPECT_EQ(GetPixel(Redirect().dc, 0, 0), frame) << "the frame went where the replacement said";
  EXPECT_EQ(WindowCorner(h), red);

  ASSERT_TRUE(WriteProcessMemory(GetCurrentProcess(), entry, saved, 5, nullptr));
  SendMessageA(h, WM_NCPAINT, 1, 0);
  EXPECT_EQ(Redirect().calls, 1);
  EXPECT_EQ(WindowCorner(h), frame) << "the layer's own window DC again";

  SelectObject(Redirect().dc, old);
  DeleteDC(Redirect().dc);
  DeleteObject(target);
}
}  // namespace window_dc_entry_tests
