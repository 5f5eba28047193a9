// The sparse matrix on circuit-shaped matrices: order-and-factor, refactor
// and solve, with the fill-ins as counters; the same work done by KLU when it
// is available, and the ratio ours / KLU printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TMatrixFrame.h"

#ifdef BENCH_WITH_KLU
#include <klu.h>
#endif

namespace {

struct TStamp {
  int32_t Row, Col;
  double Value;
};

struct TCircuit {
  int32_t N = 0;
  std::vector<TStamp> Stamps;
  void G(int32_t a, int32_t b, double g) {
    Stamps.push_back({a, a, g});
    Stamps.push_back({b, b, g});
    Stamps.push_back({a, b, -g});
    Stamps.push_back({b, a, -g});
  }
  // a voltage source from p to ground as its branch equation
  void V(int32_t p) {
    const int32_t branch = ++N;
    Stamps.push_back({p, branch, 1});
    Stamps.push_back({branch, p, 1});
  }
};

TCircuit Grid(int32_t side) {
  TCircuit c;
  c.N = side * side;
  auto node = [side](int32_t x, int32_t y) { return y * side + x + 1; };
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      if (x + 1 < side) c.G(node(x, y), node(x + 1, y), 1.0);
      if (y + 1 < side) c.G(node(x, y), node(x, y + 1), 1.0);
    }
  c.G(node(0, 0), 0, 1e-3);
  c.V(node(side - 1, side - 1));
  return c;
}

// R between neighbours, C to ground as its companion conductance.
TCircuit RcLadder(int32_t sections) {
  TCircuit c;
  c.N = sections + 1;
  for (int32_t i = 1; i <= sections; ++i) {
    c.G(i, i + 1, 1e-3);
    c.G(i + 1, 0, 1e-12 / 1e-9);
  }
  c.V(1);
  return c;
}

TCircuit RandomCircuit(int32_t nodes, int32_t sources) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> g(0.1, 10.0);
  TCircuit c;
  c.N = nodes;
  c.G(1, 0, 1.0);
  for (int32_t a = 1; a <= nodes; ++a) {
    if (a < nodes) c.G(a, a + 1, g(rng));
    const int32_t b = a + 1 + int32_t(rng() % 6);
    if (b <= nodes) c.G(a, b, g(rng));
    if (rng() % 10 == 0) c.G(a, 0, g(rng));
    if (rng() % 50 == 0) c.G(a, 1 + int32_t(rng() % nodes), g(rng));
  }
  std::vector<int32_t> starts(nodes);
  for (int32_t i = 0; i < nodes; ++i) starts[i] = i + 1;
  std::shuffle(starts.begin(), starts.end(), rng);
  for (int32_t k = 0; k < sources; ++k) c.V(starts[k]);
  return c;
}

const TCircuit& Circuit(int64_t which) {
  static std::map<int64_t, TCircuit> cache;
  auto it = cache.find(which);
  if (it != cache.end()) return it->second;
  TCircuit c = which == 0   ? Grid(100)
               : which == 1 ? Grid(200)
               : which == 2 ? RcLadder(10000)
                            : RandomCircuit(18000, 2000);
  return cache.emplace(which, std::move(c)).first->second;
}

const char* const Names[] = {"grid100x100", "grid200x200", "rc_ladder10000", "random20000"};

// ours
struct TOurs {
  std::unique_ptr<TMatrixFrame> M;
  std::vector<TMatrixElement*> Handles;
  explicit TOurs(const TCircuit& c) {
    int32_t err;
    M = std::make_unique<TMatrixFrame>(0, err, false);
    for (auto& s : c.Stamps) Handles.push_back(M->GetElement(s.Row, s.Col));
  }
  void Load(const TCircuit& c, double scale = 1.0) {
    M->Clear();
    for (size_t i = 0; i < Handles.size(); ++i) Handles[i]->Real += scale * c.Stamps[i].Value;
  }
};

// By matrix, a checksum of what the ordering decided: where every row and
// column went, the fill-in count and the solution of A x = 1 bit for bit,
// printed after the table so that two builds can be compared.
std::map<int64_t, uint64_t> OrderChecks;

uint64_t OrderCheck(TMatrixFrame& m, int32_t n) {
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (v >> (8 * i)) & 0xff;
      hash *= 1099511628211ull;
    }
  };
  add(uint64_t(m.FillinCount()));
  for (int32_t i = 1; i <= n; ++i) {
    add(uint64_t(m.InternalRow(i)));
    add(uint64_t(m.InternalCol(i)));
  }
  std::vector<double> x(size_t(n) + 1, 1.0);
  x[0] = 0.0;
  m.Solve(x.data(), nullptr);
  for (double v : x) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    add(bits);
  }
  return hash;
}

void OursOrderAndFactor(benchmark::State& state) {
  const TCircuit& c = Circuit(state.range(0));
  int32_t fillins = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ours = std::make_unique<TOurs>(c);
    ours->Load(c);
    state.ResumeTiming();
    ours->M->Preorder();
    if (ours->M->OrderAndFactorGmin(0, 1e-3, 0) != 0) state.SkipWithError("singular");
    fillins = ours->M->FillinCount();
    state.PauseTiming();
    OrderChecks[state.range(0)] = OrderCheck(*ours->M, c.N);
    ours.reset();
    state.ResumeTiming();
  }
  state.counters["fillins"] = fillins;
  state.counters["n"] = c.N;
}

