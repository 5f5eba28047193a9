#pragma once
// What the tests of halvard --show share: the child halvard, the windows on
// the display as its second client sees them, and the pace of the polls.
// Xlib's macros (None, Bool ...) come after every other header.
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace show_test {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for a slow sanitizer build; a hang fails instead of blocking CI.
constexpr auto kPatience = std::chrono::seconds(120);

struct TShownWindow {
  Window id;
  std::string title;
  int x, y, width, height;  // on the screen
};

// A window may close between the tree query and the reads of its
// attributes: such a read fails instead of ending the test through Xlib's
// default handler.
inline XErrorHandler defaultXErrors = nullptr;
inline int IgnoreVanishedWindows(Display* x, XErrorEvent* e) {
  return e->error_code == BadWindow ? 0 : defaultXErrors(x, e);
}

// The top-level windows on the display, bottom to top.
inline std::vector<TShownWindow> ShownWindows(Display* x) {
  std::vector<TShownWindow> shown;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return shown;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    char* name = nullptr;
    if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable) continue;
    if (!XFetchName(x, children[i], &name) || !name) continue;
    int sx = 0, sy = 0;
    Window child;
    if (XTranslateCoordinates(x, children[i], root, 0, 0, &sx, &sy, &child))
      shown.push_back({children[i], name, sx, sy, a.width, a.height});
    XFree(name);
  }
  if (children) XFree(children);
  return shown;
}

// The child halvard; killed if the test leaves it running.
struct TChild {
  pid_t pid = -1;
  int status = -1;
  bool Exited() {
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) pid = -1;
    return pid < 0;
  }
  ~TChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

// Starts the program of args[0] with its output (both streams) going to `output`.
inline pid_t Start(const std::vector<std::string>& args, const fs::path& output) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

// Waits for the display's next event or a short while, whichever is first:
// the pace of every poll below.
inline void AwaitDisplay(Display* x) {
  XFlush(x);
  if (XPending(x)) {
    XEvent e;
    while (XPending(x)) XNextEvent(x, &e);
    return;
  }
  fd_set read;
  FD_ZERO(&read);
  FD_SET(ConnectionNumber(x), &read);
  timeval timeout{0, 20000};
  select(ConnectionNumber(x) + 1, &read, nullptr, nullptr, &timeout);
}

// What the display shows of the window, as RGB rows; empty when unreadable.
inline std::vector<uint8_t> WindowPixels(Display* x, const TShownWindow& w) {
  XImage* image = XGetImage(x, w.id, 0, 0, unsigned(w.width), unsigned(w.height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<uint8_t> rgb(size_t(w.width) * size_t(w.height) * 3);
  for (int py = 0; py < w.height; ++py)
    for (int px = 0; px < w.width; ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      uint8_t* out = rgb.data() + (size_t(py) * size_t(w.width) + size_t(px)) * 3;
      out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
    }
  XDestroyImage(image);
  return rgb;
}
}  // namespace show_test
