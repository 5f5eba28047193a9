// A person at halvard --show (a private X server, run by
// scripts/xvfb_test.sh): after the one script line that opens the Sim Model
// dialog, XTest alone plays the person, who copies a value from one edit to
// another with Ctrl+C and Ctrl+V and scrolls a table of 60 parameters by
// dragging its scroll bar's thumb; and an idle halvard takes next to no
// processor time, and a signal closes its windows and ends it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunFixture.h"
#include "SanitizedBuild.h"
#include "WinMetrics.h"
#include "WinPng.h"
// Xlib's macros (None, Bool ...) come after everything else.
#include "ShowTestSupport.h"

namespace fs = std::filesystem;
using namespace show_test;

namespace {
constexpr const char* kDialog = "TImplementationEditorDialog_Sch";
constexpr int kParameters = 60;

// The examples' sheet with its resistor's model holding parameters P1 ... P60.
void WriteSheet(const fs::path& dir) {
  std::string sheet = ReadWholeFile(fs::path(SUITE_SOURCE_DIR) / "examples/sim-model/sheet.SchDoc");
  const std::string anchor = "ModelType=SIM\nIsCurrent=True\n";
  const size_t at = sheet.find(anchor);
  ASSERT_NE(at, std::string::npos);
  std::string parameters = "Description=fast resistor\n";
  for (int i = 1; i <= kParameters; ++i)
    parameters += "Parameter\nName=P" + std::to_string(i) + "\nReadOnlyState=0\nText=" + std::to_string(i) + "\n";
  sheet.insert(at + anchor.size(), parameters);
  std::ofstream(dir / "sheet.SchDoc") << sheet;
}

// The rectangles a headless snap lists, relative to its window's: the first
// line is the window itself.
std::map<std::string, RECT> SnapRects(const fs::path& list) {
  std::map<std::string, RECT> rects;
  std::istringstream lines(ReadWholeFile(list));
  std::string line;
  RECT window{};
  for (bool first = true; std::getline(lines, line); first = false) {
    std::istringstream words(line);
    std::string name, cls, rect;
    words >> name >> cls >> rect;
    RECT r{};
    if (std::sscanf(rect.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4) continue;
    if (first) window = r;
    rects[first ? "" : name] = {r.left - window.left, r.top - window.top, r.right - window.left, r.bottom - window.top};
  }
  return rects;
}

// The times the host's main thread gave up the processor so far.
long Wakeups(pid_t pid) {
  std::istringstream status(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"));
  long n = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n += std::stol(line.substr(line.find(':') + 1));
  return n;
}

// CPU time of the process so far, in clock ticks (user + system).
long CpuTicks(pid_t pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// The person: pointer and keys through XTest, on the dialog's window.
struct TPerson {
  Display* x;
  TShownWindow window;
  POINT Centre(const RECT& r) const { return {window.x + (r.left + r.right) / 2, window.y + (r.top + r.bottom) / 2}; }
  void Move(POINT p) const {
    XTestFakeMotionEvent(x, DefaultScreen(x), p.x, p.y, 0);
    XSync(x, False);
  }
  void Click(POINT p) const {
    Move(p);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XSync(x, False);
  }
  // The keys named, pressed in order and released the other way round.
  void Keys(const std::vector<std::string>& keysyms) const {
    for (const std::string& k : keysyms) XTestFakeKeyEvent(x, XKeysymToKeycode(x, XStringToKeysym(k.c_str())), True, 0);
    for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k)
      XTestFakeKeyEvent(x, XKeysymToKeycode(x, XStringToKeysym(k->c_str())), False, 0);
    XSync(x, False);
  }
};

// The dialog shown on the display, once it is there.
bool FindDialog(Display* x, TShownWindow& found) {
  for (const TShownWindow& w : ShownWindows(x))
    if (w.width > 400 && w.height > 300) return found = w, true;
  return false;
}

// Waits until the window has taken the input sent and stands still: what the
// display shows of it, the same over five looks.
std::vector<uint8_t> AwaitStill(Display* x, const TShownWindow& w, Clock::time_point deadline) {
  std::vector<uint8_t> shown = WindowPixels(x, w);
  for (int still = 0; still < 5 && Clock::now() < deadline;) {
    AwaitDisplay(x);
    std::vector<uint8_t> now = WindowPixels(x, w);
    still = now == shown ? still + 1 : 0;
    shown = std::move(now);
  }
  return shown;
}

// Writes what the display shows of the window once it stands still, for a person to look at.
void KeepScreen(Display* x, const TShownWindow& w, const std::string& name, Clock::time_point deadline) {
  const std::vector<uint8_t> shown = AwaitStill(x, w, deadline);
  std::ofstream(fs::current_path() / name, std::ios::binary) << EncodePngRgb(w.width, w.height, shown.data());
}

// Waits while the condition holds, the display's events pacing the looks.
template <class TCondition>
bool AwaitWhile(Display* x, TCondition holds, Clock::time_point deadline) {
  while (holds() && Clock::now() < deadline) AwaitDisplay(x);
  return !holds();
}
// A person's display, and halvard --show with the Sim Model dialog of the
// sheet's R1 open on it.
void ShowSimModelDialog(const fs::path& dir, Display*& x, TChild& halvard, TPerson& person,
                        Clock::time_point deadline) {
  x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  defaultXErrors = XSetErrorHandler(IgnoreVanishedWindows);
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  std::ofstream(dir / "open.script") << "edit-model sheet.SchDoc R1\n";
  halvard.pid = Start({HALVARD_PATH, "--show", "--run-dir", dir.string(), "--script", (dir / "open.script").string()},
                      dir / "output.txt");
  ASSERT_GT(halvard.pid, 0);
  person = TPerson{x, {}};
  ASSERT_TRUE(AwaitWhile(
      x, [&] { return !FindDialog(x, person.window) && !halvard.Exited(); }, deadline));
  ASSERT_FALSE(halvard.Exited()) << ReadWholeFile(dir / "output.txt");
}
}  // namespace

TEST(Display, APersonCopiesBetweenSimModelEditsAndDragsTheParameterTablesThumb) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  const fs::path dir = FreshTestFolder("halvard_person");
  WriteSheet(dir);
  // Where the controls are, from the dialog's headless snaps on its two pages.
  const std::string in = std::string(kDialog) + "/";
  std::ofstream(dir / "look.script") << "edit-model sheet.SchDoc R1\nsnap " << kDialog << " general.png\nselect " << in
                                     << "TabControl_Main Parameters\nsnap " << kDialog << " parameters.png\nclick "
                                     << in << "Button_Cancel\n";
  const RunResult look = RunHost(HALVARD_PATH, dir, "--script " + (dir / "look.script").string());
  ASSERT_EQ(look.code, 0) << look.out << look.err << look.trace;
  std::map<std::string, RECT> general = SnapRects(dir / "general.png.txt"),
                              parameters = SnapRects(dir / "parameters.png.txt");
  for (const char* name : {"Edit_Description", "Edit_ModelName", "Button_OK"})
    ASSERT_TRUE(general.count(name)) << name << ReadWholeFile(dir / "general.png.txt");
  for (const char* name : {"ParametersTreeList", "DeleteParameterButton"})
    ASSERT_TRUE(parameters.count(name)) << name << ReadWholeFile(dir / "parameters.png.txt");

  Display* x = nullptr;
  TChild halvard;
  TPerson person{nullptr, {}};
  const auto deadline = Clock::now() + kPatience;
  ASSERT_NO_FATAL_FAILURE(ShowSimModelDialog(dir, x, halvard, person, deadline));
  ASSERT_TRUE(FindDialog(x, person.window));
  auto trace = [&] { return ReadWholeFile(dir / "trace.log"); };

  // The description to the model name: select all, copy, select all, paste.
  person.Click(person.Centre(general["Edit_Description"]));
  person.Keys({"Control_L", "a"});
  person.Keys({"Control_L", "c"});
  person.Click(person.Centre(general["Edit_ModelName"]));
  person.Keys({"Control_L", "a"});
  person.Keys({"Control_L", "v"});
  KeepScreen(x, person.window, "person_pasted.png", deadline);
  // The Parameters page, from the keyboard.
  person.Keys({"Control_L", "Tab"});
  KeepScreen(x, person.window, "person_parameters_top.png", deadline);

  // The thumb at the top of the grid's vertical bar, dragged past its end.
  const RECT grid = parameters["ParametersTreeList"];
  const int frame = 2, bar = GetSystemMetrics(SM_CXVSCROLL);
  const POINT thumb{person.window.x + grid.right - frame - bar / 2, person.window.y + grid.top + frame + bar + 3};
  person.Move(thumb);
  XTestFakeButtonEvent(x, 1, True, 0);
  XSync(x, False);
  person.Move({thumb.x, person.window.y + grid.bottom + 40});
  XTestFakeButtonEvent(x, 1, False, 0);
  XSync(x, False);
  KeepScreen(x, person.window, "person_parameters_end.png", deadline);
  // The row in the middle of the rows shown now is one of the last ones: the person deletes it.
  person.Click({person.window.x + (grid.left + grid.right) / 2 - bar, person.window.y + (grid.top + grid.bottom) / 2});
  person.Click(person.Centre(parameters["DeleteParameterButton"]));
  person.Click(person.Centre(general["Button_OK"]));
  EXPECT_TRUE(AwaitWhile(
      x, [&] { return !halvard.Exited(); }, deadline))
      << trace();
  XCloseDisplay(x);
  ASSERT_TRUE(halvard.Exited());
  EXPECT_TRUE(WIFEXITED(halvard.status) && WEXITSTATUS(halvard.status) == 0)
      << ReadWholeFile(dir / "output.txt") << trace();

  const std::string sheet = ReadWholeFile(dir / "sheet.SchDoc");
  EXPECT_NE(sheet.find("ModelName=fast resistor\n"), std::string::npos) << sheet;
  int kept = 0, deleted = 0;
  for (int i = 1; i <= kParameters; ++i) {
    if (sheet.find("Name=P" + std::to_string(i) + "\n") != std::string::npos) ++kept;
    else deleted = i;
  }
  EXPECT_EQ(kept, kParameters - 1) << sheet;
  EXPECT_GT(deleted, kParameters / 2) << "the row deleted was shown after the drag";
}

namespace {
// What the display shows of a rectangle of the window (relative to it), as RGB rows.
std::vector<uint8_t> ShownPart(const std::vector<uint8_t>& window, int windowWidth, const RECT& r) {
  std::vector<uint8_t> part;
  for (int y = r.top; y < r.bottom; ++y)
    part.insert(part.end(), window.begin() + (size_t(y) * size_t(windowWidth) + size_t(r.left)) * 3,
                window.begin() + (size_t(y) * size_t(windowWidth) + size_t(r.right)) * 3);
  return part;
}
}  // namespace

// A person types into the model name's edit: each character reaches the
// display in one piece with the caret that moved past it. The first picture
// of the edit that differs from the one before the key is already the one it
// keeps: no caret moved over text still missing, no caret hidden for a paint.
TEST(Display, ATypedCharacterReachesTheDisplayWithItsCaret) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  const fs::path dir = FreshTestFolder("halvard_typing");
  WriteSheet(dir);
  std::ofstream(dir / "look.script") << "edit-model sheet.SchDoc R1\nsnap " << kDialog << " general.png\nclick "
                                     << kDialog << "/Button_Cancel\n";
  const RunResult look = RunHost(HALVARD_PATH, dir, "--script " + (dir / "look.script").string());
  ASSERT_EQ(look.code, 0) << look.out << look.err << look.trace;
  std::map<std::string, RECT> general = SnapRects(dir / "general.png.txt");
  ASSERT_TRUE(general.count("Edit_ModelName")) << ReadWholeFile(dir / "general.png.txt");
  const RECT edit = general["Edit_ModelName"];

