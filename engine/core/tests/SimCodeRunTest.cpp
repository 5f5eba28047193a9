// SimCode devices through whole decks: a vector file drives an AND2 model
// whose output comes back to analog through a voltage bridge; run-time
// errors and supply reports reach the error file and the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MessageKeepingSimulation.h"
#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractCircuit.h"
#include "TNode.h"
#include "WinMessageBox.h"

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
    "PWR_GND_PINS (VCC, GND);\n"
    "SUPPLY_MIN_MAX (0.0, 4.5);\n"
    "STATE Y = ZERO;\n"
    "DELAY Y = 1n;\n"
    "EXIT;\n"
    "# READ source\n"
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "INTEGERS n;\n"
    "REALS v[2];\n"
    "n = (READ_DATA(v));\n"
    "STATE Y = ZERO;\n"
    "IF ((n = 2) && (v[1] = 2.5)) THEN BEGIN\n"
    "  STATE Y = ONE;\n"
    "END;\n"
    "DELAY Y = 1n;\n"
    "EXIT;\n"
    "# STEP source\n"
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "INTEGERS k;\n"
    "STEP_ON;\n"
    "k = (1);\n"
    "STEP_OFF;\n"
    "k = (2);\n"
    "PROMPT (\"k is %d\", k);\n"
    "STATE Y = ONE;\n"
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

// A gate compiled from
//   INPUTS A, B; OUTPUTS Y; INTEGERS row; REALS d = 2.0;
//   TABLE row A B Y 0 X L X 0 L 1 1 H; MESSAGE ("hi %d" row);
//   DELAY Y = CASE (A = 1) : 10n CASE (B = 1) : 5n END
//   EXIT;
// as a library file holds it; one code word may be replaced, and the header
// fields after the counts (flags, pins, thresholds, supply range) given.
std::string CompiledGate(int word = -1, int value = 0, const char* header = "0 0 0 0 0 0 0 0 0 0") {
  int code[] = {7680, 14,    13,    2,     1,    0,  1,     0,    8, 0,    2,    0,     5,     1,    14592,
                3,    26984, 9504,  100,   4,    13, 6144,  44,   1, 0,    6147, 19,    10496, 9216, 0,
                9220, 1,     10240, 10498, 6147, 20, 10496, 9216, 1, 9220, 1,    10240, 10498, 6149, 8960};
  if (word >= 0) code[word] = value;
  std::string text = std::string("# M v1 2 1 21 14 45 ") + header + "\n";
  for (int k = 0; k < 18; ++k) text += "0 ";
  text += "2 1e-8 5e-9\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  for (int w : code) text += std::to_string(w) + " ";
  return text + "\n";
}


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
  // The AND2 shape: a source of A and B, the model under test, a bridge into 1k.
  void Run(const std::string& func, const std::string& analysis, const std::string& extra = "") {
    RunDeck(
        "a1 null [a b] src\na2 [a b] [y] and2\na3 [y] [vy] dav\nr1 vy 0 1k\n"
        ".model src xsource state=[0 5] strength=[100 10]\n"
        ".model and2 xsimcode func=" +
        func + extra + "\n.model dav xdav\n" + analysis);
  }
  void RunDeck(const std::string& cards) {
    Sim.reset();
    Sim = std::make_unique<TMessageKeepingSimulation>();
    TSimulationRun::Run(*Sim, "simcode\n" + cards + ".end\n");
  }
  double V(const char* node) {
    TAbstractCircuit* circuit = Sim->GetCircuit();
    for (TNode* n = circuit->GetNodes(); n; n = n->Next)
      if (n->Name && std::string(n->Name) == node) return circuit->GetRhsOld()[n->Number];
    ADD_FAILURE() << "no node " << node;
    return 0;
  }
  // The host messages, the listing and the error file of the run, which ends here.
  std::string Reports() {
    std::string all = Sim->Messages;
    Sim.reset();
    return all + ReadFile(Result(".sim")) + ErrorFile();
  }
  std::unique_ptr<TMessageKeepingSimulation> Sim;
};
}  // namespace

