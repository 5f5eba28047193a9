// The windows on a real display: run under Xvfb by scripts/xvfb_test.sh. A click
// and a key made by the X server (XTest) reach a button-like window's procedure,
// and what is drawn reaches the display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "WinClock.h"
#include "WinGdi.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "WinX11.h"
#include "XTestClient.h"

namespace {
struct TSeen {
  POINT down{-1, -1};
  bool up = false;
  std::string chars;
} g_seen;

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_LBUTTONDOWN:
      g_seen.down = {LONG(short(l & 0xFFFF)), LONG(short(l >> 16))};
      SetFocus(h);
      return 0;
    case WM_LBUTTONUP: g_seen.up = true; return 0;
    case WM_CHAR: g_seen.chars += char(w); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      RECT all{0, 0, 80, 30};
      FillRect(dc, &all, red);
      DeleteObject(red);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcA(h, m, w, l);
}

bool SeenEnough(void*) { return (g_seen.up && !g_seen.chars.empty()) || GetTickCount() > 30000; }

TEST(Display, XServerClickAndKeyReachTheButtonProcedure) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  WNDCLASSA formClass{0, DefWindowProcA, 0, 0, nullptr, 0, IDC_ARROW, HBRUSH(COLOR_BTNFACE + 1), nullptr, "ShowForm"};
  WNDCLASSA buttonClass{0, ButtonProc, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "ShowButton"};
  RegisterClassA(&formClass);
  RegisterClassA(&buttonClass);
  std::string error;
  ASSERT_TRUE(ShowOnDisplay(&error)) << error;
  UseVirtualClock(true, 0);
  HWND form = CreateWindowExA(0, "ShowForm", "Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50, 240, 160, 0, 0, nullptr,
                              nullptr);
  HWND button =
      CreateWindowExA(0, "ShowButton", "OK", WS_CHILD | WS_VISIBLE, 20, 20, 80, 30, form, HMENU(1), nullptr, nullptr);
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);  // paints: the X window is up now

  TXTestClient x;
  ASSERT_TRUE(x.Open());
  POINT at{30, 12};
  ClientToScreen(button, &at);
  // The button's pixels are on the display where the layer has it.
  EXPECT_EQ(x.Pixels(at.x, at.y, 1, 1), std::vector<COLORREF>{RGB(255, 0, 0)});
  x.Click(at.x, at.y);
  x.Key("a");
  RunModalLoop(form, SeenEnough, nullptr, &error);
  EXPECT_EQ(g_seen.down.x, 30);
  EXPECT_EQ(g_seen.down.y, 12);
  EXPECT_TRUE(g_seen.up);
  EXPECT_EQ(g_seen.chars, "a");

  // Drawing through a DC that is still held (a control's canvas between
  // paints) is on the display once the loop waits for a person.
  HDC held = GetDC(button);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 80, 30};
  FillRect(held, &all, blue);
  DeleteObject(blue);
  static int turns;
  turns = 0;
  RunModalLoop(
      form, [](void*) { return ++turns > 2; }, nullptr, &error);
  EXPECT_EQ(x.Pixels(at.x, at.y, 1, 1), std::vector<COLORREF>{RGB(0, 0, 255)});
  ReleaseDC(button, held);

  // On the real clock the waits for a person leave the time to run by itself
  // (the steps the virtual clock still had to go are dropped first).
  UseVirtualClock(false);
  ClearInjected();
  const uint64_t before = GetTickCount64();
  const auto realBefore = std::chrono::steady_clock::now();
  turns = 0;
  RunModalLoop(
      form, [](void*) { return ++turns > 10; }, nullptr, &error);
  const auto real =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realBefore).count();
  EXPECT_LE(GetTickCount64() - before, uint64_t(real) + 2);
  DestroyWindow(form);
  SetDisplayHooks(nullptr);
  UseVirtualClock(false);
}
}  // namespace
