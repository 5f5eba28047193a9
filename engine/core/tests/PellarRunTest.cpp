// Whole runs of the engine library, loaded the way the host loads it: the
// viewer, the workspace manager and the front end first, then Pellar.so.
#include <dlfcn.h>
#include <fenv.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "RunFolderFixture.h"
#include "RunStatus.h"
#include "WinMessageBox.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {

// Holds one panel line as owned copies of the listener's C strings, so the tests can read them
// after the callback has returned.
struct TPellarPanelLine {
  std::string Kind, Text, Source, Document, Process, Parameters;
  int Image;
};

// PellarRun's SetUp and TearDown leave these records and counters alone. Exact counts such as
// boxes.size() == 1 therefore rely on each test starting in a fresh process, and a test with
// several runs clears panel itself.
std::vector<std::string> states;
int pushes = 0, pops = 0;
std::vector<TPellarPanelLine> panel;
std::vector<std::string> boxes;
// What a test does when the run shows "Simulate: ..." on the status bar.
std::function<void()> onSimulate;

// Event 3 counts a push, event 5 a pop and event 4 records a status text; other events are
// dropped. A null text is stored as an empty string, so states.back() stays valid.
void KestraListener(int event, const char* text) {
  if (event == 3) ++pushes;
  if (event == 5) ++pops;
  if (event != 4) return;
  states.emplace_back(text ? text : "");
  if (states.back().rfind("Simulate: ", 0) == 0 && onSimulate) {
    // The hook is moved out and the global cleared before the call, so it fires once. A hook may
    // call Start again or throw without being entered a second time.
    auto hook = std::move(onSimulate);
    onSimulate = nullptr;
    hook();
  }
}

// Each pointer must be non-null, because a std::string is built straight from it.
void PanelListener(const char* kind, const char* text, const char* source, const char* document, const char* process,
                   const char* parameters, int image) {
  panel.push_back({kind, text, source, document, process, parameters, image});
}

using TStart = int32_t (*)(const char*);
using TStop = int32_t (*)();

// Reads the x87 control word directly, since the precision bits it holds are not reachable through
// the standard fenv calls.
uint16_t X87() {
  uint16_t w;
  __asm__ __volatile__("fnstcw %0" : "=m"(w));
  return w;
}
void SetX87(uint16_t w) { __asm__ __volatile__("fldcw %0" : : "m"(w)); }

// Bits to be combined with |. If both Kestra bits are given, lKestra wins in Load.
enum TLoad : unsigned { lViewer = 1, lWorkspace = 2, lKestra = 4, lKestraWithoutPop = 8 };

class PellarRun : public TRunFolderTest {
protected:
  PellarRun() : TRunFolderTest("pellar-run") {}
  void SetUp() override {
    // Leaves SetUp if the base part failed, because the lines below build on Dir.
    ASSERT_NO_FATAL_FAILURE(TRunFolderTest::SetUp());
    // Must come before Load, so that the libraries already find the test's own configuration
    // folder when they start.
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    fs::create_directories(Dir / "deck");
    Netlist = Dir / "deck" / "rc.nsx";
    // Answers each message box at once with the default for its buttons, so no run waits for a
    // user, and records it as "caption: text".
    SetMessageBoxProvider([](const TMessageBoxRequest& r) {
      boxes.push_back(r.caption + ": " + r.text);
      return DefaultMessageBoxAnswer(r.buttons);
    });
  }
  void TearDown() override {
    SetMessageBoxProvider(nullptr);
    TRunFolderTest::TearDown();
  }

  // RTLD_GLOBAL offers the library's symbols to whatever is loaded later, which is why the peers
  // go before the engine. The handle is not closed here, so a test that needs a peer to be absent
  // also needs a process that has not loaded it. The check is an EXPECT because a fatal assertion
  // cannot be used in a function that returns a value.
  void* Open(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    EXPECT_NE(h, nullptr) << dlerror();
    return h;
  }

