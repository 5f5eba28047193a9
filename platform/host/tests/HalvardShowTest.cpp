// halvard --show on a private X server (run by scripts/xvfb_test.sh): the
// viewer shows each chart of a run in a window of its own, shown until a
// person closes it; XTest plays the person, clicking each close button where
// the layer's non-client layout puts it. After the last window the run ends
// as it does headless.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChartWindows.h"
#include "HostRunFixture.h"
#include "WinMessages.h"
#include "WinPng.h"
#include "WinWindows.h"
// Xlib's macros (None, Bool ...) come after everything else.
#include "ShowTestSupport.h"

namespace fs = std::filesystem;
using namespace show_test;

namespace {

// The close button's centre in a window of the viewer's style and that outer
// size, where the layer's hit test answers HTCLOSE.
POINT CloseButtonCentre(int width, int height) {
  WNDCLASSA cls{0, DefWindowProcA, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, "ShowTestProbe"};
  RegisterClassA(&cls);
  HWND probe = CreateWindowExA(0, "ShowTestProbe", "", kChartWindowStyle, 0, 0, width, height, 0, 0, nullptr, nullptr);
  RECT close{width, height, -1, -1};
  for (int y = 0; y < std::min(height, 64); ++y)
    for (int x = 0; x < width; ++x)
      if (SendMessageA(probe, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
        close = {std::min<LONG>(close.left, x), std::min<LONG>(close.top, y), std::max<LONG>(close.right, x),
                 std::max<LONG>(close.bottom, y)};
  DestroyWindow(probe);
  return {(close.left + close.right) / 2, (close.top + close.bottom) / 2};
}

// RGB rows of a PNG the viewer wrote (truecolour, no filter).
std::vector<uint8_t> ReadViewerPng(const fs::path& file, int& width, int& height) {
  const std::string png = ReadWholeFile(file);
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
  };
  width = int(be32(16)), height = int(be32(20));
  std::string idat;
  for (size_t at = 8; at + 12 <= png.size(); at += 12 + be32(at))
    if (png.compare(at + 4, 4, "IDAT") == 0) idat += png.substr(at + 8, be32(at));
  std::vector<uint8_t> raw(size_t(height) * (1 + size_t(width) * 3));
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK) return {};
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = raw.data() + size_t(y) * (1 + size_t(width) * 3) + 1;
    rgb.insert(rgb.end(), row, row + size_t(width) * 3);
  }
  return rgb;
}

// The chart's PNG beside the deck: <deck>_<n>_<title with '_' for the rest>.png.
fs::path ChartPng(const fs::path& folder, const std::string& caption) {
  std::string title = caption.substr(0, caption.rfind(" - "));
  for (char& c : title)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > title.size() + 5 && name.ends_with("_" + title + ".png")) return entry.path();
  }
  return {};
}

// Captures the window as the display shows it (written to `screen` for a
// person) and counts the pixels of its client area that differ from the
// chart's PNG; the client area must have the chart's size, framed by the
// layer's non-client parts.
size_t PixelsNotTheChart(Display* x, const TShownWindow& w, const fs::path& chartPng, const fs::path& screen) {
  int width = 0, height = 0;
  const std::vector<uint8_t> chart = ReadViewerPng(chartPng, width, height);
  const std::vector<uint8_t> shot = WindowPixels(x, w);
  if (shot.empty()) return SIZE_MAX;
  std::ofstream(screen, std::ios::binary) << EncodePngRgb(w.width, w.height, shot.data());
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, kChartWindowStyle, 0, 0);
  if (chart.empty() || w.width != outer.right - outer.left || w.height != outer.bottom - outer.top) return SIZE_MAX;
  size_t differ = 0;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const uint8_t* s = shot.data() + (size_t(py - outer.top) * size_t(w.width) + size_t(px - outer.left)) * 3;
      const uint8_t* c = chart.data() + (size_t(py) * size_t(width) + size_t(px)) * 3;
      differ += s[0] != c[0] || s[1] != c[1] || s[2] != c[2];
    }
  return differ;
}