// A matrix loaded and ordered once, as the benchmarks after the first start from.
std::unique_ptr<TOurs> Ordered(const TCircuit& c) {
  auto ours = std::make_unique<TOurs>(c);
  ours->Load(c);
  ours->M->Preorder();
  ours->M->OrderAndFactorGmin(0, 1e-3, 0);
  return ours;
}

// factor(matrix) at every pass, on values that differ from the last pass's.
template <class Factor>
void OnChangingValues(benchmark::State& state, Factor&& factor) {
  const TCircuit& c = Circuit(state.range(0));
  auto ours = Ordered(c);
  bool odd = false;
  for (auto _ : state) {
    state.PauseTiming();
    ours->Load(c, (odd = !odd) ? 2.0 : 1.0);
    state.ResumeTiming();
    if (factor(*ours->M) != 0) state.SkipWithError("singular");
  }
  state.counters["fillins"] = ours->M->FillinCount();
}

// The refactor runs, as the values changed.
void OursRefactor(benchmark::State& state) {
  OnChangingValues(state, [](TMatrixFrame& m) { return m.FactorGmin(0, 0); });
}

// An ordering that keeps the order found before (every pivot still holds),
// as a simulation meets it at the start of each analysis.
void OursOrderKeptAndFactor(benchmark::State& state) {
  OnChangingValues(state, [](TMatrixFrame& m) { return m.OrderAndFactorGmin(0, 1e-3, 0); });
}

// The clear, the load and the factor of the values last factored (the
// refactor is skipped), as a linear circuit's Newton iteration meets them.
void OursUnchangedLoadAndFactor(benchmark::State& state) {
  const TCircuit& c = Circuit(state.range(0));
  auto ours = Ordered(c);
  for (auto _ : state) {
    ours->Load(c);
    if (ours->M->FactorGmin(0, 0) != 0) state.SkipWithError("singular");
  }
}

// The clear alone, over every element and fill-in.
void OursClear(benchmark::State& state) {
  auto ours = Ordered(Circuit(state.range(0)));
  for (auto _ : state) ours->M->Clear();
}

void OursSolve(benchmark::State& state) {
  const TCircuit& c = Circuit(state.range(0));
  auto ours = Ordered(c);
  std::vector<double> b(c.N + 1, 1.0), x(c.N + 1);
  for (auto _ : state) {
    std::copy(b.begin(), b.end(), x.begin());
    ours->M->Solve(x.data(), nullptr);
    benchmark::DoNotOptimize(x.data());
  }
}

#ifdef BENCH_WITH_KLU
// compressed columns with duplicates summed, 0-based, ground dropped
struct TCsc {
  int32_t N = 0;
  std::vector<int32_t> Ap, Ai;
  std::vector<double> Ax;
  explicit TCsc(const TCircuit& c) : N(c.N) {
    std::vector<TStamp> s;
    for (auto& t : c.Stamps)
      if (t.Row && t.Col) s.push_back(t);
    std::sort(s.begin(), s.end(), [](auto& a, auto& b) { return a.Col != b.Col ? a.Col < b.Col : a.Row < b.Row; });
    Ap.assign(N + 1, 0);
    for (size_t i = 0; i < s.size(); ++i) {
      if (!Ai.empty() && i > 0 && s[i].Col == s[i - 1].Col && s[i].Row == s[i - 1].Row) {
        Ax.back() += s[i].Value;
        continue;
      }
      Ai.push_back(s[i].Row - 1);
      Ax.push_back(s[i].Value);
      Ap[s[i].Col] = int32_t(Ai.size());
    }
    for (int32_t j = 1; j <= N; ++j) Ap[j] = std::max(Ap[j], Ap[j - 1]);
  }
};

struct TKlu {
  klu_common Common;
  klu_symbolic* Symbolic = nullptr;
  klu_numeric* Numeric = nullptr;
  TKlu() { klu_defaults(&Common); }
  ~TKlu() {
    if (Numeric) klu_free_numeric(&Numeric, &Common);
    if (Symbolic) klu_free_symbolic(&Symbolic, &Common);
  }
  bool OrderAndFactor(TCsc& a) {
    Symbolic = klu_analyze(a.N, a.Ap.data(), a.Ai.data(), &Common);
    if (!Symbolic) return false;
    Numeric = klu_factor(a.Ap.data(), a.Ai.data(), a.Ax.data(), Symbolic, &Common);
    return Numeric != nullptr;
  }
  int64_t Fillins(const TCsc& a) const {
    // L and U hold the diagonal twice; entries off the diagonal blocks are kept apart
    return int64_t(Numeric->lnz) + Numeric->unz - a.N + Numeric->nzoff - int64_t(a.Ai.size());
  }
};

