// End to end: halvard runs as a child process from a test program folder
// (the host, Kestra, the peers and the test engine as Pellar.so), with its
// run folder and application-data folder in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>
#include "HostRunFixture.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {

class KestraRun : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kestra");
    fs::create_directories(dir_ / "config");
    deck_ = (dir_ / "deck.nsx").string();
    project_ = (dir_ / "p.PrjPcb").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteDeck(const std::string& directives) {
    std::ofstream(deck_) << "test deck\n" << directives << "r1 1 0 1k\n.op\n.end\n";
  }
  RunResult RunScript(const std::string& script, const std::string& options = "",
                      const char* folder = KESTRA_ENGINE_DIR) {
    std::ofstream(dir_ / "test.hscript") << "load " << folder << "/Kestra.so\n" << script;
    return Run(options + " --script " + (dir_ / "test.hscript").string(), folder);
  }
  RunResult Run(const std::string& args, const char* folder = KESTRA_ENGINE_DIR) {
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + folder + "/halvard", dir_, args);
  }
  // The file names the project lists.
  std::set<std::string> ProjectFiles() {
    std::set<std::string> files;
    std::stringstream ss(Read(project_));
    for (std::string line; std::getline(ss, line);)
      if (line.rfind("DocumentPath=", 0) == 0) files.insert(line.substr(13));
    return files;
  }
  static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
  std::string Box(const std::string& text) { return "messagebox error [OK] \"Error\" \"" + text + "\""; }
  std::string File(const char* ext) { return (dir_ / ("deck." + std::string(ext))).string(); }

  fs::path dir_;
  std::string deck_, project_;
};

const char* kConfirm =
    "messagebox confirmation [Yes,No] \"Confirm\" \"Errors occured during simulation. Do you want to view the errors "
    "now?\"";
}  // namespace

TEST_F(KestraRun, MainCommandRunsTheDeckThroughKestraAndTheEngine) {
  fs::copy_file(fs::path(EXAMPLES_DIR) / "rc_lowpass.nsx", dir_ / "rc_lowpass.nsx");
  std::string deck = (dir_ / "rc_lowpass.nsx").string();
  RunResult r = Run("run " + deck);
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_TRUE(Has(r.trace, "peer load \"Plotwell.so\"\npeer load \"Quaystone.so\"")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "plugin load \"Kestra.so\" module SIM")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "process SIM:RunSimulator \"File1=" + deck + "\"")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "document open SimData \"" + (dir_ / "rc_lowpass.sdf").string() + "\"")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "viewer window ")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "statusbar set 2 \"Pellar_Start NetlistFilename=" + deck + "\"")) << r.trace;
  EXPECT_FALSE(Has(r.trace, "messagebox")) << r.trace;
  // The preferences were loaded and written back through the host's store.
  std::string prefs = Read(dir_ / "prefs" / "SIM" / "Kestra.ini");
  EXPECT_TRUE(Has(prefs, "[SIMetrix]\nInstallPath=\nClearGraphs=-1\nDisplayGraphs=0")) << prefs;
}

