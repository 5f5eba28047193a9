// The commands that rerun a deck's analyses on the whole road: alter, sweep
// and Monte Carlo, with the run marks of their waveforms and the sweep data
// file (.swd).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"

namespace {

using MultiRun = TNamedRun<"multi-run", "Operating_Point">;

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

std::string Deck(const char* circuit, const std::vector<std::string>& control) {
  std::string text = circuit;
  text += ".control\n";
  for (const std::string& line : control) text += line + "\n";
  return text + ".endc\n.end\n";
}

// The operating point chart has a column per waveform of every run; the
// value of the last one of that name.
double LastValue(const TTable& chart, const std::string& name) {
  for (std::size_t c = chart.Header.size(); c-- > 0;)
    if (chart.Header[c] == name && !chart.Rows.empty()) return chart.Rows[0][c];
  ADD_FAILURE() << "no " << name;
  return NAN;
}

const char* const Divider = "* divider\nv1 1 0 dc 1\nr1 1 2 1k\nr2 2 0 1k\n.op\n";

TEST_F(MultiRun, AlterSetsTheValueALaterOperatingPointUses) {
  for (const char* alter : {"alter r1 = 2k", "alter r1 resistance = 2k", "alter @r1[resistance] = 2k"}) {
    EXPECT_EQ(Run(Deck(Divider, {alter, "op"})), rsSuccess) << alter << "\n" << ErrorFile();
    EXPECT_NEAR(LastValue(Chart(), "V(2)"), 1.0 / 3.0, 1e-9) << alter;
  }
}

TEST_F(MultiRun, AlterReportsWhatItCannotSet) {
  EXPECT_EQ(Run(Deck(Divider, {"alter r1", "alter nosuch = 1"})), rsErrors);
  EXPECT_EQ(ErrorFile(), "Error: invalid command: alter r1\nError: No such device, model or parameter name nosuch\n");
}

}  // namespace
