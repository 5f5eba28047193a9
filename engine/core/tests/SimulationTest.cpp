// The simulation object's own rules, driven directly: result files, the fatal
// report, messages and their filters, preferences, the heap, the run's times.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Circuit.h"
#include "DeckReader.h"
#include "EFatalError.h"
#include "EngineRandom.h"
#include "EngineReferences.h"
#include "EvaluateOnlyTree.h"
#include "Kestra_Preferences.h"
#include "RunClock.h"
#include "RunFloatingPoint.h"
#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "Simulator.h"
#include "TAbstractCircuit.h"
#include "Variable.h"
#include "WinClock.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"

namespace fs = std::filesystem;

namespace {

class SimulationFixture : public TSimulationRun {
protected:
  SimulationFixture() : TSimulationRun("pellar-sim") {}
};

// A build step that asks the heap for a negative size, as ported code may.
class TFatalSimulation : public TNsxSimulation {
protected:
  int BuildCircuit(TCard*) override {
    EXPECT_EQ(EngineRealloc(nullptr, -4), nullptr);
    return 0;
  }
};

TEST_F(SimulationFixture, FatalReportEndsTheRunAndKeepsTheErrorFile) {
  {
    TFatalSimulation sim;
    Run(sim, "title\nr1 1 0 1k\n");
    EXPECT_EQ(sim.GetStatus(), 12);
    EXPECT_EQ(sim.GetStatusText(), "Unable to complete simulation");
  }
  EXPECT_EQ(ReadFile(Result(".err")), "trealloc: Internal Error: can't allocate negative -4 bytes.\n");
  EXPECT_TRUE(fs::exists(Result(".sim")));
}

// Writes what the test asks during its build step.
class TWritingSimulation : public TNsxSimulation {
public:
  std::string ErrorText;
  bool Warn = false;
  int Kind = -1;

protected:
  int BuildCircuit(TCard*) override {
    if (!ErrorText.empty()) WriteErrorLine(ErrorText, false);
    if (Warn) WriteSimLine("* a warning", false, true);
    if (Kind >= 0) AddHostMessage(Kind, "message", 3);
    WriteErrorLine("", false);  // an empty line marks nothing
    return 0;
  }
};

TEST_F(SimulationFixture, OutcomesFollowWhatWasWritten) {
  struct TCase {
    const char* Error;
    bool Warn;
    int Kind;
    int Status;
    bool ErrorFileKept;
  } cases[] = {{"", false, -1, 14, false},  // an empty line is no error: the file goes
               {"Error: something", false, -1, 17, true},
               {"", true, -1, 15, false},
               {"", true, 1, 17, false},
               {"", false, 3, 14, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Error) + std::to_string(c.Kind));
    {
      TWritingSimulation sim;
      sim.ErrorText = c.Error;
      sim.Warn = c.Warn;
      sim.Kind = c.Kind;
      Run(sim, "title\n* a comment\n");
      EXPECT_EQ(sim.GetStatus(), c.Status);
      if (c.Kind >= 0) {
        EXPECT_EQ(sim.MessageCount(c.Kind), 1);
      }
    }
    EXPECT_EQ(fs::exists(Result(".err")), c.ErrorFileKept);
    if (*c.Error) {
      EXPECT_EQ(ReadFile(Result(".err")), std::string(c.Error) + "\n\n");
    }
  }
}

// The files of a run replace the previous run's only when it ends: until
// then (and after a crash) the old ones stand complete beside the new text.
TEST_F(SimulationFixture, ResultFilesReplaceThePreviousRunsWhenTheRunEnds) {
  struct TCase {
    const char* Error;
    bool ErrorFileKept;
  } cases[] = {{"", false}, {"Error: something", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Error);
    std::ofstream(Result(".sim")) << "old listing\n";
    std::ofstream(Result(".err")) << "old errors\n";
    {
      TWritingSimulation sim;
      sim.ErrorText = c.Error;
      Run(sim, "title\nr1 1 0 1k\n.op\n");
      EXPECT_EQ(sim.GetStatus(), *c.Error ? rsErrors : rsSuccess);
      EXPECT_EQ(ReadFile(Result(".sim")), "old listing\n");
      EXPECT_EQ(ReadFile(Result(".err")), "old errors\n");
      int pending = 0;
      for (const auto& entry : fs::directory_iterator(Dir))
        pending += entry.path().filename().string().rfind(".deck.", 0) == 0;
      EXPECT_EQ(pending, 2);  // the new listing and error file, not yet in place
    }
    EXPECT_EQ(fs::exists(Result(".err")), c.ErrorFileKept);
    const std::string listing = ReadFile(Result(".sim"));
    const std::string files =
        c.ErrorFileKept ? "Files of this run:\n  deck.sim\n  deck.err\n" : "Files of this run:\n  deck.sim\n";
    EXPECT_NE(listing.find("Circuit: title"), std::string::npos) << listing;
    EXPECT_EQ(listing.substr(listing.size() - std::min(listing.size(), files.size())), files);
    for (const auto& entry : fs::directory_iterator(Dir))
      EXPECT_NE(entry.path().filename().string().rfind(".deck.", 0), 0u) << entry.path();
  }
}

