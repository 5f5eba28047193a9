// The digital gates and the analog-digital bridges run through whole decks:
// operating points through both bridges and a gate, and a transient whose
// analog edge comes back through them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractCircuit.h"
#include "TNode.h"
#include "codemodels/models/FileTokens.h"

namespace {
class DigitalRun : public TSimulationRun {
protected:
  DigitalRun() : TSimulationRun("pellar-digital") {}
  void TearDown() override {
    Sim.reset();
    TSimulationRun::TearDown();
  }
  void Run(const std::string& cards) {
    Sim.reset();  // one simulation at a time
    Sim = std::make_unique<TNsxSimulation>();
    TSimulationRun::Run(*Sim, "digital\n" + cards + ".end\n");
  }
  double V(const char* node) {
    TAbstractCircuit* circuit = Sim->GetCircuit();
    for (TNode* n = circuit->GetNodes(); n; n = n->Next)
      if (n->Name && std::string(n->Name) == node) return circuit->GetRhsOld()[n->Number];
    ADD_FAILURE() << "no node " << node;
    return 0;
  }
  std::unique_ptr<TNsxSimulation> Sim;
};

// An analog source through an adc_bridge, a gate and a dac_bridge into 1k.
std::string Chain(const char* source, const char* gate, const char* dac = "") {
  return std::string("v1 a 0 ") + source + "\na1 [a] [d1] adc\na2 [d1 d1] d2 g\na3 [d2] [out] dac\nr1 out 0 1k\n" +
         ".model adc adc_bridge\n.model g " + gate + "\n.model dac dac_bridge" + dac + "\n";
}
}  // namespace

TEST_F(DigitalRun, OperatingPointsPassThroughBridgesAndGates) {
  const struct {
    const char* source;
    const char* gate;
    const char* dac;
    double out;
  } cases[] = {
      {"0.1", "d_and", "", 0.0},
      {"0.9", "d_and", "", 1.0},
      {"0.5", "d_and", "", 0.5},
      {"0.9", "d_nand", "", 0.0},
      {"0.1", "d_nor", "", 1.0},
      {"0.9", "d_xor", "", 0.0},
      {"0.5", "d_or", " out_low=0 out_high=5", 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gate) + " " + c.source);
    Run(Chain(c.source, c.gate, c.dac) + ".op\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("out"), c.out, 1e-9);
  }
}

TEST_F(DigitalRun, TransientEdgesComeBackThroughTheChain) {
  const struct {
    const char* gate;
    const char* stop;
    double out;
  } cases[] = {
      {"d_and", "5n", 0.0},
      {"d_and", "20n", 1.0},
      {"d_and", "45n", 0.0},
      {"d_nand", "20n", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gate) + " " + c.stop);
    Run(Chain("pulse(0 1 10n 1n 1n 20n 100n)", c.gate) + ".tran 0.1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("out"), c.out, 1e-9);
  }
}

// A vector file through a gate and a dac_bridge: the file's edges, delayed
// by the gate and ramped by the bridge, cross half the swing at the middle
// of each ramp (the level there is within 1 mV of 0.5, so the crossing is
// within 1 ps).
TEST_F(DigitalRun, VectorFileEdgesCrossAtTheGateDelaysPlusHalfTheRamp) {
  std::ofstream(Dir / "source.txt") << "* two outputs\n0 0s 1s\n10n 1s 1s\n30n 0s 1s\n";
  const std::string deck =
      "a1 [s1 s2] src\na2 [s1 s2] d g\na3 [d] [out] dac\nr1 out 0 1k\n"
      ".model src d_source\n.model g d_and rise_delay=5n fall_delay=3n\n.model dac dac_bridge\n";
  const struct {
    const char* stop;
    double out, tolerance;
  } cases[] = {
      {"14.9n", 0.0, 1e-9}, {"15.5n", 0.5, 1e-3}, {"20n", 1.0, 1e-9}, {"33.5n", 0.5, 1e-3}, {"40n", 0.0, 1e-9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run(deck + ".tran 0.1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("out"), c.out, c.tolerance);
  }
}

TEST(SpiceNumberReader, ScaleLettersAndSinglePrecision) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"10meg", true, 1e7}, {"2mil", true, 5.08e-5}, {"3x", true, 3},   {"1.5ns", true, 1.5e-9},
               {"4K", true, 4e3},    {"7m", true, 7e-3},      {"zz", false, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -1;
    EXPECT_EQ(ReadSpiceNumber(c.text, &value), c.ok);
    EXPECT_EQ(value, static_cast<double>(static_cast<float>(c.value)));
  }
}

// Files the source must not drive from: a bad row fails the whole file, and
// a file without data lines (or past its last row) reads no row.
TEST_F(DigitalRun, VectorFileFaultsLeaveTheSourceSilent) {
  const struct {
    const char* file;
    const char* stop;
    double out;
    bool readFailure;
  } cases[] = {
      {"0 1s\n10n 0s 1s\n", "20n", 0.0, true},  // one token too many
      {"0 1s\n0 0s\n", "20n", 0.0, true},       // time does not increase
      {"0 1s\n10n 1q\n", "20n", 0.0, true},     // no such value
      {"* only comments\n  **\n", "20n", 0.0, false},
      {"0 0s\n1n 1s\n", "30n", 1.0, false},  // calls after the last row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(Dir / "source.txt") << c.file;
    Run("a1 [s] src\na3 [s] [out] dac\nr1 out 0 1k\n.model src d_source\n.model dac dac_bridge\n.tran 0.1n " +
        std::string(c.stop) + "\n");
    ASSERT_EQ(Sim->GetStatus(), c.readFailure ? rsErrors : rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("out"), c.out, 1e-9);
    Sim.reset();  // closes the .err
    EXPECT_EQ(ErrorFile().find("source.in file was not read successfully") != std::string::npos, c.readFailure);
  }
}
