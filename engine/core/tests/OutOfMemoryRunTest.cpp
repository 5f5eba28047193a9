// Out of memory wherever it strikes while a deck is read, expanded, built and
// run: the run ends as incomplete with the heap's message, and the
// simulation then frees what it holds soundly (the sanitizer build checks
// every free).
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "MessageKinds.h"
#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "runtime/EngineHeap.h"

namespace {
class OutOfMemoryRun : public TSimulationRun {
protected:
  OutOfMemoryRun() : TSimulationRun("pellar-oom") {}
};

class TErrorKeepingSimulation : public TNsxSimulation {
public:
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override {
    if (kind == mkError) Errors.push_back(text);
    TNsxSimulation::AddHostMessage(kind, text, lineNumber);
  }
  bool SaysOutOfMemory(const std::string& errorFile) const {
    for (const std::string& e : Errors)
      if (e.find("allocate") != std::string::npos || e.find("Out of Memory") != std::string::npos) return true;
    return errorFile.find("allocate") != std::string::npos;
  }
  std::vector<std::string> Errors;
};

// Subcircuits, continuation lines, an expression and a transient: each step
// that rewrites cards gets its turn to fail.
const char* const kDeck =
    "out of memory\n.subckt leaf a b\nr1 a b 1k\n+ tc=0.001\nc1 a b 1n\n.ends\n"
    ".subckt pair a b\nx1 a b leaf\nx2 a b leaf\n.ends\nx1 1 0 pair\nx2 1 2 pair\n"
    ".param g=2\ne1 3 0 1 0 {g}\nr3 3 0 1k\nv1 1 0 pulse(0 1 0 1u 1u 5u 10u)\n.tran 1u 20u\n.end\n";
}  // namespace

TEST_F(OutOfMemoryRun, EndsAsIncompleteWithItsMessageWhereverItStrikes) {
  int failures = 0;
  for (int nth = 1; nth < 5000; ++nth) {
    SCOPED_TRACE(nth);
    int status = rsNone;
    bool said = false;
    {
      TErrorKeepingSimulation sim;
      FailEngineAllocation(nth);
      Run(sim, kDeck);
      FailEngineAllocation(0);
      status = sim.GetStatus();
      said = sim.SaysOutOfMemory(ErrorFile());
    }
    if (status == rsSuccess) break;  // the run made fewer requests: every one has failed once
    ++failures;
    EXPECT_EQ(status, rsIncomplete);
    EXPECT_TRUE(said);
  }
  EXPECT_GT(failures, 100);
}

namespace {
// Out of memory outside the engine heap while the cards are read: the
// reader's own lines and lists come from the C++ heap.
class TReaderOutOfMemory : public TErrorKeepingSimulation {
  void ReadDeck() override {
    TErrorKeepingSimulation::ReadDeck();
    throw std::bad_alloc();
  }
};
}  // namespace

TEST_F(OutOfMemoryRun, OutOfMemoryWhileReadingTheDeckSaysSo) {
  TReaderOutOfMemory sim;
  Run(sim, kDeck);
  EXPECT_EQ(sim.GetStatus(), rsIncomplete);
  ASSERT_EQ(sim.Errors.size(), 1u);
  EXPECT_EQ(sim.Errors[0], "Error: out of memory while reading the deck");
}