TEST_F(SimulationFixture, ControlCardsAndDeckMessages) {
  TNsxSimulation sim;
  Run(sim, "title\n.endc\n* c\n.control\n.control\nset x\n.endc\n");
  // Two kind-3 messages; the control block's "set x" runs without one.
  EXPECT_EQ(sim.MessageCount(3), 2);
  EXPECT_EQ(sim.MessageCount(1), 0);
  EXPECT_EQ(sim.GetStatus(), rsWarnings);
}

// Card passes that take every card, to see what the build makes around them.
class TAcceptingSimulation : public TNsxSimulation {
public:
  int Passes = 0;

protected:
  int ParseDeckCards(TCircuit*, TAbstractTask*, TCard*) override {
    ++Passes;
    return 0;
  }
};

TEST_F(SimulationFixture, BuildMakesTheCircuitTaskAndOptionsJob) {
  TAcceptingSimulation sim;
  ASSERT_NE(sim.GetSimulator(), nullptr);
  EXPECT_EQ(CurrentSimulator(), sim.GetSimulator());
  EXPECT_EQ(sim.GetSimulator()->GetDeviceTypeCount(), 101);
  Run(sim, "title\nr1 1 0 1k\n");
  EXPECT_EQ(sim.Passes, 1);
  ASSERT_NE(sim.GetCircuit(), nullptr);
  EXPECT_EQ(sim.GetCircuit()->GetModelListCount(), 101);
  ASSERT_NE(sim.GetTask(), nullptr);
  EXPECT_STREQ(sim.GetTask()->GetOptions()->GetName(), "options");
}

namespace {
class TFixedTree : public TEvaluateOnlyTree {
public:
  explicit TFixedTree(bool ok) : Ok(ok) {}
  int Evaluate(double& result) override {
    result = 2.0;
    return Ok ? 0 : 11;
  }
  int EvaluateComplex(TComplex& result) override {
    result = TComplex{2.0, 0.0};
    return Ok ? 0 : 11;
  }
  int EvalWithDerivatives(double& value, const double*, double*, double) override { return Evaluate(value); }
  int EvalWithDerivativesComplex(TComplex& value, const TComplex*, TComplex*, double) override {
    return EvaluateComplex(value);
  }
  std::unique_ptr<TAbstractParseTree> Clone() const override { return std::make_unique<TFixedTree>(Ok); }
  int GetLineNumber() const override { return 12; }
  bool Ok;
};
}  // namespace

