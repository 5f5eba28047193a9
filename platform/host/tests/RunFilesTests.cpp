// The files a run touches, end to end: halvard runs as a child process in a
// fresh folder, and the test looks at what it left there and elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunFixture.h"
#include "WinGdi.h"

namespace fs = std::filesystem;

namespace {
class RunFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("runfiles");
    run_ = dir_ / "run";
    fs::create_directories(run_ / "prefs" / "SIM");
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Run(const std::string& args, const std::string& env = "") {
    return RunHost(env + " XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + HALVARD_PATH, run_, args);
  }
  RunResult RunDeck(const std::string& deck, const std::string& env = "") {
    std::ofstream(run_ / "deck.nsx") << deck;
    return Run("run " + (run_ / "deck.nsx").string(), env);
  }
  fs::path dir_, run_;
};

// A transient with warnings: the listing, the error file, a chart and a
// message on the panel.
const std::string kDeck =
    "rc\nv1 in 0 sin(0 1 1k)\nr1 in out 1k\nc1 out 0 1u\n.options limpts=100\n.tran 10u 1m\n.end\n";

mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  return lstat(file.c_str(), &st) == 0 ? st.st_mode : 0;
}
}  // namespace

// A link planted where a run writes one of its files is replaced by the
// file, never written through: the file it points to stays as it was. So is
// a hard link to another file where a log goes. Every file the host, the
// front end, the viewer and the engine write on these roads is planted.
TEST_F(RunFiles, PlantedLinksAreReplacedAndTheirTargetsStayUntouched) {
  enum TRoad { kRun, kScript };
  struct Case {
    const char* file;  // in the run folder
    TRoad road;
    bool hard = false;
  } cases[] = {
      {"messages.log", kRun},
      {"trace.log", kRun},
      {"prefs/SIM/Kestra.ini", kRun},
      {"prefs/SIM/SIMRecentFilters.Txt", kRun},
      {"prefs/SIM/SIMFavoriteFilters.Txt", kRun},
      {"deck.sim", kRun},
      {"deck.err", kRun},
      {"deck_1_Transient_Analysis.csv", kRun},
      {"deck_1_Transient_Analysis.png", kRun},
      {"messages.log", kRun, true},
      {"registry.txt", kScript},
      {"probe.png", kScript},
      {"probe.png.txt", kScript},
      {"picture.png", kScript},
  };
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  const RECT frame{0, 0, 529, 397};
  HDC dc = CreateEnhMetaFileA(0, (run_ / "picture.emf").c_str(), &frame, nullptr);
  ASSERT_NE(dc, 0u);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  std::ofstream(run_ / "deck.nsx") << kDeck;
  std::ofstream(run_ / "probe.script")
      << "run Probe:Open\nsnap Probe probe.png\nclick Probe/Button_OK\n"
         "regvalue HKCU Software\\Probe Colour blue\nemf-png picture.emf picture.png\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.hard ? " (hard link)" : ""));
    const fs::path target = elsewhere / (fs::path(c.file).filename().string() + ".victim");
    std::ofstream(target) << "not the run's\n";
    fs::remove(run_ / c.file);
    if (c.hard) fs::create_hard_link(target, run_ / c.file);
    else fs::create_symlink(target, run_ / c.file);
    const RunResult r = c.road == kRun
                            ? Run("run " + (run_ / "deck.nsx").string())
                            : Run("--plugin " SCRIPT_PROBE_PATH " --script " + (run_ / "probe.script").string());
    EXPECT_EQ(r.code, 0) << r.err << r.trace;
    EXPECT_EQ(ReadWholeFile(target), "not the run's\n");
    EXPECT_TRUE(S_ISREG(ModeOf(run_ / c.file)));
    EXPECT_FALSE(ReadWholeFile(run_ / c.file).empty());
  }
}

// A run killed outright leaves the listing and the error file of the run
// before; a run that writes no error file removes the old one at its end.
TEST_F(RunFiles, AKilledRunKeepsThePreviousListing) {
  ASSERT_EQ(RunDeck(kDeck).code, 0);
  const std::string listing = ReadWholeFile(run_ / "deck.sim"), errors = ReadWholeFile(run_ / "deck.err");
  ASSERT_FALSE(listing.empty());
  ASSERT_FALSE(errors.empty());
  // Ten million steps: far longer than the run takes to be killed.
  std::ofstream(run_ / "deck.nsx") << "long run\nv1 1 0 dc 1\nr1 1 0 1k\n.tran 1u 10\n.end\n";
  const pid_t pid = SpawnHostRun(SUITE_BIN_PATH, dir_, run_ / "deck.nsx", dir_ / "out.txt", dir_ / "err.txt");
  ASSERT_GT(pid, 0);
  const bool running = WaitForFileOrExit(run_, ".deck_1_Transient_Analysis.csv.", pid);
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(running) << "the run ended before it could be killed";
  EXPECT_EQ(ReadWholeFile(run_ / "deck.sim"), listing);
  EXPECT_EQ(ReadWholeFile(run_ / "deck.err"), errors);

  const RunResult clean = RunDeck("rc\nv1 in 0 dc 1\nr1 in 0 1k\n.op\n.end\n");
  EXPECT_EQ(clean.code, 0) << clean.err;
  EXPECT_NE(ReadWholeFile(run_ / "deck.sim"), listing);
  EXPECT_FALSE(fs::exists(run_ / "deck.err"));
}

