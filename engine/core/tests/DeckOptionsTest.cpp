// A deck's option cards, set through if_option after the circuit is built:
// what reaches the options job and what the error file says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineHeap.h"
#include "EngineRunState.h"
#include "Simulation.h"
#include "TAbstractFunctionList.h"
#include "TAbstractJob.h"

namespace fs = std::filesystem;

namespace {
class DeckOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/pellar-options-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    Netlist = Dir / "deck.nsx";
  }
  void TearDown() override {
    EngineRunState().CurrentSimulation = nullptr;
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  void Run(TNsxSimulation& sim, const std::string& deck) {
    std::ofstream(Netlist, std::ios::binary) << deck;
    EngineRunState().CurrentSimulation = &sim;
    sim.SetFileName(Netlist.string());
    ASSERT_TRUE(CreateEngineHeap());
    sim.OpenResultFiles();
    ASSERT_EQ(sim.GetStatus(), 0);
    sim.Simulate();
  }
  std::string ErrorFile() const {
    std::ifstream in(fs::path(Netlist).replace_extension(".err"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path Dir, Netlist;
};
}  // namespace

TEST_F(DeckOptionsTest, OptionCardsReachTheOptionsJobAndReportWhatTheyCannotSet) {
  TOptionValues values;
  bool keep = true;
  bool acct = false;
  {
    TNsxSimulation sim;
    Run(sim, "title\nr1 1 0 1k\n.options reltol=1e-4 itl3=5 maxord=3 limpts=10\n"
             ".options reltol gmin=abc\n.option keeplastsetup=false acct itl1=300.7 nosuchoption=1\n");
    ASSERT_NE(sim.GetTask(), nullptr);
    values = sim.GetTask()->GetOptions()->Values();
    keep = sim.GetKeepLastSetup();
    acct = EngineRunState().Listing.Acct;
  }
  EXPECT_DOUBLE_EQ(values.RelTol, 1e-4);
  EXPECT_EQ(values.MaxOrd, 3);  // a settable row is found before the unsupported list
  EXPECT_EQ(values.Itl1, 300);  // a real truncated toward zero
  EXPECT_DOUBLE_EQ(values.Gmin, 1e-12);
  EXPECT_FALSE(keep);
  EXPECT_TRUE(acct);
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
  EXPECT_NE(sim.GetFunctions()->FindFunction("TWICE"), nullptr);
  EXPECT_NE(sim.GetFunctions()->FindFunction("half"), nullptr);
  EXPECT_EQ(sim.GetFunctions()->FindFunction("third"), nullptr);
}
