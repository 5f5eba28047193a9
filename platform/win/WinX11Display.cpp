// The display side of --show: each visible top-level window of the layer gets
// an X window at its place and size, showing its surface after every paint;
// the X window's pointer, keys, focus, close and expose events come back as
// the layer's input through the scripted-input path. Popups (drop-down
// lists, menus, hints) get unmanaged windows, above the others, that never
// take the focus: the keys go on reaching the window that has it. A window
// the layer moves moves on the display too. Built only where Xlib is
// installed, loaded only when asked for (WinX11.h).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WinClock.h"
#include "WinConsole.h"
#include "WinGdi.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinSystem.h"
#include "WinWindows.h"
#include "WinX11.h"

namespace {
struct TShownWindow {
  Window xwindow = 0;
  int width = 0, height = 0;
  POINT place{0, 0};  // the layer's screen place it was last put at
  bool popup = false;
  std::vector<uint32_t> pixels;  // the surface, top-down BGRX
  std::string title;             // the caption the X window was last given
};

struct TX11State {
  Display* display = nullptr;
  Atom deleteWindow = 0;
  std::map<HWND, TShownWindow> shown;
  std::chrono::steady_clock::time_point lastClock;
  bool refreshing = false;  // reading the surfaces back ourselves
  // Painted since the display last showed them. A key's work is several
  // paints (the caret hidden, the text, the caret shown at its new place):
  // the display shows them together once the queue has run dry.
  std::vector<HWND> painted;
  bool focusLeft = false;  // a window of ours lost the focus: to whom is asked once the events are read
};
TX11State& State() {
  static TX11State s;
  return s;
}

// X keysyms (unshifted) to virtual keys; letters and digits are their own.
const std::pair<KeySym, int> kKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Pause, VK_PAUSE},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
};

int VirtualKeyOf(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return int('A' + (sym - XK_a));
  if (sym >= XK_0 && sym <= XK_9) return int(sym);
  if (sym >= XK_F1 && sym <= XK_F12) return VK_F1 + int(sym - XK_F1);
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return VK_NUMPAD0 + int(sym - XK_KP_0);
  for (const auto& [x, vk] : kKeys)
    if (x == sym) return vk;
  return 0;
}

HWND WindowOfX(Window x) {
  for (const auto& [h, w] : State().shown)
    if (w.xwindow == x) return h;
  return 0;
}

// A channel of the screen's pixel: the mask's lowest bit and its width.
struct TChannel {
  int shift = 0, bits = 0;
  explicit TChannel(unsigned long mask) {
    for (; mask && !(mask & 1); mask >>= 1) ++shift;
    for (; mask & 1; mask >>= 1) ++bits;
  }
  unsigned long Of(uint32_t eight) const {
    return bits >= 8 ? (eight << (bits - 8)) << shift : (eight >> (8 - bits)) << shift;
  }
};

// The surface's BGRX pixels go to the X window as they are on a screen of
// 8 bits a channel in that order (the usual 24- and 32-bit ones); on another
// true-colour screen (16 bits, say) each is made into the screen's pixel, as
// the server would read BGRX there as pixels of its own format.
void Put(TShownWindow& w) {
  auto& s = State();
  if (w.pixels.empty()) return;
  const int screen = DefaultScreen(s.display), depth = DefaultDepth(s.display, screen);
  Visual* visual = DefaultVisual(s.display, screen);
  const bool asTheyAre = (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                         visual->blue_mask == 0xFF;
  XImage* image = nullptr;
  if (asTheyAre) {
    image = XCreateImage(s.display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(w.pixels.data()),
                         unsigned(w.width), unsigned(w.height), 32, w.width * 4);
  } else {
    image = XCreateImage(s.display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w.width), unsigned(w.height),
                         32, 0);
    if (image) image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(w.height)));
    if (image && !image->data) XDestroyImage(image), image = nullptr;
    if (image) {
      const TChannel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
      for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
          const uint32_t p = w.pixels[size_t(y) * size_t(w.width) + size_t(x)];
          XPutPixel(image, x, y, red.Of((p >> 16) & 0xFF) | green.Of((p >> 8) & 0xFF) | blue.Of(p & 0xFF));
        }
    }
  }
  if (!image) return;
  XPutImage(s.display, w.xwindow, DefaultGC(s.display, screen), image, 0, 0, 0, 0, unsigned(w.width),
            unsigned(w.height));
  if (asTheyAre) image->data = nullptr;  // the pixels stay ours
  XDestroyImage(image);
}

void Forget(HWND h) {
  auto& s = State();
  auto it = s.shown.find(h);
  if (it == s.shown.end()) return;
  XDestroyWindow(s.display, it->second.xwindow);
  s.shown.erase(it);
}

