// The look's inputs: the reported version, the system colours with their
// broadcast, the system's check-box bitmap, and the three looks set at once.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "WinGdi.h"
#include "WinLook.h"
#include "WinResources.h"
#include "WinThemes.h"
#include "WinVersion.h"
#include "WinWindows.h"

namespace win_look_tests {
// Sets the reported version, the system colours and the combined look, then reads each back
// through the ordinary API calls. Windows of the Listener procedure append the theme and colour
// messages they get to the shared g_heard, so a test clears it before the change it measures.
// These settings outlive a test, which is why the version and colour tests put back the values
// they began with.
std::vector<std::pair<HWND, UINT>> g_heard;
LRESULT Listener(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_THEMECHANGED || m == WM_SYSCOLORCHANGE) g_heard.emplace_back(h, m);
  return DefWindowProcA(h, m, w, l);
}

OSVERSIONINFOA Version() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  EXPECT_TRUE(GetVersionExA(&v));
  return v;
}

TEST(Version, ReportsTheSetVersionToRecordsOfTheRightSize) {
  OSVERSIONINFOA v = Version();
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
  EXPECT_EQ(v.dwBuildNumber, 2600u);
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  SetReportedVersion(5, 0, 2195);
  EXPECT_EQ(Version().dwMinorVersion, 0u);
  SetReportedVersion(5, 1, 2600);
  for (DWORD size : {0u, DWORD(sizeof v - 1), DWORD(sizeof v + 1)}) {
    // The fill shows that a refused call writes nothing: the major version must still read
    // 0x55555555. It runs before the size is stored, since it would overwrite it.
    std::memset(&v, 0x55, sizeof v);
    v.dwOSVersionInfoSize = size;
    EXPECT_FALSE(GetVersionExA(&v)) << size;
    EXPECT_EQ(v.dwMajorVersion, 0x55555555u);
  }
  EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(SysColors, SetColoursReachTopLevelAndHiddenWindowsAndTheBrushes) {
  WNDCLASSA cls{};
  cls.lpszClassName = "LookTestListener";
  cls.lpfnWndProc = Listener;
  RegisterClassA(&cls);
  HWND top = CreateWindowExA(0, "LookTestListener", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, nullptr, nullptr);
  // This child shares Listener, so a broadcast that reached child windows would add a third entry
  // to g_heard.
  CreateWindowExA(0, "LookTestListener", "", WS_CHILD, 0, 0, 5, 5, top, 0, nullptr, nullptr);
  HWND hidden = AllocateHWnd(Listener);
  const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT);
  HBRUSH faceBrush = GetSysColorBrush(COLOR_BTNFACE);
  g_heard.clear();
  const int indices[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
  const COLORREF colors[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
  ASSERT_TRUE(SetSysColors(2, indices, colors));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(4, 5, 6));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), faceBrush);  // the same brush, in the new colour
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectA(faceBrush, sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  // The comparison is exact: one message for each window, the top-level one before the hidden one,
  // and no WM_THEMECHANGED.
  const std::vector<std::pair<HWND, UINT>> once{{top, WM_SYSCOLORCHANGE}, {hidden, WM_SYSCOLORCHANGE}};
  EXPECT_EQ(g_heard, once);

  g_heard.clear();
  const int bad[] = {COLOR_BTNFACE, 99};
  EXPECT_FALSE(SetSysColors(2, bad, colors));  // nothing changes, nobody is told
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(4, 5, 6));
  EXPECT_TRUE(g_heard.empty());
  const COLORREF before[] = {face, text};
  SetSysColors(2, indices, before);
  DestroyWindow(hidden);
  DestroyWindow(top);
}

TEST(SystemBitmaps, CheckBoxesAreFourByThreeCellsOfThirteen) {
  HBITMAP bm = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES));
  ASSERT_NE(bm, 0u);
  BITMAP info{};
  ASSERT_TRUE(GetObjectA(bm, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 52);
  EXPECT_EQ(info.bmHeight, 39);
  // A checked cell differs from its clear neighbour: the cells hold the states.
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bm);
  int differing = 0;
  // Compares the first cell with the one 13 pixels to its right. More than five of the 169 pairs
  // must differ, so a few stray pixels are not enough.
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) differing += GetPixel(dc, x, y) != GetPixel(dc, 13 + x, y);
  EXPECT_GT(differing, 5);
  // The bitmap leaves the DC first, as GDI objects must not be deleted while selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
  EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(32700)), 0u);
}

TEST(SystemLook, EachLevelSetsVersionStylesAndPreference) {
  struct {
    int level;
    DWORD minor;
    BOOL styles;
  } cases[] = {{1, 0, 0}, {2, 1, 1}, {0, 1, 0}};
  // Cleared once, before the loop: the first pass shows that SetSystemLook turns the preference
  // on, the later ones that it stays on.
  SetHostLookPreference(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_TRUE(SetSystemLook(c.level));
    EXPECT_EQ(Version().dwMajorVersion, 5u);
    EXPECT_EQ(Version().dwMinorVersion, c.minor);
    EXPECT_EQ(IsThemeActive(), c.styles);
    EXPECT_TRUE(GetHostLookPreference());
  }
  // Level 0 ran last, so the styles are off here and must stay off after the refused level.
  EXPECT_FALSE(SetSystemLook(3));
  EXPECT_FALSE(IsThemeActive());
}
}  // namespace win_look_tests
