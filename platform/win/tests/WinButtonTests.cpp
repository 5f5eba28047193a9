// The system's button class: what a window of it tells its parent, for the
// mouse, Space, BM_CLICK and the focus.
#include <gtest/gtest.h>
#include <vector>
#include "WinButton.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinWindows.h"

namespace win_button_tests {
namespace {
// Puts a real button on a form under a virtual clock, drives it with injected input or messages,
// and checks what its parent is told. ParentProc appends each WM_COMMAND to g_notices, one list
// shared by all forms, and Clicks counts the matching entries. Building a form empties that list,
// so an earlier form's count must be read first. After injecting input, the tests call Pump before
// they look at the result.
struct TNotice {
  WORD id, code;
  HWND from;
};
std::vector<TNotice> g_notices;

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_notices.push_back({LOWORD(w), HIWORD(w), HWND(l)});
  return DefWindowProcA(h, m, w, l);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// A form holding one 60 x 20 button of the given type, id 12, at (10, 10).
struct TButtonForm {
  HWND form, button;
  explicit TButtonForm(DWORD type) {
    UseVirtualClock(true, 1000);
    WNDCLASSA c{0, ParentProc, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "ButtonTestForm"};
    // The class is never unregistered, so later forms find the name taken; the ignored result lets
    // them use the first registration.
    RegisterClassA(&c);
    form = CreateWindowExA(0, "ButtonTestForm", "Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, 0, 0,
                           nullptr, nullptr);
    button = CreateWindowExA(0, kButtonClassName, "B", WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, 10, 10, 60, 20, form,
                             HMENU(12), nullptr, nullptr);
    // The focus starts on the form, so a test that focuses the button causes a real change;
    // notices from the set-up are then dropped.
    SetFocus(form);
    Pump();
    g_notices.clear();
  }
  ~TButtonForm() {
    // The button goes with its parent. Leftover input and messages are cleared before the real
    // clock returns, so the next form starts fresh.
    DestroyWindow(form);
    ClearInjected();
    Pump();
    UseVirtualClock(false);
  }
  size_t Clicks() const {
    size_t n = 0;
    // Each match adds 1. The handle is compared too, because every form's button has id 12.
    for (const TNotice& t : g_notices) n += t.code == BN_CLICKED && t.id == 12 && t.from == button;
    return n;
  }
};
}  // namespace

TEST(ButtonClass, ClicksReachTheParentOncePerCompletedPress) {
  struct {
    const char* what;
    void (*act)(HWND button);
    size_t clicks;
  } cases[] = {
      {"a click", [](HWND b) { InjectClick(b, 5, 5); }, 1},
      {"BM_CLICK", [](HWND b) { SendMessageA(b, BM_CLICK, 0, 0); }, 1},
      {"a release off the button",
       [](HWND b) {
         InjectMouseMove(b, 5, 5);
         InjectButton(VK_LBUTTON, true);
         // (100, 100) lies outside the 60 x 20 button, so the release must not count as a click.
         InjectMouseMove(b, 100, 100);
         InjectButton(VK_LBUTTON, false);
       },
       0},
      {"moving off and back before the release",
       [](HWND b) {
         InjectMouseMove(b, 5, 5);
         InjectButton(VK_LBUTTON, true);
         InjectMouseMove(b, 100, 100);
         InjectMouseMove(b, 6, 5);
         InjectButton(VK_LBUTTON, false);
       },
       1},
      {"Space on the focused button",
       [](HWND b) {
         SetFocus(b);
         InjectKeyStroke(VK_SPACE);
       },
       1},
      {"another key",
       [](HWND b) {
         SetFocus(b);
         InjectKeyStroke(VK_RETURN);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TButtonForm f(BS_PUSHBUTTON);
    c.act(f.button);
    Pump();
    EXPECT_EQ(f.Clicks(), c.clicks);
    EXPECT_EQ(SendMessageA(f.button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "not left pushed";
  }
}

TEST(ButtonClass, AutomaticTypesCheckThemselvesAndFocusClicksARadioButton) {
  TButtonForm box(BS_AUTO3STATE);
  // Three clicks go once round the cycle and end unchecked, where the box began.
  for (LRESULT expected : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
    SendMessageA(box.button, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(box.button, BM_GETCHECK, 0, 0), expected);
  }
  EXPECT_EQ(box.Clicks(), 3u);

  // The keyboard's focus on an unchecked radio button checks it; the mouse's does not click twice.
  TButtonForm radio(BS_AUTORADIOBUTTON);
  SetFocus(radio.button);
  // Read without a Pump: the notice must have arrived by the time SetFocus returns.
  EXPECT_EQ(radio.Clicks(), 1u);
  EXPECT_EQ(SendMessageA(radio.button, BM_GETCHECK, 0, 0), BST_CHECKED);
  SetFocus(radio.form);
  SetFocus(radio.button);
  EXPECT_EQ(radio.Clicks(), 1u) << "already checked";

  TButtonForm clicked(BS_RADIOBUTTON);
  // The press also focuses an unchecked radio button, which could add a second click; the total
  // must stay 1.
  InjectClick(clicked.button, 5, 5);
  Pump();
  EXPECT_EQ(clicked.Clicks(), 1u) << "the press's focus is not a click of its own";
  EXPECT_EQ(SendMessageA(clicked.button, BM_GETCHECK, 0, 0), BST_UNCHECKED)
      << "a plain radio button is checked by its owner";
}
}  // namespace win_button_tests
