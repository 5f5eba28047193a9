// A deck's .control block on the whole road: it runs after the deck's
// analyses, its messages go to the error file and its listings to the .sim.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

using ControlBlockRun = TNamedRun<"control-block", "">;

const char* const kControlDivider = "* divider\nv1 1 0 dc 10\nr1 1 2 1k\nr2 2 0 3k\ni1 0 2 dc 1m\n";

// The text closes the deck with .end, so it has to be appended last, after the analysis and option
// cards.
std::string Block(const std::vector<std::string>& lines) {
  std::string text = ".control\n";
  for (const std::string& line : lines) text += line + "\n";
  return text + ".endc\n.end\n";
}

TEST_F(ControlBlockRun, ListingsInNumdgtDigitsAfterTheBlock) {
  EXPECT_EQ(Run(std::string(kControlDivider) + ".op\n.options list\n" + Block({"set numdgt = 3"})), rsWarnings)
      << ErrorFile();
  EXPECT_FALSE(fs::exists(fs::path(Netlist).replace_extension(".err")));
  const std::vector<std::string> listing = Lines(fs::path(Netlist).replace_extension(".sim"));
  std::string all;
  for (const std::string& l : listing) all += l + "\n";
  // The two headings bound the searches, so the voltages must stand between them and the branch
  // current after the second. The effect of numdgt = 3 shows in the digits: 8.250e+00 has three
  // after the point, the negative -1.75e-03 has two.
  auto at = std::find(listing.begin(), listing.end(), "Operating point information:");
  ASSERT_NE(at, listing.end()) << all;
  auto source = std::find(at, listing.end(), "\tSource\tCurrent");
  ASSERT_NE(source, listing.end()) << all;
  EXPECT_NE(std::find(at, source, "\tV(2)\t8.250e+00"), source) << all;
  EXPECT_NE(std::find(at, source, "\tV(1)\t1.000e+01"), source) << all;
  EXPECT_NE(std::find(source, listing.end(), "\tv1#branch\t-1.75e-03"), listing.end()) << all;
  // The deck listing comes before and ends with ".end".
  EXPECT_NE(std::find(listing.begin(), at, ".end"), at) << all;
}

TEST_F(ControlBlockRun, BlockMessagesGoToTheErrorFile) {
  // The break sits in an if, yet it leaves the foreach: plot a is reported and b is not. The range
  // $l[3-1] runs backwards through the list, giving 3, two, 1, and {x,y}z expands to xz and yz.
  // The assignment x = 1 is reported under the name let.
  EXPECT_EQ(
      Run(std::string(kControlDivider) + Block({"foreach v a b", "destroy $v", "if 1", "break", "end", "end",
                                                "set l = ( 1 two 3 )", "destroy $l[3-1] {x,y}z", "print", "x = 1"})),
      rsErrors);
  EXPECT_EQ(ErrorFile(),
            "Error: no such plot a\nError: no such plot 3\nError: no such plot two\nError: no such plot 1\n"
            "Error: no such plot xz\nError: no such plot yz\nError: too few args for: print.\n"
            "Error: Control command not implemented (let)\n");
}

// An unknown command names the simulator; a structure whose "end" is
// missing is an error naming its deck line (the block opens on line 6), and
// nothing in it runs.
TEST_F(ControlBlockRun, UnknownCommandsAndOpenStructuresAreErrors) {
  const struct {
    std::vector<std::string> lines;
    const char* errors;
  } cases[] = {
      {{"nosuch 1"}, "Error: invalid PELLAR command: nosuch\n"},
      {{"if 1", "op"}, "Error on line 7: \"if 1\" has no end; the block was not run\n"},
      {{"while 1", "if 1", "end", "op"}, "Error on line 7: \"while 1\" has no end; the block was not run\n"},
      {{"repeat 2", "foreach v a b", "op"},
       "Error on line 7: \"repeat 2\" has no end; the block was not run\n"
       "Error on line 8: \"foreach v a b\" has no end; the block was not run\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front());
    EXPECT_EQ(Run(std::string(kControlDivider) + Block(c.lines)), rsErrors);
    EXPECT_EQ(ErrorFile(), c.errors);
    // The op in the open structure made no chart.
    for (const auto& entry : fs::directory_iterator(Dir)) EXPECT_NE(entry.path().extension(), ".csv") << entry.path();
  }
}

TEST_F(ControlBlockRun, CdumpListsTheBlockToTheListing) {
  EXPECT_EQ(Run(std::string(kControlDivider) +
                Block({"if 0", "echo x", "else", "echo y", "end", "while 0", "break 2", "end", "cdump"})),
            rsErrors);
  // A single echo error shows that just one branch of the if ran and that the body of while 0 did
  // not.
  EXPECT_EQ(ErrorFile(), "Error: Control command not implemented (echo)\n");
  const std::vector<std::string> listing = Lines(fs::path(Netlist).replace_extension(".sim"));
  const std::vector<std::string> dump = {"if 0", "        echo x", "end", "while 0", "        break 2", "end", "cdump"};
  // The search wants these lines in an unbroken run, with body lines indented by eight spaces. The
  // expected dump holds the if branch without the else branch.
  auto at = std::search(listing.begin(), listing.end(), dump.begin(), dump.end());
  EXPECT_NE(at, listing.end());
}

TEST_F(ControlBlockRun, AnalysisCommandsRunThroughRunControl) {
  EXPECT_EQ(Run(std::string(kControlDivider) + Block({"op ; tran 1n 1u"})), rsSuccess) << ErrorFile();
  const std::vector<std::string> listing = Lines(fs::path(Netlist).replace_extension(".sim"));
  auto charts = std::find_if(listing.begin(), listing.end(),
                             [](const std::string& l) { return l.rfind("Charts of this run", 0) == 0; });
  std::string all;
  for (const std::string& l : listing) all += l + "\n";
  ASSERT_NE(charts, listing.end()) << all;
  // The comparison runs to the end of the listing, so a third chart or any line after the two
  // names would fail it.
  EXPECT_EQ(std::vector<std::string>(charts + 1, listing.end()),
            (std::vector<std::string>{"  Operating Point", "  Transient Analysis"}))
      << all;
  // The transient ran to its stop time.
  TTable tran;
  // The transient chart is picked by its file name. Without a match the table stays empty, and the
  // assertion below stops the test before it reads the last row.
  for (const auto& entry : fs::directory_iterator(Dir))
    if (entry.path().extension() == ".csv" && entry.path().filename().string().find("Transient") != std::string::npos)
      ReadChart(entry.path(), tran);
  ASSERT_FALSE(tran.Rows.empty());
  EXPECT_NEAR(tran.Rows.back()[0], 1e-6, 1e-12);
  EXPECT_NEAR(tran.Values("V(2)").back(), 8.25, 1e-9);
}

}  // namespace
