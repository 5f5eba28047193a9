// The digital gates and the analog-digital bridges run through whole decks:
// operating points through both bridges and a gate, and a transient whose
// analog edge comes back through them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EventDeckFixture.h"
#include "RunStatus.h"
#include "codemodels/models/FileTokens.h"

namespace {

class DigitalRun : public TEventDeckRun {
protected:
  DigitalRun() : TEventDeckRun("pellar-digital") {}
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

// Every analysis of a run starts the file again from its first row, though
// the source's event state is kept across the jobs: after a transient that
// played the whole file, a shorter one (two transient cards run the later
// first), a transfer function (which applies no initial conditions) and a
// transient of the control block each see the first row again.
TEST_F(DigitalRun, EveryAnalysisPlaysTheVectorFileFromItsStart) {
  std::ofstream(Dir / "source.txt") << "0 1s\n10n 0s\n";
  const struct {
    const char* analyses;
    std::size_t jobs;
  } cases[] = {
      {".tran 0.1n 5n\n.tran 0.1n 20n\n", 2},
      {".tf v(out) v1\n.tran 0.1n 20n\n", 2},
      {".tf v(out) v1\n", 1},
      {".tran 0.1n 20n\n.control\nrun\ntran 0.1n 5n\n.endc\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.analyses);
    Run("v1 a 0 1\nr1 a 0 1k\na1 [s] src\na2 [s] [out] dac\nr2 out 0 1k\n.model src d_source\n"
        ".model dac dac_bridge\n" +
        std::string(c.analyses));
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_EQ(Events().Jobs.size(), c.jobs);
    EXPECT_NEAR(V("out"), 1.0, 1e-9);
  }
}

// The adc_bridge's thresholds at the operating point, and the delay of an
// unknown state by where it comes from: rise_delay after 0, fall_delay after 1.
TEST_F(DigitalRun, AdcBridgeLevelsAndTheDelayOfUnknown) {
  const struct {
    const char* source;
    const char* analysis;
    int32_t state;
  } cases[] = {
      {"0.1", ".op", kZero},
      {"0.5", ".op", kUnknown},
      {"0.9", ".op", kOne},
      {"pulse(0 0.5 10n 1p 1p 100n 200n)", ".tran 0.1n 14.9n", kZero},
      {"pulse(0 0.5 10n 1p 1p 100n 200n)", ".tran 0.1n 15.1n", kUnknown},
      {"pulse(1 0.5 10n 1p 1p 100n 200n)", ".tran 0.1n 11.9n", kOne},
      {"pulse(1 0.5 10n 1p 1p 100n 200n)", ".tran 0.1n 12.1n", kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.analysis);
    Run(std::string("v1 a 0 ") + c.source +
        "\nr1 a 0 1k\na1 [a] [d] adc\n.model adc adc_bridge rise_delay=5n fall_delay=2n\n" + c.analysis + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_EQ(State("d"), c.state);
  }
}

// Given out_low and out_high but no out_undef, the model's unknown level is
// their middle, for every instance of the model.
TEST_F(DigitalRun, DacBridgeUnknownLevelFromTheGivenLevels) {
  const struct {
    const char* params;
    double out;
  } cases[] = {{" out_low=0 out_high=5", 2.5}, {" out_low=0 out_high=5 out_undef=1", 1.0}, {" out_high=5", 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    Run(std::string("v1 a 0 0.5\nr1 a 0 1k\na1 [a] [d] adc\na2 [d] [o1] dac\na3 [d] [o2] dac\nr2 o1 0 1k\n"
                    "r3 o2 0 1k\n.model adc adc_bridge\n.model dac dac_bridge") +
        c.params + "\n.op\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("o1"), c.out, 1e-9);
    EXPECT_NEAR(V("o2"), c.out, 1e-9);
  }
}
