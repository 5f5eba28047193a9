#pragma once
// The simulation object driven directly over a deck written into the test's
// own folder, as the entry point drives it but without the front end: the
// heap is made here.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RunFolderFixture.h"
#include "Simulation.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"

class TSimulationRun : public TRunFolderTest {
protected:
  using TRunFolderTest::TRunFolderTest;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TRunFolderTest::SetUp());
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    Netlist = Dir / "deck.nsx";
  }
  void TearDown() override {
    EngineRunState().CurrentSimulation = nullptr;
    TRunFolderTest::TearDown();
  }

  // The result file beside the deck with that extension.
  std::filesystem::path Result(const char* ext) const { return std::filesystem::path(Netlist).replace_extension(ext); }
  std::string ErrorFile() const { return ReadFile(Result(".err")); }

  void Run(TSimulation& sim, const std::string& deck) {
    std::ofstream(Netlist, std::ios::binary) << deck;
    EngineRunState().CurrentSimulation = &sim;
    sim.SetFileName(Netlist.string());
    if (!BeforeHeap(sim)) return;
    ASSERT_TRUE(CreateEngineHeap());
    sim.OpenResultFiles();
    ASSERT_EQ(sim.GetStatus(), 0);
    sim.Simulate();
  }
  // What a test needs done before the heap is made; false stops the run.
  virtual bool BeforeHeap(TSimulation&) { return true; }

  std::filesystem::path Netlist;
};
