// The commands that rerun a deck's analyses on the whole road: alter, sweep
// and Monte Carlo, with the run marks of their waveforms and the sweep data
// file (.swd).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

using MultiRun = TNamedRun<"multi-run", "Operating_Point">;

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

// The deck's operating point chart holds the marked waveforms of the
// multi-run commands; each later "op" adds its own columns, headed by the
// name and a number ("V(2) 2"): the value of the last column of that name.
bool NamesColumn(const std::string& header, const std::string& name) {
  if (header == name) return true;
  if (header.size() <= name.size() + 1 || header.compare(0, name.size() + 1, name + " ") != 0) return false;
  return header.find_first_not_of("0123456789", name.size() + 1) == std::string::npos;
}
double LastValue(const TTable& chart, const std::string& name) {
  for (std::size_t c = chart.Header.size(); c-- > 0;)
    if (NamesColumn(chart.Header[c], name) && !chart.Rows.empty()) return chart.Rows[0][c];
  ADD_FAILURE() << "no " << name;
  return NAN;
}

const char* const kMultiRunDivider = "* divider\nv1 1 0 dc 1\nr1 1 2 1k\nr2 2 0 1k\n.op\n";

TEST_F(MultiRun, AlterSetsTheValueALaterOperatingPointUses) {
  for (const char* alter : {"alter r1 = 2k", "alter r1 resistance = 2k", "alter @r1[resistance] = 2k"}) {
    EXPECT_EQ(Run(Deck(kMultiRunDivider, {alter, "op"})), rsSuccess) << alter << "\n" << ErrorFile();
    EXPECT_NEAR(LastValue(Chart(), "V(2)"), 1.0 / 3.0, 1e-9) << alter;
  }
}

TEST_F(MultiRun, AlterReportsWhatItCannotSet) {
  EXPECT_EQ(Run(Deck(kMultiRunDivider, {"alter r1", "alter nosuch = 1"})), rsErrors);
  EXPECT_EQ(ErrorFile(), "Error: invalid command: alter r1\nError: No such device, model or parameter name nosuch\n");
}

const char* const Sweep = "* sweep\nv1 1 0 dc 1\nr1 1 2 1k\nr2 2 0 1.23456789k\n.op\n.options list\n";

TEST_F(MultiRun, SweepMarksEachRunAndRestoresTheExactValue) {
  EXPECT_EQ(Run(Deck(Sweep, {"sweep op r2 1k 10k 3k", "op", "set numdgt = 12"})), rsWarnings) << ErrorFile();
  const TTable chart = Chart();
  const double expected[] = {0.5, 0.8, 0.875, 0.9090909091};
  for (int n = 1; n <= 4; ++n)
    EXPECT_NEAR(chart.At(0, "V(2)_p" + std::to_string(n)), expected[n - 1], expected[n - 1] * 1e-9) << n;
  const std::vector<std::string> swd = Lines(fs::path(Netlist).replace_extension(".swd"));
  ASSERT_GE(swd.size(), 3u + 4 * 4 + 2) << Joined(swd);
  for (int n = 1; n <= 4; ++n) {
    const std::size_t at = 3 + (n - 1) * 4;
    EXPECT_EQ(swd[at], "") << Joined(swd);
    EXPECT_EQ(swd[at + 1], "*OP sweep r2[resistance] run " + std::to_string(n) + " of 4 (p" + std::to_string(n) + ")");
    EXPECT_EQ(swd[at + 2], "");
    EXPECT_EQ(swd[at + 3].rfind("r2 ", 0), 0u) << swd[at + 3];
  }
  EXPECT_EQ(std::vector<std::string>(swd.begin() + 19, swd.end()), (std::vector<std::string>{"", ""}));
  // 1234.56789 ohm again, not its six-digit form (5.524866081617e-01).
  const std::vector<std::string> listing = Lines(fs::path(Netlist).replace_extension(".sim"));
  auto last = std::find(listing.rbegin(), listing.rend(), "\tV(2)\t5.524861855954e-01");
  EXPECT_NE(last, listing.rend()) << Joined(listing);
}

// "rel" adds the initial value to the value set (a swept value keeps six
// digits: 2234.57 ohm), in the inner and in the outer loop.
TEST_F(MultiRun, RelativeSweepAddsTheInitialValue) {
  EXPECT_EQ(Run(Deck(Sweep, {"sweep op r2 rel 1k 2k 1k r1 rel 1k 2k 1k"})), rsWarnings) << ErrorFile();
  const TTable chart = Chart();
  const double r2[] = {2234.57, 3234.57}, r1[] = {2000, 3000};
  for (int o = 0; o < 2; ++o)
    for (int i = 0; i < 2; ++i) {
      const int n = 1 + i + 2 * o;
      EXPECT_NEAR(chart.At(0, "V(2)_p" + std::to_string(n)), r2[i] / (r1[o] + r2[i]), 1e-12) << n;
    }
}