void KluOrderAndFactor(benchmark::State& state) {
  TCsc a(Circuit(state.range(0)));
  int64_t fillins = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto klu = std::make_unique<TKlu>();
    state.ResumeTiming();
    if (!klu->OrderAndFactor(a)) state.SkipWithError("klu failed");
    fillins = klu->Fillins(a);
    state.PauseTiming();
    klu.reset();
    state.ResumeTiming();
  }
  state.counters["fillins"] = double(fillins);
  state.counters["n"] = a.N;
}

void KluRefactor(benchmark::State& state) {
  TCsc a(Circuit(state.range(0)));
  TKlu klu;
  klu.OrderAndFactor(a);
  for (auto _ : state)
    if (!klu_refactor(a.Ap.data(), a.Ai.data(), a.Ax.data(), klu.Symbolic, klu.Numeric, &klu.Common))
      state.SkipWithError("klu refactor failed");
  state.counters["fillins"] = double(klu.Fillins(a));
}

void KluSolve(benchmark::State& state) {
  TCsc a(Circuit(state.range(0)));
  TKlu klu;
  klu.OrderAndFactor(a);
  std::vector<double> b(a.N, 1.0), x(a.N);
  for (auto _ : state) {
    std::copy(b.begin(), b.end(), x.begin());
    klu_solve(klu.Symbolic, klu.Numeric, a.N, 1, x.data(), &klu.Common);
    benchmark::DoNotOptimize(x.data());
  }
}
#endif

void Matrices(benchmark::internal::Benchmark* b) {
  for (int64_t i = 0; i < 4; ++i) b->Arg(i);
  b->Unit(benchmark::kMicrosecond);
}

// Each of ours beside KLU's on the same matrix, so that a pair runs seconds
// apart rather than minutes: the machine's speed drifts between them.
void RegisterAll() {
  using TBench = void (*)(benchmark::State&);
  struct TPair {
    const char* Op;
    TBench Ours, Klu;
  };
#ifdef BENCH_WITH_KLU
  const TPair pairs[] = {{"OrderAndFactor", OursOrderAndFactor, KluOrderAndFactor},
                         {"Refactor", OursRefactor, KluRefactor},
                         {"Solve", OursSolve, KluSolve}};
#else
  const TPair pairs[] = {{"OrderAndFactor", OursOrderAndFactor, nullptr},
                         {"Refactor", OursRefactor, nullptr},
                         {"Solve", OursSolve, nullptr}};
#endif
  for (const TPair& p : pairs)
    for (int64_t i = 0; i < 4; ++i) {
      benchmark::RegisterBenchmark((std::string("Ours") + p.Op).c_str(), p.Ours)->Arg(i)->Unit(benchmark::kMicrosecond);
      if (p.Klu)
        benchmark::RegisterBenchmark((std::string("Klu") + p.Op).c_str(), p.Klu)->Arg(i)->Unit(benchmark::kMicrosecond);
    }
  const std::pair<const char*, TBench> others[] = {{"OursOrderKeptAndFactor", OursOrderKeptAndFactor},
                                                   {"OursUnchangedLoadAndFactor", OursUnchangedLoadAndFactor},
                                                   {"OursClear", OursClear}};
  for (const auto& [name, bench] : others) benchmark::RegisterBenchmark(name, bench)->Apply(Matrices);
}

// Keeps every benchmark's time, the median of its repetitions where there
// are several, so that the ratios can be printed after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration ? !Times.count(r.run_name.str()) : r.aggregate_name == "median")
        Times[r.run_name.str()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Unless told otherwise, each benchmark runs five times and the ratios are
// of the medians: a single pass of a large ordering would be its first,
// which alone meets fresh memory. (The runs are not shuffled together: KLU's
// times then move by half with what the others leave in the C heap.)
std::vector<char*> WithDefaults(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char medians[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  bool told = false;
  for (int i = 1; i < argc; ++i) told |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!told) args.insert(args.begin() + 1, {repetitions, medians});
  args.push_back(nullptr);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args = WithDefaults(argc, argv);
  argc = int(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef BENCH_WITH_KLU
  std::printf("\n%-16s %-16s %12s %12s %8s\n", "matrix", "operation", "ours [us]", "KLU [us]", "ratio");
  for (const char* op : {"OrderAndFactor", "Refactor", "Solve"})
    for (int i = 0; i < 4; ++i) {
      auto key = [&](const char* who) {
        std::string k = who;
        k += op;
        k += '/';
        k += std::to_string(i);
        return k;
      };
      auto o = reporter.Times.find(key("Ours"));
      auto k = reporter.Times.find(key("Klu"));
      if (o == reporter.Times.end() || k == reporter.Times.end()) continue;
      std::printf("%-16s %-16s %12.1f %12.1f %8.2f\n", Names[i], op, o->second, k->second, o->second / k->second);
    }
#else
  std::printf("\nKLU not available: no ratios.\n");
#endif
  for (const auto& [which, check] : OrderChecks)
    std::printf("%-16s pivots, fill-ins and solution: %016llx\n", Names[which], (unsigned long long)check);
  benchmark::Shutdown();
  return 0;
}