// Every status of the engine: the box, the documents opened and the files
// that reach the project. Stale outputs of an earlier run exist beforehand.
TEST_F(KestraRun, EveryStatusGivesItsOutcome) {
  struct Case {
    int status;
    std::vector<const char*> writes;  // files the engine writes
    std::string options;              // halvard options (confirm answer)
    bool regression = false, alwaysLoad = false, project = true, openErrBefore = false;
    std::string box;                  // error box text, if any
    bool asks = false;                // the question about the errors
    std::vector<std::string> opened;  // documents opened, "KIND ext"
    std::set<std::string> inProject;
  };
  const Case cases[] = {
      {1, {}, "", false, false, true, false, "Pellar could not locate Kestra.dll", false, {}, {"deck.sdf"}},
      {5, {}, "", false, false, true, false, "Pellar could not allocate required memory", false, {}, {"deck.sdf"}},
      {8, {}, "", false, false, true, false, "Pellar could not locate the netlist file", false, {}, {"deck.sdf"}},
      {9, {}, "", false, false, true, false, "Pellar could not open the netlist file", false, {}, {"deck.sdf"}},
      {10, {}, "", false, false, true, false, "Pellar could not open the sim output file", false, {}, {"deck.sdf"}},
      {11, {}, "", false, false, true, false, "Pellar could not open the error output file", false, {}, {"deck.sdf"}},
      {16, {}, "", false, false, true, false, "Pellar could not locate Plotwell server", false, {}, {"deck.sdf"}},
      {13, {"swd"}, "", false, false, true, false, "", false, {}, {"deck.sdf", "deck.swd"}},
      {14, {}, "", false, false, true, false, "", false, {}, {"deck.sdf"}},
      {14, {"swd", "sim"}, "", false, false, true, false, "", false, {}, {"deck.sdf", "deck.swd"}},
      {15, {"sim"}, "", false, false, true, false, "", false, {"Text sim"}, {"deck.sdf", "deck.sim"}},
      {15, {}, "", false, false, true, false, "Cannot locate file : deck.sim", false, {}, {"deck.sdf", "deck.sim"}},
      {15, {"sim"}, "", true, false, true, false, "", false, {}, {"deck.sdf", "deck.sim"}},
      {17, {"err"}, "--confirm yes", false, false, true, false, "", true, {"TEXT err"}, {"deck.sdf", "deck.err"}},
      {17, {"err"}, "--confirm no", false, false, true, false, "", true, {}, {"deck.sdf", "deck.err"}},
      {17, {"err"}, "--confirm yes", false, false, true, true, "", true, {"reload err"}, {"deck.sdf", "deck.err"}},
      {12, {}, "", false, false, true, false, "", false, {}, {"deck.sdf"}},
      {0, {"err"}, "", false, true, true, false, "", false, {"TEXT err"}, {"deck.sdf", "deck.err"}},
      {7, {}, "", false, true, true, false, "", false, {}, {"deck.sdf"}},
      {-3, {"err", "swd"}, "", true, false, true, false, "", false, {}, {"deck.sdf", "deck.err", "deck.swd"}},
      {2, {"err"}, "--confirm yes", false, false, false, false, "", true, {"TEXT err"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.status) + " " + c.options + (c.regression ? " regression" : ""));
    fs::remove_all(dir_ / "prefs");
    fs::remove(project_);
    std::string directives = "*# status " + std::to_string(c.status) + "\n";
    for (const char* ext : c.writes) directives += std::string("*# write ") + ext + " fresh\n";
    WriteDeck(directives);
    for (const char* ext : {"sim", "err", "swd"}) std::ofstream(File(ext)) << "stale\n";
    fs::create_directories(dir_ / "config" / "Corvane2004");
    std::ofstream(dir_ / "config" / "Corvane2004" / "Kestra.ini")
        << "[Tessaly]\nAlwaysLoadErrorFile=" << (c.alwaysLoad ? 1 : 0) << "\n";
    std::string script;
    if (c.project) script += "run Quaystone:OpenProject Path=" + project_ + "\n";
    if (c.openErrBefore) script += "open Text " + File("err") + "\n";
    script += "run SIM:RunSimulator File1=" + deck_ + (c.project ? "|ProjectFullPath=" + project_ : "") +
              (c.regression ? "|RegressionTest=true" : "") + "\n";
    RunResult r = RunScript(script, c.options);
    // A run that shows an error box fails its script line.
    EXPECT_EQ(r.code, c.box.empty() ? 0 : 1) << r.trace;
    EXPECT_TRUE(Has(r.trace, std::string("statusbar set 2 \"Pellar_Start ") +
                                 (c.regression ? "RegressionTest=True|" : "") + "NetlistFilename=" + deck_ + "\""))
        << r.trace;
    if (c.box.empty()) {
      EXPECT_FALSE(Has(r.trace, "messagebox error")) << r.trace;
    } else {
      EXPECT_TRUE(Has(r.trace, Box(c.box))) << r.trace;
    }
    EXPECT_EQ(Has(r.trace, kConfirm), c.asks) << r.trace;
    for (const char* ext : {"sim", "err", "swd"}) {
      bool written = std::find_if(c.writes.begin(), c.writes.end(),
                                  [&](const char* w) { return std::string(w) == ext; }) != c.writes.end();
      EXPECT_EQ(fs::exists(File(ext)), written) << ext;  // stale outputs are gone
      bool expectOpen = false, expectReload = false;
      for (auto& o : c.opened) {
        if (o == std::string("reload ") + ext) expectReload = true;
        else if (o.substr(o.size() - 3) == ext) {
          expectOpen = true;
          EXPECT_TRUE(Has(r.trace, "document open " + o.substr(0, o.size() - 4) + " \"" + File(ext) + "\"")) << r.trace;
        }
      }
      if (!expectOpen && !c.openErrBefore) {
        EXPECT_FALSE(Has(r.trace, "document open Text \"" + File(ext) + "\"") ||
                     Has(r.trace, "document open TEXT \"" + File(ext) + "\""))
            << ext << r.trace;
      }
      EXPECT_EQ(Has(r.trace, "document reload \"" + File(ext) + "\""), expectReload) << ext;
      if (expectOpen || expectReload) {
        EXPECT_TRUE(Has(r.trace, "document show \"" + File(ext) + "\"")) << r.trace;
      }
    }
    EXPECT_TRUE(Has(r.trace, "document open SimData \"" + File("sdf") + "\"")) << r.trace;
    EXPECT_EQ(ProjectFiles(), c.inProject);
  }
}

