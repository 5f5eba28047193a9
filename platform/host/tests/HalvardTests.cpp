// End-to-end: halvard runs as a child process; the trace shows what it did.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
class Halvard : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("halvard"); }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Run(const std::string& args, const std::string& halvard = HALVARD_PATH,
                const fs::path& userStderr = {}) {
    return RunHost(halvard, dir_, args, userStderr);
  }
  fs::path dir_;
};
}  // namespace

TEST_F(Halvard, RunReportsTheMissingFrontEnd) {
  std::ofstream(dir_ / "deck.nsx") << "title\n.end\n";
  // A program folder of its own: the host without the front end beside it.
  fs::create_directories(dir_ / "bin");
  fs::copy_file(HALVARD_PATH, dir_ / "bin" / "halvard");
  fs::copy_file(PLATFORM_WIN_PATH, dir_ / "bin" / fs::path(PLATFORM_WIN_PATH).filename());
#ifdef PREFAULT_PATH
  fs::copy_file(PREFAULT_PATH, dir_ / "bin" / fs::path(PREFAULT_PATH).filename());
#endif
  RunResult r = Run("run " + (dir_ / "deck.nsx").string(), (dir_ / "bin" / "halvard").string());
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.trace.find("the front end Kestra.so is missing"), std::string::npos) << r.trace;
}