TEST_F(MultiRun, SweepSyntaxAndMissingSetup) {
  EXPECT_EQ(Run(Deck(Sweep, {"sweep op r2 1 1 1", "sweep ac r2 1k 2k 1k"})), rsErrors);
  EXPECT_EQ(ErrorFile(),
            "Error: Invalid Sweep syntax:\n\tsweep op r2 1 1 1\n"
            "Error: AC setup needed for Sweep analysis:\n\tsweep ac r2 1k 2k 1k\n");
}

TEST_F(MultiRun, MonteCarloDrawsFromSeedAndRestoresNominal) {
  EXPECT_EQ(Run(Deck(kMultiRunDivider, {"tol r1 dev=10%", "mc 3 op", "op"})), rsSuccess) << ErrorFile();
  const TTable chart = Chart();
  const double expected[] = {0.521269625, 0.487500488, 0.498519397};
  for (int n = 1; n <= 3; ++n) EXPECT_NEAR(chart.At(0, "V(2)_m" + std::to_string(n)), expected[n - 1], 1e-9) << n;
  EXPECT_NEAR(LastValue(chart, "V(2)"), 0.5, 1e-12);
  const std::vector<std::string> swd = Lines(fs::path(Netlist).replace_extension(".swd"));
  ASSERT_GE(swd.size(), 3u + 3 * 3) << Joined(swd);
  for (int n = 1; n <= 3; ++n) {
    const std::size_t at = 3 + (n - 1) * 3;
    EXPECT_EQ(swd[at], "") << Joined(swd);
    EXPECT_EQ(swd[at + 1], "*OP Monte Carlo run " + std::to_string(n) + " of 3 (m" + std::to_string(n) + ")");
    EXPECT_EQ(swd[at + 2].rfind("r1 dev=10% : ", 0), 0u) << swd[at + 2];
  }
}

// Two commands of one kind and different lengths: every run of each has a
// column of its own, named to its command's count (12 runs: _p01 .. _p12);
// the later command's columns are numbered where the names repeat. A column
// that held runs of both would give the chart a second row.
TEST_F(MultiRun, CommandsOfDifferentLengthsKeepEveryRunApart) {
  auto Divider = [](double r2) { return r2 / (1000 + r2); };
  {
    SCOPED_TRACE("sweep");
    EXPECT_EQ(Run(Deck(Sweep, {"sweep op r2 1k 2k 1k", "sweep op r2 1k 12k 1k"})), rsWarnings) << ErrorFile();
    const TTable chart = Chart();
    EXPECT_EQ(chart.Rows.size(), 1u);
    for (int n = 1; n <= 2; ++n) EXPECT_NEAR(chart.At(0, "V(2)_p" + std::to_string(n)), Divider(1000.0 * n), 1e-6);
    for (int n = 1; n <= 12; ++n) {
      const std::string name = std::string("V(2)_p") + (n < 10 ? "0" : "") + std::to_string(n);
      EXPECT_NEAR(chart.At(0, name), Divider(1000.0 * n), 1e-6) << name;
    }
  }
  {
    SCOPED_TRACE("mc");
    EXPECT_EQ(Run(Deck(kMultiRunDivider, {"tol r1 dev=10%", "mc 3 op", "mc 8 op"})), rsSuccess) << ErrorFile();
    const TTable chart = Chart();
    EXPECT_EQ(chart.Rows.size(), 1u);
    // The same seed: the second command's first runs draw what the first drew.
    const double first[] = {0.521269625, 0.487500488, 0.498519397};
    for (int n = 1; n <= 3; ++n) {
      EXPECT_NEAR(chart.At(0, "V(2)_m" + std::to_string(n)), first[n - 1], 1e-9) << n;
      EXPECT_NEAR(chart.At(0, "V(2)_m" + std::to_string(n) + " 2"), first[n - 1], 1e-9) << n;
    }
    for (int n = 4; n <= 8; ++n) {
      const double v = chart.At(0, "V(2)_m" + std::to_string(n));
      EXPECT_TRUE(v > 0.45 && v < 0.55) << n << " " << v;
    }
  }
}