TEST_F(KestraRun, ViewerWritesTheRunsChartsWhenTheHostCloses) {
  WriteDeck("*# chart Transient\n");
  RunResult r = RunScript("run SIM:RunSimulator File1=" + deck_ + "\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  int csv = 0, png = 0;
  for (auto& e : fs::directory_iterator(dir_)) {
    std::string name = e.path().filename().string();
    if (name.rfind("deck", 0) != 0) continue;
    if (e.path().extension() == ".csv") {
      ++csv;
      EXPECT_TRUE(Has(Read(e.path()), "v(out)")) << Read(e.path());
    }
    png += e.path().extension() == ".png";
  }
  EXPECT_EQ(csv, 1);
  EXPECT_EQ(png, 1);
}

TEST_F(KestraRun, RunSimulatorTakesTheNetlistShownInTheNetlistEditor) {
  WriteDeck("");
  RunResult r = RunScript("open NSX " + deck_ + "\nmodify " + deck_ + "\nrun SIM:RunSimulator\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  size_t save = r.trace.find("document save NSX \"" + deck_ + "\"");
  size_t start = r.trace.find("statusbar set 2 \"Pellar_Start NetlistFilename=" + deck_ + "\"");
  ASSERT_NE(save, std::string::npos) << r.trace;
  EXPECT_LT(save, start);
  EXPECT_FALSE(Has(r.trace, "Quaystone:GenerateReport"));
  // Without an analysis line before ".END" the workspace is asked instead.
  std::ofstream(deck_) << "t\nr1 1 0 1k\n.end\n.tran 1u 1m\n";
  r = RunScript("open NSX " + deck_ + "\nrun SIM:RunSimulator\n");
  EXPECT_TRUE(Has(r.trace, "process Quaystone:GenerateReport")) << r.trace;
  EXPECT_FALSE(Has(r.trace, "Pellar_Start"));
  EXPECT_TRUE(Has(Read(dir_ / "messages.log"), "No project is open to generate a netlist from"));
}

TEST_F(KestraRun, MissingEngineShowsWhyItCouldNotBeLoaded) {
  WriteDeck("");
  RunResult r = RunScript("run SIM:RunSimulator File1=" + deck_ + "\n", "", KESTRA_NOENGINE_DIR);
  EXPECT_EQ(r.code, 1) << r.trace;  // the error box fails the line
  std::string box =
      "messagebox error [OK] \"Error\" \"Pellar could not be loaded: " + std::string(KESTRA_NOENGINE_DIR) +
      "/Pellar.so (";
  EXPECT_TRUE(Has(r.trace, box)) << r.trace;
  EXPECT_TRUE(Has(r.trace, "cannot open shared object file")) << r.trace;
  EXPECT_FALSE(Has(r.trace, "document open SimData")) << r.trace;
  EXPECT_FALSE(Has(r.trace, kConfirm));
}

TEST_F(KestraRun, QueuedStopReachesTheEngineDuringTheProgress) {
  WriteDeck("*# progress 100\n*# write err should not be written\n");
  // A nested run and a stop wait in the host's queue; the engine's first
  // percentage update pumps them.
  RunResult r = RunScript("queue SIM:RunSimulator File1=" + deck_ +
                          "\nqueue SIM:StopSimulator\nrun SIM:RunSimulator File1=" + deck_ + "\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  size_t begin = r.trace.find("progress begin \"Running\"");
  size_t refused = r.trace.find(
      "messagebox information [OK] \"Information\" \"A simulation is currently in progress.\\nStop the simulation and "
      "try again.\"");
  size_t stop = r.trace.find("statusbar set 2 \"Pellar_Stop active=1\"");
  size_t end = r.trace.find("progress end");
  ASSERT_NE(begin, std::string::npos) << r.trace;
  ASSERT_NE(stop, std::string::npos) << r.trace;
  EXPECT_LT(begin, refused);
  EXPECT_LT(refused, stop);
  EXPECT_LT(stop, end);
  EXPECT_EQ(r.trace.find("progress step 2\n"), std::string::npos) << "the run went on after the stop";
  EXPECT_FALSE(fs::exists(File("err")));  // status 13: nothing after the stop
  EXPECT_FALSE(Has(r.trace, "messagebox error"));
}

TEST_F(KestraRun, ClosingTheRunsDataDocumentStopsIt) {
  WriteDeck("*# progress 50\n");
  fs::path other = dir_ / "other.sdf";
  RunResult r = RunScript("open SimData " + other.string() + "\nqueue close " + other.string() + "\nqueue close " +
                          File("sdf") + "\nrun SIM:RunSimulator File1=" + deck_ + "\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  size_t otherClosed = r.trace.find("document close \"" + other.string() + "\"");
  size_t stop = r.trace.find("statusbar set 2 \"Pellar_Stop active=1\"");
  ASSERT_NE(otherClosed, std::string::npos) << r.trace;
  ASSERT_NE(stop, std::string::npos) << r.trace;
  EXPECT_LT(otherClosed, stop);  // another data document does not stop the run
  EXPECT_LT(r.trace.find("notify 8 \"" + File("sdf") + "\""), stop);
}

TEST_F(KestraRun, EngineMessagesReachTheWorkspaceLog) {
  WriteDeck(
      "*# message [Error] node 3 is floating\n*# message [Warning] tiny step\n*# status 17\n*# write err node 3\n");
  RunResult r = RunScript("run SIM:RunSimulator File1=" + deck_ + "\n", "--confirm no");
  EXPECT_EQ(r.code, 1) << r.trace;  // the engine's error fails the line
  EXPECT_EQ(Read(dir_ / "messages.log"), "[Error]\tnode 3 is floating\tPellar\t" + deck_ +
                                             "\tScrivel:ShowSimulatorErrors\t\n"
                                             "[Warning]\ttiny step\tPellar\t" +
                                             deck_ + "\tScrivel:ShowSimulatorErrors\t\n");
}

TEST_F(KestraRun, RunWithoutNetlistAsksTheWorkspaceWhichRunsTheProjectNetlist) {
  WriteDeck("*# write swd sweep\n");
  RunResult r = RunScript("run Quaystone:OpenProject Path=" + project_ + "|Add=" + deck_ +
                          "\nrun SIM:RunSimulator\nrun SIM:RunDialog_AnalysesSetup\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_TRUE(Has(r.trace,
                  "process Quaystone:GenerateReport "
                  "\"ObjectKind=Simulator|Kind=KestraNetlist|DoEditProperties=False|DoGenerate=True|Action=Run\""))
      << r.trace;
  EXPECT_TRUE(Has(r.trace, "process SIM:RunSimulator \"File1=" + deck_ + "|ProjectFullPath=" + project_ + "\""))
      << r.trace;
  EXPECT_EQ(ProjectFiles(), (std::set<std::string>{"deck.nsx", "deck.sdf", "deck.swd"}));
  EXPECT_TRUE(Has(Read(dir_ / "messages.log"), "Info\tNetlist " + deck_ + " generated for project " + project_));
  // The analysis setup asks for the properties and generates nothing.
  EXPECT_TRUE(Has(r.trace,
                  "process Quaystone:GenerateReport "
                  "\"ObjectKind=Simulator|Kind=KestraNetlist|DoEditProperties=True|DoGenerate=False\""))
      << r.trace;
  EXPECT_TRUE(Has(Read(dir_ / "messages.log"), "The simulation properties have no editor here"));
}

