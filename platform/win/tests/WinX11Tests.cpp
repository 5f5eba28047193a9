// The windows on a real display: run under Xvfb by scripts/xvfb_test.sh. A click
// and a key made by the X server (XTest) reach a button-like window's procedure,
// and what is drawn reaches the display; popups float unmanaged at their place.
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
#include "WinTimers.h"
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
  // A short timer ends each wait for a person: without one an idle wait
  // lasts seconds.
  SetTimer(form, 1, 5, nullptr);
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

// Fills its client area with the colour in its user data.
LRESULT FillProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProcA(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  HBRUSH b = CreateSolidBrush(COLORREF(GetWindowLongPtrA(h, GWLP_USERDATA)));
  RECT all{0, 0, 400, 400};
  FillRect(dc, &all, b);
  DeleteObject(b);
  EndPaint(h, &ps);
  return 0;
}

void DispatchAll() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The surface's colours, whatever the depth of the server's screen (the
// test runs on a 24-bit screen and on a 16-bit one): each within what the
// screen's channels hold (5 bits at 16: steps of 8).
TEST(Display, TheSurfacesColoursReachTheScreenAtItsDepth) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  WNDCLASSA fillClass{0, FillProc, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "DepthFill"};
  RegisterClassA(&fillClass);
  std::string error;
  ASSERT_TRUE(ShowOnDisplay(&error)) << error;
  TXTestClient x;
  ASSERT_TRUE(x.Open());
  const COLORREF colours[] = {RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),
                              RGB(255, 255, 255), RGB(128, 128, 128), RGB(48, 144, 192)};
  for (COLORREF colour : colours) {
    SCOPED_TRACE(testing::Message() << std::hex << colour);
    HWND window =
        CreateWindowExA(0, "DepthFill", "Depth", WS_OVERLAPPEDWINDOW, 60, 60, 200, 120, 0, 0, nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(colour));
    ShowWindow(window, SW_SHOW);
    DispatchAll();
    POINT at{40, 30};
    ClientToScreen(window, &at);
    const std::vector<COLORREF> shown = x.Pixels(at.x, at.y, 1, 1);
    ASSERT_EQ(shown.size(), 1u);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((shown[0] >> shift) & 0xFF), int((colour >> shift) & 0xFF), 8)
          << "channel at bit " << shift << " of " << std::hex << shown[0];
    DestroyWindow(window);
    DispatchAll();
  }
  SetDisplayHooks(nullptr);
}

TEST(Display, PopupsFloatUnmanagedAtTheirPlaceAndFollowTheirMoves) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  WNDCLASSA formClass{0, DefWindowProcA, 0, 0, nullptr, 0, IDC_ARROW, HBRUSH(COLOR_BTNFACE + 1), nullptr, "PopupOwner"};
  WNDCLASSA fillClass{0, FillProc, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "PopupFill"};
  RegisterClassA(&formClass);
  RegisterClassA(&fillClass);
  std::string error;
  ASSERT_TRUE(ShowOnDisplay(&error)) << error;
  UseVirtualClock(true, 0);
  HWND form = CreateWindowExA(0, "PopupOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 400, 0, 0,
                              nullptr, nullptr);
  DispatchAll();
  TXTestClient x;
  ASSERT_TRUE(x.Open());
  struct {
    const char* what;
    DWORD style, exStyle;
    int show;  // SW_SHOW, SW_SHOWNA, or -1: a child of the form floated onto the desktop
    bool popup;
  } cases[] = {
      {"popup window", WS_POPUP | WS_BORDER, 0, SW_SHOWNA, true},
      {"tool window", WS_BORDER, WS_EX_TOOLWINDOW, SW_SHOW, true},
      {"shown without activation", WS_BORDER, 0, SW_SHOWNA, true},
      {"child floated onto the desktop", WS_CHILD | WS_BORDER, 0, -1, true},
      {"shown and activated", WS_BORDER, 0, SW_SHOW, false},
      {"tool window with a caption", WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, SW_SHOWNA, false},
  };
  const COLORREF green = RGB(0, 200, 0);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetActiveWindow(form);
    HWND popup = CreateWindowExA(c.exStyle, "PopupFill", "", c.style, 100, 120, 60, 40, c.show < 0 ? form : 0, 0,
                                 nullptr, nullptr);
    SetWindowLongPtrA(popup, GWLP_USERDATA, LONG_PTR(green));
    if (c.show < 0) {
      SetParent(popup, 0);
      SetWindowPos(popup, HWND_TOPMOST, 100, 120, 60, 40, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    } else {
      ShowWindow(popup, c.show);
    }
    DispatchAll();
    EXPECT_EQ(ShowsAsPopup(popup), c.popup);
    TXTestClient::TTopWindow top = x.TopWindowAt(130, 140);
    ASSERT_TRUE(top.found);
    EXPECT_EQ(top.overrideRedirect, c.popup);
    EXPECT_EQ(top.x, 100);
    EXPECT_EQ(top.y, 120);
    EXPECT_EQ(top.width, 60);
    EXPECT_FALSE(top.focused && c.popup);
    EXPECT_EQ(x.Pixels(130, 140, 1, 1), std::vector<COLORREF>{green});
    if (c.popup && c.show != SW_SHOW) {
      EXPECT_EQ(GetActiveWindow(), form);  // showing it took nothing from the form
    }
    // Moved by the layer, it moves on the display.
    SetWindowPos(popup, 0, 300, 250, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    DispatchAll();
    top = x.TopWindowAt(330, 270);
    ASSERT_TRUE(top.found);
    EXPECT_EQ(top.x, 300);
    EXPECT_EQ(top.y, 250);
    EXPECT_EQ(x.Pixels(330, 270, 1, 1), std::vector<COLORREF>{green});
    DestroyWindow(popup);
    DispatchAll();
    top = x.TopWindowAt(330, 270);
    EXPECT_FALSE(top.found && top.width == 60);  // gone from the display
  }
  // Typing with the pointer over an open popup goes on in the focused window.
  g_seen = {};
  HWND edit = CreateWindowExA(0, "ShowButton", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, form, 0, nullptr, nullptr);
  SetFocus(edit);
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW, "PopupFill", "", WS_POPUP | WS_BORDER, 100, 120, 60, 40, 0, 0, nullptr,
                               nullptr);
  SetWindowLongPtrA(popup, GWLP_USERDATA, LONG_PTR(green));
  SetWindowPos(popup, HWND_TOPMOST, 100, 120, 60, 40, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  DispatchAll();
  x.MoveTo(130, 140);
  x.Key("b");
  RunModalLoop(
      form, [](void*) { return !g_seen.chars.empty() || GetTickCount() > 30000; }, nullptr, &error);
  EXPECT_EQ(g_seen.chars, "b");
  EXPECT_EQ(GetFocus(), edit);
  DestroyWindow(popup);
  DestroyWindow(form);
  DispatchAll();
  SetDisplayHooks(nullptr);
  UseVirtualClock(false);
}
}  // namespace
