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
#include <map>
#include <sstream>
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

  // The titles carried the run's progress while it ran (a sanitized run is
  // slow enough to show it); once it is over they are the charts' own again.
  auto progressShown = [&] {
    for (const TShownWindow& w : ShownWindows(x))
      if (w.title.find('%') != std::string::npos) return true;
    return false;
  };
  while (progressShown() && Clock::now() < deadline) AwaitDisplay(x);
  ASSERT_FALSE(progressShown()) << "a window still shows the run's progress in its title";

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

// The screen's rectangle as PNG, for a person to look at.
void WriteScreenPng(Display* x, const RECT& r, const fs::path& file) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  XImage* image = XGetImage(x, DefaultRootWindow(x), r.left, r.top, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return;
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      uint8_t* out = rgb.data() + (size_t(py) * size_t(w) + size_t(px)) * 3;
      out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
    }
  XDestroyImage(image);
  std::ofstream(file, std::ios::binary) << EncodePngRgb(w, h, rgb.data());
}

bool ParseRect(const std::string& text, RECT& r) {
  return std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4;
}

// A person at the display: the mouse and the keyboard through XTest, and
// the eyes: the windows halvard shows, where their controls are (from the
// trace of a box or dialog halvard shows, from a headless snapshot of the
// same form otherwise) and their pictures.
class TPerson {
public:
  TPerson(Display* x, const fs::path& dir, TChild& halvard) : x_(x), dir_(dir), halvard_(halvard) {}
  std::string Trace() const { return ReadWholeFile(dir_ / "trace.log"); }
  // Waits for a trace line holding text after the last one waited for.
  bool WaitFor(const std::string& text) {
    const auto deadline = Clock::now() + kPatience;
    size_t at = std::string::npos;
    while ((at = Trace().find(text, seen_)) == std::string::npos && !halvard_.Exited() && Clock::now() < deadline)
      AwaitDisplay(x_);
    if (at == std::string::npos) return false;
    seen_ = at + text.size();
    return true;
  }
  // Waits for the box or dialog of that caption and reads where its controls are.
  bool Sees(const std::string& className, const std::string& caption) {
    if (!WaitFor("display shows " + className + " \"" + caption + "\" ")) return false;
    const size_t shows = seen_;
    if (!WaitFor("display waits for the person")) return false;
    // Its controls' places replace any of the same names seen before.
    shown_.clear();
    std::istringstream lines(Trace().substr(shows));
    std::string line;
    std::getline(lines, line);
    ParseRect(line, window_);
    while (std::getline(lines, line) && line.rfind("display ", 0) == 0) {
      std::istringstream words(line);
      std::string display, kind, name, rect;
      words >> display >> kind;
      if (kind == "item") {
        std::string list;
        words >> list;  // the entry is known by its text alone
        std::getline(words >> std::ws, name);
        const size_t end = name.rfind('"');
        rect = name.substr(end + 2);
        name = name.substr(1, end - 1);
      } else {
        words >> name >> rect;
      }
      RECT r{};
      if (ParseRect(rect, r)) {
        controls_[name] = r;
        if (kind == "control") shown_.push_back(r);
      }
    }
    // It is on the screen when its window is the topmost there.
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      const auto shown = ShownWindows(x_);
      if (!shown.empty() && shown.back().x == window_.left && shown.back().y == window_.top) break;
      AwaitDisplay(x_);
    }
    return true;
  }
  // Its picture once halvard has painted it: its caption bar and the
  // client area's corner, where no control is, are drawn then.
  bool Look(const fs::path& file) {
    const auto deadline = Clock::now() + kPatience;
    auto drawn = [&](int px, int py) {
      XImage* image = XGetImage(x_, DefaultRootWindow(x_), px, py, 1, 1, AllPlanes, ZPixmap);
      if (!image) return false;
      const bool some = XGetPixel(image, 0, 0) != 0;
      XDestroyImage(image);
      return some;
    };
    auto painted = [&] {
      if (!drawn(window_.left + 8, window_.top + 8) || !drawn(window_.left + 6, window_.bottom - 6)) return false;
      // And each control: some of its corners and its middle are drawn
      // (one not painted yet is black all over).
      for (const RECT& r : shown_) {
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (!drawn(r.left + 2, r.top + 2) && !drawn(r.right - 3, r.top + 2) && !drawn(r.left + 2, r.bottom - 3) &&
            !drawn(r.right - 3, r.bottom - 3) && !drawn(cx, cy))
          return false;
      }
      return true;
    };
    while (!painted() && Clock::now() < deadline) AwaitDisplay(x_);
    WriteScreenPng(x_, window_, file);
    return painted();
  }
  void Learn(const std::string& name, const RECT& r) { controls_[name] = r; }
  bool Knows(const std::string& name) const { return controls_.count(name) != 0; }
  void Click(const std::string& name, bool twice = false) {
    const RECT& r = controls_.at(name);
    XTestFakeMotionEvent(x_, DefaultScreen(x_), (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
      XTestFakeButtonEvent(x_, 1, True, 0);
      XTestFakeButtonEvent(x_, 1, False, 0);
    }
    XSync(x_, False);
  }
  // The key, with the modifier's key held around it when one is named ("Alt_L").
  void Key(const std::string& keysym, const std::string& modifier = "") {
    const KeyCode code = XKeysymToKeycode(x_, XStringToKeysym(keysym.c_str()));
    const KeyCode held = modifier.empty() ? 0 : XKeysymToKeycode(x_, XStringToKeysym(modifier.c_str()));
    if (held) XTestFakeKeyEvent(x_, held, True, 0);
    XTestFakeKeyEvent(x_, code, True, 0);
    XTestFakeKeyEvent(x_, code, False, 0);
    if (held) XTestFakeKeyEvent(x_, held, False, 0);
    XSync(x_, False);
  }
  void Type(const std::string& text) {
    for (char c : text) Key(c == ' ' ? std::string("space") : std::string(1, c));
  }

private:
  Display* x_;
  fs::path dir_;
  TChild& halvard_;
  size_t seen_ = 0;
  RECT window_{};
  std::map<std::string, RECT> controls_;
  std::vector<RECT> shown_;  // the controls of the window last seen
};

