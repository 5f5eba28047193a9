// SimCode devices through whole decks: a vector file drives an AND2 model
// whose output comes back to analog through a voltage bridge; run-time
// errors and supply reports reach the error file and the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractCircuit.h"
#include "TNode.h"

namespace {
const char* kLibrary =
    "# AND2 source\n"
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "INTEGERS row;\n"
    "TABLE row A B Y\n"
    "  0 X L\n"
    "  X 0 L\n"
    "  1 1 H ;\n"
    "DRIVE Y = (v0=vol_param, v1=voh_param, ttlh=1n, tthl=1n);\n"
    "DELAY Y = 10n;\n"
    "EXIT;\n"
    "# ZERODELAY source\n"
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "REALS d = 0.0;\n"
    "STATE Y = ZERO;\n"
    "DELAY Y = d;\n"
    "EXIT;\n"
    "# SUPPLY source\n"
    "INPUTS VCC, GND, A;\n"
    "OUTPUTS Y;\n"
    "PWR_GND_PINS = (VCC, GND);\n"
    "SUPPLY_MIN_MAX = (0.0, 4.5);\n"
    "STATE Y = ZERO;\n"
    "DELAY Y = 1n;\n"
    "EXIT;\n"
    "# POW source\n"
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "INTEGERS i;\n"
    "REALS x;\n"
    "i = (2 POW 3);\n"
    "x = (2.0 POW 3.0);\n"
    "IF ((i = 8) && (x = 8.0)) THEN BEGIN\n"
    "  STATE Y = ONE;\n"
    "END;\n"
    "DELAY Y = 1n;\n"
    "EXIT;\n";

class SimCodeRun : public TSimulationRun {
protected:
  SimCodeRun() : TSimulationRun("pellar-simcode") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSimulationRun::SetUp());
    std::ofstream(Dir / "sim_code.txt") << kLibrary;
    std::ofstream(Dir / "source.txt") << "// A and B\n0 0 0\n10n 1 1\n";
  }
  void TearDown() override {
    Sim.reset();
    TSimulationRun::TearDown();
  }
  void Run(const std::string& func, const std::string& analysis, const std::string& extra = "") {
    Sim.reset();
    Sim = std::make_unique<TNsxSimulation>();
    TSimulationRun::Run(*Sim, "simcode\na1 [a b] src\na2 [a b] [y] and2\na3 [y] [vy] dav\nr1 vy 0 1k\n" +
                                  std::string(".model src xsource state=[0 5] strength=[100 10]\n") +
                                  ".model and2 xsimcode func=" + func + extra + "\n.model dav xdav\n" + analysis +
                                  ".end\n");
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
}  // namespace

// Both inputs rise at 10 ns, the output 10 ns later, and the bridge ramps
// from vol to voh over the drive's 1 ns.
TEST_F(SimCodeRun, And2OutputRampsFromVolToVohAfterItsDelay) {
  const struct {
    const char* stop;
    double vy, tolerance;
  } cases[] = {
      {"5n", 0.15, 1e-9}, {"19.9n", 0.15, 1e-9}, {"20.5n", 2.325, 2e-2}, {"21n", 4.5, 2e-2}, {"25n", 4.5, 1e-9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run("AND2", std::string(".tran 0.1n ") + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile() << [&] {
      std::string all;
      for (auto& e : std::filesystem::directory_iterator(Dir))
        all += e.path().string() + "\n" + (e.is_regular_file() ? ReadFile(e.path()) : "") + "\n";
      return all;
    }();
    EXPECT_NEAR(V("vy"), c.vy, c.tolerance);
  }
}

TEST_F(SimCodeRun, ZeroDelayStopsTheRunWithItsErrorText) {
  Run("ZERODELAY", ".tran 0.1n 5n\n");
  const std::string errors = ErrorFile();
  EXPECT_NE(errors.find("XSIMCODE: Run-Time error encountered in sim-code."), std::string::npos) << errors;
  EXPECT_NE(errors.find("DELAY MUST BE_GREATER THAN ZERO in SET DELAY @ PC="), std::string::npos) << errors;
}

TEST_F(SimCodeRun, PowGivesEightInBothEvaluators) {
  Run("POW", ".tran 0.1n 5n\n");
  ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
  EXPECT_NEAR(V("vy"), 4.5, 1e-9);
}