TEST_F(KestraRun, NetlistPathsAreTakenWholeOrRefused) {
  // Longer than 255 characters: runs with the whole path.
  fs::path deep = dir_;
  for (int i = 0; i < 8; ++i) deep /= std::string(40, char('a' + i));
  fs::create_directories(deep);
  std::string longDeck = (deep / "deck.nsx").string();
  ASSERT_GT(longDeck.size(), 300u);
  std::ofstream(longDeck) << "t\n.op\n.end\n";
  RunResult r = RunScript("run SIM:RunSimulator File1=" + longDeck + "\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_TRUE(Has(r.trace, "statusbar set 2 \"Pellar_Start NetlistFilename=" + longDeck + "\"")) << r.trace;
  // Too long for the engine's block: refused before the engine is called.
  std::string tooLong = "/" + std::string(2100, 'n') + ".nsx";
  r = RunScript("run SIM:RunSimulator File1=" + tooLong + "\n");
  EXPECT_TRUE(Has(r.trace,
                  "messagebox error [OK] \"Error\" \"Cannot run simulation\\rThe netlist file name cannot be passed to "
                  "Pellar (it is too long for the engine's parameter block)"))
      << r.trace.substr(0, 2000);
  EXPECT_FALSE(Has(r.trace, "Pellar_Start"));
  EXPECT_FALSE(Has(r.trace, "document open SimData"));
}

