// Decks that cannot be solved or evaluated: each run ends without success
// and says why, instead of crashing, overrunning its vectors or reporting a
// made-up solution.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MessageKinds.h"
#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractCircuit.h"
#include "TNode.h"

namespace {
struct TRunMessage {
  int Kind;
  std::string Text;
  int Line;
};

// The simulation with its messages kept, as the host's panel would show them.
class TMessageListSimulation : public TNsxSimulation {
public:
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override {
    Messages.push_back({kind, text, lineNumber});
    TNsxSimulation::AddHostMessage(kind, text, lineNumber);
  }
  std::vector<TRunMessage> Messages;
};

class RefusedDeck : public TOwnedSimulationRun<TMessageListSimulation> {
protected:
  RefusedDeck() : TOwnedSimulationRun("pellar-refused") {}
  void Run(const std::string& deck) { RunDeck(deck); }
  std::string AllMessages() const {
    std::string all;
    for (const TRunMessage& m : Sim->Messages)
      all += std::to_string(m.Kind) + " line " + std::to_string(m.Line) + ": " + m.Text + "\n";
    return all;
  }
  bool HasMessage(int kind, const std::string& text, int line) const {
    for (const TRunMessage& m : Sim->Messages)
      if (m.Kind == kind && m.Text == text && m.Line == line) return true;
    return false;
  }
};
}  // namespace

TEST_F(RefusedDeck, UnsolvableOrUnevaluableDecksEndWithTheirMessage) {
  struct Case {
    const char* Deck;  // the cards after the title
    int Kind;
    const char* Message;
    int Line;
  } cases[] = {
      // A node that only a current source feeds: no equation holds there.
      {"r1 1 0 1k\ni1 2 0 1m\n", mkWarning, "singular matrix:  check nodes 2 and 2", -1},
      // A source with both ends on one node: its current is unknowable.
      {"v1 0 0 1\n", mkError, "Error: Voltage source v1 is shorted: both terminals on node 0", 2},
      {"r1 1 0 1k\nv1 1 1 1\n", mkError, "Error: Voltage source v1 is shorted: both terminals on node 1", 3},
      // A node that only an expression reads.
      {"b1 0 0 i={v(a)}\n", mkWarning, "singular matrix:  check nodes a and a", -1},
      // A current source in series with a resistor into a dead end.
      {"i1 0 1 1m\nr1 1 2 1k\n", mkWarning, "singular matrix:  check nodes 2 and 2", -1},
      // Parameters whose values need themselves.
      {".param a={a+1}\nr1 1 0 {a}\n", mkError, "Error: Parameter a refers to itself", 2},
      {".param p={p}\nr1 1 0 {p}\n", mkError, "Error: Parameter p refers to itself", 2},
      // Through another: b, read after a, cannot be had while a is worked out.
      {".param a={b+1}\n.param b={2*a}\nr1 1 0 {a}\n", mkError, "Error: Unknown variable b", 2},
      // A source that cannot be evaluated ends the operating point.
      {"r1 2 0 1k\nb1 2 0 i={m}\n", mkError, "Error: Cannot evaluate device equation for b1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Deck);
    Run(std::string("refused\n") + c.Deck + ".op\n.end\n");
    EXPECT_NE(Sim->GetStatus(), rsSuccess) << AllMessages();
    EXPECT_TRUE(HasMessage(c.Kind, c.Message, c.Line)) << AllMessages();
    Sim.reset();
  }
}

TEST_F(RefusedDeck, SecondDeviceOfANameIsAnErrorAndTheFirstStays) {
  struct Case {
    const char* Deck;
    double V2;  // with the first card's device alone
  } cases[] = {
      // The second r1 would make it 3k.
      {"v1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\nr1 1 2 3k\n", 0.5},
      // The second v1 would move it onto node 2.
      {"v1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\nv1 2 0 4\n", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Deck);
    Run(std::string("duplicates\n") + c.Deck + ".op\n.end\n");
    EXPECT_NE(Sim->GetStatus(), rsSuccess);
    EXPECT_TRUE(HasMessage(mkError, "Device already exists, existing one being used", 5)) << AllMessages();
    TAbstractCircuit* circuit = Sim->GetCircuit();
    ASSERT_NE(circuit, nullptr);
    TNode* node = circuit->GetNodes();
    while (node && !(node->Name && std::string(node->Name) == "2")) node = node->Next;
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(circuit->GetRhsOld()[node->Number], c.V2, 1e-9);
    Sim.reset();
  }
}

TEST_F(RefusedDeck, FaultsThatPassedSilentlyGetAMessageOnTheirLine) {
  using namespace std::string_literals;
  struct Case {
    std::string Deck;  // the cards after the title
    int Status;
    int Kind;
    std::string Message;
    int Line;
  } cases[] = {
      // An overflowing value would be an infinite resistance: an open.
      {"v1 1 0 1\nr1 1 0 1e999\n.op\n", rsErrors, mkError, "Error: Number out of range: 1e999", 3},
      {"v1 1 0 1\nr1 1 0 {2*1e999}\n.op\n", rsErrors, mkError, "Error: Number out of range: 1e999", 3},
      // A NUL would cut the card to "r1 1 0 1" and leave the rest unread.
      {"v1 1 0 1\nr1 1 0 1\0k\nr2 1 0 1k\n.op\n"s, rsErrors, mkError, "Error: NUL character in the line: line refused",
       3},
      // An output node that no device reaches.
      {"v1 1 0 1\nr1 1 0 1k\n.tf v(9) v1\n", rsIncomplete, mkError, "Error: Output node 9 is not in the circuit", 4},
      {"v1 1 0 1\nr1 1 0 1k\n.tf v(1,9) v1\n", rsIncomplete, mkError, "Error: Output node 9 is not in the circuit", 4},
      {"v1 1 0 1 ac 1\nr1 1 0 1k\n.noise v(9) v1 dec 1 1 10\n", rsIncomplete, mkError,
       "Error: Output node 9 is not in the circuit", 4},
      // Nothing to run: the run goes on and says so.
      {"v1 1 0 1\nr1 1 0 1k\n", rsWarnings, mkWarning, "No analysis cards: nothing to simulate", -1},
      {".op\n", rsWarnings, mkWarning, "No devices in the circuit", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Deck);
    Run("silent\n" + c.Deck + ".end\n");
    EXPECT_EQ(Sim->GetStatus(), c.Status) << AllMessages();
    EXPECT_TRUE(HasMessage(c.Kind, c.Message, c.Line)) << AllMessages();
    Sim.reset();
  }
}

// A refused analysis card says why nothing runs; the deck is not also
// reported as having no analysis.
TEST_F(RefusedDeck, ARefusedAnalysisCardIsNotAlsoAMissingOne) {
  Run("refused\nv1 1 0 1\nr1 1 0 1k\n.tran 0 5m\n.end\n");
  EXPECT_NE(Sim->GetStatus(), rsSuccess);
  EXPECT_TRUE(HasMessage(mkError, "Error: the .tran step must be above 0", 4)) << AllMessages();
  EXPECT_FALSE(HasMessage(mkWarning, "No analysis cards: nothing to simulate", -1)) << AllMessages();
}