  // Loads the peers named, then the engine.
  void Load(unsigned what) {
    if (what & lViewer) {
      void* viewer = Open(std::string(SUITE_BIN) + "/Plotwell.so");
      OpenDocument = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
    }
    if (what & lWorkspace) {
      void* ws = Open(std::string(ENGINE_TEST_LIBS) + "/full/Quaystone.so");
      reinterpret_cast<void (*)(decltype(&PanelListener))>(dlsym(ws, "TestWorkspace_SetListener"))(&PanelListener);
    }
    if (what & (lKestra | lKestraWithoutPop)) {
      // Both folders hold a library of the same file name; the folder decides whether the pop
      // export is there.
      void* k = Open(std::string(ENGINE_TEST_LIBS) + (what & lKestra ? "/full" : "/withoutpop") + "/Kestra.so");
      reinterpret_cast<void (*)(void (*)(int, const char*))>(dlsym(k, "TestKestra_SetListener"))(&KestraListener);
    }
    void* pellar = Open(std::string(SUITE_BIN) + "/Pellar.so");
    Start = reinterpret_cast<TStart>(dlsym(pellar, "Pellar_Start"));
    Stop = reinterpret_cast<TStop>(dlsym(pellar, "Pellar_Stop"));
    ASSERT_TRUE(Start && Stop);
  }

  // The temporary stream closes at the end of the statement, so the deck is complete on disk
  // before Start reads it. Binary mode keeps the bytes as given.
  void WriteDeck(const std::string& text) { std::ofstream(Netlist, std::ios::binary) << text; }
  // Works on a copy of the path: with Netlist at deck/rc.nsx, ".sim" gives deck/rc.sim.
  fs::path Result(const char* ext) const { return fs::path(Netlist).replace_extension(ext); }
  // Extra keys must bring their own separator: "|RegressionTest=true" gives
  // "NetlistFilename=<path>|RegressionTest=true".
  std::string Block(const std::string& extra = "") const { return "NetlistFilename=" + Netlist.string() + extra; }
  // Opens the viewer window of the run's data document, as the front end does.
  void OpenDataDocument() { ASSERT_NE(OpenDocument(Result(".sdf").c_str()), 0); }

  fs::path Netlist;
  TStart Start = nullptr;
  TStop Stop = nullptr;
  // Stays null unless Load was given lViewer, so OpenDataDocument needs that bit.
  int32_t (*OpenDocument)(const char*) = nullptr;
};

// Nothing to run: a run of it ends with the warnings that say so.
const char* const EmptyDeck = "* rc test\n* nothing to simulate\n";

TEST_F(PellarRun, StartUpFailuresComeFromTheirConditions) {
  Load(lKestra);  // no viewer
  WriteDeck(EmptyDeck);
  EXPECT_EQ(Start("ResultPath=/nowhere"), 8);  // no netlist key: no simulation at all
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(Start(Block().c_str()), 16);
  EXPECT_EQ(states.back(), "Unable to initialize function pointers");
  EXPECT_FALSE(fs::exists(Result(".sim")));
  EXPECT_EQ(pushes, pops);
}

TEST_F(PellarRun, NoNetlistCreatesNoFile) {
  Load(lViewer | lKestra);
  EXPECT_EQ(Start(""), 8);
  EXPECT_EQ(Start(nullptr), 8);
  EXPECT_EQ(Start("NetlistFilename="), 16);  // the empty name's document has no window
  EXPECT_TRUE(fs::is_empty(Dir / "deck"));
}

// With the front end missing throughout, the code changes from 16 to 1 only once the document's
// window is open, which shows the order of the two checks.
TEST_F(PellarRun, ViewerIsCheckedBeforeTheFrontEnd) {
  Load(lViewer);  // no front end
  WriteDeck(EmptyDeck);
  EXPECT_EQ(Start(Block().c_str()), 16);  // no window yet
  OpenDataDocument();
  EXPECT_EQ(Start(Block().c_str()), 1);
  EXPECT_FALSE(fs::exists(Result(".sim")));
}

TEST_F(PellarRun, FrontEndMissingOneExportGivesOne) {
  Load(lViewer | lKestraWithoutPop);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  EXPECT_EQ(Start(Block().c_str()), 1);
  EXPECT_EQ(states.back(), "Unable to initialize function pointers");
  EXPECT_GE(pushes, 1);  // the five bound exports work
}

// Each obstacle is removed before the next is set up, so the run gets one step further each time:
// netlist missing, netlist unreadable, listing blocked, error file blocked. A folder under the
// file's name makes the open fail whatever the user's rights are.
TEST_F(PellarRun, FileFailuresGiveTheirCodes) {
  Load(lViewer | lKestra);
  OpenDataDocument();
  EXPECT_EQ(Start(Block().c_str()), 8);  // the netlist does not exist
  EXPECT_EQ(states.back(), "Unable to locate: " + Netlist.string());
  fs::create_directory(Netlist);  // there, but no text file to read
  EXPECT_EQ(Start(Block().c_str()), 9);
  EXPECT_EQ(states.back(), "Unable to open: " + Netlist.string());
  fs::remove(Netlist);
  WriteDeck(EmptyDeck);
  fs::create_directory(Result(".sim"));  // a folder where the listing should go
  EXPECT_EQ(Start(Block().c_str()), 10);
  fs::remove(Result(".sim"));
  fs::create_directory(Result(".err"));
  EXPECT_EQ(Start(Block().c_str()), 11);
  EXPECT_EQ(states.back(), "Unable to open: " + Result(".err").string());
}

