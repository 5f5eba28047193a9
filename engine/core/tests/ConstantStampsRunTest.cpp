// Transient loads that keep the resistors', capacitors' and voltage
// sources' stamps between iterations, beside the devices that stamp anew at
// every one (on the same nodes), end where the same circuits end loaded
// whole at every iteration: values that follow "time" (here by adding zero)
// hold no stamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulationRunFixture.h"

namespace {
class ConstantStampsRun : public TOwnedSimulationRun<> {
protected:
  ConstantStampsRun() : TOwnedSimulationRun("pellar-constant-stamps") {}
  std::vector<double> Final(const std::string& deck, const std::vector<const char*>& nodes) {
    RunDeck(deck);
    std::vector<double> values;
    for (const char* node : nodes) values.push_back(V(node));
    return values;
  }
};

// The deck with each %R%, %C% replaced by a plain value or by one that follows time.
std::string Deck(std::string text, bool whole) {
  for (const auto& [mark, plain] : {std::pair{"%R2%", "220"}, {"%C2%", "1e-11"}, {"%R%", "1000"}, {"%C%", "1e-9"}}) {
    const std::string value = whole ? std::string("{") + plain + " + 0*time}" : plain;
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, std::string(mark).size(), value);
  }
  return text;
}
}  // namespace

TEST_F(ConstantStampsRun, HeldStampsEndWhereWholeLoadsEnd) {
  const struct {
    const char* Name;
    const char* Cards;
    std::vector<const char*> Nodes;
  } cases[] = {
      {"an rc ladder", "v1 in 0 pwl(0 0 1u 1 2u 1 3u 0)\nr1 in a %R%\nc1 a 0 %C%\nr2 a b %R%\nc2 b 0 %C%\n"
                       "r3 b c %R2%\nc3 c 0 %C2%\n.tran 20n 4u\n",
       {"a", "b", "c"}},
      {"an rlc ladder", "v1 in 0 pwl(0 0 1u 1 2u 1 3u 0)\nr1 in a %R%\nc1 a 0 %C%\nl1 a b 10m\nc2 b 0 %C%\n"
                        "r2 b c %R2%\ng1 c 0 a 0 1m\nc3 c 0 %C2%\nr3 c 0 %R%\n.tran 20n 4u\n",
       {"a", "b", "c"}},
      {"a diode clamp", "v1 in 0 sin(0 3 1meg)\nr1 in a %R%\nc1 a 0 %C2%\nd1 a b dm\nr2 b 0 %R2%\nc2 b 0 %C%\n"
                        ".model dm d(is=1e-14 cjo=2p)\n.tran 5n 2.3u\n",
       {"a", "b"}},
      {"a level-1 inverter", "vdd vdd 0 5\nv1 in 0 pulse(0 5 0.1u 20n 20n 0.4u 1u)\nrg in g %R%\n"
                             "m1 out g 0 0 nch l=2u w=4u\nm2 out g vdd vdd pch l=2u w=10u\nc1 out 0 %C2%\n"
                             "r1 out 0 100k\n.model nch nmos(level=1 vto=0.8 kp=5e-5)\n"
                             ".model pch pmos(level=1 vto=-0.8 kp=2e-5)\n.tran 5n 1.55u\n",
       {"g", "out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<double> held = Final(std::string("constant stamps\n") + Deck(c.Cards, false) + ".end\n", c.Nodes);
    const std::vector<double> whole = Final(std::string("constant stamps\n") + Deck(c.Cards, true) + ".end\n", c.Nodes);
    // (a load that starts from wrong values still converges, to within the
    // tolerances: only rounding may part the two)
    for (size_t k = 0; k < c.Nodes.size(); ++k) EXPECT_NEAR(held[k], whole[k], 1e-12) << c.Nodes[k];
  }
}
