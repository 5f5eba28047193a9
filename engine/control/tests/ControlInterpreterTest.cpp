// The interpreter over lines of a control block: structures, substitutions,
// the command table's limits and messages, and the structure listing. The
// analysis commands reach a run control that records what it was asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "ControlInterpreter.h"
#include "EngineHooks.h"
#include "RecordingSink.h"
#include "Plots.h"
#include "Variables.h"
#include "runtime/Wordlist.h"

namespace {

// The newline at the end of the text adds no empty last line, while blank lines in between are
// kept. Empty text gives an empty vector, so a silent run compares equal to an empty list.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Records each analysis command as its words joined by blanks.
struct TRecordingRunControl : TAbstractRunControl {
  std::vector<std::string> Runs;
  // The arguments arrive after substitution, so a recorded tran a proves that $v was replaced. The
  // list is only read here and stays with the caller.
  int RunCommand(const char* keyword, wordlist* arguments) override {
    std::string text = keyword;
    for (const wordlist* w = arguments; w; w = w->Next) text += std::string(" ") + w->Word;
    Runs.push_back(text);
    return 0;
  }
  // Saves come in through their own entry point. Passing them on to RunCommand puts them into the
  // same ordered record, and the cast is sound because RunCommand does not change the words.
  void AddSaves(const wordlist* words) override { RunCommand("save", const_cast<wordlist*>(words)); }
  void ClearRunFlags() override {}
};

class ControlInterpreter : public ::testing::Test {
protected:
  // Plots and the control stack are global and would otherwise carry over from an earlier test.
  // The program name is set because it appears in the message for an unknown command.
  void SetUp() override {
    EngineContext().Messages = &Sink;
    ResetPlots();
    ResetControlStack();
    Variables().ProgramName = "pellar";
    SetRunControl(&Control);
  }
  // The run control and the context point at members of this fixture, so both are detached here.
  // The context goes last, which leaves the sink in place for messages from the steps before it.
  void TearDown() override {
    SetRunControl(nullptr);
    ResetControlStack();
    ClearVariables();
    ResetVariableFlags();
    vec_gc();
    ResetPlots();
    ResetEngineContext();
  }
  // The lines as the simulation hands them over, one level around them.
  void RunBlock(const std::vector<std::string>& lines) {
    // The added level keeps the lines' structures and labels apart from level 0, and popping it
    // frees them, finished or not. Blocks run one after another therefore cannot find each other's
    // labels.
    PushControlLevel();
    for (const std::string& line : lines) cp_evloop(line.c_str());
    cp_popcontrol();
  }
  std::vector<std::string> Errors() const { return SplitLines(Sink.Errors); }
  std::vector<std::string> Listing() const { return SplitLines(Sink.Listing); }

  TRecordingSink Sink;
  TRecordingRunControl Control;
};

TEST_F(ControlInterpreter, LoopsSubstitutionsAndCommandMessages) {
  // The break sits inside an if but leaves the foreach around it, so only plot a is asked for and
  // never b. The index [3-1] runs downwards and yields 3, two, 1. The line x = 1 is taken as a let
  // command, which is why the message names let.
  RunBlock({"foreach v a b", "destroy $v", "if 1", "break", "end", "end", "set l = ( 1 two 3 )",
            "destroy $l[3-1] {x,y}z", "print", "x = 1"});
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "Error: no such plot a", "Error: no such plot 3", "Error: no such plot two",
                          "Error: no such plot 1", "Error: no such plot xz", "Error: no such plot yz",
                          "Error: too few args for: print.", "Error: Control command not implemented (let)"}));
}

TEST_F(ControlInterpreter, CdumpListsTheLevelsStructuresWithoutElseParts) {
  // The else part does run, as the error for echo y shows, although the listing leaves it out.
  // Bodies are indented by eight blanks, and cdump lists itself because its own line has already
  // joined the level.
  RunBlock({"if 0", "echo x", "else", "echo y", "end", "while 0", "break 2", "end", "cdump"});
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"if 0", "        echo x", "end", "while 0", "        break 2", "end", "cdump"}));
  EXPECT_EQ(Errors(), std::vector<std::string>{"Error: Control command not implemented (echo)"});
}

TEST_F(ControlInterpreter, CdumpOfEveryKind) {
  // Indentation grows by eight blanks per nesting level, so continue 2 inside two loops gets
  // sixteen. A repeat without a count is listed with the blank behind its keyword, and the break
  // in its body is what ends it.
  RunBlock({"repeat 0", "foreach v a b", "continue 2", "end", "end", "label x", "goto y", "repeat", "break", "end",
            "dowhile 0", "continue", "end", "cdump"});
  EXPECT_EQ(Listing(), (std::vector<std::string>{"repeat 0", "        foreach v a b", "                continue 2",
                                                 "        end", "end", "label x", "goto y", "repeat ", "        break",
                                                 "end", "dowhile 0", "        continue", "end", "cdump"}));
}

// Both expectations are compared whole: an empty Runs means that no analysis may start, and an
// empty Errors that no message may appear.
struct TBlockCase {
  std::vector<std::string> Lines;
  std::vector<std::string> Runs;    // the analysis commands, in order
  std::vector<std::string> Errors;  // the error file's lines
};

