// A deck's option cards, set through if_option after the circuit is built:
// what reaches the options job and what the error file says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Plots.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractFunctionList.h"
#include "TAbstractJob.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"

namespace fs = std::filesystem;

namespace {
// Each test runs a whole deck through a TNsxSimulation and then inspects the live simulation, the
// error file or the recorded messages. Calls such as cp_vset and GetVector take no simulation
// argument, so they rely on the deck loaded by the preceding Run, whose simulation must still be
// in scope.
class DeckOptionsTest : public TSimulationRun {
protected:
  DeckOptionsTest() : TSimulationRun("pellar-options") {}
};
}  // namespace

TEST_F(DeckOptionsTest, OptionCardsReachTheOptionsJobAndReportWhatTheyCannotSet) {
  TOptionValues values;
  bool keep = true;
  bool acct = false;
  {
    // The inner block ends the simulation before the error file is compared, so everything needed
    // from it is copied out first.
    TNsxSimulation sim;
    Run(sim,
        "title\nr1 1 0 1k\n.options reltol=1e-4 itl3=5 maxord=3 limpts=10\n"
        ".options reltol gmin=abc\n.option keeplastsetup=false acct itl1=300.7 nosuchoption=1\n");
    ASSERT_NE(sim.GetTask(), nullptr);
    values = sim.GetTask()->GetOptions()->Values();
    keep = sim.GetKeepLastSetup();
    acct = EngineRunState().Listing.Acct;
  }
  // The first card's value stands: the later bare reltol counts as a boolean and is refused
  // without disturbing it.
  EXPECT_DOUBLE_EQ(values.RelTol, 1e-4);
  EXPECT_EQ(values.MaxOrd, 3);  // a settable row is found before the unsupported list
  EXPECT_EQ(values.Itl1, 300);  // a real truncated toward zero
  // The deck's only gmin is the string abc, which is refused, so this is the value held without
  // any card.
  EXPECT_DOUBLE_EQ(values.Gmin, 1e-12);
  EXPECT_FALSE(keep);
  EXPECT_TRUE(acct);
  // The whole file is compared, so order matters and nosuchoption must pass without a line of its
  // own.
  EXPECT_EQ(ErrorFile(),
            "Warning: OPTION ITL3 is currently unsupported.\n"
            "Warning: OPTION LIMPTS is obsolete.\n"
            "Error: Bad type (boolean) given for real option RELTOL\n"
            "NOTE: An = must be used to separate option and value.\n"
            "Error: Bad type (string) given for real option GMIN\n");
}

TEST_F(DeckOptionsTest, FunctionsOfTheDeckReachTheSimulation) {
  TNsxSimulation sim;
  Run(sim, "title\nr1 1 0 1k\n.func twice(x) {2*x}\n.func half(y) {y/2}\n");
  ASSERT_NE(sim.GetFunctions(), nullptr);
  // The deck spells it twice, so this lookup also shows that case is ignored.
  EXPECT_NE(sim.GetFunctions()->FindFunction("TWICE"), nullptr);
  EXPECT_NE(sim.GetFunctions()->FindFunction("half"), nullptr);
  EXPECT_EQ(sim.GetFunctions()->FindFunction("third"), nullptr);
}

TEST_F(DeckOptionsTest, TheSetCommandReachesTheOptionsOfTheLoadedCircuit) {
  TNsxSimulation sim;
  Run(sim, "title\nr1 1 0 1k\n");
  double reltol = 1e-5;
  // The value goes in by address, and VT_REAL says that a double is there.
  cp_vset("reltol", VT_REAL, &reltol);
  EXPECT_DOUBLE_EQ(sim.GetTask()->GetOptions()->Values().RelTol, 1e-5);
  double none = 0;
  EXPECT_FALSE(cp_getvar("reltol", VT_REAL, &none));  // an option, not a front-end variable
  cp_vset("myflag", VT_REAL, &reltol);
  EXPECT_TRUE(cp_getvar("myflag", VT_REAL, &none));
}

namespace {
// Keeps the host messages of the run.
class TRecordingSimulation : public TNsxSimulation {
public:
  struct TMessage {
    int Kind;
    std::string Text;
    int Line;
  };
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override {
    Messages.push_back({kind, text, lineNumber});
    // Passing the message on keeps the base class's own handling in the run.
    TNsxSimulation::AddHostMessage(kind, text, lineNumber);
  }
  std::vector<TMessage> Messages;
};
}  // namespace

TEST_F(DeckOptionsTest, DotCardErrorsBecomeMessagesWithTheirLineNumbers) {
  TRecordingSimulation sim;
  Run(sim, "title\nr1 1 0 1k\n.nodeset x(1)=1\n.ic v(1)=1 q(2)=3\n");
  std::vector<std::string> lines;
  for (const auto& m : sim.Messages)
    if (m.Kind == 1) lines.push_back(std::to_string(m.Line) + ":" + m.Text);
  // Each faulty card gives two messages, its echoed text and then the reason; in .ic, the valid
  // v(1)=1 does not prevent the error.
  EXPECT_EQ(lines, (std::vector<std::string>{"3:Error on line 3: .nodeset x(1)=1", "3:Error: .nodeset syntax error.",
                                             "4:Error on line 4: .ic v(1)=1 q(2)=3", "4:Error: .ic syntax error."}));
}

TEST_F(DeckOptionsTest, SetCardsReachTheOptionsOfTheCircuitBeingRead) {
  TNsxSimulation sim;
  Run(sim, "title\nr1 1 0 1k\n.set reltol = 1e-4\n.set x=5\n");
  ASSERT_NE(sim.GetTask(), nullptr);
  EXPECT_DOUBLE_EQ(sim.GetTask()->GetOptions()->Values().RelTol, 1e-4);
  ASSERT_NE(sim.OptionVariableList(), nullptr);
  // Only the head of the list is checked, so this fails if x, set later, is placed in front.
  EXPECT_STREQ(sim.OptionVariableList()->Name, "reltol");
  EXPECT_EQ(ErrorFile().find("options line not parsed"), std::string::npos) << ErrorFile();
}

TEST_F(DeckOptionsTest, DeviceParameterReferencesBecomeOneElementVectors) {
  TNsxSimulation sim;
  Run(sim, "title\nr1 1 0 1k\n");
  ASSERT_NE(sim.GetCircuit(), nullptr);
  TDataVector* r1 = GetVector("@r1[resistance]");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->Name, "r1");
  ASSERT_EQ(r1->Length, 1);
  EXPECT_DOUBLE_EQ(r1->RealData[0], 1000.0);
  EXPECT_EQ(r1->Type, vtNone);
  EXPECT_EQ(r1->Plot, Plots().CurrentPlot);
  EXPECT_EQ(GetVector("@nosuch[r]"), nullptr);
  // Don't use r1 after this call, which clears temporaries from the plot.
  vec_gc();
  EXPECT_EQ(Plots().CurrentPlot->FirstVector, nullptr);  // a temporary
}
