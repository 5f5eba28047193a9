// Building a circuit from its cards: a deck of resistors under one model,
// read through both card passes into models, instances and nodes. The time
// per card must stay flat as the deck grows (no lookup scans the deck), so
// the benchmark reports its complexity over the deck sizes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Circuit.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "ModelCards.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// ".model rmod r" and a chain of resistors, every one under that model; the
// last card repeats the first name, as a careless deck may.
TCard* ResistorDeck(int count) {
  TCard* first = nullptr;
  TCard** link = &first;
  int line = 2;
  auto add = [&](const std::string& text) {
    auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
    card->LineNumber = line++;
    card->Text = CopyString(text.c_str());
    *link = card;
    link = &card->Next;
  };
  add(".model rmod r tc1=0.001");
  char text[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(text, sizeof text, "r%d n%d n%d rmod 1k", i, i, i + 1);
    add(text);
  }
  add("r1 n1 0 rmod 2k");
  return first;
}

void BuildResistorDeck(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TSimulator simulator;
  EngineReferences().Simulator = &simulator;
  for (auto _ : state) {
    state.PauseTiming();
    ResetSymbolTables();
    ResetModelCards();
    TCard* deck = ResistorDeck(count);
    state.ResumeTiming();

    TSymbolTable* table = NewSymbolTable(count + 2);
    SetCurrentSymbolTable(table);
    auto circuit = std::make_unique<TCircuit>(nullptr, &simulator);
    ParseDotCards(circuit.get(), deck, table, nullptr);
    benchmark::DoNotOptimize(ParseDeviceCards(circuit.get(), deck, table, nullptr));
    FreeModelList();

    state.PauseTiming();
    circuit.reset();
    SetCurrentSymbolTable(nullptr);
    FreeSymbolTable(table);
    FreeCardList(deck);
    state.ResumeTiming();
  }
  ResetEngineReferences();
  state.SetComplexityN(count);
  state.counters["cards/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BuildResistorDeck)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

// Reading a deck whose one source card goes on over N "+" lines: the time
// per line must stay flat (the join is linear in the deck's size).
void ReadContinuationDeck(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  char pattern[] = "/tmp/continuationbenchXXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  {
    std::ofstream deck(pattern, std::ios::binary);
    deck << "continuations\nv1 1 0 pwl(0 0\n";
    for (int i = 1; i <= count; ++i) deck << "+ " << i << "u " << i % 2 << "\n";
    deck << "+ )\nr1 1 0 1k\n.end\n";
  }
  for (auto _ : state) {
    TTextFile file;
    if (!OpenTextForRead(file, pattern)) {
      state.SkipWithError("cannot read the deck");
      break;
    }
    TCard* cards = nullptr;
    ReadNetlistLines(file, cards);
    benchmark::DoNotOptimize(cards);
    state.PauseTiming();
    file.Close();
    FreeCardList(cards);
    state.ResumeTiming();
  }
  std::remove(pattern);
  state.SetComplexityN(count);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ReadContinuationDeck)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
}  // namespace

BENCHMARK_MAIN();