  Display* x = nullptr;
  TChild halvard;
  TPerson person{nullptr, {}};
  const auto deadline = Clock::now() + kPatience;
  ASSERT_NO_FATAL_FAILURE(ShowSimModelDialog(dir, x, halvard, person, deadline));
  person.Click(person.Centre(edit));
  person.Keys({"End"});
  const int width = person.window.width;
  std::vector<uint8_t> before = ShownPart(AwaitStill(x, person.window, deadline), width, edit);
  for (const char* key : {"x", "y", "z", "BackSpace"}) {
    SCOPED_TRACE(key);
    person.Keys({key});
    std::vector<uint8_t> first;
    AwaitWhile(
        x, [&] { return (first = ShownPart(WindowPixels(x, person.window), width, edit)) == before; }, deadline);
    const std::vector<uint8_t> kept = ShownPart(AwaitStill(x, person.window, deadline), width, edit);
    EXPECT_TRUE(kept != before) << "the key changed nothing on the display";
    EXPECT_TRUE(first == kept) << "the display showed the edit otherwise before it showed the key's work";
    before = kept;
  }
  KeepScreen(x, person.window, "person_typed.png", deadline);
  person.Click(person.Centre(general["Button_OK"]));
  EXPECT_TRUE(AwaitWhile(
      x, [&] { return !halvard.Exited(); }, deadline));
  XCloseDisplay(x);
  ASSERT_TRUE(halvard.Exited());
  EXPECT_TRUE(WIFEXITED(halvard.status) && WEXITSTATUS(halvard.status) == 0) << ReadWholeFile(dir / "output.txt");
  const std::string sheet = ReadWholeFile(dir / "sheet.SchDoc");
  EXPECT_NE(sheet.find("ModelName=xy\n"), std::string::npos) << sheet;
}

