// The output layer and the run control, driven through a whole simulation
// with the viewer stand-in loaded as the host loads it: a job of the test
// begins a plot, appends points from the circuit's solution vectors and ends
// it; the viewer writes its CSV beside the data document.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "Circuit.h"
#include "EngineReferences.h"
#include "Job.h"
#include "Outitf.h"
#include "Plots.h"
#include "RunStatus.h"
#include "SaveRequests.h"
#include "SimInterface.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TFrontEndOps.h"
#include "TValue.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/Wordlist.h"

namespace fs = std::filesystem;

namespace {

// What the job saw of its run.
struct TJobReport {
  int BeginResult = -1;
  std::vector<std::string> ItemNames;
  std::vector<int32_t> VectorLengths;  // when plots are built
  bool StopBeforeSecondPoint = false;
  int Runs = 0;
  int32_t RunResult = 0;  // what Run answers after its points
};

// A transient-like job: three points, the solution written into rhsOld
// (what the output layer must send) and something else into rhs.
class TFakeJob : public TJob {
public:
  explicit TFakeJob(TJobReport& report) : Report(report) {
    TypeIndex = jtTransient;
    Keyword = "tran";
    Description = "Transient Analysis";
  }
  int32_t Run(TAbstractCircuit* circuit, bool) override {
    ++Report.Runs;
    // The dispatch made the job's chart.
    auto* sim = static_cast<TSimulation*>(circuit->GetSimulation());
    int32_t count = 0;
    std::vector<const char*> names;
    EXPECT_EQ(GetNodeNames(circuit, count, names), 0);
    TRunDesc* run = nullptr;
    Report.BeginResult = FrontEnd()->BeginPlot(circuit, this, "Transient Analysis", "time", OutputReal, count,
                                               names.data(), OutputReal, run);
    if (Report.BeginResult) return Report.BeginResult;
    for (const TRunDataItem& item : run->Items) Report.ItemNames.push_back(item.Name);
    for (int k = 0; k < 3; ++k) {
      if (k == 1 && Report.StopBeforeSecondPoint) sim->SetViewerActive(false);
      for (int32_t e = 1; e <= count; ++e) {
        circuit->GetRhsOld()[e] = 10.0 * e + k;
        circuit->GetRhs()[e] = -1.0;
      }
      OutputRealPoint(circuit, run, k * 1e-3);
    }
    if (run->Plot)
      for (TDataVector* v = run->Plot->FirstVector; v; v = v->Next) Report.VectorLengths.push_back(v->Length);
    FrontEnd()->EndPlot(run);
    return Report.RunResult;
  }

private:
  TJobReport& Report;
};

class TFakeJobSimulation : public TNsxSimulation {
public:
  TJobReport Report;
  std::vector<std::pair<int, std::string>> Messages;
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override {
    Messages.emplace_back(kind, text);
    TNsxSimulation::AddHostMessage(kind, text, lineNumber);
  }
  // Requests as the control language's save command gives them.
  std::vector<std::string> ExtraSaves;

protected:
  int ParseDeckCards(TCircuit* circuit, TAbstractTask* task, TCard* deck) override {
    int code = TNsxSimulation::ParseDeckCards(circuit, task, deck);
    for (const std::string& save : ExtraSaves) {
      wordlist* word = NewWordFrom(save.c_str());
      AddSaves(word);
      FreeWordList(word);
    }
    task->GetJobs()->Add(std::make_unique<TFakeJob>(Report));
    return code;
  }
};

class OutputLayer : public TSimulationRun {
protected:
  OutputLayer() : TSimulationRun("pellar-out") {}
  static void SetUpTestSuite() {
    void* viewer = dlopen(SUITE_BIN "/Plotwell.so", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(viewer, nullptr) << dlerror();
    OpenDocument = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
    CloseDocument = reinterpret_cast<void (*)(const char*)>(dlsym(viewer, "PlotwellHost_CloseDocument"));
    ASSERT_TRUE(OpenDocument && CloseDocument);
  }
  // As the entry point does: the data document open in the viewer and the
  // simulation initialised before the heap is made.
  bool BeforeHeap(TSimulation& sim) override {
    if (OpenDocument(Result(".sdf").c_str()) == 0) {
      ADD_FAILURE() << "the viewer did not open the data document";
      return false;
    }
    sim.Initialize();
    return true;
  }
  // The viewer's CSV files of the document, after it was closed.
  std::vector<std::string> ViewerCsv() {
    CloseDocument(Result(".sdf").c_str());
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Dir))
      if (entry.path().extension() == ".csv") files.push_back(ReadFile(entry.path()));
    return files;
  }