// A break or continue that cannot be carried out still keeps the rest of the loop body from
// running, so op is absent after break 4294967296. A count of 0 is different: break 0 only warns,
// and the op behind it runs. A missing condition counts as false, so a bare while skips its body
// and a bare if takes its else part.
TEST_F(ControlInterpreter, StructuresAndCommands) {
  // The large counts tell holding a value to the int range from wrapping it. Wrapped, 4294967296
  // would be 0 and give the no-op warning, and -4294967297 would be -1; the expected texts show
  // too many levels and -2147483648 instead. In the goto top block k is 1 on the first pass, which
  // runs tran 1, clears k and jumps back; the second pass runs tran 0 and the if ends it.
  const std::vector<TBlockCase> cases = {
      {{"while 0", "op", "end"}, {}, {}},
      {{"while", "op", "end"}, {}, {"Error: missing while condition."}},
      {{"repeat 3", "op", "end"}, {"op", "op", "op"}, {}},
      {{"repeat", "op", "break", "end"}, {"op"}, {}},
      {{"repeat -2", "op", "end"}, {}, {"Error: can't repeat a negative number of times"}},
      {{"repeat x", "op", "end"}, {}, {"Error: bad repeat argument x"}},
      // Counts beyond the int range are held to it.
      {{"repeat 1e20", "op", "break", "end"}, {"op"}, {}},
      {{"foreach v a", "break 4294967296", "op", "end"},
       {},
       {"Error: break not in loop or too many break levels given"}},
      {{"continue -4294967297"}, {}, {"Warning: continue -2147483648 a no-op"}},
      // The inner count is used up in the first pass of the outer loop.
      {{"foreach v a b", "repeat 3", "tran $v", "end", "end"}, {"tran a", "tran a", "tran a"}, {}},
      {{"dowhile 0", "op", "end"}, {"op"}, {}},
      {{"foreach v a b c", "tran $v", "end"}, {"tran a", "tran b", "tran c"}, {}},
      {{"foreach v a b", "foreach w c d", "tran $v $w", "break 2", "end", "end"}, {"tran a c"}, {}},
      {{"foreach v a b", "continue", "op", "end"}, {}, {}},
      {{"foreach v a b", "foreach w c", "continue 2", "op", "end", "tran $v", "end"}, {}, {}},
      {{"foreach v a", "break 0", "op", "end"}, {"op"}, {"Warning: break 0 a no-op"}},
      {{"break"}, {}, {"Error: break not in loop or too many break levels given"}},
      {{"continue"}, {}, {"Error: continue not in loop or too many continue levels given"}},
      {{"if 0", "op", "else", "tran", "end"}, {"tran"}, {}},
      {{"if 1", "op", "else", "end"}, {"op"}, {}},
      {{"if", "op", "else", "tran", "end"}, {"tran"}, {"Error: missing if condition."}},
      {{"else"}, {}, {"Error: misplaced else.", "Warning: ignoring previous error"}},
      // A second else keeps the first else part; the next line refills its entry.
      {{"if 0", "op", "else", "tran", "else", "ac", "end"}, {"tran", "ac"}, {"Error: misplaced else."}},
      {{"if 1", "op", "else", "else", "end"}, {"op"}, {"Error: misplaced else."}},
      {{"end"}, {}, {"Error: no block to end.", "Warning: ignoring previous error"}},
      {{"op ; end x"}, {"op"}, {"Error: too many args for: end."}},
      {{"label a b"}, {}, {"Warning: ignored extra junk after label."}},
      {{"break 1 x"},
       {},
       {"Warning: ignored extra junk after break 1.", "Error: break not in loop or too many break levels given"}},
      {{"foreach v a", "goto skip", "op", "label skip", "tran", "end"}, {"tran"}, {}},
      {{"foreach v a", "goto nowhere", "end"}, {}, {"Error: label nowhere not found"}},
      // A goto to an outermost label goes on from the label.
      {{"set k = 1", "label top", "tran $k", "if $k", "set k = 0", "goto top", "end"}, {"tran 1", "tran 0"}, {}},
      {{"op ; tran 1n 1u"}, {"op", "tran 1n 1u"}, {}},
      {{"; op"}, {"op"}, {}},
      // A control keyword after ";" has its limits tested and does nothing.
      {{"op ; while 1", "op ; else x"}, {"op", "op"}, {"Error: too many args for: else."}},
      {{"run 1 2", "run"}, {"run"}, {"Error: too many args for: run."}},
      {{"save v(1) all"}, {"save v(1) all"}, {}},
      {{"strcmp a b", "history 1 2 3"}, {}, {"Error: too few args for: strcmp.", "Error: too many args for: history."}},
      {{"echo hello", "nosuch"},
       {},
       {"Error: Control command not implemented (echo)", "Error: invalid pellar command: nosuch"}},
      {{"# a comment", ""}, {}, {}},
      {{"tran `1n` {a,b}"}, {"tran 1n a b"}, {}},
  };
  for (const TBlockCase& c : cases) {
    // Joined into one string so that a failure names the block it came from, since all cases share
    // the same two checks.
    std::string block;
    for (const std::string& line : c.Lines) block += line + " / ";
    SCOPED_TRACE(block);
    // Only the two records are cleared between cases. Variables such as k last until TearDown, so
    // a new case must set what it reads and not count on a name being unset.
    Sink.Errors.clear();
    Control.Runs.clear();
    RunBlock(c.Lines);
    EXPECT_EQ(Control.Runs, c.Runs);
    EXPECT_EQ(Errors(), c.Errors);
  }
}

