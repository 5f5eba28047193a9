// A 1,000-section RC ladder driven by a pulse, run in the transient over
// 1,000 time constants of its first section, and a square RC mesh driven at
// a corner, through the simulation object and the viewer stand-in as a
// netlist run goes. Reports the time per accepted step and the Newton
// iterations.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "BenchDeckRun.h"

namespace {

std::string LadderDeck(int sections) {
  std::ostringstream deck;
  deck << "rc ladder\nv1 n0 0 pulse(0 1 0 10n 10n 50u 100u)\n";
  for (int i = 1; i <= sections; ++i)
    deck << "r" << i << " n" << i - 1 << " n" << i << " 1k\nc" << i << " n" << i << " 0 1n\n";
  deck << ".tran 1u 1m\n.end\n";  // the first section's time constant is 1 us
  return deck.str();
}

// side x side nodes, each tied to its right and lower neighbours by 1k and
// to ground by 1n; one node saved, so that the matrix is what is measured.
std::string MeshDeck(int side) {
  std::ostringstream deck;
  deck << "rc mesh\nv1 in 0 pulse(0 1 0 10n 10n 5u 10u)\nrin in m1_1 1k\n";
  for (int i = 1; i <= side; ++i)
    for (int j = 1; j <= side; ++j) {
      if (j < side) deck << "rh" << i << "_" << j << " m" << i << "_" << j << " m" << i << "_" << j + 1 << " 1k\n";
      if (i < side) deck << "rv" << i << "_" << j << " m" << i << "_" << j << " m" << i + 1 << "_" << j << " 1k\n";
      deck << "c" << i << "_" << j << " m" << i << "_" << j << " 0 1n\n";
    }
  deck << ".save v(m" << side / 2 << "_" << side / 2 << ")\n.tran 100n 10u\n.end\n";
  return deck.str();
}

void Report(benchmark::State& state, const TBenchDeckRun& run) {
  state.counters["accepted_steps"] = run.Accepted;
  state.counters["newton_iterations"] = run.Iterations;
  state.counters["time_per_step"] = benchmark::Counter(run.Accepted * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RcLadderTransient(benchmark::State& state) {
  TBenchDeckRun run(state, "transient", "ladder.nsx", LadderDeck(static_cast<int>(state.range(0))));
  if (!run.Ready()) return;
  for (auto _ : state) run.Run();
  Report(state, run);
}
BENCHMARK(BM_RcLadderTransient)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RcMeshTransient(benchmark::State& state) {
  TBenchDeckRun run(state, "transient", "mesh.nsx", MeshDeck(static_cast<int>(state.range(0))));
  if (!run.Ready()) return;
  for (auto _ : state) run.Run();
  Report(state, run);
}
BENCHMARK(BM_RcMeshTransient)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
