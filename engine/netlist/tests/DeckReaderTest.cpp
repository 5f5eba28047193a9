#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DeckReader.h"
#include "EngineHooks.h"
#include "TShellVariable.h"
#include "TestCards.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"
#include "runtime/tests/QueuedHostCommand.h"

namespace fs = std::filesystem;

namespace {
class TCaptureSink : public TAbstractMessageSink {
public:
  void AddHostMessage(int, const std::string& text, int) override { Messages.push_back(text); }
  void WriteError(const std::string& text) override { ErrorFile += text; }
  void WriteErrorLine(const std::string& text) override { ErrorFile += text + "\n"; }
  void WriteSim(const std::string& text, bool) override { Listing += text; }
  std::vector<std::string> Messages;
  std::string ErrorFile;
  std::string Listing;
};

struct Line {
  int Number;
  std::string Text;
  std::string Error;
};

std::vector<Line> Lines(const TCard* card) {
  std::vector<Line> lines;
  for (; card; card = card->Next)
    lines.push_back({card->LineNumber, card->Text, card->ErrorText ? card->ErrorText : ""});
  return lines;
}

class DeckReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/deckreaderXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
    ResetDeckReader();
    EngineContext().Messages = &Sink;
  }
  void TearDown() override {
    FreeTestCards(Deck);
    ResetEngineContext();
    ResetDeckReader();
    fs::remove_all(Dir);
  }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((Dir / name).parent_path());
    std::ofstream(Dir / name, std::ios::binary) << text;
  }
  // Reads a deck the way the deck driver does.
  std::vector<Line> Read(const std::string& name) {
    EngineContext().NetlistName = (Dir / name).string();
    TTextFile file;
    EXPECT_TRUE(OpenTextForRead(file, EngineContext().NetlistName));
    ReadNetlistLines(file, Deck);
    return Lines(Deck);
  }
  fs::path Dir;
  TCaptureSink Sink;
  TCard* Deck = nullptr;
};

bool Same(const std::vector<Line>& got, const std::vector<Line>& want) {
  if (got.size() != want.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i].Number != want[i].Number || got[i].Text != want[i].Text || got[i].Error != want[i].Error) return false;
  return true;
}

std::string Show(const std::vector<Line>& lines) {
  std::string s;
  for (const Line& l : lines) s += std::to_string(l.Number) + ": [" + l.Text + "] {" + l.Error + "}\n";
  return s;
}
}  // namespace

TEST_F(DeckReaderTest, ContinuationsCommentsAndLineEnds) {
  Write("deck.nsx",
        "title\r\n+ orphan\r\nr1 a b\n* note\n+ 1k\n+ tc=0.1 ; temperature\nr2 a 0 2k ; load\n@\nr3 never\n");
  auto lines = Read("deck.nsx");
  std::vector<Line> want = {
      {1, "title", ""},
      {2, "+ orphan", "Illegal continuation line: ignored."},
      {3, "r1 a b  1k  tc=0.1 ", ""},
      {4, "* note", ""},
      {7, "r2 a 0 2k ", ""},
  };
  EXPECT_TRUE(Same(lines, want)) << Show(lines);
  const TCard* r1 = Deck->Next->Next;
  auto children = Lines(r1->Children);
  EXPECT_TRUE(Same(children, {{3, "r1 a b", ""}, {5, "+ 1k", ""}, {6, "+ tc=0.1 ", ""}})) << Show(children);
  TCard* copy = CopyCardList(Deck);
  EXPECT_TRUE(Same(Lines(copy), want));
  EXPECT_TRUE(Same(Lines(copy->Next->Next->Children), children));
  FreeTestCards(copy);
}