// Idle under --show, halvard waits for the display and its next timer; a
// signal closes its windows and ends it with the signal's exit code, the
// summary saying "interrupted" only of a run the signal interrupted.
TEST(Display, IdleHalvardTakesLittleProcessorTimeAndASignalEndsIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (scripts/xvfb_test.sh)";
  struct TCase {
    const char* name;
    bool deck;
    int signal, code;
  } cases[] = {{"the Sim Model dialog, SIGTERM", false, SIGTERM, 143},
               {"the viewer after a run, SIGINT", true, SIGINT, 130}};
  // One connection for both: the server resets when its last client leaves.
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  defaultXErrors = XSetErrorHandler(IgnoreVanishedWindows);
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshTestFolder(std::string("halvard_idle_") + (c.deck ? "run" : "dialog"));
    std::vector<std::string> args{HALVARD_PATH, "--show", "--run-dir", dir.string()};
    if (c.deck) {
      fs::copy_file(DECK_PATH, dir / "rc_lowpass.nsx");
      args.insert(args.end(), {"run", (dir / "rc_lowpass.nsx").string()});
    } else {
      WriteSheet(dir);
      std::ofstream(dir / "open.script") << "edit-model sheet.SchDoc R1\n";
      args.insert(args.end(), {"--script", (dir / "open.script").string()});
    }
    TChild halvard;
    halvard.pid = Start(args, dir / "output.txt");
    ASSERT_GT(halvard.pid, 0);
    const auto deadline = Clock::now() + kPatience;
    auto trace = [&] { return ReadWholeFile(dir / "trace.log"); };
    // Waiting for the person: the run's viewer, or the dialog.
    TShownWindow dialog;
    auto waiting = [&] { return c.deck ? trace().find("viewer wait") != std::string::npos : FindDialog(x, dialog); };
    ASSERT_TRUE(AwaitWhile(
        x, [&] { return !waiting() && !halvard.Exited(); }, deadline));
    ASSERT_FALSE(halvard.Exited()) << ReadWholeFile(dir / "output.txt") << trace();
    for (const TShownWindow& w : ShownWindows(x)) AwaitStill(x, w, deadline);  // the first paints are done

    // Two seconds of the host's idling, measured in its own processor time.
    // Work the dialog still does after its first paints (slow in a sanitized
    // build) is no idling: the host gets a few such spans to settle, and a
    // loop that polls never does.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    double share = 1, wakeups = 0;
    for (int span = 0; span < 5 && share >= 0.25 && Clock::now() < deadline; ++span) {
      const long before = CpuTicks(halvard.pid), woken = Wakeups(halvard.pid);
      const auto start = Clock::now();
      while (Clock::now() - start < std::chrono::seconds(2)) AwaitDisplay(x);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      share = double(CpuTicks(halvard.pid) - before) / double(ticksPerSecond) / seconds;
      wakeups = double(Wakeups(halvard.pid) - woken) / seconds;
      // Sanitized, the dialog's work after its first paints runs many times
      // as long and goes on past any span a test can wait: the idle measure
      // holds for the unsanitized build; the sanitized one checks the
      // signals' ends only.
      if (kSanitized) break;
    }
    if (!kSanitized) {
      EXPECT_LT(share, 0.25) << "of a core while idle";
      // The old loop woke every 20 ms: 50 a second.
      EXPECT_LT(wakeups, 25) << "wake-ups a second while idle";
    }
    std::printf("idle, %s: %.0f wake-ups a second\n", c.name, wakeups);
    std::printf("idle, %s: %.1f%% of a core\n", c.name, 100 * share);

    kill(halvard.pid, c.signal);
    EXPECT_TRUE(AwaitWhile(
        x, [&] { return !halvard.Exited(); }, deadline))
        << "still running after the signal";
    ASSERT_TRUE(halvard.Exited());
    EXPECT_TRUE(WIFEXITED(halvard.status) && WEXITSTATUS(halvard.status) == c.code)
        << halvard.status << ReadWholeFile(dir / "output.txt") << trace();
    const std::string out = ReadWholeFile(dir / "output.txt");
    if (c.deck) {
      EXPECT_NE(out.find("success"), std::string::npos) << out;
      EXPECT_EQ(out.find("interrupted"), std::string::npos) << "the run was complete before the signal:\n" << out;
    }
  }
  XCloseDisplay(x);
}