TEST_F(MultiRun, MonteCarloSeedRepeatsAndBadCount) {
  EXPECT_EQ(Run(Deck(kMultiRunDivider, {"tol r1 dev=10%", "mc 3 op seed=5", "mc 3 op seed=5", "mc 0"})), rsErrors);
  EXPECT_EQ(ErrorFile(), "Error: Invalid Monte Carlo syntax:\tmc 0\n");
  const std::vector<std::string> swd = Lines(fs::path(Netlist).replace_extension(".swd"));
  std::vector<std::string> reports;
  for (const std::string& line : swd)
    if (line.rfind("r1 dev=10% : ", 0) == 0) reports.push_back(line.substr(line.find("-> ") + 3));
  EXPECT_EQ(reports, (std::vector<std::string>{" 1.03k", " 1.08k", " 1.08k", " 1.03k", " 1.08k", " 1.08k"}))
      << Joined(swd);
}

// The most negative int cannot be negated: it draws as the one above it.
TEST_F(MultiRun, MonteCarloSeedAtTheIntLimit) {
  EXPECT_EQ(Run(Deck(kMultiRunDivider,
                     {"tol r1 dev=10%", "mc 4 op seed=-2147483648", "mc 4 op seed=-2147483647", "mc 4 op seed=1"})),
            rsSuccess)
      << ErrorFile();
  std::vector<std::string> reports;
  for (const std::string& line : Lines(fs::path(Netlist).replace_extension(".swd")))
    if (line.rfind("r1 dev=10% : ", 0) == 0) reports.push_back(line.substr(line.find("-> ") + 3));
  ASSERT_EQ(reports.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(reports.begin(), reports.begin() + 4),
            std::vector<std::string>(reports.begin() + 4, reports.begin() + 8));
  EXPECT_NE(std::vector<std::string>(reports.begin(), reports.begin() + 4),
            std::vector<std::string>(reports.begin() + 8, reports.end()));
}

// A gate whose output is high when its user value (typically 1) exceeds 1.5.
const char* const kUserGate =
    "# UGATE source\nINPUTS A, B;\nOUTPUTS Y;\nREALS u;\n"
    "u = (MIN_TYP_MAX(user_param: null, 1.0, null));\nSTATE Y = ZERO;\n"
    "IF (u > 1.5) THEN BEGIN\n  STATE Y = ONE;\nEND;\n"
    "DRIVE Y = (v0=vol_param, v1=voh_param, ttlh=1n, tthl=1n);\nDELAY Y = 1n;\nEXIT;\n";

const char* const kUserGateDeck =
    "* simcode\na1 null [a b] src\na2 [a b] [y] ugate\na3 [y] [vy] dav\nr1 vy 0 1k\n"
    ".model src xsource state=[0 5] strength=[100 10]\n.model ugate xsimcode func=UGATE\n"
    ".model dav xdav\n.op\n.control\n";

// A sweep or Monte Carlo run of a SimCode value reaches the gate's
// MIN_TYP_MAX in each run; the op after them sees the typical value again.
TEST_F(MultiRun, SweptAndVariedUserValueReachesTheGateAndIsRestored) {
  std::ofstream(Dir / "sim_code.txt") << kUserGate;
  std::ofstream(Dir / "source.txt") << "// A and B\n0 0 0\n";
  const struct {
    const char* command;
    char kind;
    std::vector<double> vy;
    const char* swd;
  } cases[] = {
      {"sweep op a2[user_val] 1 3 2", 'p', {0.15, 4.5}, "a2[user_val]: "},
      {"sweep op a2[user_val] rel 0 2 2", 'p', {0.15, 4.5}, "a2[user_val]: "},
      // Factors -0.816, 0.513, 0.059 of 200%: the first value is limited.
      {"tol a2[user_val] dev=200%\nmc 3 op", 'm', {0.15, 4.5, 0.15}, " <limited>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::string deck = kUserGateDeck;
    deck.append(c.command).append("\nop\n.endc\n.end\n");
    Run(deck);
    const TTable chart = Chart();
    std::string header;
    for (const std::string& h : chart.Header) header.append(h).append(" ");
    for (std::size_t n = 1; n <= c.vy.size(); ++n) {
      std::string name = "vy_";
      name.append(1, c.kind).append(std::to_string(n));
      EXPECT_NEAR(chart.At(0, name), c.vy[n - 1], 1e-6) << header << ErrorFile();
    }
    EXPECT_NEAR(LastValue(chart, "vy"), 0.15, 1e-6) << header;
    const std::string text = Joined(Lines(fs::path(Netlist).replace_extension(".swd")));
    EXPECT_NE(text.find(c.swd), std::string::npos) << text;
  }
}

}  // namespace
