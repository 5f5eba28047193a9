// What the sweep and Monte Carlo commands keep of a run, driven in-process:
// the temperature they set and read, and the tolerance list, which goes
// when the run ends.
#include <gtest/gtest.h>

#include <string>

#include "CommandTable.h"
#include "ControlOptions.h"
#include "DeckReader.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "MonteCarlo.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractMessageSink.h"
#include "Task.h"
#include "runtime/Wordlist.h"

namespace {

// A run control over a task of its own and a deck of one ".op" card; it runs
// nothing.
class TTaskRunControl : public TAbstractRunControl {
public:
  TTaskRunControl() {
    Deck.Text = OpCard;
    SetRunControl(this);
  }
  ~TTaskRunControl() override { SetRunControl(nullptr); }
  TTaskRunControl(const TTaskRunControl&) = delete;
  TTaskRunControl& operator=(const TTaskRunControl&) = delete;
  int RunCommand(const char*, wordlist*) override { return 0; }
  void AddSaves(const wordlist*) override {}
  void ClearRunFlags() override {}
  TAbstractTask* GetTask() const override { return &Task; }
  const TCard* GetDeck() const override { return &Deck; }

  mutable TTask Task;

private:
  char OpCard[4] = ".op";
  TCard Deck{};
};

class TListingSink : public TNullMessageSink {
public:
  std::string Listing;
  void WriteSim(const std::string& text, bool) override { Listing += text; }
};

class MultiRunState : public TSimulationRun {
protected:
  MultiRunState() : TSimulationRun("pellar-multirun") {}
};

TEST(CircuitTemperature, TheRunsOptionInCelsius) {
  ResetEngineReferences();
  EXPECT_DOUBLE_EQ(CircuitTemperature(), 27.0);  // neither a run nor a circuit: the option's default
  TTaskRunControl control;
  EXPECT_DOUBLE_EQ(CircuitTemperature(), 27.0);
  EXPECT_DOUBLE_EQ(CircuitTemperature(-40.0), -40.0);
  EXPECT_DOUBLE_EQ(control.Task.GetOptions()->GetTemp(), 233.15);
  EXPECT_DOUBLE_EQ(CircuitTemperature(), -40.0);
}

TEST_F(MultiRunState, OutsideTheControlBlockTheCircuitsTemperature) {
  TNsxSimulation sim;
  Run(sim, "t\nv1 1 0 dc 1\nr1 1 0 1k\n.options temp=50\n.op\n");
  EXPECT_NEAR(CircuitTemperature(), 50.0, 1e-12);
}

TEST_F(MultiRunState, TheToleranceListGoesWhenTheRunEnds) {
  {
    TNsxSimulation sim;
    Run(sim, "t\nv1 1 0 dc 1\nr1 1 0 1k\n.op\n.control\ntol r1 dev=10%\n.endc\n");
  }
  EXPECT_EQ(ErrorFile(), "");  // the statement was taken
  TListingSink sink;
  EngineContext().Messages = &sink;
  TTaskRunControl control;
  wordlist* words = AppendWordList(NewWordFrom("1"), NewWordFrom("op"));
  MonteCarloCommand(words);
  FreeWordList(words);
  EngineContext().Messages = nullptr;
  EXPECT_NE(sink.Listing.find("Warning: No tolerances specified for Monte Carlo analysis"), std::string::npos)
      << sink.Listing;
}

}  // namespace