// A deck with nothing to run ends with warnings that say so, not with a
// success that has no result.
TEST_F(PellarRun, DeckWithNothingToRunWarns) {
  Load(lViewer | lWorkspace | lKestra);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  EXPECT_EQ(Start(Block().c_str()), rsWarnings);
  std::string listing = ReadFile(Result(".sim"));
  EXPECT_EQ(listing.rfind("Circuit: * rc test\nDate:    ", 0), 0u) << listing;
  EXPECT_NE(listing.find("\n\n\nTotal elapsed time: "), std::string::npos) << listing;
  EXPECT_FALSE(fs::exists(Result(".err")));  // nothing was written to it
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "Simulate: " + Netlist.string());
  EXPECT_EQ(states.back(), "There were simulation warnings");
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(panel[0].Kind, "[Warning]");
  EXPECT_EQ(panel[0].Text, "No analysis cards: nothing to simulate");
  EXPECT_EQ(panel[1].Kind, "[Warning]");
  EXPECT_EQ(panel[1].Text, "No devices in the circuit");
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(pops, 1);
}

TEST_F(PellarRun, MessagesReachThePanelOneLineEach) {
  Load(lViewer | lWorkspace | lKestra);
  // A title only; then a card with a bad character whose error text is shown.
  WriteDeck("only a title\n");
  OpenDataDocument();
  EXPECT_EQ(Start(Block().c_str()), 12);
  EXPECT_EQ(states.back(), "Unable to complete simulation");
  ASSERT_EQ(panel.size(), 1u);
  const TPellarPanelLine& w = panel[0];
  EXPECT_EQ(w.Kind, "[Warning]");
  EXPECT_EQ(w.Text, "No netlist lines in " + Netlist.string());
  EXPECT_EQ(w.Source, "Pellar");
  EXPECT_EQ(w.Process, "Scrivel:ShowSimulatorErrors");
  EXPECT_EQ(w.Image, 73);
  EXPECT_NE(w.Parameters.find("NetListFilename=" + Netlist.string()), std::string::npos);
  EXPECT_NE(w.Parameters.find("ErrorString=No netlist lines in "), std::string::npos);
  // The message concerns the whole file, so it carries no line number, unlike the card error
  // below.
  EXPECT_EQ(w.Parameters.find("LineNumber"), std::string::npos);

  panel.clear();
  // With something to run, so that the panel holds the card's errors only.
  WriteDeck("title\nr1 1 0 1k\nt1 1 0 2 0 z0=50 td=1n \x01\nm1 2 1 0 0 mm\n.model mm nosuch\n.op\n");
  EXPECT_EQ(Start(Block().c_str()), 17);  // the card's errors are reported
  bool sawCardError = false, sawModel = false;
  for (const TPellarPanelLine& l : panel) {
    sawModel = sawModel || l.Text.find("Unknown model type nosuch - ignored") != std::string::npos;
    EXPECT_EQ(l.Kind, "[Error]");
    EXPECT_EQ(l.Image, 74);
    if (l.Text == "Error on line 3: t1 1 0 2 0 z0=50 td=1n _") {
      sawCardError = true;
      EXPECT_NE(l.Parameters.find("LineNumber=3"), std::string::npos) << l.Parameters;
    }
  }
  EXPECT_TRUE(sawCardError);
  EXPECT_TRUE(sawModel);
}

