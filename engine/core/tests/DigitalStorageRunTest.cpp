// The digital storage and clocked models run through whole decks: vector
// files drive flip-flops, latches, the RAM and the state machine, and
// dac_bridge outputs (1 ns ramps) show their edges, so a level within 1 mV of
// 0.5 at a time puts the crossing within 1 ps of it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractCircuit.h"
#include "TNode.h"

namespace {
class DigitalStorageRun : public TOwnedSimulationRun<> {
protected:
  DigitalStorageRun() : TOwnedSimulationRun("pellar-digital-storage") {}
  void Run(const std::string& cards) { RunDeck("digital storage\n" + cards + ".end\n"); }
  void File(const char* name, const std::string& text) { std::ofstream(Dir / name) << text; }
  // The error file, complete once the simulation is gone.
  std::string Errors() {
    Sim.reset();
    return ErrorFile();
  }
};

struct TCheck {
  const char* stop;
  double v, tolerance;
};
constexpr double kEdge = 1e-3, kLevel = 1e-9;

// The "d_source" columns clk and data: rising clock at 10n and 30n, data 1 until 20n.
constexpr const char* kClockAndData = "0 0s 1s\n10n 1s 1s\n20n 0s 0s\n30n 1s 0s\n40n 0s 0s\n";
}  // namespace