// A file's line ends are what its first line ends with: a CR alone (an old
// Mac editor's files) ends every line there; after LF or CR LF a CR alone
// is part of the line.
TEST_F(DeckReaderTest, LineEndsFollowTheFirstLine) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Line> want;
  } cases[] = {
      {"CR", "title\rr1 a b\r+ 1k\r\r.op\r", {{1, "title", ""}, {2, "r1 a b  1k", ""}, {4, "", ""}, {5, ".op", ""}}},
      {"CR, no end at the end", "title\rr1 a 0 1k", {{1, "title", ""}, {2, "r1 a 0 1k", ""}}},
      {"LF with a CR inside", "title\nr1 a\rb 1k\n", {{1, "title", ""}, {2, "r1 a\rb 1k", ""}}},
      {"CR LF", "title\r\nr1 a b 1k\r\n.op\r\n", {{1, "title", ""}, {2, "r1 a b 1k", ""}, {3, ".op", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("deck.nsx", c.text);
    FreeTestCards(Deck);
    Deck = nullptr;
    auto lines = Read("deck.nsx");
    EXPECT_TRUE(Same(lines, c.want)) << Show(lines);
  }
}

TEST_F(DeckReaderTest, IncludeChainResolvesAgainstNetlistFolder) {
  // Every name is relative to the netlist's folder, also in nested files.
  Write("deck.nsx", "title\n.include lib/a.lib\nv1 1 0 1\n");
  Write("lib/a.lib", "* a\n.include 'lib/deep/b lib.lib' trailing\n+ 3\n");
  Write("lib/deep/b lib.lib", "r1 1 2\n.INCLUDE lib/deep/c.lib\n");
  Write("lib/deep/c.lib", "c1 2 0 1p\n");
  auto lines = Read("deck.nsx");
  std::vector<Line> want = {
      {1, "title", ""},
      {2, "*include lib/a.lib", ""},
      // an included file's comments are not kept; its lines are counted
      // through, those passed over and the continuations too
      {4, "*include  lib/deep/b lib.lib", ""},
      {5, "r1 1 2", ""},
      {6, "*INCLUDE lib/deep/c.lib", ""},
      {7, "c1 2 0 1p  3", ""},  // joined to the last card before it, wherever read
      {8, "*end of: lib/deep/c.lib", ""},
      {9, "*end of:  lib/deep/b lib.lib", ""},
      {11, "*end of: lib/a.lib", ""},
      {12, "v1 1 0 1", ""},
  };
  EXPECT_TRUE(Same(lines, want)) << Show(lines);
  EXPECT_EQ(Sink.ErrorFile, "");
}

TEST_F(DeckReaderTest, SelfIncludeAndCycleAreRefused) {
  Write("deck.nsx", "title\n.include deck.nsx\n.include x.lib\nr9 1 0 1\n");
  Write("x.lib", "rx 1 0 1\n.include y.lib\n");
  Write("y.lib", "ry 1 0 1\n.include x.lib\n");
  auto lines = Read("deck.nsx");
  EXPECT_EQ(Sink.ErrorFile,
            "Error: .include file \"deck.nsx\" includes itself - ignored\n"
            "Error: .include file \"x.lib\" includes itself - ignored\n");
  std::vector<Line> want = {
      {1, "title", ""},    {2, "*include x.lib", ""}, {3, "rx 1 0 1", ""},       {4, "*include y.lib", ""},
      {5, "ry 1 0 1", ""}, {6, "*end of: y.lib", ""}, {7, "*end of: x.lib", ""}, {8, "r9 1 0 1", ""},
  };
  EXPECT_TRUE(Same(lines, want)) << Show(lines);
}

TEST_F(DeckReaderTest, MissingIncludeAndMissingName) {
  Write("deck.nsx", "title\nr1 1 0 1\n.include missing.lib\n.include   \nr2 1 0 1\n");
  auto lines = Read("deck.nsx");
  EXPECT_EQ(Sink.ErrorFile,
            "Error: .include file \"missing.lib\" could not be opened.\n"
            "Error: .include filename missing\n");
  // The cards after take the numbers the include lines would have had.
  EXPECT_TRUE(Same(lines, {{1, "title", ""}, {2, "r1 1 0 1", ""}, {3, "r2 1 0 1", ""}})) << Show(lines);
}

TEST_F(DeckReaderTest, IncludeOfWhatIsNoRegularFileIsRefused) {
  // A device reads without end and a pipe blocks: neither is read.
  ASSERT_EQ(::mkfifo((Dir / "pipe").c_str(), 0600), 0);
  fs::create_directories(Dir / "folder");
  for (const char* name : {"/dev/zero", "pipe", "folder"}) {
    SCOPED_TRACE(name);
    Sink.ErrorFile.clear();
    FreeTestCards(Deck);
    Write("deck.nsx", std::string("title\n.include ") + name + "\nr1 1 0 1\n");
    auto lines = Read("deck.nsx");
    EXPECT_EQ(Sink.ErrorFile, std::string("Error: .include file \"") + name + "\" is not a regular file - ignored\n");
    EXPECT_TRUE(Same(lines, {{1, "title", ""}, {2, "r1 1 0 1", ""}})) << Show(lines);
  }
}

// An included file keeps only its cards: its comments and blank lines (a
// library may be mostly comments) take no memory, and a "*PLOT" comment,
// which the analyses read, stays. The deck's own comments stay as they are.
TEST_F(DeckReaderTest, IncludedFilesKeepOnlyTheirCards) {
  Write("deck.nsx", "title\n* the deck's comment\n.include m.lib\nv1 1 0 1\n");
  Write("m.lib", "* header\n\n   \t\n  * indented\r\n.model d1 d\n* between\n+ is=1e-14\n*PLOT TRAN 0 1 a=1\n");
  auto lines = Read("deck.nsx");
  std::vector<Line> want = {
      {1, "title", ""},
      {2, "* the deck's comment", ""},
      {3, "*include m.lib", ""},
      // the lines passed over keep their numbers: lines are counted through
      {8, ".model d1 d  is=1e-14", ""},
      {11, "*PLOT TRAN 0 1 a=1", ""},
      {12, "*end of: m.lib", ""},
      {13, "v1 1 0 1", ""},
  };
  EXPECT_TRUE(Same(lines, want)) << Show(lines);
  EXPECT_EQ(Sink.ErrorFile, "");
}

// An include larger than the bound is refused before it is read, with its
// name and size (a sparse file takes no disk); one whose read fails says so
// instead of reading as empty.
TEST_F(DeckReaderTest, OversizedAndUnreadableIncludesAreRefused) {
  const std::uintmax_t size = MaxIncludeFileBytes + 1;
  Write("big.lib", "r1 1 0 1\n");
  fs::resize_file(Dir / "big.lib", size);
  struct Case {
    const char* name;
    std::string error;
  } cases[] = {
      {"big.lib", "Error: .include file \"big.lib\" is " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(MaxIncludeFileBytes) + " an include may have - ignored\n"},
      {"/proc/self/mem", "Error: .include file \"/proc/self/mem\" could not be read - ignored\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sink.ErrorFile.clear();
    FreeTestCards(Deck);
    Deck = nullptr;
    Write("deck.nsx", std::string("title\n.include ") + c.name + "\nr2 1 0 1\n");
    auto lines = Read("deck.nsx");
    EXPECT_EQ(Sink.ErrorFile, c.error);
    EXPECT_TRUE(Same(lines, {{1, "title", ""}, {2, "r2 1 0 1", ""}})) << Show(lines);
  }
}

TEST_F(DeckReaderTest, QueuedStopEndsTheRead) {
  // The host's stop runs while the deck is read, once run time has passed;
  // the rest of the deck is not read.
  TVirtualClockScope clock;
  ResetEngineRunFlags();
  ResetEnginePump();
  TQueuedHostCommand stop([] { EngineRunState().StopFlag = -1; });
  AdvanceVirtualClock(kPumpIntervalMs);
  std::string deck = "title\n";
  for (int i = 1; i <= 1000; ++i) deck += "r" + std::to_string(i) + " 1 0 1k\n";
  Write("deck.nsx", deck);
  const std::size_t read = Read("deck.nsx").size();
  ResetEngineRunFlags();
  EXPECT_EQ(stop.Runs, 1);
  EXPECT_LT(read, 1001u);
}

TEST_F(DeckReaderTest, EmptyIncludeAndOnlyBlankLines) {
  Write("deck.nsx", "title\n.include empty.lib\n");
  Write("empty.lib", "");
  auto lines = Read("deck.nsx");
  EXPECT_TRUE(Same(lines, {{1, "title", ""}, {2, "*include empty.lib", ""}, {3, "*end of: empty.lib", ""}}))
      << Show(lines);
  FreeTestCards(Deck);
  Deck = nullptr;
  Write("blank.nsx", "\n  \n");
  lines = Read("blank.nsx");
  EXPECT_TRUE(Same(lines, {{1, "", ""}, {2, "  ", ""}})) << Show(lines);
  FreeTestCards(Deck);
  Deck = nullptr;
  Write("void.nsx", "");
  EXPECT_TRUE(Read("void.nsx").empty());
}

std::string ChainFile(int i) {
  std::string name = "f";
  name += std::to_string(i);
  name += ".lib";
  return name;
}

TEST_F(DeckReaderTest, NestingDeeperThanTheLimitIsRefused) {
  Write("deck.nsx", "title\n.include f0.lib\n");
  for (int i = 0; i < MaxIncludeDepth + 5; ++i) Write(ChainFile(i), ".include " + ChainFile(i + 1) + "\n");
  auto lines = Read("deck.nsx");
  // The netlist and MaxIncludeDepth - 1 included files were open.
  std::string refused = ChainFile(MaxIncludeDepth - 1);
  EXPECT_EQ(Sink.ErrorFile, "Error: .include file \"" + refused + "\" nested too deeply - ignored\n");
  EXPECT_EQ(lines.size(), 1u + 2u * (MaxIncludeDepth - 1));
}

TEST_F(DeckReaderTest, LongLinesAreReadWhole) {
  std::string value(5000, '1');
  Write("deck.nsx", "title\nr1 a b " + value + "\n+ " + value + "\n");
  auto lines = Read("deck.nsx");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].Text, "r1 a b " + value + "  " + value);
}

TEST_F(DeckReaderTest, ManyContinuationsJoinInOrder) {
  // A comment between the "+" lines stays a card of its own and the joining
  // goes on past it; the next card starts a join of its own.
  std::string deck = "title\nv1 1 0 pwl(0 0\n", joined = "v1 1 0 pwl(0 0";
  const int count = 3000;
  for (int i = 1; i <= count; ++i) {
    deck += "+ " + std::to_string(i) + "u 1\n";
    joined += "  " + std::to_string(i) + "u 1";
    if (i == 1000) deck += "* halfway\n";
  }
  Write("deck.nsx", deck + "+ )\nr1 1 0 1k\n+ tc=1\n");
  auto lines = Read("deck.nsx");
  const int r1Line = count + 5;
  EXPECT_TRUE(Same(
      lines, {{1, "title", ""}, {2, joined + "  )", ""}, {1003, "* halfway", ""}, {r1Line, "r1 1 0 1k  tc=1", ""}}))
      << Show(lines).substr(0, 400);
  auto children = Lines(Deck->Next->Children);
  ASSERT_EQ(children.size(), static_cast<std::size_t>(count + 2));
  EXPECT_EQ(children[1000].Number, 1002);
  EXPECT_EQ(children[1001].Number, 1004);  // the comment is not a child
  EXPECT_EQ(children.back().Text, "+ )");
  EXPECT_EQ(Lines(Deck->Next->Next->Next->Children).size(), 2u);
}

TEST_F(DeckReaderTest, IncludeOnSourcePath) {
  static std::string folder;
  folder = (Dir / "models").string();
  Write("models/m.lib", "m1 d g s b nmos\n");
  ControlHooks().GetVar = [](const char* name, int kind, void* value, std::size_t) {
    static TShellVariable element;
    static char text[512];
    if (std::string(name) != "sourcepath" || kind != VT_LIST) return false;
    std::snprintf(text, sizeof text, "\"%s\"", folder.c_str());
    element.Kind = VT_STRING;
    element.Value.String = text;
    *static_cast<TShellVariable**>(value) = &element;
    return true;
  };
  // A netlist without a folder: a bare name is looked for on the source path.
  Write("deck.nsx", "title\n.include m.lib\n");
  TTextFile file;
  ASSERT_TRUE(OpenTextForRead(file, (Dir / "deck.nsx").string()));
  EngineContext().NetlistName = "deck.nsx";
  ReadNetlistLines(file, Deck);
  ControlHooks().GetVar = nullptr;
  auto lines = Lines(Deck);
  ASSERT_EQ(lines.size(), 4u) << Show(lines) << Sink.ErrorFile;
  EXPECT_EQ(lines[2].Text, "m1 d g s b nmos");
}

TEST(NormalizeCardText, LowerCaseAndBadCharacters) {
  char text[] = "R1 A B 1K";
  bool replaced = true;
  NormalizeCardText(text, replaced);
  EXPECT_STREQ(text, "r1 a b 1k");
  EXPECT_FALSE(replaced);
  char bad[] = {'R', static_cast<char>(181), '\t', 'X', 0};
  NormalizeCardText(bad, replaced);
  EXPECT_STREQ(bad, "r_\tx");
  EXPECT_TRUE(replaced);
  NormalizeCardText(nullptr, replaced);
  EXPECT_FALSE(replaced);
}