TEST_F(PellarRun, StopDuringTheRunInterruptsAndDeletesTheFiles) {
  Load(lViewer | lKestra);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  // A file left from before the run, to show that an interrupted run deletes this one as well as
  // its own output.
  std::ofstream(Result(".wmc")) << "stale";
  int32_t stopAnswer = -1;
  // Stop is called from within the status callback, while Start is still on the stack. It answers
  // 1 during a run and 0 when idle; the initial -1 would show that the hook did not run.
  onSimulate = [&] { stopAnswer = Stop(); };
  EXPECT_EQ(Start(Block().c_str()), 13);
  EXPECT_EQ(stopAnswer, 1);
  EXPECT_FALSE(fs::exists(Result(".sim")));
  EXPECT_FALSE(fs::exists(Result(".err")));
  EXPECT_FALSE(fs::exists(Result(".wmc")));
  // Searched for in the whole list because the message about the deleted files follows it.
  EXPECT_NE(std::find(states.begin(), states.end(), "Simulation interrupted"), states.end());
  EXPECT_EQ(states.back(), "Simulation data files deleted");
  // Idle again: a stop has no effect on the next run.
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(Start(Block().c_str()), rsWarnings);
}

TEST_F(PellarRun, SecondStartInsideARunIsRefused) {
  Load(lViewer | lKestra);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  int32_t inner = 0;
  uint16_t innerX87 = 0;
  onSimulate = [&] {
    inner = Start(Block().c_str());
    innerX87 = X87();
  };
  EXPECT_EQ(Start(Block().c_str()), rsWarnings);
  EXPECT_EQ(inner, 7);
  EXPECT_EQ(innerX87, 0x127F);  // the refusal left the run's control word alone
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error: Already running: " + Netlist.string());
  // The refused inner start must not remove or replace the files of the outer run.
  EXPECT_TRUE(fs::exists(Result(".sim")));
}

TEST_F(PellarRun, CallersFloatingPointStateComesBackOnEveryPath) {
  Load(lViewer | lKestra);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  struct TPath {
    const char* Name;
    std::string Block;
    bool Throw;
    int32_t Status;
  } paths[] = {{"no netlist", "", false, 8},
               {"whole run", Block(), false, rsWarnings},
               {"exception inside the run", Block(), true, 12}};
  for (const TPath& p : paths) {
    SCOPED_TRACE(p.Name);
    // Rounding, traps and precision are all moved away from their usual values, so a run that
    // merely reset them to defaults would fail the comparisons below.
    fesetround(FE_UPWARD);
    feenableexcept(FE_DIVBYZERO);
    SetX87(static_cast<uint16_t>((X87() & ~0x0300) | 0x0300));  // extended precision
    const uint16_t x87 = X87();
    // The whole register is compared, including its sticky exception flags, so flags raised during
    // the run must not reach the caller either.
    const uint32_t mxcsr = _mm_getcsr();
    int insideExcepts = -1;
    uint16_t insideX87 = 0;
    onSimulate = [&] {
      insideExcepts = fegetexcept();
      insideX87 = X87();
      // The exception travels through KestraListener into the engine, which must turn it into
      // status 12 and still restore the caller's state.
      if (p.Throw) throw std::runtime_error("raised by the front end");
    };
    EXPECT_EQ(Start(p.Block.c_str()), p.Status);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO);
    EXPECT_EQ(X87(), x87);
    EXPECT_EQ(_mm_getcsr(), mxcsr);
    // The path without a netlist shows no "Simulate: " text, so its hook does not run and the
    // inside values keep their initial settings.
    if (p.Status != 8) {
      EXPECT_EQ(insideExcepts, 0);
      // The precision bits are 0x127F & 0x0300 = 0x0200, double precision, while the caller had
      // set 0x0300.
      EXPECT_EQ(insideX87, 0x127F);
    }
    // An unused hook would still refer to this round's local variables, so it is dropped before
    // they go out of scope.
    onSimulate = nullptr;
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
  }
  // Depends on the throwing path being last in the table.
  EXPECT_EQ(states.back(), "Unable to complete simulation");
}

TEST_F(PellarRun, KeysChooseTheRoute) {
  Load(lViewer | lKestra);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  // The schematic route cannot parse; the netlist key wins when both are given.
  EXPECT_EQ(Start(("SchematicFilename=" + Netlist.string()).c_str()), 12);
  EXPECT_EQ(states.back(), "Unable to complete simulation");
  // The schematic key stands first here, so the netlist key wins by its name and not by its
  // position.
  EXPECT_EQ(Start(("SchematicFilename=" + Netlist.string() + "|" + Block()).c_str()), rsWarnings);
}

