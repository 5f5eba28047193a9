/*
 * Reads the screen and makes input over an X connection of its own, opened by the constructor and
 * closed by the destructor. Reading goes through the root window: pixels come from an image of it,
 * with each channel brought to 8 bits, and windows from its list of children. Input is faked with
 * XTest and followed by XSync, so the server has processed the events when the call returns.
 * Without a connection the methods do nothing or return empty results.
 */
#include "XTestClient.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {
Display* Of(void* display) { return static_cast<Display*>(display); }

// A channel of a screen pixel read back as 8 bits, its top bits repeated
// below where the screen has fewer (31 of 5 bits is 255).
BYTE Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no set bit to stop at, so the shift loop below would not end.
  if (!mask) return 0;
  int shift = 0, bits = 0;
  for (; !(mask & 1); mask >>= 1) ++shift;
  for (; mask & 1; mask >>= 1) ++bits;
  unsigned value = unsigned((pixel >> shift) & ((1ul << bits) - 1));
  if (bits >= 8) return BYTE(value >> (bits - 8));
  unsigned wide = 0;
  for (int have = 0; have < 8; have += bits) wide = (wide << bits) | value;
  // The bits gathered in wide: 5-bit channels take two rounds, 10 bits, and the top 8 are kept. So
  // 16 becomes 1000010000 in binary, and shifted down by 2 it gives 132.
  const int total = ((8 + bits - 1) / bits) * bits;
  return BYTE(wide >> (total - 8));
}
}  // namespace

TXTestClient::TXTestClient() : display_(XOpenDisplay(nullptr)) {}

TXTestClient::~TXTestClient() {
  if (display_) XCloseDisplay(Of(display_));
}

std::vector<COLORREF> TXTestClient::Pixels(int x, int y, int width, int height) const {
  if (!display_ || width <= 0 || height <= 0) return {};
  Display* d = Of(display_);
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<COLORREF> out;
  out.reserve(size_t(width) * size_t(height));
  const Visual* visual = DefaultVisual(d, DefaultScreen(d));
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      out.push_back(COLORREF(Channel(p, visual->red_mask)) | COLORREF(Channel(p, visual->green_mask)) << 8 |
                    COLORREF(Channel(p, visual->blue_mask)) << 16);
    }
  XDestroyImage(image);
  return out;
}

void TXTestClient::MoveTo(int x, int y) const {
  if (!display_) return;
  Display* d = Of(display_);
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
  XSync(d, False);
}

void TXTestClient::Click(int x, int y) const {
  if (!display_) return;
  Display* d = Of(display_);
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XTestFakeButtonEvent(d, 1, False, 0);
  XSync(d, False);
}

TXTestClient::TTopWindow TXTestClient::TopWindowAt(int x, int y) const {
  TTopWindow top;
  if (!display_) return top;
  Display* d = Of(display_);
  XSync(d, False);
  Window root = 0, parent = 0, *children = nullptr, focus = 0;
  unsigned count = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return top;
  // XQueryTree lists the children from the bottom of the stack up, hence the count down.
  for (unsigned i = count; i-- > 0;) {  // top first
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    // The right and bottom edges are outside: a window at x 100, 60 wide, covers 100 to 159.
    if (x < a.x || y < a.y || x >= a.x + a.width || y >= a.y + a.height) continue;
    // Focus held by a descendant of this window does not count as focused.
    top = {true, a.override_redirect != 0, children[i] == focus, a.x, a.y, a.width, a.height};
    break;
  }
  if (children) XFree(children);
  return top;
}

void TXTestClient::Key(const std::string& keysym) const {
  if (!display_) return;
  Display* d = Of(display_);
  // XTest takes a keycode, so the name goes through its keysym to the key that carries it. No
  // modifier is pressed along with it.
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  XTestFakeKeyEvent(d, code, True, 0);
  XTestFakeKeyEvent(d, code, False, 0);
  XSync(d, False);
}
