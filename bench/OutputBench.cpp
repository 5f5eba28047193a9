// What writing every node costs: the RC ladder of the whole-run comparison
// run through the simulation object and the viewer as a netlist run goes,
// once saving one node and once saving every node (a deck without .save, the
// default a user gets), the two interleaved so that a busy machine slows both
// alike. Reports the median time of each and their ratio; the viewer's files
// (the CSV of every node, the plot) are written in both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "BenchDeckRun.h"

namespace {

// Three sines in series, as the comparison drives its ladder: a slow smooth
// source, so that the steps are the 1 us print step's.
std::string OutputBenchLadder(int sections, bool everyNode) {
  std::ostringstream deck;
  deck << "rc ladder\n"
       << "v1 n0 src1 sin(0 0.6 1000)\nv2 src1 src2 sin(0 -0.48 2000)\nv3 src2 0 sin(0 0.12 3000)\n";
  for (int i = 1; i <= sections; ++i)
    deck << "r" << i << " n" << i - 1 << " n" << i << " 1k\nc" << i << " n" << i << " 0 1n\n";
  if (!everyNode) deck << ".save v(n" << sections / 2 << ")\n";
  deck << ".tran 1u 1m\n.end\n";
  return deck.str();
}

double OutputBenchMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class F>
double OutputBenchSeconds(F&& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LadderEveryNodeWritten(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  TBenchDeckRun one(state, "output", "one.nsx", OutputBenchLadder(sections, false));
  TBenchDeckRun every(state, "output", "every.nsx", OutputBenchLadder(sections, true));
  if (!one.Ready() || !every.Ready()) return;
  std::vector<double> oneTimes, everyTimes;
  for (auto _ : state) {
    oneTimes.push_back(OutputBenchSeconds([&] { one.Run(); }));
    everyTimes.push_back(OutputBenchSeconds([&] { every.Run(); }));
  }
  const double oneMedian = OutputBenchMedian(oneTimes), everyMedian = OutputBenchMedian(everyTimes);
  state.counters["one_node_ms"] = oneMedian * 1e3;
  state.counters["every_node_ms"] = everyMedian * 1e3;
  state.counters["every_over_one"] = oneMedian > 0 ? everyMedian / oneMedian : 0;
  state.counters["values_written"] = every.Accepted * (sections + 1);
}
BENCHMARK(BM_LadderEveryNodeWritten)->Arg(250)->Arg(1000)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
