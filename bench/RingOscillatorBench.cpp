// A ring of 101 level-1 CMOS inverters, started from all nodes at zero
// (uic: the ring's operating point is its unstable balance, of no interest
// here) and run in the transient over about 20 periods, through the
// simulation object and the viewer stand-in as a netlist run goes. Reports
// the time per accepted time point, the Newton iterations per point, the
// whole run's time and the periods seen in the data; then counts the heap
// allocations of the MOSFET load over the finished circuit, which must be
// none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "BenchDeckRun.h"
#include "Device_MOS1.h"

namespace fs = std::filesystem;

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Every allocation of the process is counted, so that a stretch of code can
// be shown to allocate nothing. Kept out of line: inlined into one caller,
// the compiler takes the malloc and free pair for a mismatch.
__attribute__((noinline)) void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
constexpr int32_t kMos1 = 28;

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

// Rising crossings of half the supply at the first stage's input, from the
// viewer's chart.
int CountPeriods(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".csv" || entry.path().filename().string().find("Transient") == std::string::npos)
      continue;
    std::ifstream in(entry.path());
    std::string line, cell;
    std::getline(in, line);
    std::stringstream header(line);
    int column = -1;
    for (int c = 0; std::getline(header, cell, ','); ++c)
      if (cell == "n1") column = c;
    int rising = 0;
    double last = 5.0;
    while (column >= 0 && std::getline(in, line)) {
      std::stringstream cells(line);
      for (int c = 0; std::getline(cells, cell, ','); ++c)
        if (c == column) {
          const double v = std::strtod(cell.c_str(), nullptr);
          if (last < 2.5 && v >= 2.5) ++rising;
          last = v;
        }
    }
    return rising;
  }
  return 0;
}

void BM_RingOscillatorTransient(benchmark::State& state) {
  TBenchDeckRun run(state, "ring", "ring.nsx", RingDeck(static_cast<int>(state.range(0)), 20 * 63e-9 + 40e-9));
  if (!run.Ready()) return;

  double seconds = 0, loadAllocations = -1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run.Run([&](TBenchSimulation& sim) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!sim.Circuit) return;
      // The MOSFET load over the finished circuit, in its last transient mode.
      TMOS1info info;
      TAbstractDeviceModelList* models = sim.Circuit->GetModelList(kMos1);
      const long before = allocations.load();
      for (int i = 0; i < 100; ++i) info.Load(models, sim.Circuit);
      loadAllocations = static_cast<double>(allocations.load() - before);
    });
  }
  const double accepted = run.Accepted;
  state.counters["accepted_points"] = accepted;
  state.counters["newton_per_point"] = accepted > 0 ? run.Iterations / accepted : 0;
  state.counters["time_per_point_us"] = accepted > 0 ? 1e6 * seconds / accepted : 0;
  state.counters["total_s"] = seconds;
  state.counters["periods"] = CountPeriods(run.Folder);
  state.counters["load_allocations"] = loadAllocations;
}
BENCHMARK(BM_RingOscillatorTransient)->Arg(101)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