// `halvard run` through the real road: what the terminal shows and the exit
// code, for a good deck, decks with warnings, errors on a line, errors only
// the error file holds (with and without an answer to the front end's
// question), and a deck that is not there. A chart left by an earlier run is
// no result, nor is the user's own file of the deck's name.
TEST_F(Halvard, RunTellsTheTerminalHowTheRunWent) {
  struct Case {
    const char* name;
    std::optional<std::string> cards;  // after the title; none: no deck file at all
    std::string options;
    int code;
    std::string summary;           // the line on stdout, after "deck: "
    std::vector<std::string> err;  // lines expected on stderr; none: stderr stays empty
    std::string absent = {};       // a text stderr must not show
    const char* userStderr = nullptr;  // stderr goes to this file beside the deck
  };
  const std::string dir = dir_.string();
  const std::string missingInclude = "deck.nsx: Error: .include file \"nothere.lib\" could not be opened.";
  const std::string notImplemented = "deck.nsx: Error: Control command not implemented (print)";
  const std::string op = "v1 1 0 1\nr1 1 0 1k\n";
  const Case cases[] = {
      {"good", "v1 in 0 dc 1\nr1 in out 1k\nc1 out 0 1u\n.op\n.tran 10u 1m\n.end\n", "", 0,
       "success, results in " + dir + " (deck.sim, 2 CSV, 2 PNG)", {}},
      {"listing", "v1 1 0 1\nr1 1 0 1k\n.options list\n.op\n.end\n", "", 0,
       "success, listing written, results in " + dir + " (deck.sim, 1 CSV, 1 PNG)", {}},
      {"warnings in the error file only", "v1 1 0 1\nr1 1 0 1k\n.options limpts=100 itl5=0\n.op\n.end\n", "", 0,
       "success with warnings, results in " + dir + " (deck.sim, deck.err, 1 CSV, 1 PNG)",
       {"deck.nsx: Warning: OPTION LIMPTS is obsolete.\n"}},
      {"typo'd model", "v1 1 0 1\nr1 1 2 1k\nd1 2 0 d1n4148x\n.op\n.end\n", "", 1,
       "failed with 2 errors, results in " + dir + " (deck.sim, 1 CSV, 1 PNG)",
       {"deck.nsx:4: error: unable to find definition of model d1n4148x - default assumed\n"}},
      {"the user's own stderr file", "v1 1 0 1\nr1 1 2 1k\nd1 2 0 d1n4148x\n.op\n.end\n", "", 1,
       "failed with 2 errors, results in " + dir + " (deck.sim, 1 CSV, 1 PNG)", {}, "", "deck.e"},
      {"refused analysis", op + ".tran 0 5m\n.end\n", "", 1, "failed with 2 errors, results in " + dir + " (deck.sim)",
       {"deck.nsx:4: error: the .tran step must be above 0\n"}, "nothing to simulate"},
      {"missing include", ".include nothere.lib\n" + op + ".op\n.end\n", "", 1,
       "failed with errors, results in " + dir + " (deck.sim, deck.err, 1 CSV, 1 PNG)",
       {missingInclude + "\n"}, "view the errors"},
      {"missing include, answered", ".include nothere.lib\n" + op + ".op\n.end\n", "--confirm no", 1,
       "failed with errors, results in " + dir + " (deck.sim, deck.err, 1 CSV, 1 PNG)", {missingInclude + "\n"},
       "message box"},
      {"failing control command", op + ".control\nop\nprint v(1)\n.endc\n.end\n", "", 1,
       "failed with errors, results in " + dir + " (deck.sim, deck.err, 1 CSV, 1 PNG)",
       {notImplemented + "\n"}, "view the errors"},
      {"failing control command, answered", op + ".control\nop\nprint v(1)\n.endc\n.end\n", "--confirm no", 1,
       "failed with errors, results in " + dir + " (deck.sim, deck.err, 1 CSV, 1 PNG)", {notImplemented + "\n"},
       "message box"},
      {"missing deck", std::nullopt, "", 1, "failed: no deck " + dir + "/deck.nsx",
       {"halvard: error: the deck " + dir + "/deck.nsx does not exist\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    if (c.cards) std::ofstream(dir_ / "deck.nsx") << "test deck\n" << *c.cards;
    std::ofstream(dir_ / "deck_9_Old_Analysis.csv") << "time,v(x)\n";
    const fs::path userStderr = c.userStderr ? dir_ / c.userStderr : fs::path();
    RunResult r = Run(c.options + " run " + (dir_ / "deck.nsx").string(),
                      "XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + SUITE_BIN_PATH + "/halvard", userStderr);
    EXPECT_EQ(r.code, c.code) << r.err << r.trace;
    EXPECT_EQ(r.out, "deck: " + c.summary + "\n");
    if (c.err.empty() && !c.userStderr) {
      EXPECT_EQ(r.err, "");
    }
    for (const auto& line : c.err) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\nin\n" << r.err;
    if (!c.absent.empty()) {
      EXPECT_EQ(r.err.find(c.absent), std::string::npos) << r.err;
    }
    if (c.userStderr) {
      EXPECT_NE(r.err.find("d1n4148x"), std::string::npos) << r.err;
    }
  }
}

// A deck in a folder that does not exist: nothing is made for it, neither
// the folder nor the host's own files.
TEST_F(Halvard, RunOfAMissingDeckMakesNoFolder) {
  const fs::path folder = dir_ / "new";
  RunResult r = RunHost(std::string(SUITE_BIN_PATH) + "/halvard", folder, "run " + (folder / "deck.nsx").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find((folder / "deck.nsx").string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(folder));
}

// Decks the engine cannot run say why and fail; decks with bare CR line ends
// or a "|" in their name run as any other.
TEST_F(Halvard, RunOfADeckWithNoCircuitFailsAndSaysWhy) {
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    int code;
    std::string summary;  // after "<deck>: "
    std::string err;      // a line on stderr; empty: stderr stays empty
  };
  const std::string dir = dir_.string();
  auto noLines = [&dir](const char* file) {
    return std::string(file) + ": warning: No netlist lines in " + dir + "/" + file + "\n";
  };
  const std::string incomplete = "failed: Unable to complete simulation, 1 warning, results in " + dir;
  const std::string good = "v1 1 0 1\nr1 1 0 1k\n.op\n.end\n";
  const Case cases[] = {
      {"empty", "deck.nsx", "", 1, incomplete + " (deck.sim)", noLines("deck.nsx")},
      {"title only", "deck.nsx", "only a title\n", 1, incomplete + " (deck.sim)", noLines("deck.nsx")},
      {".end only", "deck.nsx", ".end\n", 1, incomplete + " (deck.sim)", noLines("deck.nsx")},
      {"blank lines after the title", "deck.nsx", "title\n\n \n", 1, incomplete + " (deck.sim)", noLines("deck.nsx")},
      {"bare CR line ends", "deck.nsx", "cr deck\rv1 1 0 1\rr1 1 0 1k\r.op\r.end\r", 0,
       "success, results in " + dir + " (deck.sim, 1 CSV, 1 PNG)", ""},
      {"| in the name", "a|b.nsx", "pipe\n" + good, 0, "success, results in " + dir + " (a|b.sim, 1 CSV, 1 PNG)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    std::ofstream(dir_ / c.file, std::ios::binary) << c.text;
    RunResult r = Run("run '" + (dir_ / c.file).string() + "'",
                      "XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + SUITE_BIN_PATH + "/halvard");
    EXPECT_EQ(r.code, c.code) << r.err << r.trace;
    EXPECT_EQ(r.out, fs::path(c.file).stem().string() + ": " + c.summary + "\n") << r.trace;
    EXPECT_EQ(r.err, c.err);
  }
}

namespace {
// The hidden files of a run beside the deck: ".deck.sim.~XXXXXX", ".deck_1_..csv.XXXXXX".
std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".deck", 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

// SIGINT and SIGTERM in the middle of a transient stop it as the stop
// command does: the summary says so, the exit code is the shell's for the
// signal, the chart keeps whole rows and no hidden file stays behind.
TEST_F(Halvard, SignalStopsTheRunAndLeavesNoHiddenFile) {
  struct Case {
    int signal;
    int code;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    // Ten million steps: far longer than the run takes to be stopped.
    std::ofstream(dir_ / "deck.nsx") << "long run\nv1 1 0 dc 1\nr1 1 0 1k\n.tran 1u 10\n.end\n";
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    const pid_t pid = SpawnHostRun(SUITE_BIN_PATH, dir_, dir_ / "deck.nsx", out, err);
    ASSERT_GT(pid, 0);
    // The chart's rows are on their way to the disk: the transient is running.
    const bool running = WaitForFileOrExit(dir_, ".deck_1_Transient_Analysis.csv.", pid);
    kill(pid, running ? c.signal : SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(running) << "the run ended before it could be stopped";
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal";
    EXPECT_EQ(WEXITSTATUS(status), c.code) << ReadWholeFile(err);
    EXPECT_EQ(ReadWholeFile(out), "deck: interrupted, results in " + dir_.string() + " (1 CSV, 1 PNG)\n");
    EXPECT_EQ(HiddenFiles(dir_), std::vector<std::string>{});
    const std::string csv = ReadWholeFile(dir_ / "deck_1_Transient_Analysis.csv");
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.back(), '\n');
    const std::string last = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
    EXPECT_EQ(std::count(last.begin(), last.end(), ','), 2) << last;
    EXPECT_FALSE(fs::exists(dir_ / "deck.sim"));  // an interrupted run's listing goes
  }
}

// A run killed outright leaves its hidden files; the next run of the deck
// removes them, but not a live run's (one that holds its file) nor other
// decks' files.
TEST_F(Halvard, NextRunRemovesTheHiddenFilesADeadRunLeft) {
  struct Case {
    const char* name;
    bool held;   // a live process holds it
    bool stays;
  } cases[] = {
      {".deck.sim.~a1B2c3", false, false},
      {".deck.err.~Zz9y8X", false, false},
      {".deck_1_Transient_Analysis.csv.q1W2e3", false, false},
      {".deck_1_Transient_Analysis.png.Q1w2E3", false, false},
      {".deck.sim.~h0Ld3n", true, true},
      {".deck_2_AC_Analysis.csv.h0Ld3n", true, true},
      {".other.sim.~a1B2c3", false, true},
      {".deck.sim.~short", false, true},
      {"deck.sim.~a1B2c3", false, true},
  };
  std::vector<int> holds;
  for (const Case& c : cases) {
    std::ofstream(dir_ / c.name) << "partial";
    if (!c.held) continue;
    holds.push_back(open((dir_ / c.name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(holds.back(), LOCK_EX), 0);
  }
  std::ofstream(dir_ / "deck.nsx") << "rc\nv1 1 0 1\nr1 1 2 1k\nc1 2 0 1u\n.tran 10u 1m\n.end\n";
  RunResult r = Run("run " + (dir_ / "deck.nsx").string(),
                    "XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + SUITE_BIN_PATH + "/halvard");
  EXPECT_EQ(r.code, 0) << r.err;
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), c.stays) << c.name;
  for (int fd : holds) close(fd);
}

namespace {
// Runs halvard with stdout and stderr on a pseudo-terminal, as a person at
// a terminal runs it, and answers the whole of what the terminal received.
std::string RunOnTerminal(const std::vector<std::string>& args, const fs::path& configDir, int& code) {
  code = -1;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const std::string slave = ptsname(master);
  const std::string halvard = std::string(SUITE_BIN_PATH) + "/halvard";
  const std::string config = "XDG_CONFIG_HOME=" + configDir.string();
  std::vector<char*> argv = {const_cast<char*>(halvard.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp = {const_cast<char*>(config.c_str()), const_cast<char*>("TERM=xterm"), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);
    if (tty < 0) _exit(126);
    dup2(tty, 1);
    dup2(tty, 2);
    close(tty);
    close(master);
    execve(halvard.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  std::string terminal;
  char buffer[4096];
  // The master reads until the last holder of the terminal has gone (EIO).
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) terminal.append(buffer, size_t(n));
  close(master);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
  return terminal;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A transient of a couple of seconds: an RC filter driven at 1 MHz, in steps of a nanosecond.
constexpr const char* kLongTransient =
    "rc at 1 MHz\nv1 in 0 dc 0 pulse(0 1 0 10n 10n 490n 1u)\nr1 in out 1k\nc1 out 0 1n\n.tran 1n 400u\n.end\n";
}  // namespace

// On a terminal a long run shows its progress on one line that it rewrites
// and clears before the summary; anywhere else, or quiet, nothing of it.
TEST_F(Halvard, LongRunShowsItsProgressOnlyOnATerminal) {
  std::ofstream(dir_ / "deck.nsx") << kLongTransient;
  const std::string deck = (dir_ / "deck.nsx").string();
  const std::string clear = "\r\x1b[K";
  int code = -1;
  const std::string terminal = RunOnTerminal({"--run-dir", dir_.string(), "run", deck}, dir_ / "config", code);
  EXPECT_EQ(code, 0) << terminal;
  const size_t summary = terminal.find("deck: success");
  ASSERT_NE(summary, std::string::npos) << terminal;
  // Each drawing starts at the line's start, shows the analysis and its percentage, and wipes what is left.
  const std::string before = terminal.substr(0, summary);
  EXPECT_GE(Count(before, "\rTransient Analysis "), 2u) << before;
  EXPECT_GE(Count(before, "%"), 2u) << before;
  EXPECT_EQ(before.substr(before.size() >= clear.size() ? before.size() - clear.size() : 0), clear) << before;
  EXPECT_EQ(Count(terminal.substr(summary), "\r\x1b"), 0u) << terminal;

  struct Case {
    const char* name;
    bool onTerminal;
    std::vector<std::string> options;
  } quietCases[] = {{"stderr to a file", false, {}}, {"quiet", true, {"--quiet"}}};
  for (const auto& c : quietCases) {
    SCOPED_TRACE(c.name);
    std::string err;
    if (c.onTerminal) {
      std::vector<std::string> args = c.options;
      for (const char* a : {"--run-dir", dir_.c_str(), "run", deck.c_str()}) args.push_back(a);
      err = RunOnTerminal(args, dir_ / "config", code);
      EXPECT_NE(err.find("deck: success"), std::string::npos) << err;
    } else {
      const RunResult r =
          Run("run " + deck, "XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + SUITE_BIN_PATH + "/halvard",
              dir_ / "deck.e");
      code = r.code;
      err = r.err;
    }
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(err.find("Transient Analysis"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  }
}

// `--help` answers on stdout and ends well; a usage error says the usage on stderr.
TEST_F(Halvard, HelpPrintsTheUsage) {
  RunResult help = Run("--help");
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.out.rfind("usage: halvard ", 0), 0u) << help.out;
  for (const char* option : {"--script FILE", "--quiet", "--no-front-end", "--confirm yes|no", "Exit status"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.err, "");
  RunResult wrong = Run("--nonsense");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err.rfind("usage: halvard ", 0), 0u) << wrong.err;
}

// A script has the front end without a load line: the preferences, the
// preview and the wizard chooser of the program folder open; with
// --no-front-end they do not.
TEST_F(Halvard, ScriptHasTheFrontEndWithoutALoadLine) {
  std::ofstream(dir_ / "diode.mdl") << ".MODEL D1N4148 D(IS=2.52n RS=0.568)\n";
  std::ofstream(dir_ / "s.hscript") << "run Client:SetupPreferences Server=SIM|PageName=CharCircuits\n"
                                       "click Preferences/Button_Cancel\n"
                                       "preview D1N4148 diode.mdl\n"
                                       "confirm yes\n"
                                       "run SIM:RunPellarModelWizard\n"
                                       "expect TKestraWizardDialog/Wizard.CurrentPage 0\n"
                                       "click TKestraWizardDialog/Button_Cancel\n";
  const std::string host = "XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + SUITE_BIN_PATH + "/halvard";
  RunResult r = Run("--script " + (dir_ / "s.hscript").string(), host);
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.trace.find("plugin load \"Kestra.so\" module SIM"), std::string::npos) << r.trace;
  EXPECT_NE(r.trace.find("preview \"D1N4148\""), std::string::npos) << r.trace;
  r = Run("--no-front-end --script " + (dir_ / "s.hscript").string(), host);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.trace.find("plugin load \"Kestra.so\""), std::string::npos) << r.trace;
  EXPECT_NE(r.err.find("no server module SIM"), std::string::npos) << r.err;
}

// A process that fails or reports an error fails its line, which is named;
// files in a process's parameters are the script's; host verbs unquote as
// form verbs do.
TEST_F(Halvard, ScriptLinesFailWithTheirProcess) {
  fs::create_directories(dir_ / "scripts");
  std::ofstream(dir_ / "scripts/deck.nsx") << "rc\nv1 1 0 dc 1\nr1 1 2 1k\nc1 2 0 1u\n.op\n.end\n";
  struct Case {
    const char* name;
    std::string script;
    int code;
    std::string out, err;  // what stdout is, what stderr holds
  } cases[] = {
      {"missing netlist", "run SIM:RunSimulator File1=nothere.nsx\necho after\n", 1, "after\n",
       "line 1: \"run SIM:RunSimulator File1=nothere.nsx\" reported an error"},
      {"report without its kind", "run Quaystone:GenerateReport\n", 1, "",
       "line 1: \"run Quaystone:GenerateReport\" reported an error"},
      {"a deck beside the script", "run SIM:RunSimulator File1=deck.nsx\n", 0, "", ""},
      {"quoted host arguments", "echo \"hello world\"\nopen Text \"sp ace.ini\"\nexpect-trace \"sp ace.ini\"\n", 0,
       "hello world\n", ""},
  };
  std::ofstream(dir_ / "scripts/sp ace.ini") << "[a]\n";
  const std::string host = "XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + SUITE_BIN_PATH + "/halvard";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir_ / "scripts/s.hscript") << c.script;
    // From another folder: the script's own is where its files are.
    RunResult r = Run("--script " + (dir_ / "scripts/s.hscript").string(), "cd / && " + host);
    EXPECT_EQ(r.code, c.code) << r.err << r.trace;
    EXPECT_EQ(r.out, c.out);
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << r.trace;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "scripts/deck.sim"));
}