  static int32_t (*OpenDocument)(const char*);
  static void (*CloseDocument)(const char*);
};
int32_t (*OutputLayer::OpenDocument)(const char*) = nullptr;
void (*OutputLayer::CloseDocument)(const char*) = nullptr;

wordlist* LexWords(const char* text) {
  wordlist* list = nullptr;
  std::istringstream in(text);
  for (std::string word; in >> word;) list = AppendWordList(list, NewWordFrom(word.c_str()));
  return list;
}

const char* const Divider = "divider\nr1 1 2 1k\nr2 2 0 1k\n";

TEST_F(OutputLayer, PointsReachTheViewerAsTheSaveRulesGive) {
  struct TCase {
    const char* Saves;
    const char* Csv;
  } cases[] = {
      // Without .save every output, from the previous iteration's solution.
      {"", "time,V(1),V(2)\n0,10,20\n0.001,11,21\n0.002,12,22\n"},
      {".save v(2)\n", "time,V(2)\n0,20\n0.001,21\n0.002,22\n"},
      {".save all\n", "time,V(1),V(2)\n0,10,20\n0.001,11,21\n0.002,12,22\n"},
      // A device parameter, asked of the device at every point.
      {".save v(2) @r1[resistance]\n", "time,V(2),r1[resistance]\n0,20,1000\n0.001,21,1000\n0.002,22,1000\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Saves);
    {
      TFakeJobSimulation sim;
      Run(sim, std::string(Divider) + c.Saves);
      EXPECT_EQ(sim.Report.BeginResult, 0);
      EXPECT_EQ(sim.GetStatus(), 14) << ReadFile(Result(".err"));
    }
    std::vector<std::string> csv = ViewerCsv();
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_EQ(csv[0], c.Csv);
    for (const auto& entry : fs::directory_iterator(Dir))
      if (entry.path().extension() == ".csv" || entry.path().extension() == ".png") fs::remove(entry.path());
  }
}

TEST_F(OutputLayer, PlotCardsShowTheNodesTheyName) {
  // Node waveforms are named "out" and "V(2)" (a name beginning with a digit
  // is shown as a voltage); the card names both as the user writes them.
  TFakeJobSimulation sim;
  Run(sim, "title\n*PLOT TRAN 0 1 a=v(out) b=v(2)\nr1 out 2 1k\nr2 2 0 1k\nr3 in 0 1k\n");
  const std::tuple<const char*, bool> waveforms[] = {{"out", false}, {"OUT", false}, {"V(2)", false}, {"in", true}};
  for (const auto& [name, hidden] : waveforms)
    EXPECT_EQ(IsUnrequestedOutput("Transient Analysis", name), hidden) << name;
}

// Each *PLOT card chooses the waveforms of its own analysis's chart: the AC
// chart shows out alone although the transient card names in as well; an
// analysis no card names keeps every waveform hidden (the viewer then shows
// the chart's node voltages).
TEST_F(OutputLayer, EachPlotCardChoosesTheWaveformsOfItsOwnChart) {
  TFakeJobSimulation sim;
  Run(sim, "title\n*PLOT TRAN 0 1 a=in b=out\n*PLOT AC 0 1 a=out\nr1 in out 1k\nr2 out 0 1k\n");
  const std::tuple<const char*, const char*, bool> waveforms[] = {{"Transient Analysis", "in", false},
                                                                  {"Transient Analysis", "out", false},
                                                                  {"AC Analysis", "in", true},
                                                                  {"AC Analysis", "out", false},
                                                                  {"TRAN", "in", false},
                                                                  {"AC", "in", true},
                                                                  {"DC transfer characteristic", "out", true}};
  for (const auto& [analysis, name, hidden] : waveforms)
    EXPECT_EQ(IsUnrequestedOutput(analysis, name), hidden) << analysis << " " << name;
}

TEST_F(OutputLayer, PlotRequestsEndWithTheirRun) {
  // The requests live on the run's heap: a second run in the process must
  // not free them again (it aborted here).
  for (const char* deck : {"title\n*PLOT TRAN 0 1 a=v(out)\nr1 out 0 1k\n", "title\nr1 out 0 1k\n"}) {
    TFakeJobSimulation sim;
    Run(sim, deck);
    EXPECT_EQ(sim.Report.BeginResult, 0);
  }
}

TEST_F(OutputLayer, NothingSavedRefusesTheAnalysis) {
  {
    TFakeJobSimulation sim;
    Run(sim, std::string(Divider) + ".save nosuch\n");
    EXPECT_EQ(sim.Report.BeginResult, 14);
    EXPECT_EQ(sim.GetStatus(), 12);  // the job failed, so the run did
  }
  EXPECT_NE(ReadFile(Result(".err")).find("Error: No data saved for Transient Analysis; analysis not run\n"),
            std::string::npos);
}

TEST_F(OutputLayer, DeviceParameterRequestWithUnknownIndexIsIgnored) {
  {
    TFakeJobSimulation sim;
    sim.ExtraSaves = {"v(1)", "@r1[i,3]"};
    Run(sim, Divider);
    EXPECT_EQ(sim.Report.ItemNames, (std::vector<std::string>{"time", "1"}));
  }
  EXPECT_NE(ReadFile(Result(".err")).find("Warning: Can't find '3': value '@r1[i,3]' ignored"), std::string::npos);
}

TEST_F(OutputLayer, AStoppedViewerGetsNoPointsWhileVectorsGrow) {
  {
    TFakeJobSimulation sim;
    sim.Report.StopBeforeSecondPoint = true;
    // A control block makes the layer build plots.
    Run(sim, std::string(Divider) + ".control\necho\n.endc\n");
    EXPECT_EQ(sim.Report.VectorLengths, (std::vector<int32_t>{3, 3, 3}));
  }
  std::vector<std::string> csv = ViewerCsv();
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_EQ(csv[0], "time,V(1),V(2)\n0,10,20\n");  // only the first point got through
}

using TMessages = std::vector<std::pair<int, std::string>>;

// The real operating point through the output layer: with a control block
// the layer builds plots, and option "list" lists the deck and the operating
// point from them.
TEST_F(OutputLayer, OperatingPointListingFromThePlot) {
  {
    TNsxSimulation sim;
    Run(sim,
        "op listing\nv1 1 0 dc 10\nr1 1 2 1k\nr2 2 0 3k\ni1 0 2 dc 1m\n.options list\n.op\n"
        ".save v(2) i(v1)\n.control\nset x\n.endc\n");
    // The listing is marked output and nothing failed: no error file.
    EXPECT_EQ(sim.GetStatus(), rsWarnings);
  }
  const std::string listing = ReadFile(Result(".sim"));
  EXPECT_NE(listing.find("\nop listing\nv1 1 0 dc 10\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n.end\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Operating point information:\n\n\tNode\tVoltage\n\t----\t-------\n"
                         "\tV(2)\t8.250000e+00\n\n\tSource\tCurrent\n\t------\t-------\n\n"
                         "\tv1#branch\t-1.75000e-03\n"),
            std::string::npos)
      << listing;
  // The listing ends with what the run produced: an error file, and a chart.
  const std::string files =
      "Files of this run:\n  deck.sim\n"
      "Charts of this run (the viewer writes a data file and a plot of each):\n  Operating Point\n";
  EXPECT_EQ(listing.substr(listing.size() - std::min(listing.size(), files.size())), files) << listing;
  std::vector<std::string> csv = ViewerCsv();
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_EQ(csv[0].substr(0, csv[0].find('\n')), "x,V(2),v1#branch");
}

// A request that names no device reads a circuit statistic (the equation
// count includes ground); option acct lists every statistic after the run.
TEST_F(OutputLayer, StatisticsAsOutputsAndInTheResourceReport) {
  {
    TFakeJobSimulation sim;
    sim.ExtraSaves = {"v(1)", "@equations"};
    Run(sim, std::string(Divider) + ".options acct\n");
    EXPECT_EQ(sim.GetStatus(), 14);
  }
  std::vector<std::string> csv = ViewerCsv();
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_EQ(csv[0], "time,V(1),equations\n0,10,3\n0.001,11,3\n0.002,12,3\n");
  const std::string listing = ReadFile(Result(".sim"));
  EXPECT_NE(listing.find("\nCircuit Equations = 3\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nOperating temperature = "), std::string::npos) << listing;
}

// A sweep of the control block: the first run makes one waveform per output
// and run (name_p1 ... name_p5), and a later run finds its own by name.
TEST_F(OutputLayer, SweepRunsFindTheirWaveformsByName) {
  {
    TFakeJobSimulation sim;
    sim.EnableDump();
    sim.ExtraSaves = {"v(1)"};
    Run(sim, std::string(Divider) + ".control\nsweep r1 1 5 1\n.endc\n");
    sim.SetMultiRun(1, 3, 'p', "");
    EXPECT_EQ(sim.RunCommand("run", nullptr), 0);
  }
  const std::string dump = ReadFile(Result(".txt"));
  for (const char* name : {"V(1)", "V(1)_p1", "V(1)_p3", "V(1)_p5", "time"})
    EXPECT_NE(dump.find(std::string("PlotwellAPI_NewWaveform -> WaveName:") + name + " "), std::string::npos) << name;
  EXPECT_EQ(dump.find("WaveName:time_p1"), std::string::npos);  // scales are not repeated per run
  EXPECT_NE(dump.find(" RY:1.2000000E+01 IY:0.0000000E+00 WaveIndex:4 WaveName:V(1)_p3 "), std::string::npos) << dump;
}

// With the option KeepLastSetup on, "sweep" and "tol" first run an operating
// point the viewer does not see, and the option goes off; a later "run"
// still runs the deck's job.
TEST_F(OutputLayer, SweepAndTolFirstRunAHiddenOperatingPoint) {
  class TStatusSimulation : public TFakeJobSimulation {
  public:
    std::vector<std::string> States;
    void ShowStatus(const std::string& text) override {
      States.push_back(text);
      TFakeJobSimulation::ShowStatus(text);
    }
  };
  const struct {
    const char *Options, *Command;
    int HiddenRuns;
  } cases[] = {
      {"", "sweep r1 1 5 1", 1}, {"", "tol r1 dev=10%", 1}, {".options KeepLastSetup=False\n", "tol r1 dev=10%", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Options) + c.Command);
    {
      TStatusSimulation sim;
      sim.EnableDump();
      Run(sim, std::string(Divider) + c.Options + ".control\n" + c.Command + "\n.endc\n");
      EXPECT_EQ(std::count(sim.States.begin(), sim.States.end(), "Operating Point"), c.HiddenRuns);
      EXPECT_FALSE(sim.GetKeepLastSetup());
      EXPECT_EQ(sim.RunCommand("run", nullptr), 0);
      EXPECT_EQ(sim.Report.Runs, 2);
    }
    const std::string dump = ReadFile(Result(".txt"));
    EXPECT_NE(dump.find("Chart:Transient Analysis"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Chart:Operating Point"), std::string::npos) << dump;
  }
}

// The engine's stop flag set as "mc" shows its second run: that run is the
// last, and the circuit is back at its nominal values.
TEST_F(OutputLayer, StopDuringMonteCarloRestoresNominalValues) {
  class TStoppingSimulation : public TNsxSimulation {
  public:
    std::vector<std::string> Runs;
    void ShowStatus(const std::string& text) override {
      if (text.find("Monte Carlo run") != std::string::npos) Runs.push_back(text);
      if (text == "*OP Monte Carlo run 2 of 5") EngineRunState().StopFlag = -1;
      TNsxSimulation::ShowStatus(text);
    }
  };
  {
    TStoppingSimulation sim;
    Run(sim, "mc\nv1 1 0 dc 1\nr1 1 2 1k\nr2 2 0 1k\n.op\n.control\ntol r1 dev=10%\nmc 5 op\n.endc\n");
    EngineRunState().StopFlag = 0;
    EXPECT_EQ(sim.Runs, (std::vector<std::string>{"*OP Monte Carlo run 1 of 5", "*OP Monte Carlo run 2 of 5"}));
    TShellVariable* r1 = spif_getparam(sim.GetCircuit(), "r1", "resistance", true, false, 0);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->Value.Real, 1000.0);
    FreeVariableList(r1);
  }
  const std::string swd = ReadFile(Result(".swd"));
  EXPECT_NE(swd.find("*OP Monte Carlo run 2 of 5 (m2)\n"), std::string::npos) << swd;
  EXPECT_EQ(swd.find("run 3 of 5"), std::string::npos) << swd;
}

TEST_F(OutputLayer, RunCommandKeywords) {
  TFakeJobSimulation sim;
  Run(sim, Divider);
  ASSERT_EQ(sim.Report.Runs, 1);
  EXPECT_TRUE(sim.GetRunDone());
  EXPECT_FALSE(sim.GetInitialRunPending());
  sim.Messages.clear();
  EXPECT_EQ(sim.RunCommand("bogus", nullptr), 1);
  EXPECT_EQ(sim.Messages, (TMessages{{1, "if_run bad run type bogus"}, {3, "bogus simulation(s) aborted"}}));
  // Without a run in progress, resume continues the jobs.
  EXPECT_EQ(sim.RunCommand("resume", nullptr), 0);
  EXPECT_EQ(sim.Report.Runs, 2);
  // An interrupted run stays in progress; resume then only reports.
  sim.Report.RunResult = -1;
  sim.Messages.clear();
  EXPECT_EQ(sim.RunCommand("run", nullptr), 0);
  EXPECT_TRUE(sim.GetRunInProgress());
  EXPECT_EQ(sim.RunCommand("resume", nullptr), 0);
  EXPECT_EQ(sim.Report.Runs, 3);
  ASSERT_EQ(sim.Messages.size(), 3u);
  EXPECT_EQ(sim.Messages[0].second.rfind("doAnalyses: ", 0), 0u);  // the circuit's code, then the outcome
  EXPECT_EQ(sim.Messages[1], (std::pair<int, std::string>{3, "run simulation interrupted"}));
  EXPECT_EQ(sim.Messages[2], (std::pair<int, std::string>{3, "resuming run in progress."}));
  // After a stop nothing starts.
  EngineRunState().StopFlag = -1;
  EXPECT_EQ(sim.RunCommand("run", nullptr), 1);
  EXPECT_EQ(sim.Report.Runs, 3);
  EngineRunState().StopFlag = 0;
}

// An analysis command replaces the deck's jobs by the one job of its card.
TEST_F(OutputLayer, AnalysisCommandRunsItsOwnCard) {
  TFakeJobSimulation sim;
  Run(sim, "sources\nv1 1 0 dc 10\nr1 1 2 1k\nr2 2 0 3k\n");
  ASSERT_EQ(sim.Report.Runs, 1);
  wordlist* args = NewWordFrom("v1");
  AppendWordList(args, LexWords("0 1 0.5"));
  sim.Messages.clear();
  EXPECT_EQ(sim.RunCommand("dc", args), 0) << (sim.Messages.empty() ? "" : sim.Messages[0].second);
  EXPECT_EQ(args->Prev, nullptr);  // the argument list is the caller's again
  FreeWordList(args);
  EXPECT_EQ(sim.Report.Runs, 1);  // the deck's job is gone
  TAbstractJobList* jobs = static_cast<TAbstractTask*>(sim.GetTask())->GetJobs();
  ASSERT_EQ(jobs->Count(), 1);
  EXPECT_EQ(jobs->Get(0)->GetTypeIndex(), jtDCTransfer);
  // A card the parser refuses runs nothing.
  args = NewWordFrom("nosuch");
  sim.Messages.clear();
  EXPECT_EQ(sim.RunCommand("dc", args), 1);
  FreeWordList(args);
  ASSERT_FALSE(sim.Messages.empty());
  EXPECT_EQ(sim.Messages.back(), (std::pair<int, std::string>{3, "dc simulation(s) aborted"}));
}

TEST_F(OutputLayer, RunCommandWithoutCircuit) {
  TFakeJobSimulation sim;
  Run(sim, "title only\n");
  sim.Messages.clear();
  EXPECT_EQ(sim.RunCommand("op", nullptr), 1);
  EXPECT_EQ(sim.Messages, (TMessages{{1, "circuit not parsed."}}));
}

TEST(OutputHelpers, NamesUnitsAndSuffixes) {
  EXPECT_TRUE(OutputNamesEqual("v(out)", "OUT"));
  EXPECT_TRUE(OutputNamesEqual("out", "V(Out)"));
  EXPECT_FALSE(OutputNamesEqual("v(out", "out"));
  EXPECT_FALSE(OutputNamesEqual("out", "in"));
  EXPECT_TRUE(OutputNamesEqual(std::string(600, 'a').c_str(), std::string(700, 'a').c_str()));  // cut alike

  struct TSpecial {
    const char* Text;
    bool Ok;
    const char *Device, *Parameter, *Index;
  } specials[] = {{"@m1[id]", true, "m1", "id", ""}, {"@m1[id,3]", true, "m1", "id", "3"},
                  {"@m1", true, "m1", "", ""},       {"@m1[id]x", false, "", "", ""},
                  {"@m1[id", false, "", "", ""},     {"@m1[id,3", false, "", "", ""},
                  {"m1[id]", false, "", "", ""}};
  for (const TSpecial& c : specials) {
    std::string device, parameter, index;
    EXPECT_EQ(ParseSpecialOutputName(c.Text, device, parameter, index), c.Ok) << c.Text;
    if (!c.Ok) continue;
    EXPECT_EQ(device, c.Device);
    EXPECT_EQ(parameter, c.Parameter);
    EXPECT_EQ(index, c.Index);
  }

  const std::tuple<const char*, const char*, const char*> units[] = {
      {"V(out)", "Transient Analysis", "V"},
      {"v1#branch", "Transient Analysis", "A"},
      {"m1[p]", "DC transfer characteristic", "W"},
      {"r1[z]", "AC Analysis", "Ohms"},
      {"m1[id]", "AC Analysis", "A"},
      {"q1#collector", "AC Analysis", "A"},
      {"x#other", "AC Analysis", "V"},
      {"onoise", "Noise Spectral Density Curves", "V^2/Hz"},
      {"IN(V1)_out", "Transfer Function", " : Input resistance at out"},
      {"IN(V1)", "Transfer Function", " : Input resistance"},
      {"OUT_V(out)", "Transfer Function", " : Output resistance at out"},
      {"TF_V(out)", "Transfer Function", " : Transfer Function for V(out)"},
      {"other", "Transfer Function", ""}};
  for (const auto& [name, analysis, unit] : units) EXPECT_EQ(WaveUnit(name, analysis), unit) << name;

  EXPECT_EQ(RunSuffix(10, 3, 'm'), "_m03");
  EXPECT_EQ(RunSuffix(5, 3, 'm'), "_m3");
  EXPECT_EQ(RunSuffix(100, 7, 'p'), "_p007");
}

TEST(OutputHelpers, UniqueChartNames) {
  TNsxSimulation sim;
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    std::string name = "AC Analysis";
    sim.MakeUniqueChartName(name);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"AC Analysis", "AC Analysis 2", "AC Analysis 3"}));
}

