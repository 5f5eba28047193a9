// The output layer and the run control, driven through a whole simulation
// with the viewer stand-in loaded as the host loads it: a job of the test
// begins a plot, appends points from the circuit's solution vectors and ends
// it; the viewer writes its CSV beside the data document.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Circuit.h"
#include "EngineHeap.h"
#include "EngineReferences.h"
#include "EngineRunState.h"
#include "Job.h"
#include "Outitf.h"
#include "Plots.h"
#include "SaveRequests.h"
#include "Simulation.h"
#include "TFrontEndOps.h"
#include "TValue.h"
#include "Wordlist.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the job saw of its run.
struct TJobReport {
  int BeginResult = -1;
  std::vector<std::string> ItemNames;
  std::vector<int32_t> VectorLengths;  // when plots are built
  bool StopBeforeSecondPoint = false;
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
    auto* sim = static_cast<TSimulation*>(circuit->GetSimulation());
    std::string chart = "Transient Analysis";
    sim->MakeUniqueChartName(chart);
    sim->SetCurrentChart(sim->ViewerNewChart(chart.c_str(), 0, 0));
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
    return 0;
  }

private:
  TJobReport& Report;
};

class TFakeJobSimulation : public TNsxSimulation {
public:
  TJobReport Report;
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

class OutputLayer : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    void* viewer = dlopen(SUITE_BIN "/Plotwell.so", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(viewer, nullptr) << dlerror();
    OpenDocument = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
    CloseDocument = reinterpret_cast<void (*)(const char*)>(dlsym(viewer, "PlotwellHost_CloseDocument"));
    ASSERT_TRUE(OpenDocument && CloseDocument);
  }
  void SetUp() override {
    char pattern[] = "/tmp/pellar-out-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    Netlist = Dir / "deck.nsx";
  }
  void TearDown() override {
    EngineRunState().CurrentSimulation = nullptr;
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  fs::path Result(const char* ext) const { return fs::path(Netlist).replace_extension(ext); }
  // The entry point's sequence; the front end is absent, so the heap is made
  // here.
  void Run(TSimulation& sim, const std::string& deck) {
    std::ofstream(Netlist, std::ios::binary) << deck;
    EngineRunState().CurrentSimulation = &sim;
    sim.SetFileName(Netlist.string());
    ASSERT_NE(OpenDocument(Result(".sdf").c_str()), 0);
    sim.Initialize();
    ASSERT_TRUE(CreateEngineHeap());
    sim.OpenResultFiles();
    ASSERT_EQ(sim.GetStatus(), 0);
    sim.Simulate();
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
  fs::path Dir, Netlist;
};
int32_t (*OutputLayer::OpenDocument)(const char*) = nullptr;
void (*OutputLayer::CloseDocument)(const char*) = nullptr;

const char* const Divider = "divider\nr1 1 2 1k\nr2 2 0 1k\n";

TEST_F(OutputLayer, PointsReachTheViewerAsTheSaveRulesGive) {
  struct TCase {
    const char* Saves;
    const char* Csv;
  } cases[] = {
      // Without .save every output, from the previous iteration's solution.
      {"", "x,V(1),V(2),time\n0,10,20,0\n0.001,11,21,0.001\n0.002,12,22,0.002\n"},
      {".save v(2)\n", "x,V(2),time\n0,20,0\n0.001,21,0.001\n0.002,22,0.002\n"},
      {".save all\n", "x,V(1),V(2),time\n0,10,20,0\n0.001,11,21,0.001\n0.002,12,22,0.002\n"},
      // A device parameter, asked of the device at every point.
      {".save v(2) @r1[resistance]\n", "x,V(2),r1[resistance],time\n0,20,1000,0\n0.001,21,1000,0.001\n"
                                       "0.002,22,1000,0.002\n"},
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
  EXPECT_EQ(csv[0], "x,V(1),V(2),time\n0,10,20,0\n");  // only the first point got through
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
