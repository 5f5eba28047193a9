// A ring of 101 level-1 CMOS inverters, started from all nodes at zero
// (uic: the ring's operating point is its unstable balance, of no interest
// here) and run in the transient over about 20 periods, through the
// simulation object and the viewer stand-in as a netlist run goes. Reports
// the time per accepted time point, the Newton iterations per point and the
// whole run's time.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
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
class TRingSimulation : public TNsxSimulation {
public:
  TCircuit* Circuit = nullptr;

protected:
  int ParseDeckCards(TCircuit* circuit, TAbstractTask* task, TCard* deck) override {
    Circuit = circuit;
    return TNsxSimulation::ParseDeckCards(circuit, task, deck);
  }
};

// Each stage drives the next; the last closes the ring. The gate oxide gives
// every transistor its Meyer capacitances, the overlaps and a small load the
// rest. One period is about 63 ns (two passes of the edge round the ring).
std::string RingDeck(int stages, double stopTime) {
  std::ostringstream deck;
  deck << "ring oscillator\nvdd vdd 0 dc 5\n";
  for (int i = 1; i <= stages; ++i) {
    const int next = i % stages + 1;
    deck << "mn" << i << " n" << next << " n" << i << " 0 0 nch l=2u w=4u\n"
         << "mp" << i << " n" << next << " n" << i << " vdd vdd pch l=2u w=10u\n"
         << "c" << i << " n" << next << " 0 20f\n";
  }
  deck << ".model nch nmos level=1 vto=0.8 kp=5e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8\n"
       << ".model pch pmos level=1 vto=-0.8 kp=2e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8\n"
       << ".tran 0.5n " << stopTime << " uic\n.end\n";
  return deck.str();
}

void BM_RingOscillatorTransient(benchmark::State& state) {
  void* viewer = dlopen((std::string(SUITE_BIN) + "/Plotwell.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!viewer) {
    state.SkipWithError("Plotwell.so not found");
    return;
  }
  auto open = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
  auto close = reinterpret_cast<void (*)(const char*)>(dlsym(viewer, "PlotwellHost_CloseDocument"));
  char pattern[] = "/tmp/ring-bench-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  fs::path netlist = dir / "ring.nsx";
  std::ofstream(netlist, std::ios::binary) << RingDeck(static_cast<int>(state.range(0)), 20 * 63e-9 + 40e-9);
  const std::string document = fs::path(netlist).replace_extension(".sdf").string();

  double accepted = 0, iterations = 0, seconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    TRingSimulation sim;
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
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  }
  state.counters["accepted_points"] = accepted;
  state.counters["newton_per_point"] = accepted > 0 ? iterations / accepted : 0;
  state.counters["time_per_point_us"] = accepted > 0 ? 1e6 * seconds / accepted : 0;
  state.counters["total_s"] = seconds;
  // On a shared machine the processor time is the steadier figure.
  state.counters["cpu_per_point_us"] = accepted > 0 ? 1e6 * cpuSeconds / accepted : 0;
  state.counters["cpu_total_s"] = cpuSeconds;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_RingOscillatorTransient)->Arg(101)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