// The foreach and the if wait for their end lines, so their bodies are stored but not run.
TEST_F(ControlInterpreter, AStructureLeftOpenNeverRunsAndItsLevelIsFreed) {
  PushControlLevel();
  for (const char* line : {"foreach v a", "op", "if 1"}) cp_evloop(line);
  // Open structures nest within one level. Only PushControlLevel raises the number, here from 0 to
  // 1.
  EXPECT_EQ(ControlLevel(), 1);
  cp_popcontrol();
  EXPECT_EQ(ControlLevel(), 0);
  EXPECT_TRUE(Control.Runs.empty());
  // Level 0 cannot be popped, so one pop more than there were pushes brings the internal error.
  cp_popcontrol();
  EXPECT_EQ(Errors(), std::vector<std::string>{"cp_popcontrol: Internal Error: stack empty"});
}

TEST_F(ControlInterpreter, TheStackHoldsTwoHundredFiftySixLevels) {
  // The levels above 0 hold open structures, which the overflow frees.
  cp_evloop("label keep");
  // Level 0 is in use from the start, so 255 pushes fill the 256 levels and end at number 255
  // without an error.
  for (int i = 0; i < ControlStackDepth - 1; ++i) {
    PushControlLevel();
    cp_evloop("foreach v a");
  }
  EXPECT_EQ(ControlLevel(), ControlStackDepth - 1);
  EXPECT_TRUE(Sink.Errors.empty());
  // One push too many falls back to level 0 instead of stopping at the top. What level 0 held is
  // kept.
  PushControlLevel();
  EXPECT_EQ(ControlLevel(), 0);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Error: stack overflow -- max depth = 256"});
  // Reuses level 1, which held an open foreach before the overflow. The first cdump lists only
  // itself, which shows that the level was emptied; the second, back on level 0, still finds label
  // keep.
  PushControlLevel();
  cp_evloop("cdump");
  cp_popcontrol();
  cp_evloop("cdump");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"cdump", "label keep", "cdump"}));
}

// A command word naming a readable file is a script call: the source command
// it would run is not built, and argc and argv do not outlive the call.
TEST_F(ControlInterpreter, AScriptCallReportsTheSourceCommandAndLeavesNoArguments) {
  const std::string script = ::testing::TempDir() + "controlscript";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the block looks for it.
  std::ofstream(script) << "op\n";
  RunBlock({script + " a 2"});
  std::remove(script.c_str());
  EXPECT_EQ(Errors(), std::vector<std::string>{"Error: Control command not implemented (source)"});
  EXPECT_TRUE(Control.Runs.empty());
  double count = 0;
  TShellVariable* values = nullptr;
  EXPECT_FALSE(cp_getvar("argc", VT_REAL, &count));
  EXPECT_FALSE(cp_getvar("argv", VT_LIST, &values));
}

TEST_F(ControlInterpreter, TheCommandTableHasOneRowPerCommandWithTheirLimits) {
  std::set<std::string> names;
  int rows = 0, keywords = 0, analyses = 0;
  // A row with a null name ends the table, so the loop needs no count.
  for (const TCommandEntry* row = CommandRows(); row->Name; ++row, ++rows) {
    names.insert(row->Name);
    if (IsControlKeyword(row->Name)) ++keywords;
    if (row->Handler == RunAnalysisCommand) ++analyses;
  }
  EXPECT_EQ(rows, 61);
  // As many distinct names as rows means that no command is listed twice.
  EXPECT_EQ(names.size(), 61u);
  EXPECT_EQ(keywords, 11);
  EXPECT_EQ(analyses, 10);
  struct TLimits {
    const char* Name;
    int Min, Max;
  };
  // The limits count arguments without the command word: strcmp needs exactly three, so strcmp a b
  // is refused as too few.
  for (const TLimits& l : std::vector<TLimits>{{"foreach", 2, 1000},
                                               {"repeat", 0, 1},
                                               {"cdump", 0, 0},
                                               {"fourier", 1, 1000},
                                               {"deftype", 3, 1000},
                                               {"strcmp", 3, 3},
                                               {"shift", 0, 2},
                                               {"set", 0, 1000}}) {
    const TCommandEntry* row = FindCommand(l.Name);
    ASSERT_NE(row, nullptr) << l.Name;
    EXPECT_EQ(row->MinArgs, l.Min) << l.Name;
    EXPECT_EQ(row->MaxArgs, l.Max) << l.Name;
  }
  // Lookup is case-sensitive: the table knows print, not Print.
  EXPECT_EQ(FindCommand("Print"), nullptr);
}

}  // namespace