TEST_F(SimulationFixture, CircuitVariablesReadSpecialNamesThenParameters) {
  TNsxSimulation sim;
  TCircuit circuit(&sim, sim.GetSimulator());
  TAbstractVariableList& list = *sim.GetVariables();
  list.Add(std::make_unique<TRealVariable>("a", 1.0));
  list.Add(std::make_unique<TStringVariable>("s", "text"));
  list.Add(std::make_unique<TParseTreeVariable>("b", std::make_unique<TFixedTree>(true)));
  list.Add(std::make_unique<TParseTreeVariable>("bad", std::make_unique<TFixedTree>(false)));
  bool found = false;
  EXPECT_DOUBLE_EQ(circuit.GetVariableValue("TEMP", found), 27.0);
  EXPECT_TRUE(found);
  circuit.SetVariable("temp", 0);
  EXPECT_DOUBLE_EQ(circuit.GetTemp(), 273.15);
  EXPECT_DOUBLE_EQ(circuit.GetVariableValue("A", found), 1.0);
  EXPECT_DOUBLE_EQ(circuit.GetVariableValue("b", found), 2.0);
  EXPECT_DOUBLE_EQ(circuit.GetVariableValue("nothing", found), 0.0);
  EXPECT_FALSE(found);
  circuit.SetVariable("nothing", 5);
  EXPECT_EQ(list.Count(), 4);
  // A variable of another kind is replaced in place by a real one.
  circuit.SetVariable("s", 3.5);
  ASSERT_EQ(list.Get(1)->GetKind(), vaReal);
  EXPECT_EQ(list.Get(1)->GetName(), "s");
  EXPECT_DOUBLE_EQ(list.Get(1)->GetReal(), 3.5);
  TComplex value;
  circuit.SetComplexVariable("a", TComplex{1, 2});
  circuit.GetComplexVariableValue("a", found, value);
  EXPECT_DOUBLE_EQ(value.Imag, 2.0);
  try {
    circuit.GetVariableValue("bad", found);
    FAIL() << "no fatal error";
  } catch (const EFatalError& e) {
    EXPECT_STREQ(e.what(), "Could not evaluate bad");
    EXPECT_EQ(e.LineNumber, 12);
  }
}

TEST_F(SimulationFixture, ResultNamesAndResultPath) {
  TNsxSimulation sim;
  sim.SetFileName("/a/b.c/deck.nsx");
  EXPECT_EQ(sim.ErrorFileName(), "/a/b.c/deck.err");
  EXPECT_EQ(sim.DataDocumentName(), "/a/b.c/deck.sdf");
  sim.SetResultPath("");
  EXPECT_EQ(sim.ListingName(), "/a/b.c/deck.sim");
  sim.SetResultPath("/out");
  EXPECT_EQ(sim.SweepFileName(), "/out/deck.swd");
  sim.SetResultPath("/out/");
  EXPECT_EQ(sim.ListingName(), "/out/deck.sim");
}

TEST_F(SimulationFixture, SweepFileHeadingOnFirstLineOnly) {
  {
    TNsxSimulation sim;
    Run(sim, "the title\n* c\n");
    sim.WriteSweepLine("one");
    sim.WriteSweepLine("two");
  }
  std::string swd = ReadFile(Result(".swd"));
  EXPECT_EQ(swd.rfind("the title\nDate: ", 0), 0u);
  EXPECT_NE(swd.find("\n\none\ntwo\n"), std::string::npos) << swd;
}

