// A 1,000-section RC ladder driven by a pulse, run in the transient over
// 1,000 time constants of its first section, through the simulation object
// and the viewer stand-in as a netlist run goes. Reports the time per
// accepted step and the Newton iterations.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Circuit.h"
#include "EngineHeap.h"
#include "EngineRunState.h"
#include "Simulation.h"
#include "TAbstractStatistics.h"

namespace fs = std::filesystem;

namespace {
// The circuit stays readable after the run: its statistics are asked then.
class TLadderSimulation : public TNsxSimulation {
public:
  TCircuit* Circuit = nullptr;

protected:
  int ParseDeckCards(TCircuit* circuit, TAbstractTask* task, TCard* deck) override {
    Circuit = circuit;
    return TNsxSimulation::ParseDeckCards(circuit, task, deck);
  }
};

std::string LadderDeck(int sections) {
  std::ostringstream deck;
  deck << "rc ladder\nv1 n0 0 pulse(0 1 0 10n 10n 50u 100u)\n";
  for (int i = 1; i <= sections; ++i)
    deck << "r" << i << " n" << i - 1 << " n" << i << " 1k\nc" << i << " n" << i << " 0 1n\n";
  deck << ".tran 1u 1m\n.end\n";  // the first section's time constant is 1 us
  return deck.str();
}

void BM_RcLadderTransient(benchmark::State& state) {
  void* viewer = dlopen((std::string(SUITE_BIN) + "/Plotwell.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!viewer) {
    state.SkipWithError("Plotwell.so not found");
    return;
  }
  auto open = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
  auto close = reinterpret_cast<void (*)(const char*)>(dlsym(viewer, "PlotwellHost_CloseDocument"));
  char pattern[] = "/tmp/transient-bench-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  fs::path netlist = dir / "ladder.nsx";
  std::ofstream(netlist, std::ios::binary) << LadderDeck(static_cast<int>(state.range(0)));
  const std::string document = fs::path(netlist).replace_extension(".sdf").string();

  double accepted = 0, iterations = 0;
  for (auto _ : state) {
    TLadderSimulation sim;
    EngineRunState().CurrentSimulation = &sim;
    sim.SetFileName(netlist.string());
    open(document.c_str());
    sim.Initialize();
    CreateEngineHeap();
    sim.OpenResultFiles();
    sim.Simulate();
    if (sim.Circuit) {
      TAbstractStatistics* statistics = sim.Circuit->GetStatistics();
      accepted = statistics->GetAcceptedPoints();
      iterations = statistics->GetTransientIterations();
    }
    close(document.c_str());
    EngineRunState().CurrentSimulation = nullptr;
  }
  state.counters["accepted_steps"] = accepted;
  state.counters["newton_iterations"] = iterations;
  state.counters["time_per_step"] =
      benchmark::Counter(accepted * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_RcLadderTransient)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