// The capacitor wizard from its first page to the library on disk, by a
// person at the display alone: after the script's line that opens it, every
// step is a click or a key the X server makes. The boxes and the save
// dialog appear, are looked at and answered; the host asks before it drops
// the library the wizard added to.
TEST(Display, CapacitorWizardEndToEndByMouseAndKeyboard) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  const fs::path dir = FreshTestFolder("halvard_wizard_show");
  const char* const library = "Component\nLibReference=SW1\nDesignator=S?\n";
  const std::string kWizard = "TCapacitorWizardDialog";
  fs::create_directories(dir / "layout");
  fs::create_directories(dir / "models");
  fs::create_directories(dir / "screen");
  std::ofstream(dir / "Sim.SchLib", std::ios::binary) << library;
  std::ofstream(dir / "layout" / "Sim.SchLib", std::ios::binary) << library;
  // The chooser of the wizards, which adds the wizard's new component to the current library.
  const std::string opening = "open SchLib Sim.SchLib\nrun SIM:RunPellarModelWizard\n";
  const std::string environment = "XDG_CONFIG_HOME=" + (dir / "config").string();

  // Where the chooser's entry and the wizard's buttons are: the layer lays
  // the forms out alike headless (the trace has the entry's click).
  std::ofstream(dir / "layout" / "layout.script")
      << opening << "snap TKestraWizardDialog chooser.png\nkey Alt+N\n"
      << "select TKestraWizardDialog/ListBox_Wizards \"Semiconductor Capacitor\"\nkey Alt+N\n"
      << "snap " << kWizard << " layout.png\nconfirm yes\nclick " << kWizard << "/WizardCancel\n";
  const RunResult layout =
      RunHost("env -u DISPLAY " + environment + " " + HALVARD_PATH, dir / "layout",
              "--plugin " + std::string(KESTRA_PATH) + " --script " + (dir / "layout" / "layout.script").string());
  ASSERT_EQ(layout.code, 0) << layout.out << layout.err << layout.trace;
  std::map<std::string, RECT> wizard;
  for (const char* listing : {"chooser.png.txt", "layout.png.txt"}) {
    std::ifstream is(dir / "layout" / listing);
    for (std::string line; std::getline(is, line);) {
      std::istringstream words(line);
      std::string name, className, rect;
      words >> name >> className >> rect;
      RECT r{};
      if (ParseRect(rect, r)) wizard[name] = r;
    }
  }
  for (const char* button : {"Button_Next", "CapacitorWizardDialog", "WizardNext", "WizardCancel", "WizardFinish"})
    ASSERT_TRUE(wizard.count(button)) << button << " is not in the snapshot's listing";
  POINT entry{};
  const size_t click = layout.trace.find("input click ");
  ASSERT_NE(click, std::string::npos) << layout.trace;
  ASSERT_EQ(std::sscanf(layout.trace.c_str() + click, "input click %d,%d", &entry.x, &entry.y), 2);
  wizard["Semiconductor Capacitor"] = {entry.x, entry.y, entry.x + 1, entry.y + 1};

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  defaultXErrors = XSetErrorHandler(IgnoreVanishedWindows);
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  std::ofstream(dir / "display.script") << opening;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  TChild halvard;
  halvard.pid = Start({HALVARD_PATH, "--show", "--run-dir", dir.string(), "--plugin", KESTRA_PATH, "--script",
                       (dir / "display.script").string()},
                      dir / "output.txt");
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_GT(halvard.pid, 0);
  TPerson person(x, dir, halvard);
  for (const auto& [name, r] : wizard) person.Learn(name, r);
  ASSERT_TRUE(person.WaitFor("display the person answers")) << person.Trace();
  // A form is up when the display shows a window over its control, or
  // with the form's own place, size and caption (the chooser it opens over
  // has the same place and size).
  auto waitForWindowOver = [&](const RECT& next, const std::string& caption = "") {
    const auto deadline = Clock::now() + kPatience;
    auto covered = [&] {
      for (const TShownWindow& w : ShownWindows(x))
        if (!caption.empty()
                ? w.title == caption && w.x == next.left && w.y == next.top && w.width == next.right - next.left
                : next.left >= w.x && next.right <= w.x + w.width && next.top >= w.y && next.bottom <= w.y + w.height)
          return true;
      return false;
    };
    while (!covered() && !halvard.Exited() && Clock::now() < deadline) AwaitDisplay(x);
    return covered();
  };
  ASSERT_TRUE(waitForWindowOver(wizard.at("Button_Next"))) << "no chooser:\n" << person.Trace();
  person.Click("Button_Next");
  person.Click("Semiconductor Capacitor");
  person.Click("Button_Next");
  ASSERT_TRUE(waitForWindowOver(wizard.at("CapacitorWizardDialog"), "Capacitor Semiconductor SPICE Model Wizard"))
      << "no wizard:\n" << person.Trace();

  // The name page; a name with a blank, whose notice the person reads and dismisses.
  person.Click("WizardNext");
  person.Type("c 1");
  person.Click("WizardNext");
  ASSERT_TRUE(person.Sees("TMessageForm", "Information")) << person.Trace();
  EXPECT_TRUE(person.Look(dir / "screen" / "notice.png"));
  person.Key("Return");
  ASSERT_TRUE(person.WaitFor("messagebox answer OK by the person")) << person.Trace();
  // The box took that click; the next one leaves the page. Cancel, then No.
  person.Click("WizardNext");
  person.Click("WizardCancel");
  ASSERT_TRUE(person.Sees("TMessageForm", "Confirm")) << person.Trace();
  EXPECT_TRUE(person.Look(dir / "screen" / "confirm.png"));
  ASSERT_TRUE(person.Knows("Yes") && person.Knows("No"));
  person.Click("No");
  ASSERT_TRUE(person.WaitFor("messagebox answer No by the person")) << person.Trace();
  // On to the last page, and Finish: the save dialog, in the library's folder.
  person.Click("WizardNext");
  person.Click("WizardNext");
  person.Click("WizardFinish");
  ASSERT_TRUE(person.Sees("TFileDialogForm", "Save SPICE Model File")) << person.Trace();
  EXPECT_TRUE(person.Look(dir / "screen" / "save.png"));
  ASSERT_TRUE(person.Knows("[models]")) << person.Trace();
  person.Click("[models]", true);
  person.Type("cap1");
  person.Click("OK");
  ASSERT_TRUE(person.WaitFor("dialog answer OK|FileName=" + (dir / "models" / "cap1").string())) << person.Trace();
  // The wizard has added its component to the library; at the end the host asks.
  ASSERT_TRUE(person.Sees("TMessageForm", "Halvard")) << person.Trace();
  EXPECT_TRUE(person.Look(dir / "screen" / "save_changes.png"));
  person.Click("Yes");
  const auto deadline = Clock::now() + kPatience;
  while (!halvard.Exited() && Clock::now() < deadline) AwaitDisplay(x);
  ASSERT_TRUE(halvard.Exited()) << "halvard still runs:\n" << person.Trace();
  XCloseDisplay(x);

  const std::string trace = person.Trace();
  EXPECT_TRUE(WIFEXITED(halvard.status) && WEXITSTATUS(halvard.status) == 0)
      << ReadWholeFile(dir / "output.txt") << trace;
  EXPECT_NE(trace.find("beep information"), std::string::npos) << trace;
  EXPECT_NE(trace.find("beep question"), std::string::npos) << trace;
  EXPECT_TRUE(fs::exists(dir / "models" / "cap1.MDL"));
  const std::string saved = ReadWholeFile(dir / "Sim.SchLib");
  EXPECT_NE(saved.find("LibReference=c1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("DatafileLink0Location=" + (dir / "models" / "cap1.MDL").string() + "\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("LibReference=SW1\n"), std::string::npos) << saved;
}

}  // namespace
