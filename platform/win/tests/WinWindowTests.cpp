/*
 * Exercises the Win32-style window layer end to end: geometry, classes, input, painting, timers,
 * hooks, modal loops, tracing, clipboard and system settings. A test scripts input with the Inject
 * calls or invalidates and posts directly, then Pump drains the queue into LoggingProc, which
 * writes down what arrived in the g_ globals for the test to count. TForm supplies a form with a
 * button, and starts with the virtual clock at 1000 and its startup messages already discarded.
 * The globals outlive a test, so whatever TForm does not clear must be cleared by the test that
 * reads it.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "WinCaret.h"
#include "WinClipboard.h"
#include "WinClock.h"
#include "WinHooks.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinTimers.h"
#include "WinTrace.h"
#include "WinWindows.h"

namespace {
// What the test windows were told, in order.
std::vector<std::pair<HWND, UINT>> g_log;
// g_paintRects gains one rcPaint per WM_PAINT, while g_updateRects is replaced each time and holds
// the region of the latest paint.
std::vector<RECT> g_paintRects, g_updateRects;
std::string g_chars;
// TForm leaves this list alone, so a test must clear it just before the step it wants to observe.
std::vector<std::pair<HWND, bool>> g_activateApp;  // WM_ACTIVATEAPP's receivers and flags

LRESULT LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // These three are questions asked around mouse input rather than news, so they stay out of the
  // log but still reach DefWindowProcA for an answer.
  if (m != WM_NCHITTEST && m != WM_SETCURSOR && m != WM_MOUSEACTIVATE) g_log.emplace_back(h, m);
  if (m == WM_CHAR) g_chars += char(w);
  if (m == WM_ACTIVATEAPP) g_activateApp.emplace_back(h, w != 0);
  if (m == WM_PAINT) {
    // Read before BeginPaint, which validates the window: afterwards the update region is empty
    // and the exact rectangles are lost, leaving just the bounding box in rcPaint.
    g_updateRects = GetUpdateRects(h);
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    g_paintRects.push_back(ps.rcPaint);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Hands the name back so that a class can be registered inside the CreateWindowExA call.
// Registering a name again fails and is ignored, so the first style stays: "TestButton" keeps the
// CS_DBLCLKS that TForm gave it even when a test passes none. The 16 extra bytes per window hold
// the value the subclassing test stores at offset 8.
const char* Class(const char* name, UINT style = 0) {
  WNDCLASSA c{style, LoggingProc, 0, 16, nullptr, 0, IDC_ARROW, 0, nullptr, name};
  RegisterClassA(&c);
  return name;
}

// Runs until the queue is empty. The characters TranslateMessage makes from key messages are
// posted, so the same loop delivers them before it returns. It ends only if procedures validate on
// WM_PAINT, as LoggingProc does with BeginPaint; an unvalidated window would keep producing paint
// messages.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Compares handle values in the log and never touches the window, so it also works for one already
// destroyed.
size_t Count(HWND h, UINT m) { return size_t(std::count(g_log.begin(), g_log.end(), std::make_pair(h, m))); }

// A top-level form with a 40 x 20 button-like child at (10, 10) of its client area.
struct TForm {
  HWND form, button;
  TForm() {
    // Set before the windows exist, so that time moves only when a test moves it and elapsed times
    // can be compared exactly.
    UseVirtualClock(true, 1000);
    form = CreateWindowExA(0, Class("TestForm"), "Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                           300, 200, 0, 0, nullptr, nullptr);
    // For a child window the menu argument is its control id, the 7 that GetDlgItem looks up.
    button = CreateWindowExA(0, Class("TestButton", CS_DBLCLKS), "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 40,
                             20, form, HMENU(7), nullptr, nullptr);
    // Creation, activation and first paint are delivered here and then forgotten, so a test's
    // counts start at zero.
    Pump();
    g_log.clear();
    g_paintRects.clear();
    g_chars.clear();
  }
  // Destroying the form takes the button with it. Scripted input that was not consumed is dropped
  // before the last pump, so it cannot reach the next test's windows, and the real clock returns
  // last.
  ~TForm() {
    DestroyWindow(form);
    ClearInjected();
    Pump();
    UseVirtualClock(false);
  }
};

// Adds the rectangles one by one, so the sum is the covered area only while they do not overlap.
long long Area(const std::vector<RECT>& rs) {
  long long a = 0;
  for (const RECT& r : rs) a += (long long)(r.right - r.left) * (r.bottom - r.top);
  return a;
}
}  // namespace

TEST(Windows, GeometryFollowsTheStyleAndTheTree) {
  TForm f;
  RECT wr, cr;
  GetWindowRect(f.form, &wr);
  GetClientRect(f.form, &cr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.right - wr.left, 300);
  // A sizing frame of 4 and a 19-pixel caption.
  EXPECT_EQ(cr.right, 300 - 2 * 4);
  // The frame counts twice and the caption once: 200 - 8 - 19 = 173.
  EXPECT_EQ(cr.bottom, 200 - 2 * 4 - 19);
  POINT p{0, 0};
  ClientToScreen(f.button, &p);
  EXPECT_EQ(p.x, 100 + 4 + 10);
  EXPECT_EQ(p.y, 100 + 4 + 19 + 10);
  EXPECT_EQ(WindowFromPoint(p), f.button);
  // Hit tests take screen coordinates. y = 110 is 10 below the window's top, inside the caption's
  // rows 4 to 22; x = 101 in the next line is one pixel into the 4-pixel sizing frame.
  EXPECT_EQ(SendMessageA(f.form, WM_NCHITTEST, 0, MAKELPARAM(150, 110)), HTCAPTION);
  EXPECT_EQ(SendMessageA(f.form, WM_NCHITTEST, 0, MAKELPARAM(101, 200)), HTLEFT);
  MapWindowPoints(0, f.button, &p, 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(GetParent(f.button), f.form);
  EXPECT_EQ(GetDlgItem(f.form, 7), f.button);
  EXPECT_EQ(GetAncestor(f.button, GA_ROOT), f.form);
  RECT adj{0, 0, 100, 50};
  // The client edge adds 2 to the frame's 4 on each side, giving 6, and the top also carries the
  // 19-pixel caption: 25 in all.
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, 0, WS_EX_CLIENTEDGE);
  EXPECT_EQ(adj.left, -6);
  EXPECT_EQ(adj.top, -(6 + 19));
  char text[16];
  EXPECT_EQ(GetWindowTextA(f.button, text, sizeof text), 2);
  EXPECT_STREQ(text, "OK");
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  EXPECT_TRUE(GetMonitorInfoA(MonitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONEAREST), &mi));
  // The work area ends 30 pixels above the bottom of the screen.
  EXPECT_EQ(mi.rcWork.bottom, GetSystemMetrics(SM_CYSCREEN) - 30);
  // Moving tells the window its new client size.
  MoveWindow(f.button, 0, 0, 60, 30, 1);
  EXPECT_EQ(Count(f.button, WM_SIZE), 1u);
  DestroyWindow(f.button);
  EXPECT_FALSE(IsWindow(f.button));
  EXPECT_EQ(Count(f.button, WM_DESTROY), 1u);
  EXPECT_EQ(Count(f.form, WM_PARENTNOTIFY), 1u);
}

TEST(Windows, DeferredPositionsWaitForTheEndOfTheBatch) {
  TForm f;
  HWND second =
      CreateWindowExA(0, Class("TestButton"), "2", WS_CHILD | WS_VISIBLE, 10, 40, 40, 20, f.form, 0, nullptr, nullptr);
  // Creating the second child has logged messages of its own, which would spoil the counts below.
  g_log.clear();
  HDWP batch = BeginDeferWindowPos(2);
  // Each call may return a different batch handle, and null on failure, so the result has to
  // replace the old one.
  batch = DeferWindowPos(batch, f.button, 0, 5, 5, 50, 25, SWP_NOZORDER | SWP_NOACTIVATE);
  batch = DeferWindowPos(batch, second, 0, 5, 35, 50, 25, SWP_NOZORDER | SWP_NOACTIVATE);
  // A second position for a window replaces its first.
  batch = DeferWindowPos(batch, second, 0, 5, 30, 50, 25, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_NE(batch, nullptr);
  RECT r;
  GetClientRect(f.button, &r);
  EXPECT_EQ(r.right, 40);  // nothing moves before the end
  EXPECT_EQ(Count(f.button, WM_SIZE), 0u);
  EXPECT_TRUE(EndDeferWindowPos(batch));
  EXPECT_EQ(Count(f.button, WM_SIZE), 1u);
  // Queued twice but moved once, to the later y of 30 rather than 35.
  EXPECT_EQ(Count(second, WM_WINDOWPOSCHANGED), 1u);
  GetWindowRect(second, &r);
  POINT p{r.left, r.top};
  ScreenToClient(f.form, &p);
  EXPECT_EQ(p.y, 30);
  // An ended batch is gone, and a window that is not there ends a batch.
  EXPECT_FALSE(EndDeferWindowPos(batch));
  HDWP stale = BeginDeferWindowPos(1);
  // The failed call has already disposed of the batch, so ending it afterwards fails too.
  EXPECT_EQ(DeferWindowPos(stale, HWND(uintptr_t(0xdead)), 0, 0, 0, 1, 1, 0), nullptr);
  EXPECT_FALSE(EndDeferWindowPos(stale));
  EXPECT_EQ(BeginDeferWindowPos(-1), nullptr);
  DestroyWindow(second);
}

// Maximized by the system command, a window fills the work area; restored, it
// goes back to where it was, and a restore of a normal window leaves it there.
TEST(Windows, ARestoredWindowGoesBackToItsPlaceBeforeMaximizing) {
  TForm f;
  auto place = [&] {
    RECT r;
    GetWindowRect(f.form, &r);
    return std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  const std::vector<LONG> normal{100, 100, 300, 200};
  ASSERT_EQ(place(), normal);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // LoggingProc passes the command on to DefWindowProcA, which does the maximizing.
  SendMessageA(f.form, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(f.form));
  EXPECT_EQ(place(), (std::vector<LONG>{work.left, work.top, work.right - work.left, work.bottom - work.top}));
  SendMessageA(f.form, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(f.form));
  EXPECT_EQ(place(), normal);
  ShowWindow(f.form, SW_RESTORE);
  EXPECT_EQ(place(), normal);
}

// The window animation shows or hides the window once its time has passed on
// the clock; showing a shown window or hiding a hidden one is refused at once.
TEST(Windows, AnimateWindowActsWhenItsTimeHasPassed) {
  TForm f;
  HWND panel = CreateWindowExA(0, Class("TestButton"), "", WS_CHILD, 5, 40, 60, 30, f.form, 0, nullptr, nullptr);
  // Elapsed time is measured from here across all steps. The two refused calls take no time, so
  // the totals run 30, 30, 50, 50.
  const uint64_t start = GetTickCount64();
  const struct {
    DWORD ms, flags;
    BOOL done;
    bool visible;
    uint64_t elapsed;
  } steps[] = {
      {30, AW_SLIDE | AW_VER_POSITIVE | AW_HOR_NEGATIVE, 1, true, 30},
      {30, AW_SLIDE | AW_VER_POSITIVE, 0, true, 30},
      {20, AW_SLIDE | AW_HIDE | AW_VER_NEGATIVE | AW_HOR_POSITIVE, 1, false, 50},
      {20, AW_SLIDE | AW_HIDE, 0, false, 50},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(AnimateWindow(panel, s.ms, s.flags), s.done) << std::hex << s.flags;
    EXPECT_EQ(IsWindowVisible(panel) != 0, s.visible);
    EXPECT_EQ(GetTickCount64() - start, s.elapsed);
  }
  EXPECT_FALSE(AnimateWindow(HWND(uintptr_t(0xdead)), 10, AW_SLIDE));
  DestroyWindow(panel);
}

TEST(Windows, SubclassingReplacesTheProcedureAndLongsAndPropertiesStay) {
  TForm f;
  // Static because a lambda without captures is needed to convert to WNDPROC, and because the
  // button still runs the subclass procedure while TForm's destructor destroys it.
  static WNDPROC old = nullptr;
  static int seen = 0;
  WNDPROC sub = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) ++seen;
    return CallWindowProcA(old, h, m, w, l);
  };
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(f.button, GWLP_WNDPROC, LONG_PTR(sub)));
  EXPECT_EQ(old, &LoggingProc);
  SendMessageA(f.button, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(g_log.back(), std::make_pair(f.button, WM_USER));  // passed on to the class procedure
  SetWindowLongPtrA(f.button, 8, 12345);
  EXPECT_EQ(GetWindowLongPtrA(f.button, 8), 12345);
  SetPropA(f.button, "Tag", HANDLE(intptr_t(3)));
  EXPECT_EQ(GetPropA(f.button, "TAG"), HANDLE(intptr_t(3)));  // names ignore case, as atoms do
  EXPECT_EQ(RemovePropA(f.button, "tag"), HANDLE(intptr_t(3)));
  EXPECT_EQ(GetPropA(f.button, "Tag"), nullptr);
}

// Two modules' copies of one class each keep their own procedure.
LRESULT FirstModuleProc(HWND h, UINT m, WPARAM w, LPARAM l) { return m == WM_USER ? 1 : DefWindowProcA(h, m, w, l); }
LRESULT SecondModuleProc(HWND h, UINT m, WPARAM w, LPARAM l) { return m == WM_USER ? 2 : DefWindowProcA(h, m, w, l); }
// The instance values are never dereferenced here; they serve as keys that tell the two
// registrations apart. The answer to WM_USER, 1 or 2, shows whose procedure a window got.
TEST(Windows, ClassesAreKeptPerModuleInstance) {
  struct {
    HINSTANCE instance;
    WNDPROC proc;
    LRESULT answer;
  } modules[] = {{HINSTANCE(0x1000), FirstModuleProc, 1}, {HINSTANCE(0x2000), SecondModuleProc, 2}};
  for (auto& m : modules) {
    WNDCLASSA c{0, m.proc, 0, 0, m.instance, 0, 0, 0, nullptr, "SharedName"};
    EXPECT_NE(RegisterClassA(&c), 0);
    EXPECT_EQ(RegisterClassA(&c), 0);  // once per module
  }
  WNDCLASSA info{};
  EXPECT_FALSE(GetClassInfoA(HINSTANCE(0x3000), "SharedName", &info));
  EXPECT_EQ(CreateWindowExA(0, "SharedName", "", WS_POPUP, 0, 0, 10, 10, 0, 0, HINSTANCE(0x3000), nullptr), HWND(0));
  for (auto& m : modules) {
    // Looked up in lower case on purpose: class names ignore case.
    ASSERT_TRUE(GetClassInfoA(m.instance, "sharedname", &info));
    EXPECT_EQ(info.lpfnWndProc, m.proc);
    HWND h = CreateWindowExA(0, "SharedName", "", WS_POPUP, 0, 0, 10, 10, 0, 0, m.instance, nullptr);
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), m.answer);
    // Windows of a class must be gone before UnregisterClassA below can succeed.
    DestroyWindow(h);
  }
  EXPECT_TRUE(UnregisterClassA("SharedName", modules[0].instance));
  EXPECT_FALSE(GetClassInfoA(modules[0].instance, "SharedName", &info));
  EXPECT_TRUE(GetClassInfoA(modules[1].instance, "SharedName", &info));
  EXPECT_TRUE(UnregisterClassA("SharedName", modules[1].instance));
  // A global class is found from any module.
  WNDCLASSA global{CS_GLOBALCLASS, FirstModuleProc, 0, 0, HINSTANCE(0x1000), 0, 0, 0, nullptr, "GlobalName"};
  ASSERT_NE(RegisterClassA(&global), 0);
  // Created for 0x2000 although 0x1000 registered the class; CS_GLOBALCLASS is what makes the
  // lookup succeed.
  HWND h = CreateWindowExA(0, "GlobalName", "", WS_POPUP, 0, 0, 10, 10, 0, 0, HINSTANCE(0x2000), nullptr);
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 1);
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("GlobalName", HINSTANCE(0x1000)));
}

TEST(Input, ClickAtTheButtonsCentreReachesItAndOneOutsideDoesNot) {
  TForm f;
  struct {
    int x, y;  // in the button's client coordinates
    // The button covers x 0 to 39 and y 0 to 19, so (39, 19) is its last pixel while (40, 10) and
    // (20, 20) are the first ones past an edge. Points off the button still lie in the form's
    // client area, which is why the form gets those presses.
    bool onButton;
  } cases[] = {{20, 10, true}, {0, 0, true}, {39, 19, true}, {40, 10, false}, {20, 20, false}, {-5, -5, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    g_log.clear();
    InjectClick(f.button, c.x, c.y);
    InjectAdvanceClock(1000);  // the next press is no double click
    Pump();
    EXPECT_EQ(Count(f.button, WM_LBUTTONDOWN), c.onButton ? 1u : 0u);
    EXPECT_EQ(Count(f.button, WM_LBUTTONUP), c.onButton ? 1u : 0u);
    EXPECT_EQ(Count(f.form, WM_LBUTTONDOWN), c.onButton ? 0u : 1u);
  }
  // A second press in time on a CS_DBLCLKS class is a double click.
  g_log.clear();
  // No time passes between the two clicks and one pixel of drift is within tolerance, so the
  // second press arrives as WM_LBUTTONDBLCLK.
  InjectClick(f.button, 20, 10);
  InjectClick(f.button, 21, 10);
  Pump();
  EXPECT_EQ(Count(f.button, WM_LBUTTONDBLCLK), 1u);
}

TEST(Input, CaptureTakesTheMouseAndLeavingIsReportedOnce) {
  TForm f;
  SetCapture(f.button);
  // The point lies outside the button, which hears of the move only because it holds the capture.
  InjectMouseMove(f.form, 200, 100);
  Pump();
  EXPECT_EQ(Count(f.button, WM_MOUSEMOVE), 1u);
  ReleaseCapture();
  EXPECT_EQ(Count(f.button, WM_CAPTURECHANGED), 1u);
  // The mouse has to be over the button before tracking is asked for, or there would be nothing to
  // leave.
  InjectMouseMove(f.button, 5, 5);
  Pump();
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, f.button, 0};
  TrackMouseEvent(&t);
  InjectMouseMove(f.button, 6, 6);
  InjectMouseMove(f.form, 200, 100);
  // Leave tracking is used up by the first report, so another move outside adds no second
  // WM_MOUSELEAVE.
  InjectMouseMove(f.form, 201, 100);
  Pump();
  EXPECT_EQ(Count(f.button, WM_MOUSELEAVE), 1u);
}

TEST(Input, FocusAndTypedTextGoThroughTheQueue) {
  TForm f;
  SetFocus(f.button);
  EXPECT_EQ(GetFocus(), f.button);
  EXPECT_EQ(GetActiveWindow(), f.form);
  EXPECT_EQ(Count(f.button, WM_SETFOCUS), 1u);
  InjectText("aB 1!\n");
  InjectKeyStroke('C', MK_CONTROL);
  EXPECT_EQ(g_chars, "");  // nothing before the pump
  Pump();
  // A line feed is typed as Enter and arrives as a carriage return; Ctrl+C arrives as the control
  // character 3.
  EXPECT_EQ(g_chars, "aB 1!\r\x03");
  // The capital and the exclamation mark need Shift, which must not be left down after the text.
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  SetFocus(f.form);
  EXPECT_EQ(Count(f.button, WM_KILLFOCUS), 1u);
}

TEST(Input, AnotherApplicationTakingTheActivationIsToldToEveryTopLevelWindowOnce) {
  TForm f;
  HWND hidden =
      CreateWindowExA(0, Class("TestForm"), "Hidden", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, nullptr, nullptr);
  HWND application = AllocateHWnd(LoggingProc);  // the class library's application window is one of these
  SetFocus(f.button);
  g_activateApp.clear();
  InjectDeactivateApp();
  InjectDeactivateApp();  // already elsewhere: nothing more
  Pump();
  EXPECT_EQ(GetActiveWindow(), HWND(0));
  EXPECT_EQ(GetFocus(), HWND(0));
  EXPECT_EQ(Count(f.button, WM_KILLFOCUS), 1u);
  // The one WM_ACTIVATE is the loss: the form was already active, so SetFocus above added none,
  // and neither did the second deactivation.
  EXPECT_EQ(Count(f.form, WM_ACTIVATE), 1u);
  const std::vector<std::pair<HWND, bool>> lost{{f.form, false}, {hidden, false}, {application, false}};
  // Sorting makes the check independent of the order in which windows are told. The expected lists
  // are in creation order, so they also rely on handle values growing as windows are created.
  auto heard = [&] {  // by our three windows, in handle order
    std::vector<std::pair<HWND, bool>> seen;
    for (auto& e : g_activateApp)
      if (e.first == f.form || e.first == hidden || e.first == application) seen.push_back(e);
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  EXPECT_EQ(heard(), lost);
  // A click on a window of ours brings the activation back, and everyone hears it.
  g_activateApp.clear();
  InjectClick(f.button, 5, 5);
  Pump();
  EXPECT_EQ(GetActiveWindow(), f.form);
  const std::vector<std::pair<HWND, bool>> back{{f.form, true}, {hidden, true}, {application, true}};
  EXPECT_EQ(heard(), back);
  DestroyWindow(application);
  DestroyWindow(hidden);
}

TEST(Paint, TwoOverlappingInvalidationsPaintOnceWithTheirUnion) {
  TForm f;
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20};
  InvalidateRect(f.form, &a, 1);
  InvalidateRect(f.form, &b, 1);
  Pump();
  EXPECT_EQ(Count(f.form, WM_PAINT), 1u);
  EXPECT_EQ(Count(f.form, WM_ERASEBKGND), 1u);
  ASSERT_EQ(g_paintRects.size(), 1u);
  EXPECT_EQ(g_paintRects[0].left, 0);
  EXPECT_EQ(g_paintRects[0].bottom, 20);
  // 10 x 10 plus 15 x 15, less the 5 x 5 overlap, is 300; the bounding box would be 400. The part
  // of the region under the button is counted too, though the form clips its children.
  EXPECT_EQ(Area(g_updateRects), 100 + 225 - 25);
  EXPECT_TRUE(GetUpdateRects(f.form).empty());
  // Validated parts are not painted; the button is clipped away from its parent.
  InvalidateRect(f.form, nullptr, 0);
  ValidateRect(f.form, nullptr);
  Pump();
  EXPECT_EQ(Count(f.form, WM_PAINT), 1u);
}

TEST(Timers, ThreePeriodsFireThreeTimes) {
  TForm f;
  SetTimer(f.form, 5, 100, nullptr);
  InjectAdvanceClock(99);
  Pump();
  EXPECT_EQ(Count(f.form, WM_TIMER), 0u);
  // Brings the clock to 300 after the timer was set. An injected wait delivers the periods it
  // passes, at 100, 200 and 300, unlike the direct jump below.
  InjectAdvanceClock(1 + 200);
  Pump();
  EXPECT_EQ(Count(f.form, WM_TIMER), 3u);
  // The clock standing still moves nothing; a killed timer is quiet.
  AdvanceVirtualClock(1000);
  Pump();
  EXPECT_EQ(Count(f.form, WM_TIMER), 4u);  // one message however many periods passed
  KillTimer(f.form, 5);
  InjectAdvanceClock(500);
  Pump();
  EXPECT_EQ(Count(f.form, WM_TIMER), 4u);
  // Sleep moves the virtual clock on, as a wait of that long would.
  SetTimer(f.form, 6, 100, nullptr);
  const DWORD before = GetTickCount();
  Sleep(250);
  EXPECT_EQ(GetTickCount() - before, 250u);
  Pump();
  // The sleep covers two periods, yet the pump finds a single message waiting: 4 + 1.
  EXPECT_EQ(Count(f.form, WM_TIMER), 5u);
}

TEST(Timers, AnInjectedWaitOnTheRealClockMovesItAheadAndTimersFire) {
  TForm f;
  UseVirtualClock(false);
  SetTimer(f.form, 5, 60000, nullptr);
  const uint64_t before = GetTickCount64();
  // Two periods of a minute pass without waiting. The upper bound below leaves a minute for the
  // test's own running time and stays short of a third period.
  InjectAdvanceClock(120000);
  Pump();
  EXPECT_GE(GetTickCount64() - before, 120000u) << "and it runs on from there";
  EXPECT_LT(GetTickCount64() - before, 180000u);
  EXPECT_EQ(Count(f.form, WM_TIMER), 2u);
  KillTimer(f.form, 5);
}

namespace {
std::vector<std::string> g_order;
LRESULT CALLBACK_GetMessage(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  // For a WH_GETMESSAGE hook the last parameter points to the message being retrieved.
  if (m->message == WM_USER + 9) g_order.push_back("hook");
  return CallNextHookEx(0, code, w, l);
}
// Swallows the press alone. The release goes on down the chain, so the button still gets its
// WM_LBUTTONUP.
LRESULT MouseEater(int code, WPARAM w, LPARAM l) { return w == WM_LBUTTONDOWN ? 1 : CallNextHookEx(0, code, w, l); }
}  // namespace

TEST(Hooks, AMessageHookSeesPostedMessagesBeforeTheProcedure) {
  TForm f;
  g_order.clear();
  HHOOK h = SetWindowsHookExA(WH_GETMESSAGE, CALLBACK_GetMessage, nullptr, GetCurrentThreadId());
  ASSERT_NE(h, 0u);
  PostMessageA(f.form, WM_USER + 9, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
  // Noted between retrieval and dispatch, so finding "hook" first shows that the hook ran inside
  // GetMessageA.
  g_order.push_back("procedure");
  DispatchMessageA(&m);
  EXPECT_EQ(g_order, (std::vector<std::string>{"hook", "procedure"}));
  EXPECT_EQ(Count(f.form, WM_USER + 9), 1u);
  // A hook outlives the test's windows unless removed, and would go on seeing later messages.
  UnhookWindowsHookEx(h);
  // A mouse hook that answers non-zero throws the press away.
  h = SetWindowsHookExA(WH_MOUSE, MouseEater, nullptr, 0);
  InjectClick(f.button, 5, 5);
  Pump();
  EXPECT_EQ(Count(f.button, WM_LBUTTONDOWN), 0u);
  EXPECT_EQ(Count(f.button, WM_LBUTTONUP), 1u);
  UnhookWindowsHookEx(h);
}

namespace {
// Volatile so that the store and the reload in Patched cannot be optimized away, which keeps its
// body longer than five bytes.
volatile int g_seenArgument = 0;
// Longer than the jump, so the patch stays inside it.
__attribute__((noinline)) int Patched(int x) {
  g_seenArgument = x;
  return g_seenArgument + 1;
}
int Replacement(int x) { return x * 100; }
}  // namespace

TEST(Hooks, AFiveByteJumpRedirectsOwnCodeAndRestores) {
  auto* target = reinterpret_cast<BYTE*>(&Patched);
  // The jump's displacement counts from the end of the five-byte instruction. With the target at
  // 0x1000 and the replacement at 0x1100 it is 0x100 - 5 = 0xFB.
  intptr_t rel = intptr_t(&Replacement) - intptr_t(target) - 5;
  // The instruction holds a signed 32-bit displacement, so functions further apart could not be
  // joined this way.
  ASSERT_EQ(rel, intptr_t(int32_t(rel)));
  BYTE saved[5], jump[5] = {0xE9};
  std::memcpy(jump + 1, &rel, 4);
  size_t n = 0;
  // The original bytes must be saved before the jump overwrites them; they are written back below.
  ASSERT_TRUE(ReadProcessMemory(GetCurrentProcess(), target, saved, 5, &n));
  ASSERT_TRUE(WriteProcessMemory(GetCurrentProcess(), target, jump, 5, &n));
  EXPECT_EQ(n, 5u);
  // Calling through a volatile pointer stops the compiler from working out the result itself, so
  // the patched bytes really run.
  int (*volatile call)(int) = &Patched;
  EXPECT_EQ(call(3), 300);
  ASSERT_TRUE(WriteProcessMemory(GetCurrentProcess(), target, saved, 5, &n));
  EXPECT_EQ(call(3), 4);
  EXPECT_FALSE(WriteProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(16), jump, 5, &n));
  EXPECT_EQ(n, 0u);
}

// A read-only page is written and stays read-only; a range that runs into an
// unmapped page is neither read nor written in any part, one that runs into
// an inaccessible page is not read.
TEST(Hooks, ProcessMemoryIsReadAndWrittenWholeOrNotAtAll) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  auto* pages = static_cast<BYTE*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  std::memset(pages, 0x11, 2 * page);
  ASSERT_EQ(mprotect(pages, page, PROT_READ), 0);
  const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  size_t n = 0;
  ASSERT_TRUE(WriteProcessMemory(GetCurrentProcess(), pages + 8, data, 8, &n));
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::memcmp(pages + 8, data, 8), 0);
  BYTE back[8] = {};
  ASSERT_TRUE(ReadProcessMemory(GetCurrentProcess(), pages + 8, back, 8, &n));
  EXPECT_EQ(std::memcmp(back, data, 8), 0);
  // Still read-only: the kernel refuses to write through it.
  iovec local{const_cast<BYTE*>(data), 1}, remote{pages, 1};
  // process_vm_writev respects page protection, so its failure shows that WriteProcessMemory left
  // the page as it was.
  EXPECT_EQ(process_vm_writev(getpid(), &local, 1, &remote, 1, 0), -1);

  // The first page is made writable again so that the failures below can come only from the
  // second.
  ASSERT_EQ(mprotect(pages, page, PROT_READ | PROT_WRITE), 0);
  BYTE* second = pages + page;
  // Four of the eight bytes lie in each page.
  BYTE* straddling = second - 4;
  ASSERT_EQ(mprotect(second, page, PROT_NONE), 0);
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), straddling, back, 8, &n));
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(munmap(second, page), 0);
  EXPECT_FALSE(WriteProcessMemory(GetCurrentProcess(), straddling, data, 8, &n));
  EXPECT_EQ(n, 0u);
  // Still the fill from the start: the half that could have been written was not.
  EXPECT_EQ(straddling[0], 0x11);
  EXPECT_EQ(straddling[3], 0x11);
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), straddling, back, 8, &n));
  EXPECT_EQ(n, 0u);
  munmap(pages, page);
}

namespace {
struct TModal {
  HWND dialog;
  // Nothing sets this here, so the loops below end for lack of input or on a quit, not because
  // done says so.
  bool closed = false;
};
}  // namespace

TEST(ModalLoop, EndsWhenScriptedInputRunsOutNamingItsWindow) {
  TForm f;
  TModal modal{f.form};
  auto done = [](void* c) { return static_cast<TModal*>(c)->closed; };
  std::string error;
  EXPECT_EQ(RunModalLoop(f.form, done, &modal, &error), -1);
  EXPECT_NE(error.find("\"Form\""), std::string::npos);
  EXPECT_NE(error.find("TestForm"), std::string::npos);
  // With a click scripted the loop runs it, then ends the same way.
  InjectClick(f.button, 5, 5);
  EXPECT_EQ(RunModalLoop(f.form, done, &modal, &error), -1);
  EXPECT_EQ(Count(f.button, WM_LBUTTONUP), 1u);
  PostQuitMessage(3);
  // A quit ends the loop with 0 instead of -1.
  EXPECT_EQ(RunModalLoop(f.form, done, &modal, nullptr), 0);
  MSG m;
  EXPECT_EQ(GetMessageA(&m, 0, 0, 0), 0);  // the quit is passed to the outer loop
  EXPECT_EQ(m.wParam, 3u);
}

TEST(Windows, DraggingTheCaptionMovesTheForm) {
  TForm f;
  // Starts on the caption and is moved by (20, 30), so the form goes from (100, 100) to (120,
  // 130). The whole drag is scripted before the pump, so the release is already waiting when the
  // press is handled.
  InjectMouseMove(0, 150, 110);
  InjectButton(VK_LBUTTON, true);
  InjectMouseMove(0, 170, 140);
  InjectButton(VK_LBUTTON, false);
  Pump();
  RECT r;
  GetWindowRect(f.form, &r);
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(Count(f.form, WM_EXITSIZEMOVE), 1u);
}

TEST(Trace, RecordsMessagesInAndOut) {
  TForm f;
  SetMessageTrace(true);
  PostMessageA(f.form, WM_USER, 1, 2);
  Pump();
  // Focus messages are sent directly rather than queued, so no pump is needed before taking the
  // trace.
  SetFocus(f.button);
  auto lines = TakeMessageTrace();
  SetMessageTrace(false);
  auto has = [&](const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has("post "));
  EXPECT_TRUE(has("get "));
  EXPECT_TRUE(has("send "));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.find("WM_SETFOCUS") != l.npos; }));
}

TEST(Clipboard, TextAndRegisteredFormatsRoundTrip) {
  UINT own = RegisterClipboardFormatA("Test Private Format");
  EXPECT_GE(own, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("test private format"), own);
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, 4);
  // Four bytes, so the terminating zero is copied as well.
  std::memcpy(GlobalLock(t), "abc", 4);
  // The clipboard owns the memory from here on, which is why it is not freed.
  SetClipboardData(CF_TEXT, t);
  SetClipboardData(own, GlobalAlloc(GHND, 8));
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(own));
  ASSERT_TRUE(OpenClipboard(0));
  // Stored as CF_TEXT and asked for as CF_UNICODETEXT: the clipboard converts between the two.
  auto* w = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  EXPECT_EQ(std::u16string(w), u"abc");
  CloseClipboard();
}

TEST(SystemParameters, ClassicDesktopWithoutVisualStyles) {
  struct {
    int index, value;
  } metrics[] = {{SM_CXVSCROLL, 17}, {SM_CYEDGE, 2}, {SM_CXBORDER, 1}, {SM_CXHSCROLL, 17}, {SM_CYCAPTION, 19}};
  for (auto& m : metrics) EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;
  NONCLIENTMETRICSA nc{};
  nc.cbSize = sizeof nc;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof nc, &nc, 0));
  // One less than SM_CYCAPTION's 19, which includes a one-pixel border.
  EXPECT_EQ(nc.iCaptionHeight, 18);
  // Starts at 1 so that the check fails unless the call really writes a zero.
  BOOL cues = 1;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &cues, 0));
  EXPECT_FALSE(cues);
  EXPECT_FALSE(IsThemeActive());
}
