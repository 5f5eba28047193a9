// A 1,000-section RC ladder driven by a pulse, run in the transient over
// 1,000 time constants of its first section, through the simulation object
// and the viewer stand-in as a netlist run goes. Reports the time per
// accepted step and the Newton iterations.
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

void BM_RcLadderTransient(benchmark::State& state) {
  TBenchDeckRun run(state, "transient", "ladder.nsx", LadderDeck(static_cast<int>(state.range(0))));
  if (!run.Ready()) return;
  for (auto _ : state) run.Run();
  state.counters["accepted_steps"] = run.Accepted;
  state.counters["newton_iterations"] = run.Iterations;
  state.counters["time_per_step"] = benchmark::Counter(run.Accepted * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RcLadderTransient)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