// Reads the window's surface back through a window DC, which reads it even
// while the window's updates are locked.
void ReadSurface(HWND h, TShownWindow& w) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w.width, -w.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(0), from = GetDCEx(h, 0, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w.width, w.height, from, 0, 0, SRCCOPY);
  ReleaseDC(h, from);
  w.pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w.width) * size_t(w.height));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
}

std::string CaptionOf(HWND h) {
  char title[256] = "";
  GetWindowTextA(h, title, sizeof title);
  return title;
}

// The layer moved or sized the window: the X window follows. Only the
// layer's changes are followed, so a window manager's own placement of a
// managed window is left alone otherwise.
bool Follow(HWND h, TShownWindow& w) {
  auto& s = State();
  // A caption the layer changed (a chart's progress gone at the run's end) is the X window's too.
  if (std::string caption = CaptionOf(h); caption != w.title) {
    w.title = std::move(caption);
    XStoreName(s.display, w.xwindow, w.title.c_str());
  }
  RECT r;
  GetWindowRect(h, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const bool moved = r.left != w.place.x || r.top != w.place.y;
  const bool sized = width != w.width || height != w.height;
  if (moved && sized && width > 0 && height > 0)
    XMoveResizeWindow(s.display, w.xwindow, r.left, r.top, unsigned(width), unsigned(height));
  else if (moved) XMoveWindow(s.display, w.xwindow, r.left, r.top);
  else if (sized && width > 0 && height > 0) XResizeWindow(s.display, w.xwindow, unsigned(width), unsigned(height));
  if (sized && !w.popup && width > 0 && height > 0) {
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(s.display, w.xwindow, &hints);
  }
  w.place = {r.left, r.top};
  return moved || sized;
}

// Whether the display's focus is on one of our windows (or a window
// manager's frame around one); PointerRoot and none count as ours, as the
// keys then go where the pointer is.
bool FocusIsOurs() {
  auto& s = State();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(s.display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return true;
  for (const auto& [h, w] : s.shown)
    for (Window x = w.xwindow; x;) {
      if (x == focus) return true;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(s.display, x, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == root) break;
      x = parent;
    }
  return false;
}

void SurfacePainted(HWND h) {
  auto& s = State();
  if (s.refreshing) return;  // our own read's ReleaseDC
  if (std::find(s.painted.begin(), s.painted.end(), h) == s.painted.end()) s.painted.push_back(h);
}

// Shows a painted window's surface: its X window made, or following the layer's.
void Show(HWND h) {
  auto& s = State();
  if (!IsWindow(h) || !IsWindowVisible(h)) return Forget(h);
  RECT r;
  GetWindowRect(h, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return Forget(h);
  const bool popup = ShowsAsPopup(h);
  if (s.shown.count(h) && s.shown[h].popup != popup) Forget(h);  // shown anew in the other way
  TShownWindow& w = s.shown[h];
  if (!w.xwindow) {
    int screen = DefaultScreen(s.display);
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(s.display, screen);
    // Keys typed with the pointer over a popup (where the focus follows the
    // pointer) still go to the layer's focus, as all keys do.
    a.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask;
    if (!popup) a.event_mask |= FocusChangeMask;
    a.override_redirect = popup ? True : False;  // no window manager places, frames or focuses it
    w.popup = popup;
    w.place = {r.left, r.top};
    w.xwindow =
        XCreateWindow(s.display, RootWindow(s.display, screen), r.left, r.top, unsigned(width), unsigned(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect, &a);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = popup ? False : True;
    XSetWMHints(s.display, w.xwindow, &wm);
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = r.left, hints.y = r.top, hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(s.display, w.xwindow, &hints);
    XSetWMProtocols(s.display, w.xwindow, &s.deleteWindow, 1);
    w.title = CaptionOf(h);
    XStoreName(s.display, w.xwindow, w.title.c_str());
    XMapRaised(s.display, w.xwindow);
  } else {
    Follow(h, w);
  }
  if (popup) XRaiseWindow(s.display, w.xwindow);  // above the windows it pops over
  w.width = width, w.height = height;
  ReadSurface(h, w);
  Put(w);
}

// The windows painted since the last look, in the order they were first painted.
void ShowPainted() {
  auto& s = State();
  if (s.painted.empty()) return;
  const std::vector<HWND> painted = std::move(s.painted);
  s.painted.clear();
  s.refreshing = true;  // the reads' own ReleaseDC
  for (HWND h : painted) Show(h);
  s.refreshing = false;
  XSync(s.display, False);  // shown before anyone acts on it
}

// The pointer's place on the layer's screen: the window's place plus the
// offset in the X window, wherever a window manager put that.
void MoveTo(HWND h, int x, int y) {
  RECT r;
  GetWindowRect(h, &r);
  InjectMouseMove(0, r.left + x, r.top + y);
}

bool Translate(const XEvent& e) {
  auto& s = State();
  HWND h = WindowOfX(e.xany.window);
  if (!h) return false;
  switch (e.type) {
    case Expose:
      if (e.xexpose.count == 0) Put(s.shown[h]);
      return false;
    case MotionNotify: MoveTo(h, e.xmotion.x, e.xmotion.y); return true;
    case ButtonPress:
    case ButtonRelease: {
      MoveTo(h, e.xbutton.x, e.xbutton.y);
      const int buttons[] = {0, VK_LBUTTON, VK_MBUTTON, VK_RBUTTON};
      if (e.xbutton.button >= 1 && e.xbutton.button <= 3)
        InjectDisplayButton(buttons[e.xbutton.button], e.type == ButtonPress, DWORD(e.xbutton.time));
      else if ((e.xbutton.button == 4 || e.xbutton.button == 5) && e.type == ButtonPress) {
        RECT r;
        GetWindowRect(h, &r);
        InjectWheel(0, r.left + e.xbutton.x, r.top + e.xbutton.y, e.xbutton.button == 4 ? 120 : -120);
      }
      return true;
    }
    case KeyPress:
    case KeyRelease: {
      XKeyEvent key = e.xkey;
      int vk = VirtualKeyOf(XLookupKeysym(&key, 0));
      if (vk) InjectKey(vk, e.type == KeyPress);
      return vk != 0;
    }
    case FocusIn:
      s.focusLeft = false;
      if (!ShowsAsPopup(h)) SetForegroundWindow(h);
      return true;
    case FocusOut:
      if (e.xfocus.mode == NotifyNormal) s.focusLeft = true;
      return false;
    case ClientMessage:
      if (Atom(e.xclient.data.l[0]) != s.deleteWindow) return false;
      PostMessageA(h, WM_CLOSE, 0, 0);
      return true;
  }
  return false;
}

bool TakeInput(bool wait, int waitMilliseconds) {
  auto& s = State();
  ShowPainted();
  bool changed = false;
  for (auto it = s.shown.begin(); it != s.shown.end();) {
    HWND h = (it++)->first;
    if (!IsWindow(h) || !IsWindowVisible(h)) Forget(h), changed = true;
    else changed = Follow(h, s.shown[h]) || changed;
  }
  if (changed) XSync(s.display, False);  // gone or moved before anyone looks
  else XFlush(s.display);
  bool queued = false;
  while (XPending(s.display)) {
    XEvent e;
    XNextEvent(s.display, &e);
    queued = Translate(e) || queued;
  }
  // The focus went to another program's window: the application is deactivated.
  if (s.focusLeft) {
    s.focusLeft = false;
    if (!FocusIsOurs()) {
      InjectDeactivateApp();
      queued = true;
    }
  }
  if (queued || !wait || s.shown.empty()) return queued;
  // Drawing through a DC a control still holds (its canvas between paints,
  // a pressed half drawn at once) told nobody: show it before waiting.
  s.refreshing = true;
  for (auto& [h, w] : s.shown) {
    const std::vector<uint32_t> before = w.pixels;
    ReadSurface(h, w);
    if (w.pixels != before) Put(w);
  }
  s.refreshing = false;
  // Events the refresh's requests read in wait in Xlib's queue, where the
  // connection's descriptor no longer tells of them.
  if (XPending(s.display)) return true;
  // Waiting for a person: a virtual clock follows real time meanwhile, so
  // timers (caret, hints) run as they would; the real one runs by itself.
  // The display's connection, a signal, or the next timer ends the wait.
  const int fd = ConnectionNumber(s.display), signals = ConsoleEventDescriptor();
  fd_set read;
  FD_ZERO(&read);
  FD_SET(fd, &read);
  if (signals >= 0) FD_SET(signals, &read);
  timeval timeout{waitMilliseconds / 1000, (waitMilliseconds % 1000) * 1000};
  select(std::max(fd, signals) + 1, &read, nullptr, nullptr, &timeout);
  auto now = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.lastClock).count();
  if (ms > 0) {
    s.lastClock = now;
    if (VirtualClockOn()) InjectAdvanceClock(uint64_t(ms));
  }
  return true;
}
}  // namespace

extern "C" WINAPI_EXPORT bool WinX11_Attach(std::string* error) {
  auto& s = State();
  static const TDisplayHooks hooks{SurfacePainted, TakeInput};
  if (s.display) {  // detached meanwhile: attach again
    SetDisplayHooks(&hooks);
    return true;
  }
  s.display = XOpenDisplay(nullptr);
  if (!s.display) {
    if (error) *error = "cannot open the display \"" + std::string(XDisplayName(nullptr)) + "\"";
    return false;
  }
  s.deleteWindow = XInternAtom(s.display, "WM_DELETE_WINDOW", False);
  s.lastClock = std::chrono::steady_clock::now();
  SetDisplayHooks(&hooks);
  return true;
}
