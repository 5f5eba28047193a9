// Window procedures bound to objects, and the hooks on the application window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Forms.h"
#include "VclTestSupport.h"
#include "WinInject.h"
#include "WinWindows.h"

namespace {
// Answers WM_USER with 1, where DefWindowProcA gives 0, so a result of 1 proves that a message
// reached this procedure and not a hook or the default one.
LRESULT WindowHookTestsPlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) return 1;
  return DefWindowProcA(h, m, w, l);
}

// An object that subclasses a window with its method for a while.
struct TWindowHookTestsSpy {
  HWND window = 0;
  // saved is the procedure that Subclass replaced; instance is the plain procedure pointer through
  // which Windows reaches Method.
  WNDPROC saved = nullptr, instance = nullptr;
  std::vector<UINT> seen;
  int answer;
  explicit TWindowHookTestsSpy(int a) : answer(a) {
    // The lambda keeps this, so the object must stay at its address, neither copied nor moved, as
    // long as the instance is in use.
    instance = MakeObjectInstance([this](TMessage& m) { Method(m); });
  }
  // Restore has to come first: a window still bound to the instance would call into it after it is
  // freed.
  ~TWindowHookTestsSpy() { FreeObjectInstance(instance); }
  void Method(TMessage& m) {
    if (m.Msg == WM_USER + 1) {
      seen.push_back(m.Msg);
      m.Result = answer;
      return;
    }
    // Everything except WM_USER + 1 goes on to the replaced procedure, so seen counts just the
    // messages answered here.
    m.Result = CallWindowProcA(saved, window, m.Msg, m.WParam, m.LParam);
  }
  void Subclass(HWND h) {
    window = h;
    // SetWindowLongPtrA hands back the previous procedure, which Method and Restore both depend
    // on. Calling this twice without Restore would put the instance itself into saved.
    saved = WNDPROC(SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(instance)));
  }
  void Restore() { SetWindowLongPtrA(window, GWLP_WNDPROC, LONG_PTR(saved)); }
};

TEST(ObjectInstance, EachInstanceCallsItsOwnObjectsMethodUntilFreed) {
  HWND a = AllocateHWnd(WindowHookTestsPlainProc), b = AllocateHWnd(WindowHookTestsPlainProc);
  {
    TWindowHookTestsSpy first(10), second(20);
    EXPECT_NE(first.instance, second.instance);
    first.Subclass(a);
    second.Subclass(b);
    EXPECT_EQ(SendMessageA(a, WM_USER + 1, 0, 0), 10);
    EXPECT_EQ(SendMessageA(b, WM_USER + 1, 0, 0), 20);
    EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 1);  // the rest reaches the window's own procedure
    EXPECT_EQ(first.seen.size(), 1u);
    first.Restore();
    // With the plain procedure back, WM_USER + 1 falls through to DefWindowProcA and gives 0
    // instead of 10.
    EXPECT_EQ(SendMessageA(a, WM_USER + 1, 0, 0), 0);
    second.Restore();
  }
  // Freed instances are given out again: many short-lived ones never run out.
  for (size_t i = 0; i < 4 * kObjectInstanceCount; ++i) FreeObjectInstance(MakeObjectInstance([](TMessage&) {}));
  std::vector<WNDPROC> all;
  EXPECT_THROW(for (;;) all.push_back(MakeObjectInstance([](TMessage&) {})), EOutOfResources);
  // A full count shows that the spies' two instances and the short-lived ones all came back.
  EXPECT_EQ(all.size(), kObjectInstanceCount);
  for (WNDPROC p : all) FreeObjectInstance(p);
  DestroyWindow(a);
  DestroyWindow(b);
}

// A popup-like object that closes when the application is deactivated.
struct TWindowHookTestsCloser {
  std::vector<std::string> heard;
  bool Hook(TMessage& m) {
    if (m.Msg != WM_ACTIVATEAPP) return false;
    heard.push_back(m.WParam ? "activated" : "deactivated");
    // The hook removes itself while it is being called. Of, given the same method and object,
    // names the hook that was added.
    Application().UnhookMainWindow(TWindowHook::Of<&TWindowHookTestsCloser::Hook>(this));  // as a closing list does
    return false;
  }
};

TEST(Application, MainWindowHooksSeeTheApplicationWindowsMessagesUntilRemoved) {
  TVirtualTime time;
  for (bool hostWindow : {false, true}) {
    SCOPED_TRACE(hostWindow ? "the host's window" : "the application's own window");
    HWND host = hostWindow ? AllocateHWnd(WindowHookTestsPlainProc) : 0;
    Application().Handle = host;
    TWindowHookTestsCloser closer;
    int userMessages = 0;
    struct TCounter {
      int* count;
      bool Hook(TMessage& m) {
        if (m.Msg != WM_USER + 7) return false;
        ++*count;
        return true;
      }
    } counter{&userMessages};
    Application().HookMainWindow(TWindowHook::Of<&TWindowHookTestsCloser::Hook>(&closer));
    Application().HookMainWindow(TWindowHook::Of<&TCounter::Hook>(&counter));
    InjectDeactivateApp();
    Pump();
    EXPECT_EQ(closer.heard, std::vector<std::string>{"deactivated"});
    if (host) {
      EXPECT_EQ(SendMessageA(host, WM_USER + 7, 0, 0), 0);
      EXPECT_EQ(userMessages, 1);
      EXPECT_EQ(SendMessageA(host, WM_USER, 0, 0), 1);  // the host's own procedure still answers
    }
    // The closer removed itself: the next activation change does not reach it.
    Application().UnhookMainWindow(TWindowHook::Of<&TCounter::Hook>(&counter));
    WNDCLASSA cls{0, DefWindowProcA, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "WindowHookTestsForm"};
    // On the second pass the class name is already registered; this call then fails and the form
    // is made from the class of the first pass.
    RegisterClassA(&cls);
    HWND form = CreateWindowExA(0, "WindowHookTestsForm", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, 0, 0,
                                nullptr, nullptr);
    SetActiveWindow(form);
    EXPECT_EQ(closer.heard.size(), 1u);
    if (host) {
      // Both hooks are gone by now, so the host must have its own procedure back.
      EXPECT_EQ(GetWindowLongPtrA(host, GWLP_WNDPROC), LONG_PTR(&WindowHookTestsPlainProc));
      DestroyWindow(host);
    }
    DestroyWindow(form);
    // The application object outlives this pass and must not keep the handle of a destroyed host.
    Application().Handle = 0;
  }
}
}  // namespace
