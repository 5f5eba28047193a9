/*
 * Records window messages as lines of text for later reading. SetMessageTrace starts or stops a
 * recording, TraceLine and TraceResult append to it, and TakeMessageTrace hands the lines over.
 * The lines and the switch share one process-wide State(), but the appending functions do not look
 * at the switch: callers ask TraceOn first.
 */
#include "WinTrace.h"
#include <cstdio>
#include "WinUser.h"
#include "WinWindowState.h"

namespace {
struct TTraceState {
  bool on = false;
  std::vector<std::string> lines;
};
// Built on the first call, so tracing does not depend on the order in which other globals are
// initialised.
TTraceState& State() {
  static TTraceState s;
  return s;
}

struct TName {
  UINT Id;
  const char* Name;
};
// The # operator takes the argument's spelling before any macro expansion, so the text stays
// "WM_TIMER" even where that is a macro for a number. One row therefore gives both the value and
// its name.
#define N(x) \
  { x, #x }
constexpr TName kNames[] = {N(WM_NULL),
                            N(WM_CREATE),
                            N(WM_DESTROY),
                            N(WM_MOVE),
                            N(WM_SIZE),
                            N(WM_ACTIVATE),
                            N(WM_SETFOCUS),
                            N(WM_KILLFOCUS),
                            N(WM_ENABLE),
                            N(WM_SETREDRAW),
                            N(WM_SETTEXT),
                            N(WM_GETTEXT),
                            N(WM_GETTEXTLENGTH),
                            N(WM_PAINT),
                            N(WM_CLOSE),
                            N(WM_QUIT),
                            N(WM_ERASEBKGND),
                            N(WM_SHOWWINDOW),
                            N(WM_ACTIVATEAPP),
                            N(WM_CANCELMODE),
                            N(WM_SETCURSOR),
                            N(WM_MOUSEACTIVATE),
                            N(WM_GETMINMAXINFO),
                            N(WM_SETFONT),
                            N(WM_GETFONT),
                            N(WM_WINDOWPOSCHANGING),
                            N(WM_WINDOWPOSCHANGED),
                            N(WM_NOTIFY),
                            N(WM_STYLECHANGING),
                            N(WM_STYLECHANGED),
                            N(WM_NCCREATE),
                            N(WM_NCDESTROY),
                            N(WM_NCCALCSIZE),
                            N(WM_NCHITTEST),
                            N(WM_NCPAINT),
                            N(WM_NCACTIVATE),
                            N(WM_GETDLGCODE),
                            N(WM_NCMOUSEMOVE),
                            N(WM_NCLBUTTONDOWN),
                            N(WM_NCLBUTTONUP),
                            N(WM_NCLBUTTONDBLCLK),
                            N(WM_NCRBUTTONDOWN),
                            N(WM_NCRBUTTONUP),
                            N(WM_KEYDOWN),
                            N(WM_KEYUP),
                            N(WM_CHAR),
                            N(WM_SYSKEYDOWN),
                            N(WM_SYSKEYUP),
                            N(WM_SYSCHAR),
                            N(WM_COMMAND),
                            N(WM_SYSCOMMAND),
                            N(WM_TIMER),
                            N(WM_HSCROLL),
                            N(WM_VSCROLL),
                            N(WM_MOUSEMOVE),
                            N(WM_LBUTTONDOWN),
                            N(WM_LBUTTONUP),
                            N(WM_LBUTTONDBLCLK),
                            N(WM_RBUTTONDOWN),
                            N(WM_RBUTTONUP),
                            N(WM_RBUTTONDBLCLK),
                            N(WM_MBUTTONDOWN),
                            N(WM_MBUTTONUP),
                            N(WM_MBUTTONDBLCLK),
                            N(WM_MOUSEWHEEL),
                            N(WM_PARENTNOTIFY),
                            N(WM_SIZING),
                            N(WM_CAPTURECHANGED),
                            N(WM_MOVING),
                            N(WM_ENTERSIZEMOVE),
                            N(WM_EXITSIZEMOVE),
                            N(WM_MOUSEHOVER),
                            N(WM_NCMOUSELEAVE),
                            N(WM_MOUSELEAVE),
                            N(WM_PRINT),
                            N(WM_PRINTCLIENT),
                            N(WM_THEMECHANGED),
                            N(WM_USER)};
#undef N

// The buffer has room for "0x", 16 digits and the terminator, 19 in all. The result is copied into
// the string before b goes away.
std::string Hex(uintptr_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%#lx", (unsigned long)v);
  return v ? b : "0";
}
}  // namespace

std::string MessageName(UINT m) {
  // A plain search in which the first match wins. Messages without a row come out as numbers, so
  // WM_USER + 1 reads 0x401.
  for (const TName& n : kNames)
    if (n.Id == m) return n.Name;
  return Hex(m);
}

void SetMessageTrace(bool on) {
  State().on = on;
  // Cleared on switching off as well as on, so the lines must be taken before tracing is stopped.
  State().lines.clear();
}

// Moving the vector out leaves the stored one empty and the switch as it was, so recording
// continues from a fresh list.
std::vector<std::string> TakeMessageTrace() { return std::move(State().lines); }

bool TraceOn() { return State().on; }

void TraceLine(const char* what, HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // For example, what "send", window 0x10, WM_TIMER, wp 1 and lp 0 give "send 0x10 WM_TIMER 0x1
  // 0".
  State().lines.push_back(std::string(what) + " " + Hex(h) + " " + MessageName(m) + " " + Hex(wp) + " " +
                          Hex(uintptr_t(lp)));
}

void TraceResult(HWND h, UINT m, LRESULT r) {
  // The result is decimal, unlike the parameters, so -1 stays readable: "done 0x10 WM_TIMER = -1".
  State().lines.push_back("done " + Hex(h) + " " + MessageName(m) + " = " + std::to_string(r));
}