TEST_F(KestraRun, PreferencesKeepStoredValuesAndDefaultTheRest) {
  fs::create_directories(dir_ / "prefs" / "SIM");
  std::ofstream(dir_ / "prefs" / "SIM" / "Kestra.ini")
      << "[Simulation]\nOld=1\n[SIMetrix]\nInstallPath=/opt/sx/"
         "\nDisplayGraphs=True\n[CharCircuitPrefPage]\nSplitterLeft=120\n";
  RunResult r = RunScript("run SIM:StopSimulator\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  std::string prefs = Read(dir_ / "prefs" / "SIM" / "Kestra.ini");
  EXPECT_FALSE(Has(prefs, "Old=1")) << prefs;
  EXPECT_TRUE(Has(prefs, "[SIMetrix]\nInstallPath=/opt/sx/\nClearGraphs=-1\nDisplayGraphs=-1\n")) << prefs;
  EXPECT_TRUE(Has(prefs, "[SimModelPainter]\nAutoFit=0\n")) << prefs;
  EXPECT_TRUE(Has(prefs, "[CharCircuitPrefPage]\nSplitterLeft=120\nSymbolCollapsed=-1\nPreviewCollapsed=0\n")) << prefs;
  // Stopping outside a run reaches the engine, which has nothing to stop.
  EXPECT_FALSE(Has(r.trace, "Pellar_Stop active=1"));
}

TEST_F(KestraRun, ViewErrorOpensTheDocumentAndRunsTheProcessWithTheRest) {
  std::ofstream(File("err")) << "error\n";
  RunResult r = RunScript("run SIM:ViewError FullDocumentPath=" + File("err") + "|DoCommand=Client:Check|Line=3\n",
                          "--answer 'Client:Check:Seen=1'");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_TRUE(Has(r.trace, "document open TEXT \"" + File("err") + "\"\ndocument show \"" + File("err") + "\""))
      << r.trace;
  EXPECT_TRUE(Has(r.trace, "process Client:Check \"Line=3\"")) << r.trace;
}

TEST_F(KestraRun, AddNsxToNewProjectMakesTheProjectAndOpensTheNetlist) {
  WriteDeck("");
  RunResult r = RunScript("run SIM:AddNsxToNewProject Filename=" + deck_ +
                          "\nrun SIM:AddNsxToNewProject Filename=" + deck_ + "\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  project_ = (dir_ / "deck.PrjPcb").string();
  EXPECT_EQ(ProjectFiles(), (std::set<std::string>{"deck.nsx"}));
  EXPECT_TRUE(Has(r.trace, "document open NSX \"" + deck_ + "\"")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "document reload \"" + deck_ + "\"")) << r.trace;  // the second time
}

TEST_F(KestraRun, ProjectThatIsNotOpenAbandonsTheRunSilently) {
  WriteDeck("");
  RunResult r = RunScript("run SIM:RunSimulator File1=" + deck_ + "|ProjectFullPath=" + project_ + "\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_FALSE(Has(r.trace, "Pellar_Start")) << r.trace;
  EXPECT_FALSE(Has(r.trace, "messagebox")) << r.trace;
  EXPECT_FALSE(Has(r.trace, "document open")) << r.trace;
}