TEST(SaveRequests, SwapSetsAsideAndRestores) {
  ResetSaveLists();
  wordlist* words = NewWordFrom("\"v(out)\"");
  AppendWordList(words, NewWordFrom("all"));
  AddSaves(words);
  FreeWordList(words);
  std::vector<TCollectedSave> saves;
  ASSERT_EQ(CollectSaves(saves), 2);
  EXPECT_EQ(saves[0].Name, "v(out)");  // one pair of quotes removed
  EXPECT_EQ(CurrentSaveList()[1].Id, 2);
  SwapSaveLists();
  EXPECT_EQ(CollectSaves(saves), 0);
  SwapSaveLists();
  EXPECT_EQ(CollectSaves(saves), 2);
  ResetSaveLists();
  EXPECT_EQ(CollectSaves(saves), 0);
  words = NewWordFrom("x");
  AddSaves(words);
  FreeWordList(words);
  EXPECT_EQ(CurrentSaveList()[0].Id, 1);  // ids restart
  ResetSaveLists();
}

TEST(FrontEndOps, InstalledWithTheRunAndClearedAfter) {
  EXPECT_EQ(FrontEnd(), nullptr);
  {
    TNsxSimulation sim;
    ASSERT_NE(FrontEnd(), nullptr);
    EXPECT_EQ(FrontEnd()->BeginPlot, &BeginPlot);
    EXPECT_FALSE(FrontEnd()->ShouldStop());
    RequestPause();
    EXPECT_TRUE(FrontEnd()->ShouldStop());
    EXPECT_FALSE(FrontEnd()->ShouldStop());  // the request is taken once
  }
  EXPECT_EQ(FrontEnd(), nullptr);
}

}  // namespace
