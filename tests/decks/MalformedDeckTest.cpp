// The malformed decks kept in malformed/, and those too big to keep, made
// here: `halvard run` on each ends in bounded time with exit 1 and a line
// on stderr that says why, and no line of its output quotes more than a few
// hundred characters of the deck.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
// A run that would never end is killed: its exit code then fails the case.
const std::string kHost = std::string("timeout -s KILL 300 ") + HALVARD_PATH;
constexpr std::size_t kLongestLine = 500;

// Ten calls of ten calls ... of one resistor: 10^levels resistors.
std::string FanOutDeck(int levels) {
  std::string deck = "* a fan-out of subcircuit calls\n.subckt s0 a b\nr1 a b 1k\n.ends\n";
  for (int level = 1; level <= levels; ++level) {
    deck += ".subckt s" + std::to_string(level) + " a b\n";
    for (int i = 0; i < 10; ++i) deck += "x" + std::to_string(i) + " a b s" + std::to_string(level - 1) + "\n";
    deck += ".ends\n";
  }
  return deck + "v1 1 0 1\nx1 1 0 s" + std::to_string(levels) + "\n.op\n.end\n";
}

class MalformedDeck : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("malformed");
    for (const auto& entry : fs::directory_iterator(MALFORMED_DECKS))
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Run(const std::string& deck) { return RunHost(kHost, dir_, "run " + (dir_ / deck).string()); }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_;
};
}  // namespace

TEST_F(MalformedDeck, EachRunEndsWithExitOneAndAShortReason) {
  std::ofstream(dir_ / "fan_out.nsx") << FanOutDeck(7);
  {
    std::ofstream text(dir_ / "long_lines.txt");
    for (int i = 0; i < 3; ++i) text << std::string(300000, 'w') << " 1 2 3\n";
  }
  std::ofstream(dir_ / "include_long_lines.nsx") << "* lines of 300 kB included\nv1 1 0 1\nr1 1 0 1k\n"
                                                    ".include long_lines.txt\n.op\n.end\n";
  const struct {
    const char* Deck;
    const char* Reason;  // on one line of stderr
  } cases[] = {
      {"backwards_transient.nsx", "backwards_transient.nsx: error: doAnalyses: Timestep too small"},
      {"include_accounts.nsx", "include_accounts.nsx:10: error: ... and 7 more errors in accounts.txt"},
      {"fan_out.nsx", "error: too many instances: the subcircuit calls expand to more than 2000000 cards"},
      {"include_long_lines.nsx", "include_long_lines.nsx:5: error: www"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Deck);
    const RunResult r = Run(c.Deck);
    EXPECT_EQ(r.code, 1) << r.err.substr(0, 2000);
    bool reasonFound = false;
    for (const std::string& line : Lines(r.err)) {
      reasonFound = reasonFound || line.find(c.Reason) != std::string::npos;
      EXPECT_LE(line.size(), kLongestLine) << line.substr(0, 200);
    }
    EXPECT_TRUE(reasonFound) << r.err.substr(0, 2000);
    for (const std::string& line : Lines(r.out)) EXPECT_LE(line.size(), kLongestLine) << line.substr(0, 200);
  }
}

// A node name of 2 MB is a working deck: the run succeeds, and its plot
// keeps its usual size with the name cut in the legend.
TEST_F(MalformedDeck, ANodeNameOfMegabytesRunsAndItsPlotKeepsItsSize) {
  const std::string name = "n" + std::string(2'000'000, 'x');
  std::ofstream(dir_ / "long_name.nsx") << "* a node name of 2 MB\nv1 " << name << " 0 1\nr1 " << name
                                        << " 0 1k\n.tran 1u 10u\n.end\n";
  const RunResult r = Run("long_name.nsx");
  EXPECT_EQ(r.code, 0) << r.err.substr(0, 2000);
  for (const std::string& line : Lines(r.out + r.err)) EXPECT_LE(line.size(), kLongestLine) << line.substr(0, 200);
  bool plotted = false;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().extension() == ".png") {
      plotted = true;
      EXPECT_LT(fs::file_size(entry.path()), 1u << 20) << entry.path();
    }
  EXPECT_TRUE(plotted);
}
