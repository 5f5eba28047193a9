// The input method stand-in: a window's context, its result read by
// length, and the characters the default handling types from it.
#include <gtest/gtest.h>
#include <string>
#include "WinIme.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinWindows.h"

// Follows one injected input method result through a focused window: its message is taken off the
// queue, the text is read while that message is held, and dispatching it to the default window
// procedure then yields the characters.
TEST(InputMethod, AResultIsReadByLengthAndTypedInTheAnsiPage) {
  WNDCLASSA c{0, DefWindowProcA, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "ImeProbe"};
  RegisterClassA(&c);
  HWND w = CreateWindowExA(0, "ImeProbe", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 50, 0, 0, nullptr, nullptr);
  SetFocus(w);
  HIMC context = ImmGetContext(w);
  ASSERT_NE(context, HIMC(0));
  EXPECT_EQ(ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0), IMM_ERROR_NODATA);
  EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
  InjectImeResult(u"\u00e9x");
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_IME_COMPOSITION);
  EXPECT_EQ(m.lParam, LPARAM(GCS_RESULTSTR));
  // Lengths count bytes: two UTF-16 units make 4, so the 2-byte read below fills text[0] and stops
  // there.
  EXPECT_EQ(ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0), 4);
  char16_t text[2] = {};
  EXPECT_EQ(ImmGetCompositionStringW(context, GCS_RESULTSTR, text, 2), 2) << "as much as fits";
  EXPECT_EQ(text[0], u'\u00e9');
  DispatchMessageA(&m);
  std::string typed;
  while (PeekMessageA(&m, w, WM_CHAR, WM_CHAR, PM_REMOVE)) typed += char(m.wParam);
  // U+00E9 comes as two WM_CHAR messages, its UTF-8 bytes C3 and A9, and x as a third.
  EXPECT_EQ(typed, "\xC3\xA9x");
  EXPECT_TRUE(ImmReleaseContext(w, context));
  DestroyWindow(w);
  EXPECT_FALSE(ImmReleaseContext(w, context)) << "the context goes with its window";
}