TEST(Display, ViewerShowsEachChartUntilItsCloseButtonIsClicked) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  const fs::path dir = FreshTestFolder("halvard_show");
  fs::copy_file(DECK_PATH, dir / "rc_lowpass.nsx");
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  defaultXErrors = XSetErrorHandler(IgnoreVanishedWindows);
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);  // windows coming and going wake the polls

  TChild halvard;
  halvard.pid = Start({HALVARD_PATH, "--show", "--run-dir", dir.string(), "run", (dir / "rc_lowpass.nsx").string()},
                      dir / "output.txt");
  ASSERT_GT(halvard.pid, 0);
  const auto deadline = Clock::now() + kPatience;
  auto trace = [&] { return ReadWholeFile(dir / "trace.log"); };
  // The run is over and halvard waits for the person.
  while (trace().find("viewer wait") == std::string::npos && !halvard.Exited() && Clock::now() < deadline)
    AwaitDisplay(x);
  ASSERT_FALSE(halvard.Exited()) << "halvard ended without waiting:\n" << ReadWholeFile(dir / "output.txt") << trace();
  ASSERT_LT(Clock::now(), deadline) << "the run did not end:\n" << trace();

  // One window per chart the run wrote.
  std::vector<TShownWindow> windows = ShownWindows(x);
  size_t charts = 0;
  for (const auto& entry : fs::directory_iterator(dir)) charts += entry.path().extension() == ".png";
  ASSERT_GE(charts, 1u);
  EXPECT_EQ(windows.size(), charts);

  // The person looks at each and closes it, topmost first. A window the one
  // above covered shows its chart again once halvard has repainted it.
  fs::create_directories(dir / "screen");
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    SCOPED_TRACE(it->title);
    const fs::path png = ChartPng(dir, it->title);
    ASSERT_FALSE(png.empty()) << "no chart PNG for the window";
    const fs::path screen = dir / "screen" / png.filename();
    size_t differ = 0;
    while ((differ = PixelsNotTheChart(x, *it, png, screen)) != 0 && Clock::now() < deadline) AwaitDisplay(x);
    EXPECT_EQ(differ, 0u) << "pixels of the window's client area that are not the chart's (see " << screen << ")";

    const POINT at = CloseButtonCentre(it->width, it->height);
    XTestFakeMotionEvent(x, DefaultScreen(x), it->x + at.x, it->y + at.y, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XSync(x, False);
    auto shown = [&] {
      for (const TShownWindow& w : ShownWindows(x))
        if (w.id == it->id) return true;
      return false;
    };
    while (shown() && Clock::now() < deadline) AwaitDisplay(x);
    ASSERT_FALSE(shown()) << "the click on the close button left the window";
    if (std::next(it) != windows.rend()) {
      EXPECT_FALSE(halvard.Exited()) << "halvard ended with windows open";
    }
  }
  while (!halvard.Exited() && Clock::now() < deadline) AwaitDisplay(x);
  ASSERT_TRUE(halvard.Exited()) << "halvard still runs after the last window closed:\n" << trace();
  XCloseDisplay(x);

  EXPECT_TRUE(WIFEXITED(halvard.status) && WEXITSTATUS(halvard.status) == 0)
      << ReadWholeFile(dir / "output.txt") << trace();
  const std::string out = ReadWholeFile(dir / "output.txt");
  EXPECT_NE(out.find("success"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(dir / "rc_lowpass.sim"));
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    fs::path csv = entry.path();
    EXPECT_TRUE(fs::exists(csv.replace_extension(".csv"))) << csv;
  }
  EXPECT_NE(trace().find("viewer closed"), std::string::npos);
}

// On a display the shell's "open" reaches the desktop's opener, started
// with the target as its one argument; other verbs stay recorded only.
TEST(Display, ShellOpenGoesToTheDesktopOpener) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  const fs::path dir = FreshTestFolder("halvard_shell");
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bin" / "xdg-open")
      << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir / "opened.tmp").string() << "\"\nmv \""
      << (dir / "opened.tmp").string() << "\" \"" << (dir / "opened.txt").string() << "\"\n";
  fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
  std::ofstream(dir / "shell.script") << "run Probe:Shell Verb=open|File=https://example.org/a b\n"
                                         "run Probe:Shell Verb=print|File=/x/doc.pdf\n";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
  TChild halvard;
  halvard.pid = Start({HALVARD_PATH, "--show", "--run-dir", dir.string(), "--plugin", SCRIPT_PROBE_PATH, "--script",
                       (dir / "shell.script").string()},
                      dir / "output.txt");
  setenv("PATH", path.c_str(), 1);
  ASSERT_GT(halvard.pid, 0);
  ASSERT_EQ(waitpid(halvard.pid, &halvard.status, 0), halvard.pid);
  halvard.pid = -1;
  const std::string trace = ReadWholeFile(dir / "trace.log");
  EXPECT_TRUE(WIFEXITED(halvard.status) && WEXITSTATUS(halvard.status) == 0) << ReadWholeFile(dir / "output.txt");
  EXPECT_NE(trace.find("shell open \"https://example.org/a b\" launched -> 42"), std::string::npos) << trace;
  EXPECT_NE(trace.find("shell print \"/x/doc.pdf\" -> 31"), std::string::npos) << trace;
  // The opener runs on its own once started; it has written when its file is
  // there. Waiting needs no display connection of the test's own.
  const auto deadline = Clock::now() + kPatience;
  while (!fs::exists(dir / "opened.txt") && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadWholeFile(dir / "opened.txt"), "1\nhttps://example.org/a b\n");
}

}  // namespace