TEST(SplitFirstLine, TakesLinesOffTheText) {
  std::string text = "\r\n\t first\r\nsecond\n", line;
  ASSERT_TRUE(TSimulation::SplitFirstLine(text, line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(TSimulation::SplitFirstLine(text, line));
  EXPECT_EQ(line, "second");
  EXPECT_FALSE(TSimulation::SplitFirstLine(text, line));
}

TEST(RunTimes, StatusBarGivesTotalSeconds) {
  EXPECT_EQ(FormatRunSeconds(75.25), "75.250");
  EXPECT_EQ(FormatRunSeconds(0.0014), "0.001");
  EXPECT_EQ(FormatRunSeconds(3600.5), "3600.500");
}

TEST(RunClock, ElapsedTimeFromTheStopwatch) {
  UseVirtualClock(true, 1000);
  StartStopwatch();
  AdvanceVirtualClock(75250);
  uint32_t s = 0, ms = 0;
  ElapsedTime(s, ms);
  EXPECT_EQ(s, 75u);
  EXPECT_EQ(ms, 250u);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(), 75.25);
  UseVirtualClock(false);
}

TEST(RunClock, DateForm) {
  EXPECT_EQ(FormatDateString({1986, 8, 16, 10, 55, 15, 6}), "Sat Aug 16 10:55:15 1986");
  EXPECT_EQ(FormatDateString({2026, 1, 5, 7, 4, 9, 1}), "Mon Jan 5 7:04:09 2026");
}

TEST(EngineRandom, LinearCongruentialFromSeed) {
  SetRandomSeed(17);
  uint32_t state = 17;
  for (int i = 0; i < 3; ++i) {
    state = state * 214013u + 2531011u;
    EXPECT_EQ(NextRandom(), static_cast<int>((state >> 16) & 0x7FFF));
  }
}

TEST(EngineHeap, ZeroFillRaiseAndRelease) {
  ASSERT_TRUE(CreateEngineHeap());
  EXPECT_EQ(EngineAlloc(0), nullptr);
  auto* p = static_cast<unsigned char*>(EngineAlloc(16));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  p = static_cast<unsigned char*>(EngineRealloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(EngineRealloc(p, 0), nullptr);
  EngineAlloc(8);
  EngineAlloc(8);
  EXPECT_EQ(EngineHeapBlockCount(), 2u);
  try {
    EngineAlloc(static_cast<std::size_t>(-1) / 2);
    FAIL();
  } catch (const EFatalError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Could not allocate ", 0), 0u);
    EXPECT_EQ(e.LineNumber, -1);
  }
  DestroyEngineHeap();  // frees the two blocks still held
  EXPECT_FALSE(EngineHeapExists());
}

// A block grown from the C heap into a mapping of its own, grown again and
// shrunk keeps its contents at every size.
TEST(EngineHeap, ResizeAcrossTheLargeBlockSizeKeepsContents) {
  const std::size_t sizes[] = {1000, std::size_t(40) << 20, std::size_t(80) << 20, 1000};
  auto* p = static_cast<unsigned char*>(EngineAlloc(sizes[0]));
  for (std::size_t i = 0; i < sizes[0]; ++i) p[i] = static_cast<unsigned char>(i * 7);
  for (std::size_t size : sizes) {
    p = static_cast<unsigned char*>(EngineGrow(p, size));
    p[size - 1] = 0x5A;  // the whole new size is usable
    for (std::size_t i = 0; i + 1 < sizes[0]; ++i) ASSERT_EQ(p[i], static_cast<unsigned char>(i * 7)) << size;
  }
  EngineFree(p);
}

// A block asked for in a mapping of its own, however small, comes zeroed
// and stays mapped, keeping its contents, as it grows and shrinks; a block
// of the C heap is no mapping.
TEST(EngineHeap, MappedBlocksKeepTheirContentsAndMappingAsTheyResize) {
  auto* p = static_cast<unsigned char*>(EngineAllocMapped(1000));
  ASSERT_TRUE(EngineIsMapped(p));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
  for (int i = 0; i < 1000; ++i) p[i] = static_cast<unsigned char>(i * 3);
  for (std::size_t size : {std::size_t(5) << 20, std::size_t(40) << 20, std::size_t(3000)}) {
    p = static_cast<unsigned char*>(EngineGrow(p, size));
    ASSERT_TRUE(EngineIsMapped(p));
    p[size - 1] = 0x5A;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], static_cast<unsigned char>(i * 3)) << size;
  }
  EngineFree(p);
  // a mapping freed and asked for again comes back cleared, or not when told not to be
  for (bool zeroed : {false, true}) {
    auto* q = static_cast<unsigned char*>(EngineAllocMapped(3 << 20, zeroed));
    if (zeroed) {
      for (std::size_t i = 0; i < (3u << 20); i += 4093) ASSERT_EQ(q[i], 0) << i;
    }
    std::memset(q, 0x77, 3 << 20);
    ASSERT_TRUE(EngineIsMapped(q));
    EngineFree(q);
  }
  void* small = EngineAlloc(1000);
  EXPECT_FALSE(EngineIsMapped(small));
  EngineFree(small);
  EXPECT_FALSE(EngineIsMapped(nullptr));
}

// Of the kept mappings alike, a request gets the one whose last block was
// its size (its pages are touched already), not the first kept: nearest
// above it, else the largest below.
TEST(EngineHeap, AKeptMappingGoesToTheRequestItsLastBlockFits) {
  // Blocks from a large page on, each in a mapping of two (smaller ones come
  // from the C heap).
  constexpr std::size_t page = EngineLargePage;
  constexpr std::size_t small = page + (100 << 10), middle = page + (700 << 10), large = page + (1500 << 10);
  void* kept[3];
  const std::size_t sizes[3] = {small, large, middle};
  for (int k = 0; k < 3; ++k) kept[k] = EngineAllocMapped(sizes[k], false);
  for (void* p : kept) EngineFree(p);
  const struct {
    std::size_t Size;
    int Expected;
  } requests[] = {{large, 1}, {page + (600 << 10), 2}, {page + (200 << 10), 0}};
  void* taken[3];
  for (int k = 0; k < 3; ++k) {
    taken[k] = EngineAllocMapped(requests[k].Size, false);
    EXPECT_EQ(taken[k], kept[requests[k].Expected]) << requests[k].Size;
  }
  for (void* p : taken) EngineFree(p);
}