TEST_F(DigitalStorageRun, DffTakesDataAtTheClockDelayPlusTheEdgeDelay) {
  File("source.txt", kClockAndData);
  const std::string deck =
      "a1 [c d] src\na2 d c null null q qn ff\na3 [q qn] [vq vqn] dac\nr1 vq 0 1k\nr2 vqn 0 1k\n"
      ".model src d_source\n.model ff d_dff\n.model dac dac_bridge\n";
  const struct {
    const char* stop;
    double q, qn, tolerance;
  } cases[] = {{"11.9n", 0, 1, kLevel},
               {"12.5n", 0.5, 0.5, kEdge},
               {"20n", 1, 0, kLevel},
               {"32.5n", 0.5, 0.5, kEdge},
               {"40n", 0, 1, kLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run(deck + ".tran 0.1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("vq"), c.q, c.tolerance);
    EXPECT_NEAR(V("vqn"), c.qn, c.tolerance);
  }
}

// Each storage type from a vector file of its inputs; q and qn are read at
// the stop time.
TEST_F(DigitalStorageRun, StorageTypesFollowTheirRules) {
  const struct {
    const char* what;
    const char* model;
    const char* columns;  // of the source, in file order
    const char* ports;    // of the storage instance before q and qn
    const char* file;
    const char* stop;
    double q, qn, tolerance;
  } cases[] = {
      {"set and reset ONE", "d_dff", "c d s r", "d c s r", "0 0s 1s 1s 1s\n10n 1s 1s 1s 1s\n", "15n", 0.5, 0.5, kLevel},
      {"set and reset ONE at dc", "d_dff", "c d s r", "d c s r", "0 0s 1s 1s 1s\n", "1n", 0.5, 0.5, kLevel},
      {"reset ONE ignores the clock", "d_dff", "c d s r", "d c s r", "0 0s 1s 0s 1s\n10n 1s 1s 0s 1s\n", "20n", 0, 1,
       kLevel},
      {"released reset keeps the output", "d_dff", "c d s r", "d c s r",
       "0 0s 1s 0s 1s\n10n 1s 1s 0s 1s\n20n 0s 1s 0s 0s\n", "30n", 0, 1, kLevel},
      {"set ONE drives ONE", "d_dff", "c d s r", "d c s r", "0 0s 0s 0s 0s\n10n 0s 0s 1s 0s\n", "20n", 1, 0, kLevel},
      {"clock from UNKNOWN", "d_dff", "c d", "d c null null", "0 Us 1s\n10n 1s 1s\n", "20n", 1, 0, kLevel},
      {"jk toggles once", "d_jkff", "c j k", "j k c null null", "0 0s 1s 1s\n10n 1s 1s 1s\n", "20n", 1, 0, kLevel},
      {"jk toggles back", "d_jkff", "c j k", "j k c null null",
       "0 0s 1s 1s\n10n 1s 1s 1s\n20n 0s 1s 1s\n30n 1s 1s 1s\n", "40n", 0, 1, kLevel},
      {"jk resets", "d_jkff", "c j k", "j k c null null", "0 0s 0s 1s\n10n 1s 0s 1s\n", "20n", 0, 1, kLevel},
      {"sr both ONE", "d_srff", "c s r", "s r c null null", "0 0s 1s 1s\n10n 1s 1s 1s\n", "20n", 0.5, 0.5, kLevel},
      {"sr sets", "d_srff", "c s r", "s r c null null", "0 0s 1s 0s\n10n 1s 1s 0s\n", "20n", 1, 0, kLevel},
      {"t toggles", "d_tff", "c t", "t c null null", "0 0s 1s\n10n 1s 1s\n20n 0s 1s\n30n 1s 1s\n", "25n", 1, 0, kLevel},
      {"t toggles back", "d_tff", "c t", "t c null null", "0 0s 1s\n10n 1s 1s\n20n 0s 1s\n30n 1s 1s\n", "40n", 0, 1,
       kLevel},
      {"t UNKNOWN", "d_tff", "c t", "t c null null", "0 0s Us\n10n 1s Us\n", "20n", 0.5, 0.5, kLevel},
      {"latch follows its data", "d_dlatch", "d e", "d e null null", "0 0s 1s\n10n 1s 1s\n", "12.5n", 0.5, 0.5, kEdge},
      {"latch holds while disabled", "d_dlatch", "d e", "d e null null", "0 0s 0s\n10n 1s 0s\n", "20n", 0, 1, kLevel},
      {"latch copies on enable", "d_dlatch", "d e", "d e null null", "0 0s 0s\n10n 1s 0s\n20n 1s 1s\n", "22.5n", 0.5,
       0.5, kEdge},
      {"latch enabled at dc", "d_dlatch", "d e", "d e null null", "0 1s 1s\n", "1n", 1, 0, kLevel},
      {"sr latch sets", "d_srlatch", "s r e", "s r e null null", "0 0s 0s 1s\n10n 1s 0s 1s\n", "20n", 1, 0, kLevel},
      {"sr latch resets on enable", "d_srlatch", "s r e", "s r e null null", "0 1s 0s 1s\n10n 0s 1s 0s\n20n 0s 1s 1s\n",
       "30n", 0, 1, kLevel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    File("source.txt", c.file);
    Run(std::string("a1 [") + c.columns + "] src\na2 " + c.ports +
        " q qn ff\na3 [q qn] [vq vqn] dac\nr1 vq 0 1k\nr2 vqn 0 1k\n.model src d_source\n.model ff " + c.model +
        "\n.model dac dac_bridge\n.tran 0.1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("vq"), c.q, c.tolerance);
    EXPECT_NEAR(V("vqn"), c.qn, c.tolerance);
  }
}

// 1 MHz from the oscillator (ONE in the second half of each cycle, 1 ns
// rise delay), divided by three (1 ns more), ramped by the bridge. With
// i_count 1 the divider starts high and the first edge (count 2) ends it.
TEST_F(DigitalStorageRun, OscillatorThroughDividerEdges) {
  const struct {
    const char* divider;
    const char* stop;
    double v, tolerance;
  } cases[] = {{"", "0.4u", 0, kLevel},        {"", "0.5025u", 0.5, kEdge},       {"", "1u", 1, kLevel},
               {"", "1.5025u", 0.5, kEdge},    {"", "2.8u", 0, kLevel},           {"", "3.5025u", 0.5, kEdge},
               {"", "4.2u", 1, kLevel},        {" i_count=1", "0.4u", 1, kLevel}, {" i_count=1", "0.5025u", 0.5, kEdge},
               {" i_count=1", "1u", 0, kLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.divider) + " " + c.stop);
    Run(std::string("v1 c 0 0\na1 c o osc\na2 o f div\na3 [f] [vf] dac\nr1 vf 0 1k\n"
                    ".model osc d_osc cntl_array=[-1 1] freq_array=[0 2e6]\n.model div d_fdiv div_factor=3") +
        c.divider + "\n.model dac dac_bridge\n.tran 10n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("vf"), c.v, c.tolerance);
  }
}

// An initial phase of -90 degrees starts at 0.75 cycles: the next rise is
// at 1.5 cycles, 0.75 us, and the fall half a cycle later.
TEST_F(DigitalStorageRun, OscillatorInitialPhase) {
  const std::string deck =
      "v1 c 0 0\na1 c o osc\na3 [o] [vo] dac\nr1 vo 0 1k\n"
      ".model osc d_osc cntl_array=[-1 1] freq_array=[0 2e6] init_phase=-90\n.model dac dac_bridge\n";
  const TCheck cases[] = {
      {"0.7u", 0, kLevel}, {"0.7515u", 0.5, kEdge}, {"1u", 1, kLevel}, {"1.2515u", 0.5, kEdge}, {"1.5u", 0, kLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run(deck + ".tran 10n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("vo"), c.v, c.tolerance);
  }
}

// A frequency that is not positive is clamped, with the message, and the
// oscillator then never reaches an edge.
TEST_F(DigitalStorageRun, OscillatorClampsAFrequencyThatIsNotPositive) {
  const struct {
    const char* control;
    const char* arrays;
  } cases[] = {
      {"-2", "cntl_array=[-1 1] freq_array=[0 2e6]"},       // extrapolated below 0
      {"-1", "cntl_array=[-1 1] freq_array=[0 2e6]"},       // exactly 0 at the first point
      {"0.5", "cntl_array=[-1 0 1] freq_array=[1e6 0 0]"},  // exactly 0 inside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.arrays);
    Run(std::string("v1 c 0 ") + c.control + "\na1 c o osc\na3 [o] [vo] dac\nr1 vo 0 1k\n.model osc d_osc " + c.arrays +
        "\n.model dac dac_bridge\n.tran 10n 2u\n");
    EXPECT_NEAR(V("vo"), 0.0, kLevel);
    EXPECT_NE(Errors().find("Lower frequency level has been clamped to 0.0 Hz"), std::string::npos);
  }
}

// The RAM's data bit over a pulldown: a strong output wins, a released one
// (HI_IMPEDANCE) lets the pulldown's ZERO through; UNKNOWN reads 0.5 V.
TEST_F(DigitalStorageRun, RamReadsWritesAndReleasesItsOutput) {
  // Columns: din a0 a1 we s0 s1 s2; select_value 5 selects on (1, 0, 1).
  File("source.txt",
       "0 0s 0s 0s 0s 1s 0s 1s\n"
       "20n 0s 1s 0s 0s 1s 0s 1s\n"     // read word 1: U
       "40n 1s 1s 0s 1s 1s 0s 1s\n"     // write 1 to word 1
       "60n 1s 1s 0s 0s 1s 0s 1s\n"     // read word 1: 1
       "80n 1s 0s 0s 0s 1s 0s 1s\n"     // read word 0: U
       "100n 0s Us 0s 1s 1s 0s 1s\n"    // write with a0 unknown
       "120n 0s 1s 0s 0s 1s 0s 1s\n"    // read word 1: U again
       "140n 0s 1s 0s 0s 1s 1s 1s\n");  // deselect in read mode
  const std::string deck =
      "a1 [din a0 a1 we s0 s1 s2] src\na2 [din] [dout] [a0 a1] we [s0 s1 s2] ram\na3 dout pd\n"
      "a4 [dout] [v] dac\nr1 v 0 1k\n.model src d_source\n.model ram d_ram select_value=5 read_delay=10n\n"
      ".model pd d_pulldown\n.model dac dac_bridge\n";
  const TCheck cases[] = {{"15n", 0.5, kLevel},  {"35n", 0.5, kLevel}, {"55n", 0, kLevel},  {"69n", 0, kLevel},
                          {"75n", 1, kLevel},    {"95n", 0.5, kLevel}, {"115n", 0, kLevel}, {"135n", 0.5, kLevel},
                          {"149n", 0.5, kLevel}, {"155n", 0, kLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run(deck + ".tran 1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("v"), c.v, c.tolerance);
  }
}

TEST_F(DigitalStorageRun, RamTooLargeToAllocateIsReported) {
  File("source.txt", "0 0s 0s 1s 0s\n");
  std::string address;
  for (int i = 0; i < 40; ++i) address += " a";
  Run("a1 [d we s a] src\na2 [d] [dout] [" + address +
      "] we [s] ram\na3 [dout] [v] dac\nr1 v 0 1k\n.model src d_source\n.model ram d_ram\n"
      ".model dac dac_bridge\n.tran 1n 10n\n");
  const std::string errors = Errors();
  EXPECT_NE(errors.find("too large to be allocated"), std::string::npos) << errors;
}

namespace {
// Two inputs, one output: state 0 drives 0 and goes to 1 on inputs (0, 1);
// state 1 drives 1 and goes back to 0 on anything.
constexpr const char* kTwoStates = "* two states\n0 0s 0 1 -> 1\n1 1s x x -> 0\n";
}  // namespace

TEST_F(DigitalStorageRun, StateMachineFollowsItsFile) {
  const struct {
    const char* what;
    const char* file;
    const char* inputs;  // i1 i2 for the edges at 10n and 30n
    const char* stop;
    double v, tolerance;
  } cases[] = {
      {"before the edge", kTwoStates, "0s 1s", "10.9n", 0, kLevel},
      {"one clk_delay after the edge", kTwoStates, "0s 1s", "11.5n", 0.5, kEdge},
      {"falling edge keeps the state", kTwoStates, "0s 1s", "29n", 1, kLevel},
      {"back after the next edge", kTwoStates, "0s 1s", "31.5n", 0.5, kEdge},
      {"back after the next edge, settled", kTwoStates, "0s 1s", "40n", 0, kLevel},
      {"UNKNOWN blocks the row", kTwoStates, "Us 1s", "20n", 0, kLevel},
      {"no matching row", kTwoStates, "1s 1s", "20n", 0, kLevel},
      {"continuation row tried next", "0 0s 0 1 -> 1\n  1 1 -> 1\n1 1s x x -> 0\n", "1s 1s", "20n", 1, kLevel},
      {"first matching row wins", "0 0s x x -> 1\n  x x -> 2\n1 1s x x -> 0\n2 Us x x -> 0\n", "1s 1s", "20n", 1,
       kLevel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    File("state.txt", c.file);
    File("source.txt", std::string("0 0s ") + c.inputs + "\n10n 1s " + c.inputs + "\n20n 0s " + c.inputs + "\n30n 1s " +
                           c.inputs + "\n");
    Run("a1 [c i1 i2] src\na2 [i1 i2] c null [o] fsm\na3 [o] [v] dac\nr1 v 0 1k\n.model src d_source\n"
        ".model fsm d_state\n.model dac dac_bridge\n.tran 0.1n " +
        std::string(c.stop) + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("v"), c.v, c.tolerance);
  }
}

TEST_F(DigitalStorageRun, StateMachineResetOverridesTheClock) {
  File("state.txt", kTwoStates);
  // Columns: clk reset; inputs fixed at (0, 1) by the second source.
  File("source.txt", "0 0s 1s\n10n 1s 1s\n20n 0s 0s\n30n 1s 0s\n40n 0s 1s\n");
  const std::string deck =
      "a1 [c r] src\nv1 a 0 0\nv2 b 0 1\na5 [a b] [i1 i2] adc\na2 [i1 i2] c r [o] fsm\na3 [o] [v] dac\n"
      "r1 v 0 1k\n.model src d_source\n.model adc adc_bridge\n.model fsm d_state\n.model dac dac_bridge\n";
  // Reset holds state 0 through the edge at 10n; the edge at 30n moves to
  // state 1; raising reset at 40n goes back to state 0 after reset_delay.
  const TCheck cases[] = {{"20n", 0, kLevel}, {"35n", 1, kLevel}, {"41.5n", 0.5, kEdge}, {"45n", 0, kLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run(deck + ".tran 0.1n " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("v"), c.v, c.tolerance);
  }
}

// Files the machine cannot run from: the reading failure, and files that
// give it nothing to drive.
TEST_F(DigitalStorageRun, StateFileFaults) {
  const struct {
    const char* what;
    const char* file;
    const char* message;  // in the error file; none: a clean run
  } cases[] = {
      {"continuation line first", "  0 1 -> 1\n0 0s 0 1 -> 1\n", "State.in file was not read successfully"},
      {"bad output token", "0 0q 0 1 -> 1\n", "State.in file was not read successfully"},
      {"bad input token", "0 0s 0 2 -> 1\n", "State.in file was not read successfully"},
      {"token count", "0 0s 0 1 1 -> 1\n", "State.in file was not read successfully"},
      {"state 1 split", "0 0s 0 1 -> 1\n1 1s x x -> 0\n2 Us x x -> 0\n1 1s x x -> 2\n",
       "non-contiguous State definitions"},
      {"no rows", "* nothing\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    File("state.txt", c.file);
    File("source.txt", "0 0s 0s 1s\n10n 1s 0s 1s\n");
    Run("a1 [c i1 i2] src\na2 [i1 i2] c null [o] fsm\na3 [o] [v] dac\nr1 v 0 1k\n.model src d_source\n"
        ".model fsm d_state\n.model dac dac_bridge\n.tran 0.1n 20n\n");
    // Nothing is driven to ONE: a failed file drives ZERO, the others never drive.
    EXPECT_NEAR(V("v"), 0.0, kLevel);
    const std::string errors = Errors();
    if (c.message) EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    else EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
  }
}
