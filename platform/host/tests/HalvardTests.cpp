// End-to-end: halvard runs as a child process; the trace shows what it did.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
class Halvard : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("halvard"); }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Run(const std::string& args, const std::string& halvard = HALVARD_PATH) {
    return RunHost(halvard, dir_, args);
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
  RunResult r = Run("run " + (dir_ / "deck.nsx").string(), (dir_ / "bin" / "halvard").string());
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.trace.find("the front end Kestra.so is missing"), std::string::npos) << r.trace;
}

// `halvard run` through the real road: what the terminal shows and the exit
// code, for a good deck, a deck with warnings, one with an error on a line
// and a deck that is not there. A chart left by an earlier run is no result.
TEST_F(Halvard, RunTellsTheTerminalHowTheRunWent) {
  struct Case {
    const char* name;
    const char* cards;  // after the title; nullptr: no deck file at all
    int code;
    std::string summary;  // the line on stdout, after "deck: "
    std::string err;      // a line expected on stderr; empty: stderr stays empty
  };
  const std::string dir = dir_.string();
  const Case cases[] = {
      {"good", "v1 in 0 dc 1\nr1 in out 1k\nc1 out 0 1u\n.op\n.tran 10u 1m\n.end\n", 0,
       "success, results in " + dir + " (deck.sim, 2 CSV, 2 PNG)", ""},
      {"listing", "v1 1 0 1\nr1 1 0 1k\n.options list\n.op\n.end\n", 0,
       "success with warnings, results in " + dir + " (deck.sim, 1 CSV, 1 PNG)", ""},
      {"warnings in the error file only", "v1 1 0 1\nr1 1 0 1k\n.options limpts=100 itl5=0\n.op\n.end\n", 0,
       "success with warnings, results in " + dir + " (deck.sim, deck.err, 1 CSV, 1 PNG)", ""},
      {"typo'd model", "v1 1 0 1\nr1 1 2 1k\nd1 2 0 d1n4148x\n.op\n.end\n", 1,
       "failed with 2 errors, results in " + dir + " (deck.sim, 1 CSV, 1 PNG)",
       "deck.nsx:4: error: unable to find definition of model d1n4148x - default assumed\n"},
      {"missing deck", nullptr, 1, "failed: Pellar could not locate the netlist file, no results in " + dir,
       "halvard: Error: Pellar could not locate the netlist file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    if (c.cards) std::ofstream(dir_ / "deck.nsx") << "test deck\n" << c.cards;
    std::ofstream(dir_ / "deck_9_Old_Analysis.csv") << "time,v(x)\n";
    RunResult r = Run("run " + (dir_ / "deck.nsx").string(),
                      "XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + SUITE_BIN_PATH + "/halvard");
    EXPECT_EQ(r.code, c.code) << r.err << r.trace;
    EXPECT_EQ(r.out, "deck: " + c.summary + "\n");
    if (c.err.empty()) EXPECT_EQ(r.err, "");
    else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}
