#pragma once
// A deck run as a netlist run goes, for the whole-deck benchmarks: the
// viewer stand-in loaded, the deck written into a run folder of its own, and
// the simulation object driven through its steps, with the circuit kept
// readable after the run for the figures a benchmark reports.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Circuit.h"
#include "Simulation.h"
#include "TAbstractStatistics.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"

// Keeps the circuit it parsed, so that its statistics and devices can be
// asked once the run is over.
class TBenchSimulation : public TNsxSimulation {
public:
  TCircuit* Circuit = nullptr;

protected:
  int ParseDeckCards(TCircuit* circuit, TAbstractTask* task, TCard* deck) override {
    Circuit = circuit;
    return TNsxSimulation::ParseDeckCards(circuit, task, deck);
  }
};

class TBenchDeckRun {
public:
  // The run folder is /tmp/<folderPrefix>-bench-XXXXXX and the deck in it
  // netlistName; without the viewer the benchmark is skipped (Ready() false).
  TBenchDeckRun(benchmark::State& state, const std::string& folderPrefix, const std::string& netlistName,
                const std::string& deck) {
    void* viewer = dlopen((std::string(SUITE_BIN) + "/Plotwell.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!viewer) {
      state.SkipWithError("Plotwell.so not found");
      return;
    }
    OpenDocument = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
    CloseDocument = reinterpret_cast<void (*)(const char*)>(dlsym(viewer, "PlotwellHost_CloseDocument"));
    std::string pattern = "/tmp/" + folderPrefix + "-bench-XXXXXX";
    Folder = mkdtemp(pattern.data());
    setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    Netlist = Folder / netlistName;
    std::ofstream(Netlist, std::ios::binary) << deck;
    Document = std::filesystem::path(Netlist).replace_extension(".sdf").string();
  }
  ~TBenchDeckRun() {
    if (Folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  TBenchDeckRun(const TBenchDeckRun&) = delete;
  TBenchDeckRun& operator=(const TBenchDeckRun&) = delete;

  bool Ready() const { return OpenDocument != nullptr; }

  // One run of the deck; the accepted points and transient iterations are
  // taken from its statistics. finished(simulation) is called once the data
  // document is closed, while the circuit still stands.
  template <class Finished>
  void Run(Finished&& finished) {
    TBenchSimulation sim;
    EngineRunState().CurrentSimulation = &sim;
    sim.SetFileName(Netlist.string());
    OpenDocument(Document.c_str());
    sim.Initialize();
    CreateEngineHeap();
    sim.OpenResultFiles();
    sim.Simulate();
    if (sim.Circuit) {
      TAbstractStatistics* statistics = sim.Circuit->GetStatistics();
      Accepted = statistics->GetAcceptedPoints();
      Iterations = statistics->GetTransientIterations();
    }
    CloseDocument(Document.c_str());
    finished(sim);
    EngineRunState().CurrentSimulation = nullptr;
  }
  void Run() {
    Run([](TBenchSimulation&) {});
  }

  std::filesystem::path Folder, Netlist;
  std::string Document;
  double Accepted = 0, Iterations = 0;

private:
  int32_t (*OpenDocument)(const char*) = nullptr;
  void (*CloseDocument)(const char*) = nullptr;
};