// A mapping shrunk keeps the pages it cut off, touched already, for the
// next request, and takes them back when it is freed, so that a request of
// its old size finds them in one piece; a request larger than every kept
// mapping grows the one that held the most. Either way the block comes with
// what those pages held (cleared only when asked), not fresh from the system.
TEST(EngineHeap, TheTouchedPagesOfAShrunkMappingServeTheNextRequests) {
  constexpr std::size_t mb = std::size_t(1) << 20;
  auto* p = static_cast<unsigned char*>(EngineAllocMapped(20 * mb, false));
  std::memset(p, 0xA5, 20 * mb);
  p = static_cast<unsigned char*>(EngineGrow(p, mb));
  for (std::size_t i = 0; i < mb; i += 4093) ASSERT_EQ(p[i], 0xA5) << i;
  // the shrunk block freed takes its pages back: its old size finds them all
  EngineFree(p);
  auto* r = static_cast<unsigned char*>(EngineAllocMapped(19 * mb, false));
  EXPECT_EQ(r, p);
  EXPECT_EQ(r[19 * mb - 1], 0xA5);
  // the cut-off pages, asked for at their size
  r = static_cast<unsigned char*>(EngineGrow(r, mb));
  auto* q = static_cast<unsigned char*>(EngineAllocMapped(17 * mb, false));
  EXPECT_EQ(q, r + 2 * mb);
  EXPECT_EQ(q[16 * mb], 0xA5);
  std::memset(q, 0x3C, 17 * mb);
  EngineFree(q);
  EngineFree(r);
  // grown beyond the largest kept: what it held first, then fresh zeroed pages
  auto* g = static_cast<unsigned char*>(EngineAllocMapped(28 * mb, false));
  EXPECT_EQ(g[0], 0x3C);
  EXPECT_EQ(g[17 * mb - 64], 0x3C);
  EXPECT_EQ(g[28 * mb - 1], 0);
  std::memset(g, 0x22, 28 * mb);
  EngineFree(g);
  // and cleared whole when asked, at its size and grown beyond it (the
  // smaller kept one grown to a request), still a mapping that grows and frees as one
  auto* z = static_cast<unsigned char*>(EngineAllocMapped(28 * mb, true));
  auto* a = static_cast<unsigned char*>(EngineAllocMapped(4 * mb, false));
  std::memset(a, 0x44, 4 * mb);
  EngineFree(a);
  auto* b = static_cast<unsigned char*>(EngineAllocMapped(24 * mb, true));
  for (unsigned char* c : {z, b}) {
    const std::size_t size = c == z ? 28 * mb : 24 * mb;
    for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(c[i], 0) << i;
    EXPECT_EQ(c[size - 1], 0);
    ASSERT_TRUE(EngineIsMapped(c));
    std::memset(c, 0x22, size);
    c = static_cast<unsigned char*>(EngineGrow(c, size + 2 * mb));
    EXPECT_EQ(c[size - 1], 0x22);
    EngineFree(c);
  }
}

TEST(EngineHeap, FailureHookFailsTheNthRequestOnly) {
  FailEngineAllocation(2);
  auto* p = static_cast<double*>(EngineAlloc(sizeof(double)));
  *p = 1.5;
  // The second request fails and leaves the block as it was; the third is served.
  EXPECT_THROW(EngineGrow(p, 4 * sizeof(double)), EFatalError);
  EXPECT_EQ(*p, 1.5);
  p = static_cast<double*>(EngineGrow(p, 4 * sizeof(double)));
  EXPECT_EQ(p[0], 1.5);
  EngineFree(p);
  ResetEngineRunFlags();  // the failed reallocation's report set the stop flag
}