// A full disk (the writer's test hook fails the writes of the files named):
// a chart's CSV and PNG stay the earlier run's together, a settings file
// stays whole, and a message log that cannot be written is said on stderr.
TEST_F(RunFiles, AFullDiskKeepsEachChartWholeAndSaysTheLogFailed) {
  struct Case {
    const char* failing;
    const char* err;  // on stderr; empty: nothing particular
  } cases[] = {
      {"deck_1_Transient_Analysis.csv", "Plotwell: kept the previous "},
      {"deck_1_Transient_Analysis.png", "Plotwell: kept the previous "},
      {"Kestra.ini", ""},
      {"messages.log", "Quaystone: could not write "},
  };
  const char* kept[] = {"deck_1_Transient_Analysis.csv", "deck_1_Transient_Analysis.png", "prefs/SIM/Kestra.ini"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    ASSERT_EQ(RunDeck(kDeck).code, 0);
    std::vector<std::string> before;
    for (const char* file : kept) before.push_back(ReadWholeFile(run_ / file));
    // Another circuit: other figures in the chart's files.
    const RunResult r = RunDeck("rc\nv1 in 0 sin(0 2 1k)\nr1 in out 2k\nc1 out 0 1u\n.tran 10u 1m\n.end\n",
                                std::string("HALVARD_FAIL_WRITES=") + c.failing);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    const bool chartFails = std::string(c.failing).starts_with("deck_1");
    EXPECT_EQ(ReadWholeFile(run_ / kept[0]) == before[0], chartFails);
    EXPECT_EQ(ReadWholeFile(run_ / kept[1]) == before[1], chartFails);
    EXPECT_FALSE(ReadWholeFile(run_ / kept[2]).empty());
    if (std::string(c.failing) == "messages.log") {
      EXPECT_NE(r.err.find("messages.log: No space left on device"), std::string::npos) << r.err;
    }
  }
}

// A file included that is no netlist: the echo of each of its lines on the
// terminal and in the message log holds only its first characters, and the
// log is its owner's alone.
TEST_F(RunFiles, ANonNetlistIncludeIsNotEchoedAndTheLogIsPrivate) {
  std::ofstream(run_ / "shadow") << "root:$6$SECRETSALT$SECRETHASH:19000:0:99999:7:::\n"
                                    "daemon:SECRETTWO:19000:0:99999:7:::\n";
  const RunResult r = RunDeck("rc\nv1 1 0 1\nr1 1 0 1k\n.include shadow\n.op\n.end\n");
  EXPECT_NE(r.code, 0);
  const std::string log = ReadWholeFile(run_ / "messages.log");
  EXPECT_NE(log.find("root:$6$..."), std::string::npos) << log;
  // "Error on line 4: root:$6$..." in the log, "deck.nsx:4: error: root:$6$..." on the terminal.
  const std::regex echo("(error|Error on line [0-9]+): ((root|daemon)[^\t]*)");
  int echoes = 0;
  for (const std::string& text : {r.err, log}) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (std::smatch m; std::regex_search(line, m, echo)) {
        ++echoes;
        EXPECT_EQ(m[2].str().find("SECRET"), std::string::npos) << line;
      }
  }
  EXPECT_GE(echoes, 2) << r.err << log;
  EXPECT_EQ(ModeOf(run_ / "messages.log") & 0777, 0600u);
}

// SIGTERM after a run has written many rows of several waveforms (more than
// the plot of a stopped run draws): the run ends as interrupted with the
// chart's CSV of whole rows and its plot.
TEST_F(RunFiles, AStopAfterManyRowsKeepsWholeRowsAndThePlot) {
  std::ofstream(run_ / "deck.nsx") << "long run\nv1 1 0 dc 0 sin(0 1 1k)\nr1 1 2 1k\nc1 2 0 1u\nr2 2 3 1k\n"
                                      "c2 3 0 1u\nr3 3 0 1k\n.tran 1u 10\n.end\n";
  const pid_t pid = SpawnHostRun(SUITE_BIN_PATH, dir_, run_ / "deck.nsx", dir_ / "out.txt", dir_ / "err.txt");
  ASSERT_GT(pid, 0);
  const bool running = WaitForFileOrExit(run_, ".deck_1_Transient_Analysis.csv.", pid, 16 << 20);
  kill(pid, running ? SIGTERM : SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(running) << "the run ended before it could be stopped";
  ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal";
  EXPECT_EQ(WEXITSTATUS(status), 143) << ReadWholeFile(dir_ / "err.txt");
  EXPECT_EQ(ReadWholeFile(dir_ / "out.txt"), "deck: interrupted, results in " + run_.string() + " (1 CSV, 1 PNG)\n");
  std::ifstream csv(run_ / "deck_1_Transient_Analysis.csv");
  std::string header, row;
  ASSERT_TRUE(std::getline(csv, header));
  const auto columns = std::count(header.begin(), header.end(), ',');
  size_t rows = 0;
  for (; std::getline(csv, row); ++rows) ASSERT_EQ(std::count(row.begin(), row.end(), ','), columns) << rows;
  EXPECT_GT(rows, 100000u);
  const std::string text = ReadWholeFile(run_ / "deck_1_Transient_Analysis.csv");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(ReadWholeFile(run_ / "deck_1_Transient_Analysis.png").substr(1, 3), "PNG");
}