TEST_F(PellarRun, ResultPathMovesTheResultFiles) {
  Load(lViewer | lKestra);
  WriteDeck(EmptyDeck);
  fs::create_directory(Dir / "out");
  // The data document moves with the other results, so its window is opened under the new folder
  // instead of through OpenDataDocument.
  ASSERT_NE(OpenDocument((Dir / "out" / "rc.sdf").c_str()), 0);
  EXPECT_EQ(Start(Block("|ResultPath=" + (Dir / "out").string()).c_str()), rsWarnings);
  EXPECT_TRUE(fs::exists(Dir / "out" / "rc.sim"));
  EXPECT_FALSE(fs::exists(Result(".sim")));
}

TEST_F(PellarRun, RegressionDumpIsMovedIntoPlace) {
  Load(lViewer | lWorkspace | lKestra);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  // Neither value turns the dump on; "TRUE" here and "true" in the next test do.
  for (const char* value : {"yes", "1"}) {
    EXPECT_EQ(Start(Block(std::string("|RegressionTest=") + value).c_str()), rsWarnings);
    EXPECT_FALSE(fs::exists(Result(".txt"))) << value;
  }
  EXPECT_EQ(Start(Block("|RegressionTest=TRUE").c_str()), rsWarnings);
  std::string dump = ReadFile(Result(".txt"));
  std::string sdf = Result(".sdf").string();
  // The dump gives the path in capitals. The cast matters because toupper is undefined for
  // negative char values.
  for (char& c : sdf) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(dump, "Dump For: " + sdf + "\nPlotwellAPI_DataComplete\n");
  const std::string listing = ReadFile(Result(".sim"));
  const std::string files = "Files of this run:\n  rc.sim\n  rc.txt\n";
  // Compares the end of the listing. The min keeps the start in range: a listing of 10 characters
  // starts at 10 - 10 = 0 instead of wrapping below zero.
  EXPECT_EQ(listing.substr(listing.size() - std::min(listing.size(), files.size())), files) << listing;
}

TEST_F(PellarRun, LockedDumpTargetIsKeptAndReported) {
  Load(lViewer | lWorkspace | lKestra);
  WriteDeck(EmptyDeck);
  OpenDataDocument();
  std::ofstream(Result(".txt")) << "old dump";
  // The same machine and user, another process.
  std::ofstream(Dir / "deck" / "~$rc.txt_loc", std::ios::binary)
      << "ComputerName=" << GetComputerNameStr() << "\r\nUserName=" << GetUserNameStr()
      << "\r\nProcessID=" << getpid() + 1 << "\r\n";
  // A locked target leaves the status as it was; only the panel tells of it, after the deck's own
  // warnings.
  EXPECT_EQ(Start(Block("|RegressionTest=true").c_str()), rsWarnings);
  EXPECT_EQ(ReadFile(Result(".txt")), "old dump");
  ASSERT_FALSE(panel.empty());
  EXPECT_EQ(panel.back().Kind, "[Locked File]");
  EXPECT_EQ(panel.back().Source, "Halvard");
  EXPECT_EQ(panel.back().Parameters, "FileName=" + Result(".txt").string());
}

}  // namespace

TEST_F(PellarRun, SubcircuitsExpandBeforeTheCardsAreRead) {
  Load(lViewer | lWorkspace | lKestra);
  OpenDataDocument();
  WriteDeck("subcircuits\n.subckt div in out\nr1 in mid 1k\nr2 mid out 1k\n.ends\nx1 a 0 div\nx2 a b div\n.op\n");
  EXPECT_EQ(Start(Block().c_str()), 14);
  EXPECT_TRUE(panel.empty());

  // A failed expansion leaves the title only; its message names the line.
  const struct {
    const char* Deck;
    const char* Message;
    int Line;
  } cases[] = {
      {"loop\n.subckt loop a b\nx1 a b loop\n.ends\nx1 1 2 loop\n", "Infinite subckt recursion", 3},
      {"few\n.subckt div in out\nr1 in out 1k\n.ends\nx1 a div\n",
       "Too few parameters for subcircuit type \"div\" (instance: x1)", 2},
  };
  for (const auto& c : cases) {
    panel.clear();
    WriteDeck(c.Deck);
    EXPECT_EQ(Start(Block().c_str()), 17) << c.Message;
    // Exactly one line: the title-only deck that remains must not add warnings about having
    // nothing to simulate.
    ASSERT_EQ(panel.size(), 1u) << c.Message;
    EXPECT_EQ(panel[0].Kind, "[Error]");
    EXPECT_EQ(panel[0].Text, c.Message);
    EXPECT_NE(panel[0].Parameters.find("LineNumber=" + std::to_string(c.Line)), std::string::npos)
        << panel[0].Parameters;
  }
}