TEST_F(SimulationFixture, PreferencesFromTheSettingsFile) {
  TKestraPreferences defaults;
  defaults.LoadFrom((Dir / "missing.ini").string());
  EXPECT_EQ(defaults.ModelPath, "Sim\\");
  EXPECT_EQ(defaults.SimcodeCompilePath, "Sim\\");
  EXPECT_TRUE(defaults.ShowHints);
  EXPECT_TRUE(defaults.ShowWarnings);
  EXPECT_FALSE(defaults.SimcodeCreateCompiledOutput);

  fs::path ini = Dir / "Kestra.ini";
  std::ofstream(ini) << "[Tessaly]\nModelPath=\nShowHints=0\nShowWarnings=0\nSimcodeCreateCompiledOutput=1\n";
  TKestraPreferences prefs;
  prefs.LoadFrom(ini.string());
  EXPECT_EQ(prefs.ModelPath, "Sim\\");
  EXPECT_FALSE(prefs.ShowHints);
  EXPECT_TRUE(prefs.SimcodeCreateCompiledOutput);
  EXPECT_EQ(GetKestraIniPath().substr(GetKestraIniPath().size() - 11), "/Kestra.ini");
}

TEST_F(SimulationFixture, MessageFilterDropsWithoutCounting) {
  fs::path ini = GetKestraIniPath();
  fs::create_directories(ini.parent_path());
  std::ofstream(ini) << "[Tessaly]\nShowHints=0\nShowWarnings=0\n";
  TNsxSimulation sim;
  for (int kind = 0; kind < MessageKindCount; ++kind) sim.AddHostMessage(kind, "m", -1);
  EXPECT_EQ(sim.MessageCount(3), 0);
  EXPECT_EQ(sim.MessageCount(4), 0);
  EXPECT_EQ(sim.MessageCount(5), 0);
  EXPECT_EQ(sim.MessageCount(1), 1);
  EXPECT_EQ(sim.MessageCount(6), 1);
}

TEST(RunFloatingPoint, MasksInsideAndRestoresAfter) {
  const uint16_t x87 = TRunFloatingPoint::GetX87ControlWord();
  const uint32_t mxcsr = TRunFloatingPoint::GetMxcsr();
  fesetround(FE_DOWNWARD);
  {
    TRunFloatingPoint guard;
    EXPECT_EQ(TRunFloatingPoint::GetX87ControlWord(), 0x127F);
    EXPECT_EQ(TRunFloatingPoint::GetMxcsr() & 0xFF80u, 0x1F80u);
    EXPECT_EQ(fegetround(), FE_TONEAREST);
  }
  EXPECT_EQ(fegetround(), FE_DOWNWARD);
  fesetround(FE_TONEAREST);
  EXPECT_EQ(TRunFloatingPoint::GetX87ControlWord(), x87);
  EXPECT_EQ(TRunFloatingPoint::GetMxcsr(), mxcsr);
}

}  // namespace

namespace {
TEST(RegressionDump, NumberForm) {
  EXPECT_EQ(TSimulation::FormatDumpNumber(1.5), "1.5000000E+00");
  EXPECT_EQ(TSimulation::FormatDumpNumber(-2.5e-12), "-2.5000000E-12");
  EXPECT_EQ(TSimulation::FormatDumpNumber(0), "0.0000000E+00");
  EXPECT_EQ(TSimulation::FormatDumpNumber(1e100), "1.0000000E+100");
}
}  // namespace

namespace {
TEST_F(SimulationFixture, FatalErrorInTheRunBecomesOneErrorMessage) {
  class TRaising : public TNsxSimulation {
  protected:
    int BuildCircuit(TCard*) override { return 0; }
    void RunControlCommands() override { throw EFatalError::CreateFmt(12, "Could not evaluate %s", "x"); }
  } sim;
  Run(sim, "title\n* c\n");
  EXPECT_EQ(sim.GetStatus(), 12);
  EXPECT_EQ(sim.MessageCount(1), 1);
}
}  // namespace

namespace {
TEST_F(SimulationFixture, PostRunCardsWithoutResults) {
  TNsxSimulation sim;
  Run(sim, "title\n* c\n.print tran v(1)\n.width out=80\n.width in=3\n.save v(1)\n.probe\n.four 1k v(1)\n");
  // No plot exists: ".PRINT no tran analysis found." and the Fourier note;
  // ".width in=3" sets nothing and says nothing.
  EXPECT_EQ(sim.MessageCount(1), 2);
  EXPECT_EQ(sim.GetStatus(), 17);
}
}  // namespace