// Both inputs rise at 10 ns, the output 10 ns later, and the bridge ramps
// from vol to voh over the drive's 1 ns.
TEST_F(SimCodeRun, And2OutputRampsFromVolToVohAfterItsDelay) {
  const struct {
    const char* stop;
    double vy, tolerance;
  } cases[] = {
      {"5n", 0.15, 1e-9}, {"19.9n", 0.15, 1e-9}, {"20.5n", 2.325, 1e-4}, {"21n", 4.5, 1e-4}, {"25n", 4.5, 1e-9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run("AND2", std::string(".tran 0.1n ") + c.stop + "\n");
    if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
    EXPECT_NEAR(V("vy"), c.vy, c.tolerance);
  }
}

// A source whose input connection is left out cannot be read: the run ends
// incomplete and says why.
TEST_F(SimCodeRun, SourceWithoutItsInputConnectionEndsIncompleteAndSaysWhy) {
  RunDeck(
      "a1 [a b] src\na2 [a b] [y] and2\n.model src xsource state=[0 5] strength=[100 10]\n"
      ".model and2 xsimcode func=AND2\n.tran 0.1n 5n\n");
  EXPECT_EQ(Sim->GetStatus(), rsIncomplete);
  const std::string reports = Reports();
  EXPECT_NE(reports.find("Error on line 2: a1 [a b] src"), std::string::npos) << reports;
  EXPECT_NE(reports.find("Missing connections on A device"), std::string::npos) << reports;
}

TEST_F(SimCodeRun, ZeroDelayStopsTheRunWithItsErrorText) {
  Run("ZERODELAY", ".tran 0.1n 5n\n");
  EXPECT_EQ(Sim->GetStatus(), rsErrors);
  const std::string errors = Reports();
  EXPECT_NE(errors.find("XSIMCODE: Run-Time error encountered in sim-code."), std::string::npos) << errors;
  EXPECT_NE(errors.find("DELAY MUST BE_GREATER THAN ZERO in SET DELAY @ PC="), std::string::npos) << errors;
}

TEST_F(SimCodeRun, PowGivesEightInBothEvaluators) {
  Run("POW", ".tran 0.1n 5n\n");
  if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
  EXPECT_NEAR(V("vy"), 4.5, 1e-9);
}

// The supply from the pins: 5 V is above the model's 4.5 V and is reported
// once, and again after a return into range (4 V, then 5 V from 10 ns, 4 V
// from 20 ns, 5 V from 30 ns); with
// the supply fixed on the model line there is nothing to report.
TEST_F(SimCodeRun, SupplyOutsideTheRangeIsReportedOncePerExcursion) {
  std::ofstream(Dir / "supply.txt") << "0 2 0 0\n10n 1 0 1\n20n 2 0 0\n30n 1 0 1\n";
  const struct {
    const char* supply;
    int reports;
  } cases[] = {{"", 2}, {" pwr=5 gnd=0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.supply);
    RunDeck(std::string("a1 null [vcc gnd a] src\n.model src xsource file=supply.txt state=[0 5 4] strength=[1 1]\n"
                        "a2 [vcc gnd a] [y] chk\n.model chk xsimcode func=SUPPLY") +
            c.supply + "\na3 [y] [vy] dav\nr1 vy 0 1k\n.model dav xdav\n.tran 0.1n 40n\n");
    const int status = Sim->GetStatus();
    const std::string reports = Reports();
    EXPECT_EQ(status, rsSuccess) << reports;
    int found = 0;
    for (std::size_t at = reports.find("Power supply"); at != std::string::npos;
         at = reports.find("Power supply", at + 1))
      ++found;
    EXPECT_EQ(found, c.reports) << reports;
    if (c.reports) {
      EXPECT_NE(reports.find("Power supply greater than 4.5V at 10ns for A2 (SUPPLY)"), std::string::npos) << reports;
      EXPECT_NE(reports.find("Power supply greater than 4.5V at 30ns for A2 (SUPPLY)"), std::string::npos) << reports;
    }
  }
}

// Every operand a compiled program fetches is checked: a corrupt word stops
// the instance with a run-time error that names it, never a read outside.
TEST_F(SimCodeRun, CorruptCompiledProgramStopsWithItsRunTimeError) {
  const struct {
    int word, value;
    const char* error;
  } cases[] = {
      {-1, 0, nullptr},
      {24, 5, "ILLEGAL OUTPUT in CASE DELAY @ PC=21"},                     // a pin list
      {7, 9, "ILLEGAL OUTPUT in TABLE @ PC=0"},                            // a table's output pin
      {1, 30000, "ILLEGAL SIMCODE ACCESS in TABLE @ PC=0"},                // table rows past the code
      {5, 700, "ILLEGAL INPUT in TABLE @ PC=0"},                           // a table's input pin
      {15, 30000, "ILLEGAL SIMCODE ACCESS in MESSAGE_STATEMENT @ PC=14"},  // a packed string
      {20, 500, "ILLEGAL SHORT in MESSAGE_STATEMENT @ PC=14"},             // a text's argument
      {25, 6148, "ILLEGAL SIMCODE ACCESS in CASE DELAY @ PC=21"},          // a case linked backwards
      {26, 500, "ILLEGAL DOUBLE in CASE DELAY @ PC=21"},                   // a case's value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::ofstream(Dir / "compiled.txt") << CompiledGate(c.word, c.value);
    Run("M", ".tran 0.1n 25n\n", " file=compiled.txt");
    const int status = Sim->GetStatus();
    const double vy = V("vy");
    const std::string reports = Reports();
    if (!c.error) {
      EXPECT_EQ(status, rsSuccess) << reports;
      EXPECT_NEAR(vy, 4.5, 1e-9);
      continue;
    }
    EXPECT_EQ(status, rsErrors) << reports;
    EXPECT_NE(reports.find("XSIMCODE: Run-Time error encountered in sim-code."), std::string::npos) << reports;
    EXPECT_NE(reports.find(c.error), std::string::npos) << reports;
  }
}

// A supply range without supply pins (only a compiled program can carry
// one) is not checked: input 0 is no supply.
TEST_F(SimCodeRun, SupplyRangeWithoutSupplyPinsIsNotChecked) {
  std::ofstream(Dir / "compiled.txt") << CompiledGate(-1, 0, "2 0 0 0 0 1 4.5 0 0 0");
  Run("M", ".tran 0.1n 25n\n", " file=compiled.txt");
  EXPECT_EQ(Sim->GetStatus(), rsSuccess);
  const std::string reports = Reports();
  EXPECT_EQ(reports.find("Power supply"), std::string::npos) << reports;
}

// The data file is found beside the deck, wherever the run was started.
TEST_F(SimCodeRun, ReadDataFindsTheDataFileBesideTheDeck) {
  std::ofstream(Dir / "values.txt") << "1.5\n\n2.5\n";
  Run("READ", ".tran 0.1n 5n\n", " data=values.txt");
  if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
  EXPECT_NEAR(V("vy"), 4.5, 1e-9);
}

// The trace and PROMPT go through the message-box provider and the run goes
// on; STEP_OFF ends the trace, so no later statement is shown.
TEST_F(SimCodeRun, TraceAndPromptGoThroughTheMessageBoxProvider) {
  std::vector<TMessageBoxRequest> boxes;
  SetMessageBoxProvider([&](const TMessageBoxRequest& r) {
    boxes.push_back(r);
    return r.kind == TMessageBoxKind::Confirmation ? IDYES : IDOK;
  });
  Run("STEP", ".tran 0.1n 25n\n");
  SetMessageBoxProvider(nullptr);
  if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
  EXPECT_NEAR(V("vy"), 4.5, 1e-9);
  int traces = 0, prompts = 0;
  for (const TMessageBoxRequest& box : boxes) {
    if (box.kind == TMessageBoxKind::Information) {
      ++prompts;
      EXPECT_EQ(box.text, "SimCode Device: a2 (step)\rk is 2");
      continue;
    }
    ++traces;
    EXPECT_TRUE(box.text.find("SET SHORT VARIABLE @ PC=1") != std::string::npos ||
                box.text.find("STEP_OFF @ PC=") != std::string::npos)
        << box.text;
  }
  // Both runs of the program, at 0 and when the inputs rise at 10 ns.
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(traces, 4);
}

// Counts in a compiled header that no operand could reach are refused when
// the model is loaded, before anything is allocated for them.
TEST_F(SimCodeRun, CompiledHeaderWithImpossibleCountsIsRefused) {
  std::string text = CompiledGate();
  text.replace(text.find("21 14 45"), 8, "21 14 2000000000");
  std::ofstream(Dir / "compiled.txt") << text;
  Run("M", ".tran 0.1n 5n\n", " file=compiled.txt");
  EXPECT_EQ(Sim->GetStatus(), rsErrors);
  const std::string reports = Reports();
  EXPECT_NE(reports.find("SIMCODE: Invalid binary simcode data"), std::string::npos) << reports;
}

// An analog voltage into an xd drive and back into a node through 1k: the
// drive's 10 mOhm and the load divide it; a transient follows the source to
// within the sampling step.
TEST_F(SimCodeRun, AdcAndDacBridgesCarryAVoltageThroughAnXdNode) {
  const struct {
    const char* analysis;
    double out;
  } cases[] = {{".op\n", 2.0 * 1e3 / (1e3 + 0.01)}, {".tran 0.1n 30n\n", 5.0 * 1e3 / (1e3 + 0.01)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.analysis);
    RunDeck(std::string("v1 in 0 2 pwl(0 2 10n 2 20n 5)\nr0 in 0 1k\na1 [in] [x] adc\na2 [x] [out] dac\n"
                        "r1 out 0 1k\n.model adc xadc\n.model dac xdac\n") +
            c.analysis);
    if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
    EXPECT_NEAR(V("out"), c.out, 1e-6);
  }
}

// A second reader on the xd node, an xdav beside the xdac: every analysis
// settles, and the xdav follows the drive's voltage (an AC run without an AC
// source leaves every node at zero).
TEST_F(SimCodeRun, AdcDriveReadByDacAndDavSettles) {
  const char* ramp = "v1 in 0 2 pwl(0 2 10n 2 20n 5)\n";
  const double two = 2.0 * 1e3 / (1e3 + 0.01), five = 5.0 * 1e3 / (1e3 + 0.01);
  const struct {
    const char *source, *analysis;
    double out, o2;
  } cases[] = {{ramp, ".op\n", two, 2.0},
               {ramp, ".dc v1 1 2 1\n", two, 2.0},
               {ramp, ".ac dec 1 1k 10k\n", 0.0, 0.0},
               {ramp, ".tran 0.1n 30n\n", five, 5.0},
               // The xdav's level set before the drive came, and never moved by it.
               {"v1 in 0 5\n", ".options noopalter\n.tran 0.1n 30n\n", five, 5.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.analysis);
    RunDeck(std::string(c.source) +
            "r0 in 0 1k\na1 [in] [x] adc\na2 [x] [out] dac\na3 [x] [o2] dav\nr1 out 0 1k\nr2 o2 0 1k\n"
            ".model adc xadc\n.model dac xdac\n.model dav xdav\n" +
            c.analysis);
    if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
    EXPECT_NEAR(V("out"), c.out, 1e-6);
    EXPECT_NEAR(V("o2"), c.o2, 1e-6);
  }
}

// A drive without resistance (a source of zero strength) into the analog
// bridge: its minimum resistance stands in, so the node stays finite.
TEST_F(SimCodeRun, DacBridgeClampsADriveWithoutResistance) {
  std::ofstream(Dir / "drive.txt") << "0 1\n";
  RunDeck(
      "a1 null [x] src\na2 [x] [out] dac\nr1 out 0 1k\n"
      ".model src xsource file=drive.txt state=[0 5] strength=[0 0] rmin=0\n.model dac xdac\n.op\n");
  if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
  EXPECT_NEAR(V("out"), 5.0 * 1e3 / (1e3 + 0.001), 1e-6);
}

// A source row is a whole line however wide the bus, and a bad row is named
// by its line in the file, counted from 1.
TEST_F(SimCodeRun, SourceReadsWholeRowsAndNamesTheBadLine) {
  const int width = 150;
  std::string bus, row = "0";
  for (int k = 0; k < width; ++k) {
    bus += " n" + std::to_string(k);
    row += " 1";
  }
  std::ofstream(Dir / "wide.txt") << "// a wide bus\n" << row << "\n";
  RunDeck("a1 null [" + bus + "] src\na2 [n" + std::to_string(width - 1) +
          "] [vy] dav\nr1 vy 0 1k\n.model src xsource file=wide.txt state=[0 5] strength=[100 10]\n"
          ".model dav xdav\n.tran 0.1n 2n\n");
  if (Sim->GetStatus() != rsSuccess) FAIL() << Reports();
  EXPECT_NEAR(V("vy"), 5.0, 1e-9);

  std::ofstream(Dir / "bad.txt") << "// A and B\n0 0 0\n10n 1 7\n";
  RunDeck(
      "a1 null [a b] src\na2 [a] [vy] dav\nr1 vy 0 1k\n.model src xsource file=bad.txt state=[0 5] "
      "strength=[100 10]\n.model dav xdav\n.tran 0.1n 2n\n");
  EXPECT_NE(Sim->GetStatus(), rsSuccess);
  const std::string reports = Reports();
  EXPECT_NE(reports.find("State type in file must be a digit."), std::string::npos) << reports;
  EXPECT_NE(reports.find("on line 3"), std::string::npos) << reports;
}
